// Plays an exported skeleton by the Spine 4.1 runtime's rules and checks it
// against the editor's own posing and drawing: keys added to (translate,
// rotate) or multiplied with (scale) the setup pose, linear between keys, the
// setup pose before a timeline's first key and the last key after it, parents
// found only among earlier bones, "noScale" inheritance, y up; each slot's
// region placed by the runtime's region rules on its bone.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <QPainter>

#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "support/StoreAccess.h"
#include "io/SpineExport.h"
#include "io/SpineExportRules.h"
#include "io/SpineExportSkeleton.h"
#include "io/ZipArchiveTestReading.h"
#include "model/BoneKeyTables.h"
#include "model/Pose.h"
#include "model/Stores.h"
#include "render/AttachmentDrawing.h"
#include "render/ImageCache.h"
#include "render/ImageTestSupport.h"

using namespace rigwell;
using nlohmann::json;

namespace {

double cosDeg(double d) { return std::cos(d * std::numbers::pi / 180); }
double sinDeg(double d) { return std::sin(d * std::numbers::pi / 180); }

struct Key {
    double time, a, b;
};

struct RuntimeBone {
    std::string name;
    int parent = -1;
    double x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
    bool noScale = false;
    std::vector<Key> translate, rotate, scale;
    // World transform.
    double a = 1, b = 0, c = 0, d = 1, worldX = 0, worldY = 0;
};

std::vector<Key> readTimeline(const json& timelines, const char* name, const char* first, const char* second) {
    std::vector<Key> keys;
    if (!timelines.contains(name)) return keys;
    for (const json& k : timelines[name]) {
        keys.push_back({k.value("time", 0.0), k.value(first, 0.0), second ? k.value(second, 0.0) : 0.0});
    }
    return keys;
}

// The skeleton as the runtime reads it; a parent not listed earlier is an error.
std::vector<RuntimeBone> loadRuntime(const json& doc) {
    std::vector<RuntimeBone> bones;
    for (const json& jb : doc["bones"]) {
        RuntimeBone rb;
        rb.name = jb["name"];
        if (jb.contains("parent")) {
            for (std::size_t i = 0; i < bones.size(); ++i) {
                if (bones[i].name == jb["parent"]) {
                    rb.parent = static_cast<int>(i);
                    break;
                }
            }
            EXPECT_GE(rb.parent, 0) << "parent of " << rb.name << " not listed before it";
        }
        rb.x = jb.value("x", 0.0);
        rb.y = jb.value("y", 0.0);
        rb.rotation = jb.value("rotation", 0.0);
        rb.scaleX = jb.value("scaleX", 1.0);
        rb.scaleY = jb.value("scaleY", 1.0);
        rb.noScale = jb.value("transform", std::string("normal")) == "noScale";
        const json& animated = doc["animations"]["animation"]["bones"];
        if (animated.contains(rb.name)) {
            const json& t = animated[rb.name];
            rb.translate = readTimeline(t, "translate", "x", "y");
            rb.rotate = readTimeline(t, "rotate", "value", nullptr);
            rb.scale = readTimeline(t, "scale", "x", "y");
            EXPECT_FALSE(t.dump().find("curve") != std::string::npos) << "linear is the runtime's default";
        }
        bones.push_back(rb);
    }
    return bones;
}

// None before the first key: the bone shows its setup value.
std::optional<Key> sample(const std::vector<Key>& keys, double time) {
    if (keys.empty() || time < keys.front().time) return std::nullopt;
    for (std::size_t i = 0; i + 1 < keys.size(); ++i) {
        if (time < keys[i + 1].time) {
            const double t = (time - keys[i].time) / (keys[i + 1].time - keys[i].time);
            return Key{time, keys[i].a + (keys[i + 1].a - keys[i].a) * t, keys[i].b + (keys[i + 1].b - keys[i].b) * t};
        }
    }
    return keys.back();
}

// Bone.updateWorldTransform of the 4.1 runtime, skeleton at scale 1 and no shear.
void pose(std::vector<RuntimeBone>& bones, double time) {
    for (RuntimeBone& bone : bones) {
        double x = bone.x, y = bone.y, rotation = bone.rotation, sx = bone.scaleX, sy = bone.scaleY;
        if (auto k = sample(bone.translate, time)) x += k->a, y += k->b;
        if (auto k = sample(bone.rotate, time)) rotation += k->a;
        if (auto k = sample(bone.scale, time)) sx *= k->a, sy *= k->b;

        const double la = cosDeg(rotation) * sx, lb = cosDeg(rotation + 90) * sy;
        const double lc = sinDeg(rotation) * sx, ld = sinDeg(rotation + 90) * sy;
        if (bone.parent < 0) {
            bone.a = la, bone.b = lb, bone.c = lc, bone.d = ld;
            bone.worldX = x, bone.worldY = y;
            continue;
        }
        const RuntimeBone& p = bones[static_cast<std::size_t>(bone.parent)];
        bone.worldX = p.a * x + p.b * y + p.worldX;
        bone.worldY = p.c * x + p.d * y + p.worldY;
        if (!bone.noScale) {
            bone.a = p.a * la + p.b * lc, bone.b = p.a * lb + p.b * ld;
            bone.c = p.c * la + p.d * lc, bone.d = p.c * lb + p.d * ld;
            continue;
        }
        double za = p.a * cosDeg(rotation) + p.b * sinDeg(rotation);
        double zc = p.c * cosDeg(rotation) + p.d * sinDeg(rotation);
        double s = std::sqrt(za * za + zc * zc);
        if (s > 0.00001) s = 1 / s;
        za *= s, zc *= s;
        s = std::sqrt(za * za + zc * zc);
        if (p.a * p.d - p.b * p.c < 0) s = -s;
        const double r = std::numbers::pi / 2 + std::atan2(zc, za);
        const double zb = std::cos(r) * s, zd = std::sin(r) * s;
        const double na = sx, nb = 0, nc = 0, nd = sy;  // local scale without rotation or shear
        bone.a = za * na + zb * nc, bone.b = za * nb + zb * nd;
        bone.c = zc * na + zd * nc, bone.d = zc * nb + zd * nd;
    }
}

double angleGap(double a, double b) {
    const double gap = std::fmod(std::fabs(a - b), 360.0);
    return std::min(gap, 360 - gap);
}

// ---- regions ----

struct RuntimeRegion {
    std::string slot, attachment;
    std::size_t bone = 0;
    double x = 0, y = 0, rotation = 0, width = 0, height = 0, scaleX = 1, scaleY = 1;
};

// The active region of every slot, as the runtime finds it in the default skin.
std::vector<RuntimeRegion> loadRegions(const json& doc, const std::vector<RuntimeBone>& bones) {
    std::vector<RuntimeRegion> regions;
    for (const json& slot : doc["slots"]) {
        if (!slot.contains("attachment")) continue;
        RuntimeRegion r;
        r.slot = slot["name"];
        r.attachment = slot["attachment"];
        const auto bone = std::find_if(bones.begin(), bones.end(), [&](const RuntimeBone& b) { return b.name == slot["bone"]; });
        if (bone == bones.end()) {
            ADD_FAILURE() << "slot " << r.slot << " names no bone";
            continue;
        }
        r.bone = static_cast<std::size_t>(bone - bones.begin());
        const json& region = doc["skins"][0]["attachments"][r.slot][r.attachment];
        EXPECT_EQ(region["type"], "region");
        r.x = region.value("x", 0.0);
        r.y = region.value("y", 0.0);
        r.rotation = region.value("rotation", 0.0);
        r.width = region.value("width", 0.0);
        r.height = region.value("height", 0.0);
        r.scaleX = region.value("scaleX", 1.0);
        r.scaleY = region.value("scaleY", 1.0);
        regions.push_back(r);
    }
    return regions;
}

// A point of the image, (u, v) from its top-left (0, 0) to its bottom-right
// (1, 1) corner, where the runtime draws it (RegionAttachment.updateRegion and
// computeWorldVertices; y up).
Point runtimeImagePoint(const RuntimeBone& bone, const RuntimeRegion& r, double u, double v) {
    const double lx = (u - 0.5) * r.width * r.scaleX;
    const double ly = (0.5 - v) * r.height * r.scaleY;
    const double x = r.x + lx * cosDeg(r.rotation) - ly * sinDeg(r.rotation);
    const double y = r.y + lx * sinDeg(r.rotation) + ly * cosDeg(r.rotation);
    return {bone.a * x + bone.b * y + bone.worldX, bone.c * x + bone.d * y + bone.worldY};
}

// The same point where the editor draws it (drawAttachment at zoom 1; y down):
// in the frame turned by the bone's and the attachment's rotation, mirrored by
// the sign of the combined scale, the image half its pixel size times that
// scale, centred on the offset.
Point editorImagePoint(const Bone& bone, const Attachment& a, double u, double v) {
    const double kx = a.scaleX * bone.scaleX, ky = a.scaleY * bone.scaleY;
    const double lx = (kx < 0 ? -1 : 1) * (a.x + (u - 0.5) * a.width * std::fabs(kx) * 0.5);
    const double ly = (ky < 0 ? -1 : 1) * (a.y + (v - 0.5) * a.height * std::fabs(ky) * 0.5);
    const double turn = bone._wrot + a.rotation;
    return {bone._wx + lx * cosDeg(turn) - ly * sinDeg(turn), bone._wy + lx * sinDeg(turn) + ly * cosDeg(turn)};
}

const QColor kQuarterColours[4] = {QColor(230, 30, 30), QColor(30, 200, 30), QColor(30, 60, 230), QColor(230, 210, 20)};

// The image, in four coloured quarters so that a turn or a mirror shows.
SharedText quarteredImage(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.setPixelColor(x, y, kQuarterColours[(x * 2 / width) + 2 * (y * 2 / height)]);
    SharedText dataUrl = rigwell::testing::pngDataUrl(image);
    ImageCache::instance().insert(dataUrl, image);
    return dataUrl;
}

// The editor's real drawing shows each quarter's colour where the runtime puts
// that quarter's centre.
void expectDrawnWhereTheRuntimePutsIt(const Bone& bone, const Attachment& a, const RuntimeBone& rb, const RuntimeRegion& r,
                                      int frame) {
    const Point centre = runtimeImagePoint(rb, r, 0.5, 0.5);
    constexpr int kSide = 400;
    const WorldToScreen toSurface = [&](double x, double y) { return Point{x - centre.x + kSide / 2, y + centre.y + kSide / 2}; };
    QImage surface = rigwell::testing::transparentSurface(kSide, kSide);
    {
        QPainter painter(&surface);
        drawAttachment(painter, a, bone, toSurface, 1);
    }
    for (int quarter = 0; quarter < 4; ++quarter) {
        const Point p = runtimeImagePoint(rb, r, 0.25 + 0.5 * (quarter % 2), 0.25 + 0.5 * (quarter / 2));
        const Point at = toSurface(p.x, -p.y);
        const int px = static_cast<int>(std::floor(at.x)), py = static_cast<int>(std::floor(at.y));
        ASSERT_TRUE(surface.rect().contains(px, py)) << r.attachment << " frame " << frame;
        EXPECT_TRUE(rigwell::testing::near(surface.pixelColor(px, py), kQuarterColours[quarter], 40))
            << r.attachment << " frame " << frame << " quarter " << quarter;
    }
}

// ---- comparing a whole animation ----

struct Gaps {
    double bones = 0;    // world units or degrees
    double regions = 0;  // world units, over the corners of every drawn image
};

// The largest distances between the runtime and the editor over frames 0 to
// lastFrame. The editor's side is the pose animate mode shows at each frame:
// the stores' setup data posed by the current animation.
Gaps largestGaps(Stores& stores, const json& doc, int fps, int lastFrame, bool checkDrawing = false) {
    std::vector<RuntimeBone> runtime = loadRuntime(doc);
    const std::vector<RuntimeRegion> regions = loadRegions(doc, runtime);
    Gaps worst;
    for (int frame = 0; frame <= lastFrame; ++frame) {
        const Pose posed = computePose(stores.skeleton.state().bones, stores.slots.state().slots,
                                       &stores.animation.state().tracks, frame);
        const std::vector<Bone>& editor = posed.bones;
        pose(runtime, frame / static_cast<double>(fps));
        for (const Bone& e : editor) {
            const auto r = std::find_if(runtime.begin(), runtime.end(), [&](const RuntimeBone& b) { return b.name == e.name; });
            if (r == runtime.end()) {
                ADD_FAILURE() << e.name << " missing from the export";
                continue;
            }
            // The direction of the bone's x axis; a mirrored bone's axis points back.
            const double sign = e.scaleX < 0 ? -1 : 1;
            const double rotation = std::atan2(sign * r->c, sign * r->a) * 180 / std::numbers::pi;
            const double gap = std::max({std::fabs(r->worldX - e._wx), std::fabs(r->worldY + e._wy),
                                         angleGap(rotation, -e._wrot)});
            EXPECT_LE(gap, 1e9) << e.name;  // NaN guard: a NaN gap fails here
            worst.bones = std::max(worst.bones, gap);
        }
        for (const RuntimeRegion& region : regions) {
            const Slot* slot = nullptr;
            for (const Slot& s : posed.slots)
                if (s.name == region.slot) slot = &s;
            const Attachment* attachment = slot ? stores.slots.activeAttachment(*slot) : nullptr;
            const auto bone = std::find_if(editor.begin(), editor.end(), [&](const Bone& b) { return slot && b.id == slot->boneId; });
            if (!attachment || bone == editor.end()) {
                ADD_FAILURE() << region.slot << " is not drawn by the editor";
                continue;
            }
            for (const auto& [u, v] : {std::pair{0.0, 0.0}, {1.0, 0.0}, {0.0, 1.0}, {1.0, 1.0}}) {
                const Point r = runtimeImagePoint(runtime[region.bone], region, u, v);
                const Point e = editorImagePoint(*bone, *attachment, u, v);
                const double gap = std::hypot(r.x - e.x, r.y + e.y);
                EXPECT_LE(gap, 1e9) << region.attachment;
                worst.regions = std::max(worst.regions, gap);
            }
            if (checkDrawing) expectDrawnWhereTheRuntimePutsIt(*bone, *attachment, runtime[region.bone], region, frame);
        }
    }
    return worst;
}

json skeletonOf(const Result<QByteArray>& package) {
    EXPECT_TRUE(package.ok()) << (package.ok() ? "" : package.error());
    if (!package.ok()) return json::object();
    const auto entries = rigwell::testing::readZip(package.value());
    EXPECT_FALSE(entries.empty());
    return entries.empty() ? json::object() : json::parse(entries[0].data);
}

// ---- rigs built as animators build them ----

Bone makeBone(BoneId id, std::string name, std::optional<BoneId> parent, BonePose held) {
    Bone b;
    b.id = id;
    b.name = std::move(name);
    b.parentId = parent;
    b.x = held.x, b.y = held.y, b.rotation = held.rotation, b.scaleX = held.scaleX, b.scaleY = held.scaleY;
    return b;
}

BoneId addBone(Stores& stores, std::string name, std::optional<BoneId> parent, BonePose pose) {
    return stores.skeleton.addBone(makeBone(0, std::move(name), parent, pose)).id;
}

// An image on the bone, through a slot of its own, at offset (x, y).
void attachImage(Stores& stores, BoneId bone, std::string name, int width, int height, double x, double y,
                 double rotation, double scaleX, double scaleY) {
    const Slot slot = stores.slots.addSlot(bone, name + "-slot");
    Attachment a;
    a.name = name;
    a.imageData = quarteredImage(width, height);
    a.width = width, a.height = height;
    a.x = x, a.y = y, a.rotation = rotation, a.scaleX = scaleX, a.scaleY = scaleY;
    stores.slots.addAttachment(slot.id, a);
    stores.slots.setSlotAttachment(slot.id, name);
}

// In animate mode: key the bone's pose at the frame, as a drag and K do.
void keyPose(Stores& stores, int frame, BoneId bone, BonePose pose) {
    stores.animation.setFrame(frame);
    stores.animation.insertKeyframe(bone, Keyframe(pose));
}

struct Rig {
    BoneId root, upper, lower, hand;
};

// An arm: a turned root, a uniformly scaled upper arm with a turned, offset
// image of region scale 0.375, a forearm with a turned, offset, mirrored
// image scaled by a third, a hand whose scale is animated under an image
// without offset.
Rig buildArm(Stores& stores) {
    Rig rig;
    rig.root = addBone(stores, "root", std::nullopt, {120, 80, 20, 1, 1});
    rig.upper = addBone(stores, "upper", rig.root, {60, 10, -35, 1.5, 1.5});
    rig.lower = addBone(stores, "lower", rig.upper, {80, 0, 50, 1, 1});
    rig.hand = addBone(stores, "hand", rig.lower, {40, 0, 0, 1, 1});
    attachImage(stores, rig.upper, "sleeve", 120, 60, 10, -5, -20, 0.75, 0.75);
    attachImage(stores, rig.lower, "forearm", 90, 40, 30, 8, 35, -0.8, 1.0 / 3);
    attachImage(stores, rig.hand, "glove", 40, 40, 0, 0, 15, 1, 1);
    return rig;
}

// Keys at frames that are not whole hundredths of a second at 24 or 30 fps;
// fast turns, so a key placed between frames shows.
void animateArm(Stores& stores, const Rig& rig) {
    enterAnimateMode(stores.skeleton, stores.animation, stores.editor);
    keyPose(stores, 0, rig.root, {120, 80, 20, 1, 1});
    keyPose(stores, 0, rig.upper, {60, 10, -35, 1.5, 1.5});
    keyPose(stores, 7, rig.root, {135, 70, 80, 1, 1});
    keyPose(stores, 7, rig.lower, {80, 0, 110, 1, 1});
    keyPose(stores, 13, rig.upper, {60, 10, 25, 1.5, 1.5});
    keyPose(stores, 13, rig.hand, {40, 0, -30, 0.5, 0.5});
    keyPose(stores, 19, rig.lower, {80, 0, -10, 1, 1});
    keyPose(stores, 19, rig.hand, {40, 0, 45, 1.25, 1.25});
    keyPose(stores, 23, rig.root, {100, 95, -40, 1, 1});
}

// The arm at 24 fps, exported from animate mode at a posed frame.
void armAt24(Stores& stores) {
    stores.animation.setFps(24);
    animateArm(stores, buildArm(stores));
    stores.animation.setFrame(11);
}

// The arm at 30 fps, then edited in setup mode after leaving animate mode:
// moved, turned and rescaled (uniformly, unkeyed scale) bones.
void armEditedInSetupAt30(Stores& stores) {
    stores.animation.setFps(30);
    const Rig rig = buildArm(stores);
    animateArm(stores, rig);
    enterSetupMode(stores.skeleton, stores.editor);
    BonePatch move;
    move.x = 150;
    move.rotation = 5;
    stores.skeleton.updateBone(rig.root, move);
    BonePatch turnAndGrow;
    turnAndGrow.rotation = -20;
    turnAndGrow.scaleX = turnAndGrow.scaleY = 2;
    stores.skeleton.updateBone(rig.upper, turnAndGrow);
}

// Mirrored bones at 24 fps: one mirrored along x only, one along both axes,
// each with a turned, offset image (one of them mirrored along y itself).
void mirroredAt24(Stores& stores) {
    stores.animation.setFps(24);
    const BoneId root = addBone(stores, "root", std::nullopt, {0, 0, 10, 1, 1});
    const BoneId flip = addBone(stores, "flip", root, {50, 20, 30, -1, 1});
    const BoneId turned = addBone(stores, "turned", root, {-40, 30, -60, -1.25, -1.25});
    attachImage(stores, flip, "flag", 80, 50, 20, -10, 30, 1, 1);
    attachImage(stores, turned, "badge", 60, 60, 15, 5, -40, 0.5, -0.5);
    enterAnimateMode(stores.skeleton, stores.animation, stores.editor);
    keyPose(stores, 0, root, {0, 0, 10, 1, 1});
    keyPose(stores, 5, root, {20, -10, 70, 1, 1});
    keyPose(stores, 5, flip, {50, 20, 90, -1, 1});
    keyPose(stores, 17, root, {-10, 5, -25, 1, 1});
    keyPose(stores, 17, turned, {-40, 30, 15, -1.25, -1.25});
}

struct RigCase {
    const char* name;
    std::function<void(Stores&)> build;
    int fps;
    int lastFrame;
};

const RigCase kRigs[] = {
    {"arm at 24 fps", armAt24, 24, 26},
    {"arm edited in setup mode at 30 fps", armEditedInSetupAt30, 30, 26},
    {"mirrored bones at 24 fps", mirroredAt24, 24, 20},
};

// What the editor shows once the user presses E (setup edits carried into the keys).
void showAnimation(Stores& stores) {
    if (stores.editor.state().mode != EditorMode::Animate) enterAnimateMode(stores.skeleton, stores.animation, stores.editor);
}

// ---- the first, hand-made rig ----

constexpr int kFps = 25;  // frame times fall on whole hundredths of a second
constexpr int kLastFrame = 22;

// Uniform positive scales. Children listed before parents; "hand" and
// "free" have no setup entry; "still" has no keys; "arm" starts late.
void buildRig(Stores& stores) {
    rigwell::StoreAccess::assign(stores.skeleton, [](SkeletonFields& s) {
        s.bones = {makeBone(3, "hand", 2, {41, 1, 11, 1, 1}),     makeBone(2, "forearm", 1, {60, 5, -20, 2, 2}),
                   makeBone(1, "arm", 0, {30, -10, 45, 0.5, 0.5}), makeBone(0, "root", std::nullopt, {100, 200, 15, 2, 2}),
                   makeBone(4, "free", 0, {-20, 15, 90, 1, 1}),   makeBone(5, "still", 1, {10, 10, 0, 1, 1})};
        s.setupPose[0] = {100, 200, 15, 2, 2};
        s.setupPose[1] = {30, -10, 45, 0.5, 0.5};
        s.setupPose[2] = {60, 5, -20, 2, 2};
        s.setupPose[5] = {10, 10, 0, 1, 1};
    });
    rigwell::StoreAccess::assign(stores.animation, [](AnimationFields& a) {
        a.fps = kFps;
        KeyframeTable keyframes;
        keyframes.set(0, {{0, Keyframe({100, 200, 15, 2, 2})}, {10, Keyframe({120, 180, 60, 1, 1})},
                            {20, Keyframe({90, 210, -30, 2.5, 2.5})}});
        keyframes.set(1, {{5, Keyframe({32, -8, 50, 1, 1})}, {15, Keyframe({35, 0, 120, 1, 1})}});
        keyframes.set(2, {{8, Keyframe({62, 5, -10, 3, 3})}, {12, Keyframe({50, 10, 200, 3, 3})},
                            {20, Keyframe({60, 0, -90, 1, 1})}});
        keyframes.set(3, {{0, Keyframe({40, 0, 10, 1, 1})}, {20, Keyframe({45, 5, -60, 3, 3})}});
        keyframes.set(4, {{3, Keyframe({-20, 15, 90, 1, 1})}, {18, Keyframe({0, 0, 0, 1, 1})}});
        a.tracks = tracksFromTables(keyframes);
    });
}

json exportedSkeleton(const Stores& stores) {
    const auto& s = stores.skeleton.state();
    return json::parse(buildSkeletonJson(s.bones, s.setupPose, {}, {},
                                         std::vector<Animation>{currentAnimation(stores.animation.state())}, kFps));
}

// Each key of the animation's timelines.
template <class Change>
void forEachKey(json& doc, const char* timeline, Change change) {
    for (auto& [bone, timelines] : doc["animations"]["animation"]["bones"].items())
        if (timelines.contains(timeline))
            for (json& key : timelines[timeline]) change(key);
}

void roundMember(json& object, const char* member) {
    if (object.contains(member)) object[member] = roundTo2(object[member].get<double>());
}

}  // namespace

