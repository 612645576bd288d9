// `rigwell-cli pose` against poses worked out by hand.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/CliRun.h"

using nlohmann::json;
using rigwell::CliRun;
using rigwell::runCli;

namespace {

// A hip (a root at 100, 50) and an arm 40 along it, the arm holding a slot
// with two images. "wave": the hip turns 0 -> 90 degrees and squashes its y
// scale 1 -> 0.5 over frames 0..4; the arm, keyed at frames 2 and 6 only,
// slides out from 40 to 80 at twice the width; the hand swaps to "fist" at
// 3 and is hidden at 5. "rest" has no keys.
const char* kProject = R"({"version": "1.2",
 "bones": [
  {"id": 0, "name": "hip", "parentId": null, "x": 100, "y": 50, "rotation": 0, "length": 40,
   "scaleX": 1, "scaleY": 1, "skinId": 0},
  {"id": 1, "name": "arm", "parentId": 0, "x": 40, "y": 0, "rotation": 0, "length": 30,
   "scaleX": 1, "scaleY": 1, "skinId": 1}],
 "skins": [{"id": 0, "name": "default", "color": "#7c3aed"}, {"id": 1, "name": "arms", "color": "#22c55e"}],
 "attachmentSkins": [{"id": 1, "name": "arms"}],
 "slots": [{"id": 1, "name": "hand", "boneId": 1, "color": "#ffffff", "attachmentName": "open", "drawOrder": 0},
           {"id": 2, "name": "sleeve", "boneId": 0, "color": "#ffffff", "attachmentName": null, "drawOrder": 1}],
 "attachments": [
  {"slotId": 1, "name": "open", "type": "image", "imagePath": "open.png", "imageData": "data:image/png;base64,YWJj",
   "width": 20, "height": 10, "x": 10, "y": 0, "rotation": 0, "scaleX": 1, "scaleY": 1},
  {"slotId": 1, "name": "fist", "type": "image", "imagePath": "fist.png", "imageData": "data:image/png;base64,YWJj",
   "width": 20, "height": 10, "x": 10, "y": 0, "rotation": 0, "scaleX": 1, "scaleY": 1}],
 "animations": [
  {"name": "wave", "duration": 8,
   "keyframes": {
    "0": {"0": {"x": 100, "y": 50, "rotation": 0, "scaleX": 1, "scaleY": 1},
          "4": {"x": 100, "y": 50, "rotation": 90, "scaleX": 1, "scaleY": 0.5}},
    "1": {"2": {"x": 40, "y": 0, "rotation": 0, "scaleX": 2, "scaleY": 1},
          "6": {"x": 80, "y": 0, "rotation": 0, "scaleX": 2, "scaleY": 1}}},
   "slotKeys": {"1": {"3": "fist", "5": null}}},
  {"name": "rest", "duration": 3, "keyframes": {}, "slotKeys": {}}]})";

struct PoseCommand : ::testing::Test {
    QTemporaryDir dir;
    QString project;

    void SetUp() override {
        project = QDir(dir.path()).filePath("arm.json");
        QFile file(project);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kProject);
    }

    json pose(QStringList options) const {
        options.prepend(project);
        options.prepend("pose");
        const CliRun run = runCli(options);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_TRUE(run.err.empty()) << run.err;
        return json::parse(run.out);  // throws unless it is one JSON text
    }
};

const json& named(const json& list, const std::string& name) {
    for (const json& each : list)
        if (each["name"] == name) return each;
    throw std::runtime_error("no record named " + name);
}

// A bone's expected world values: position and the matrix's linear part.
struct World {
    double x, y, a, b, c, d;
};

void expectBone(const json& bone, const World& w) {
    SCOPED_TRACE(bone.dump());
    constexpr double kTight = 1e-9;
    EXPECT_NEAR(bone["x"].get<double>(), w.x, kTight);
    EXPECT_NEAR(bone["y"].get<double>(), w.y, kTight);
    EXPECT_NEAR(bone["a"].get<double>(), w.a, kTight);
    EXPECT_NEAR(bone["b"].get<double>(), w.b, kTight);
    EXPECT_NEAR(bone["c"].get<double>(), w.c, kTight);
    EXPECT_NEAR(bone["d"].get<double>(), w.d, kTight);
}

void expectVertices(const json& slot, const std::vector<double>& expected) {
    SCOPED_TRACE(slot.dump());
    ASSERT_EQ(slot["vertices"].size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(slot["vertices"][i].get<double>(), expected[i], 1e-9);
}

const double kHalf = std::sqrt(0.5);

}  // namespace

