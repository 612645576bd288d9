// The binary skeleton against the real Spine 4.1 runtime: a skeleton JSON
// holding every feature of the 4.1 form (constraints, meshes, linked meshes,
// deform, sequences, colour and draw-order timelines, events, skins with
// their own bones and constraints) is written as .skel, and SkeletonBinary
// must give the same skeleton data as SkeletonJson gives from the JSON. The
// package scale is checked against the runtime's own loading scale. What the
// binary form cannot hold is refused, naming where.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "cli/RuntimePeer.h"
#include "io/JsonWriter.h"
#include "io/SpineBinary.h"
#include "io/SpineSkeletonScale.h"
#include "support/JsonTree.h"

using namespace rigwell;
using ordered = nlohmann::ordered_json;
using nlohmann::json;

namespace {

using rigwell::testing::jsonTree;
using rigwell::testing::writeTextFile;

// With RIGWELL_TEST_DATA unset, getenv gives null and this an empty string, so paths start at
// "/spine" and fixture() finds no file there.
QString dataDir() { return QString::fromUtf8(std::getenv("RIGWELL_TEST_DATA")); }

// Parsed anew on every call, so a test may change its copy freely. ordered_json keeps the members
// in file order, where plain json would sort them by name. If the file does not open, parsing the
// empty text throws and ends the test.
ordered fixture() {
    QFile file(dataDir() + "/spine/every-feature-4.1.json");
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return ordered::parse(file.readAll().toStdString());
}

}  // namespace

TEST(SpineBinary, EveryFeatureOfTheFormReadsAsTheJsonDoes) {
    const JsonValue skeleton = jsonTree(fixture());
    auto binary = encodeSpineBinary(skeleton);
    ASSERT_TRUE(binary.ok()) << binary.error();
    // Scaling works on the tree in place, so the half-size skeleton starts from a tree of its own
    // and the full-size one stays as it was.
    JsonValue half = jsonTree(fixture());
    ASSERT_TRUE(scaleSpineSkeleton(half, 0.5).ok());
    auto halfBinary = encodeSpineBinary(half);
    ASSERT_TRUE(halfBinary.ok()) << halfBinary.error();

    QTemporaryDir dir;
    writeTextFile(dir.filePath("every.json"), toJsonText(skeleton));
    writeTextFile(dir.filePath("every.skel"), binary.value());
    writeTextFile(dir.filePath("half.json"), toJsonText(half));
    writeTextFile(dir.filePath("half.skel"), halfBinary.value());
    const std::string atlas = (dataDir() + "/spine/every-feature-4.1.atlas").toStdString();
    // Both skeleton forms share the one atlas. The loader scale is the runtime's own resizing
    // while loading; at 1 it takes lengths as the file has them.
    const auto package = [&](const char* file, double loaderScale = 1) {
        return json{{"skeleton", dir.filePath(file).toStdString()}, {"atlas", atlas}, {"loaderScale", loaderScale}};
    };
    // The pairs are positions in "packages": in the last, 4 is the full-size JSON loaded at 0.5
    // and 2 is the tree that was halved before it was written.
    const json request = {
        {"packages",
         {package("every.json"), package("every.skel"), package("half.json"), package("half.skel"),
          package("every.json", 0.5)}},
        // JSON against binary at both sizes, and the scaled tree against the runtime's own scaling.
        {"compare", {{0, 1}, {2, 3}, {4, 2}}}};
    const json result = rigwell::testing::runPackagesInRuntime(request, dir);
    ASSERT_FALSE(result.is_null());
    for (const json& same : result["sameData"])
        EXPECT_TRUE(same["differences"].empty()) << same["pair"] << ": " << same["differences"].dump(1);

    // The comparison saw all of it: the runtime built every feature from the JSON.
    const json& data = result["packages"][0]["data"];
    // These counts describe every-feature-4.1.json, so a feature added to that file means new
    // numbers here. Seven bones also make bones[6] the last one, whose parent the tests below take
    // away.
    EXPECT_EQ(data["bones"].size(), 7u);
    EXPECT_EQ(data["slots"].size(), 8u);
    EXPECT_EQ(data["ik"].size(), 2u);
    EXPECT_EQ(data["transform"].size(), 1u);
    EXPECT_EQ(data["path"].size(), 1u);
    EXPECT_EQ(data["skins"]["default"]["attachments"].size(), 10u);
    EXPECT_EQ(data["skins"]["knight"]["attachments"].size(), 2u);
    EXPECT_EQ(data["events"].size(), 3u);
    ASSERT_EQ(data["animations"].size(), 3u);
    // One timeline per keyed property; the empty rotate of "spare" makes none.
    EXPECT_EQ(data["animations"]["walk"]["timelines"].size(), 28u);
    // The set keeps one entry for a repeated type, so 28 timelines of 25 types leave three surplus
    // ones that share a type with another.
    std::set<std::string> kinds;
    for (const json& t : data["animations"]["walk"]["timelines"]) kinds.insert(t["type"].get<std::string>());
    EXPECT_EQ(kinds.size(), 25u) << json(kinds).dump();
    // Half size is half the lengths: the runtime's scaling says so too.
    EXPECT_DOUBLE_EQ(result["packages"][2]["data"]["bones"][1]["x"].get<double>(), 5.25);
}

