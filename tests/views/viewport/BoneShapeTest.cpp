// Bones drawn as bones: a tapered shape from the joint along the world
// rotation as far as the length reaches, and a thin line to the parent's joint.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

#include "model/SkinLookup.h"
#include "model/Stores.h"
#include "render/BoneShape.h"
#include "support/StoreAccess.h"
#include "render/Palette.h"
#include "render/SkinColor.h"
#include "views/viewport/ViewportScene.h"

#include <QImage>
#include <QPainter>

namespace rigwell {
namespace {

constexpr SurfaceSize kSurface{400, 300};

struct ShapeCase {
    const char* name;
    double rotation, length;
    bool selected = false;
    // Changes made after the bone is added, before drawing.
    std::function<void(Stores&, BoneId)> change = {};
    double drawnRotation = rotation;  // where the shape must point then
    double drawnLength = length;
};

// The overlay over a transparent surface, the camera at the origin: world
// (x, y) is pixel (x + 200, y + 150).
QImage overlayOf(const Stores& stores) {
    QImage image(400, 300, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    drawViewportOverlay(painter, stores, kSurface, std::nullopt);
    return image;
}

QColor at(const QImage& image, double wx, double wy) {
    return image.pixelColor(static_cast<int>(std::lround(wx + 200)), static_cast<int>(std::lround(wy + 150)));
}

// Near the colour and clearly visible.
bool shows(const QColor& pixel, const QColor& colour) {
    return pixel.alpha() > 70 && std::abs(pixel.red() - colour.red()) < 50 &&
           std::abs(pixel.green() - colour.green()) < 50 && std::abs(pixel.blue() - colour.blue()) < 50;
}

class BoneShape : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(BoneShape, RunsFromTheJointAlongTheWorldRotationAsFarAsTheLength) {
    const ShapeCase& c = GetParam();
    Stores stores;
    Bone bone;
    bone.name = "arm";
    bone.rotation = c.rotation;
    bone.length = c.length;
    // A red skin: selected, the bone takes the selection's colour instead.
    StoreAccess::assign(stores.skeleton, [](SkeletonFields& s) { s.skins.push_back(Skin{4, "red", "#ff0000"}); });
    if (c.selected) bone.skinId = 4;
    const BoneId id = stores.skeleton.addBone(bone).id;
    if (c.selected) stores.editor.selectBone(id);
    if (c.change) c.change(stores, id);
    const QImage image = overlayOf(stores);
    const Skin* skin = findSkin(stores.skeleton.state().skins, stores.skeleton.findBone(id)->skinId);
    const QColor colour = c.selected ? theme::accent : skinColor(skin, theme::boneCol);
    ASSERT_EQ(boneColor(skin, c.selected, false), colour);

    const double a = c.drawnRotation * std::numbers::pi / 180;
    const double ux = std::cos(a), uy = std::sin(a);
    // Along the axis, past the joint marker (radius 6 to 8, key ring 12) up to near the tip.
    for (const double along : {0.3, 0.5, 0.75, 0.9}) {
        const double d = along * c.drawnLength;
        if (d < 16) continue;
        const QColor pixel = at(image, ux * d, uy * d);
        EXPECT_TRUE(shows(pixel, colour)) << c.name << ": " << along << " of the way, " << pixel.name(QColor::HexArgb).toStdString();
    }
    // Beyond the tip and to the sides of the widest part nothing is drawn.
    const double beyond = c.drawnLength + 6;
    EXPECT_EQ(at(image, ux * beyond, uy * beyond).alpha(), 0) << c.name << ": past the tip";
    const double widest = 0.18 * c.drawnLength;
    for (const double side : {-12.0, 12.0})
        EXPECT_EQ(at(image, ux * widest - uy * side, uy * widest + ux * side).alpha(), 0) << c.name << ": beside it";
    // The shape tapers: at the widest point it is wider than near the tip.
    const auto widthAt = [&](double d) {
        int n = 0;
        for (double s = -10; s <= 10; s += 0.5)
            if (at(image, ux * d - uy * s, uy * d + ux * s).alpha() > 0) ++n;
        return n;
    };
    EXPECT_GT(widthAt(0.2 * c.drawnLength), widthAt(0.92 * c.drawnLength)) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, BoneShape,
    ::testing::Values(
        ShapeCase{"along +x", 0, 120},
        ShapeCase{"turned 30 degrees", 30, 110},
        ShapeCase{"pointing up", -90, 100},
        ShapeCase{"pointing left, selected", 180, 150, true},
        ShapeCase{"the length field makes it shorter", 45, 120, false,
                  [](Stores& s, BoneId id) {
                      BonePatch patch;
                      patch.length = 60;
                      s.skeleton.updateBone(id, patch);
                  },
                  45, 60},
        ShapeCase{"animate mode shows the keyed turn", 0, 100, false,
                  [](Stores& s, BoneId id) {
                      s.skeleton.saveSetupPose();
                      s.editor.setMode(EditorMode::Animate);
                      s.animation.insertKeyframe(id, Keyframe(BonePose{0, 0, 120, 1, 1}));
                  },
                  120, 100}),
    [](const auto& info) {
        std::string name = info.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

TEST(BoneShapeLinks, AThinLineJoinsEachBoneToItsParentsJoint) {
    Stores stores;
    Bone parent;
    parent.name = "hip";
    parent.x = -100;
    parent.rotation = 90;  // its own shape points down, away from the link
    parent.length = 30;
    const BoneId hip = stores.skeleton.addBone(parent).id;
    Bone child;
    child.name = "leg";
    child.parentId = hip;
    child.x = 0;
    child.y = -100;  // in the hip's frame, turned 90: world (0, 0)
    child.rotation = -90;
    child.length = 0;  // no shape of its own
    stores.skeleton.addBone(child);

    const QImage image = overlayOf(stores);
    for (const double x : {-80.0, -50.0, -20.0}) {
        const QColor pixel = at(image, x, 0);
        EXPECT_GT(pixel.alpha(), 0) << "the link at x " << x;
        EXPECT_LT(pixel.alpha(), 200) << "thin and faint at x " << x;
        EXPECT_EQ(at(image, x, 4).alpha(), 0) << "one pixel wide at x " << x;
    }

    // A root has no link; hidden indicators hide shapes and links too.
    stores.editor.setShowBoneIndicators(false);
    EXPECT_EQ(overlayOf(stores), [] {
        QImage blank(400, 300, QImage::Format_ARGB32);
        blank.fill(Qt::transparent);
        return blank;
    }());
}

}  // namespace
}  // namespace rigwell
