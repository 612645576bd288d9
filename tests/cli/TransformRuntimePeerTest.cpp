// Bones in every inheritance mode, scaled unevenly, mirrored and sheared,
// saved to a project file, exported by `rigwell-cli export-spine` and played
// by the real Spine 4.1 runtime against `rigwell-cli pose` at every frame.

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
#include "model/Stores.h"
#include "support/TestKeys.h"

using namespace rigwell;
using nlohmann::json;

namespace {

using rigwell::testing::numbers;

// The worst differences the runtime may show: positions are written to
// hundredths, and every value of these rigs is a whole number of hundredths.
constexpr double kPositionTolerance = 0.05;
constexpr double kMatrixTolerance = 0.0005;

struct Row {
    const char* name;
    Inherit mode;            // the mid and tip bones'
    double scaleX, scaleY;   // the top bone's setup scale
    double shearX, shearY;   // the top bone's setup shear
    double childShearX, childShearY;
    // Whether the animation keeps every scale above the tip uniform and
    // positive (for bones on the Rigwell rule, which the runtime plays
    // exactly only then).
    bool uniformAncestors = false;
    double midScaleX = 1.2, midScaleY = 0.8;
    Inherit topMode = Inherit::Normal;
    Inherit tipMode = mode;  // set from `mode` when left alone
    // The child shear, set up and keyed, on the tip instead of the mid bone.
    bool shearOnTip = false;
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

// Three bones in a chain: top (a root), mid and tip, with one animation that
// turns the top and mid across ±180 degrees, keys the mid's shear, the tip's
// scale (to a mirror) and the top's scale and shear.
void buildRig(Stores& stores, const Row& row) {
    Bone top;
    top.name = "top";
    top.x = 100;
    top.y = 50;
    top.rotation = 20;
    top.scaleX = row.scaleX;
    top.scaleY = row.scaleY;
    top.shearX = row.shearX;
    top.shearY = row.shearY;
    top.inherit = row.topMode;
    const BoneId topId = stores.skeleton.addBone(top).id;
    Bone mid;
    mid.name = "mid";
    mid.parentId = topId;
    mid.x = 60;
    mid.y = 10;
    mid.rotation = 30;
    mid.scaleX = row.midScaleX;
    mid.scaleY = row.midScaleY;
    if (!row.shearOnTip) {
        mid.shearX = row.childShearX;
        mid.shearY = row.childShearY;
    }
    mid.inherit = row.mode;
    const BoneId midId = stores.skeleton.addBone(mid).id;
    Bone tip;
    tip.name = "tip";
    tip.parentId = midId;
    tip.x = 40;
    tip.y = -10;
    tip.rotation = -15;
    tip.shearX = row.shearOnTip ? row.childShearX : 0;
    tip.shearY = row.shearOnTip ? row.childShearY : 0;
    tip.inherit = row.tipMode;
    const BoneId tipId = stores.skeleton.addBone(tip).id;

    const KeyCurve ease = KeyCurve::bezier(0.42, 0, 0.58, 1);
    Tracks tracks;
    tracks.set({TrackKind::BoneRotate, topId}, {{0, numbers({20}, ease)}, {12, numbers({200})}, {23, numbers({-170})}});
    tracks.set({TrackKind::BoneRotate, midId},
               {{0, numbers({30})}, {8, numbers({170}, ease)}, {16, numbers({190})}, {23, numbers({-150})}});
    tracks.set({TrackKind::BoneShear, row.shearOnTip ? tipId : midId}, {{0, numbers({row.childShearX, row.childShearY}, ease)},
                                               {12, numbers({row.childShearX + 20, row.childShearY - 15})},
                                               {23, numbers({-10, 25})}});
    tracks.set({TrackKind::BoneScale, tipId},
               {{0, numbers({1, 1})}, {12, numbers({1.6, 0.7}, ease)}, {23, numbers({-0.8, 1.2})}});
    if (row.uniformAncestors) {
        tracks.set({TrackKind::BoneScale, topId}, {{0, numbers({row.scaleX, row.scaleY})},
                                                   {14, numbers({row.scaleX * 1.25, row.scaleY * 1.25})}});
    } else {
        tracks.set({TrackKind::BoneScale, topId},
                   {{0, numbers({row.scaleX, row.scaleY})}, {14, numbers({row.scaleX * 1.25, row.scaleY * 0.8})}});
        tracks.set({TrackKind::BoneShear, topId},
                   {{4, numbers({row.shearX, row.shearY})}, {18, numbers({row.shearX - 12, row.shearY + 8})}});
    }
    stores.animation.setAnimations({Animation{"move", 24, tracks}}, 0);
}

Row spineRow(const char* name, Inherit mode, double sx, double sy, double shx = 0, double shy = 0, double cshx = 0,
             double cshy = 0) {
    Row row{name, mode, sx, sy, shx, shy, cshx, cshy};
    row.tipMode = mode;
    return row;
}

std::vector<Row> rows() {
    std::vector<Row> table;
    const std::pair<const char*, Inherit> modes[] = {{"Normal", Inherit::Normal},
                                                     {"OnlyTranslation", Inherit::OnlyTranslation},
                                                     {"NoRotationOrReflection", Inherit::NoRotationOrReflection},
                                                     {"NoScale", Inherit::NoScale},
                                                     {"NoScaleOrReflection", Inherit::NoScaleOrReflection}};
    static std::vector<std::string> names;
    names.reserve(40);
    for (const auto& [word, mode] : modes) {
        const auto named = [&](const char* what) {
            names.push_back(std::string(word) + "_" + what);
            return names.back().c_str();
        };
        table.push_back(spineRow(named("UnderUnevenScale"), mode, 1.5, 0.6));
        table.push_back(spineRow(named("UnderMirroredX"), mode, -1.3, 0.9));
        table.push_back(spineRow(named("UnderMirroredBoth"), mode, -1.2, -0.7));
        table.push_back(spineRow(named("ShearedParentAndChildren"), mode, 1.4, 0.8, 15, -10, 10, 5));
    }
    // Normal bones scaled uniformly under uniformly scaled parents, placed
    // by angle sums, and a sheared tip under them.
    Row uniform{"Normal_UniformChainShearedTip", Inherit::Normal, 1.5, 1.5, 0, 0, 12, -8, true, 1.3, 1.3};
    uniform.shearOnTip = true;
    table.push_back(uniform);
    Row uniformMirror = uniform;
    uniformMirror.name = "Normal_UniformChainUnderMirror";
    uniformMirror.scaleX = uniformMirror.scaleY = -1.5;
    table.push_back(uniformMirror);
    // The Rigwell rule, exported as noScale, under uniform positive scales,
    // the tip sheared and keyed: what the runtime plays exactly.
    Row rigwell{"RigwellRule_ShearedTipUnderUniformScale", Inherit::Rigwell, 1.5, 1.5, 0, 0, 12, -8, true, 1.3, 1.3};
    rigwell.topMode = Inherit::Rigwell;
    rigwell.tipMode = Inherit::Rigwell;
    rigwell.shearOnTip = true;
    table.push_back(rigwell);
    // The runtime's modes under a Rigwell-rule bone scaled unevenly, and the
    // reverse at the tip's parent: a mixed tree.
    Row mixed{"Mixed_NormalAndNoScaleUnderRigwellRule", Inherit::Rigwell, 1.2, 1.2, 0, 0, 0, 0, true, 1.4, 0.7};
    mixed.topMode = Inherit::Rigwell;
    mixed.tipMode = Inherit::Normal;
    table.push_back(mixed);
    Row mixedNoScale = mixed;
    mixedNoScale.name = "Mixed_NoScaleTipUnderShearedRigwellRule";
    mixedNoScale.childShearX = 14;
    mixedNoScale.childShearY = -6;
    mixedNoScale.tipMode = Inherit::NoScale;
    table.push_back(mixedNoScale);
    return table;
}

class TransformRuntimePeer : public ::testing::TestWithParam<Row> {};

TEST_P(TransformRuntimePeer, TheRuntimePlaysTheExportAsTheCommandPosesIt) {
    const Row& row = GetParam();
    Stores stores;
    buildRig(stores, row);
    QTemporaryDir dir;
    const QString project = dir.filePath("rig.json");
    const QString package = dir.filePath("rig.zip");

    const CliExport exported = exportProject(stores, project, package);
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    // Every bone here is one the runtime plays exactly: the export says nothing.
    EXPECT_EQ(exported.err, "");
    const CliRun pose = runCli({"pose", project, "--animation", "move"});
    ASSERT_EQ(pose.exitCode, 0) << pose.err;
    const json result = rigwell::testing::playInRuntime(exported.package, {{"animations", {json::parse(pose.out)}}});
    ASSERT_FALSE(result.is_null());
    std::cout << "runtime agreement, " << row.name << ": " << result["frames"] << " frames, largest position difference "
              << result["maxPosition"] << ", largest matrix difference " << result["maxMatrix"] << "\n";
    EXPECT_EQ(result["frames"], 24);
    EXPECT_EQ(result["bones"], 24 * 3);
    EXPECT_LE(result["maxPosition"].get<double>(), kPositionTolerance);
    EXPECT_LE(result["maxMatrix"].get<double>(), kMatrixTolerance);
}

INSTANTIATE_TEST_SUITE_P(Rigs, TransformRuntimePeer, ::testing::ValuesIn(rows()),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

struct InexactCase {
    const char* what;
    double topScaleX, topScaleY;  // set up
    double keyedScaleX, keyedScaleY;  // keyed at frame 10
    double midShear;
    std::string named;  // the bones the export names
};

// Bones on the Rigwell rule the runtime cannot play exactly: the export names
// them (and no other), and the runtime does play them elsewhere.
TEST(TransformRuntimePeer, TheExportNamesTheRigwellRuleBonesTheRuntimePlaysDifferently) {
    const InexactCase cases[] = {
        {"a parent scaled unevenly", 1.5, 0.6, 1.5, 0.6, 0, "\"mid\""},
        {"a parent mirrored", -1, 1, -1, 1, 0, "\"mid\""},
        {"a parent scaled unevenly by a key only", 1.2, 1.2, 1.2, 0.9, 0, "\"mid\""},
        {"a sheared parent", 1, 1, 1, 1, 10, "\"tip\""},
        {"both", 0.5, 1, 0.5, 1, -20, "\"mid\", \"tip\""},
    };
    for (const InexactCase& c : cases) {
        SCOPED_TRACE(c.what);
        Stores stores;
        Bone top;
        top.name = "top";
        top.rotation = 30;
        top.scaleX = c.topScaleX;
        top.scaleY = c.topScaleY;
        const BoneId topId = stores.skeleton.addBone(top).id;
        Bone mid;
        mid.name = "mid";
        mid.parentId = topId;
        mid.x = 50;
        mid.y = 20;
        mid.rotation = 40;
        mid.shearX = c.midShear;
        const BoneId midId = stores.skeleton.addBone(mid).id;
        Bone tip;
        tip.name = "tip";
        tip.parentId = midId;
        tip.x = 30;
        tip.y = -20;
        stores.skeleton.addBone(tip);
        Tracks tracks;
        tracks.set({TrackKind::BoneScale, topId},
                   {{0, numbers({c.topScaleX, c.topScaleY})}, {10, numbers({c.keyedScaleX, c.keyedScaleY})}});
        stores.animation.setAnimations({Animation{"move", 12, tracks}}, 0);

        QTemporaryDir dir;
        const QString project = dir.filePath("rig.json");
        const QString package = dir.filePath("rig.zip");
        const CliExport exported = exportProject(stores, project, package);
        ASSERT_EQ(exported.exitCode, 0) << exported.err;
        const std::string count = c.named.find(',') == std::string::npos ? "1 bone" : "2 bones";
        EXPECT_EQ(exported.err, project.toStdString() + ": the Spine runtime plays " + count +
                                    " on the Rigwell rule differently, under a parent scaled non-uniformly or "
                                    "negatively or sheared: " + c.named + "\n");
        const CliRun pose = runCli({"pose", project, "--animation", "move"});
        ASSERT_EQ(pose.exitCode, 0) << pose.err;
        const json result = rigwell::testing::playInRuntime(exported.package, {{"animations", {json::parse(pose.out)}}});
        ASSERT_FALSE(result.is_null());
        EXPECT_GT(std::max(result["maxPosition"].get<double>(), result["maxMatrix"].get<double>() * 100),
                  kPositionTolerance);
    }
}

}  // namespace