TEST(SpineExportRuntime, UniformlyScaledRigPlaysWhereTheEditorPutsIt) {
    Stores stores;
    buildRig(stores);
    const json doc = exportedSkeleton(stores);
    EXPECT_LT(largestGaps(stores, doc, kFps, kLastFrame).bones, 0.01);
}

TEST(SpineExportRuntime, TheEvaluatorSeesAMissingNoScale) {
    // Without "noScale" the runtime would scale children by every ancestor:
    // the comparison above must be able to notice that.
    Stores stores;
    buildRig(stores);
    json doc = exportedSkeleton(stores);
    for (json& b : doc["bones"]) b.erase("transform");
    EXPECT_GT(largestGaps(stores, doc, kFps, kLastFrame).bones, 1.0);
}

TEST(SpineExportRuntime, BonesAndImagesPlayWhereTheEditorShowsThem) {
    for (const RigCase& rig : kRigs) {
        SCOPED_TRACE(rig.name);
        Stores stores;
        rig.build(stores);
        const json doc = skeletonOf(buildSpinePackage(stores));
        showAnimation(stores);
        const Gaps gaps = largestGaps(stores, doc, rig.fps, rig.lastFrame, true);
        EXPECT_LT(gaps.bones, 0.05);
        EXPECT_LT(gaps.regions, 0.05);
    }
}

