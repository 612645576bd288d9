// The exported package played by the real Spine 4.1 runtime (the npm package
// @esotericsoftware/spine-core, installed by scripts/setup into tests/runtime)
// against `rigwell-cli pose`: at every frame of every animation each bone's
// world position and matrix and each slot's shown attachment must agree.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <iostream>
#include <numbers>
#include <string>

#include "cli/CliExport.h"
#include "cli/CliRun.h"
#include "cli/RuntimePeer.h"
#include "io/ProjectFile.h"
#include "io/SpineExport.h"
#include "io/ZipArchiveTestReading.h"
#include "media/VideoExport.h"
#include "model/BoneKeyTables.h"
#include "model/Events.h"
#include "model/MeshPose.h"
#include "model/MeshTriangulation.h"
#include "model/Pose.h"
#include "model/Sequences.h"
#include "model/WorldPlacement.h"
#include "model/Stores.h"
#include "render/ImageTestSupport.h"
#include "support/TestKeys.h"
#include "support/TestMeshes.h"

using namespace rigwell;
using nlohmann::json;
using rigwell::CliRun;
using rigwell::runCli;

namespace {

using rigwell::testing::orderKey;
using rigwell::testing::playInRuntime;
using rigwell::testing::zipEntry;
using rigwell::testing::deformKey;
using rigwell::testing::hexagon;

Keyframe key(double x, double y, double rotation, double scale, KeyCurve curve = {}) {
    Keyframe k(BonePose{x, y, rotation, scale, scale});
    k.curve = curve;
    return k;
}

struct Rig {
    BoneId root = 0, arm = 0, tip = 0;
    SlotId eye = 0, badge = 0;
};

// Three bones in a chain, a slot with two images on the arm, another on the
// root. The images are turned and scaled on their own. Only the tip, which
// has no children, is ever scaled unevenly: under an unevenly scaled parent
// the runtime turns a child's direction by the parent's scale, which the
// editor's world values do not.
Rig buildSkeleton(Stores& stores) {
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
    Bone tip;
    tip.name = "tip";
    tip.parentId = rig.arm;
    tip.x = 40;
    tip.y = -10;
    tip.rotation = -15;
    tip.scaleX = 1.25;
    rig.tip = stores.skeleton.addBone(tip).id;

    const auto picture = rigwell::testing::pngDataUrl(rigwell::testing::solidImage(8, 6, QColor(200, 40, 40)));
    rig.eye = stores.slots.addSlot(rig.arm, "eye").id;
    for (const char* name : {"open", "closed"}) {
        Attachment a;
        a.name = name;
        a.imagePath = std::string(name) + ".png";
        a.imageData = picture;
        a.width = 8;
        a.height = 6;
        a.rotation = 20;
        a.scaleX = 1.5;
        stores.slots.addAttachment(rig.eye, a);
    }
    stores.slots.setSlotAttachment(rig.eye, std::string("open"));
    rig.badge = stores.slots.addSlot(rig.root, "badge").id;
    Attachment badge;
    badge.name = "badge";
    badge.imagePath = "badge.png";
    badge.imageData = picture;
    badge.width = 8;
    badge.height = 6;
    badge.x = 6;
    badge.y = -2;
    stores.slots.addAttachment(rig.badge, badge);
    stores.slots.setSlotAttachment(rig.badge, std::string("badge"));
    return rig;
}

// Keys whose properties share frames and curves: what every file form holds.
void addWholeRecordAnimations(Stores& stores, const Rig& rig) {
    KeyframeTable walkKeys;
    walkKeys.set(rig.root, {{0, key(100, 50, 0, 1, KeyCurve::bezier(0.42, 0, 0.58, 1))},
                            {12, key(400, 80, 90, 1.5, KeyCurve::stepped())},
                            {18, key(380, 20, 45, 1.2, KeyCurve::bezier(0, 0, 0.58, 1))},
                            {30, key(100, 50, -30, 1)}});
    walkKeys.set(rig.arm, {{0, key(60, 0, 30, 1, KeyCurve::bezier(0.42, 0, 1, 1))}, {24, key(90, -40, 200, 0.5)}});
    SlotKeyTable walkSwaps;
    walkSwaps[rig.eye] = {{6, "closed"}, {9, std::nullopt}, {14, "open"}};
    KeyframeTable jumpKeys;
    // The root's first key lies after frame 0; the overshooting ease goes past both ends.
    jumpKeys.set(rig.root, {{4, key(100, 50, 0, 1, KeyCurve::bezier(0.3, -0.5, 0.7, 1.5))}, {16, key(100, -250, 10, 2)}});
    jumpKeys.set(rig.tip, {{8, key(40, -10, -15, 1)}, {16, key(20, 10, 60, 0.8)}});
    SlotKeyTable jumpSwaps;
    jumpSwaps[rig.eye] = {{0, "closed"}, {10, "open"}};
    stores.animation.setAnimations({Animation{"walk", 36, tracksFromTables(walkKeys, walkSwaps)},
                                    Animation{"jump", 20, tracksFromTables(jumpKeys, jumpSwaps)}},
                                   0);
}

Key numbers(std::initializer_list<double> values, std::initializer_list<KeyCurve> curves = {}) {
    Key k;
    std::size_t i = 0;
    for (double v : values) k.value.numbers[i++] = v;
    i = 0;
    for (const KeyCurve& c : curves) k.curves[i++] = c;
    return k;
}

Key stepped(std::initializer_list<double> values) {
    Key k = numbers(values);
    k.setCurve(KeyCurve::stepped());
    return k;
}

// Tracks only a per-property form holds: properties keyed alone and at frames
// of their own, a curve per value component.
void addPropertyTrackAnimation(Stores& stores, const Rig& rig) {
    Tracks tracks;
    tracks.set({TrackKind::BoneRotate, rig.root}, {{0, numbers({0}, {KeyCurve::bezier(0.42, 0, 0.58, 1)})},
                                                   {10, stepped({90})},
                                                   {16, numbers({45})},
                                                   {24, numbers({-30})}});
    tracks.set({TrackKind::BoneTranslate, rig.root},
               {{3, numbers({100, 50}, {KeyCurve::bezier(0.1, 0.8, 0.3, 1), KeyCurve::bezier(0.7, 0, 0.9, 0.4)})},
                {15, numbers({300, -20})}});
    // The arm: rotated alone, then a single translate key late on.
    tracks.set({TrackKind::BoneRotate, rig.arm}, {{2, numbers({30}, {KeyCurve::bezier(0, 0, 0.58, 1)})}, {12, numbers({120})}});
    tracks.set({TrackKind::BoneTranslate, rig.arm}, {{20, numbers({75, 5})}});
    // The tip: its scale alone, each component on its own curve.
    tracks.set({TrackKind::BoneScale, rig.tip},
               {{6, numbers({1.25, 1}, {KeyCurve::bezier(0.3, -0.5, 0.7, 1.5), KeyCurve{}})}, {18, numbers({0.5, 1.75})}});
    Key closed, none;
    closed.value.name = "closed";
    tracks.set({TrackKind::SlotAttachment, rig.eye}, {{4, closed}, {9, none}});
    ASSERT_FALSE(tablesFromTracks(tracks)) << "the animation must need the per-property form";
    stores.animation.setAnimations({Animation{"wave", 26, tracks}}, 0);
}

// `regionSlots`: the slots whose image corners must agree too.
void expectAgreement(const json& result, const json& animations, int frames,
                     const std::vector<std::string>& regionSlots) {
    ASSERT_FALSE(result.is_null());
    std::cout << "runtime agreement: " << result["frames"] << " frames, " << result["bones"]
              << " bones, largest position difference " << result["maxPosition"] << ", largest matrix difference "
              << result["maxMatrix"] << "; " << result["regions"] << " regions, largest corner difference "
              << result["maxVertex"] << " " << result["maxVertexBySlot"] << "\n";
    EXPECT_EQ(result["animations"], animations);
    EXPECT_EQ(result["frames"], frames);
    // Positions and angles are written to hundredths: 0.02 degrees moves a
    // matrix entry by at most 0.0004 per unit of scale.
    EXPECT_LT(result["maxPosition"].get<double>(), 0.05);
    EXPECT_LT(result["maxMatrix"].get<double>(), 1e-3);
    EXPECT_TRUE(result["attachmentMismatches"].empty()) << result["attachmentMismatches"].dump();
    for (const std::string& slot : regionSlots) {
        ASSERT_TRUE(result["maxVertexBySlot"].contains(slot)) << slot << " never showed a region";
        EXPECT_LT(result["maxVertexBySlot"][slot].get<double>(), 0.05) << slot;
    }
}

// What `rigwell-cli pose` prints for the current animation, computed here:
// the project file cannot hold these tracks yet, so the pose and the package
// are made from the stores in this process, by the functions the commands use.
json poseInProcess(const Stores& stores) {
    const VideoExportInputs inputs = videoExportInputs(stores);
    json frames = json::array();
    Pose pose;
    for (int frame = 0; frame < inputs.duration; ++frame) {
        computePose(inputs.bones, inputs.slots, &inputs.tracks, frame, pose);
        applyMeshDeforms(pose, inputs.attachments, &inputs.tracks, frame);
        json bones = json::array();
        for (std::size_t i = 0; i < pose.bones.size(); ++i) {
            const WorldMatrix& m = pose.world[i];
            bones.push_back({{"name", pose.bones[i].name}, {"x", m.x}, {"y", m.y}, {"a", m.a}, {"b", m.b},
                             {"c", m.c}, {"d", m.d}});
        }
        json slots = json::array();
        for (const Slot& slot : pose.slots) {
            json vertices = json::array();
            const Bone* bone = pose.findBone(slot.boneId);
            for (const Attachment& a : inputs.attachments) {
                if (!bone || !slot.attachmentName || a.slotId != slot.id || a.name != *slot.attachmentName) continue;
                const WorldMatrix& world = pose.world[static_cast<std::size_t>(bone - pose.bones.data())];
                if (const auto mesh = meshSource(a, inputs.attachments)) {
                    for (const Point& p : meshWorldVertices(*mesh->mesh, slot.deform.get(), world,
                                                            BoneMatrices(pose.bones, pose.world)))
                        vertices.insert(vertices.end(), {p.x, p.y});
                    break;
                }
                for (const Point& p : regionCorners(a, *bone, world)) vertices.insert(vertices.end(), {p.x, p.y});
                break;
            }
            slots.push_back({{"name", slot.name},
                             {"attachment", slot.attachmentName ? json(*slot.attachmentName) : json(nullptr)},
                             {"vertices", vertices}});
        }
        frames.push_back({{"frame", frame}, {"bones", bones}, {"slots", slots}});
    }
    return {{"animation", stores.animation.state().animations[0].name}, {"fps", inputs.fps}, {"frames", frames}};
}

}  // namespace

