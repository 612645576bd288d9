/*
 * Exercises the camera's pan and zoom and its mapping between world and screen. Panning and
 * zooming change the stored centre and zoom, and both conversions work from that state and a
 * surface size.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "support/StoreAccess.h"
#include "model/CameraStore.h"

using rigwell::CameraStore;

TEST(CameraStore, PanDividesByTheZoomInForce) {
    CameraStore camera;
    rigwell::StoreAccess::assign(camera, [](rigwell::CameraFields& c) { c.zoom = 2; });
    // Moving by 10, -4 on screen is 5, -2 in the world at zoom 2, and the centre moves the
    // opposite way.
    camera.pan(10, -4);
    EXPECT_DOUBLE_EQ(camera.state().x, -5);
    EXPECT_DOUBLE_EQ(camera.state().y, 2);
}

TEST(CameraStore, ZoomStopsExactlyAtItsBounds) {
    CameraStore camera;
    // Thirty steps of 1.1 would multiply the zoom by about 17, well past the upper bound of 10.
    for (int i = 0; i < 30; ++i) camera.zoomBy(1.1);
    EXPECT_EQ(camera.state().zoom, 10.0);
    for (int i = 0; i < 60; ++i) camera.zoomBy(0.9);
    EXPECT_EQ(camera.state().zoom, 0.1);
    // A NaN factor leaves the zoom as it was.
    camera.zoomBy(std::nan(""));
    EXPECT_EQ(camera.state().zoom, 0.1);
}

TEST(CameraStore, CentreMapsToTheMiddleOfTheSurface) {
    CameraStore camera;
    const auto p = camera.worldToScreen(0, 0, rigwell::SurfaceSize{});
    EXPECT_EQ(p.x, 400);
    EXPECT_EQ(p.y, 300);
    camera.pan(30, 30);
    const auto c = camera.worldToScreen(camera.state().x, camera.state().y, rigwell::SurfaceSize{1100, 750});
    EXPECT_EQ(c.x, 550);
    EXPECT_EQ(c.y, 375);
}

TEST(CameraStore, ConversionsAreInverses) {
    CameraStore camera;
    const rigwell::SurfaceSize surface{1100, 760};
    camera.pan(-37.5, 12.25);
    camera.zoomBy(1.1);
    camera.zoomBy(1.1);
    for (const auto& [wx, wy] : {std::pair{0.0, 0.0}, {-250.5, 13.0}, {1e4, -3e3}, {0.125, 7.75}}) {
        const auto s = camera.worldToScreen(wx, wy, surface);
        const auto w = camera.screenToWorld(s.x, s.y, surface);
        // The tolerance grows with the coordinate: for 1e4 it is 1e-5, and it never drops below
        // 1e-9.
        EXPECT_NEAR(w.x, wx, 1e-9 * std::max(1.0, std::abs(wx)));
        EXPECT_NEAR(w.y, wy, 1e-9 * std::max(1.0, std::abs(wy)));
    }
}
