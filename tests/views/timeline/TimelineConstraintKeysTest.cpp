// A constraint's keys on the timeline: a row of their own under the bones,
// named by the constraint, whose keys are picked, banded, moved, eased,
// copied, deleted and undone as any other keys, and which the loop and the
// removal of the chain's bones treat as any keys.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QToolTip>

#include "model/EditCommands.h"
#include "model/KeyEditing.h"
#include "model/Stores.h"
#include "support/TestBones.h"
#include "views/timeline/EasePresets.h"
#include "views/timeline/StripKeyMenu.h"
#include "views/timeline/StripWindow.h"
#include "views/timeline/TimelineStrip.h"

namespace rigwell {
namespace {

Key ikKey(double mix, double softness = 0) {
    Key key;
    key.value = KeyValue{{mix, softness, 1, 0}, {}};
    return key;
}

IkConstraint constraint(IkId id, std::string name, std::vector<BoneId> bones, BoneId target) {
    IkConstraint c;
    c.id = id;
    c.name = std::move(name);
    c.bones = std::move(bones);
    c.target = target;
    return c;
}

// The rows after the bones: "[IK]" for a group row, the name for the others.
std::vector<std::string> rowNames(const std::vector<TimelineRow>& rows, int boneRows) {
    std::vector<std::string> names;
    for (std::size_t i = static_cast<std::size_t>(boneRows); i < rows.size(); ++i)
        names.push_back(rows[i].kind == TimelineRow::Kind::Group ? "[" + rows[i].name + "]" : rows[i].name);
    return names;
}

// Which constraints get a row, in which order and under which name.
TEST(TimelineConstraintRows, ARowPerKeyedConstraintInTheConstraintsOrder) {
    struct Case {
        const char* name;
        std::vector<IkConstraint> constraints;
        std::vector<std::pair<IkId, std::size_t>> keyed;  // constraint, number of keys
        std::vector<std::string> rows;
    };
    const IkConstraint leg = constraint(1, "leg", {2, 3}, 4);
    const IkConstraint arm = constraint(2, "arm", {5}, 6);
    const std::vector<Case> cases = {
        {"no keys, no rows, no heading", {leg, arm}, {}, {}},
        {"an emptied track has no row", {leg, arm}, {{1, 0}, {2, 2}}, {"[IK]", "arm"}},
        {"only emptied tracks: no heading either", {leg, arm}, {{1, 0}, {2, 0}}, {}},
        // The list's order, not the ids': arm comes first here.
        {"in the constraints' order", {arm, leg}, {{1, 2}, {2, 1}}, {"[IK]", "arm", "leg"}},
        {"the other order", {leg, arm}, {{1, 2}, {2, 1}}, {"[IK]", "leg", "arm"}},
        {"keys of a gone constraint stay reachable", {arm}, {{7, 1}, {2, 1}}, {"[IK]", "arm", "constraint 7"}},
    };
    for (const Case& c : cases) {
        Tracks tracks;
        for (const auto& [id, count] : c.keyed) {
            TrackKeys keys;
            for (std::size_t i = 0; i < count; ++i) keys.emplace(static_cast<int>(i) * 10, ikKey(0.5));
            tracks.set({TrackKind::IkConstraint, id}, keys);
        }
        int boneRows = -1;
        const auto rows = timelineRows({testing::makeBone(0, "root")}, {}, tracks, {}, &boneRows, {}, c.constraints);
        EXPECT_EQ(boneRows, 1) << c.name;
        EXPECT_EQ(rowNames(rows, boneRows), c.rows) << c.name;
        for (const TimelineRow& row : rows) {
            if (row.kind == TimelineRow::Kind::Group) {
                // A heading: no keys, nothing to pick.
                EXPECT_TRUE(rowTracks(row).empty()) << c.name;
                EXPECT_TRUE(rowKeys(row, tracks).empty()) << c.name;
                continue;
            }
            if (row.kind != TimelineRow::Kind::Constraint) continue;
            // The row reaches exactly its constraint's track.
            ASSERT_EQ(rowTracks(row).size(), 1u) << c.name;
            const TrackKeys* keys = tracks.find(rowTracks(row).front());
            ASSERT_NE(keys, nullptr) << c.name;
            EXPECT_EQ(rowFrames(row, tracks).size(), keys->size()) << c.name;
        }
    }
}

// Three bones on a 1000 px strip of 60 frames (880/60 px a frame), rows
// centred at y 34, 62 and 90; the "IK" heading centred at 118 and the leg
// constraint's keys at 10 and 30 in the row centred at 146.
class StripConstraintKeys : public ::testing::Test {
protected:
    StripConstraintKeys() {
        root = s.skeleton.addBone(testing::makeBone(0, "root")).id;
        Bone thighBone = testing::makeBone(0, "thigh");
        thighBone.parentId = root;
        thigh = s.skeleton.addBone(thighBone).id;
        Bone footBone = testing::makeBone(0, "foot", 40);
        footBone.parentId = root;
        foot = s.skeleton.addBone(footBone).id;
        leg = s.skeleton.addIkConstraint(constraint(0, "leg", {thigh}, foot)).id;
        Tracks tracks = s.animation.state().tracks;
        tracks.set(ik(), {{10, ikKey(1)}, {30, ikKey(0.25, 4)}});
        Key turn;
        turn.value = KeyValue{{15}, {}};
        tracks.set({TrackKind::BoneRotate, root}, {{20, turn}});
        s.animation.setAnimations({Animation{"animation", 60, tracks}}, 0);
        s.history.clearHistory();
        strip = testing::showStrip(s, window, 270);
    }
    static double frameX(double frame) { return 120 + frame * 880.0 / 60; }
    static constexpr double kHeadingY = 118;
    static constexpr double kRowY = 146;
    TrackId ik() const { return {TrackKind::IkConstraint, leg}; }
    const TrackKeys* keys() const { return s.animation.state().tracks.find(ik()); }
    std::vector<int> frames() const {
        std::vector<int> out;
        if (keys())
            for (const auto& [frame, key] : *keys()) out.push_back(frame);
        return out;
    }
    std::size_t undoSteps() const { return s.history.state().past.size(); }
    void move(QPointF to) {
        QMouseEvent event(QEvent::MouseMove, to, strip->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(strip, &event);
    }
    void typeKey(char key) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window, key);
    }

