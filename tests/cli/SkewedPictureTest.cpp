// A picture of the runtime's transform model: an image on the child of a
// sheared, unevenly scaled parent in normal mode, as the viewport draws it,
// as the frame exporter and the video write it, and where `rigwell-cli pose`
// puts its corners, all within a pixel of one another.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "cli/CliRun.h"
#include "cli/RuntimePeer.h"
#include "io/ProjectFile.h"
#include "media/FrameSequenceExport.h"
#include "media/VideoExport.h"
#include "media/WebmReading.h"
#include "model/BoneInheritEditing.h"
#include "model/Stores.h"
#include "model/WorldPlacement.h"
#include "render/ImageCache.h"
#include "render/ImageDecoder.h"
#include "render/ImageTestSupport.h"
#include "views/viewport/Viewport.h"

using namespace rigwell;
using nlohmann::json;
using rigwell::CliRun;
using rigwell::runCli;

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

struct Scene {
    BoneId parent = 0;
    BoneId child = 0;
};

// The parent: turned 20 degrees, stretched 1.6 along x and squashed to 0.7
// along y, sheared 15 degrees on x; its child hangs 120 along it, turned 10,
// and shows an opaque red 160 x 120 picture (80 x 60 at half size) 20 along
// and 10 across, turned 5. Both bones in normal mode. The camera at the
// origin at zoom 1: the viewport surface and the video frame are the same
// 1920 x 1080.
Scene buildScene(Stores& stores) {
    Scene scene;
    Bone parent;
    parent.name = "torso";
    parent.x = -150;
    parent.y = -60;
    parent.rotation = 20;
    parent.scaleX = 1.6;
    parent.scaleY = 0.7;
    parent.shearX = 15;
    parent.inherit = Inherit::Normal;
    scene.parent = stores.skeleton.addBone(parent).id;
    Bone child;
    child.name = "arm";
    child.parentId = scene.parent;
    child.x = 120;
    child.y = 30;
    child.rotation = 10;
    child.inherit = Inherit::Normal;
    scene.child = stores.skeleton.addBone(child).id;

    const Slot slot = stores.slots.addSlot(scene.child, "arm");
    Attachment picture;
    picture.name = "plate";
    picture.imageData = rigwell::testing::pngDataUrl(rigwell::testing::solidImage(160, 120, QColor(255, 0, 0)));
    picture.width = 160;
    picture.height = 120;
    picture.x = 20;
    picture.y = 10;
    picture.rotation = 5;
    stores.slots.addAttachment(slot.id, picture);
    stores.slots.setSlotAttachment(slot.id, picture.name);
    stores.editor.setShowBoneIndicators(false);

    // The parent's shear swings from its setup 15 degrees to 35 and -12 on y
    // over half a second.
    Key from;
    from.value.numbers = {15, 0};
    Key to;
    to.value.numbers = {35, -12};
    stores.animation.setFrame(0);
    stores.animation.insertKey({TrackKind::BoneShear, scene.parent}, from);
    stores.animation.setFrame(12);
    stores.animation.insertKey({TrackKind::BoneShear, scene.parent}, to);
    stores.animation.setFrame(0);
    return scene;
}

using Polygon = std::array<QPointF, 4>;

// The signed distance of `p` from the convex polygon's nearest edge line,
// positive inside.
double insideBy(const Polygon& polygon, QPointF p) {
    double area = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        const QPointF& a = polygon[i];
        const QPointF& b = polygon[(i + 1) % 4];
        area += a.x() * b.y() - b.x() * a.y();
    }
    const double sign = area > 0 ? 1 : -1;
    double nearest = 1e300;
    for (std::size_t i = 0; i < 4; ++i) {
        const QPointF& a = polygon[i];
        const QPointF& b = polygon[(i + 1) % 4];
        const double length = std::hypot(b.x() - a.x(), b.y() - a.y());
        const double cross = (b.x() - a.x()) * (p.y() - a.y()) - (b.y() - a.y()) * (p.x() - a.x());
        nearest = std::min(nearest, sign * cross / length);
    }
    return nearest;
}

