// Legs and arms under IK constraints, saved to a project file, exported by
// `rigwell-cli export-spine` and played by the real Spine 4.1 runtime against
// `rigwell-cli pose` at every frame: every bone's world position and matrix
// and every constraint's mix must agree.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <QFile>
#include <QTemporaryDir>

#include <iostream>
#include <string>
#include <vector>

#include "cli/CliExport.h"
#include "cli/CliRun.h"
#include "cli/RuntimePeer.h"
#include "io/ProjectFile.h"
#include "io/ZipArchiveTestReading.h"
#include "model/Pose.h"
#include "model/Stores.h"
#include "support/TestBones.h"
#include "support/TestKeys.h"

#include <cmath>

using namespace rigwell;
using nlohmann::json;

namespace {

using rigwell::testing::addBone;
using rigwell::testing::numbers;

// Bound on the largest difference in a bone's world position over the whole animation, in the same
// units as the bone coordinates in buildRig.
constexpr double kPositionTolerance = 0.05;
constexpr double kMatrixTolerance = 0.0005;
// The last keys in buildRig sit at frame 31, which is kFrames - 1, so a change here has to move
// them too.
constexpr int kFrames = 32;

// Where the arm's constraint is added relative to the leg's. The arm aims at the foot, which the
// leg's constraint moves, so the two orders are separate cases.
enum class Second { None, After, Before };

// One rig variant. The defaults describe a plain leg with two bones, positive bend, no scaling and
// unkeyed IK, so a row sets just what it varies.
struct Row {
    const char* name;
    bool twoBones = true;
    int bend = 1;
    bool compress = false, stretch = false, uniform = false;
    double softness = 0;
    // The thigh is the parent of the shin, so these are the "parent scale" of the two-bone rows.
    double thighScaleX = 1, thighScaleY = 1;
    double hipScaleX = 1, hipScaleY = 1;
    Inherit mode = Inherit::Normal;  // the chain's and the foot's
    bool keyMix = false;             // mix keyed 0 -> 0.5 (eased) -> 1, bend and stretch flipped by keys
    Second second = Second::None;    // an arm aiming at the foot, after or before the leg
};

// GoogleTest finds this overload through the argument's type and prints the row's name instead of
// its raw bytes.
void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

// A root, a hip under it, a thigh, shin and foot under the hip and a target
// under the root that the animation moves: within reach, far beyond it,
// close by the hip (the leg folds), and round the other side. The hip turns.
void buildRig(Stores& stores, const Row& row) {
    const BoneId root = addBone(stores, "root", std::nullopt, 0, 0, 0, 20);
    const BoneId hip = addBone(stores, "hip", root, 200, 100, 10, 30, Inherit::Normal, row.hipScaleX, row.hipScaleY);
    const BoneId thigh = addBone(stores, "thigh", hip, 20, 10, 80, 100, row.mode, row.thighScaleX, row.thighScaleY);
    // The shin starts at x = 100, the thigh's length, and the foot at x = 90, the shin's length,
    // so the joints meet end to end. Unscaled, the chain reaches 100 + 90 = 190.
    const BoneId shin = addBone(stores, "shin", thigh, 100, 0, -30, 90, row.mode);
    addBone(stores, "foot", shin, 90, 0, 20, 25, row.mode);
    const BoneId target = addBone(stores, "target", root, 260, 250, 0, 10);
    BoneId arm = 0;
    // The arm and hand exist only in rows with a second constraint, which raises the bone count
    // from 6 to 8. The test's expected counts rely on this.
    if (row.second != Second::None) {
        arm = addBone(stores, "arm", hip, -10, -20, -60, 70, row.mode);
        addBone(stores, "hand", arm, 70, 0, 0, 20, row.mode);
    }

    IkConstraint leg;
    leg.name = "leg";
    leg.bones = row.twoBones ? std::vector<BoneId>{thigh, shin} : std::vector<BoneId>{thigh};
    leg.target = target;
    leg.bend = row.bend;
    leg.compress = row.compress;
    leg.stretch = row.stretch;
    leg.uniform = row.uniform;
    leg.softness = row.softness;
    // Filled in for every row, even where arm is still 0, but added to the skeleton only when
    // row.second asks for it.
    IkConstraint aim;
    aim.name = "aim";
    aim.bones = {arm};
    // Looks the foot up by name because its id was not kept. The dereference needs a bone called
    // "foot", which is added unconditionally above.
    aim.target = *[&] {
        for (const Bone& b : stores.skeleton.state().bones)
            if (b.name == "foot") return std::optional<BoneId>(b.id);
        return std::optional<BoneId>();
    }();
    if (row.second == Second::Before) stores.skeleton.addIkConstraint(aim);
    // The leg's id is needed for its key track below, and it is known only once the constraint has
    // been added.
    const IkId legId = stores.skeleton.addIkConstraint(leg).id;
    if (row.second == Second::After) stores.skeleton.addIkConstraint(aim);

    const KeyCurve ease = KeyCurve::bezier(0.42, 0, 0.58, 1);
    Tracks tracks;
    // The root sits unrotated at the origin, so these are world positions too. At frame 8 the
    // target is about 394 from the hip at (200, 100), and the thigh starts about 22 from the hip,
    // so at least 371 remain against a reach of 190. At frame 16 the target is only about 26 from
    // the hip.
    tracks.set({TrackKind::BoneTranslate, target}, {{0, numbers({260, 250})},
                                                    {8, numbers({520, 330}, ease)},
                                                    {16, numbers({223, 113})},
                                                    {24, numbers({120, 240}, ease)},
                                                    {31, numbers({300, 180})}});
    // The turn at frame 20 falls between the target's keys at 16 and 24, so the chain's parent and
    // its goal change direction at different times.
    tracks.set({TrackKind::BoneRotate, hip}, {{0, numbers({10}, ease)}, {20, numbers({-25})}, {31, numbers({40})}});
    if (row.keyMix) {
        // Only compress and stretch go into the flags; uniform stays as set on the constraint. The
        // flipped value keeps compress and inverts stretch.
        const int fit = ikFitFlags(row.compress, row.stretch);
        const int flipped = ikFitFlags(row.compress, !row.stretch);
        // Values are mix, softness, bend and fit flags, in that order. With softness 10 and bend
        // 1, softness runs 10, 30, 10, 0 and bend 1, 1, -1, 1. The factor 1.0 makes the integers
        // doubles, which a braced list of doubles needs. Starting at frame 2 leaves frames 0 and 1
        // before the first key, so they are compared as well.
        tracks.set({TrackKind::IkConstraint, legId}, {{2, numbers({0, row.softness, 1.0 * row.bend, 1.0 * fit})},
                                                      {10, numbers({0.5, row.softness + 20, 1.0 * row.bend, 1.0 * fit}, ease)},
                                                      {18, numbers({1, row.softness, -1.0 * row.bend, 1.0 * flipped})},
                                                      {26, numbers({0.25, 0, 1.0 * row.bend, 1.0 * fit})}});
    }
    stores.animation.setAnimations({Animation{"walk", kFrames, tracks}}, 0);
}

// The row variable is reused: assigning a new Row resets every option, while changing only the
// name carries the previous settings on. Moving or inserting a row can therefore alter the ones
// after it.
std::vector<Row> rows() {
    std::vector<Row> t;
    Row r{"OneBoneAim"};
    r.twoBones = false;
    t.push_back(r);
    r.name = "OneBoneAimOnTheRigwellRule";
    r.mode = Inherit::Rigwell;
    t.push_back(r);
    r = Row{"OneBoneCompress"};
    r.twoBones = false;
    r.compress = true;
    t.push_back(r);
    r.name = "OneBoneCompressAndStretchUniform";
    r.stretch = true;
    r.uniform = true;
    t.push_back(r);
    // Still has one bone, stretch and uniform from the rows above; only compress is switched off.
    r.name = "OneBoneStretchOnTheRigwellRule";
    r.compress = false;
    r.mode = Inherit::Rigwell;
    t.push_back(r);
    t.push_back(Row{"TwoBonesBendPositive"});
    r = Row{"TwoBonesBendNegative"};
    r.bend = -1;
    t.push_back(r);
    r = Row{"TwoBonesStretch"};
    r.stretch = true;
    t.push_back(r);
    r.name = "TwoBonesStretchUniform";
    r.uniform = true;
    t.push_back(r);
    r = Row{"TwoBonesSoftness"};
    r.softness = 40;
    t.push_back(r);
    r = Row{"TwoBonesMixKeyedAndEased"};
    r.keyMix = true;
    r.softness = 10;
    t.push_back(r);
    r = Row{"OneBoneMixKeyedAndEased"};
    r.twoBones = false;
    r.keyMix = true;
    t.push_back(r);
    r = Row{"TwoBonesUniformParentScale"};
    // Scaling the thigh by 1.4 also scales the shin, for a reach of 190 * 1.4 = 266. The target at
    // frame 8 is still farther away, so stretch takes effect.
    r.thighScaleX = r.thighScaleY = 1.4;
    r.stretch = true;
    t.push_back(r);
    r = Row{"TwoBonesNonUniformParentScale"};
    // With unequal axes the shin's tip sweeps an ellipse around the knee, not a circle, so the
    // plain triangle solution for two bones does not apply. The next row takes the opposite bend
    // on the same shape.
    r.thighScaleX = 1.3;
    r.thighScaleY = 0.7;
    t.push_back(r);
    r.name = "TwoBonesNonUniformParentScaleBendNegative";
    r.bend = -1;
    t.push_back(r);
    r = Row{"TwoBonesMirroredHip"};
    // A negative scale on one axis reverses the sense of rotation for everything under the hip,
    // including the space the chain is solved in.
    r.hipScaleX = -1;
    t.push_back(r);
    r = Row{"TwoBonesMirroredThigh"};
    r.thighScaleX = -1.2;
    r.thighScaleY = 1.2;
    t.push_back(r);
    r.name = "TwoBonesMirroredThighBothAxes";
    // Keeps thighScaleX at -1.2. Two negative axes amount to a half turn with a scale of 1.2, so
    // unlike the row above this one does not reverse the sense of rotation.
    r.thighScaleY = -1.2;
    r.bend = -1;
    t.push_back(r);
    r = Row{"TwoBonesOnTheRigwellRule"};
    r.mode = Inherit::Rigwell;
    r.thighScaleX = r.thighScaleY = 1.2;
    t.push_back(r);
    r = Row{"TwoConstraintsLegThenArm"};
    r.second = Second::After;
    t.push_back(r);
    r.name = "TwoConstraintsArmThenLeg";
    r.second = Second::Before;
    t.push_back(r);
    return t;
}

class IkRuntimePeer : public ::testing::TestWithParam<Row> {};

TEST_P(IkRuntimePeer, TheRuntimePlaysTheExportAsTheCommandPosesIt) {
    const Row& row = GetParam();
    Stores stores;
    buildRig(stores, row);
    QTemporaryDir dir;
    const QString project = dir.filePath("rig.json");
    const QString package = dir.filePath("rig.zip");

    // Has to run before the pose command, which reads the project file saved here.
    const CliExport exported = exportProject(stores, project, package);
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    // Bones that the runtime would play differently are reported on the error stream, so rows on
    // the Rigwell rule must also export without such a report.
    EXPECT_EQ(exported.err, "");
    const CliRun pose = runCli({"pose", project, "--animation", "walk"});
    ASSERT_EQ(pose.exitCode, 0) << pose.err;
    const json result = rigwell::testing::playInRuntime(exported.package, {{"animations", {json::parse(pose.out)}}});
    ASSERT_FALSE(result.is_null());
    std::cout << "IK runtime agreement, " << row.name << ": " << result["frames"]
              << " frames, largest position difference " << result["maxPosition"] << ", largest matrix difference "
              << result["maxMatrix"] << ", largest mix difference " << result["maxIkMix"] << "\n";
    // The counts guard the maxima below: a comparison that skipped bones or constraints could
    // still report tiny differences. Without an arm 32 * 6 = 192 bone poses are expected, with one
    // 32 * 8 = 256.
    const int bones = row.second == Second::None ? 6 : 8;
    const int constraints = row.second == Second::None ? 1 : 2;
    EXPECT_EQ(result["frames"], kFrames);
    EXPECT_EQ(result["bones"], kFrames * bones);
    EXPECT_EQ(result["ikConstraints"], kFrames * constraints);
    EXPECT_LE(result["maxPosition"].get<double>(), kPositionTolerance);
    EXPECT_LE(result["maxMatrix"].get<double>(), kMatrixTolerance);
    EXPECT_LE(result["maxIkMix"].get<double>(), 1e-6);

    // The constraints do move the chain: the foot lands elsewhere than it
    // would without them.
    const SkeletonFields& skeleton = stores.skeleton.state();
    const Tracks& tracks = stores.animation.state().tracks;
    double moved = 0;
    for (int frame = 0; frame < kFrames; ++frame) {
        // The two poses differ only in whether the constraints are passed. Both come from the same
        // bone list, so index i is the same bone in each.
        const Pose solved = computePose(skeleton.bones, {}, &tracks, frame, &skeleton.ikConstraints);
        const Pose free = computePose(skeleton.bones, {}, &tracks, frame);
        for (std::size_t i = 0; i < solved.bones.size(); ++i)
            moved = std::max(moved, std::hypot(solved.world[i].x - free.world[i].x, solved.world[i].y - free.world[i].y));
    }
    // Takes the largest shift of any bone at any frame. Without this, a leg that IK never touched
    // on either side would agree perfectly and pass.
    EXPECT_GT(moved, 10);
}

// The binary skeleton holds the same constraints and IK timelines: the
// runtime builds the same skeleton data from the .skel as from the JSON.
TEST(IkRuntimePeerBinary, TheBinarySkeletonHoldsWhatTheJsonHolds) {
    // Combines two constraints with keyed, nonzero softness and stretch, so both formats have
    // varied IK data to carry.
    Row row{"TwoConstraintsKeyed"};
    row.keyMix = true;
    row.softness = 10;
    row.stretch = true;
    row.second = Second::Before;
    Stores stores;
    buildRig(stores, row);
    QTemporaryDir dir;
    const QString project = dir.filePath("rig.json");
    const QString package = dir.filePath("rig.zip");
    const CliExport exported = exportProject(stores, project, package, {"--format", "both"});
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    const auto entries = rigwell::testing::readZip(exported.package);
    // The project file already occupies rig.json in this directory, so the exported skeleton gets
    // a different name.
    rigwell::testing::writeTextFile(dir.filePath("rig.json.skeleton.json"),
                                    rigwell::testing::zipEntry(entries, "skeleton.json"));
    rigwell::testing::writeTextFile(dir.filePath("rig.skel"), rigwell::testing::zipEntry(entries, "skeleton.skel"));
    rigwell::testing::writeTextFile(dir.filePath("rig.atlas"), rigwell::testing::zipEntry(entries, "atlas.atlas"));
    const auto entry = [&](const char* file) {
        return json{{"skeleton", dir.filePath(file).toStdString()}, {"atlas", dir.filePath("rig.atlas").toStdString()}};
    };
    // The pair 0, 1 indexes the packages list: the JSON skeleton first, the binary one second.
    const json request = {{"packages", {entry("rig.json.skeleton.json"), entry("rig.skel")}}, {"compare", {{0, 1}}}};
    const json result = rigwell::testing::runPackagesInRuntime(request, dir);
    ASSERT_FALSE(result.is_null());
    for (const json& same : result["sameData"])
        EXPECT_TRUE(same["differences"].empty()) << same["differences"].dump(1);
    // Package 1 is the binary skeleton. Its contents are counted as well, since two skeletons that
    // both lacked constraints would also be equal.
    const json& data = result["packages"][1]["data"];
    EXPECT_EQ(data["ik"].size(), 2u);
    std::size_t ikTimelines = 0;
    for (const json& t : data["animations"]["walk"]["timelines"])
        if (t["type"] == "IkConstraintTimeline") ++ikTimelines;
    // Only the leg's constraint is keyed, so two constraints give one timeline.
    EXPECT_EQ(ikTimelines, 1u);
}

// The row names become test names, so they must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Rigs, IkRuntimePeer, ::testing::ValuesIn(rows()),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

}  // namespace
