// Version 1.3 (animations as tracks) beside the earlier versions: what only
// tracks can say round-trips through 1.3, and everything else is written
// byte for byte as the release before tracks wrote it.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>

#include "io/ProjectFile.h"
#include "model/BoneKeyTables.h"
#include "model/Stores.h"
#include "model/TimelineEditing.h"
#include "model/TrackKinds.h"

using namespace rigwell;
using nlohmann::json;

namespace {

// RIGWELL_TEST_DATA must be set for the run: getenv gives a null pointer otherwise, and a
// std::string cannot be built from that.
std::string projectData() { return std::string(std::getenv("RIGWELL_TEST_DATA")) + "/project"; }

// Opened in binary so that line ends reach the byte-for-byte comparisons unconverted. A file that
// cannot be read is recorded as a failure and gives empty text, which the callers that load
// expected texts check for.
std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << "cannot read " << path;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Uses EXPECT because ASSERT cannot stand in a function that returns a value. Refused text is
// recorded as a failure with its error, and the caller goes on with an empty document.
ProjectDocument read(const std::string& text) {
    auto document = readProjectText(text);
    EXPECT_TRUE(document) << document.error();
    return document ? std::move(document).value() : ProjectDocument{};
}

// The text a save writes after opening `text`.
std::string writtenAfterOpening(const std::string& text) {
    // Fresh stores on each call, so nothing but the text itself can reach what is written.
    Stores stores;
    loadProjectDocument(stores, read(text), "/tmp/project.json");
    return projectText(stores);
}

// ---- earlier files, written back as before ----

// tests/data/project/written holds, for every fixture, the text the release
// before tracks saved after opening it, and the texts it saved for the
// projects built below.
TEST(ProjectEarlierVersions, EveryFixtureIsWrittenBackByteForByte) {
    std::set<std::string> fixtures;
    // The iterator does not go into subdirectories, so the expected texts under written are not
    // taken for fixtures.
    for (const auto& entry : std::filesystem::directory_iterator(projectData())) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() != ".json" || name == "refused.json") continue;
        fixtures.insert(name);
    }
    // Without a minimum, a wrong or empty directory would leave the loop below nothing to check
    // and the test would pass.
    ASSERT_GE(fixtures.size(), 7u);
    std::set<std::string> versions;
    for (const std::string& name : fixtures) {
        SCOPED_TRACE(name);
        const std::string expected = fileText(projectData() + "/written/" + name);
        ASSERT_FALSE(expected.empty());
        const std::string written = writtenAfterOpening(fileText(projectData() + "/" + name));
        EXPECT_EQ(written, expected);
        // A second pass over the output must change nothing: whatever opening and saving adjusts
        // has to be settled after the first save.
        EXPECT_EQ(writtenAfterOpening(written), written) << "the written text opens to itself";
        versions.insert(json::parse(written)["version"].get<std::string>());
    }
    // Equality checks two things at once: the fixtures cover both earlier forms, and none of them
    // is written as 1.3 when it has no need of tracks.
    EXPECT_EQ(versions, (std::set<std::string>{"1.1", "1.2"}));
}

// Leaves the id to the skeleton store, which gives it when the bone is added. Callers that need it
// take it from the bone addBone returns or count on ids rising from 0.
Bone boneAt(std::string name, double x, double y, std::optional<BoneId> parent = std::nullopt) {
    Bone bone;
    bone.name = std::move(name);
    bone.x = x;
    bone.y = y;
    bone.parentId = parent;
    return bone;
}

// insertKeyframe takes no frame and keys at the store's current one, so the frame has to be set
// first. The current frame stays where this call put it.
void keyAt(Stores& stores, BoneId bone, int frame, BonePose pose, std::optional<double> length = std::nullopt,
           KeyCurve curve = {}) {
    stores.animation.setFrame(frame);
    stores.animation.insertKeyframe(bone, Keyframe(pose, length, curve));
}