TEST(PoseRuntimePeer, PropertiesKeyedAloneAndCurvesPerComponentPoseAsInTheRuntime) {
    Stores stores;
    const Rig rig = buildSkeleton(stores);
    addPropertyTrackAnimation(stores, rig);
    auto package = buildSpinePackage(stores);
    ASSERT_TRUE(package) << package.error();
    const json result = playInRuntime(package.value(), {{"animations", {poseInProcess(stores)}}});
    expectAgreement(result, {"wave"}, 26, {"eye", "badge"});
}

TEST(PoseRuntimePeer, TheCommandsPoseAgreesWithTheRuntimeOnTheExportedFile) {
    Stores stores;
    const Rig rig = buildSkeleton(stores);
    addWholeRecordAnimations(stores, rig);
    QTemporaryDir dir;
    const QString project = dir.filePath("rig.json");
    const QString package = dir.filePath("rig.zip");

    const CliExport exported = exportProject(stores, project, package);
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    json poses = {{"animations", json::array()}};
    for (const char* name : {"walk", "jump"}) {
        const CliRun pose = runCli({"pose", project, "--animation", name});
        ASSERT_EQ(pose.exitCode, 0) << pose.err;
        poses["animations"].push_back(json::parse(pose.out));
    }
    const QByteArray bytes = exported.package;
    const json result = playInRuntime(bytes, poses);
    // The badge is left out: it lies off its bone's joint, and the root is
    // scaled here. The editor draws an image's offset unscaled by its bone's
    // scale, the runtime scales it: a difference of the drawing, not of the pose.
    expectAgreement(result, {"walk", "jump"}, 36 + 20, {"eye"});

    // The same poses with the root's matrix turned by a degree are caught.
    for (json& frame : poses["animations"][0]["frames"]) {
        json& bone = frame["bones"][0];
        const double a = bone["a"], c = bone["c"];
        bone["a"] = a * std::cos(0.0175) - c * std::sin(0.0175);
        bone["c"] = a * std::sin(0.0175) + c * std::cos(0.0175);
    }
    const json turned = playInRuntime(bytes, poses);
    ASSERT_FALSE(turned.is_null());
    EXPECT_GT(turned["maxMatrix"].get<double>(), 0.01);
}

