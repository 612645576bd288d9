// How the Spine export writes a bone's inheritance mode and shear: the
// runtime's words (normal left out as its default, the Rigwell rule as
// noScale as ever), setup shear y-up and shear timelines relative to it.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "io/SpineExportSkeleton.h"
#include "model/BoneWorld.h"

using namespace rigwell;
using nlohmann::json;

namespace {

TEST(SpineExportTransforms, EachModeIsWrittenAsTheRuntimesWord) {
    const std::pair<Inherit, const char*> cases[] = {
        {Inherit::Rigwell, "noScale"},
        {Inherit::Normal, nullptr},
        {Inherit::OnlyTranslation, "onlyTranslation"},
        {Inherit::NoRotationOrReflection, "noRotationOrReflection"},
        {Inherit::NoScale, "noScale"},
        {Inherit::NoScaleOrReflection, "noScaleOrReflection"},
    };
    for (const auto& [mode, word] : cases) {
        SCOPED_TRACE(std::string(inheritWord(mode)));
        std::vector<Bone> bones(2);
        bones[0].id = 0;
        bones[0].name = "root";
        bones[0].inherit = mode;
        bones[1].id = 1;
        bones[1].name = "child";
        bones[1].parentId = 0;
        bones[1].inherit = mode;
        const json skeleton = json::parse(buildSkeletonJson(bones, {}, {}, {}, std::vector<Animation>{}, 30));
        const json& root = skeleton["bones"][0];
        const json& child = skeleton["bones"][1];
        if (word) {
            EXPECT_EQ(child["transform"], word);
        } else {
            EXPECT_FALSE(child.contains("transform"));
        }
        // A root on the Rigwell rule is written as before, with no mode; the others keep theirs.
        if (mode == Inherit::Rigwell || !word) {
            EXPECT_FALSE(root.contains("transform"));
        } else {
            EXPECT_EQ(root["transform"], word);
        }
    }
}

TEST(SpineExportTransforms, ShearIsWrittenYUpWithTimelinesRelativeToTheSetup) {
    std::vector<Bone> bones(1);
    bones[0].name = "hip";
    bones[0].shearX = 10;
    bones[0].shearY = -20.004;
    const std::map<BoneId, BonePose> setup{{0, bones[0].pose()}};
    Tracks tracks;
    Key first;
    first.value.numbers = {10, -20};
    first.setCurve(KeyCurve::bezier(0.25, 0, 0.75, 1));
    Key second;
    second.value.numbers = {40, 5};
    tracks.set({TrackKind::BoneShear, 0}, {{6, first}, {18, second}});
    const json skeleton =
        json::parse(buildSkeletonJson(bones, setup, {}, {}, std::vector<Animation>{Animation{"a", 30, tracks}}, 12));
    EXPECT_EQ(skeleton["bones"][0]["shearX"], -10);
    EXPECT_EQ(skeleton["bones"][0]["shearY"], 20);
    const json& shear = skeleton["animations"]["a"]["bones"]["hip"]["shear"];
    ASSERT_EQ(shear.size(), 3u);  // the first key held from time 0
    EXPECT_EQ(shear[0], json::parse(R"({"time": 0, "x": 0, "y": 0})"));
    EXPECT_EQ(shear[1]["time"], 0.5);
    EXPECT_EQ(shear[1]["x"], 0);
    EXPECT_EQ(shear[1]["y"], 0);
    // Four numbers per value, x then y, in absolute time and degrees.
    ASSERT_EQ(shear[1]["curve"].size(), 8u);
    EXPECT_DOUBLE_EQ(shear[1]["curve"][0].get<double>(), 0.5 + 0.25);
    EXPECT_DOUBLE_EQ(shear[1]["curve"][5].get<double>(), 0);
    EXPECT_DOUBLE_EQ(shear[1]["curve"][7].get<double>(), -25);
    EXPECT_EQ(shear[2], json::parse(R"({"time": 1.5, "x": -30, "y": -25})"));
}

}  // namespace
