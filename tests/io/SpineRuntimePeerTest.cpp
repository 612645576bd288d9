// The exported package played by the real Spine 4.1 runtime (the npm package
// @esotericsoftware/spine-core, installed by scripts/setup into tests/runtime):
// bone world poses and shown attachments must equal the editor's at every
// frame of every animation.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>


#include <cstdlib>
#include <iostream>
#include <string>

#include "cli/RuntimePeer.h"
#include "io/SpineExport.h"
#include "io/ZipArchiveTestReading.h"
#include "model/AnimationEditing.h"
#include "model/AnimationStore.h"
#include "model/BoneKeyTables.h"
#include "model/Pose.h"
#include "model/Stores.h"
#include "render/ImageTestSupport.h"

using namespace rigwell;
using nlohmann::json;
using rigwell::testing::checkPackageInRuntime;

namespace {

// Written beside the expected frames, which are listed by index alone and carry no time of their
// own.
constexpr int kFps = 24;

// One scale fills both scale fields, so the test bones stay uniformly scaled. The last key of each
// track below leaves the curve at its default.
Keyframe key(double x, double y, double rotation, double scale, KeyCurve curve = {}) {
    Keyframe k(BonePose{x, y, rotation, scale, scale});
    k.curve = curve;
    return k;
}

// Ids handed out by the stores while the rig is built; keyframes and slot keys are indexed by
// them.
struct Rig {
    BoneId root = 0, arm = 0;
    SlotId eye = 0;
};

// Two bones, a slot with two images, and two eased animations with swaps.
Rig buildRig(Stores& stores) {
    Rig rig;
    Bone root;
    root.name = "root";
    root.x = 100;
    root.y = 50;
    rig.root = stores.skeleton.addBone(root).id;
    Bone arm;
    arm.name = "arm";
    arm.parentId = rig.root;
    arm.x = 60;
    arm.rotation = 30;
    rig.arm = stores.skeleton.addBone(arm).id;

    rig.eye = stores.slots.addSlot(rig.arm, "eye").id;
    for (const char* name : {"open", "closed"}) {
        Attachment a;
        a.name = name;
        a.imagePath = std::string(name) + ".png";
        a.imageData = rigwell::testing::pngDataUrl(rigwell::testing::solidImage(8, 6, QColor(200, 40, 40)));
        a.width = 8;
        a.height = 6;
        stores.slots.addAttachment(rig.eye, a);
    }
    stores.slots.setSlotAttachment(rig.eye, std::string("open"));

    Animation walk;
    walk.name = "walk";
    walk.duration = 36;
    KeyframeTable walkKeys;
    walkKeys.set(rig.root, {{0, key(100, 50, 0, 1, KeyCurve::bezier(0.42, 0, 0.58, 1))},
                                  {12, key(400, 80, 90, 1.5, KeyCurve::stepped())},
                                  {18, key(380, 20, 45, 1.2, KeyCurve::bezier(0, 0, 0.58, 1))},
                                  {30, key(100, 50, -30, 1)}});
    walkKeys.set(rig.arm, {{0, key(60, 0, 30, 1, KeyCurve::bezier(0.42, 0, 1, 1))}, {24, key(90, -40, 200, 1)}});
    walk.tracks = tracksFromTables(walkKeys, {{rig.eye, {{6, "closed"}, {9, std::nullopt}, {14, "open"}}}});

    Animation jump;
    jump.name = "jump";
    jump.duration = 20;
    // The root's first key lies after frame 0; the overshooting ease goes past both ends.
    KeyframeTable jumpKeys;
    jumpKeys.set(rig.root, {{4, key(100, 50, 0, 1, KeyCurve::bezier(0.3, -0.5, 0.7, 1.5))}, {16, key(100, -250, 10, 2)}});
    jump.tracks = tracksFromTables(jumpKeys, {{rig.eye, {{0, "closed"}, {10, "open"}}}});

    stores.skeleton.saveSetupPose();
    stores.animation.setAnimations({walk, jump}, 0);
    enterAnimateMode(stores.skeleton, stores.animation, stores.editor);
    return rig;
}

// The editor's poses at every frame of every animation, in the runtime's axes.
json editorPoses(Stores& stores) {
    json expected = {{"fps", kFps}, {"animations", json::array()}};
    const std::size_t count = stores.animation.state().animations.size();
    for (std::size_t i = 0; i < count; ++i) {
        switchAnimation(stores, static_cast<int>(i));
        json frames = json::array();
        for (int frame = 0; frame <= stores.animation.state().duration; ++frame) {
            stores.animation.setFrame(frame);
            const Pose& pose = stores.pose.pose();
            json bones = json::object();
            // The world matrix in the runtime's axes: y and the bone's own v axis point the other way.
            for (std::size_t b = 0; b < pose.bones.size(); ++b) {
                const Bone& bone = pose.bones[b];
                const WorldMatrix& m = pose.world[b];
                bones[bone.name] = {m.x, -m.y, -bone._wrot, m.a, -m.b, -m.c, m.d};
            }
            json slots = json::object();
            for (const Slot& slot : pose.slots)
                slots[slot.name] = slot.attachmentName ? json(*slot.attachmentName) : json(nullptr);
            frames.push_back({{"bones", bones}, {"slots", slots}});
        }
        expected["animations"].push_back({{"name", stores.animation.state().animations[i].name}, {"frames", frames}});
    }
    return expected;
}

}  // namespace

