/*
 * Checks how a rig becomes Spine data: the skeleton JSON, the atlas text, and the ZIP package that
 * carries both together with the images. Tests of a single rule feed small hand-made lists to one
 * function, while the broader ones start from a SmallRig, adjust it and export it. The rig has two
 * ways out: skeletonJson() calls the JSON builder directly, and document() wraps the same data as
 * a project for buildSpinePackage(), whose archive is then read back with readZip. Both ways are
 * held to the one expected text, kSmallRigSkeleton. Throughout, y and rotation change sign on
 * export, since the editor's y points down and Spine's points up.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <string>
#include <vector>

#include "io/SpineExport.h"
#include "io/SpineExportAtlas.h"
#include "io/SpineExportRules.h"
#include "io/SpineExportSkeleton.h"
#include "io/ZipArchiveTestReading.h"
#include "model/Stores.h"

using namespace rigwell;
using nlohmann::json;
using rigwell::testing::readZip;

namespace {

// The pose given here is the bone's current pose, which is separate from the setup pose the
// exporter receives in its own map. A pose is listed as x, y, rotation, scaleX, scaleY.
Bone bone(BoneId id, std::string name, std::optional<BoneId> parent, BonePose pose = {}) {
    Bone b;
    b.id = id;
    b.name = std::move(name);
    b.parentId = parent;
    b.x = pose.x;
    b.y = pose.y;
    b.rotation = pose.rotation;
    b.scaleX = pose.scaleX;
    b.scaleY = pose.scaleY;
    return b;
}

// The last argument names the attachment the slot shows; nullopt leaves the slot without one.
Slot slot(SlotId id, std::string name, BoneId boneId, std::optional<std::string> active) {
    Slot s;
    s.id = id;
    s.name = std::move(name);
    s.boneId = boneId;
    s.attachmentName = std::move(active);
    return s;
}

// Offset, rotation and scale keep the Attachment's defaults, so a test that needs others sets them
// afterwards. The picture travels as a data URL in shared text, not as decoded bytes.
Attachment image(SlotId slotId, std::string name, std::string dataUrl, double w, double h) {
    Attachment a;
    a.slotId = slotId;
    a.name = std::move(name);
    a.imageData = makeSharedText(std::move(dataUrl));
    a.width = w;
    a.height = h;
    return a;
}

// A small rig: the editor lists the child "leg" before its parent "hip"; the
// bones hold a posed frame while the setup pose says otherwise; "tail" has no
// setup entry; slot 3 sits on a bone that was deleted.
struct SmallRig {
    SkeletonFields skeleton;
    SlotFields slots;
    AnimationFields animation;
    KeyframeTable keyframes;

    SmallRig() {
        // The 99s and the scale of 3 are a posed frame that must not leak into the export: leg has
        // a setup entry, so that entry is what gets written. Listing leg first also forces the
        // exporter to move hip ahead of it.
        skeleton.bones = {bone(1, "leg", 0, {99, 99, 99, 3, 3}), bone(0, "hip", std::nullopt, {1, 2, 3, 1, 1}),
                          bone(2, "tail", 0, {5, -5, 0, 1, 1})};
        // Leg is written as x 50 and rotation -30. Its y of 0 and its scales of 1 do not appear in
        // the expected bone at all, because default values are left out there.
        skeleton.setupPose[1] = {50, 0, 30, 1, 1};
        skeleton.setupPose[0] = {10, 20, -90, 2, 2};

        // Slot 3 names bone 7, which is not in the list, so neither the slot nor its image may
        // appear in any output. The colon in "shoe:left" is there to make the safe file name
        // differ from the attachment name, which is what brings a "path" into the region.
        slots.slots = {slot(1, "body", 0, "torso"), slot(2, "foot", 1, "shoe:left"), slot(3, "ghost", 7, "ghost")};
        Attachment torso = image(1, "torso", "data:image/png;base64,YWJj", 200, 100);
        // Turning (4, 6) by 15 degrees gives about (2.31, 6.83). Dividing by hip's setup scale of
        // 2 and flipping y gives the expected 1.16 and -3.42.
        torso.x = 4;
        torso.y = 6;
        torso.rotation = 15;
        Attachment shoe = image(2, "shoe:left", "data:image/jpeg;base64,/9j/", 64, 32);
        // Turning (0, -2) by -45 degrees gives about (-1.41, -1.41), and flipping y gives -1.41
        // and 1.41. Leg's own scale of 1 does the dividing; hip's scale of 2 plays no part, as the
        // bones are written with noScale.
        shoe.y = -2;
        shoe.rotation = -45;
        // Regions are written at half the attachment's scale, whatever the bone's scale is: 0.5
        // becomes 0.25 here on leg with scale 1, and torso's 1 becomes 0.5 on hip with scale 2.
        shoe.scaleX = shoe.scaleY = 0.5;
        slots.attachments = {torso, shoe, image(3, "ghost", "data:image/png;base64,Z2hvc3Q=", 8, 8)};

        animation.fps = 24;
        // Frame 3 at 24 fps is 0.125 s. Against leg's setup of (50, 0, 30, 1, 1) the key becomes
        // translate (10, -10), rotate -10 and scale (2, 1). As the first key lies after frame 0,
        // the expected text repeats it at time 0. The key at frame 6 equals the setup pose and so
        // comes out as zeros and ones.
        keyframes.set(1, {{3, Keyframe({60, 10, 40, 2, 1})}, {6, Keyframe({50, 0, 30, 1, 1})}});
        keyframes.set(0, {{0, Keyframe({10, 20, -90, 2, 2})}});
        keyframes.set(7, {{0, Keyframe({1, 1, 1, 1, 1})}});  // a deleted bone's keys
    }

    // The last key lies on frame 6, so the duration is 6 here; the lower bound of 1 covers a rig
    // without later keys.
    ProjectDocument document() const {
        ProjectDocument d;
        d.bones = skeleton.bones;
        d.setupPose = skeleton.setupPose;
        d.slots = slots.slots;
        d.attachments = slots.attachments;
        d.keyframes = keyframes;
        d.fps = animation.fps;
        // As long as its keys reach, as the text below says.
        d.duration = std::max(1, lastKeyedFrame(tracksFromTables(keyframes)));
        return d;
    }

    // Skips the package step, so tests can look at the skeleton without reading an archive.
    std::string skeletonJson() const {
        return buildSkeletonJson(skeleton.bones, skeleton.setupPose, slots.slots, slots.attachments,
                                 keyframes, animation.fps);
    }
};

// Compared character by character, so indentation, member order and number format all count. Bones
// are listed parent first, while slots and animated bones follow the editor's bone list, which is
// why leg comes before hip there. Keys of the deleted bone 7 have no entry, and neither has tail,
// which has no keys.
const char* kSmallRigSkeleton = R"({
  "skeleton": {
    "hash": "Rigwell",
    "spine": "4.1.0",
    "width": 512,
    "height": 512
  },
  "bones": [
    {
      "name": "hip",
      "length": 50,
      "x": 10,
      "y": -20,
      "rotation": 90,
      "scaleX": 2,
      "scaleY": 2
    },
    {
      "name": "leg",
      "parent": "hip",
      "length": 50,
      "x": 50,
      "rotation": -30,
      "transform": "noScale"
    },
    {
      "name": "tail",
      "parent": "hip",
      "length": 50,
      "x": 5,
      "y": 5,
      "transform": "noScale"
    }
  ],
  "slots": [
    {
      "name": "foot",
      "bone": "leg",
      "attachment": "shoe:left"
    },
    {
      "name": "body",
      "bone": "hip",
      "attachment": "torso"
    }
  ],
  "skins": [
    {
      "name": "default",
      "attachments": {
        "body": {
          "torso": {
            "type": "region",
            "name": "torso",
            "x": 1.16,
            "y": -3.42,
            "rotation": -15,
            "width": 200,
            "height": 100,
            "scaleX": 0.5,
            "scaleY": 0.5
          }
        },
        "foot": {
          "shoe:left": {
            "type": "region",
            "name": "shoe:left",
            "path": "shoe_left",
            "x": -1.41,
            "y": 1.41,
            "rotation": 45,
            "width": 64,
            "height": 32,
            "scaleX": 0.25,
            "scaleY": 0.25
          }
        }
      }
    }
  ],
  "animations": {
    "animation": {
      "bones": {
        "leg": {
          "translate": [
            {
              "time": 0,
              "x": 10,
              "y": -10
            },
            {
              "time": 0.125,
              "x": 10,
              "y": -10
            },
            {
              "time": 0.25,
              "x": 0,
              "y": 0
            }
          ],
          "rotate": [
            {
              "time": 0,
              "value": -10,
              "angle": -10
            },
            {
              "time": 0.125,
              "value": -10,
              "angle": -10
            },
            {
              "time": 0.25,
              "value": 0,
              "angle": 0
            }
          ],
          "scale": [
            {
              "time": 0,
              "x": 2,
              "y": 1
            },
            {
              "time": 0.125,
              "x": 2,
              "y": 1
            },
            {
              "time": 0.25,
              "x": 1,
              "y": 1
            }
          ]
        },
        "hip": {
          "translate": [
            {
              "time": 0,
              "x": 0,
              "y": 0
            }
          ],
          "rotate": [
            {
              "time": 0,
              "value": 0,
              "angle": 0
            }
          ],
          "scale": [
            {
              "time": 0,
              "x": 1,
              "y": 1
            }
          ]
        }
      }
    }
  }
})";

// Exports bones and keys without slots or attachments. A bone absent from the setup map falls back
// to its own pose.
json parsedSkeleton(const std::vector<Bone>& bones, const std::map<BoneId, BonePose>& setup,
                    const KeyframeTable& keys, int fps = 24) {
    return json::parse(buildSkeletonJson(bones, setup, {}, {}, keys, fps));
}

}  // namespace

// The other tests compare parsed JSON, where 10 and 10.0 are equal; the exact text is what fixes
// whole numbers to being written without a fraction.
TEST(SpineExport, SmallRigSkeletonText) {
    EXPECT_EQ(SmallRig().skeletonJson(), kSmallRigSkeleton);
}

// A half moves up, not away from zero: 0.125 is 12.5 hundredths and becomes 13, while -0.125 is
// -12.5 hundredths and becomes -12.
TEST(SpineExport, RoundTo2HalvesGoTowardsPositiveInfinity) {
    const struct {
        double in, out;
    } cases[] = {
        {0.125, 0.13},            // 3 / 24
        {-0.125, -0.12},
        {12.5, 12.5},
        {-30.456, -30.46},
        {1.005, 1},               // 100.49999999999999 hundredths, as JavaScript rounds it
        {0.004, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(roundTo2(c.in), c.out) << c.in;
    EXPECT_EQ(roundTo2(3.0 / 24), 0.13);
    EXPECT_EQ(roundHalfUp(12.5), 13);
    EXPECT_EQ(roundHalfUp(-12.5), -12);
    // This is the largest double below one half. Adding 0.5 to it gives exactly 1 in floating
    // point, so a plain floor(x + 0.5) would return 1 instead of 0.
    EXPECT_EQ(roundHalfUp(0.49999999999999994), 0);
}

// Colons, backslashes and control characters become underscores, and a path segment that is
// exactly "." or ".." becomes one underscore, while "..." is an ordinary name. Leading slashes and
// spaces have to be stripped repeatedly: in "/ /x" removing the first slash uncovers a space, and
// that uncovers another slash. The two bytes c2 85 form one control character and so give one
// underscore. A name with nothing left becomes "_".
TEST(SpineExport, SafeEntryNamesStayInsideTheArchiveAndTheAtlasGrammar) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"../evil", "_/evil"},
        {"a/b", "a/b"},
        {"C:\\x", "C__x"},
        {"/abs", "abs"},
        {" pad ", "pad"},
        {"ünï", "ünï"},
        {"a/./b/..", "a/_/b/_"},
        {"..", "_"},
        {"//x", "x"},
        {"/ /x", "x"},
        {"line\nbreak\ttab\x7f", "line_break_tab_"},
        {"c1\xc2\x85", "c1_"},
        {"", "_"},
        {"   ", "_"},
        {"...", "..."},
    };
    for (const auto& c : cases) EXPECT_EQ(safeEntryName(c.in), c.out) << '"' << c.in << '"';
}

// Translation is the difference from the setup pose, scale is the quotient. In the first case x is
// 15 - 10 = 5, y is -(25 - 20) = -5, rotation is -(45 - 30) = -15, and the scales are 3 / 2 and 2
// / 4. The third case covers the division by a zero setup scale.
TEST(SpineExport, KeysAreWrittenRelativeToTheSetupPose) {
    // setup, key -> translate x, y; rotate value; scale x, y
    const struct {
        BonePose setup;
        BonePose key;
        double tx, ty, rot, sx, sy;
    } cases[] = {
        {{10, 20, 30, 2, 4}, {15, 25, 45, 3, 2}, 5, -5, -15, 1.5, 0.5},
        {{0, 0, 0, 1, 1}, {-1.5, 2.25, -90, 1, 1}, -1.5, -2.25, 90, 1, 1},
        {{0, 0, 0, 0, 0}, {0, 0, 0, 0.5, 3}, 0, 0, 0, 0.5, 3},  // setup scale 0: the key's scale
        {{0, 0, 0, 2, 2}, {0, 0, 0, 0, 0}, 0, 0, 0, 1, 1},      // a zero scale key is written as 1
    };
    for (const auto& c : cases) {
        KeyframeTable keys;
        keys.set(0, {{0, Keyframe(c.key)}});
        const json doc = parsedSkeleton({bone(0, "b", std::nullopt)}, {{0, c.setup}}, keys);
        const json& t = doc["animations"]["animation"]["bones"]["b"];
        EXPECT_EQ(t["translate"][0]["x"], c.tx);
        EXPECT_EQ(t["translate"][0]["y"], c.ty);
        EXPECT_EQ(t["rotate"][0]["value"], c.rot);
        EXPECT_EQ(t["rotate"][0]["angle"], c.rot);
        EXPECT_EQ(t["scale"][0]["x"], c.sx);
        EXPECT_EQ(t["scale"][0]["y"], c.sy);
        // Spine reads a key without a curve as linear, so none is written.
        for (const char* timeline : {"translate", "rotate", "scale"}) EXPECT_FALSE(t[timeline][0].contains("curve"));
    }
}

// In the first case, turning (10, -5) by -20 degrees gives about (7.69, -8.12), and the y flip
// makes that 8.12. In the last, the mirrored bone first turns the offset into (-10, 0), rotation
// makes it (-8.66, -5), and dividing x by -1 with the y flip gives (8.66, 5). The mirrored frame
// also reverses the turn, so the region keeps +30 where an unmirrored bone would get -30.
TEST(SpineExport, RegionOffsetsAreTurnedIntoTheBonesFrame) {
    // The editor turns an offset with the attachment's rotation, mirrors it
    // with a negative combined scale and does not scale it by the bone; the
    // runtime places it in the bone's scaled frame. Spine's y points up.
    const struct {
        const char* what;
        double offsetX, offsetY, rotation, scaleX;
        double boneScaleX, boneScaleY;
        double x, y, regionRotation;
    } cases[] = {
        {"turned by -20 degrees", 10, -5, -20, 1, 1, 1, 7.69, 8.12, 20},
        {"turned a quarter", 30, 0, 90, 1, 1, 1, 0, -30, -90},
        {"mirrored image", 30, 0, 0, -1, 1, 1, -30, 0, 0},
        {"bone scaled by 2", 30, 0, 0, 1, 2, 2, 15, 0, 0},
        {"bone mirrored along x", 10, 0, 30, 1, -1, 1, 8.66, 5, 30},
    };
    for (const auto& c : cases) {
        SmallRig rig;
        rig.skeleton.setupPose[0] = {0, 0, 0, c.boneScaleX, c.boneScaleY};
        Attachment& torso = rig.slots.attachments[0];
        torso.x = c.offsetX;
        torso.y = c.offsetY;
        torso.rotation = c.rotation;
        torso.scaleX = c.scaleX;
        // The region is a const json, whose operator[] requires the member to exist, so offsets
        // and rotations of 0 have to be written out here, unlike in the bone list.
        const json region = json::parse(rig.skeletonJson())["skins"][0]["attachments"]["body"]["torso"];
        EXPECT_EQ(region["x"], c.x) << c.what;
        EXPECT_EQ(region["y"], c.y) << c.what;
        EXPECT_EQ(region["rotation"], c.regionRotation) << c.what;
    }
}

TEST(SpineExport, KeyTimesAndScalesKeepEveryDigit) {
    // At 24 and 30 fps most frames are not whole hundredths of a second.
    for (const int fps : {24, 30}) {
        KeyframeTable keys;
        // Frame 7 gives 7/24 or 7/30 s, neither of which ends after two decimals; rounding it
        // would move the key off its frame. The scales are 0.125 / (1/3) = 0.375 and (1/6) / 0.5 =
        // 1/3.
        keys.set(0, {{0, Keyframe({0, 0, 0, 1.0 / 3, 0.5})}, {7, Keyframe({0, 0, 0, 0.125, 1.0 / 6})}});
        const json doc = parsedSkeleton({bone(0, "b", std::nullopt)}, {{0, {0, 0, 0, 1.0 / 3, 0.5}}}, keys, fps);
        const json& scale = doc["animations"]["animation"]["bones"]["b"]["scale"];
        EXPECT_EQ(scale[1]["time"], 7.0 / fps) << fps;
        // The quotient of two inexact doubles may differ in the last digit, hence the tolerance;
        // the values below can be compared exactly because halving a double loses nothing.
        EXPECT_NEAR(scale[1]["x"].get<double>(), 0.375, 1e-15) << fps;
        EXPECT_NEAR(scale[1]["y"].get<double>(), 1.0 / 3, 1e-15) << fps;
        EXPECT_EQ(doc["bones"][0]["scaleX"], 1.0 / 3) << fps;
    }
    SmallRig rig;
    rig.slots.attachments[0].scaleX = 0.75;
    rig.slots.attachments[0].scaleY = 2.0 / 3;
    const json region = json::parse(rig.skeletonJson())["skins"][0]["attachments"]["body"]["torso"];
    EXPECT_EQ(region["scaleX"], 0.375);
    EXPECT_EQ(region["scaleY"], 1.0 / 3);
}

// The bone's own x of 5 serves both as the written setup value and as the base for its keys, so a
// key at 7 becomes 2.
TEST(SpineExport, ABoneWithoutASetupEntryIsExportedWithItsOwnValues) {
    KeyframeTable keys;
    keys.set(0, {{0, Keyframe({7, 0, 0, 1, 1})}});
    const json doc = parsedSkeleton({bone(0, "b", std::nullopt, {5, 0, 0, 1, 1})}, {}, keys);
    EXPECT_EQ(doc["bones"][0]["x"], 5);
    EXPECT_EQ(doc["animations"]["animation"]["bones"]["b"]["translate"][0]["x"], 2);
}

// Before a timeline's first key the Spine runtime shows the setup pose, so without the extra key a
// bone would jump when its first key is reached. Frames 12 and 24 therefore give three entries, at
// 0, 0.5 and 1 s, while a bone already keyed at frame 0 keeps its two.
TEST(SpineExport, AKeyAtTimeZeroIsAddedOnlyWhenTheFirstKeyIsLater) {
    KeyframeTable keys;
    keys.set(0, {{12, Keyframe({1, 2, 3, 1, 1})}, {24, Keyframe({4, 5, 6, 1, 1})}});
    keys.set(1, {{0, Keyframe({1, 0, 0, 1, 1})}, {24, Keyframe({2, 0, 0, 1, 1})}});
    const json doc = parsedSkeleton({bone(0, "late", std::nullopt), bone(1, "early", std::nullopt)}, {}, keys);
    const json& late = doc["animations"]["animation"]["bones"]["late"];
    for (const char* timeline : {"translate", "rotate", "scale"}) {
        ASSERT_EQ(late[timeline].size(), 3u) << timeline;
        EXPECT_EQ(late[timeline][0]["time"], 0);
        EXPECT_EQ(late[timeline][1]["time"], 0.5);
        json first = late[timeline][0], second = late[timeline][1];
        // With the times removed, the added key must equal the first real one in every other
        // member.
        first.erase("time");
        second.erase("time");
        EXPECT_EQ(first, second) << timeline << ": time 0 holds the first key";
    }
    EXPECT_EQ(doc["animations"]["animation"]["bones"]["early"]["translate"].size(), 2u);
}

TEST(SpineExport, ParentsAreListedBeforeTheirChildren) {
    using Order = std::vector<std::size_t>;
    // [C(B), B(A), A] -> A, B, C; other bones keep their place.
    EXPECT_EQ(spineBoneOrder({bone(2, "C", 1), bone(1, "B", 0), bone(0, "A", std::nullopt)}), (Order{2, 1, 0}));
    // The results are indexes into the given list, not bone ids. Here "c" at index 1 waits until
    // its parent "p" at index 3 is placed, and then both come before "x".
    EXPECT_EQ(spineBoneOrder({bone(0, "R", std::nullopt), bone(2, "c", 1), bone(3, "x", std::nullopt), bone(1, "p", 0)}),
              (Order{0, 3, 1, 2}));
    // A bone that is its own parent, or whose parent is not in the list, holds nothing up and
    // keeps its place.
    EXPECT_EQ(spineBoneOrder({bone(0, "self", 0), bone(1, "orphan", 9)}), (Order{0, 1}));

    // A parent cycle still lists every bone once, and no bone names a parent listed after it.
    const std::vector<Bone> cycle{bone(0, "a", 1), bone(1, "b", 0), bone(2, "c", 1)};
    const json doc = parsedSkeleton(cycle, {}, {});
    ASSERT_EQ(doc["bones"].size(), 3u);
    std::vector<std::string> seen;
    for (const json& b : doc["bones"]) {
        if (b.contains("parent")) {
            // Since nothing has been seen before the first bone, that one has to be written
            // without a parent, which is where the cycle is cut.
            EXPECT_NE(std::find(seen.begin(), seen.end(), b["parent"].get<std::string>()), seen.end()) << b.dump();
            EXPECT_EQ(b["transform"], "noScale");
        } else {
            EXPECT_FALSE(b.contains("transform"));
        }
        seen.push_back(b["name"]);
    }
}

// Slots are grouped by the bone list's order, not by bone id or slot id, and keep their own order
// within a bone. The slot on bone 4, which is not listed, is dropped.
TEST(SpineExport, SlotsFollowTheEditorsDrawingOrder) {
    const std::vector<Bone> bones{bone(5, "front", std::nullopt), bone(3, "back", std::nullopt)};
    const std::vector<Slot> slots{slot(1, "b1", 3, std::nullopt), slot(2, "f1", 5, std::nullopt),
                                  slot(3, "gone", 4, std::nullopt), slot(4, "b2", 3, std::nullopt),
                                  slot(5, "f2", 5, std::nullopt)};
    std::vector<std::string> names;
    for (const Slot& s : spineSlotsInDrawOrder(bones, slots)) names.push_back(s.name);
    EXPECT_EQ(names, (std::vector<std::string>{"f1", "f2", "b1", "b2"}));
}

// Sizes are rounded to whole pixels, halves up: 640.5 by 480.4 becomes 641 by 480. Pages are named
// .png even for a JPEG source, and "a:b" and "a_b" both become "a_b" once safe, so the later one
// takes the suffix _2.
TEST(SpineExport, AtlasHasOnePagePerImage) {
    std::vector<Attachment> attachments{
        image(1, "photo", "data:image/jpeg;base64,/9j/", 640.5, 480.4),
        image(1, "empty", "", 10, 10),
        image(2, "a:b", "data:image/png;base64,AAAA", 1, 2),
        image(3, "a_b", "data:image/png;base64,BBBB", 3, 4),  // the same once safe, another picture: an image of its own
    };
    attachments.push_back(attachments[0]);
    // A null image, like the empty string above, yields no page and must not disturb the photo
    // page of the same name.
    attachments.back().imageData = nullptr;
    const SpineAtlas atlas = buildAtlas(attachments);
    EXPECT_EQ(atlas.text,
              "\n"
              "\nphoto.png\nsize: 641, 480\nfilter: Linear, Linear\n"
              "photo\n  rotate: false\n  xy: 0, 0\n  size: 641, 480\n  orig: 641, 480\n  offset: 0, 0\n  index: -1\n"
              "\na_b.png\nsize: 1, 2\nfilter: Linear, Linear\n"
              "a_b\n  rotate: false\n  xy: 0, 0\n  size: 1, 2\n  orig: 1, 2\n  offset: 0, 0\n  index: -1\n"
              "\na_b_2.png\nsize: 3, 4\nfilter: Linear, Linear\n"
              "a_b_2\n  rotate: false\n  xy: 0, 0\n  size: 3, 4\n  orig: 3, 4\n  offset: 0, 0\n  index: -1\n");
    ASSERT_EQ(atlas.images.size(), 3u);
    EXPECT_EQ(atlas.images[0].entryName(), "photo.png");
    EXPECT_EQ(*atlas.images[1].dataUrl, "data:image/png;base64,AAAA");
    EXPECT_EQ(*atlas.images[2].dataUrl, "data:image/png;base64,BBBB");
    // The leading newline is written even when there are no pages.
    EXPECT_EQ(buildAtlas({}).text, "\n");
}

TEST(SpineExport, PackageHoldsTheTextsAndTheImagesStored) {
    const SmallRig rig;
    const auto built = buildSpinePackage(rig.document());
    ASSERT_TRUE(built.ok()) << built.error();
    std::string failure;
    const auto entries = readZip(built.value(), &failure);
    ASSERT_EQ(failure, "");
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].name, "skeleton.json");
    EXPECT_EQ(entries[0].data, kSmallRigSkeleton);
    EXPECT_EQ(entries[1].name, "atlas.atlas");
    // The expected atlas is built from the first two attachments alone, which shows that the
    // ghost's image is left out of the atlas too.
    EXPECT_EQ(entries[1].data, buildAtlas({rig.slots.attachments[0], rig.slots.attachments[1]}).text);
    // The JPEG keeps its own bytes under the .png name; the deleted bone's slot brings no image.
    EXPECT_EQ(entries[2].name, "torso.png");
    // The Base64 text YWJj decodes to "abc", and /9j/ to the three bytes ff d8 ff.
    EXPECT_EQ(entries[2].data, "abc");
    EXPECT_EQ(entries[3].name, "shoe_left.png");
    EXPECT_EQ(entries[3].data, std::string("\xff\xd8\xff"));
    for (const auto& e : entries) EXPECT_EQ(e.method, ZIP_CM_STORE) << e.name;

    // Nothing changes between two exports but the time stamps.
    const auto again = buildSpinePackage(rig.document(), std::chrono::system_clock::time_point{});
    ASSERT_TRUE(again.ok());
    const auto second = readZip(again.value());
    ASSERT_EQ(second.size(), entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(second[i].data, entries[i].data);
}

TEST(SpineExport, WithoutAttachmentsTheArchiveHoldsOnlyTheTwoTexts) {
    SmallRig rig;
    rig.slots.attachments.clear();
    const auto built = buildSpinePackage(rig.document());
    ASSERT_TRUE(built.ok()) << built.error();
    const auto entries = readZip(built.value());
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].data, "\n");
}

// One bad image fails the whole export, and the message has to name the attachment or the setting
// at fault. A frame rate of 0 is refused because key times are frames divided by it.
TEST(SpineExport, BadInputFailsWithoutAnArchive) {
    const struct {
        const char* what;
        const char* imageData;
        int fps;
        const char* mentions;
    } cases[] = {
        {"Base64 with a stray character", "data:image/png;base64,YW*j", 24, "torso"},
        {"no comma", "data:image/png;base64", 24, "torso"},
        {"not a data URL", "torso.png", 24, "torso"},
        {"a frame rate of 0", "data:image/png;base64,YWJj", 0, "frame rate"},
    };
    for (const auto& c : cases) {
        SmallRig rig;
        rig.slots.attachments[0].imageData = makeSharedText(c.imageData);
        rig.animation.fps = c.fps;
        const auto built = buildSpinePackage(rig.document());
        // Asserted, not just expected, because error() is read next.
        ASSERT_FALSE(built.ok()) << c.what;
        EXPECT_NE(built.error().find(c.mentions), std::string::npos) << c.what << ": " << built.error();
    }
}

TEST(SpineExport, NonAsciiNamesReachTheArchiveAsUtf8) {
    SmallRig rig;
    rig.slots.attachments[0].name = "ünï";
    const auto built = buildSpinePackage(rig.document());
    ASSERT_TRUE(built.ok()) << built.error();
    const auto entries = readZip(built.value());
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[2].name, "ünï.png");
    const auto raw = rigwell::testing::readRawHeaders(built.value());
    // Bit 11 of the ZIP flags marks an entry name as UTF-8; without it a reader may take the bytes
    // for another encoding. The plain ASCII skeleton.json does not carry it.
    EXPECT_EQ(raw.central[2].flags, 0x0800);
    EXPECT_EQ(raw.central[0].flags, 0);
}

// The runtime finds bones and slots by name: repeats are written under the
// first free suffix, said in the log, and keys stay with their own bone.
TEST(SpineExport, RepeatedNamesAreMadeUniqueAndKeysKeepTheirBone) {
    SmallRig rig;
    rig.skeleton.bones[2].name = "leg";     // "tail" becomes a second "leg"
    // This bone comes after the second "leg", so handing out suffixes in one pass without looking
    // ahead would give "leg_2" to both. The repeat takes "leg_3" and the real "leg_2" keeps its
    // name.
    rig.skeleton.bones.push_back(bone(3, "leg_2", 0));  // a name the suffix must step over
    rig.slots.slots[1].name = "body";
    // Keys are held by bone id, so these must end up under "leg_3" and not merge with those of
    // bone 1.
    rig.keyframes.set(2, {{0, Keyframe({7, 0, 0, 1, 1})}, {4, Keyframe({9, 0, 0, 1, 1})}});
    ::testing::internal::CaptureStderr();
    const auto built = buildSpinePackage(rig.document());
    const std::string log = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(built.ok()) << built.error();
    const json skeleton = json::parse(readZip(built.value())[0].data);

    std::vector<std::string> boneNames, slotNames;
    for (const auto& b : skeleton["bones"]) boneNames.push_back(b["name"]);
    for (const auto& s : skeleton["slots"]) slotNames.push_back(s["name"]);
    EXPECT_EQ(boneNames, (std::vector<std::string>{"hip", "leg", "leg_3", "leg_2"}));
    // Named in list order, written in drawing order (the leg's slot first).
    EXPECT_EQ(slotNames, (std::vector<std::string>{"body_2", "body"}));
    EXPECT_EQ(skeleton["slots"][0]["bone"], "leg");
    EXPECT_TRUE(skeleton["skins"][0]["attachments"].contains("body_2"));
    const json& animated = skeleton["animations"]["animation"]["bones"];
    // The real "leg_2" has no keys and so no entry, and the keys of the deleted bone 7 add none.
    EXPECT_EQ(animated.size(), 3u) << "hip, leg and the second leg each keep their keys";
    EXPECT_TRUE(animated.contains("leg_3"));
    EXPECT_TRUE(animated.contains("leg"));
    EXPECT_NE(log.find("Spine export: bone \"leg\" appears more than once; this one is written as \"leg_3\""),
              std::string::npos) << log;
    EXPECT_NE(log.find("Spine export: slot \"body\" appears more than once; this one is written as \"body_2\""),
              std::string::npos) << log;
}