    Stores s;
    BoneId root = 0, thigh = 0, foot = 0;
    IkId leg = 0;
    QWidget window;
    TimelineStrip* strip = nullptr;
};

TEST_F(StripConstraintKeys, AKeyIsPickedAndMovedAsOneStepThatUndoes) {
    const auto rows = strip->slotRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].kind, TimelineRow::Kind::Group);
    EXPECT_EQ(rows[0].name, "IK");
    EXPECT_EQ(rows[1].kind, TimelineRow::Kind::Constraint);
    EXPECT_EQ(rows[1].name, "leg");
    // A click on the heading picks nothing and edits nothing.
    QTest::mouseClick(strip, Qt::LeftButton, {}, QPointF(frameX(10), kHeadingY).toPoint());
    EXPECT_TRUE(s.editor.state().selectedKeys.empty());
    QTest::mouseClick(strip, Qt::LeftButton, {}, QPointF(40, kHeadingY).toPoint());
    EXPECT_TRUE(s.editor.state().selectedKeys.empty());

    s.editor.selectBone(thigh);
    QTest::mouseClick(strip, Qt::LeftButton, {}, QPointF(frameX(10), kRowY).toPoint());
    EXPECT_EQ(s.editor.state().selectedKeys, (KeySelection{KeyRef{ik(), 10}}));
    EXPECT_EQ(s.editor.state().selectedBoneId, thigh);  // the row names no bone
    EXPECT_EQ(undoSteps(), 0u);                          // picking is no edit

    QTest::mousePress(strip, Qt::LeftButton, {}, QPointF(frameX(10), kRowY).toPoint());
    EXPECT_EQ(strip->drag(), TimelineStrip::Drag::Keys);
    move({frameX(12), kRowY});
    move({frameX(16), kRowY});
    EXPECT_EQ(frames(), (std::vector<int>{10, 30}));  // nothing moves before the release
    QTest::mouseRelease(strip, Qt::LeftButton, {}, QPointF(frameX(16), kRowY).toPoint());
    EXPECT_EQ(frames(), (std::vector<int>{16, 30}));
    EXPECT_EQ(keys()->at(16).value[0], 1);  // the key itself moved, values and all
    EXPECT_EQ(s.editor.state().selectedKeys, (KeySelection{KeyRef{ik(), 16}}));
    EXPECT_EQ(undoSteps(), 1u);
    s.history.undo();
    EXPECT_EQ(frames(), (std::vector<int>{10, 30}));
    s.history.redo();
    EXPECT_EQ(frames(), (std::vector<int>{16, 30}));
}

TEST_F(StripConstraintKeys, TheBandPicksConstraintAndBoneKeysTogether) {
    // From above the root's row to below the constraint's, frames 15 to 35.
    QTest::mousePress(strip, Qt::LeftButton, {}, QPointF(frameX(15), 24).toPoint());
    move({frameX(25), 80});
    move({frameX(35), kRowY + 10});
    QTest::mouseRelease(strip, Qt::LeftButton, {}, QPointF(frameX(35), kRowY + 10).toPoint());
    const KeySelection picked = s.editor.state().selectedKeys;
    EXPECT_TRUE(picked.contains(KeyRef{ik(), 30}));
    EXPECT_FALSE(picked.contains(KeyRef{ik(), 10}));  // left of the band
    EXPECT_TRUE(picked.contains(KeyRef{{TrackKind::BoneRotate, root}, 20}));
    // Deleting the picked keys takes both kinds in one step.
    typeKey('x');
    EXPECT_EQ(frames(), (std::vector<int>{10}));
    EXPECT_FALSE(s.animation.state().tracks.find({TrackKind::BoneRotate, root}) &&
                 !s.animation.state().tracks.find({TrackKind::BoneRotate, root})->empty());
    EXPECT_EQ(undoSteps(), 1u);
    s.history.undo();
    EXPECT_EQ(frames(), (std::vector<int>{10, 30}));
}