TEST(SpineRuntimePeer, TwoEasedAnimationsWithSwapsPlayAsInTheEditor) {
    Stores stores;
    buildRig(stores);
    auto package = buildSpinePackage(stores);
    ASSERT_TRUE(package) << package.error();
    const auto entries = rigwell::testing::readZip(package.value());
    const std::string skeleton = rigwell::testing::zipEntry(entries, "skeleton.json");
    const std::string atlas = rigwell::testing::zipEntry(entries, "atlas.atlas");
    const json expected = editorPoses(stores);

    const json result = checkPackageInRuntime(skeleton, atlas, expected);
    ASSERT_FALSE(result.is_null());
    std::cout << "runtime agreement: " << result["frames"] << " frames, largest position difference "
              << result["maxPosition"] << ", largest rotation difference " << result["maxRotation"]
              << " degrees, largest matrix difference " << result["maxMatrix"] << "\n";
    EXPECT_EQ(result["animations"], json({"walk", "jump"}));
    EXPECT_EQ(result["frames"], 37 + 21);
    // Positions and angles are written to hundredths.
    EXPECT_LT(result["maxPosition"].get<double>(), 0.05);
    EXPECT_LT(result["maxRotation"].get<double>(), 0.02);
    EXPECT_LT(result["maxMatrix"].get<double>(), 0.001);
    EXPECT_TRUE(result["attachmentMismatches"].empty()) << result["attachmentMismatches"].dump();

    // The same package with its eases dropped (all linear) is caught.
    json plain = json::parse(skeleton);
    for (auto& [name, animation] : plain["animations"].items())
        for (auto& [bone, timelines] : animation["bones"].items())
            for (auto& [kind, keys] : timelines.items())
                for (json& k : keys) k.erase("curve");
    const json linear = checkPackageInRuntime(plain.dump(), atlas, expected);
    ASSERT_FALSE(linear.is_null());
    EXPECT_GT(linear["maxPosition"].get<double>(), 5);
}

