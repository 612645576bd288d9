/*
 * Checks how animations travel between the stores and project text in versions 1.1, 1.2 and 1.3.
 * Helpers build animations from whole-pose keys, put them in fresh stores beside one bone and one
 * slot, and read texts back into documents. The tests then save, inspect the JSON, reopen it and
 * save again, expecting the same text. Others feed hand-written JSON to the reader and check the
 * error message, the loaded state or the resulting tracks. Saving moves each animation's earliest
 * key to frame 0, so frames in a saved file differ from those in the stores it came from.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "io/ProjectFile.h"
#include "model/AnimationEditing.h"
#include "model/BoneKeyTables.h"
#include "model/Stores.h"

using namespace rigwell;
using nlohmann::json;

namespace {

// RIGWELL_TEST_DATA must be set, as a std::string cannot be built from the null pointer getenv
// returns otherwise. Binary mode keeps the line endings as they are on disk. A file that does not
// open gives empty text.
std::string dataFile(const std::string& name) {
    std::ifstream in(std::string(std::getenv("RIGWELL_TEST_DATA")) + "/project/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A refused text is recorded as a failure with the reader's message, and the test goes on with an
// empty document.
ProjectDocument read(const std::string& text) {
    auto document = readProjectText(text);
    EXPECT_TRUE(document) << document.error();
    return document ? std::move(document).value() : ProjectDocument{};
}

// A project with one bone, a slot, and the given animations.
void loadAnimations(Stores& stores, std::vector<Animation> animations) {
    Bone bone;
    bone.name = "hip";
    stores.skeleton.addBone(bone);
    // The animations below key bone 0 and slot 1, the ids that the first bone and the first slot
    // get in fresh stores.
    stores.slots.addSlot(0, "eye");
    stores.skeleton.saveSetupPose();
    stores.animation.setAnimations(std::move(animations), 0);
}

Animation animation(std::string name, KeyCurve curve = {}, SlotKeyTable slotKeys = {}) {
    Animation a;
    a.name = std::move(name);
    KeyframeTable keyframes;
    // Only the key at frame 4 carries the given curve; the one at 10 has the default. Starting at
    // 4 rather than 0 makes the shift done on saving visible.
    keyframes.set(0, {{4, Keyframe(BonePose{1, 2, 3, 1, 1}, std::nullopt, curve)}, {10, Keyframe(BonePose{})}});
    a.tracks = tracksFromTables(keyframes, slotKeys);
    return a;
}

// The animation with one more rotate key, at a frame no other property is keyed on.
Animation rotatedAlone(Animation a) {
    // The track is copied, changed and set back. It must already exist, which holds for what
    // animation() returns, since its whole-pose keys include rotation. Frame 7 lies between the
    // keys at 4 and 10, so rotation is the one property keyed there.
    TrackKeys rotate = *a.tracks.find({TrackKind::BoneRotate, 0});
    Key key;
    key.value.numbers[0] = 45;
    rotate.emplace(7, key);
    a.tracks.set({TrackKind::BoneRotate, 0}, std::move(rotate));
    return a;
}

}  // namespace

TEST(ProjectAnimations, AVersion11FileRoundTripsByteForByte) {
    Stores first;
    loadProjectDocument(first, read(dataFile("rig.json")), "/tmp/rig.json");
    // The comparison below is between two saves, not with the bytes of rig.json, so that file's
    // own layout does not matter.
    const std::string text = projectText(first);  // the canonical text, cached world values refreshed
    ASSERT_NE(text.find("\"version\": \"1.1\""), std::string::npos);
    Stores stores;
    loadProjectDocument(stores, read(text), "/tmp/rig.json");
    EXPECT_EQ(projectText(stores), text);
}

TEST(ProjectAnimations, WritesVersion11OnlyForOnePlainAnimationNamedAnimation) {
    struct Case {
        const char* what;
        std::vector<Animation> animations;
        const char* version;
    };
    // The version written is the lowest that can hold the content. 1.1 has a single animation and
    // no place for its name, so another name, a second animation, a curve or a slot key needs 1.2.
    // A frame where only some properties are keyed needs 1.3, and one such animation raises the
    // whole file, as the last row shows.
    const Case cases[] = {
        {"one plain animation", {animation("animation")}, "1.1"},
        {"another name", {animation("walk")}, "1.2"},
        {"two animations", {animation("animation"), animation("walk")}, "1.2"},
        {"a stepped key", {animation("animation", KeyCurve::stepped())}, "1.2"},
        {"a Bezier key", {animation("animation", KeyCurve::bezier(0.1, -2, 0.9, 3))}, "1.2"},
        {"a slot key", {animation("animation", {}, {{1, {{5, "open"}}}})}, "1.2"},
        {"a property keyed alone", {rotatedAlone(animation("animation"))}, "1.3"},
        {"a property keyed alone in a second animation", {animation("animation"), rotatedAlone(animation("walk"))}, "1.3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Stores stores;
        loadAnimations(stores, c.animations);
        const std::string text = projectText(stores);
        const json file = json::parse(text);
        EXPECT_EQ(file["version"], c.version);
        EXPECT_EQ(file.contains("animations"), std::string(c.version) != "1.1");
        EXPECT_EQ(file.contains("keyframes"), std::string(c.version) == "1.1");
        EXPECT_EQ(file.contains("duration"), std::string(c.version) == "1.1");

        Stores reopened;
        loadProjectDocument(reopened, read(text), "/tmp/p.json");
        // The first save already put the earliest key at 0, so the second has nothing to move and
        // must give the same text.
        EXPECT_EQ(projectText(reopened), text);
        // Saving moved each animation's earliest key (frame 4) to frame 0.
        const auto reopenedList = allAnimations(reopened.animation.state());
        // Stops here on a mismatch, because the loop indexes both lists by the same number.
        ASSERT_EQ(reopenedList.size(), c.animations.size());
        for (std::size_t i = 0; i < reopenedList.size(); ++i) {
            EXPECT_EQ(reopenedList[i].name, c.animations[i].name);
            // Frame 0 in the reopened file is frame 4 in the source. All pose properties are keyed
            // at that frame in every case, so a whole key is there to dereference.
            EXPECT_EQ(wholeBoneKey(reopenedList[i].tracks, 0, 0)->curve, wholeBoneKey(c.animations[i].tracks, 0, 4)->curve);
        }
    }
}

TEST(ProjectAnimations, Version12LayoutAndEachAnimationMovedToFrameZeroWithItsSlotKeys) {
    Stores stores;
    // walk has slot keys at 2 and 7 and bone keys at 4 and 10. Moved by 2, they become 0 and 5,
    // and 2 and 8.
    Animation walk = animation("walk", KeyCurve::bezier(0.25, 0.1, 0.25, 1), {{1, {{2, "open"}, {7, std::nullopt}}}});
    Animation idle = animation("idle", KeyCurve::stepped());
    loadAnimations(stores, {walk, idle});
    const json file = json::parse(projectText(stores));
    ASSERT_EQ(file["animations"].size(), 2u);
    const json& first = file["animations"][0];
    EXPECT_EQ(first["name"], "walk");
    // walk's earliest key is the slot key at 2: everything moves by 2.
    EXPECT_EQ(first["keyframes"]["0"]["2"]["curve"], json({0.25, 0.1, 0.25, 1}));
    // Frame 8 is walk's key from frame 10, which has the default curve; the member is left out
    // rather than written with a default.
    EXPECT_FALSE(first["keyframes"]["0"]["8"].contains("curve"));
    EXPECT_EQ(first["slotKeys"], json({{"1", {{"0", "open"}, {"5", nullptr}}}}));
    // idle moves by its own earliest key, 4.
    EXPECT_EQ(file["animations"][1]["keyframes"]["0"]["0"]["curve"], "stepped");
    // An animation without slot keys still writes the member, as an empty object.
    EXPECT_EQ(file["animations"][1]["slotKeys"], json::object());
    // The list stands where keyframes stands in 1.1; a curve follows the key's other members.
    const std::string text = projectText(stores);
    EXPECT_LT(text.find("\"attachments\""), text.find("\"animations\""));
    EXPECT_LT(text.find("\"animations\""), text.find("\"fps\""));
    // Smaller than npos means the text was found. The twelve spaces are six levels of two: list,
    // animation, keyframes, bone, frame and the key's members.
    EXPECT_LT(text.find("\"scaleY\": 1,\n            \"curve\""), std::string::npos);
}

TEST(ProjectAnimations, RefusesBadVersion12FilesNamingTheMember) {
    const auto file = [](const std::string& animations) {
        return R"({"version": "1.2", "animations": )" + animations + "}";
    };
    // Deliberately left open after the curve member; withCurve supplies the value and the closing
    // braces.
    const std::string key = R"({"x": 0, "y": 0, "rotation": 0, "scaleX": 1, "scaleY": 1, "curve": )";
    // The bad curve sits in the second animation, on bone 3 at frame 12, so a message is right
    // only if it carries all three parts of the path.
    const auto withCurve = [&](const std::string& curve) {
        return file(R"([{"name": "a", "duration": 5, "keyframes": {}}, {"name": "b", "duration": 5, "keyframes": {"3": {"12": )" +
                    key + curve + "}}}}]");
    };
    struct Case {
        std::string text;
        const char* message;
    };
    // Expected messages are complete, path included. A missing list and an empty one are told
    // apart, and so are a curve of the wrong kind and one of the wrong length. Of a curve's four
    // numbers, the first and third must lie from 0 to 1; the second and fourth may go outside, as
    // the Bezier case with -2 and 3 above does.
    const Case cases[] = {
        {R"({"version": "1.2"})", "animations: expected a non-empty array of animations, found nothing"},
        {file("{}"), "animations: expected an array, found an object"},
        {file("[]"), "animations: expected a non-empty array of animations, found an empty array"},
        {file(R"([{"name": ""}])"), "animations[0].name: expected a non-empty name, found empty text"},
        {file(R"([{"duration": 3}])"), "animations[0].name: expected a non-empty name, found nothing"},
        {file(R"([{"name": "a"}, {"name": "a"}])"),
         "animations[1].name: expected a name no other animation has, found \"a\", the name of animations[0]"},
        {withCurve("\"smooth\""),
         "animations[1].keyframes[\"3\"][\"12\"].curve: expected \"stepped\" or four finite numbers [x1, y1, x2, y2], found \"smooth\""},
        {withCurve("[0, 1, 1]"),
         "animations[1].keyframes[\"3\"][\"12\"].curve: expected \"stepped\" or four finite numbers [x1, y1, x2, y2], found 3 elements"},
        {withCurve("[0, \"1\", 1, 1]"), "animations[1].keyframes[\"3\"][\"12\"].curve[1]: expected a number, found text"},
        {withCurve("[1.5, 0, 1, 1]"), "animations[1].keyframes[\"3\"][\"12\"].curve[0]: expected a number from 0 to 1, found 1.5"},
        {withCurve("[0, 0, -0.1, 1]"), "animations[1].keyframes[\"3\"][\"12\"].curve[2]: expected a number from 0 to 1, found -0.1"},
        {withCurve("{}"),
         "animations[1].keyframes[\"3\"][\"12\"].curve: expected \"stepped\" or four finite numbers [x1, y1, x2, y2], found an object"},
        {file(R"([{"name": "a", "slotKeys": {"2": {"4": 7}}}])"),
         "animations[0].slotKeys[\"2\"][\"4\"]: expected an attachment name or null, found a number"},
        {file(R"([{"name": "a", "slotKeys": {"x": {}}}])"),
         "animations[0].slotKeys.x: expected a slot id as the member name, found \"x\""},
        {file(R"([{"name": "a", "duration": 0}])"), "animations[0].duration: expected a whole number from 1 to 100000, found 0"},
        // No longer than the editor's timeline goes: exports of it would run for days.
        {file(R"([{"name": "a", "duration": 1}, {"name": "b", "duration": 100001}])"),
         "animations[1].duration: expected a whole number from 1 to 100000, found 100001"},
    };
    for (const Case& c : cases) {
        const auto result = readProjectText(c.text);
        // Must stop the test, since the next line reads an error that exists only when reading
        // failed.
        ASSERT_FALSE(result) << c.text;
        EXPECT_EQ(result.error(), c.message) << c.text;
    }
}

TEST(ProjectAnimations, OpeningShowsTheFirstAnimationWithItsEasesAndSwaps) {
    const std::string text = R"({"version": "1.2", "bones": [{"id": 0, "name": "hip"}],
      "animations": [
        {"name": "walk", "duration": 12, "keyframes": {"0": {"0": {"x": 0, "curve": [0.5, 0, 0.5, 1]}, "10": {"x": 100}}},
         "slotKeys": {"1": {"3": "open", "6": null}}},
        {"name": "run", "duration": 8, "keyframes": {}, "slotKeys": {}}]})";
    Stores stores;
    loadProjectDocument(stores, read(text), "/tmp/w.json");
    const auto& a = stores.animation.state();
    EXPECT_EQ(a.current, 0);
    EXPECT_EQ(a.duration, 12);
    ASSERT_EQ(a.animations.size(), 2u);
    EXPECT_EQ(a.animations[1].name, "run");
    EXPECT_EQ(wholeBoneKey(a.tracks, 0, 0)->curve, KeyCurve::bezier(0.5, 0, 0.5, 1));
    // at() throws if the key at 6 was dropped, so this tells a key that clears the attachment from
    // no key at all.
    EXPECT_EQ(slotAttachmentKeys(a.tracks, 1)->at(6).value.name, std::nullopt);
    // The state's duration and tracks belong to the current animation, so switching must replace
    // both: 12 frames become 8, and walk's keys give way to run's empty set.
    switchAnimation(stores, 1);
    EXPECT_EQ(stores.animation.state().duration, 8);
    EXPECT_TRUE(stores.animation.state().tracks.empty());
}

// Members come in name order, which is not number order ("10" before "9"):
// a 1.2 animation's tracks and a 1.1 file's records come out as the keys
// they name, whatever the order in the text.
TEST(ProjectAnimations, KeysReadInNumberOrderWhateverTheTextOrder) {
    // Bones stand as 10, 2, 7 and the first bone's frames as 10, 9, 100, which is neither number
    // order nor name order. Some keys leave out y, x or the scales to bring in defaults.
    const std::string records = R"({
        "10": {"10": {"x": 1, "y": 2, "rotation": 3, "scaleX": 1, "scaleY": 1, "length": 40},
               "9": {"x": 4, "rotation": 5, "curve": "stepped"},
               "100": {"x": 6, "rotation": 7, "curve": [0.25, 0.1, 0.25, 1]}},
        "2": {"0": {"x": 8, "rotation": 9}, "20": {"y": -1, "rotation": 10, "length": 12}},
        "7": {}
    })";
    KeyframeTable expected;
    // Members missing from the text come out as 0 for y and 1 for the scales, and a missing length
    // stays unset.
    expected.set(10, {{9, Keyframe(BonePose{4, 0, 5, 1, 1}, std::nullopt, KeyCurve::stepped())},
                      {10, Keyframe(BonePose{1, 2, 3, 1, 1}, 40.0)},
                      {100, Keyframe(BonePose{6, 0, 7, 1, 1}, std::nullopt, KeyCurve::bezier(0.25, 0.1, 0.25, 1))}});
    expected.set(2, {{0, Keyframe(BonePose{8, 0, 9, 1, 1})}, {20, Keyframe(BonePose{0, -1, 10, 1, 1}, 12.0)}});
    // Bone 7 has no keys but does have an entry, and the entry must survive reading.
    expected.set(7, {});
    const SlotKeyTable swaps = {{3, {{4, "open"}, {12, std::nullopt}}}, {11, {{0, "shut"}}}};
    const std::string slotKeys = R"({"11": {"0": "shut"}, "3": {"12": null, "4": "open"}})";

    // The same records are read once inside a 1.2 animation and once as 1.1 top-level keyframes,
    // so both forms must agree on the same expected table.
    const ProjectDocument twoAnimations = read(R"({"version": "1.2", "animations": [{"name": "a", "keyframes": )" +
                                               records + R"(, "slotKeys": )" + slotKeys +
                                               R"(}, {"name": "b", "keyframes": {}}]})");
    ASSERT_TRUE(twoAnimations.animations);
    ASSERT_EQ(twoAnimations.animations->size(), 2u);
    EXPECT_EQ(twoAnimations.animations->at(0).tracks, tracksFromTables(expected, swaps));
    EXPECT_TRUE(twoAnimations.animations->at(1).tracks.empty());

    const ProjectDocument single = read(R"({"version": "1.1", "keyframes": )" + records + "}");
    ASSERT_TRUE(single.keyframes);
    EXPECT_EQ(*single.keyframes, expected);
}
