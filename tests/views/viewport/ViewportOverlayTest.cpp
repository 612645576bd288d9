#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "model/SkinLookup.h"
#include "model/Stores.h"
#include "render/BoneIndicator.h"
#include "views/viewport/ViewportScene.h"

namespace {

using namespace rigwell;

constexpr SurfaceSize kSurface{200, 120};

// Markers whose joint lies off the surface are skipped; one whose rings still
// reach onto it must be drawn exactly as it always was.
struct EdgeCase {
    const char* name;
    double sx, sy;  // the joint on screen
    bool leavesPixels;  // in animate mode, keyed
    bool selected = false;  // with its name label and, under the rotate tool, its arc
    const char* boneName = "edge";
    double rotation = 0;  // the rotate arc points along the bone
};

class MarkerNearTheEdge : public ::testing::TestWithParam<EdgeCase> {};

// Same size as kSurface. The fill is needed because a new QImage holds uninitialised pixels, which
// would make the image comparisons meaningless.
QImage blank() {
    QImage image(200, 120, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

TEST_P(MarkerNearTheEdge, IsDrawnAsAloneWheneverItReachesTheSurface) {
    const EdgeCase& c = GetParam();
    for (const EditorMode mode : {EditorMode::Setup, EditorMode::Animate}) {
        Stores stores;
        const Point world = stores.camera.screenToWorld(c.sx, c.sy, kSurface);
        Bone bone;
        bone.name = c.boneName;
        bone.rotation = c.rotation;
        bone.x = world.x;
        bone.y = world.y;
        bone.length = 0;  // the joint marker alone, without the bone's shape
        const BoneId id = stores.skeleton.addBone(bone).id;
        if (mode == EditorMode::Animate) {
            // Keyed where it stands, so the pose shows it there.
            stores.animation.insertKeyframe(id, Keyframe(bone.pose()));
        }
        stores.editor.setMode(mode);
        stores.editor.selectBone(c.selected ? std::optional<BoneId>(id) : std::nullopt);
        if (c.selected) stores.editor.setTool(Tool::Rotate);

        QImage overlay = blank();
        {
            QPainter painter(&overlay);
            painter.setRenderHint(QPainter::Antialiasing);
            drawViewportOverlay(painter, stores, kSurface, std::nullopt);
        }
        QImage alone = blank();
        {
            QPainter painter(&alone);
            painter.setRenderHint(QPainter::Antialiasing);
            const WorldToScreen toScreen = [&](double wx, double wy) {
                return stores.camera.worldToScreen(wx, wy, kSurface);
            };
            const Bone& drawn = *stores.pose.findBone(id);  // as the editor shows it
            drawBoneIndicator(painter, drawn, findSkin(stores.skeleton.state().skins, drawn.skinId), c.selected, false,
                              stores.editor.state().tool, mode, mode == EditorMode::Animate, toScreen);
        }
        EXPECT_EQ(overlay, alone) << c.name;
        // The key ring is the widest mark: whether it reaches the surface.
        if (mode == EditorMode::Animate) {
            EXPECT_EQ(overlay != blank(), c.leavesPixels) << c.name;
        }
    }
}

// With a key ring of radius 12, a joint at x -11 reaches x 1 and one at y 131 reaches y 119, the
// last row. At x -40 the ring ends at -28 and leaves nothing. For labelFromBelow the ring stops at
// y 125, so only the selection's extra marks can reach the surface.
INSTANTIATE_TEST_SUITE_P(
    Edges, MarkerNearTheEdge,
    ::testing::Values(EdgeCase{"inside", 100, 60, true}, EdgeCase{"leftRingEdge", -11, 60, true},
                      EdgeCase{"rightRingEdge", 210, 60, true}, EdgeCase{"topCorner", -8, -8, true},
                      EdgeCase{"bottom", 100, 131, true}, EdgeCase{"farLeft", -40, 60, false},
                      EdgeCase{"farBelow", 100, 400, false},
                      EdgeCase{"labelFromTheLeft", -100, 60, true, true, "a_rather_long_bone_name"},
                      EdgeCase{"labelFromBelow", 100, 137, true, true}, EdgeCase{"arcFromTheRight", 226, 60, true, true, "edge", 180},
                      EdgeCase{"selectedFarRight", 400, 60, false, true, "a_rather_long_bone_name"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