// Keys bone 0 at frames 4 and 10, with the curve on the first key only. Nothing of the bone lies
// at frame 0, so without earlier slot keys a save moves the animation back by 4.
Animation twoKeyAnimation(std::string name, KeyCurve curve = {}, SlotKeyTable slotKeys = {}) {
    Animation a;
    a.name = std::move(name);
    KeyframeTable keys;
    keys.set(0, {{4, Keyframe(BonePose{1, 2, 3, 1, 1}, std::nullopt, curve)}, {10, Keyframe(BonePose{})}});
    a.tracks = tracksFromTables(keys, slotKeys);
    return a;
}

// Projects built as the io tests build them: setup edits carried into the
// keys, keys moved to frame 0, skins, sound, several animations, lengths.
TEST(ProjectEarlierVersions, ProjectsBuiltAsBeforeAreWrittenByteForByte) {
    // The name is also the file name: the expected text is read from written/<name>.json, so
    // renaming a case means renaming its file.
    struct Case {
        const char* name;
        std::function<void(Stores&)> build;
    };
    const Case cases[] = {
        {"built-setup-edits",
         [](Stores& stores) {
             const Bone arm = stores.skeleton.addBone(boneAt("arm", 10, 20));
             const Bone leg = stores.skeleton.addBone(boneAt("leg", 0, 0));
             enterAnimateMode(stores.skeleton, stores.animation, stores.editor);
             keyAt(stores, arm.id, 0, BonePose{10, 20, 0, 1, 1});
             keyAt(stores, arm.id, 6, BonePose{15, 20, 30, 2, 1});
             keyAt(stores, leg.id, 6, BonePose{0, 5, 0, 1, 1});
             // The edits come after the keys are in place and in setup mode, because their effect
             // on existing keys is what this case records. Only x and scaleX are set in the patch,
             // and the bone added last has no keys at all.
             enterSetupMode(stores.skeleton, stores.editor);
             BonePatch edit;
             edit.x = 13;
             edit.scaleX = 1.5;
             stores.skeleton.updateBone(arm.id, edit);
             stores.skeleton.addBone(boneAt("late", 4, 4));
         }},
        {"built-round-trip",
         [](Stores& stores) {
             // A chain in which bone i hangs from bone i - 1, which holds only while ids are given
             // from 0 upwards. Steps of a third have no finite decimal form, so the way numbers
             // are written is tested as well.
             for (int i = 0; i < 12; ++i)
                 stores.skeleton.addBone(boneAt("b" + std::to_string(i), i * 1.25, -i / 3.0,
                                                i ? std::optional<BoneId>(i - 1) : std::nullopt));
             stores.skeleton.addSkin("red", "#ff0000");
             stores.skeleton.setActiveSkin(1);
             enterAnimateMode(stores.skeleton, stores.animation, stores.editor);
             // The first key lies at 3, so saving has frames to move. Products such as 3 * 0.1,
             // which is 0.30000000000000004 as a double, show whether all the digits are written.
             for (int frame : {3, 10, 12}) keyAt(stores, 2, frame, BonePose{frame * 0.1, 2, frame * 7.5, 1, -1});
             keyAt(stores, 11, 4, BonePose{});
             stores.slots.addSlot(3, "hand");
             // The file name holds UTF-8 bytes beyond ASCII, which have to come out just as the
             // expected text has them.
             stores.animation.setAudioTrack(makeSharedText("data:audio/wav;base64,UklGRg=="),
                                            std::string("beat \xE2\x99\xAA.wav"));
             stores.animation.setAudioOffsetFrames(9);
             stores.editor.setBackgroundImage(makeSharedText("data:image/svg+xml;base64,PHN2Zy8+"));
         }},
        {"built-two-animations",
         [](Stores& stores) {
             Bone bone;
             bone.name = "hip";
             stores.skeleton.addBone(bone);
             stores.slots.addSlot(0, "eye");
             stores.skeleton.saveSetupPose();
             // The two animations begin at different frames: walk has a slot key at 2, before its
             // bone keys at 4, while idle begins at 4. The slot key at 7 holds no name, which is a
             // key in its own right and not a missing one.
             stores.animation.setAnimations(
                 {twoKeyAnimation("walk", KeyCurve::bezier(0.25, 0.1, 0.25, 1), {{1, {{2, "open"}, {7, std::nullopt}}}}),
                  twoKeyAnimation("idle", KeyCurve::stepped())},
                 0);
         }},
        {"built-lengths",
         [](Stores& stores) {
             Bone bone = boneAt("reach", 30, -10);
             bone.length = 45;
             const Bone reach = stores.skeleton.addBone(bone);
             stores.skeleton.addBone(boneAt("tip", 45, 0, reach.id));
             enterAnimateMode(stores.skeleton, stores.animation, stores.editor);
             // Two keys carry a length beside the pose and the tip's key does not, so both forms
             // stand in one project.
             keyAt(stores, reach.id, 5, BonePose{30, -10, 0, 1, 1}, 45.0, KeyCurve::bezier(0.3, 0, 0.7, 1));
             keyAt(stores, reach.id, 9, BonePose{35, -20, 40, 1.25, 1.25}, 70.0);
             keyAt(stores, 1, 9, BonePose{45, 0, -20, 1, 1});
             enterSetupMode(stores.skeleton, stores.editor);
             // Moves the bone in setup after it was keyed, x from 30 to 33 and rotation to 5,
             // without touching the length.
             BonePatch move;
             move.x = 33;
             move.rotation = 5;
             stores.skeleton.updateBone(reach.id, move);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stores stores;
        c.build(stores);
        const std::string expected = fileText(projectData() + "/written/" + c.name + ".json");
        // Stops before comparing with nothing when the expected file could not be read.
        ASSERT_FALSE(expected.empty());
        const std::string written = projectText(stores);
        EXPECT_EQ(written, expected);
        EXPECT_EQ(writtenAfterOpening(written), written);
    }
}

// ---- version 1.3 ----

Key numberKey(std::initializer_list<double> values, KeyCurve curve = {}) {
    Key key;
    std::size_t i = 0;
    // Fills the components from the first on and leaves the others at the value's defaults, so a
    // list shorter than the kind's components is accepted.
    for (double v : values) key.value.numbers[i++] = v;
    key.setCurve(curve);
    return key;
}

// Takes the key by value and sets the curves one component at a time, the first curve for the
// first component. Components beyond the list keep the curve they had.
Key perComponent(Key key, std::initializer_list<KeyCurve> curves) {
    std::size_t i = 0;
    for (const KeyCurve& c : curves) key.curves[i++] = c;
    return key;
}

// Builds tracks from whole bone records, the form the earlier versions can hold. Most of the cases
// below start here and then change or add one track, so that the result no longer fits such
// records.
Tracks whole(BoneId bone, BoneKeys keys, SlotKeyTable slots = {}) {
    KeyframeTable table;
    table.set(bone, std::move(keys));
    return tracksFromTables(table, slots);
}

// Puts in the whole track for that kind and target. To add a single key to an existing track, copy
// the track out, change the copy and set it back.
void setTrack(Tracks& tracks, TrackKind kind, int target, TrackKeys keys) { tracks.set({kind, target}, std::move(keys)); }

// Lowers every frame by the same amount, which is what saving does to an animation whose earliest
// key is not at 0. With by = 3, keys at 3 and 8 become 0 and 5.
Tracks shifted(const Tracks& tracks, int by) {
    Tracks out;
    for (const auto& [id, keys] : tracks.entries()) {
        TrackKeys moved;
        for (const auto& [frame, key] : *keys) moved.emplace(frame - by, key);
        out.set(id, std::move(moved));
    }
    return out;
}

const KeyCurve kEaseIn = KeyCurve::bezier(0.42, 0, 1, 1);
// The second and fourth numbers lie outside 0 to 1, which is allowed. Only the first and third are
// held to that range, as the refusals further down show.
const KeyCurve kOvershoot = KeyCurve::bezier(0.3, -0.5, 0.7, 1.5);

// Each case holds something that whole bone records cannot, so the project has to be saved as 1.3.
// It is then opened into fresh stores, compared track by track and written once more.
TEST(ProjectTracks, KeysOnlyTracksCanSaySaveAs13AndReadBackEqual) {
    struct Case {
        const char* what;
        std::function<Tracks()> tracks;
        int earliest;  // where the earliest key lies: saving moves it to 0
    };
    const Case cases[] = {
        {"a property keyed alone, beside swaps",
         [] {
             Tracks t = whole(0, {{0, Keyframe(BonePose{1, 2, 3, 1, 1})}, {10, Keyframe(BonePose{5, 6, 90, 2, 2})}},
                              {{1, {{3, "closed"}, {8, std::nullopt}}}});
             // Rotation gets a key at frame 5, where translation and scale have none. A whole
             // record at 5 would have to key them too.
             TrackKeys rotate = *t.find({TrackKind::BoneRotate, 0});
             rotate.emplace(5, numberKey({40}, kEaseIn));
             setTrack(t, TrackKind::BoneRotate, 0, rotate);
             return t;
         },
         0},
        {"a curve per property",
         [] {
             // The three tracks share frames 0 and 12 but not their curves, while a whole record
             // has one curve for the entire pose.
             Tracks t;
             setTrack(t, TrackKind::BoneRotate, 1, {{0, numberKey({0}, kEaseIn)}, {12, numberKey({45})}});
             setTrack(t, TrackKind::BoneTranslate, 1, {{0, numberKey({0, 0}, KeyCurve::stepped())}, {12, numberKey({9, -3})}});
             setTrack(t, TrackKind::BoneScale, 1, {{0, numberKey({1, 1})}, {12, numberKey({2, 0.5}, kOvershoot)}});
             return t;
         },
         0},
        {"a curve per component",
         [] {
             Tracks t;
             setTrack(t, TrackKind::BoneRotate, 0, {{0, numberKey({10})}, {6, numberKey({20})}});
             setTrack(t, TrackKind::BoneTranslate, 0,
                      {{0, perComponent(numberKey({0, 0}), {kEaseIn, KeyCurve::linear()})}, {6, numberKey({30, 40})}});
             setTrack(t, TrackKind::BoneScale, 0,
                      {{0, perComponent(numberKey({1, 1}), {kOvershoot, kEaseIn})}, {6, numberKey({1.5, 1.5})}});
             return t;
         },
         0},
        {"a length keyed where the transform is not",
         [] {
             // The length track is replaced with one that has a key at frame 4, where no transform
             // key exists to carry it.
             Tracks t = whole(0, {{0, Keyframe(BonePose{}, 20.0)}, {10, Keyframe(BonePose{4, 4, 4, 1, 1})}});
             setTrack(t, TrackKind::BoneLength, 0, {{0, numberKey({20})}, {4, numberKey({35})}});
             return t;
         },
         0},
        {"one bone's only track, its first key late",
         [] {
             // The earliest key is counted over all tracks: the scale at 3 comes before the slot
             // key at 5 and the bone at 7. Saving therefore moves them to 0, 2 and 4 and keeps
             // their distances.
             Tracks t = whole(0, {{7, Keyframe(BonePose{1, 1, 1, 1, 1})}, {9, Keyframe(BonePose{2, 2, 2, 1, 1})}});
             setTrack(t, TrackKind::BoneScale, 2, {{3, numberKey({0.5, 2}, kEaseIn)}, {8, numberKey({-1, 1})}});
             setTrack(t, TrackKind::SlotAttachment, 1, {{5, Key{KeyValue{{}, "open", {}}, {}}}});
             return t;
         },
         3},
        {"an empty track of one property",
         [] {
             Tracks t = whole(0, {{0, Keyframe(BonePose{1, 2, 3, 1, 1})}});
             // A track that exists but has no keys must come back as such and not vanish, since
             // the comparison is over all tracks.
             setTrack(t, TrackKind::BoneTranslate, 2, {});
             return t;
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Tracks tracks = c.tracks();
        // tablesFromTracks gives a result only when the tracks fit whole records. A case that did
        // fit would not call for 1.3, and the checks below would have the wrong form in front of
        // them.
        ASSERT_FALSE(tablesFromTracks(tracks)) << "the case must not fit whole records";
        Animation walk;
        walk.name = "walk";
        walk.duration = 40;
        walk.tracks = tracks;
        // A second animation that would fit 1.2 is written as tracks too.
        Animation idle = twoKeyAnimation("idle", KeyCurve::stepped());
        Stores stores;
        // The cases target bones 0 to 2 by number, so these three have to be added first and in
        // this order.
        stores.skeleton.addBone(boneAt("hip", 0, 0));
        stores.skeleton.addBone(boneAt("arm", 10, 0, 0));
        stores.skeleton.addBone(boneAt("tail", -5, 0, 0));
        stores.slots.addSlot(0, "eye");
        stores.skeleton.saveSetupPose();
        stores.animation.setAnimations({walk, idle}, 0);

        const std::string text = projectText(stores);
        const json file = json::parse(text);
        EXPECT_EQ(file["version"], "1.3");
        EXPECT_FALSE(file.contains("keyframes"));
        for (const json& animation : file["animations"]) {
            // Both members are expected even when an animation has no slot keys, and the 1.2
            // members must not appear beside them.
            EXPECT_TRUE(animation.contains("bones") && animation.contains("slots")) << animation.dump();
            EXPECT_FALSE(animation.contains("keyframes") || animation.contains("slotKeys")) << animation.dump();
        }

        Stores reopened;
        loadProjectDocument(reopened, read(text), "/tmp/tracks.json");
        const std::vector<Animation> back = allAnimations(reopened.animation.state());
        ASSERT_EQ(back.size(), 2u);
        EXPECT_EQ(back[0].name, "walk");
        // The duration stays 40 even in the case whose keys move back by 3.
        EXPECT_EQ(back[0].duration, 40);
        EXPECT_TRUE(back[0].tracks == shifted(tracks, c.earliest));
        // Each animation is moved by its own earliest frame: idle by 4, whatever walk is moved by.
        EXPECT_TRUE(back[1].tracks == shifted(idle.tracks, 4));
        // The keys now start at 0, so a second save has nothing left to move and must give the
        // same text.
        EXPECT_EQ(projectText(reopened), text);
    }
}

// Over the kind table, so that a kind added later is covered: a key of any
// kind, keyed where nothing else is, comes back from the file as it was.
TEST(ProjectTracks, AKeyOfEveryKindKeyedAloneSurvivesSaving) {
    for (const TrackKindInfo& kind : trackKinds()) {
        SCOPED_TRACE(std::string(kind.word));
        // The base keys bone 0 at frames 0 and 10. The key at 0 keeps saving from moving anything,
        // so the tracks are compared unshifted, and the new key goes to frame 4, where the base
        // has none.
        Tracks tracks = whole(0, {{0, Keyframe(BonePose{1, 2, 3, 1, 1})}, {10, Keyframe(BonePose{4, 5, 6, 2, 2})}});
        Key key;
        if (kind.named) key.value.name = "open";
        // Offsets of 0.5, 1.5 and so on take each component off its default. Defaults of 1 and 1
        // give 1.5 and 2.5, so a component that is dropped or swapped shows up.
        for (int i = 0; i < kind.components; ++i)
            key.value.set(i, kind.defaults[static_cast<std::size_t>(i)] + 0.5 + i);
        if (kind.listed) key.value.more = std::make_shared<KeyMore>(KeyMore{{2, 1}, {}});
        // Kinds without curves keep the default one, as the kind table says they have none to
        // save.
        if (kind.curved) key.setCurve(kEaseIn);
        // An event key names a definition and the values it has of its own.
        if (kind.kind == TrackKind::Event) key = makeEventKey({1, kOwnInt | kOwnText, 7, 0, "left"});
        // A track of the whole skeleton is the animation's one, target 0.
        setTrack(tracks, kind.kind, kind.target == TrackTarget::Skeleton ? 0 : 1, {{4, key}});
        Animation a;
        a.tracks = tracks;
        Stores stores;
        stores.skeleton.addBone(boneAt("hip", 0, 0));
        stores.skeleton.addBone(boneAt("arm", 10, 0, 0));
        stores.slots.addSlot(1, "eye");
        stores.animation.setAnimations({a}, 0);
        const std::string text = projectText(stores);
        Stores reopened;
        loadProjectDocument(reopened, read(text), "/tmp/kind.json");
        EXPECT_TRUE(reopened.animation.state().tracks == tracks) << text;
    }
}

TEST(ProjectTracks, TheShortestCurveFormIsWrittenAndEachFormReads) {
    // Saves a single key and picks its JSON out of the file. It sits at frame 0 so that it is
    // still found under "0", and with translation keyed alone the file takes the 1.3 form that the
    // lookup expects.
    const auto keyText = [](const Key& key) {
        Tracks t;
        setTrack(t, TrackKind::BoneTranslate, 0, {{0, key}, {5, numberKey({1, 1})}});
        Animation a;
        a.tracks = t;
        Stores stores;
        stores.skeleton.addBone(Bone{});
        stores.animation.setAnimations({a}, 0);
        return json::parse(projectText(stores))["animations"][0]["bones"]["0"]["translate"]["0"];
    };
    // A key is stepped as a whole, as the export takes it: by its first component.
    EXPECT_EQ(keyText(perComponent(numberKey({0, 0}), {KeyCurve::stepped(), kEaseIn})),
              json::parse(R"({"x": 0, "y": 0, "curve": "stepped"})"));
    // Curves that differ are written as a list with one entry per component, and a linear one
    // becomes null.
    EXPECT_EQ(keyText(perComponent(numberKey({0, 0}), {kEaseIn, KeyCurve::linear()})),
              json::parse(R"({"x": 0, "y": 0, "curve": [[0.42, 0, 1, 1], null]})"));
    // Equal curves on both components shrink to a single flat list, even though they were set one
    // by one.
    EXPECT_EQ(keyText(perComponent(numberKey({2, 3}), {kOvershoot, kOvershoot})),
              json::parse(R"({"x": 2, "y": 3, "curve": [0.3, -0.5, 0.7, 1.5]})"));
    EXPECT_EQ(keyText(numberKey({0, 0}, KeyCurve::stepped())), json::parse(R"({"x": 0, "y": 0, "curve": "stepped"})"));

    // Every form reads, the per-component one component by component; members left out take the kind's defaults.
    const ProjectDocument document = read(R"({"version": "1.3", "animations": [{"name": "a", "bones": {"4": {
        "translate": {"0": {"y": 2, "curve": [[0.42, 0, 1, 1], null]}, "3": {"x": 1, "curve": [0.1, 0, 0.2, 1]}},
        "scale": {"0": {"x": null, "curve": [null, [0.3, -0.5, 0.7, 1.5]]}, "9": {}},
        "rotate": {"1": {"curve": [[0.3, -0.5, 0.7, 1.5]]}}}}}]})");
    // The document is examined as read, without loading it into stores, so bone 4 need not exist
    // and the frames are those in the text.
    ASSERT_TRUE(document.animations);
    const Tracks& t = document.animations->at(0).tracks;
    const TrackKeys& translate = *t.find({TrackKind::BoneTranslate, 4});
    EXPECT_EQ(translate.at(0).value[0], 0);
    EXPECT_EQ(translate.at(0).value[1], 2);
    EXPECT_EQ(translate.at(0).curve(0), kEaseIn);
    EXPECT_TRUE(translate.at(0).curve(1).isLinear());
    // A flat curve counts for all components, so y has it too.
    EXPECT_EQ(translate.at(3).curve(1), KeyCurve::bezier(0.1, 0, 0.2, 1));
    const TrackKeys& scale = *t.find({TrackKind::BoneScale, 4});
    // A null member is taken like one left out: x falls back to the default scale of 1. The empty
    // key at 9 does the same for both components.
    EXPECT_EQ(scale.at(0).value[0], 1);
    EXPECT_EQ(scale.at(9).value[1], 1);
    EXPECT_TRUE(scale.at(0).curve(0).isLinear());
    EXPECT_EQ(scale.at(0).curve(1), kOvershoot);
    // Rotation has one component, so a list holding a single curve is its per-component form and
    // reads like the flat one.
    EXPECT_EQ(t.find({TrackKind::BoneRotate, 4})->at(1).curve(0), kOvershoot);
}

