// How slots look, their own draw order, and colour and draw-order tracks in
// the project file: they round-trip through 1.3, a project without them is
// written as before, and bad members are refused with the member named.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "io/ProjectFile.h"
#include "model/SlotLookEditing.h"
#include "model/Stores.h"
#include "model/TrackKinds.h"

using namespace rigwell;
using nlohmann::json;

namespace {

// Google Test's ASSERT macros need a void function, so a refused file is reported with EXPECT and
// an empty document is returned. The caller then fails on its comparisons instead of taking the
// value of a failed result.
ProjectDocument read(const std::string& text) {
    auto document = readProjectText(text);
    EXPECT_TRUE(document) << document.error();
    return document ? std::move(document).value() : ProjectDocument{};
}

// Three slots on one bone, added in the order a, b, c. That order is also their order in the
// file's "slots" array, whatever the draw order is.
struct Rig {
    Stores s;
    SlotId a = 0, b = 0, c = 0;
    Rig() {
        Bone hip;
        hip.name = "hip";
        const BoneId bone = s.skeleton.addBone(hip).id;
        a = s.slots.addSlot(bone, "a").id;
        b = s.slots.addSlot(bone, "b").id;
        c = s.slots.addSlot(bone, "c").id;
    }
};

// Values and curves are given by component, in order. A curve list shorter than the values leaves
// the remaining components with the curve they start with, as for the later keys below that pass
// none.
Key colors(std::initializer_list<double> values, std::initializer_list<KeyCurve> curves = {}) {
    Key k;
    int i = 0;
    for (double v : values) k.value.set(i++, v);
    i = 0;
    for (const KeyCurve& c : curves) k.setCurve(i++, c);
    return k;
}

}  // namespace

TEST(ProjectLook, SetupLooksAndTheirOwnOrderRoundTripAs13) {
    Rig r;
    SlotPatch look;
    // Colours are written as two hex digits per channel, so only multiples of 1/255 survive
    // exactly: 128/255 is 80, and the dark colour's 0.2 and 0.4 are 51 and 102, or 33 and 66. An
    // alpha of 0.5 would fall between two steps and fail the comparison after reopening.
    look.tint = Rgba{1, 0, 0, 128 / 255.0};
    look.dark = Rgba{0, 0.2, 0.4, 1};
    look.blend = BlendMode::Additive;
    r.s.slots.updateSlot(r.b, look);
    // The list runs by place, while the file stores each slot's own place: c is 0, a is 1 and b is
    // 2.
    r.s.slots.setDrawOrder({r.c, r.a, r.b});
    const std::string text = projectText(r.s);
    const json file = json::parse(text);
    EXPECT_EQ(file["version"], "1.3");
    const json& b = file["slots"][1];
    EXPECT_EQ(b["tint"], "ff000080");
    // The dark colour is written without alpha, so its alpha must be 1 above for the reopened slot
    // to be equal.
    EXPECT_EQ(b["dark"], "003366");
    EXPECT_EQ(b["blend"], "additive");
    EXPECT_EQ(b["drawIndex"], 2);
    // Defaults are left out: the first slot has only its place.
    EXPECT_FALSE(file["slots"][0].contains("tint") || file["slots"][0].contains("dark") ||
                 file["slots"][0].contains("blend"));
    EXPECT_EQ(file["slots"][0]["drawIndex"], 1);

    Stores reopened;
    loadProjectDocument(reopened, read(text), "/tmp/look.json");
    EXPECT_EQ(reopened.slots.state().slots, r.s.slots.state().slots);
    // The list is rebuilt from the separate drawIndex members and must match the one set above.
    EXPECT_EQ(shownDrawOrder(reopened), (std::vector<SlotId>{r.c, r.a, r.b}));
    EXPECT_EQ(projectText(reopened), text);
}