namespace {

// One edit to a working skeleton and the refusal it must bring. Path and reason are looked for
// separately in the error, so the wording around them may change.
struct Refusal {
    const char* label;
    std::function<void(ordered&)> change;
    const char* where;  // the member named
    const char* why;
};

}  // namespace

TEST(SpineBinary, WhatTheFormCannotHoldIsRefusedNamingWhere) {
    // Two limits are easy to misread. 40000 fits an unsigned 16-bit number, yet a triangle index
    // ends at 32767. A translate curve needs 8 numbers, 4 for x and 4 for y, so the 4 given are
    // too few.
    const std::vector<Refusal> cases = {
        {"a second root bone", [](ordered& s) { s["bones"][6].erase("parent"); }, "bones[6]", "one root bone"},
        {"a member of a later form", [](ordered& s) { s["bones"][2]["inherit"] = "noScale"; }, "bones[2].inherit",
         "no place for this member"},
        {"an unknown bone timeline", [](ordered& s) { s["animations"]["walk"]["bones"]["hip"]["bend"] = ordered::array(); },
         "animations.walk.bones.hip.bend", "no Spine 4.1 bone timeline"},
        {"an unknown slot timeline",
         [](ordered& s) { s["animations"]["walk"]["slots"]["body"]["color"] = ordered::array({{{"color", "ffffff"}}}); },
         "animations.walk.slots.body.color", "no Spine 4.1 slot timeline"},
        {"an unknown attachment type",
         [](ordered& s) { s["skins"][0]["attachments"]["body"]["body"]["type"] = "sprite"; },
         "skins[0].attachments.body.body.type", "no Spine 4.1 attachment is of type \"sprite\""},
        {"a character beyond 16 bits", [](ordered& s) { s["slots"][0]["name"] = "body \xF0\x9F\x98\x80"; },
         "slots[0].name", "beyond U+FFFF"},
        {"a triangle index beyond 16 bits",
         [](ordered& s) { s["skins"][0]["attachments"]["foot"]["foot"]["triangles"][1] = 40000; },
         "skins[0].attachments.foot.foot.triangles[1]", "from 0 to 32767"},
        {"a curve short of values",
         [](ordered& s) { s["animations"]["walk"]["bones"]["hip"]["translate"][0]["curve"] = {0.1, 1, 0.2, 3}; },
         "animations.walk.bones.hip.translate[0].curve", "expected 8 numbers"},
        {"a curve word it does not know",
         [](ordered& s) { s["animations"]["walk"]["bones"]["hip"]["rotate"][0]["curve"] = "linear"; },
         "animations.walk.bones.hip.rotate[0].curve", "\"stepped\""},
        {"draw-order offsets out of slot order",
         [](ordered& s) {
             // Once swapped, the first entry names the later slot, so the refusal falls on
             // offsets[1], the entry that steps back in setup order.
             auto& offsets = s["animations"]["walk"]["drawOrder"][0]["offsets"];
             std::swap(offsets[0], offsets[1]);
         },
         "animations.walk.drawOrder[0].offsets[1]", "setup order"},
        {"a slot on a missing bone", [](ordered& s) { s["slots"][2]["bone"] = "knee"; }, "slots[2].bone",
         "no bone is called \"knee\""},
        {"a number that is text", [](ordered& s) { s["bones"][1]["x"] = "ten"; }, "bones[1].x", "expected a number"},
        {"an event key of no event", [](ordered& s) { s["animations"]["walk"]["events"][0]["name"] = "jump"; },
         "animations.walk.events[0].name", "no event is called \"jump\""},
        {"a clipping without its end", [](ordered& s) { s["skins"][0]["attachments"]["clip"]["clip"].erase("end"); },
         "skins[0].attachments.clip.clip.end", "end slot"},
        {"a blend mode it does not know", [](ordered& s) { s["slots"][0]["blend"] = "overlay"; }, "slots[0].blend",
         "expected one of Normal, Additive, Multiply, Screen"},
        {"a spacing mode it does not know", [](ordered& s) { s["path"][0]["spacingMode"] = "even"; },
         "path[0].spacingMode", "expected one of Length, Fixed, Percent, Proportional"},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh copy for every case keeps the edits from piling up, so an error can only come
        // from the one change made here.
        ordered changed = fixture();
        c.change(changed);
        const auto written = encodeSpineBinary(jsonTree(changed));
        ASSERT_FALSE(written.ok());
        // The ": " pins the end of the path: "bones[6]" alone would also be found in an error
        // about "bones[6].parent".
        EXPECT_NE(written.error().find(std::string(c.where) + ": "), std::string::npos) << written.error();
        EXPECT_NE(written.error().find(c.why), std::string::npos) << written.error();
    }
    // The fixture itself is written: each refusal comes from its change.
    EXPECT_TRUE(encodeSpineBinary(jsonTree(fixture())).ok());
}

