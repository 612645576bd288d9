// How the export makes the runtime's animation end at the duration, read
// from the skeleton text: which timeline gets the key at the end and what
// it holds.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "io/SpineExportSkeleton.h"
#include "model/Mesh.h"

using namespace rigwell;
using nlohmann::json;

namespace {

// The curve shapes the way from this key to the next, so the eased cases set it on the key at 0,
// not on the one at 40.
Key number(double v, KeyCurve curve = {}) {
    Key key;
    key.value.numbers = {v};
    key.setCurve(curve);
    return key;
}

Key named(const char* name) {
    Key key;
    key.value.name = std::string(name);
    return key;
}

// Tracks and durations count frames, the exported text seconds. Everything is exported at 24
// frames a second, so a duration of 60 must end at 2.5.
TEST(SpineExportLength, TheLastTimeOfEveryAnimationIsItsDuration) {
    std::vector<Bone> bones(1);
    bones[0].name = "arm";
    Slot eye;
    eye.id = 1;
    eye.name = "eye";
    eye.boneId = 0;
    eye.attachmentName = std::string("open");
    const std::vector<Slot> slots{eye};
    struct Case {
        const char* name;
        int duration;
        Tracks tracks;
        // The timeline expected to end at the duration, its value there, and
        // whether a draw-order key marks the end instead.
        const char* endsOn;
        // Null where the value at the end is not checked.
        json endValue;
        // Number of keys in that timeline after export, which shows whether one was added, cut
        // away or written out frame by frame.
        std::size_t entries;
    };
    std::vector<Case> cases;
    {
        // The rotation stops at 30 and the attachment at 44, both short of 60. The timeline with
        // the latest key is the one extended: its last value, "open", is repeated at 60 as a third
        // key.
        Tracks t;
        t.set({TrackKind::BoneRotate, 0}, {{0, number(0)}, {30, number(90)}});
        t.set({TrackKind::SlotAttachment, 1}, {{40, named("shut")}, {44, named("open")}});
        cases.push_back({"the latest key holds to the end", 60, t, "slot", "open", 3});
    }
    {
        // The last key already lies on the duration, so the two keys stay two. The export turns
        // rotations the other way round, hence -90 for 90.
        Tracks t;
        t.set({TrackKind::BoneRotate, 0}, {{0, number(0)}, {24, number(90)}});
        cases.push_back({"a key at the end is enough", 24, t, "rotate", -90, 2});
    }
    {
        // Frame 10 is a quarter of the way to 40, so the cut falls at a quarter of 80, which is 20
        // and is written as -20. The key at 40 is gone.
        Tracks t;
        t.set({TrackKind::BoneRotate, 0}, {{0, number(0)}, {40, number(80)}});
        cases.push_back({"a straight segment past the end is cut at it", 10, t, "rotate", -20, 2});
    }
    {
        // Frames 0 to 10, both included, make 11 keys. The value on the curve at frame 10 is left
        // unchecked.
        Tracks t;
        t.set({TrackKind::BoneRotate, 0},
              {{0, number(0, KeyCurve::bezier(0.4, 0, 0.6, 1))}, {40, number(80)}});
        cases.push_back({"an eased one is written frame by frame up to the end", 10, t, "rotate", json(), 11});
    }
    cases.push_back({"nothing keyed: a draw-order key", 12, Tracks{}, "drawOrder", json(), 1});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const json doc = json::parse(
            buildSkeletonJson(bones, {}, slots, {}, std::vector<Animation>{Animation{"a", c.duration, c.tracks}}, 24));
        const json& a = doc["animations"]["a"];
        const json* timeline = nullptr;
        if (std::string(c.endsOn) == "slot") timeline = &a["slots"]["eye"]["attachment"];
        else if (std::string(c.endsOn) == "rotate") timeline = &a["bones"]["arm"]["rotate"];
        else timeline = &a["drawOrder"];
        ASSERT_TRUE(timeline->is_array());
        // Also guards back() below, which needs at least one entry.
        ASSERT_EQ(timeline->size(), c.entries);
        const json& last = timeline->back();
        EXPECT_DOUBLE_EQ(last["time"].get<double>(), c.duration / 24.0);
        if (std::string(c.endsOn) == "slot") {
            EXPECT_EQ(last["name"], c.endValue);
        }
        if (std::string(c.endsOn) == "rotate" && !c.endValue.is_null()) {
            EXPECT_EQ(last["value"], c.endValue);
        }
        EXPECT_EQ(a.contains("drawOrder"), std::string(c.endsOn) == "drawOrder") << "a draw-order key only when nothing is keyed";
        // No key lies past the end.
        for (const auto& [bone, timelines] : a["bones"].items())
            for (const auto& [kind, keys] : timelines.items())
                for (const json& key : keys) EXPECT_LE(key["time"].get<double>(), c.duration / 24.0 + 1e-12);
    }
}

