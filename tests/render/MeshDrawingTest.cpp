// Meshes drawn as textured triangles: a flat-coloured image shows no seams
// along the triangles' shared sides, and every triangle shows its own piece
// of the picture where its deformed vertices put it.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include <QColor>
#include <QImage>

#include "model/AttachmentSkins.h"
#include "model/MeshPose.h"
#include "model/MeshTriangulation.h"
#include "model/PoseMath.h"
#include "render/DecodedImages.h"
#include "render/ImageTestSupport.h"
#include "render/VideoFrame.h"

using namespace rigwell;

namespace {

// A 9 x 7 grid of vertices, its outline as the hull, over `width` x `height`
// world units centred on the bone.
MeshData grid(double width, double height) {
    MeshData mesh;
    mesh.id = 1;
    const int nx = 8, ny = 6;
    // Adds a vertex and its image coordinates together, so one index serves both lists. With u and
    // v from 0 to 1, the corner (0, 0) lands at (-width / 2, -height / 2).
    const auto add = [&](int i, int j) {
        const double u = double(i) / nx, v = double(j) / ny;
        mesh.vertices.push_back({(u - 0.5) * width, (v - 0.5) * height});
        mesh.uvs.push_back({u, v});
    };
    // Walks round the outline. Each loop stops short of the corner where the next begins, so no
    // corner is added twice: 8 + 6 + 8 + 6 = 28 vertices.
    for (int i = 0; i < nx; ++i) add(i, 0);
    for (int j = 0; j < ny; ++j) add(nx, j);
    for (int i = nx; i > 0; --i) add(i, ny);
    for (int j = ny; j > 0; --j) add(0, j);
    // Must be taken before the inner vertices are added: the hull is the number of leading
    // vertices that form the outline. The 7 x 5 inner ones then bring the total to 63.
    mesh.hull = static_cast<int>(mesh.vertices.size());
    for (int i = 1; i < nx; ++i)
        for (int j = 1; j < ny; ++j) add(i, j);
    auto triangles = triangulateMesh(mesh.vertices, mesh.hull, {});
    EXPECT_TRUE(triangles) << triangles.error();
    mesh.triangles = triangles.value();
    return mesh;
}

// The smallest set of model objects that draws a mesh: one bone, one slot on it and one
// attachment, tied together by ids and by the name "cloth". The members are open so that a test
// can change them between two calls of frame().
struct Scene {
    std::vector<Bone> bones;
    std::vector<Slot> slots;
    std::vector<Attachment> attachments;
    DecodedImages images;
    VideoCamera camera{0, 0, 1};