TEST(SpineBinary, SeveralTopLevelBonesGetOneCommonRoot) {
    ordered skeleton = fixture();
    JsonValue one = jsonTree(skeleton);
    // With a single root bone the call returns false and must leave the tree as it was, down to
    // the text written from it.
    EXPECT_FALSE(giveSkeletonOneRoot(one));
    EXPECT_EQ(toJsonText(one), toJsonText(jsonTree(skeleton)));

    skeleton["bones"][6].erase("parent");  // "spare" stands alone now
    JsonValue two = jsonTree(skeleton);
    // Refused before the call and written after it: the added root is what makes the difference.
    ASSERT_FALSE(encodeSpineBinary(two).ok());
    ASSERT_TRUE(giveSkeletonOneRoot(two));
    const json bones = json::parse(toJsonText(two))["bones"];
    // The new root goes in front, so seven bones become eight and the old ones move up by one:
    // "root" from 0 to 1, "spare" from 6 to 7. A bone that had a parent keeps it, as bones[2]
    // shows.
    ASSERT_EQ(bones.size(), 8u);
    // The new bone has a name and no pose members, so by the form's defaults it sits unturned and
    // unscaled at the origin and moves nothing below it.
    EXPECT_EQ(bones[0], json({{"name", "root_2"}}));  // "root" is taken
    EXPECT_EQ(bones[1]["parent"], "root_2");
    EXPECT_EQ(bones[7]["parent"], "root_2");
    EXPECT_EQ(bones[2]["parent"], "root");
    EXPECT_TRUE(encodeSpineBinary(two).ok());
}