TEST_F(StripConstraintKeys, TheKeyMenuEasesTheKeyAndDeletesIt) {
    const QPoint at = QPointF(frameX(10), kRowY).toPoint();
    const auto choose = [&](const QString& item) { return testing::chooseFromKeyMenu(*strip, at, item); };
    for (const EasePreset& preset : easePresets()) {
        const std::size_t before = undoSteps();
        ASSERT_TRUE(choose(easePresetText(preset))) << preset.text;
        ASSERT_NE(keys(), nullptr);
        // Mix and softness follow the ease; the untouched key keeps its own.
        EXPECT_EQ(keys()->at(10).curve(0), preset.curve) << preset.text;
        EXPECT_EQ(keys()->at(10).curve(1), preset.curve) << preset.text;
        EXPECT_EQ(keys()->at(30).curve(0), KeyCurve::linear()) << preset.text;
        EXPECT_LE(undoSteps(), before + 1) << preset.text;
    }
    ASSERT_TRUE(choose(QStringLiteral("Delete Key")));
    EXPECT_EQ(frames(), (std::vector<int>{30}));
    s.history.undo();
    EXPECT_EQ(frames(), (std::vector<int>{10, 30}));
    EXPECT_EQ(keys()->at(10).curve(0), easePresets().back().curve);
}

TEST_F(StripConstraintKeys, PickedKeysAreCopiedAndPastedElsewhere) {
    QTest::mouseClick(strip, Qt::LeftButton, {}, QPointF(frameX(30), kRowY).toPoint());
    const KeyClip clip = copyKeys(s.animation, s.editor.state().selectedKeys);
    ASSERT_EQ(clip.keys.size(), 1u);
    const KeySelection pasted = pasteKeys(s, clip, 45);
    EXPECT_EQ(pasted, (KeySelection{KeyRef{ik(), 45}}));
    EXPECT_EQ(frames(), (std::vector<int>{10, 30, 45}));
    EXPECT_EQ(keys()->at(45).value[0], 0.25);
    EXPECT_EQ(keys()->at(45).value[1], 4);
    // The pasted key is on the row, where a click picks it.
    s.editor.selectKeys({});
    QTest::mouseClick(strip, Qt::LeftButton, {}, QPointF(frameX(45), kRowY).toPoint());
    EXPECT_EQ(s.editor.state().selectedKeys, (KeySelection{KeyRef{ik(), 45}}));
}

// A constraint key's tooltip gives the values it holds; between keys there is none.
TEST_F(StripConstraintKeys, TooltipsGiveTheKeysValues) {
    const auto tipAt = [&](QPointF at) {
        QHelpEvent help(QEvent::ToolTip, at.toPoint(), strip->mapToGlobal(at.toPoint()));
        QApplication::sendEvent(strip, &help);
        return help.isAccepted() && QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    EXPECT_EQ(tipAt({frameX(10), kRowY}), QStringLiteral("Frame 10: mix 1, softness 0, bend 1, fit 0"));
    EXPECT_EQ(tipAt({frameX(30), kRowY}), QStringLiteral("Frame 30: mix 0.25, softness 4, bend 1, fit 0"));
    QToolTip::hideText();
    EXPECT_EQ(tipAt({frameX(20), kRowY}), QString());
    QToolTip::hideText();
}

// The loop mirrors the constraint's keys, and its last key is the loop point
// when it comes after every bone key.
TEST_F(StripConstraintKeys, TheLoopTurnsAtTheLastConstraintKey) {
    loopKeyframes(s);
    // Keys at 10 and 30: 10 is mirrored about 30 onto 50; the root's one key stays.
    EXPECT_EQ(frames(), (std::vector<int>{10, 30, 50}));
    EXPECT_EQ(keys()->at(50).value[0], 1);
    EXPECT_EQ(s.animation.state().duration, 60);  // already long enough
    EXPECT_EQ(strip->slotRows().size(), 2u);
    QTest::mouseClick(strip, Qt::LeftButton, {}, QPointF(frameX(50), kRowY).toPoint());
    EXPECT_EQ(s.editor.state().selectedKeys, (KeySelection{KeyRef{ik(), 50}}));
    s.history.undo();
    EXPECT_EQ(frames(), (std::vector<int>{10, 30}));
}

// Removing a bone of the chain takes the constraint; its keys stay on a row
// of their own until the undo brings the constraint and its name back.
TEST_F(StripConstraintKeys, RemovingTheChainKeepsTheKeysReachable) {
    s.editor.selectBone(foot);
    deleteSelectedBones(s);
    ASSERT_EQ(s.skeleton.findIkConstraint(leg), nullptr);
    auto rows = strip->slotRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].name, "constraint " + std::to_string(leg));
    // Two bone rows are left: the constraint's row moved up one.
    QTest::mouseClick(strip, Qt::LeftButton, {}, QPointF(frameX(30), kRowY - 28).toPoint());
    EXPECT_EQ(s.editor.state().selectedKeys, (KeySelection{KeyRef{ik(), 30}}));
    s.history.undo();
    rows = strip->slotRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].name, "leg");
}

}  // namespace
}  // namespace rigwell