    Scene(const QImage& picture, MeshData mesh, std::shared_ptr<const std::vector<double>> deform = nullptr) {
        Bone bone;
        bone.id = 1;
        // The world pose is written straight into the bone, as no pose calculation runs here.
        bone._wx = 0;
        bone._wy = 0;
        bone._wrot = 17;  // turned, so the triangles' sides run across the pixels
        bones.push_back(bone);
        Slot slot;
        slot.id = 1;
        slot.boneId = 1;
        slot.attachmentName = "cloth";
        slot.deform = std::move(deform);
        slots.push_back(slot);
        Attachment a;
        a.slotId = 1;
        a.name = "cloth";
        a.type = "mesh";
        // The data URL is also the key under which the decoded picture is stored below, so the two
        // must stay the same for the drawing to find its pixels.
        a.imageData = rigwell::testing::pngDataUrl(picture);
        a.width = picture.width();
        a.height = picture.height();
        a.mesh = std::make_shared<const MeshData>(std::move(mesh));
        attachments.push_back(a);
        images.insert(a.imageData, picture.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }

    // Draws the lists as they stand at the moment of the call, into a new image on a new base, so
    // nothing of an earlier frame remains.
    QImage frame(int width, int height) {
        QImage out;
        drawVideoFrame(out, videoFrameBase(nullptr, width, height), bones, slots, attachments, camera, images);
        return out;
    }
};

}  // namespace

TEST(MeshDrawing, AFlatImageShowsNoSeamsAlongTheTrianglesSides) {
    const QColor flat(200, 120, 40);
    Scene scene(rigwell::testing::solidImage(64, 48, flat), grid(320, 240));
    const QImage frame = scene.frame(640, 480);
    // The same camera and frame size as the drawing used; otherwise the sampled pixels would not
    // be the ones the mesh was drawn to.
    const WorldToScreen toScreen = worldToVideo(scene.camera, 640, 480);
    // Every pixel well inside the hull (the grid shrunk by 3 units) is the colour.
    int checked = 0, worst = 0;
    const WorldMatrix bone = worldMatrix(scene.bones[0]);
    // 419 steps across and 313 down give 131147 samples, which is what the count of more than
    // 100000 below rests on.
    for (double u = -157; u <= 157; u += 0.75) {
        for (double v = -117; v <= 117; v += 0.75) {
            const Point w = bone.apply(u, v);
            const Point s = toScreen(w.x, w.y);
            const QColor got = frame.pixelColor(static_cast<int>(s.x), static_cast<int>(s.y));
            // Keeps the largest deviation of any channel at any sample, so a single seam pixel is
            // enough to fail. One level is left for rounding.
            worst = std::max({worst, std::abs(got.red() - flat.red()), std::abs(got.green() - flat.green()),
                              std::abs(got.blue() - flat.blue())});
            ++checked;
        }
    }
    EXPECT_GT(checked, 100000);
    EXPECT_LE(worst, 1) << "a seam shows through the mesh";
}

TEST(MeshDrawing, EachTriangleShowsItsPieceOfTheImageWhereItsVerticesAre) {
    // A checker of 8-pixel squares, two colours, and the grid bent by a deform.
    QImage checker(64, 48, QImage::Format_ARGB32);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            checker.setPixelColor(x, y, ((x / 8 + y / 8) % 2) ? QColor(250, 250, 250) : QColor(20, 60, 200));
    MeshData mesh = grid(320, 240);
    // A flat list with the x offset of vertex v at 2 * v and its y offset at 2 * v + 1.
    auto deform = std::make_shared<std::vector<double>>(mesh.deformLength(), 0.0);
    // The x offset depends on y and the y offset on x, so the rows and columns of the grid become
    // curves and neighbouring triangles are distorted differently. The offsets reach at most 25
    // and 15 units.
    for (std::size_t v = 0; v < mesh.vertices.size(); ++v) {
        (*deform)[2 * v] = 25 * std::sin(mesh.vertices[v].y / 40);
        (*deform)[2 * v + 1] = 15 * std::cos(mesh.vertices[v].x / 50);
    }
    // The scene takes its own copy of the mesh; the one here stays usable for working out the
    // expected positions.
    Scene scene(checker, mesh, deform);
    const QImage frame = scene.frame(640, 480);
    const WorldToScreen toScreen = worldToVideo(scene.camera, 640, 480);
    // The deformed vertices in world space, in the same order as the image coordinates, so a
    // triangle's indices fit both.
    const auto world = meshWorldVertices(mesh, deform.get(), worldMatrix(scene.bones[0]), {});
    int probes = 0, wrong = 0;
    // Each probe is a weighted mean of the three corners, with weights that add up to 1. The same
    // weights applied to the image coordinates and to the world positions give a texel and the
    // place where it must appear, since the picture is mapped linearly over a triangle.
    for (const auto& t : mesh.triangles) {
        // Points of the triangle a little inside each corner: the image's colour there.
        for (const auto& w : {std::array<double, 3>{0.6, 0.2, 0.2}, {0.2, 0.6, 0.2}, {0.2, 0.2, 0.6}, {1 / 3.0, 1 / 3.0, 1 / 3.0}}) {
            const auto at = [&](int i) { return std::size_t(t[static_cast<std::size_t>(i)]); };
            const double u = w[0] * mesh.uvs[at(0)].x + w[1] * mesh.uvs[at(1)].x + w[2] * mesh.uvs[at(2)].x;
            const double v = w[0] * mesh.uvs[at(0)].y + w[1] * mesh.uvs[at(1)].y + w[2] * mesh.uvs[at(2)].y;
            // The probe in image pixels. Dividing by 8 counts squares, and anything within 0.2 of
            // a square (1.6 pixels) of a boundary is skipped: 17 gives 2.125 and is dropped, 20
            // gives 2.5 and is kept.
            const double tx = u * 64, ty = v * 48;
            // Away from the checker's edges only: the colour there is certain.
            if (std::abs(tx / 8 - std::round(tx / 8)) < 0.2 || std::abs(ty / 8 - std::round(ty / 8)) < 0.2) continue;
            const QColor expected = checker.pixelColor(static_cast<int>(tx), static_cast<int>(ty));
            const double wx = w[0] * world[at(0)].x + w[1] * world[at(1)].x + w[2] * world[at(2)].x;
            const double wy = w[0] * world[at(0)].y + w[1] * world[at(1)].y + w[2] * world[at(2)].y;
            const Point s = toScreen(wx, wy);
            const QColor got = frame.pixelColor(static_cast<int>(std::floor(s.x)), static_cast<int>(std::floor(s.y)));
            ++probes;
            // The two colours differ by 230 in red and 50 in blue, so a limit of 40 tells them
            // apart and still allows for blurring by the image filter.
            if (std::abs(got.blue() - expected.blue()) > 40 || std::abs(got.red() - expected.red()) > 40) ++wrong;
        }
    }
    // Without this the test would also pass if the boundary check had skipped nearly everything.
    EXPECT_GT(probes, 100);
    EXPECT_EQ(wrong, 0) << "of " << probes << " probes";
}

TEST(MeshDrawing, TheHullsOutlineIsSmoothed) {
    // The turned grid's outline: the pixels it runs through are partly the
    // image's colour and partly the backdrop's, as an antialiased edge is.
    const QColor flat(240, 240, 240);
    Scene scene(rigwell::testing::solidImage(64, 48, flat), grid(320, 240));
    const QImage frame = scene.frame(640, 480);
    // The corner pixel is outside the mesh, so it shows the bare backdrop.
    const QColor backdrop = scene.frame(640, 480).pixelColor(2, 2);
    const WorldToScreen toScreen = worldToVideo(scene.camera, 640, 480);
    const WorldMatrix bone = worldMatrix(scene.bones[0]);
    int samples = 0, between = 0;
    // Stops 10 units short of both corners, where two sides would meet in one pixel. The step of
    // 1.3 along a slanted side hits pixels covered to varying degrees.
    for (double u = -150; u <= 150; u += 1.3) {
        const Point w = bone.apply(u, -120);  // along the top side
        const Point s = toScreen(w.x, w.y);
        const int red = frame.pixelColor(static_cast<int>(s.x), static_cast<int>(s.y)).red();
        ++samples;
        // The margin of 20 levels leaves out pixels that are almost fully covered or almost bare.
        // Those occur on a smoothed edge too, which is why only a third of the samples has to lie
        // between.
        if (red > backdrop.red() + 20 && red < flat.red() - 20) ++between;
    }
    EXPECT_GT(between, samples / 3) << between << " of " << samples << " edge pixels are between the two colours";
}

TEST(MeshDrawing, TheSlotsColourTintsAndBlendsAMeshAsItDoesARegion) {
    const QColor flat(200, 120, 40);
    // A tint alone, or a tint with a dark colour; an empty dark colour switches the two-colour
    // mixing off.
    struct Case {
        const char* name;
        Rgba tint;
        std::optional<Rgba> dark;
        BlendMode blend;
    };
    const Case cases[] = {
        {"tinted", Rgba{0.5, 1, 0.25, 1}, std::nullopt, BlendMode::Normal},
        {"half alpha", Rgba{1, 1, 1, 0.5}, std::nullopt, BlendMode::Normal},
        {"two-colour", Rgba{0.8, 0.6, 1, 1}, Rgba{0.4, 0, 0.6, 1}, BlendMode::Normal},
        {"additive", Rgba{1, 0.5, 0.5, 0.5}, std::nullopt, BlendMode::Additive},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene(rigwell::testing::solidImage(64, 48, flat), grid(320, 240));
        const QColor backdrop = scene.frame(640, 480).pixelColor(2, 2);
        scene.slots[0].tint = c.tint;
        scene.slots[0].dark = c.dark;
        scene.slots[0].blend = c.blend;
        const QImage frame = scene.frame(640, 480);
        // The bone sits at the world's origin, so its turn does not move this point and it stays
        // in the middle of the mesh.
        const Point centre = worldToVideo(scene.camera, 640, 480)(0, 0);
        const QColor got = frame.pixelColor(static_cast<int>(centre.x), static_cast<int>(centre.y));
        const Rgba dark = c.dark.value_or(Rgba{0, 0, 0, 1});
        // Works out one channel from fractions of 1. For red in the two-colour case the image has
        // 200: 200 * 0.8 = 160 from the light tint plus 55 * 0.4 = 22 from the dark one make 182,
        // and with alpha 1 nothing of the backdrop is left.
        const auto expect = [&](double image, double tint, double darkPart, double behind) {
            const double coloured = std::clamp(image * tint + (c.dark ? (1 - image) * darkPart : 0.0), 0.0, 1.0);
            // Additive keeps the whole backdrop and adds the colour weighted by alpha; normal
            // blending takes away from the backdrop what the alpha covers.
            const double over = c.blend == BlendMode::Additive ? behind + coloured * c.tint.a
                                                               : coloured * c.tint.a + behind * (1 - c.tint.a);
            return 255 * std::clamp(over, 0.0, 1.0);
        };
        EXPECT_NEAR(got.red(), expect(flat.redF(), c.tint.r, dark.r, backdrop.redF()), 3);
        EXPECT_NEAR(got.green(), expect(flat.greenF(), c.tint.g, dark.g, backdrop.greenF()), 3);
        EXPECT_NEAR(got.blue(), expect(flat.blueF(), c.tint.b, dark.b, backdrop.blueF()), 3);
    }
}

TEST(MeshDrawing, MeshesAreDrawnInTheSlotsDrawOrder) {
    Scene scene(rigwell::testing::solidImage(64, 48, QColor(220, 20, 20)), grid(320, 240));
    // A second slot on the same bone whose mesh covers the first's, in blue.
    Slot over = scene.slots[0];
    over.id = 2;
    over.attachmentName = "cover";
    scene.slots.push_back(over);
    Attachment cover = scene.attachments[0];
    cover.slotId = 2;
    cover.name = "cover";
    const QImage blue = rigwell::testing::solidImage(64, 48, QColor(20, 20, 220));
    cover.imageData = rigwell::testing::pngDataUrl(blue);
    // The new picture needs its own entry under its own data URL, as the scene's constructor
    // stored just the first one.
    scene.images.insert(cover.imageData, blue.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    scene.attachments.push_back(cover);
    const Point centre = worldToVideo(scene.camera, 640, 480)(0, 0);
    // Draws a new frame at each call, so the change of drawIndex below takes effect.
    const auto front = [&]() {
        return scene.frame(640, 480).pixelColor(static_cast<int>(centre.x), static_cast<int>(centre.y));
    };
    EXPECT_GT(front().blue(), 200);  // slot order: the later slot in front
    scene.slots[0].drawIndex = 1;
    scene.slots[1].drawIndex = 0;
    EXPECT_GT(front().red(), 200);  // its own order puts the first in front
    EXPECT_LT(front().blue(), 40);
}

TEST(MeshDrawing, ALinkedMeshDrawsItsImageOverTheMeshOfTheSkinItNames) {
    // The default skin's cloth lies left of the bone, leather's right; silk's
    // cloth links to leather's, which a list resolved for silk leaves out.
    const QImage red = rigwell::testing::solidImage(64, 48, QColor(220, 20, 20));
    Scene scene(red, grid(160, 120));
    // The mesh reaches 80 units to either side. Moved by 120 the two cover -200 to -40 and 40 to
    // 200, so they never overlap and a sample at x = -120 or 120 belongs to one of them.
    MeshData left = *scene.attachments[0].mesh, right = left;
    for (Point& v : left.vertices) v.x -= 120;
    for (Point& v : right.vertices) v.x += 120;
    right.id = 2;
    scene.attachments[0].mesh = std::make_shared<const MeshData>(left);
    // Takes the attachment by value, gives the copy another picture and stores that picture for
    // drawing; the original is left alone.
    const auto withImage = [&](Attachment a, const QColor& colour) {
        const QImage picture = rigwell::testing::solidImage(64, 48, colour);
        a.imageData = rigwell::testing::pngDataUrl(picture);
        scene.images.insert(a.imageData, picture.convertToFormat(QImage::Format_ARGB32_Premultiplied));
        return a;
    };
    const AttachmentSkinId leather = 1, silk = 2;
    Attachment brown = withImage(scene.attachments[0], QColor(120, 70, 20));
    brown.skin = leather;
    brown.mesh = std::make_shared<const MeshData>(right);
    Attachment white = withImage(scene.attachments[0], QColor(240, 240, 240));
    white.skin = silk;
    white.type = "linkedmesh";
    // With no mesh of its own, this attachment can appear on the right side only by way of its
    // link.
    white.mesh = nullptr;
    white.link = std::make_shared<const MeshLink>("cloth", true, 0, leather);
    scene.attachments.push_back(brown);
    scene.attachments.push_back(white);
    // A copy of the full list, since each case below replaces the scene's list with the part its
    // skin shows.
    const std::vector<Attachment> all = scene.attachments;
    const WorldToScreen toScreen = worldToVideo(scene.camera, 640, 480);
    const WorldMatrix bone = worldMatrix(scene.bones[0]);
    // What must be seen on the left and right for the skin shown; an empty colour means the
    // backdrop.
    struct Case {
        AttachmentSkinId shown;
        std::optional<QColor> left, right;
    };
    const Case cases[] = {
        {0, QColor(220, 20, 20), std::nullopt},
        {leather, std::nullopt, QColor(120, 70, 20)},
        {silk, std::nullopt, QColor(240, 240, 240)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        scene.attachments = attachmentsShownIn(all, c.shown);
        const QImage frame = scene.frame(640, 480);
        const QColor backdrop = frame.pixelColor(2, 2);
        // Both sides are sampled each time, so a mesh drawn in addition to the right one is caught
        // as well.
        for (const auto& [x, expected] : {std::pair{-120.0, c.left}, std::pair{120.0, c.right}}) {
            const Point w = bone.apply(x, 0);
            const Point s = toScreen(w.x, w.y);
            const QColor got = frame.pixelColor(static_cast<int>(s.x), static_cast<int>(s.y));
            const QColor want = expected.value_or(backdrop);
            EXPECT_LE(std::abs(got.red() - want.red()) + std::abs(got.green() - want.green()) +
                          std::abs(got.blue() - want.blue()),
                      3)
                << "at x " << x;
        }
    }
}

TEST(MeshDrawing, UnderEveryBlendTheHullsEdgeIsLaidOnThePictureOnce) {
    // A flat mesh over the backdrop: inside it, the backdrop blended with the
    // colour once; along the smoothed edge, nothing beyond that (the strip
    // over the edge pixels must not blend them a second time).
    const QColor flat(90, 60, 30);
    // The function gives one channel, 0 to 255, after a single layer. For 100 behind a colour of
    // 90, additive gives 190, screen 155 and multiply 35.
    struct Case {
        BlendMode blend;
        const char* name;
        int (*blended)(int behind, int colour);
    };
    const Case cases[] = {
        {BlendMode::Additive, "additive", [](int b, int c) { return std::min(255, b + c); }},
        {BlendMode::Screen, "screen", [](int b, int c) { return 255 - (255 - b) * (255 - c) / 255; }},
        {BlendMode::Multiply, "multiply", [](int b, int c) { return b * c / 255; }},
        {BlendMode::Normal, "normal", [](int, int c) { return c; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene(rigwell::testing::solidImage(64, 48, flat), grid(320, 240));
        scene.slots[0].blend = c.blend;
        const QImage frame = scene.frame(640, 480);
        const QColor backdrop = frame.pixelColor(2, 2);
        // The value of each channel after exactly one layer, the far end of the range that the
        // loop over the frame allows.
        const int once[3] = {c.blended(backdrop.red(), flat.red()), c.blended(backdrop.green(), flat.green()),
                             c.blended(backdrop.blue(), flat.blue())};
        // Inside, well away from the hull: blended once, to a level.
        const Point centre = worldToVideo(scene.camera, 640, 480)(0, 0);
        const QColor inside = frame.pixelColor(static_cast<int>(centre.x), static_cast<int>(centre.y));
        EXPECT_NEAR(inside.red(), once[0], 1);
        EXPECT_NEAR(inside.green(), once[1], 1);
        EXPECT_NEAR(inside.blue(), once[2], 1);
        // Every pixel of the frame lies between the backdrop and one layer.
        int beyond = 0, edge = 0;
        for (int y = 0; y < frame.height(); ++y) {
            for (int x = 0; x < frame.width(); ++x) {
                const QColor got = frame.pixelColor(x, y);
                const int channels[3] = {got.red(), got.green(), got.blue()};
                const int behind[3] = {backdrop.red(), backdrop.green(), backdrop.blue()};
                bool between = false;
                for (int k = 0; k < 3; ++k) {
                    // The smaller and larger value are sorted out per channel because multiply
                    // darkens the backdrop while additive and screen lighten it.
                    const int lo = std::min(behind[k], once[k]), hi = std::max(behind[k], once[k]);
                    // One level of slack for rounding. This counts channels, so one bad pixel can
                    // add up to three.
                    if (channels[k] < lo - 1 || channels[k] > hi + 1) ++beyond;
                    // A pixel counts as edge when at least one channel lies clearly inside the
                    // range, more than 2 levels from either end.
                    if (channels[k] > lo + 2 && channels[k] < hi - 2) between = true;
                }
                edge += between ? 1 : 0;
            }
        }
        // Dropping the smoothing would also leave nothing beyond one layer, so the edge pixels
        // have to be there. The outline is 1120 units long.
        EXPECT_GT(edge, 500) << "the edge is smoothed";
        EXPECT_EQ(beyond, 0) << "pixels blended past one layer";
    }
}