TEST_F(PoseCommand, EveryFrameOfTheFirstAnimationWorkedOutByHand) {
    const json out = pose({});
    EXPECT_EQ(out["animation"], "wave");
    EXPECT_EQ(out["fps"], 24);
    EXPECT_FALSE(out.contains("skin"));
    ASSERT_EQ(out["frames"].size(), 8u);
    for (int k = 0; k < 8; ++k) EXPECT_EQ(out["frames"][k]["frame"], k);

    struct Case {
        int frame;
        World hip, arm;
        const char* hand;  // nullptr: hidden
        std::vector<double> handCorners;
    };
    // The arm's offset is scaled by the hip's own scale and turned by its
    // rotation; the arm's matrix is its world rotation times its own scale.
    // The image, 20 x 10 at (10, 0) in the arm's frame, is drawn at half size
    // times the arm's scale (20 x 5) around that point: corners (0, -2.5),
    // (20, -2.5), (20, 2.5), (0, 2.5) turned by the arm's world rotation.
    const std::vector<Case> cases{
        // Before the arm's first key it holds that key (40, 0, width x2).
        {0, {100, 50, 1, 0, 0, 1}, {140, 50, 2, 0, 0, 1}, "open", {140, 47.5, 160, 47.5, 160, 52.5, 140, 52.5}},
        // Halfway through the hip's keys: 45 degrees, y scale 0.75.
        {2,
         {100, 50, kHalf, -0.75 * kHalf, kHalf, 0.75 * kHalf},
         {100 + 40 * kHalf, 50 + 40 * kHalf, 2 * kHalf, -kHalf, 2 * kHalf, kHalf},
         "open",
         {100 + 40 * kHalf + 2.5 * kHalf, 50 + 40 * kHalf - 2.5 * kHalf,      //
          100 + 60 * kHalf + 2.5 * kHalf, 50 + 60 * kHalf - 2.5 * kHalf,      //
          100 + 60 * kHalf - 2.5 * kHalf, 50 + 60 * kHalf + 2.5 * kHalf,      //
          100 + 40 * kHalf - 2.5 * kHalf, 50 + 40 * kHalf + 2.5 * kHalf}},
        // The hip at its last key (90 degrees, y scale 0.5); the arm halfway
        // (60, 0), whose y offset 0 the half scale leaves at 0.
        {4, {100, 50, 0, -0.5, 1, 0}, {100, 110, 0, -1, 2, 0}, "fist", {102.5, 110, 102.5, 130, 97.5, 130, 97.5, 110}},
        // Hidden from frame 5; both bones past their last keys at 7.
        {7, {100, 50, 0, -0.5, 1, 0}, {100, 130, 0, -1, 2, 0}, nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("frame " + std::to_string(c.frame));
        const json& frame = out["frames"][c.frame];
        ASSERT_EQ(frame["bones"].size(), 2u);
        EXPECT_EQ(frame["bones"][0]["name"], "hip") << "list order";
        expectBone(named(frame["bones"], "hip"), c.hip);
        expectBone(named(frame["bones"], "arm"), c.arm);
        ASSERT_EQ(frame["slots"].size(), 2u);
        const json& hand = named(frame["slots"], "hand");
        EXPECT_EQ(hand["attachment"], c.hand ? json(c.hand) : json(nullptr));
        expectVertices(hand, c.handCorners);
        const json& sleeve = named(frame["slots"], "sleeve");
        EXPECT_EQ(sleeve["attachment"], nullptr);
        EXPECT_TRUE(sleeve["vertices"].empty());
        // Back to front: the hip's slots before the arm's.
        EXPECT_EQ(frame["drawOrder"], json({"sleeve", "hand"}));
        EXPECT_EQ(frame["events"], json::array());
    }
    EXPECT_EQ(named(out["frames"][3]["slots"], "hand")["attachment"], "fist") << "the swap at its own frame";
    EXPECT_EQ(named(out["frames"][5]["slots"], "hand")["attachment"], nullptr);
}

TEST_F(PoseCommand, OneFrameOfANamedAnimationAndSkin) {
    const json one = pose({"--frame", "2"});
    ASSERT_EQ(one["frames"].size(), 1u);
    EXPECT_EQ(one["frames"][0], pose({})["frames"][2]) << "frame N alone is frame N of the whole list";

    const json rest = pose({"--animation", "rest", "--skin", "arms", "--frame", "1"});
    EXPECT_EQ(rest["animation"], "rest");
    EXPECT_EQ(rest["skin"], "arms");
    ASSERT_EQ(rest["frames"].size(), 1u);
    EXPECT_EQ(rest["frames"][0]["frame"], 1);
    // No keys: the setup pose, the setup attachment.
    expectBone(named(rest["frames"][0]["bones"], "arm"), {140, 50, 1, 0, 0, 1});
    EXPECT_EQ(named(rest["frames"][0]["slots"], "hand")["attachment"], "open");
    EXPECT_EQ(pose({"--animation", "rest"})["frames"].size(), 3u);
}

TEST_F(PoseCommand, UnknownNamesAndFramesAreUsageErrorsNamingWhatExists) {
    struct Case {
        QStringList args;
        std::string message;
    };
    const std::vector<Case> cases{
        {{"--animation", "jump"}, "no animation named \"jump\"; the project's animations are \"wave\", \"rest\""},
        {{"--skin", "legs"}, "no skin named \"legs\"; the project's skins are \"default\", \"arms\""},
        {{"--frame", "8"}, "frame 8 is outside the animation, whose frames are 0 to 7"},
        {{"--animation", "rest", "--frame", "3"}, "frame 3 is outside the animation, whose frames are 0 to 2"},
        {{"--frame", "-1"}, "--frame needs a whole number of frames from 0, not -1"},
        {{"--frame", "two"}, "--frame needs a whole number of frames from 0, not two"},
        {{"--frame"}, "--frame needs a frame number"},
        {{"--skin"}, "--skin needs the name of a skin"},
        {{"--camera", "0,0,1"}, "unknown option --camera"},
    };
    for (const Case& c : cases) {
        QStringList args = c.args;
        args.prepend(project);
        args.prepend("pose");
        const CliRun run = runCli(args);
        SCOPED_TRACE(args.join(' ').toStdString());
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_TRUE(run.out.empty());
    }
    const CliRun missing = runCli({"pose", project + ".gone"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("arm.json.gone"), std::string::npos) << missing.err;
    const CliRun two = runCli({"pose", project, project});
    EXPECT_EQ(two.exitCode, 2);
    EXPECT_NE(two.err.find("pose takes one project file"), std::string::npos);
}