TEST(ProjectLook, ColourAndDrawOrderTracksRoundTripWithTheirCurves) {
    Rig r;
    const KeyCurve ease = KeyCurve::bezier(0.42, 0, 0.58, 1);
    // The y values lie outside 0 to 1, so a reader or writer that clamped them would be caught.
    const KeyCurve over = KeyCurve::bezier(0.3, -0.5, 0.7, 1.5);
    Tracks tracks;
    // Seven components: the light colour with alpha, then the dark one without. The odd curve is
    // on index 5, the dark green, whose value is 0.25, and the checks on "g2" and curve[5] below
    // both look at that component.
    tracks.set({TrackKind::SlotTwoColor, r.a},
               {{0, colors({1, 0.5, 0, 1, 0, 0.25, 1}, {ease, ease, ease, ease, ease, over, ease})},
                {10, colors({0, 0, 0, 0.5, 1, 1, 1})}});
    tracks.set({TrackKind::SlotAlpha, r.b}, {{3, colors({0.25}, {over})}, {9, colors({1})}});
    Key order;
    // The slot ids are kept as doubles in the key's extra list. There is nothing between two
    // orders to interpolate, hence the stepped curve, and the file holds only the id array with no
    // curve beside it.
    order.value.more = std::make_shared<KeyMore>(KeyMore{{double(r.c), double(r.a), double(r.b)}, {}});
    order.setCurve(KeyCurve::stepped());
    // The draw order belongs to no single slot, so its track is filed under id 0.
    tracks.set({TrackKind::DrawOrder, 0}, {{5, order}});
    r.s.animation.setAnimations({Animation{"look", 20, tracks}}, 0);

    const std::string text = projectText(r.s);
    const json file = json::parse(text);
    EXPECT_EQ(file["version"], "1.3");
    const json& animation = file["animations"][0];
    // In the nested braces, a pair that starts with a string becomes an object member and the list
    // of numbers an array, which gives {"5": [c, a, b]}.
    EXPECT_EQ(animation["drawOrder"], json({{"5", {r.c, r.a, r.b}}}));
    const json& first = animation["slots"][std::to_string(r.a)]["rgba2"]["0"];
    EXPECT_EQ(first["g2"], 0.25);
    // One curve per component where they differ: seven of them.
    ASSERT_TRUE(first["curve"].is_array());
    EXPECT_EQ(first["curve"].size(), 7u);
    EXPECT_EQ(first["curve"][5], json({0.3, -0.5, 0.7, 1.5}));

    Stores reopened;
    loadProjectDocument(reopened, read(text), "/tmp/look.json");
    EXPECT_TRUE(reopened.animation.state().tracks == tracks) << text;
    EXPECT_EQ(projectText(reopened), text);
}

TEST(ProjectLook, RefusesBadLooksAndDrawOrderKeysNamingTheMember) {
    // Wraps the given members in a small 1.3 file with one slot, so the message can only be about
    // those members. The helper below does the same for an animation.
    const auto slot = [](const std::string& members) {
        return R"({"version": "1.3", "animations": [{"name": "a"}], "slots": [{"id": 1, )" + members + "}]}";
    };
    const auto animation = [](const std::string& members) {
        return R"({"version": "1.3", "animations": [{"name": "a", )" + members + "}]}";
    };
    struct Case {
        std::string text;
        std::string message;
    };
    // Array elements are named by index and frame keys by their quoted name, so drawOrder["4"][1]
    // is the second id in the key at frame 4. Eight digits are refused for "dark" because it has
    // no alpha. The last case gives two curves where "rgb" needs three; the null among them is
    // allowed.
    const Case cases[] = {
        {slot(R"("tint": "ff00")"), "slots[0].tint: expected a colour \"rrggbbaa\", found \"ff00\""},
        {slot(R"("tint": "ff00zz80")"), "slots[0].tint: expected a colour \"rrggbbaa\", found \"ff00zz80\""},
        {slot(R"("tint": 7)"), "slots[0].tint: expected a colour \"rrggbbaa\", found a number"},
        {slot(R"("dark": "ff000080")"), "slots[0].dark: expected a colour \"rrggbb\", found \"ff000080\""},
        {slot(R"("blend": "overlay")"),
         "slots[0].blend: expected a blend mode (normal, additive, multiply or "
         "screen), found \"overlay\""},
        {slot(R"("drawIndex": -1)"),
         "slots[0].drawIndex: expected a place in "
         "the draw order, 0 or more, found -1"},
        {animation(R"("drawOrder": {"4": {"slot": 1}})"),
         "animations[0].drawOrder[\"4\"]: expected an array of slot ids for the "
         "drawOrder key, found an object"},
        {animation(R"("drawOrder": {"4": [1, "b"]})"),
         "animations[0].drawOrder[\"4\"][1]: expected a slot id, found text"},
        {animation(R"("slots": {"1": {"rgba2": {"0": {"r2": "red"}}}})"),
         "animations[0].slots[\"1\"].rgba2[\"0\"].r2: expected a number, found "
         "text"},
        {animation(R"("slots": {"1": {"rgb": {"0": {"r": 1, "curve": [[0, 0, 1, 1], null]}}}})"),
         "animations[0].slots[\"1\"].rgb[\"0\"].curve: expected \"stepped\", "
         "four finite numbers [x1, y1, x2, y2] or "
         "one curve (or null) per component, 3 in all, found 2 elements"},
    };
    for (const Case& c : cases) {
        const auto result = readProjectText(c.text);
        ASSERT_FALSE(result) << c.text;
        // The whole message is compared here, so a change of wording in the reader has to be made
        // in this table too.
        EXPECT_EQ(result.error(), c.message) << c.text;
    }
}