namespace {

Key numberKey(std::initializer_list<double> values, std::initializer_list<KeyCurve> curves = {}) {
    Key key;
    std::size_t i = 0;
    for (double v : values) key.value.numbers[i++] = v;
    i = 0;
    for (const KeyCurve& c : curves) key.curves[i++] = c;
    return key;
}

Key nameKey(std::optional<std::string> name) {
    Key key;
    key.value.name = std::move(name);
    key.setCurve(KeyCurve::stepped());
    return key;
}

const KeyCurve kEaseIn = KeyCurve::bezier(0.42, 0, 1, 1);
const KeyCurve kOvershoot = KeyCurve::bezier(0.3, -0.5, 0.7, 1.5);
const KeyCurve kLinear = KeyCurve::linear();

// The two-bone rig with a leaf "hand" under the arm, animated by tracks that
// whole records cannot hold: properties keyed alone on frames of their own,
// different curves per property and per component, a translation whose first
// key lies late, a scale that is not uniform between keys (on the leaf),
// a length keyed alone, and swaps.
Rig buildTrackRig(Stores& stores, bool oneCurvePerKey = false) {
    Rig rig = buildRig(stores);
    Bone hand;
    hand.name = "hand";
    hand.parentId = rig.arm;
    hand.x = 40;
    hand.rotation = -15;
    const BoneId handId = stores.skeleton.addBone(hand).id;

    Animation walk;
    walk.name = "walk";
    walk.duration = 30;
    Tracks& t = walk.tracks;
    t.set({TrackKind::BoneRotate, rig.root},
          {{0, numberKey({0}, {kEaseIn})}, {10, numberKey({90}, {KeyCurve::stepped()})}, {20, numberKey({45})}});
    t.set({TrackKind::BoneTranslate, rig.root},
          {{4, numberKey({100, 50}, {kEaseIn, kOvershoot})}, {16, numberKey({300, -20}, {kLinear, kEaseIn})},
           {26, numberKey({120, 60})}});
    t.set({TrackKind::BoneScale, rig.root}, {{8, numberKey({1, 1})}, {24, numberKey({1.5, 1.5})}});
    t.set({TrackKind::BoneRotate, rig.arm}, {{0, numberKey({30})}, {12, numberKey({200}, {kOvershoot})}, {30, numberKey({-10})}});
    t.set({TrackKind::BoneScale, handId},
          {{0, numberKey({1, 1}, {kEaseIn, kLinear})}, {6, numberKey({2, 0.5}, {kOvershoot, kEaseIn})}, {18, numberKey({1, 1})}});
    t.set({TrackKind::BoneLength, handId}, {{9, numberKey({70})}});
    t.set({TrackKind::SlotAttachment, rig.eye}, {{5, nameKey("closed")}, {11, nameKey(std::nullopt)}, {20, nameKey("open")}});

    Animation wave;
    wave.name = "wave";
    wave.duration = 16;
    // Saving moves an animation's earliest key to frame 0; here it lies there already.
    wave.tracks.set({TrackKind::BoneTranslate, rig.arm},
                    {{0, numberKey({60, 0}, {kOvershoot, kLinear})}, {14, numberKey({80, -30})}});
    wave.tracks.set({TrackKind::BoneRotate, handId}, {{6, numberKey({-15}, {kEaseIn})}, {12, numberKey({60})}});

    if (oneCurvePerKey) {
        for (Animation* a : {&walk, &wave}) {
            Tracks flattened;
            for (const auto& [id, keys] : a->tracks.entries()) {
                TrackKeys copy = *keys;
                for (auto& [frame, key] : copy) key.setCurve(key.curve(0));
                flattened.set(id, std::move(copy));
            }
            a->tracks = std::move(flattened);
        }
    }
    stores.animation.setAnimations({walk, wave}, 0);
    enterAnimateMode(stores.skeleton, stores.animation, stores.editor);
    return rig;
}

json playPackage(Stores& stores, const json& expected) {
    auto package = buildSpinePackage(stores);
    EXPECT_TRUE(package) << package.error();
    if (!package) return {};
    const auto entries = rigwell::testing::readZip(package.value());
    return checkPackageInRuntime(rigwell::testing::zipEntry(entries, "skeleton.json"), rigwell::testing::zipEntry(entries, "atlas.atlas"), expected);
}

}  // namespace

TEST(SpineRuntimePeer, TracksKeyedAloneWithCurvesPerComponentPlayAsComputed) {
    Stores stores;
    buildTrackRig(stores);
    for (const Animation& a : allAnimations(stores.animation.state()))
        ASSERT_FALSE(tablesFromTracks(a.tracks)) << a.name << " must need tracks";
    const json expected = editorPoses(stores);
    const json result = playPackage(stores, expected);
    ASSERT_FALSE(result.is_null());
    std::cout << "runtime agreement on tracks: " << result["frames"] << " frames, largest position difference "
              << result["maxPosition"] << ", rotation " << result["maxRotation"] << " degrees, matrix "
              << result["maxMatrix"] << "\n";
    EXPECT_EQ(result["animations"], json({"walk", "wave"}));
    EXPECT_EQ(result["frames"], 31 + 17);
    EXPECT_LT(result["maxPosition"].get<double>(), 0.05);
    EXPECT_LT(result["maxRotation"].get<double>(), 0.02);
    EXPECT_LT(result["maxMatrix"].get<double>(), 0.001);
    EXPECT_TRUE(result["attachmentMismatches"].empty()) << result["attachmentMismatches"].dump();

    // Exported with one curve per key (the first component's), the package is caught.
    Stores flattened;
    buildTrackRig(flattened, true);
    const json sabotaged = playPackage(flattened, expected);
    ASSERT_FALSE(sabotaged.is_null());
    std::cout << "with one curve per key: largest position difference " << sabotaged["maxPosition"] << ", matrix "
              << sabotaged["maxMatrix"] << "\n";
    EXPECT_GT(std::max(sabotaged["maxPosition"].get<double>(), 100 * sabotaged["maxMatrix"].get<double>()), 5);
}

