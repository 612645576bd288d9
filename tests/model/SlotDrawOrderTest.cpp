// A draw-order key on the setup order: the listed slots take the places the
// listed slots hold, in the key's order; the others keep theirs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/Pose.h"
#include "model/TrackKinds.h"

using namespace rigwell;

namespace {

// Slots a..e on bone 1, and f on a bone that does not exist (not drawn).
std::vector<Slot> slotsOf(const std::string& names) {
    std::vector<Slot> slots;
    for (const char name : names) {
        Slot s;
        s.id = name - 'a' + 1;
        s.name = std::string(1, name);
        s.boneId = name == 'f' ? 99 : 1;
        slots.push_back(s);
    }
    return slots;
}

std::string drawn(const Pose& pose) {
    std::string names;
    for (const DrawnSlot& d : pose.drawOrder) names += pose.slots[d.slot].name;
    return names;
}

}  // namespace

TEST(SlotDrawOrder, KeysMoveTheListedSlotsAmongTheirOwnPlaces) {
    struct Case {
        const char* name;
        std::vector<double> key;  // slot ids, back to front
        const char* order;
    };
    const Case cases[] = {
        {"every slot, reversed", {5, 4, 3, 2, 1}, "edcba"},
        {"two slots swap their places", {4, 2}, "adcbe"},
        {"three slots rotate among theirs", {5, 1, 3}, "ebadc"},
        {"one slot alone stays", {3}, "abcde"},
        {"ids of no slot or of an undrawn one are passed over", {42, 6, 5, 1}, "ebcda"},
        {"a slot listed twice counts once", {2, 1, 2}, "bacde"},
        {"an empty key is the setup order", {}, "abcde"},
    };
    Bone bone;
    bone.id = 1;
    const std::vector<Bone> bones{bone};
    const std::vector<Slot> slots = slotsOf("abcdef");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Key key;
        key.value.more = std::make_shared<KeyMore>(KeyMore{c.key, {}});
        Tracks tracks;
        tracks.set({TrackKind::DrawOrder, 0}, {{4, key}});
        EXPECT_EQ(drawn(computePose(bones, slots, &tracks, 3)), "abcde");  // before the key: setup
        EXPECT_EQ(drawn(computePose(bones, slots, &tracks, 4)), c.order);
        EXPECT_EQ(drawn(computePose(bones, slots, &tracks, 400)), c.order);  // held
    }
}

TEST(SlotDrawOrder, TheSlotsOwnSetupOrderIsWhereKeysStartAndFramesFollowInTurn) {
    Bone bone;
    bone.id = 1;
    std::vector<Slot> slots = slotsOf("abcd");
    // Their own order: c a d b; a slot without a place goes in front.
    slots[2].drawIndex = 0;
    slots[0].drawIndex = 1;
    slots[3].drawIndex = 2;
    const Pose setup = computePose({bone}, slots, nullptr, 0);
    EXPECT_EQ(drawn(setup), "cadb");
    Key swap, back;
    swap.value.more = std::make_shared<KeyMore>(KeyMore{{2, 3}, {}});  // b behind c
    back.value.more = std::make_shared<KeyMore>(KeyMore{{3, 1, 4, 2}, {}});
    Tracks tracks;
    tracks.set({TrackKind::DrawOrder, 0}, {{2, swap}, {5, back}});
    // One cache frame after frame, forwards and backwards, as playback and scrubbing pose.
    Pose pose;
    PoseCache cache;
    const std::vector<std::pair<int, std::string>> frames{{0, "cadb"}, {2, "badc"}, {4, "badc"}, {5, "cadb"},
                                                          {3, "badc"}, {1, "cadb"}, {6, "cadb"}};
    for (const auto& [frame, order] : frames) {
        computePose({bone}, slots, &tracks, frame, pose, &cache);
        EXPECT_EQ(drawn(pose), order) << "frame " << frame;
        for (std::size_t i = 0; i < pose.drawOrder.size(); ++i)
            EXPECT_EQ(pose.slots[pose.drawOrder[i].slot].drawIndex, static_cast<int>(i));
    }
}