namespace {

// Skins, events, a region sequence and guides, on two bones that move.
struct LooksRig {
    BoneId root = 0, arm = 0;
    SlotId body = 0, hat = 0, eye = 0, flame = 0, box = 0, muzzle = 0;
    AttachmentSkinId goblin = 0, girl = 0;
};

Attachment picture(const std::string& name, int width, int height, QColor color, double x = 0, double y = 0,
                   double rotation = 0) {
    Attachment a;
    a.name = name;
    a.imagePath = name + ".png";
    a.imageData = rigwell::testing::pngDataUrl(rigwell::testing::solidImage(width, height, color));
    a.width = width;
    a.height = height;
    a.x = x;
    a.y = y;
    a.rotation = rotation;
    return a;
}

LooksRig buildLooksRig(Stores& stores) {
    LooksRig rig;
    Bone root;
    root.name = "root";
    root.x = 200;
    root.y = 120;
    rig.root = stores.skeleton.addBone(root).id;
    Bone arm;
    arm.name = "arm";
    arm.parentId = rig.root;
    arm.x = 50;
    arm.y = -10;
    arm.rotation = 25;
    rig.arm = stores.skeleton.addBone(arm).id;

    // Each skin gives the body and the hat images of its own size and place;
    // the eye only the default skin has; "crown" only the goblin has.
    rig.body = stores.slots.addSlot(rig.root, "body").id;
    rig.hat = stores.slots.addSlot(rig.arm, "hat").id;
    rig.eye = stores.slots.addSlot(rig.arm, "eye").id;
    rig.goblin = stores.slots.addAttachmentSkin("goblin");
    rig.girl = stores.slots.addAttachmentSkin("goblin girl");
    const auto add = [&](SlotId slot, AttachmentSkinId skin, Attachment a) {
        a.skin = skin;
        stores.slots.addAttachment(slot, std::move(a));
    };
    add(rig.body, 0, picture("body", 8, 6, QColor(200, 40, 40)));
    add(rig.body, rig.goblin, picture("body", 12, 10, QColor(40, 200, 40), 3, -2, 15));
    add(rig.body, rig.girl, picture("body", 6, 14, QColor(40, 40, 200), -4, 1, -30));
    add(rig.hat, 0, picture("hat", 10, 4, QColor(90, 90, 90), 6));
    add(rig.hat, rig.goblin, picture("hat", 16, 8, QColor(10, 90, 10), 2, 3, 40));
    add(rig.hat, rig.girl, picture("hat", 4, 12, QColor(90, 10, 90), 0, -5));
    add(rig.hat, rig.goblin, picture("crown", 14, 6, QColor(250, 200, 0), 1, -4));
    add(rig.eye, 0, picture("eye", 4, 4, QColor(255, 255, 255), 8, -3));
    stores.slots.setSlotAttachment(rig.body, std::string("body"));
    stores.slots.setSlotAttachment(rig.hat, std::string("hat"));
    stores.slots.setSlotAttachment(rig.eye, std::string("eye"));

    // A flame of four images, shown from image 1 until its first key.
    rig.flame = stores.slots.addSlot(rig.root, "flame").id;
    Attachment flame = picture("flame", 6, 8, QColor(255, 120, 0), 0, -12);
    RegionSequence sequence;
    for (int i = 0; i < 4; ++i) {
        sequence.images.push_back({"flame" + std::to_string(i + 1) + ".png",
                                   rigwell::testing::pngDataUrl(
                                       rigwell::testing::solidImage(6, 8, QColor(255, 60 * i, 0)))});
    }
    sequence.setupIndex = 1;
    flame.sequence = sequence;
    stores.slots.addAttachment(rig.flame, flame);
    stores.slots.setSlotAttachment(rig.flame, std::string("flame"));

    // A hit area and a muzzle on the arm.
    rig.box = stores.slots.addSlot(rig.arm, "hitbox").id;
    Attachment box;
    box.name = "hitbox";
    box.type = "boundingbox";
    box.vertices = {{-10, -6}, {30, -8}, {36, 4}, {12, 14}, {-8, 9}};
    stores.slots.addAttachment(rig.box, box);
    stores.slots.setSlotAttachment(rig.box, std::string("hitbox"));
    rig.muzzle = stores.slots.addSlot(rig.arm, "muzzle").id;
    Attachment muzzle;
    muzzle.name = "muzzle";
    muzzle.type = "point";
    muzzle.x = 42;
    muzzle.y = -3;
    muzzle.rotation = 12;
    stores.slots.addAttachment(rig.muzzle, muzzle);
    stores.slots.setSlotAttachment(rig.muzzle, std::string("muzzle"));
    return rig;
}

void addLooksAnimation(Stores& stores, const LooksRig& rig) {
    EventDefinition step;
    step.name = "step";
    step.intValue = 1;
    step.floatValue = 0.5;
    step.text = "left";
    step.audioName = "step.wav";
    QFile tone(QString::fromUtf8(std::getenv("RIGWELL_TEST_DATA")) + "/audio/tone.wav");
    EXPECT_TRUE(tone.open(QIODevice::ReadOnly));
    step.audioData = makeSharedText("data:audio/wav;base64," + tone.readAll().toBase64().toStdString());
    step.volume = 0.8;
    step.balance = -0.25;
    const EventId stepId = stores.animation.addEventDefinition(step);
    EventDefinition shout;
    shout.name = "shout";
    shout.text = "hey";
    const EventId shoutId = stores.animation.addEventDefinition(shout);

    Tracks tracks;
    tracks.set({TrackKind::BoneRotate, rig.arm}, {{0, numbers({25})}, {35, numbers({205})}});
    tracks.set({TrackKind::BoneTranslate, rig.root}, {{0, numbers({200, 120})}, {35, numbers({260, 60})}});
    Key crown, hat;
    crown.value.name = "crown";
    hat.value.name = "hat";
    tracks.set({TrackKind::SlotAttachment, rig.hat}, {{8, crown}, {14, hat}});
    // Events at the loop's first frame, with their own values, and at the last.
    tracks.set(kEventTrack, {{0, makeEventKey({stepId, 0, 0, 0, ""})},
                             {6, makeEventKey({shoutId, kOwnInt, 7, 0, ""})},
                             {11, makeEventKey({stepId, kOwnFloat | kOwnText, 0, 2.25, "right"})},
                             {23, makeEventKey({shoutId, kOwnInt | kOwnFloat, -3, -1.5, ""})},
                             {35, makeEventKey({stepId, kOwnText, 0, 0, "last"})}});
    // Every mode, a delay of one, two or three frames.
    tracks.set({TrackKind::SlotSequence, rig.flame},
               {{2, makeSequenceKey(SequenceMode::Loop, 0, 2)},
                {10, makeSequenceKey(SequenceMode::PingPong, 1, 1)},
                {17, makeSequenceKey(SequenceMode::OnceReverse, 0, 1)},
                {21, makeSequenceKey(SequenceMode::Hold, 2, 1)},
                {23, makeSequenceKey(SequenceMode::LoopReverse, 1, 1)},
                {27, makeSequenceKey(SequenceMode::PingPongReverse, 0, 1)},
                {31, makeSequenceKey(SequenceMode::Once, 2, 3)}});
    stores.animation.setAnimations({Animation{"looks", 36, tracks}}, 0);
}

Key colorKey(std::initializer_list<double> values, std::initializer_list<KeyCurve> curves = {}) {
    Key k;
    int i = 0;
    for (double v : values) k.value.set(i++, v);
    i = 0;
    for (const KeyCurve& c : curves) k.setCurve(i++, c);
    return k;
}

// Five slots on one bone: setup colours, a dark colour, every blend mode, a
// setup draw order of their own; keys of every colour kind, eased per
// channel (one overshooting past 0 and 1), and draw-order keys that move
// several slots at once forward and backward past each other.
void addLookAnimation(Stores& stores, std::vector<SlotId>& ids) {
    Bone root;
    root.name = "root";
    const BoneId bone = stores.skeleton.addBone(root).id;
    const auto picture = rigwell::testing::pngDataUrl(rigwell::testing::solidImage(4, 4, QColor(255, 255, 255)));
    for (const char* name : {"a", "b", "c", "d", "e"}) {
        const SlotId id = stores.slots.addSlot(bone, name).id;
        Attachment image;
        image.name = name;
        image.imagePath = std::string(name) + ".png";
        image.imageData = picture;
        image.width = image.height = 4;
        stores.slots.addAttachment(id, image);
        stores.slots.setSlotAttachment(id, std::string(name));
        ids.push_back(id);
    }
    const SlotId a = ids[0], b = ids[1], c = ids[2], d = ids[3], e = ids[4];
    SlotPatch look;
    look.tint = Rgba{1, 0.5, 0.25, 0.8};
    look.blend = BlendMode::Additive;
    stores.slots.updateSlot(a, look);
    look = {};
    look.dark = Rgba{0.2, 0.4, 0.6, 1};
    look.blend = BlendMode::Multiply;
    stores.slots.updateSlot(b, look);
    look = {};
    look.blend = BlendMode::Screen;
    stores.slots.updateSlot(c, look);
    // Setup order c, a, b, e, d (back to front).
    stores.slots.setDrawOrder({c, a, b, e, d});

    Tracks tracks;
    const KeyCurve ease = KeyCurve::bezier(0.42, 0, 0.58, 1);
    const KeyCurve over = KeyCurve::bezier(0.3, -0.6, 0.7, 1.6);
    tracks.set({TrackKind::SlotColor, a},
               {{2, colorKey({1, 0.5, 0.25, 0.8}, {ease, over, KeyCurve{}, KeyCurve::bezier(0, 0, 0.2, 1)})},
                {14, colorKey({0.2, 0.9, 1, 0.3}, {KeyCurve::stepped(), KeyCurve::stepped(), KeyCurve::stepped(),
                                                   KeyCurve::stepped()})},
                {20, colorKey({0, 0, 0, 1})}});
    tracks.set({TrackKind::SlotTwoColorRgb, b},
               {{0, colorKey({1, 1, 1, 0.2, 0.4, 0.6}, {ease, ease, ease, over, KeyCurve{}, ease})},
                {16, colorKey({0.5, 0, 0.75, 1, 0, 0.1})}});
    tracks.set({TrackKind::SlotAlpha, b}, {{4, colorKey({1}, {over})}, {12, colorKey({0.1})}});
    tracks.set({TrackKind::SlotTwoColor, c},
               {{6, colorKey({1, 0, 0, 1, 0, 0, 0}, {ease, ease, ease, ease, over, over, ease})},
                {18, colorKey({0, 1, 0, 0.5, 1, 0.5, 0})}});
    tracks.set({TrackKind::SlotRgb, d}, {{3, colorKey({0, 0, 1}, {ease, KeyCurve{}, over})}, {9, colorKey({1, 0, 0})}});
    // Setup c a b e d; at 5: d, e to the back, c to the front; at 11 several
    // past each other the other way; at 17 back to a partial list; at 22 setup.
    tracks.set({TrackKind::DrawOrder, 0}, {{5, orderKey({d, e, a, b, c})},
                                           {11, orderKey({b, c, d, a, e})},
                                           {17, orderKey({e, a})},
                                           {22, orderKey({c, a, b, e, d})}});
    stores.animation.setAnimations({Animation{"look", 26, tracks}}, 0);
}

struct MeshRig {
    BoneId root = 0, arm = 0, tip = 0, mirrored = 0;
    SlotId sleeve = 0, cloak = 0, tipSlot = 0, mirrorSlot = 0;
    int sleeveMesh = 0, cloakMesh = 0, tipMesh = 0, mirrorMesh = 0;
};

Attachment meshAttachment(const std::string& name, MeshData mesh, const SharedText& picture) {
    Attachment a;
    a.name = name;
    a.type = "mesh";
    a.imagePath = name + ".png";
    a.imageData = picture;
    a.width = 16;
    a.height = 12;
    auto triangles = triangulateMesh(mesh.vertices, mesh.hull, mesh.edges);
    EXPECT_TRUE(triangles) << triangles.error();
    if (triangles) mesh.triangles = triangles.value();
    a.mesh = std::make_shared<const MeshData>(std::move(mesh));
    return a;
}

// Bones turned, a leaf scaled unevenly, another mirrored; an unweighted mesh
// on each, and a mesh on the root weighted to 1, 2, 3 and 4 bones. With
// `runtimeModes` every bone inherits as the runtime's normal mode does, the
// root is scaled unevenly (bending its children) and the arm sheared.
MeshRig buildMeshRig(Stores& stores, bool runtimeModes = false) {
    MeshRig rig;
    Bone root;
    root.name = "root";
    root.x = 100;
    root.y = 50;
    root.rotation = 10;
    rig.root = stores.skeleton.addBone(root).id;
    Bone arm;
    arm.name = "arm";
    arm.parentId = rig.root;
    arm.x = 60;
    arm.rotation = 30;
    rig.arm = stores.skeleton.addBone(arm).id;
    Bone tip;
    tip.name = "tip";
    tip.parentId = rig.arm;
    tip.x = 40;
    tip.y = -10;
    tip.rotation = -15;
    tip.scaleX = 1.25;
    tip.scaleY = 0.6;
    rig.tip = stores.skeleton.addBone(tip).id;
    Bone mirrored;
    mirrored.name = "mirrored";
    mirrored.parentId = rig.root;
    mirrored.x = -30;
    mirrored.y = 20;
    mirrored.rotation = 120;
    mirrored.scaleX = -1;
    rig.mirrored = stores.skeleton.addBone(mirrored).id;
    if (runtimeModes) {
        for (const BoneId id : {rig.root, rig.arm, rig.tip, rig.mirrored}) {
            BonePatch patch;
            patch.inherit = Inherit::Normal;
            if (id == rig.root) patch.scaleX = 1.4, patch.scaleY = 0.75;
            if (id == rig.arm) patch.shearX = 10, patch.shearY = -6;
            stores.skeleton.updateBone(id, patch);
        }
    }

    const auto picture = rigwell::testing::pngDataUrl(rigwell::testing::solidImage(16, 12, QColor(40, 160, 90)));
    const auto add = [&](BoneId bone, const std::string& name, MeshData mesh, SlotId& slot) {
        slot = stores.slots.addSlot(bone, name).id;
        stores.slots.addAttachment(slot, meshAttachment(name, std::move(mesh), picture));
        stores.slots.setSlotAttachment(slot, name);
    };
    rig.sleeveMesh = 1;
    add(rig.arm, "sleeve", hexagon(rig.sleeveMesh, 12), rig.sleeve);
    rig.tipMesh = 2;
    add(rig.tip, "glove", hexagon(rig.tipMesh, 8), rig.tipSlot);
    rig.mirrorMesh = 3;
    add(rig.mirrored, "shield", hexagon(rig.mirrorMesh, 10), rig.mirrorSlot);

    rig.cloakMesh = 4;
    MeshData cloak = hexagon(rig.cloakMesh, 40);
    const std::vector<std::vector<WeightEntry>> weights = {
        {{rig.root, 1}},
        {{rig.root, 0.5}, {rig.arm, 0.5}},
        {{rig.root, 0.2}, {rig.arm, 0.3}, {rig.tip, 0.5}},
        {{rig.root, 0.1}, {rig.arm, 0.2}, {rig.tip, 0.3}, {rig.mirrored, 0.4}},
        {{rig.arm, 1}},
        {{rig.mirrored, 0.7}, {rig.tip, 0.3}},
        {{rig.root, 0.25}, {rig.arm, 0.25}, {rig.tip, 0.25}, {rig.mirrored, 0.25}},
    };
    const auto& bones = stores.skeleton.state().bones;
    const BoneMatrices setup(bones);
    const auto error = bindWeights(cloak, *setup.find(rig.root), setup, weights);
    EXPECT_FALSE(error) << *error;
    add(rig.root, "cloak", std::move(cloak), rig.cloak);
    return rig;
}

// A linked mesh `name` taking its geometry through `link`: a 16 x 12 picture of `colour`.
Attachment linkedPicture(const std::string& name, const QColor& colour, MeshLink link) {
    Attachment linked;
    linked.name = name;
    linked.type = "linkedmesh";
    linked.imagePath = name + ".png";
    linked.imageData = rigwell::testing::pngDataUrl(rigwell::testing::solidImage(16, 12, colour));
    linked.width = 16;
    linked.height = 12;
    linked.link = std::make_shared<const MeshLink>(std::move(link));
    return linked;
}

void addMeshAnimation(Stores& stores, const MeshRig& rig) {
    Tracks tracks;
    tracks.set({TrackKind::BoneRotate, rig.root}, {{0, numbers({10}, {KeyCurve::bezier(0.42, 0, 0.58, 1)})}, {20, numbers({100})}});
    tracks.set({TrackKind::BoneRotate, rig.arm}, {{0, numbers({30})}, {12, numbers({-60})}, {24, numbers({45})}});
    tracks.set({TrackKind::BoneTranslate, rig.mirrored}, {{4, numbers({-30, 20})}, {16, numbers({-50, 60})}});
    const auto& attachments = stores.slots.state().attachments;
    const auto lengthOf = [&](int id) {
        for (const Attachment& a : attachments)
            if (a.mesh && a.mesh->id == id) return a.mesh->deformLength();
        return std::size_t{0};
    };
    // Eased, stepped and linear segments; the glove's track starts late.
    tracks.set({TrackKind::MeshDeform, rig.sleeveMesh},
               {{0, deformKey(lengthOf(rig.sleeveMesh), 0, KeyCurve::bezier(0.25, 0, 0.2, 1.4))},
                {10, deformKey(lengthOf(rig.sleeveMesh), 2)},
                {20, deformKey(lengthOf(rig.sleeveMesh), -1.5)}});
    tracks.set({TrackKind::MeshDeform, rig.tipMesh},
               {{6, deformKey(lengthOf(rig.tipMesh), 1, KeyCurve::stepped())}, {14, deformKey(lengthOf(rig.tipMesh), 3)}});
    tracks.set({TrackKind::MeshDeform, rig.mirrorMesh},
               {{0, deformKey(lengthOf(rig.mirrorMesh), 1.5, KeyCurve::bezier(0.6, 0.1, 0.4, 0.9))},
                {24, deformKey(lengthOf(rig.mirrorMesh), -2)}});
    tracks.set({TrackKind::MeshDeform, rig.cloakMesh},
               {{2, deformKey(lengthOf(rig.cloakMesh), 3, KeyCurve::bezier(0.42, 0, 0.58, 1))},
                {18, deformKey(lengthOf(rig.cloakMesh), -2)}});
    stores.animation.setAnimations({Animation{"bend", 25, tracks}}, 0);
}

void expectMeshAgreement(const json& result, const std::vector<std::string>& meshSlots) {
    ASSERT_FALSE(result.is_null());
    std::cout << "mesh agreement: " << result["frames"] << " frames, " << result["meshes"]
              << " meshes posed, largest vertex difference " << result["maxMeshVertex"] << " "
              << result["maxMeshVertexBySlot"] << "\n";
    EXPECT_TRUE(result["meshLengthMismatches"].empty()) << result["meshLengthMismatches"].dump();
    EXPECT_TRUE(result["attachmentMismatches"].empty()) << result["attachmentMismatches"].dump();
    for (const std::string& slot : meshSlots) {
        ASSERT_TRUE(result["maxMeshVertexBySlot"].contains(slot)) << slot << " never showed a mesh";
        EXPECT_LT(result["maxMeshVertexBySlot"][slot].get<double>(), 0.05) << slot;
    }
}

// The looks animation posed in its three skins over two loops each, as the
// runtime plays it: every skin, event, sequence image and guide agrees.
void expectLooksAgreement(const json& result) {
    expectAgreement(result, {"looks", "looks", "looks"}, 3 * 36 * 2, {"body", "hat", "eye", "flame"});
    EXPECT_TRUE(result["skinMismatches"].empty()) << result["skinMismatches"].dump();
    EXPECT_TRUE(result["eventMismatches"].empty()) << result["eventMismatches"].dump();
    EXPECT_TRUE(result["sequenceMismatches"].empty()) << result["sequenceMismatches"].dump();
    // Five keys fire on each of two loops in each of three skins.
    EXPECT_EQ(result["events"], 3 * 2 * 5);
    EXPECT_EQ(result["sequences"], 3 * 2 * 36);
    EXPECT_EQ(result["guides"], 3 * 2 * 36 * 2);
    EXPECT_LT(result["maxGuide"].get<double>(), 0.05);
}

}  // namespace

