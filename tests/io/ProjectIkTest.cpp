// IK constraints in the project file: a 1.3 file's "ik" list and its
// animations' "constraints" tracks, read back to the same constraints and
// keys, refused with the member named; and their Spine export.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <string>

#include "model/Stores.h"
#include "io/ProjectFile.h"
#include "io/SpineExport.h"
#include "io/ZipArchiveTestReading.h"
#include "support/StoreAccess.h"

using namespace rigwell;
using nlohmann::json;

namespace {

// A leg (hip, thigh, shin) with a target, one two-bone and one one-bone
// constraint, and a keyed IK track.
void buildProject(Stores& s) {
    // The store hands out ids in the order of adding, which is why thigh and shin appear as 1 and
    // 2 in the file the first test reads. A bone added before them would shift those numbers.
    const auto add = [&](const char* name, std::optional<BoneId> parent, double x) {
        Bone b;
        b.name = name;
        b.parentId = parent;
        b.x = x;
        return s.skeleton.addBone(b).id;
    };
    const BoneId hip = add("hip", std::nullopt, 0);
    const BoneId thigh = add("thigh", hip, 10);
    const BoneId shin = add("shin", thigh, 50);
    const BoneId target = add("target", hip, 80);
    const BoneId aim = add("aim", hip, -20);
    // The flags are split between the two constraints: this one has the negative bend and stretch,
    // the other compress and uniform. Flags swapped on writing or reading would therefore show in
    // the round trip.
    IkConstraint leg{.name = "leg", .bones = {thigh, shin}, .target = target, .mix = 0.75, .softness = 12.5,
                     .bend = -1, .stretch = true};
    const IkId legId = s.skeleton.addIkConstraint(leg).id;
    s.skeleton.addIkConstraint(
        IkConstraint{.name = "aim", .bones = {aim}, .target = target, .compress = true, .uniform = true});
    Key key;
    // The third number is the bend's sign and the fourth is written as "fit", where 3 comes out of
    // the export as stretch and compress both true. The later key has -1 and 0 there.
    key.value.numbers = {0.25, 4, 1, 3};
    key.setCurve(KeyCurve::bezier(0.25, 0, 0.75, 1));
    Key later;
    later.value.numbers = {1, 0, -1, 0};
    Tracks tracks;
    // The track is bound to the constraint's id, not its name, so the project file files it under
    // "0" while the export files it under "leg".
    tracks.set({TrackKind::IkConstraint, legId}, {{0, key}, {12, later}});
    s.animation.setAnimations({Animation{"walk", 20, tracks}}, 0);
}

TEST(ProjectIk, ConstraintsAndTheirKeysRoundTripThroughVersion13) {
    Stores s;
    buildProject(s);
    const std::string text = projectText(s);
    const json file = json::parse(text);
    EXPECT_EQ(file["version"], "1.3");
    // The parsed file is const, and indexing a const json array past its end is undefined, so a
    // wrong count has to stop the test here.
    ASSERT_EQ(file["ik"].size(), 2u);
    EXPECT_EQ(file["ik"][0]["bones"], json::array({1, 2}));
    EXPECT_EQ(file["ik"][0]["bend"], -1);
    // The path runs from the constraint's id, "0", through its "ik" track to the key at frame 0.
    EXPECT_EQ(file["animations"][0]["constraints"]["0"]["ik"]["0"]["fit"], 3);

    auto read = readProjectText(text);
    ASSERT_TRUE(read) << read.error();
    Stores opened;
    loadProjectDocument(opened, std::move(read).value(), std::nullopt);
    EXPECT_EQ(opened.skeleton.state().ikConstraints, s.skeleton.state().ikConstraints);
    EXPECT_TRUE(opened.animation.state().tracks == s.animation.state().tracks);
    // A new constraint takes an id after those read.
    EXPECT_EQ(opened.skeleton.state().ikIdCounter, 2);
    // Writing the opened project again catches a difference outside the two states compared above.
    EXPECT_EQ(projectText(opened), text);
}

TEST(ProjectIk, AProjectWithoutConstraintsIsWrittenAsBefore) {
    Stores s;
    buildProject(s);
    // The lambda empties the list but does not reset ikIdCounter, so ids that were once handed out
    // must not bring the "ik" member back. The next line drops the keyed track too, leaving
    // nothing about IK to write.
    StoreAccess::assign(s.skeleton, [](SkeletonFields& f) { f.ikConstraints.clear(); });
    s.animation.setAnimations({Animation{"walk", 20, {}}}, 0);
    const json file = json::parse(projectText(s));
    EXPECT_FALSE(file.contains("ik"));
    EXPECT_NE(file["version"], "1.3");
}

TEST(ProjectIk, BadConstraintsAreRefusedWithTheMemberNamed) {
    Stores s;
    buildProject(s);
    const json good = json::parse(projectText(s));
    struct Case {
        const char* what;
        std::function<void(json&)> spoil;
        const char* error;
    };
    // Each change spoils one thing in a file that is otherwise good. The three bones all exist,
    // for instance, so only their number can be refused, and the last case changes just the
    // version and leaves the constraints as they were.
    const Case cases[] = {
        {"a bone that is not in the file", [](json& f) { f["ik"][0]["bones"][1] = 40; },
         "ik[0].bones[1]: expected the id of a bone of the project, found 40"},
        {"three bones", [](json& f) { f["ik"][0]["bones"] = {1, 2, 3}; },
         "ik[0].bones: expected one bone id or two (a parent and its child), found 3 elements"},
        {"no target", [](json& f) { f["ik"][1].erase("target"); }, "ik[1].target: expected a bone id, found nothing"},
        {"a bend of 2", [](json& f) { f["ik"][0]["bend"] = 2; }, "ik[0].bend: expected 1 or -1, found 2"},
        {"stretch as a number", [](json& f) { f["ik"][0]["stretch"] = 1; },
         "ik[0].stretch: expected true or false, found a number"},
        {"a repeated name", [](json& f) { f["ik"][1]["name"] = "leg"; },
         "ik[1].name: expected a name no other constraint has, found \"leg\", the name of ik[0]"},
        {"constraints in a 1.2 file", [](json& f) { f["version"] = "1.2"; },
         "ik: expected IK constraints in a 1.3 file, found a 1.2 file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case keeps an earlier fault from being reported in place of the
        // one under test.
        json spoiled = good;
        c.spoil(spoiled);
        const auto read = readProjectText(spoiled.dump());
        ASSERT_FALSE(read);
        // Only the start of the message is compared, so the reader may add more after it. A
        // shorter message still fails, since substr then returns all of it.
        EXPECT_EQ(read.error().substr(0, std::string(c.error).size()), c.error) << read.error();
    }
}

TEST(ProjectIk, TheExportWritesContiguousOrdersAndTheTimelines) {
    Stores s;
    buildProject(s);
    // A constraint that breaks a rule after a re-parent is left out, and the
    // orders of the others stay contiguous.
    Bone lone;
    lone.name = "lone";
    const BoneId loneId = s.skeleton.addBone(lone).id;
    s.skeleton.addIkConstraint(IkConstraint{.name = "broken", .bones = {loneId}, .target = 0});
    const auto package = buildSpinePackage(s);
    ASSERT_TRUE(package) << package.error();
    json skeleton;
    // Without a skeleton.json entry the value stays null, its "ik" has size 0, and the count below
    // stops the test.
    for (const auto& entry : rigwell::testing::readZip(package.value()))
        if (entry.name == "skeleton.json") skeleton = json::parse(entry.data);
    ASSERT_EQ(skeleton["ik"].size(), 2u);
    EXPECT_EQ(skeleton["ik"][0]["order"], 0);
    EXPECT_EQ(skeleton["ik"][1]["order"], 1);
    EXPECT_EQ(skeleton["ik"][0]["bones"], json::array({"thigh", "shin"}));
    EXPECT_EQ(skeleton["ik"][0]["bendPositive"], false);
    EXPECT_EQ(skeleton["ik"][1]["compress"], true);
    const json& timeline = skeleton["animations"]["walk"]["ik"]["leg"];
    ASSERT_EQ(timeline.size(), 2u);
    // Eight numbers are two curves of four, one for the mix and one for the softness.
    EXPECT_EQ(timeline[0]["curve"].size(), 8u);
    EXPECT_EQ(timeline[0]["stretch"], true);
    // The leg itself sets only stretch, so this value has to come from the key's 3 and not from
    // the constraint.
    EXPECT_EQ(timeline[0]["compress"], true);
    EXPECT_EQ(timeline[1]["bendPositive"], false);
}

}  // namespace