// The list holds an x, y pair for every vertex. The same offset three times fits the
// three-cornered mesh below and moves it as a whole.
Key offsets(double x, double y, KeyCurve curve = {}) {
    Key key;
    key.value.setList({x, y, x, y, x, y});
    key.setCurve(curve);
    return key;
}

TEST(SpineExportLength, AMeshsDeformKeysEndAtTheDurationToo) {
    std::vector<Bone> bones(1);
    bones[0].name = "arm";
    Slot cape;
    cape.id = 1;
    cape.name = "cape";
    cape.boneId = 0;
    cape.attachmentName = std::string("cape");
    // The deform track further down is keyed by this mesh id, 5, and not by the slot's id, 1.
    MeshData mesh;
    mesh.id = 5;
    mesh.vertices = {{0, 0}, {10, 0}, {0, 10}};
    mesh.uvs = {{0, 0}, {1, 0}, {0, 1}};
    mesh.triangles = {{0, 1, 2}};
    mesh.hull = 3;
    Attachment a;
    a.slotId = 1;
    a.name = "cape";
    a.type = "mesh";
    a.imagePath = "cape.png";
    a.width = a.height = 10;
    a.mesh = std::make_shared<const MeshData>(mesh);
    struct Case {
        const char* name;
        int duration;
        TrackKeys keys;
        std::size_t entries;
        // The first vertex's offsets at the end as written (y turned up), or null to skip.
        json endX, endY;
    };
    // The y offsets change sign on export. In the first case the key at 10 is repeated at 30, so
    // (2, 4) ends as 2 and -4. In the second, frame 10 is a quarter of the way to (8, 4), so (2,
    // 1) ends as 2 and -1.
    const Case cases[] = {
        {"deform keys alone hold to the end", 30, {{0, offsets(0, 0)}, {10, offsets(2, 4)}}, 3, 2, -4},
        {"a straight segment past the end is cut at it", 10, {{0, offsets(0, 0)}, {40, offsets(8, 4)}}, 2, 2, -1},
        {"an eased one is written frame by frame up to the end", 10,
         {{0, offsets(0, 0, KeyCurve::bezier(0.4, 0, 0.6, 1))}, {40, offsets(8, 4)}}, 11, json(), json()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tracks tracks;
        tracks.set({TrackKind::MeshDeform, 5}, c.keys);
        const json doc = json::parse(buildSkeletonJson(bones, {}, {cape}, {a},
                                                       std::vector<Animation>{Animation{"a", c.duration, tracks}}, 24));
        const json& anim = doc["animations"]["a"];
        EXPECT_FALSE(anim.contains("drawOrder")) << "the deform timeline gives the animation its length";
        // The path runs through the skin, the slot and the attachment; slot and attachment are
        // both called "cape" here.
        const json& timeline = anim["attachments"]["default"]["cape"]["cape"]["deform"];
        ASSERT_TRUE(timeline.is_array());
        ASSERT_EQ(timeline.size(), c.entries);
        EXPECT_DOUBLE_EQ(timeline.back()["time"].get<double>(), c.duration / 24.0);
        if (!c.endX.is_null()) {
            EXPECT_DOUBLE_EQ(timeline.back()["vertices"][0].get<double>(), c.endX.get<double>());
            EXPECT_DOUBLE_EQ(timeline.back()["vertices"][1].get<double>(), c.endY.get<double>());
        }
        // The small allowance is for rounding when frames are turned into seconds.
        for (const json& key : timeline) EXPECT_LE(key["time"].get<double>(), c.duration / 24.0 + 1e-12);
    }
}

}  // namespace