// Three skins (placeholders resolving differently, the eye falling back to
// the default skin, the crown only the goblin has), events fired frame by
// frame over two loops, a region sequence in every mode, a bounding box and a
// point: the commands' package in the runtime against the commands' pose.
TEST(PoseRuntimePeer, SkinsEventsSequencesAndGuidesAgreeWithTheRuntime) {
    Stores stores;
    const LooksRig rig = buildLooksRig(stores);
    addLooksAnimation(stores, rig);
    QTemporaryDir dir;
    const QString project = dir.filePath("looks.json");
    const QString package = dir.filePath("looks.zip");
    const CliExport exported = exportProject(stores, project, package);
    ASSERT_EQ(exported.exitCode, 0) << exported.err;

    json poses = {{"animations", json::array()}};
    for (const char* skin : {"default", "goblin", "goblin girl"}) {
        const CliRun pose = runCli({"pose", project, "--skin", skin});
        ASSERT_EQ(pose.exitCode, 0) << pose.err;
        json one = json::parse(pose.out);
        EXPECT_EQ(one["skin"], skin);
        one["loops"] = 2;
        poses["animations"].push_back(std::move(one));
    }
    // The skins really differ: the body's corners at frame 0.
    const auto bodyAt0 = [&](int i) {
        for (const json& slot : poses["animations"][i]["frames"][0]["slots"])
            if (slot["name"] == "body") return slot["vertices"];
        return json();
    };
    EXPECT_NE(bodyAt0(0), bodyAt0(1));
    EXPECT_NE(bodyAt0(1), bodyAt0(2));

    const QByteArray bytes = exported.package;
    const auto entries = rigwell::testing::readZip(bytes);
    EXPECT_FALSE(zipEntry(entries, "audio/step.wav").empty()) << "the event's sound goes into the package";
    const json result = playInRuntime(bytes, poses);
    expectLooksAgreement(result);
    std::cout << "runtime agreement: " << result["events"] << " events, " << result["sequences"]
              << " sequence images, " << result["guides"] << " guides, largest guide difference "
              << result["maxGuide"] << "\n";

    // A pose that leaves an event out, shows another image, or names the wrong skin is caught.
    json wrong = poses;
    wrong["animations"][0]["frames"][6]["events"] = json::array();
    for (json& slot : wrong["animations"][1]["frames"][12]["slots"]) {
        if (slot["name"] == "flame") slot["sequenceIndex"] = (slot["sequenceIndex"].get<int>() + 1) % 4;
        if (slot["name"] == "eye") slot["attachmentSkin"] = "goblin";
    }
    const json caught = playInRuntime(bytes, wrong);
    ASSERT_FALSE(caught.is_null());
    EXPECT_EQ(caught["eventMismatches"].size(), 2u) << "frame 6 of both loops";
    EXPECT_EQ(caught["sequenceMismatches"].size(), 2u);
    EXPECT_EQ(caught["skinMismatches"].size(), 2u);
}