// Pixels the picture covers at least half: red well above the backdrop.
using Covered = std::function<bool(QRgb)>;

struct Agreement {
    int missing = 0;  // pixels more than `slack` inside the polygon that show no picture
    int extra = 0;    // pixels more than `slack` outside it that show picture
    int covered = 0;
};

Agreement compare(const QImage& image, const Polygon& polygon, const Covered& covered, double slack) {
    Agreement result;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const bool on = covered(image.pixel(x, y));
            result.covered += on;
            const double d = insideBy(polygon, QPointF(x + 0.5, y + 0.5));
            if (d > slack && !on) ++result.missing;
            if (d < -slack && on) ++result.extra;
        }
    }
    return result;
}

// The image's corners as the pose command prints them for frame 0, on the
// 1920 x 1080 surface.
Polygon cornersFromCommand(const json& pose) {
    const json& slot = pose["frames"][0]["slots"][0];
    Polygon polygon;
    for (std::size_t i = 0; i < 4; ++i) {
        polygon[i] = QPointF(slot["vertices"][2 * i].get<double>() + kWidth / 2.0,
                             slot["vertices"][2 * i + 1].get<double>() + kHeight / 2.0);
    }
    return polygon;
}

QImage viewportPicture(Stores& stores) {
    // Decoded before the redraw, as a shown viewport has it after its first.
    for (const Attachment& attachment : stores.slots.state().attachments)
        ImageCache::instance().insert(attachment.imageData, decodeImageDataUrl(*attachment.imageData).image);
    Viewport viewport(stores);
    viewport.resize(kWidth, kHeight);
    QImage surface(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    surface.fill(Qt::transparent);
    QPainter painter(&surface);
    viewport.paintSurface(painter, QSize(kWidth, kHeight));
    painter.end();
    return surface;
}

TEST(SkewedPicture, ViewportFramesVideoAndPoseCommandAgreeWithinAPixel) {
    Stores stores;
    buildScene(stores);
    QTemporaryDir dir;
    const QString project = QDir(dir.path()).filePath("skewed.json");
    ASSERT_TRUE(writeProjectFile(project.toStdString(), buildProjectDocument(stores)));

    const std::string animation = stores.animation.state().animations.at(0).name;
    const CliRun pose = runCli({"pose", project, "--animation", QString::fromStdString(animation)});
    ASSERT_EQ(pose.exitCode, 0) << pose.err;
    const json poses = json::parse(pose.out);
    const Polygon fromCommand = cornersFromCommand(poses);

    // The real runtime plays the exported package with the picture's corners
    // where the command puts them, at every frame of the swing.
    const QString package = QDir(dir.path()).filePath("skewed.zip");
    const CliRun exported = runCli({"export-spine", project, package});
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    QFile packageFile(package);
    ASSERT_TRUE(packageFile.open(QIODevice::ReadOnly));
    const json played = rigwell::testing::playInRuntime(packageFile.readAll(), {{"animations", json::array({poses})}});
    ASSERT_FALSE(played.is_null());
    ASSERT_TRUE(played["maxVertexBySlot"].contains("arm")) << played.dump();
    std::cout << "runtime corners: " << played["regions"] << " regions, largest difference "
              << played["maxVertexBySlot"]["arm"] << "\n";
    EXPECT_LT(played["maxVertexBySlot"]["arm"].get<double>(), 0.05);
    EXPECT_LT(played["maxPosition"].get<double>(), 0.05);
    // The command read the modes and shear back from the file: its corners
    // are those of the pose in this process.
    const Pose posed = computePose(stores.skeleton.state().bones, stores.slots.state().slots, nullptr, 0);
    const auto here = regionCorners(stores.slots.state().attachments.front(), posed.bones[1], posed.world[1]);
    Polygon corners;
    for (std::size_t i = 0; i < 4; ++i) {
        corners[i] = QPointF(here[i].x + kWidth / 2.0, here[i].y + kHeight / 2.0);
        EXPECT_NEAR(fromCommand[i].x(), corners[i].x(), 1e-6) << "corner " << i;
        EXPECT_NEAR(fromCommand[i].y(), corners[i].y(), 1e-6) << "corner " << i;
    }

    // The picture really is skewed: its sides meet well away from a right angle.
    const QPointF top = corners[1] - corners[0];
    const QPointF side = corners[3] - corners[0];
    const double cosine = QPointF::dotProduct(top, side) / (std::hypot(top.x(), top.y()) * std::hypot(side.x(), side.y()));
    EXPECT_GT(std::abs(cosine), 0.1) << "the sides are nearly square";

    // The viewport over a transparent surface: the grid and the cross are faint white.
    const QImage drawn = viewportPicture(stores);
    const Covered redOverTransparent = [](QRgb p) { return qRed(p) >= 128 && qGreen(p) < 60 && qBlue(p) < 60; };
    const Agreement viewport = compare(drawn, corners, redOverTransparent, 1.0);
    EXPECT_EQ(viewport.missing, 0);
    EXPECT_EQ(viewport.extra, 0);
    EXPECT_GT(viewport.covered, 4000);

    // The frame exporter's PNG over the video backdrop.
    const VideoExportInputs inputs = videoExportInputs(stores);
    QImage frame;
    const auto written = renderPngFrames(inputs, kWidth, [&frame](int k, const QByteArray& png) {
        if (k == 0 && !frame.loadFromData(png, "PNG")) return Result<void>::failure("not a PNG");
        return Result<void>::success();
    });
    ASSERT_TRUE(written.ok()) << written.error();
    ASSERT_EQ(frame.size(), QSize(kWidth, kHeight));
    // Halfway from the backdrop's red (15) to the picture's.
    const Covered redOverBackdrop = [](QRgb p) { return qRed(p) >= 135 && qGreen(p) < 60; };
    const Agreement png = compare(frame, corners, redOverBackdrop, 1.0);
    EXPECT_EQ(png.missing, 0);
    EXPECT_EQ(png.extra, 0);
    EXPECT_NEAR(png.covered, viewport.covered, viewport.covered / 100);

    // The video, decoded by FFmpeg. Its colour is kept at a quarter of the
    // pixels (4:2:0), so the red edge may lean half a chroma sample further.
    VideoExportInputs oneFrame = inputs;
    oneFrame.duration = 1;
    const auto video = renderVideo(oneFrame);
    ASSERT_TRUE(video.ok()) << video.error();
    const auto read = rigwell::testing::readWebm(video.value(), {0});
    ASSERT_EQ(read.error, "");
    ASSERT_EQ(read.frames.size(), 1u);
    const Agreement webm = compare(read.frames[0], corners, redOverBackdrop, 2.0);
    EXPECT_EQ(webm.missing, 0);
    EXPECT_EQ(webm.extra, 0);
}

// The same picture on the Rigwell rule lies elsewhere: the picture above is
// the normal mode's own, not the old placement.
TEST(SkewedPicture, TheNormalModesCornersAreNotTheRigwellRulesOnes) {
    Stores stores;
    const Scene scene = buildScene(stores);
    const Pose normal = computePose(stores.skeleton.state().bones, stores.slots.state().slots, nullptr, 0);
    const Attachment& picture = stores.slots.state().attachments.front();
    const auto skewed = regionCorners(picture, normal.bones[1], normal.world[1]);
    for (const BoneId id : {scene.parent, scene.child}) {
        BonePatch patch;
        patch.inherit = Inherit::Rigwell;
        stores.skeleton.updateBone(id, patch);
    }
    const Pose rigwell = computePose(stores.skeleton.state().bones, stores.slots.state().slots, nullptr, 0);
    const auto turned = regionCorners(picture, rigwell.bones[1], rigwell.world[1]);
    double farthest = 0;
    for (std::size_t i = 0; i < 4; ++i)
        farthest = std::max(farthest, std::hypot(skewed[i].x - turned[i].x, skewed[i].y - turned[i].y));
    EXPECT_GT(farthest, 10);
}

}  // namespace