TEST(SpineExportRuntime, TheEvaluatorSeesEachWayThePackageCouldGoWrong) {
    struct Sabotage {
        const char* what;
        std::function<void(json&, const Stores&)> apply;
    };
    const Sabotage sabotages[] = {
        {"offsets not turned by the attachment's rotation",
         [](json& doc, const Stores& stores) {
             for (auto& [slot, regions] : doc["skins"][0]["attachments"].items()) {
                 for (const Attachment& a : stores.slots.state().attachments) {
                     if (!regions.contains(a.name)) continue;
                     regions[a.name]["x"] = roundTo2(a.x);
                     regions[a.name]["y"] = roundTo2(-a.y);
                 }
             }
         }},
        {"key times in hundredths of a second",
         [](json& doc, const Stores&) {
             for (const char* timeline : {"translate", "rotate", "scale"})
                 forEachKey(doc, timeline, [](json& key) { roundMember(key, "time"); });
         }},
        {"scales in hundredths",
         [](json& doc, const Stores&) {
             for (json& bone : doc["bones"]) roundMember(bone, "scaleX"), roundMember(bone, "scaleY");
             for (auto& [slot, regions] : doc["skins"][0]["attachments"].items())
                 for (auto& [name, region] : regions.items()) roundMember(region, "scaleX"), roundMember(region, "scaleY");
             forEachKey(doc, "scale", [](json& key) { roundMember(key, "x"), roundMember(key, "y"); });
         }},
        {"the recorded setup pose and keys instead of the document Save writes",
         [](json& doc, const Stores& stores) {
             const auto& s = stores.skeleton.state();
             const auto& slots = stores.slots.state();
             doc = json::parse(buildSkeletonJson(s.bones, s.setupPose, slots.slots, slots.attachments,
                                                 std::vector<Animation>{currentAnimation(stores.animation.state())},
                                                 stores.animation.state().fps));
         }},
    };
    for (const Sabotage& sabotage : sabotages) {
        SCOPED_TRACE(sabotage.what);
        Stores stores;
        armEditedInSetupAt30(stores);
        json doc = skeletonOf(buildSpinePackage(stores));
        sabotage.apply(doc, stores);
        showAnimation(stores);
        const Gaps gaps = largestGaps(stores, doc, 30, 26);
        EXPECT_GT(std::max(gaps.bones, gaps.regions), 0.25);
    }
}