// The looks project's package imported as a project of its own: that
// project poses as the runtime plays the package, in every skin and over two
// loops, and its own export plays the same.
TEST(PoseRuntimePeer, TheLooksPackageImportedPosesAsTheRuntimePlaysIt) {
    Stores stores;
    const LooksRig rig = buildLooksRig(stores);
    addLooksAnimation(stores, rig);
    QTemporaryDir dir;
    const QString project = dir.filePath("looks.json");
    const CliExport exported = exportProject(stores, project, dir.filePath("looks.zip"));
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    const QByteArray package = exported.package;
    QDir().mkpath(dir.filePath("package/audio"));
    for (const auto& e : rigwell::testing::readZip(package)) {
        QFile out(dir.filePath("package/" + QString::fromStdString(e.name)));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly)) << e.name;
        out.write(e.data.data(), static_cast<qint64>(e.data.size()));
    }
    const QString imported = dir.filePath("imported.json");
    const CliRun import = runCli({"import-spine", dir.filePath("package/skeleton.json"), imported});
    ASSERT_EQ(import.exitCode, 0) << import.err;
    EXPECT_EQ(import.out.find("Not imported"), std::string::npos) << import.out;

    json poses = {{"animations", json::array()}};
    for (const char* skin : {"default", "goblin", "goblin girl"}) {
        const CliRun pose = runCli({"pose", imported, "--skin", skin});
        ASSERT_EQ(pose.exitCode, 0) << pose.err;
        json one = json::parse(pose.out);
        one["loops"] = 2;
        poses["animations"].push_back(std::move(one));
    }
    const CliRun again = runCli({"export-spine", imported, dir.filePath("again.zip")});
    ASSERT_EQ(again.exitCode, 0) << again.err;
    QFile againZip(dir.filePath("again.zip"));
    ASSERT_TRUE(againZip.open(QIODevice::ReadOnly));
    const QByteArray againPackage = againZip.readAll();
    EXPECT_FALSE(zipEntry(rigwell::testing::readZip(againPackage), "audio/step.wav").empty());
    for (const QByteArray* bytes : {&package, &againPackage}) {
        SCOPED_TRACE(bytes == &package ? "the original package" : "the imported project's export");
        const json result = playInRuntime(*bytes, poses);
        expectLooksAgreement(result);
        std::cout << "imported looks: " << result["frames"] << " frames, largest position difference "
                  << result["maxPosition"] << ", corner " << result["maxVertex"] << ", guide " << result["maxGuide"]
                  << "; " << result["events"] << " events, " << result["sequences"] << " sequence images\n";
    }
}

