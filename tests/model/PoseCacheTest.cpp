// computePose kept frame after frame with a PoseCache gives, bit for bit,
// what sampling every track with sampleTrack and placing the bones with
// computeWorldTransforms gives: whatever the frames' order, the bones' order,
// and edits of the tracks between frames.

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "model/Pose.h"
#include "model/PoseMath.h"
#include "model/TrackKinds.h"
#include "model/TrackSampler.h"

namespace rigwell {
namespace {

// The pose from first principles: the one sampler per track, applied to
// every bone or slot with the track's id, then the world values.
Pose referencePose(const std::vector<Bone>& bones, const std::vector<Slot>& slots, const Tracks& tracks, int frame) {
    Pose pose;
    pose.bones = bones;
    pose.slots = slots;
    // The targets must give access to the vectors inside this pose, since kind.apply writes each
    // sampled value through them. They are built after the setup bones and slots have been copied
    // in.
    PoseTargets targets{pose.bones, pose.slots};
    for (const auto& [id, keys] : tracks.entries()) {
        const TrackKindInfo& kind = trackKind(id.kind);
        const auto value = sampleTrack(kind, *keys, frame);
        // A track that yields no value leaves the copied setup value in place.
        if (!value) continue;
        if (kind.target == TrackTarget::Bone) {
            // The search goes on after a match because a bone id may be held twice: in the first
            // case below, track 6 reaches the bones at positions 1 and 3. Track 42 matches none
            // and changes nothing.
            for (std::size_t i = 0; i < pose.bones.size(); ++i)
                if (pose.bones[i].id == id.target) kind.apply(targets, i, *value);
        } else {
            for (std::size_t i = 0; i < pose.slots.size(); ++i)
                if (pose.slots[i].id == id.target) kind.apply(targets, i, *value);
        }
    }
    // Children are placed from their parent's rotation and scale, so the world values can only be
    // computed once every track has been applied.
    computeWorldTransforms(pose.bones);
    for (const Bone& bone : pose.bones) pose.world.push_back(worldMatrix(bone));
    // Back to front: bone by bone in list order, each bone's slots in theirs.
    for (std::size_t b = 0; b < pose.bones.size(); ++b)
        for (std::size_t s = 0; s < pose.slots.size(); ++s)
            if (pose.slots[s].boneId == pose.bones[b].id) pose.drawOrder.push_back({s, b});
    // drawOrder holds positions, not ids. With bones 5, 6, 9, 6, 7 and slots on bones 6 and 9 it
    // reads {0, 1}, {1, 2}, {0, 3}: a slot whose bone id is held twice is listed twice, and one
    // whose bone is absent would not be listed.
    return pose;
}

// Comparing bit patterns tells 0.0 from -0.0, which == does not, and lets a NaN equal an identical
// NaN.
std::uint64_t bits(double v) { return std::bit_cast<std::uint64_t>(v); }

void expectSamePose(const Pose& got, const Pose& want) {
    // A size mismatch returns from this helper alone, before any indexing past the shorter vector;
    // the calling test carries on with its next frame.
    ASSERT_EQ(got.bones.size(), want.bones.size());
    ASSERT_EQ(got.world.size(), want.world.size());
    for (std::size_t i = 0; i < want.bones.size(); ++i) {
        SCOPED_TRACE("bone " + std::to_string(i));
        const Bone& g = got.bones[i];
        const Bone& w = want.bones[i];
        for (const auto& [name, a, b] : std::vector<std::tuple<const char*, double, double>>{
                 {"x", g.x, w.x}, {"y", g.y, w.y}, {"rotation", g.rotation, w.rotation},
                 {"scaleX", g.scaleX, w.scaleX}, {"scaleY", g.scaleY, w.scaleY}, {"length", g.length, w.length},
                 {"_wx", g._wx, w._wx}, {"_wy", g._wy, w._wy}, {"_wrot", g._wrot, w._wrot},
                 {"a", got.world[i].a, want.world[i].a}, {"b", got.world[i].b, want.world[i].b},
                 {"c", got.world[i].c, want.world[i].c}, {"d", got.world[i].d, want.world[i].d},
                 {"x of the matrix", got.world[i].x, want.world[i].x},
                 {"y of the matrix", got.world[i].y, want.world[i].y}})
            EXPECT_EQ(bits(a), bits(b)) << name << ": " << a << " against " << b;
    }
    ASSERT_EQ(got.slots.size(), want.slots.size());
    // The slot tracks used here are all of kind SlotAttachment, so the attachment name is the slot
    // value to compare.
    for (std::size_t i = 0; i < want.slots.size(); ++i)
        EXPECT_EQ(got.slots[i].attachmentName, want.slots[i].attachmentName) << "slot " << i;
    ASSERT_EQ(got.drawOrder.size(), want.drawOrder.size());
    for (std::size_t i = 0; i < want.drawOrder.size(); ++i) {
        EXPECT_EQ(got.drawOrder[i].slot, want.drawOrder[i].slot) << "drawn " << i;
        EXPECT_EQ(got.drawOrder[i].bone, want.drawOrder[i].bone) << "drawn " << i;
    }
}

// An empty parent makes a root. The nonzero y and the unequal scales make both axes count in where
// a child lands.
Bone bone(BoneId id, std::optional<BoneId> parent, double x, double rotation) {
    Bone b;
    b.id = id;
    b.name = "bone " + std::to_string(id);
    b.parentId = parent;
    b.x = x;
    b.y = -3;
    b.rotation = rotation;
    b.scaleX = 1.5;
    b.scaleY = 0.75;
    return b;
}

// Values and curves fill their arrays from the front and the rest keep their defaults. Nothing
// checks the count, so a caller must not pass more than a Key holds.
Key numbers(std::initializer_list<double> values, std::initializer_list<KeyCurve> curves = {}) {
    Key k;
    std::size_t i = 0;
    for (double v : values) k.value.numbers[i++] = v;
    i = 0;
    for (const KeyCurve& c : curves) k.curves[i++] = c;
    return k;
}

// nullopt is a key's value in its own right: the key exists but names nothing, which differs from
// having no key.
Key named(std::optional<std::string> name) {
    Key k;
    k.value.name = std::move(name);
    return k;
}

// Every kind, keys at the ends of the int range, every curve, a bone id held
// twice, a bone whose parent is missing, a track of a bone that is not there
// and an empty one.
Tracks everyKindOfTrack() {
    Tracks tracks;
    Key stepped = numbers({10});
    stepped.setCurve(KeyCurve::stepped());
    // Neighbouring keys lie at most 2147483643 frames apart, which a 32-bit int holds, though the
    // distance from the first key to the last would overflow it. The control values -0.5 and 1.5
    // let the rotation leave the range 20 to 30 between frames -5 and 0.
    tracks.set({TrackKind::BoneRotate, 5}, {{INT_MIN, stepped},
                                            {-5, numbers({20}, {KeyCurve::bezier(0.3, -0.5, 0.7, 1.5)})},
                                            {0, numbers({30})},
                                            {7, numbers({-45}, {KeyCurve::bezier(0.42, 0, 0.58, 1)})},
                                            {INT_MAX, numbers({90})}});
    tracks.set({TrackKind::BoneTranslate, 6},
               {{2, numbers({1, 2}, {KeyCurve::bezier(0.1, 0.8, 0.3, 1), KeyCurve{}})},
                {4, [] { Key k = numbers({5, -3}); k.setCurve(KeyCurve::stepped()); return k; }()},
                {9, numbers({0, 0})}});
    tracks.set({TrackKind::BoneScale, 9}, {{3, numbers({2, 0.5})}});
    tracks.set({TrackKind::BoneLength, 9}, {{1, numbers({70})}, {5, numbers({80})}});
    tracks.set({TrackKind::BoneRotate, 42}, {{0, numbers({1})}});
    tracks.set({TrackKind::BoneRotate, 9}, {});
    tracks.set({TrackKind::SlotAttachment, 1}, {{2, named("b")}, {6, named(std::nullopt)}});
    tracks.set({TrackKind::SlotAttachment, 2}, {{-1, named("c")}});
    return tracks;
}

// The second slot gets no name here, so a name on it comes from its track. With the children
// listed first, bone 9 precedes bone 6 and the second slot is drawn first.
std::vector<Slot> twoSlots() {
    Slot a;
    a.id = 1;
    a.boneId = 6;
    a.attachmentName = "a";
    Slot b;
    b.id = 2;
    b.boneId = 9;
    return {a, b};
}

// Forwards, backwards, in jumps, repeated, and at the ends of the int range.
std::vector<int> framesInEveryOrder() {
    std::vector<int> frames;
    for (int f = -8; f <= 12; ++f) frames.push_back(f);
    for (int f = 12; f >= -8; --f) frames.push_back(f);
    // INT_MIN + 1 and INT_MAX - 1 fall just inside the outermost rotation keys, and the doubled 4
    // asks for the same frame twice running.
    for (int f : {INT_MIN, INT_MIN + 1, INT_MAX, INT_MAX - 1, 0, 4, 4, 3, 100, -100, 7, 6, 8, INT_MIN, 2})
        frames.push_back(f);
    return frames;
}

TEST(PoseCache, FrameAfterFrameEqualsEachTrackSampledAlone) {
    struct Case {
        const char* name;
        std::vector<Bone> bones;
    };
    // Bones on a parent cycle keep the world values they came with. The reference starts from
    // fresh setup bones at each frame, so the kept pose must not show values left over from an
    // earlier one.
    const std::vector<Case> cases{
        {"parents before children",
         {bone(5, {}, 10, 30), bone(6, 5, 40, -20), bone(9, 6, 25, 15), bone(6, 9, 5, 5), bone(7, 42, 3, 1)}},
        {"children before parents", {bone(9, 6, 25, 15), bone(6, 5, 40, -20), bone(5, {}, 10, 30)}},
        {"a cycle", {bone(5, 6, 10, 30), bone(6, 5, 40, -20), bone(9, 6, 25, 15)}},
        {"a bone its own parent", {bone(5, {}, 10, 30), bone(9, 9, 25, 15), bone(6, 5, 40, -20)}},
    };
    const Tracks tracks = everyKindOfTrack();
    const std::vector<Slot> slots = twoSlots();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Pose and cache outlive the frame loop, so leftovers of one frame can reach the next, but
        // each case starts with new ones because its bones differ.
        Pose pose;
        PoseCache cache;
        for (const int frame : framesInEveryOrder()) {
            SCOPED_TRACE("frame " + std::to_string(frame));
            computePose(c.bones, slots, &tracks, frame, pose, &cache);
            expectSamePose(pose, referencePose(c.bones, slots, tracks, frame));
        }
    }
}

TEST(PoseCache, EditsOfTheTracksBetweenFramesAreSeen) {
    const std::vector<Bone> bones{bone(5, {}, 10, 30), bone(6, 5, 40, -20), bone(9, 6, 25, 15)};
    const std::vector<Slot> slots = twoSlots();
    Tracks tracks = everyKindOfTrack();
    Pose pose;
    PoseCache cache;
    // Everything is captured by reference: each call sees the latest edit through the same Tracks
    // address and reuses the same pose and cache.
    const auto check = [&](int frame) {
        computePose(bones, slots, &tracks, frame, pose, &cache);
        expectSamePose(pose, referencePose(bones, slots, tracks, frame));
    };
    check(3);
    // The same set edited in place, at the frame just posed.
    tracks.set({TrackKind::BoneTranslate, 6}, {{0, numbers({-7, 8})}, {6, numbers({7, -8})}});
    check(3);
    // An empty track given keys, and a keyed one emptied.
    tracks.set({TrackKind::BoneRotate, 9}, {{0, numbers({5})}, {8, numbers({50})}});
    check(3);
    // With its keys gone, bone 9 has to return to its setup scale of 1.5 by 0.75.
    tracks.set({TrackKind::BoneScale, 9}, {});
    check(4);
    tracks.erase({TrackKind::BoneRotate, 5});
    check(3);
    // Another set assigned over it, and one edited after being copied.
    const Tracks other = everyKindOfTrack();
    tracks = other;
    check(3);
    Tracks copy = tracks;
    copy.set({TrackKind::BoneScale, 9}, {{3, numbers({-1, 3})}});
    tracks = copy;
    check(3);
    // Moved from: left empty, so the setup pose.
    Tracks taken = std::move(tracks);
    EXPECT_TRUE(tracks.empty());
    check(3);
    // The cache last posed the emptied set, so the returning keys must be sampled again.
    tracks = std::move(taken);
    check(4);
}

TEST(PoseCache, ThePlacesAndDrawOrderFollowTheBonesAndSlotsOnceInvalidated) {
    std::vector<Bone> bones{bone(5, {}, 10, 30), bone(6, 5, 40, -20), bone(9, 6, 25, 15)};
    std::vector<Slot> slots = twoSlots();
    const Tracks tracks = everyKindOfTrack();
    Pose pose;
    PoseCache cache;
    computePose(bones, slots, &tracks, 3, pose, &cache);
    expectSamePose(pose, referencePose(bones, slots, tracks, 3));
    // The slots swap bones and the bones their order and a parent.
    slots[0].boneId = 9;
    slots[1].boneId = 5;
    std::swap(bones[0], bones[2]);
    // This is bone 6, now a root listed after its child 9. The draw order goes from {0, 1}, {1, 2}
    // to {0, 0}, {1, 2}.
    bones[1].parentId = std::nullopt;
    // Tracks and frame are the same as in the last call, so neither reveals the changed bones and
    // slots; the cache has to be told before the next computePose.
    cache.invalidate();
    for (const int frame : {3, 4, 9}) {
        computePose(bones, slots, &tracks, frame, pose, &cache);
        expectSamePose(pose, referencePose(bones, slots, tracks, frame));
    }
}

// Equal stamps mean equal tracks, but different stamps do not prove different content. A copy
// shares its source's stamp until one of them is edited.
TEST(PoseCache, EqualStampsOnlyForTheSameTracks) {
    Tracks a = everyKindOfTrack();
    const Tracks copy = a;
    EXPECT_NE(a.stamp(), 0u);
    EXPECT_EQ(copy.stamp(), a.stamp());
    Tracks edited = a;
    edited.set({TrackKind::BoneRotate, 5}, {});
    EXPECT_NE(edited.stamp(), a.stamp());
    Tracks other = everyKindOfTrack();
    EXPECT_NE(other.stamp(), a.stamp()) << "equal content built apart is not known to be the same";
    const std::uint64_t before = a.stamp();
    a.erase({TrackKind::BoneRotate, 12345});
    EXPECT_EQ(a.stamp(), before) << "erasing nothing changes nothing";
    // A move carries the stamp along with the keys and leaves the source at 0, the stamp of a
    // default-constructed set.
    const Tracks moved = std::move(a);
    EXPECT_EQ(moved.stamp(), before);
    EXPECT_EQ(a.stamp(), 0u);
    EXPECT_EQ(Tracks().stamp(), 0u);
}

}  // namespace
}  // namespace rigwell
