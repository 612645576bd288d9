// A bone's inheritance mode and shear in the project file: written only where
// they differ from the Rigwell rule's unsheared bone (the file is then 1.3),
// read back to the same skeleton and keys, and refused with the member named.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "io/ProjectFile.h"
#include "model/BoneWorld.h"
#include "model/Stores.h"

using namespace rigwell;
using nlohmann::json;

namespace {

// Checks the project file's treatment of bone inheritance and shear by going through text: stores
// are filled, projectText writes them, and the result is either parsed as JSON to check its
// members or read back into fresh stores. The refusal test starts from hand-written JSON and looks
// only at the error returned by readProjectText. This helper reports a failed read without
// stopping the test and hands back an empty document, so the comparisons that follow fail too.
ProjectDocument read(const std::string& text) {
    auto document = readProjectText(text);
    EXPECT_TRUE(document) << document.error();
    return document ? std::move(document).value() : ProjectDocument{};
}

// One bone in each mode, some sheared, and a shear track beside whole records.
void buildProject(Stores& s) {
    // The order of inheritWords() fixes the bone ids that the round-trip test relies on: 1 is
    // normal, 2 is onlyTranslation and 5 is noScaleOrReflection.
    for (const std::string_view word : inheritWords()) {
        Bone bone;
        bone.name = std::string(word);
        // The store is empty only on the first pass, so the first bone becomes the root and the
        // other five hang from bone 0.
        bone.parentId = s.skeleton.state().bones.empty() ? std::nullopt : std::optional<BoneId>(0);
        bone.inherit = *inheritByWord(word);
        bone.x = 10;
        s.skeleton.addBone(bone);
    }
    BonePatch shear;
    shear.shearX = 12.5;
    s.skeleton.updateBone(2, shear);
    // The patch is cleared before reuse, otherwise bone 0 would also take the 12.5 meant for bone
    // 2 and the check that it has no shearX would fail.
    shear = {};
    shear.shearY = -30;
    s.skeleton.updateBone(0, shear);
    Tracks tracks;
    Key key;
    // A shear key holds x then y, so this one is written as "x": 4, "y": -6.
    key.value.numbers = {4, -6};
    key.setCurve(KeyCurve::bezier(0.25, 0, 0.75, 1));
    Key later;
    later.value.numbers = {-2, 8};
    tracks.set({TrackKind::BoneShear, 3}, {{0, key}, {12, later}});
    Key turn;
    turn.value.numbers = {45};
    tracks.set({TrackKind::BoneRotate, 3}, {{12, turn}});
    s.animation.setAnimations({Animation{"animation", 20, tracks}}, 0);
}

TEST(ProjectTransformModel, ModesAndShearRoundTripThroughVersion13) {
    Stores s;
    buildProject(s);
    const std::string text = projectText(s);
    const json file = json::parse(text);
    EXPECT_EQ(file["version"], "1.3");
    const json& bones = file["bones"];
    ASSERT_EQ(bones.size(), 6u);
    // The Rigwell rule and zero shear are left out; the rest are written as words and numbers.
    EXPECT_FALSE(bones[0].contains("inherit"));
    // Bone 0 keeps the Rigwell mode, so this shows that shear is written without an inherit member
    // beside it.
    EXPECT_EQ(bones[0]["shearY"], -30);
    EXPECT_FALSE(bones[0].contains("shearX"));
    EXPECT_EQ(bones[1]["inherit"], "normal");
    EXPECT_FALSE(bones[1].contains("shearX"));
    EXPECT_FALSE(bones[1].contains("shearY"));
    EXPECT_EQ(bones[2]["inherit"], "onlyTranslation");
    EXPECT_EQ(bones[2]["shearX"], 12.5);
    EXPECT_EQ(bones[5]["inherit"], "noScaleOrReflection");
    // The setup pose is keyed by bone id as text and carries the shear a second time.
    EXPECT_EQ(file["setupPose"]["2"]["shearX"], 12.5);
    EXPECT_FALSE(file["setupPose"]["1"].contains("shearX"));
    EXPECT_EQ(file["animations"][0]["bones"]["3"]["shear"]["0"], json::parse(R"({"x": 4, "y": -6, "curve": [0.25, 0, 0.75, 1]})"));

    Stores opened;
    loadProjectDocument(opened, read(text), "/tmp/rig.json");
    const auto& was = s.skeleton.state().bones;
    const auto& now = opened.skeleton.state().bones;
    // A fatal check, because the loop below indexes both lists by the old size.
    ASSERT_EQ(now.size(), was.size());
    for (std::size_t i = 0; i < was.size(); ++i) {
        EXPECT_EQ(now[i].inherit, was[i].inherit) << i;
        EXPECT_EQ(now[i].pose(), was[i].pose()) << i;
    }
    EXPECT_EQ(opened.animation.state().tracks, s.animation.state().tracks);
    // Writing the loaded stores again must give identical text, which also covers whatever the
    // file holds beyond the bones and tracks compared above.
    EXPECT_EQ(projectText(opened), text);
}

// Each of these alone makes a project that was 1.1 a 1.3 file.
TEST(ProjectTransformModel, AnyModeOrShearMakesTheFile13AndNothingElseDoes) {
    struct Case {
        const char* what;
        std::function<void(Stores&, BoneId)> use;
        const char* version;
    };
    const Case cases[] = {
        {"nothing new", [](Stores&, BoneId) {}, "1.1"},
        {"a mode", [](Stores& s, BoneId b) { BonePatch p; p.inherit = Inherit::NoScale; s.skeleton.updateBone(b, p); }, "1.3"},
        {"a shear", [](Stores& s, BoneId b) { BonePatch p; p.shearY = 1; s.skeleton.updateBone(b, p); }, "1.3"},
        {"a shear key",
         [](Stores& s, BoneId b) {
             // Works on a copy of the current tracks, so the keys inserted before the case ran
             // stay beside the new shear track.
             Tracks tracks = s.animation.state().tracks;
             Key key;
             // Even a key of zero shear needs 1.3, unlike a bone's zero shear, which is left out.
             key.value.numbers = {0, 0};
             tracks.set({TrackKind::BoneShear, b}, {{0, key}});
             s.animation.setTracks(tracks);
         },
         "1.3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Stores s;
        Bone bone;
        bone.name = "hip";
        const BoneId id = s.skeleton.addBone(bone).id;
        // An ordinary keyframe goes in for every case, so the "nothing new" case proves that plain
        // pose keys alone stay at 1.1 and write no shear.
        s.animation.insertKeyframe(id, Keyframe(BonePose{1, 2, 3, 1, 1}));
        c.use(s, id);
        const json file = json::parse(projectText(s));
        EXPECT_EQ(file["version"], c.version);
        const std::string text = file.dump();
        // Searching the whole text for "shear" also catches shearX and shearY, wherever they might
        // appear.
        if (std::string(c.version) == "1.1") {
            EXPECT_EQ(text.find("inherit"), std::string::npos);
            EXPECT_EQ(text.find("shear"), std::string::npos);
        }
    }
}

TEST(ProjectTransformModel, BadModesAndShearsAreRefusedNamingTheMember) {
    const std::string modes =
        "an inheritance mode (rigwell, normal, onlyTranslation, noRotationOrReflection, noScale or "
        "noScaleOrReflection)";
    // Puts the member under test in the second bone, so the expected path is bones[1] and an index
    // stuck at 0 would show.
    const auto bones = [](const std::string& member) {
        return R"({"version": "1.3", "bones": [{"id": 0, "name": "a"}, {"id": 1, "name": "b", )" + member +
               R"(}], "animations": [{"name": "a", "duration": 5, "bones": {}, "slots": {}}]})";
    };
    struct Case {
        std::string text;
        std::string message;
    };
    // Words must match in case ("NoScale" is refused) and numbers in quotes are not converted. In
    // the expected paths array elements appear as [1] and object members as ["0"].
    const Case cases[] = {
        {bones(R"("inherit": "sideways")"), "bones[1].inherit: expected " + modes + ", found \"sideways\""},
        {bones(R"("inherit": "NoScale")"), "bones[1].inherit: expected " + modes + ", found \"NoScale\""},
        {bones(R"("inherit": 3)"), "bones[1].inherit: expected " + modes + ", found a number"},
        {bones(R"("shearX": "12")"), "bones[1].shearX: expected a number, found text"},
        {bones(R"("shearY": [])"), "bones[1].shearY: expected a number, found an array"},
        {R"({"version": "1.3", "setupPose": {"0": {"shearY": true}}, "animations": [{"name": "a", "bones": {}}]})",
         "setupPose[\"0\"].shearY: expected a number, found a boolean"},
        {R"({"version": "1.3", "animations": [{"name": "a", "bones": {"0": {"shear": {"2": {"x": 1, "y": "2"}}}}}]})",
         "animations[0].bones[\"0\"].shear[\"2\"].y: expected a number, found text"},
    };
    for (const Case& c : cases) {
        const auto result = readProjectText(c.text);
        // Stops here if the text was accepted, since the next line needs a result that holds an
        // error.
        ASSERT_FALSE(result) << c.text;
        EXPECT_EQ(result.error(), c.message) << c.text;
    }
}

}  // namespace