TEST(PoseRuntimePeer, SlotColoursTwoColourTintBlendModesAndDrawOrderAgreeWithTheRuntime) {
    Stores stores;
    std::vector<SlotId> ids;
    addLookAnimation(stores, ids);
    QTemporaryDir dir;
    const QString project = dir.filePath("look.json");
    const QString package = dir.filePath("look.zip");
    const CliExport exported = exportProject(stores, project, package, {"--format", "both"});
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    const CliRun pose = runCli({"pose", project});
    ASSERT_EQ(pose.exitCode, 0) << pose.err;
    json poses = {{"animations", {json::parse(pose.out)}}};
    const QByteArray bytes = exported.package;

    // The skeleton as JSON and as binary, each read by the runtime's own loader.
    for (const char* skeleton : {"skeleton.json", "skeleton.skel"}) {
        SCOPED_TRACE(skeleton);
        const json result = playInRuntime(bytes, poses, skeleton);
        ASSERT_FALSE(result.is_null());
        std::cout << skeleton << ": runtime agreement: " << result["frames"] << " frames, " << result["colors"]
                  << " slot colours, largest colour difference " << result["maxColor"] << ", largest dark difference "
                  << result["maxDark"] << ", " << result["drawOrders"] << " draw orders, "
                  << result["drawOrderMismatches"].size() << " different, " << result["blackDarkForNone"]
                  << " black dark colours for none\n";
        EXPECT_EQ(result["frames"], 26);
        EXPECT_EQ(result["colors"], 26 * 5);
        EXPECT_LE(result["maxColor"].get<double>(), 1.0 / 255);
        EXPECT_LE(result["maxDark"].get<double>(), 1.0 / 255);
        EXPECT_TRUE(result["lookMismatches"].empty()) << result["lookMismatches"].dump();
        EXPECT_EQ(result["drawOrders"], 26);
        EXPECT_TRUE(result["drawOrderMismatches"].empty()) << result["drawOrderMismatches"].dump();
        EXPECT_TRUE(result["attachmentMismatches"].empty()) << result["attachmentMismatches"].dump();
    }

    // The orders at the keys are the ones keyed, and the pose says so.
    const json& frames = poses["animations"][0]["frames"];
    EXPECT_EQ(frames[4]["drawOrder"], json({"c", "a", "b", "e", "d"}));
    EXPECT_EQ(frames[5]["drawOrder"], json({"d", "e", "a", "b", "c"}));
    EXPECT_EQ(frames[11]["drawOrder"], json({"b", "c", "d", "a", "e"}));
    // e and a swap the places they hold at 17 (a at 1, e at 3 in setup order).
    EXPECT_EQ(frames[17]["drawOrder"], json({"c", "e", "b", "a", "d"}));

    // A colour off by two levels, and a swapped draw order, are caught.
    json off = poses;
    off["animations"][0]["frames"][8]["slots"][0]["color"][1] = off["animations"][0]["frames"][8]["slots"][0]["color"][1].get<double>() + 2.0 / 255;
    std::swap(off["animations"][0]["frames"][12]["drawOrder"][0], off["animations"][0]["frames"][12]["drawOrder"][1]);
    const json caught = playInRuntime(bytes, off);
    ASSERT_FALSE(caught.is_null());
    EXPECT_GT(caught["maxColor"].get<double>(), 1.0 / 255);
    EXPECT_EQ(caught["drawOrderMismatches"].size(), 1u);
}