TEST(ProjectTracks, RefusesBadVersion13FilesNamingTheMember) {
    // Puts the given members into the second animation, so the paths in the errors have to count
    // to [1]. They follow the name "b"; a second "name" among them replaces it, since
    // nlohmann::json keeps the last of two equal members, and that is how the duplicate name case
    // arises.
    const auto file = [](const std::string& animation) {
        return R"({"version": "1.3", "animations": [{"name": "a", "duration": 5}, {"name": "b", )" + animation + "}]}";
    };
    // Wraps a value as the translate key of bone 3 at frame 12, the place that the path below
    // describes.
    const auto translate = [&](const std::string& key) {
        return file(R"("bones": {"3": {"translate": {"12": )" + key + "}}}");
    };
    const std::string where = "animations[1].bones[\"3\"].translate[\"12\"]";
    // The sentence stops before the component count, which each case adds: 2 for translate, 1 for
    // rotate.
    const std::string curves =
        "expected \"stepped\", four finite numbers [x1, y1, x2, y2] or one curve (or null) per component, ";
    struct Case {
        std::string text;
        std::string message;
    };
    // A curve list of four is read as one flat curve, so a text in it is reported as a bad number
    // at [1]. A list as long as the component count is read entry by entry, and any other length
    // is refused with its count. Frame names must be plain numbers, so "07" is refused although it
    // would parse as 7.
    const Case cases[] = {
        {R"({"version": "1.3"})", "animations: expected a non-empty array of animations, found nothing"},
        {file(R"("bones": {"3": {"bend": {}}})"),
         "animations[1].bones[\"3\"].bend: expected a bone track kind (rotate, translate, scale, length or shear), found \"bend\""},
        {file(R"("slots": {"3": {"rotate": {}}})"),
         "animations[1].slots[\"3\"].rotate: expected a slot track kind (attachment, rgba, rgb, alpha, rgba2, rgb2 or "
         "sequence), found \"rotate\""},
        {file(R"("bones": [])"), "animations[1].bones: expected an object, found an array"},
        {file(R"("slots": "eye")"), "animations[1].slots: expected an object, found text"},
        {file(R"("bones": {"hip": {}})"), "animations[1].bones.hip: expected a bone id as the member name, found \"hip\""},
        {file(R"("slots": {"-1": {}})"), "animations[1].slots[\"-1\"]: expected a slot id as the member name, found \"-1\""},
        {file(R"("bones": {"3": []})"), "animations[1].bones[\"3\"]: expected an object, found an array"},
        {file(R"("bones": {"3": {"rotate": []}})"), "animations[1].bones[\"3\"].rotate: expected an object, found an array"},
        {file(R"("bones": {"3": {"rotate": {"07": {}}}})"),
         "animations[1].bones[\"3\"].rotate[\"07\"]: expected a whole frame number as the member name, found \"07\""},
        {translate("5"), where + ": expected an object, found a number"},
        {translate(R"({"x": "1"})"), where + ".x: expected a number, found text"},
        {file(R"("bones": {"3": {"rotate": {"0": {"value": true}}}})"),
         "animations[1].bones[\"3\"].rotate[\"0\"].value: expected a number, found a boolean"},
        {translate(R"({"curve": "smooth"})"), where + ".curve: " + curves + "2 in all, found \"smooth\""},
        {translate(R"({"curve": [0, 1, 1]})"), where + ".curve: " + curves + "2 in all, found 3 elements"},
        {translate(R"({"curve": [null, null, null]})"), where + ".curve: " + curves + "2 in all, found 3 elements"},
        {translate(R"({"curve": {}})"), where + ".curve: " + curves + "2 in all, found an object"},
        {file(R"("bones": {"3": {"rotate": {"0": {"curve": [null, null]}}}})"),
         "animations[1].bones[\"3\"].rotate[\"0\"].curve: " + curves + "1 in all, found 2 elements"},
        {translate(R"({"curve": [0, "1", 1, 1]})"), where + ".curve[1]: expected a number, found text"},
        {translate(R"({"curve": [[0, 0, 1, 1], 5]})"),
         where + ".curve[1]: expected null or four finite numbers [x1, y1, x2, y2], found a number"},
        {translate(R"({"curve": [[0, 0, 1], null]})"),
         where + ".curve[0]: expected null or four finite numbers [x1, y1, x2, y2], found 3 elements"},
        {translate(R"({"curve": [null, "stepped"]})"),
         where + ".curve[1]: expected null or four finite numbers [x1, y1, x2, y2], found \"stepped\""},
        {translate(R"({"curve": [[1.5, 0, 1, 1], null]})"), where + ".curve[0][0]: expected a number from 0 to 1, found 1.5"},
        {translate(R"({"curve": [null, [0, 0, -0.1, 1]]})"), where + ".curve[1][2]: expected a number from 0 to 1, found -0.1"},
        {file(R"("slots": {"2": {"attachment": {"4": 7}}})"),
         "animations[1].slots[\"2\"].attachment[\"4\"]: expected an attachment name or null, found a number"},
        {file(R"("keyframes": {})"),
         "animations[1].keyframes: expected bone keys under \"bones\" in a 1.3 file, found 1.2 keyframes"},
        {file(R"("slotKeys": {"1": {}})"),
         "animations[1].slotKeys: expected slot keys under \"slots\" in a 1.3 file, found 1.2 slot keys"},
        {file(R"("name": "a")"), "animations[1].name: expected a name no other animation has, found \"a\", the name of animations[0]"},
    };
    for (const Case& c : cases) {
        const auto result = readProjectText(c.text);
        ASSERT_FALSE(result) << c.text;
        // The whole message is compared, so a change of wording in the reader has to be made here
        // as well.
        EXPECT_EQ(result.error(), c.message) << c.text;
    }
}

TEST(ProjectTracks, AVersion12FileKeepsItsMeaningBeside13Members) {
    // Members of the 1.3 form are unknown in a 1.2 file and ignored there, as every unknown member is.
    const ProjectDocument document = read(R"({"version": "1.2", "animations": [{"name": "a",
        "keyframes": {"0": {"2": {"rotation": 10}}}, "bones": {"0": {"rotate": {"2": {"value": 99}}, "shear": {}}},
        "slots": {"1": {"attachment": {"0": "x"}}}}]})");
    ASSERT_TRUE(document.animations);
    const Tracks& tracks = document.animations->at(0).tracks;
    // The 10 comes from the 1.2 keyframes; had the 1.3 member been read, it would be 99.
    EXPECT_EQ(tracks.find({TrackKind::BoneRotate, 0})->at(2).value[0], 10);
    EXPECT_FALSE(tracks.find({TrackKind::SlotAttachment, 1}));
    // Nothing of the ignored members is left in the tracks, so they still fit whole records.
    EXPECT_TRUE(tablesFromTracks(tracks));
}

}  // namespace