// The runtime's animation ends at its last key; the export makes it last the
// animation's duration, whatever the keys: before it, past it, or none.
TEST(SpineRuntimePeer, EveryAnimationLastsItsDurationInTheRuntime) {
    struct Case {
        const char* name;
        int duration;
        Tracks tracks;
    };
    Stores stores;
    const Rig rig = buildRig(stores);
    std::vector<Case> cases;
    {
        Tracks t;  // bone keys up to 30, a blink at 40 and 44
        t.set({TrackKind::BoneRotate, rig.arm}, {{0, numberKey({30})}, {30, numberKey({90})}});
        t.set({TrackKind::SlotAttachment, rig.eye}, {{40, nameKey("closed")}, {44, nameKey("open")}});
        cases.push_back({"blink", 60, t});
    }
    {
        Tracks t;  // a long one whose last key lies ten frames before the end
        t.set({TrackKind::BoneTranslate, rig.root}, {{0, numberKey({100, 50})}, {2390, numberKey({300, 80})}});
        cases.push_back({"long", 2400, t});
    }
    {
        Tracks t;  // keys past the end, the last segments eased, stepped and straight
        t.set({TrackKind::BoneRotate, rig.root},
              {{0, numberKey({0}, {kOvershoot})}, {14, numberKey({40}, {kEaseIn})}, {30, numberKey({-50})}});
        t.set({TrackKind::BoneTranslate, rig.arm},
              {{4, numberKey({60, 0}, {kLinear, kEaseIn})}, {26, numberKey({120, -40})}});
        t.set({TrackKind::BoneScale, rig.arm}, {{0, numberKey({1, 1}, {KeyCurve::stepped(), KeyCurve::stepped()})}, {25, numberKey({2, 2})}});
        t.set({TrackKind::SlotAttachment, rig.eye}, {{3, nameKey("closed")}, {21, nameKey(std::nullopt)}});
        cases.push_back({"cut", 20, t});
    }
    cases.push_back({"still", 12, Tracks{}});

    std::vector<Animation> animations;
    for (const Case& c : cases) {
        Animation a;
        a.name = c.name;
        a.duration = c.duration;
        a.tracks = c.tracks;
        animations.push_back(a);
    }
    stores.animation.setAnimations(animations, 0);
    // Poses at every frame up to each duration, the frame after the last one included.
    const json expected = editorPoses(stores);
    const json result = playPackage(stores, expected);
    ASSERT_FALSE(result.is_null());
    for (const Case& c : cases) {
        // The runtime keeps key times as 32-bit floats.
        EXPECT_EQ(result["durations"][c.name].get<double>(), static_cast<double>(static_cast<float>(c.duration / double(kFps))))
            << c.name;
    }
    EXPECT_LT(result["maxPosition"].get<double>(), 0.05);
    EXPECT_LT(result["maxRotation"].get<double>(), 0.02);
    EXPECT_LT(result["maxMatrix"].get<double>(), 0.001);
    EXPECT_TRUE(result["attachmentMismatches"].empty()) << result["attachmentMismatches"].dump();
}

namespace {

Key channelKey(std::initializer_list<double> values, KeyCurve curve = {}) {
    Key key;
    int i = 0;
    for (double v : values) key.value.set(i++, v);
    key.setCurve(curve);
    return key;
}

Key orderKey(std::vector<double> slotIds) {
    Key key;
    key.value.more = std::make_shared<KeyMore>(KeyMore{std::move(slotIds), {}});
    return key;
}

// `expected` (the editor's poses of the one animation) with every slot's
// colour, and its dark colour where it has one, and the draw order at every
// frame.
json withColors(Stores& stores, json expected) {
    json& frames = expected["animations"][0]["frames"];
    for (std::size_t frame = 0; frame < frames.size(); ++frame) {
        stores.animation.setFrame(static_cast<int>(frame));
        json colors = json::object();
        for (const Slot& slot : stores.pose.pose().slots) {
            json c = {slot.tint.r, slot.tint.g, slot.tint.b, slot.tint.a};
            if (slot.dark) c.insert(c.end(), {slot.dark->r, slot.dark->g, slot.dark->b});
            colors[slot.name] = c;
        }
        frames[frame]["colors"] = colors;
        json order = json::array();
        for (const DrawnSlot& drawn : stores.pose.pose().drawOrder)
            order.push_back(stores.pose.pose().slots[drawn.slot].name);
        frames[frame]["order"] = order;
    }
    return expected;
}

}  // namespace