TEST(PoseRuntimePeer, MeshVerticesWeightedAndDeformedAgreeWithTheRuntimeThroughTheFile) {
    Stores stores;
    const MeshRig rig = buildMeshRig(stores);
    addMeshAnimation(stores, rig);
    QTemporaryDir dir;
    const QString project = dir.filePath("meshes.json");
    const QString package = dir.filePath("meshes.zip");
    const CliExport exported = exportProject(stores, project, package);
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    const CliRun pose = runCli({"pose", project});
    ASSERT_EQ(pose.exitCode, 0) << pose.err;
    json poses = {{"animations", json::array({json::parse(pose.out)})}};
    const QByteArray bytes = exported.package;
    const json result = playInRuntime(bytes, poses);
    expectAgreement(result, {"bend"}, 25, {});
    expectMeshAgreement(result, {"sleeve", "glove", "shield", "cloak"});

    // Every deform key counts: the cloak's vertices without their offsets are caught.
    Stores undeformed;
    const MeshRig again = buildMeshRig(undeformed);
    addMeshAnimation(undeformed, again);
    Tracks tracks = undeformed.animation.state().tracks;  // the shown animation's
    tracks.erase({TrackKind::MeshDeform, again.cloakMesh});
    undeformed.animation.setAnimations({Animation{"bend", 25, tracks}}, 0);
    const json off = playInRuntime(bytes, {{"animations", {poseInProcess(undeformed)}}});
    ASSERT_FALSE(off.is_null());
    EXPECT_GT(off["maxMeshVertexBySlot"]["cloak"].get<double>(), 1.0);
}

