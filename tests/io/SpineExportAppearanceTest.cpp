// The slot looks and timelines of skeleton.json as the 4.1 loader needs them,
// where the runtime would otherwise read a wrong value without a word: an
// alpha key without its value, two-colour keys on a slot without a dark
// colour, curves short of 4 numbers per channel, offsets out of setup order.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "io/SpineExportSkeleton.h"
#include "model/TrackKinds.h"

using namespace rigwell;
using nlohmann::json;

namespace {

Key colors(std::initializer_list<double> values, KeyCurve curve = {}) {
    Key k;
    int i = 0;
    for (double v : values) k.value.set(i++, v);
    k.setCurve(curve);
    return k;
}

json exported(const std::vector<Slot>& slots, const Tracks& tracks) {
    Bone root;
    root.name = "root";
    Animation animation;
    animation.name = "look";
    animation.duration = 30;
    animation.tracks = tracks;
    return json::parse(buildSkeletonJson({root}, {}, slots, {}, {animation}, 30));
}

}  // namespace

TEST(SpineExportAppearance, TimelinesCarryEveryValueAndFourCurveNumbersPerChannel) {
    std::vector<Slot> slots;
    for (SlotId id : {1, 2, 3, 4, 5}) {
        Slot s;
        s.id = id;
        s.name = "s" + std::to_string(id);
        slots.push_back(s);
    }
    const KeyCurve ease = KeyCurve::bezier(0.25, 0, 0.75, 1);
    struct Case {
        TrackKind kind;
        SlotId slot;
        Key first, last;
        const char* timeline;
        std::size_t curveNumbers;
    };
    const Case cases[] = {
        {TrackKind::SlotColor, 1, colors({1, 0, 0, 1}, ease), colors({0, 1, 0, 0}), "rgba", 16},
        {TrackKind::SlotRgb, 2, colors({1, 0, 0}, ease), colors({0, 1, 0}), "rgb", 12},
        {TrackKind::SlotAlpha, 3, colors({0}, ease), colors({0}), "alpha", 4},
        {TrackKind::SlotTwoColor, 4, colors({1, 1, 1, 1, 0, 0, 0}, ease), colors({0, 0, 0, 1, 1, 1, 1}), "rgba2", 28},
        {TrackKind::SlotTwoColorRgb, 5, colors({1, 1, 1, 0, 0, 0}, ease), colors({0, 0, 0, 1, 1, 1}), "rgb2", 24},
    };
    Tracks tracks;
    for (const Case& c : cases) tracks.set({c.kind, c.slot}, {{3, c.first}, {15, c.last}});
    const json skeleton = exported(slots, tracks);
    const json& animated = skeleton["animations"]["look"]["slots"];
    for (const Case& c : cases) {
        const std::string word = c.timeline;
        SCOPED_TRACE(word);
        const json& keys = animated["s" + std::to_string(c.slot)][word];
        ASSERT_EQ(keys.size(), 2u);
        EXPECT_DOUBLE_EQ(keys[0]["time"].get<double>(), 0.1);
        EXPECT_EQ(keys[0]["curve"].size(), c.curveNumbers);
        if (c.kind == TrackKind::SlotAlpha) {
            // A missing value is read as 0, so every key says its own.
            EXPECT_EQ(keys[0]["value"], 0);
            EXPECT_EQ(keys[1]["value"], 0);
        }
    }
    EXPECT_EQ(animated["s1"]["rgba"][1]["color"], "00ff0000");
    EXPECT_EQ(animated["s4"]["rgba2"][0]["light"], "ffffffff");
    EXPECT_EQ(animated["s4"]["rgba2"][1]["dark"], "ffffff");
    EXPECT_EQ(animated["s5"]["rgb2"][1]["light"], "000000");
    // Two-colour keys on slots with no dark colour of their own: a black one, so the runtime has one to set.
    EXPECT_EQ(skeleton["slots"][3]["dark"], "000000");
    EXPECT_EQ(skeleton["slots"][4]["dark"], "000000");
    EXPECT_FALSE(skeleton["slots"][0].contains("dark"));
}

TEST(SpineExportAppearance, SetupLooksAndDrawOrderOffsetsInSetupOrder) {
    std::vector<Slot> slots;
    for (SlotId id : {1, 2, 3, 4}) {
        Slot s;
        s.id = id;
        s.name = std::string(1, static_cast<char>('a' + id - 1));
        slots.push_back(s);
    }
    slots[0].tint = Rgba{1, 0, 0, 0.5};
    slots[1].dark = Rgba{0, 0, 1, 1};
    slots[2].blend = BlendMode::Screen;
    // Their own setup order: d, c, b, a.
    for (std::size_t i = 0; i < 4; ++i) slots[i].drawIndex = static_cast<int>(3 - i);
    Key reversed, partial, setup;
    reversed.value.more = std::make_shared<KeyMore>(KeyMore{{1, 2, 3, 4}, {}});
    partial.value.more = std::make_shared<KeyMore>(KeyMore{{1, 4}, {}});
    setup.value.more = std::make_shared<KeyMore>(KeyMore{{4, 3, 2, 1}, {}});
    Tracks tracks;
    tracks.set({TrackKind::DrawOrder, 0}, {{0, reversed}, {6, partial}, {12, setup}});
    const json skeleton = exported(slots, tracks);

    std::vector<std::string> names;
    for (const json& slot : skeleton["slots"]) names.push_back(slot["name"]);
    EXPECT_EQ(names, (std::vector<std::string>{"d", "c", "b", "a"}));
    EXPECT_EQ(skeleton["slots"][3]["color"], "ff000080");
    EXPECT_EQ(skeleton["slots"][2]["dark"], "0000ff");
    EXPECT_EQ(skeleton["slots"][1]["blend"], "screen");
    EXPECT_FALSE(skeleton["slots"][0].contains("color") || skeleton["slots"][0].contains("blend"));

    const json& keys = skeleton["animations"]["look"]["drawOrder"];
    ASSERT_EQ(keys.size(), 3u);
    // a b c d from d c b a: every slot moves, listed in setup order.
    EXPECT_EQ(keys[0]["offsets"], json::parse(R"([{"slot": "d", "offset": 3}, {"slot": "c", "offset": 1},
                                                 {"slot": "b", "offset": -1}, {"slot": "a", "offset": -3}])"));
    // a and d swap the places they hold: a to the back, d to the front.
    EXPECT_EQ(keys[1]["offsets"], json::parse(R"([{"slot": "d", "offset": 3}, {"slot": "a", "offset": -3}])"));
    // The setup order again: no offsets.
    EXPECT_FALSE(keys[2].contains("offsets"));
    EXPECT_DOUBLE_EQ(keys[1]["time"].get<double>(), 0.2);
}