// The same with the latest keys of the kinds the appearance part writes (slot
// colours, alpha, two colours, draw order) and shear: where one of them holds
// the last key before the end, or lies past it.
TEST(SpineRuntimePeer, AnimationsEndingOnAppearanceOrShearKeysLastTheirDuration) {
    struct Case {
        const char* name;
        int duration;
        Tracks tracks;
    };
    Stores stores;
    const Rig rig = buildRig(stores);
    const SlotId mouth = stores.slots.addSlot(rig.root, "mouth").id;
    const auto eye = static_cast<double>(rig.eye);
    const auto front = static_cast<double>(mouth);
    std::vector<Case> cases;
    {
        Tracks t;  // only a tint, its last key ten frames before the end
        t.set({TrackKind::SlotColor, rig.eye}, {{0, channelKey({1, 1, 1, 1})}, {50, channelKey({1, 0, 0, 0.5})}});
        cases.push_back({"tint", 60, t});
    }
    {
        Tracks t;  // bone keys end early, a fade past the end
        t.set({TrackKind::BoneRotate, rig.arm}, {{0, numberKey({30})}, {20, numberKey({90})}});
        t.set({TrackKind::SlotAlpha, rig.eye}, {{10, channelKey({1})}, {70, channelKey({0})}});
        cases.push_back({"fade", 60, t});
    }
    {
        Tracks t;  // a two-colour key is the latest, an eased rgb runs on past the end
        t.set({TrackKind::BoneTranslate, rig.root}, {{0, numberKey({100, 50})}, {30, numberKey({120, 40})}});
        t.set({TrackKind::SlotTwoColor, rig.eye},
              {{5, channelKey({1, 1, 1, 1, 0, 0, 0})}, {52, channelKey({0.2, 0.4, 0.6, 1, 1, 0.5, 0})}});
        t.set({TrackKind::SlotRgb, mouth}, {{0, channelKey({1, 1, 1}, kEaseIn)}, {80, channelKey({0, 0, 1})}});
        cases.push_back({"dark", 60, t});
    }
    {
        Tracks t;  // draw-order keys before and past the end, bone keys before it
        t.set({TrackKind::BoneRotate, rig.root}, {{0, numberKey({0})}, {30, numberKey({45})}});
        t.set({TrackKind::DrawOrder, 0},
              {{10, orderKey({front, eye})}, {40, orderKey({eye, front})}, {70, orderKey({front, eye})}});
        cases.push_back({"order", 60, t});
    }
    {
        Tracks t;  // nothing but a draw-order key past the end
        t.set({TrackKind::DrawOrder, 0}, {{70, orderKey({front, eye})}});
        cases.push_back({"lateOrder", 60, t});
    }
    {
        Tracks t;  // a draw-order key is the latest before the end
        t.set({TrackKind::BoneScale, rig.arm}, {{0, numberKey({1, 1})}, {12, numberKey({2, 1})}});
        t.set({TrackKind::DrawOrder, 0}, {{48, orderKey({eye, front})}});
        cases.push_back({"lastOrder", 60, t});
    }
    {
        // Shear alone on the leaf bone (a bone on the Rigwell rule under a
        // sheared parent is one the runtime cannot play exactly), along y only
        // so that its world rotation is the runtime's too: ending before the
        // end; then eased on past it.
        Tracks t;
        t.set({TrackKind::BoneShear, rig.arm}, {{0, numberKey({0, 0})}, {50, numberKey({0, -25})}});
        cases.push_back({"shear", 60, t});
        Tracks past;
        past.set({TrackKind::BoneShear, rig.arm},
                 {{0, numberKey({0, 0}, {kLinear, kEaseIn})}, {90, numberKey({0, 30})}});
        cases.push_back({"shearPast", 60, past});
    }

    // One package per case, so that a pose that differs names its case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Animation a;
        a.name = c.name;
        a.duration = c.duration;
        a.tracks = c.tracks;
        stores.animation.setAnimations({a}, 0);
        const json expected = withColors(stores, editorPoses(stores));
        const json result = playPackage(stores, expected);
        ASSERT_FALSE(result.is_null());
        std::cout << c.name << ": lasts " << result["durations"][c.name].get<double>() * kFps
                  << " frames in the runtime, largest colour difference " << result["maxColor"] << "\n";
        // The runtime keeps key times as 32-bit floats.
        EXPECT_EQ(result["durations"][c.name].get<double>(),
                  static_cast<double>(static_cast<float>(c.duration / double(kFps))))
            << "lasts " << result["durations"][c.name].get<double>() * kFps << " frames";
        EXPECT_LT(result["maxPosition"].get<double>(), 0.05);
        EXPECT_LT(result["maxRotation"].get<double>(), 0.02);
        EXPECT_LT(result["maxMatrix"].get<double>(), 0.001);
        // Colours travel as bytes.
        EXPECT_LT(result["maxColor"].get<double>(), 1.01 / 255);
        EXPECT_TRUE(result["attachmentMismatches"].empty()) << result["attachmentMismatches"].dump();
        EXPECT_TRUE(result["orderMismatches"].empty()) << result["orderMismatches"].dump();
    }
}