TEST(PoseRuntimePeer, AMeshProjectGivesTheRuntimeTheSameDataAsJsonAndAsBinary) {
    Stores stores;
    const MeshRig rig = buildMeshRig(stores);
    addMeshAnimation(stores, rig);
    // A linked mesh over the glove with deform keys of its own, shown from frame 5.
    stores.slots.addAttachment(rig.tipSlot, linkedPicture("glove-worn", QColor(30, 30, 200), MeshLink{"glove", false, 9}));
    // The cloak tinted with a dark colour, added, fading, and sent to the back at frame 8.
    SlotPatch look;
    look.tint = Rgba{0.9, 0.5, 0.3, 0.7};
    look.dark = Rgba{0.1, 0.2, 0.4, 1};
    look.blend = BlendMode::Additive;
    stores.slots.updateSlot(rig.cloak, look);
    Tracks tracks = stores.animation.state().tracks;  // the shown animation's
    Key worn;
    worn.value.name = "glove-worn";
    tracks.set({TrackKind::SlotAttachment, rig.tipSlot}, {{5, worn}});
    std::size_t gloveLength = 0;
    for (const Attachment& a : stores.slots.state().attachments)
        if (a.mesh && a.mesh->id == rig.tipMesh) gloveLength = a.mesh->deformLength();
    tracks.set({TrackKind::MeshDeform, 9},
               {{5, deformKey(gloveLength, -2, KeyCurve::bezier(0.3, 0.2, 0.6, 1.2))}, {19, deformKey(gloveLength, 2.5)}});
    tracks.set({TrackKind::SlotAlpha, rig.cloak}, {{0, colorKey({0.7}, {KeyCurve::bezier(0.42, 0, 0.58, 1)})}, {15, colorKey({0.2})}});
    tracks.set({TrackKind::DrawOrder, 0}, {{8, orderKey({rig.cloak, rig.sleeve, rig.tipSlot, rig.mirrorSlot})}});
    stores.animation.setAnimations({Animation{"bend", 25, tracks}}, 0);

    QTemporaryDir dir;
    const QString project = dir.filePath("meshes.json");
    const QString package = dir.filePath("meshes.zip");
    const CliExport exported = exportProject(stores, project, package, {"--format", "both"});
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    const CliRun pose = runCli({"pose", project});
    ASSERT_EQ(pose.exitCode, 0) << pose.err;
    const json poses = {{"animations", json::array({json::parse(pose.out)})}};
    const QByteArray bytes = exported.package;
    std::map<std::string, json> results;
    for (const char* skeleton : {"skeleton.json", "skeleton.skel"}) {
        SCOPED_TRACE(skeleton);
        const json result = playInRuntime(bytes, poses, skeleton);
        expectAgreement(result, {"bend"}, 25, {});
        expectMeshAgreement(result, {"sleeve", "glove", "shield", "cloak"});
        EXPECT_LE(result["maxColor"].get<double>(), 1.0 / 255);
        EXPECT_LE(result["maxDark"].get<double>(), 1.0 / 255);
        EXPECT_TRUE(result["lookMismatches"].empty()) << result["lookMismatches"].dump();
        EXPECT_TRUE(result["drawOrderMismatches"].empty()) << result["drawOrderMismatches"].dump();
        results[skeleton] = result;
    }
    // Both loaders posed the same meshes on the same frames, the linked one among them.
    const json& fromJson = results["skeleton.json"];
    const json& fromBinary = results["skeleton.skel"];
    EXPECT_EQ(fromJson["meshes"], fromBinary["meshes"]);
    EXPECT_EQ(fromJson["meshes"].get<int>(), 25 * 4);
    EXPECT_EQ(fromJson["drawOrders"], fromBinary["drawOrders"]);
    EXPECT_EQ(fromJson["colors"], fromBinary["colors"]);
    const json& frames = poses["animations"][0]["frames"];
    bool wornShown = false;
    for (const json& slot : frames[12]["slots"]) wornShown = wornShown || slot["attachment"] == "glove-worn";
    EXPECT_TRUE(wornShown);
}

TEST(PoseRuntimePeer, ALinkedMeshTakesItsParentsGeometryAndDeformKeys) {
    Stores stores;
    const MeshRig rig = buildMeshRig(stores);
    addMeshAnimation(stores, rig);
    // A second image over the sleeve's triangles, sharing its keys, shown from frame 8.
    stores.slots.addAttachment(rig.sleeve, linkedPicture("sleeve-torn", QColor(200, 30, 30), MeshLink{"sleeve", true, 9}));
    Tracks tracks = stores.animation.state().tracks;  // the shown animation's
    Key torn, back;
    torn.value.name = "sleeve-torn";
    back.value.name = "sleeve";
    tracks.set({TrackKind::SlotAttachment, rig.sleeve}, {{8, torn}, {22, back}});
    stores.animation.setAnimations({Animation{"bend", 25, tracks}}, 0);

    auto package = buildSpinePackage(stores);
    ASSERT_TRUE(package) << package.error();
    const json poses = poseInProcess(stores);
    // The linked mesh shows, with the sleeve's geometry.
    std::size_t tornVertices = 0;
    for (const json& slot : poses["frames"][10]["slots"])
        if (slot["name"] == "sleeve") tornVertices = slot["vertices"].size();
    EXPECT_EQ(tornVertices, 14u);
    const json result = playInRuntime(package.value(), {{"animations", {poses}}});
    expectMeshAgreement(result, {"sleeve", "cloak"});
}

TEST(PoseRuntimePeer, MeshesOnBonesInTheRuntimesNormalModeScaledUnevenlyAndShearedAgree) {
    Stores stores;
    const MeshRig rig = buildMeshRig(stores, true);
    addMeshAnimation(stores, rig);
    auto package = buildSpinePackage(stores);
    ASSERT_TRUE(package) << package.error();
    const json result = playInRuntime(package.value(), {{"animations", {poseInProcess(stores)}}});
    expectAgreement(result, {"bend"}, 25, {});
    expectMeshAgreement(result, {"sleeve", "glove", "shield", "cloak"});
}
