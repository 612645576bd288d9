// The export's report of bones on the Rigwell rule that the Spine runtime
// plays differently poses the skeleton as the editor does, IK included: a
// chain stretched along its length scales its bone unevenly, and the bone on
// the rule under it is named. Checked against the real Spine 4.1 runtime:
// every bone the report names is posed differently there, every other bone
// agrees with `rigwell-cli pose` at every frame.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <QTemporaryDir>

#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "cli/CliExport.h"
#include "cli/CliRun.h"
#include "cli/RuntimePeer.h"
#include "io/ProjectFile.h"
#include "model/Stores.h"
#include "support/TestBones.h"
#include "support/TestKeys.h"

using namespace rigwell;
using nlohmann::json;

namespace {

using rigwell::testing::addBone;
using rigwell::testing::numbers;

constexpr int kFrames = 13;

struct Row {
    const char* name;
    bool stretch = false, uniform = false;
    bool stretchKeyed = false;  // stretch keyed on at frame 6 by the constraint's track
    std::vector<std::string> named;
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

// A thigh on the rule aiming at a target out of its reach, and a pad on it.
void buildRig(Stores& stores, const Row& row) {
    const BoneId root = addBone(stores, "root", std::nullopt, 0, 0, 0, 20, Inherit::Normal);
    const BoneId hip = addBone(stores, "hip", root, 100, 50, 10, 40, Inherit::Rigwell);
    const BoneId thigh = addBone(stores, "thigh", hip, 10, 0, 30, 60, Inherit::Rigwell);
    addBone(stores, "pad", thigh, 30, 12, 20, 20, Inherit::Rigwell);
    const BoneId target = addBone(stores, "target", root, 300, 200, 0, 10, Inherit::Normal);
    IkConstraint leg;
    leg.name = "leg";
    leg.bones = {thigh};
    leg.target = target;
    leg.stretch = row.stretch;
    leg.uniform = row.uniform;
    const IkId legId = stores.skeleton.addIkConstraint(leg).id;
    Tracks tracks;
    tracks.set({TrackKind::BoneTranslate, target}, {{0, numbers({300, 200})}, {12, numbers({260, -150})}});
    if (row.stretchKeyed)
        tracks.set({TrackKind::IkConstraint, legId},
                   {{0, numbers({1, 0, 1, double(ikFitFlags(false, false))})}, {6, numbers({1, 0, 1, double(ikFitFlags(false, true))})}});
    stores.animation.setAnimations({Animation{"reach", kFrames, tracks}}, 0);
}

// The pose with only the bones whose names are (or are not) in `names`.
json onlyBones(json pose, const std::set<std::string>& names, bool in) {
    for (json& frame : pose["frames"]) {
        json kept = json::array();
        for (const json& bone : frame["bones"])
            if (names.count(bone["name"].get<std::string>()) == (in ? 1u : 0u)) kept.push_back(bone);
        frame["bones"] = kept;
    }
    return pose;
}

class IkReportRuntime : public ::testing::TestWithParam<Row> {};

}  // namespace

TEST_P(IkReportRuntime, TheNamedBonesAndOnlyTheyArePlayedDifferently) {
    const Row& row = GetParam();
    Stores stores;
    buildRig(stores, row);
    QTemporaryDir dir;
    const QString project = dir.filePath("reach.json");
    const QString package = dir.filePath("reach.zip");
    const CliExport exported = exportProject(stores, project, package);
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    // The report names the bones, each in quotes, or is not given.
    std::set<std::string> named;
    for (const std::string bone : {"root", "hip", "thigh", "pad", "target"})
        if (exported.err.find("\"" + bone + "\"") != std::string::npos) named.insert(bone);
    EXPECT_EQ(named, std::set<std::string>(row.named.begin(), row.named.end())) << exported.err;

    const CliRun pose = runCli({"pose", project});
    ASSERT_EQ(pose.exitCode, 0) << pose.err;
    const json poses = json::parse(pose.out);
    const QByteArray bytes = exported.package;
    const json others = rigwell::testing::playInRuntime(bytes, {{"animations", {onlyBones(poses, named, false)}}});
    ASSERT_FALSE(others.is_null());
    std::cout << row.name << ": unnamed bones, largest position difference " << others["maxPosition"]
              << ", matrix " << others["maxMatrix"] << "\n";
    EXPECT_EQ(others["frames"], kFrames);
    EXPECT_LT(others["maxPosition"].get<double>(), 0.05);
    EXPECT_LT(others["maxMatrix"].get<double>(), 1e-3);
    if (named.empty()) return;
    const json differ = rigwell::testing::playInRuntime(bytes, {{"animations", {onlyBones(poses, named, true)}}});
    ASSERT_FALSE(differ.is_null());
    std::cout << row.name << ": named bones, largest position difference " << differ["maxPosition"] << ", matrix "
              << differ["maxMatrix"] << "\n";
    EXPECT_TRUE(differ["maxPosition"].get<double>() > 0.05 || differ["maxMatrix"].get<double>() > 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Chains, IkReportRuntime,
                         ::testing::Values(Row{"stretched", true, false, false, {"pad"}},
                                           Row{"stretched evenly", true, true, false, {}},
                                           Row{"turned only", false, false, false, {}},
                                           Row{"stretch keyed on", false, false, true, {"pad"}}),
                         [](const ::testing::TestParamInfo<Row>& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (c == ' ') c = '_';
                             return name;
                         });
