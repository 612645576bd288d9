/*
 * Sends key presses to a real editor window and checks what they change in the stores. One table
 * pairs a prepared state and a key with a check of the result; a second one counts triggered
 * actions, so a key bound in two places cannot run twice unnoticed. The remaining tests cover
 * focus: text fields, number fields and sliders keep their keys, while a button does not. Each
 * test gets a fresh window, prepares the stores directly, presses, then checks, and waits wherever
 * the effect arrives through the event loop.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QFileInfo>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/EditorCommands.h"
#include "app/EditorRoot.h"
#include "app/EditorWindowTest.h"
#include "app/MainWindow.h"
#include "host/HostServices.h"
#include "model/BoneEditing.h"
#include "model/BonePropertyEditing.h"
#include "model/Stores.h"
#include "support/KeyRefs.h"
#include "support/DeferredScriptedDesktop.h"
#include "views/panels/PropertiesPanel.h"
#include "views/widgets/PanelNumberField.h"

namespace {

using namespace rigwell;
using rigwell::testing::DesktopScript;
using rigwell::testing::DeferredScriptedDesktop;
using rigwell::testing::waitUntil;

// The window and the desktop script come from the base fixture. The constructor waits until the
// window is active, because Qt matches window shortcuts and grants keyboard focus only in an
// active window.
class ShortcutsTest : public rigwell::testing::EditorWindowTest {
protected:
    ShortcutsTest() {
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    Stores& stores() { return window.stores(); }

    // The key goes to the native window, not to a chosen widget, so Qt itself decides between a
    // shortcut and the focused control. The focus tests depend on that.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(window.windowHandle(), key, modifiers);
    }

    // A control placed in the editor for the test, holding the focus.
    template <class Control>
    Control* focused() {
        // The right column is the parent and so owns the control; callers must not delete it. A
        // later call moves the focus to its new control while the earlier one stays in the layout.
        auto* control = new Control(window.editorRoot()->rightColumn());
        window.editorRoot()->rightColumn()->layout()->addWidget(control);
        control->show();
        control->setFocus();
        EXPECT_TRUE(waitUntil([control] { return control->hasFocus(); }));
        return control;
    }

    // Adds the bone straight to the store, which leaves no undo step. Tests that need one use
    // createBone or editBoneNumber.
    BoneId addBone(double x = 0, std::optional<BoneId> parent = std::nullopt) {
        Bone bone;
        bone.x = x;
        bone.parentId = parent;
        return stores().skeleton.addBone(bone).id;
    }

};

// One case of the table: arrange prepares the stores, the key is pressed once, and check reads the
// result. The name becomes part of the test's name, so it must be unique and made of letters,
// digits or underscores.
struct Row {
    const char* name;
    std::function<void(ShortcutsTest&, Stores&)> arrange;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    std::function<void(const Stores&)> check;
};

// The leading colons are needed: with rigwell's names pulled in, plain testing could mean
// GoogleTest's namespace or rigwell::testing.
class ShortcutRows : public ShortcutsTest, public ::testing::WithParamInterface<Row> {};

TEST_P(ShortcutRows, KeyPressOnTheWindow) {
    const Row& row = GetParam();
    row.arrange(*this, stores());
    press(row.key, row.modifiers);
    row.check(stores());
}

// For rows that start from a fresh editor: pose tool, frame 0, nothing selected, not playing.
const auto nothing = [](ShortcutsTest&, Stores&) {};

// Starts a row from a tool other than the expected one. A fresh editor already has the pose tool,
// so the q rows begin with Scale; otherwise they would pass even if the key did nothing.
std::function<void(ShortcutsTest&, Stores&)> withTool(Tool tool) {
    return [tool](ShortcutsTest&, Stores& s) { s.editor.setTool(tool); };
}

std::function<void(const Stores&)> toolIs(Tool tool) {
    return [tool](const Stores& s) { EXPECT_EQ(s.editor.state().tool, tool); };
}

// Bones 0 and 1 selected at frame 12 with their own poses.
void twoSelectedBones(ShortcutsTest&, Stores& s) {
    const BoneId a = s.skeleton.addBone(Bone{}).id;
    Bone other;
    other.x = 40;
    const BoneId b = s.skeleton.addBone(other).id;
    s.editor.selectBone(a);
    // Toggling adds the second bone and keeps the first one selected; the keying rows need both.
    s.editor.toggleBoneSelection(b);
    s.animation.setFrame(12);
}

void keyedAtTwelve(const Stores& s) {
    // Asserted rather than expected, because the key lookup for bone 1 is dereferenced further
    // down.
    ASSERT_TRUE(rigwell::testing::boneKeyAt(s.animation, 0, 12));
    ASSERT_TRUE(rigwell::testing::boneKeyAt(s.animation, 1, 12));
    EXPECT_EQ(s.animation.state().tracks.size(), 6u);  // rotate, translate and scale of each
    EXPECT_EQ(rigwell::testing::boneKeyAt(s.animation, 1, 12)->x, 40);
    // Both bones are keyed in a single undo step. The setup went straight to the stores and added
    // none, so the count is the key press's own.
    EXPECT_EQ(s.history.state().past.size(), 1u);
}

// A parent, its child and the child's own child; parent and child selected.
void family(ShortcutsTest&, Stores& s) {
    // The same bone value is added three times with a new parent each time, giving ids 0, 1 and 2
    // in a chain; the unrelated bone gets id 3.
    Bone bone;
    const BoneId parent = s.skeleton.addBone(bone).id;
    bone.parentId = parent;
    const BoneId child = s.skeleton.addBone(bone).id;
    bone.parentId = child;
    s.skeleton.addBone(bone);
    s.skeleton.addBone(Bone{});  // unrelated, stays
    s.editor.selectBone(parent);
    s.editor.toggleBoneSelection(child);
}

// Bones 0 and 1 were selected, and 2 goes with its ancestors although it was not. The child is
// both selected and below a selected parent, yet the deletion stays one undo step. The survivor
// keeps id 3, so ids are not renumbered.
void familyDeleted(const Stores& s) {
    ASSERT_EQ(s.skeleton.state().bones.size(), 1u);
    EXPECT_EQ(s.skeleton.state().bones[0].id, 3);
    EXPECT_FALSE(s.editor.state().selectedBoneId);
    EXPECT_TRUE(s.editor.state().selectedBoneIds.empty());
    EXPECT_EQ(s.history.state().past.size(), 1u);
}

void oneBoneWithAttachment(bool active, Stores& s) {
    const BoneId bone = s.skeleton.addBone(Bone{}).id;
    // The first slot never gets an attachment, so the d key has to look beyond it to find the one
    // on the second slot.
    s.slots.addSlot(bone, "empty");
    const Slot slot = s.slots.addSlot(bone, "arm");
    // Without this call neither slot has an attachment set, and the d key must leave dragging off.
    if (active) s.slots.setSlotAttachment(slot.id, "arm.png");
    s.editor.selectBone(bone);
}

// A bone keyed x = 0 at frame 0 and x = 100 at frame 10, in animate mode.
void animated(Stores& s, int frame) {
    const BoneId bone = s.skeleton.addBone(Bone{}).id;
    s.animation.insertKeyframe(bone, Keyframe(BonePose{0, 0, 0, 1, 1}));
    s.animation.setFrame(10);
    // The keys rise 10 per frame, so frame 5 poses the bone at x = 50. The rows start at 4 or 6
    // and step onto it.
    s.animation.insertKeyframe(bone, Keyframe(BonePose{100, 0, 0, 1, 1}));
    s.editor.setMode(EditorMode::Animate);
    s.animation.setFrame(frame);
}

const Qt::KeyboardModifiers kNone = Qt::NoModifier;
const Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
const Qt::KeyboardModifiers kShift = Qt::ShiftModifier;

// GoogleTest builds a new fixture for each row, so no state carries over. Ctrl+Q and Shift+Q are
// expected to pick the same tool as q, while g must leave the tool alone. The Right rows start at
// 59 and 60: the first reaches 60 and the second stays there, so stepping may stand on the
// duration itself, where playback wraps one frame earlier.
INSTANTIATE_TEST_SUITE_P(
    Table, ShortcutRows,
    ::testing::Values(
        Row{"q", withTool(Tool::Scale), Qt::Key_Q, kNone, toolIs(Tool::Pose)},
        Row{"CtrlQ", withTool(Tool::Scale), Qt::Key_Q, kCtrl, toolIs(Tool::Pose)},
        Row{"ShiftQ", withTool(Tool::Scale), Qt::Key_Q, kShift, toolIs(Tool::Pose)},
        Row{"b", nothing, Qt::Key_B, kNone, toolIs(Tool::Bone)},
        Row{"m", nothing, Qt::Key_M, kNone, toolIs(Tool::Move)},
        Row{"gIsUnbound", withTool(Tool::Bone), Qt::Key_G, kNone, toolIs(Tool::Bone)},
        Row{"r", nothing, Qt::Key_R, kNone, toolIs(Tool::Rotate)},
        Row{"s", nothing, Qt::Key_S, kNone, toolIs(Tool::Scale)},
        Row{"wRestoresTheSetupPose",
            [](ShortcutsTest&, Stores& s) {
                Bone bone;
                bone.x = 5;
                const BoneId id = s.skeleton.addBone(bone).id;
                // Entered while x is 5, so that is the setup pose to return to; the move to 50
                // afterwards is what the key press must discard.
                enterAnimateMode(s.skeleton, s.animation, s.editor);
                s.skeleton.updateBone(id, BonePatch::fromPose({50, 0, 0, 1, 1}));
            },
            Qt::Key_W, kNone,
            [](const Stores& s) {
                EXPECT_EQ(s.editor.state().mode, EditorMode::Setup);
                EXPECT_EQ(s.skeleton.state().bones[0].x, 5);
            }},
        Row{"CtrlEEntersAnimateModeShiftingKeys",
            [](ShortcutsTest&, Stores& s) {
                const BoneId id = s.skeleton.addBone(Bone{}).id;
                s.skeleton.saveSetupPose();
                s.animation.insertKeyframe(id, Keyframe(BonePose{10, 0, 0, 1, 1}));
                // The bone moves from its saved x = 0 to 3 after the key was made at 10. Entering
                // animate mode shifts the key by the same 3, to 13, and takes 3 as the new setup
                // pose.
                s.skeleton.updateBone(id, BonePatch::fromPose({3, 0, 0, 1, 1}));
            },
            Qt::Key_E, kCtrl,
            [](const Stores& s) {
                EXPECT_EQ(s.editor.state().mode, EditorMode::Animate);
                EXPECT_EQ(rigwell::testing::boneKeyAt(s.animation, 0, 0)->x, 13);
                EXPECT_EQ(s.skeleton.state().setupPose.at(0).x, 3);
                // Shifting the keys on entry must not leave an undo step.
                EXPECT_FALSE(s.history.canUndo());
            }},
        Row{"kKeysTheSelection", twoSelectedBones, Qt::Key_K, kNone, keyedAtTwelve},
        Row{"ShiftKKeysTheSelection", twoSelectedBones, Qt::Key_K, kShift, keyedAtTwelve},
        Row{"kWithoutSelection", [](ShortcutsTest&, Stores& s) { s.skeleton.addBone(Bone{}); }, Qt::Key_K, kNone,
            [](const Stores& s) {
                EXPECT_TRUE(s.animation.state().tracks.empty());
                EXPECT_FALSE(s.history.canUndo());
            }},
        Row{"dWithAnActiveAttachment", [](ShortcutsTest&, Stores& s) { oneBoneWithAttachment(true, s); }, Qt::Key_D,
            kNone, [](const Stores& s) { EXPECT_TRUE(s.editor.state().attachmentDragEnabled); }},
        Row{"dWithoutAnActiveAttachment", [](ShortcutsTest&, Stores& s) { oneBoneWithAttachment(false, s); },
            Qt::Key_D, kNone, [](const Stores& s) { EXPECT_FALSE(s.editor.state().attachmentDragEnabled); }},
        Row{"DeleteParentAndChild", family, Qt::Key_Delete, kNone, familyDeleted},
        Row{"BackspaceParentAndChild", family, Qt::Key_Backspace, kNone, familyDeleted},
        Row{"DeleteWithoutSelection", [](ShortcutsTest&, Stores& s) { s.skeleton.addBone(Bone{}); }, Qt::Key_Delete, kNone,
            [](const Stores& s) {
                EXPECT_EQ(s.skeleton.state().bones.size(), 1u);
                EXPECT_FALSE(s.history.canUndo());
            }},
        Row{"SpacePlays", nothing, Qt::Key_Space, kNone,
            [](const Stores& s) { EXPECT_TRUE(s.animation.state().playing); }},
        Row{"SpaceStops", [](ShortcutsTest&, Stores& s) { s.animation.play(); }, Qt::Key_Space, kNone,
            [](const Stores& s) { EXPECT_FALSE(s.animation.state().playing); }},
        Row{"EscapeClearsTheSelection", twoSelectedBones, Qt::Key_Escape, kNone,
            [](const Stores& s) { EXPECT_TRUE(s.editor.state().selectedBoneIds.empty()); }},
        Row{"RightStopsAtTheDuration", [](ShortcutsTest&, Stores& s) { s.animation.setFrame(60); }, Qt::Key_Right,
            kNone, [](const Stores& s) { EXPECT_EQ(s.animation.state().frame, 60); }},
        Row{"RightReachesTheDuration", [](ShortcutsTest&, Stores& s) { s.animation.setFrame(59); }, Qt::Key_Right,
            kNone, [](const Stores& s) { EXPECT_EQ(s.animation.state().frame, 60); }},
        Row{"LeftStopsAtZero", nothing, Qt::Key_Left, kNone,
            [](const Stores& s) { EXPECT_EQ(s.animation.state().frame, 0); }},
        Row{"RightPosesInAnimateMode", [](ShortcutsTest&, Stores& s) { animated(s, 4); }, Qt::Key_Right, kNone,
            [](const Stores& s) {
                EXPECT_EQ(s.animation.state().frame, 5);
                // Frame 5 lies halfway between the keys at 0 and 10, so the shown pose is half of
                // 100.
                EXPECT_EQ(s.pose.bones()[0].x, 50);
                EXPECT_EQ(s.skeleton.state().bones[0].x, 0);  // the document keeps the setup pose
            }},
        Row{"LeftLeavesSetupModeUnposed",
            [](ShortcutsTest&, Stores& s) {
                animated(s, 6);
                s.editor.setMode(EditorMode::Setup);
            },
            Qt::Key_Left, kNone,
            [](const Stores& s) {
                EXPECT_EQ(s.animation.state().frame, 5);
                // In setup mode the step still moves the frame to 5, but the shown pose stays at 0
                // instead of the keyed 50.
                EXPECT_EQ(s.pose.bones()[0].x, 0);
                EXPECT_EQ(s.skeleton.state().bones[0].x, 0);
            }},
        Row{"CtrlZUndoes",
            [](ShortcutsTest&, Stores& s) {
                // Unlike adding to the skeleton store directly, createBone records a step that
                // undo can take back.
                createBone(s, Bone{});
            },
            Qt::Key_Z, kCtrl, [](const Stores& s) { EXPECT_TRUE(s.skeleton.state().bones.empty()); }},
        Row{"CtrlShiftZRedoes",
            [](ShortcutsTest&, Stores& s) {
                createBone(s, Bone{});
                // Leaves one step to redo, with no bone present, so the bone's return can only
                // come from the key press.
                s.history.undo();
            },
            Qt::Key_Z, kCtrl | kShift, [](const Stores& s) { EXPECT_EQ(s.skeleton.state().bones.size(), 1u); }},
        Row{"CtrlYRedoes",
            [](ShortcutsTest&, Stores& s) {
                createBone(s, Bone{});
                s.history.undo();
            },
            Qt::Key_Y, kCtrl, [](const Stores& s) { EXPECT_EQ(s.skeleton.state().bones.size(), 1u); }}),
    [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

TEST_F(ShortcutsTest, TextAndNumberFieldsKeepTheirKeys) {
    auto* field = focused<QLineEdit>();
    press(Qt::Key_B);
    press(Qt::Key_Space);
    EXPECT_EQ(field->text(), "b ");
    // Both keys also have a meaning as shortcuts, b for the bone tool and Space for playback, and
    // neither may act while the field has the focus.
    EXPECT_EQ(stores().editor.state().tool, Tool::Pose);
    EXPECT_FALSE(stores().animation.state().playing);

    auto* number = focused<QSpinBox>();
    // Selecting the text lets 4 replace the initial 0. Backspace then removes the 4 and 7 is
    // typed; if Backspace never reached the field, the value would be 47.
    number->selectAll();
    press(Qt::Key_4);
    press(Qt::Key_Backspace);
    press(Qt::Key_7);
    EXPECT_EQ(number->value(), 7);

    const BoneId bone = addBone();
    // With a bone selected, Delete would have something to remove if it got past the slider.
    stores().editor.selectBone(bone);
    auto* volume = focused<QSlider>();
    volume->setRange(0, 100);
    volume->setOrientation(Qt::Horizontal);
    press(Qt::Key_Right);
    press(Qt::Key_Delete);
    // Right moves the slider by one step, from 0 to 1, and must not advance the frame as well.
    EXPECT_EQ(volume->value(), 1);
    EXPECT_EQ(stores().animation.state().frame, 0);
    EXPECT_EQ(stores().skeleton.state().bones.size(), 1u);
}

TEST_F(ShortcutsTest, AFocusedButtonDoesNotBlock) {
    auto* button = focused<QPushButton>();
    int clicks = 0;
    // A focused push button normally clicks itself on Space, so the clicks are counted to show
    // that the shortcut wins.
    QObject::connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });
    press(Qt::Key_Space);
    press(Qt::Key_M);
    EXPECT_TRUE(stores().animation.state().playing);
    EXPECT_EQ(stores().editor.state().tool, Tool::Move);
    EXPECT_EQ(clicks, 0);  // Space belongs to playback here
}

TEST_F(ShortcutsTest, AutoRepeatStepsOnePerRepeat) {
    // Sends three presses, the last two marked as auto-repeat, and a single release afterwards, as
    // a held key does. Each press moves one frame, so the playhead ends on 3.
    for (int i = 0; i < 3; ++i) QTest::simulateEvent(window.windowHandle(), true, Qt::Key_Right, {}, {}, i > 0);
    QTest::simulateEvent(window.windowHandle(), false, Qt::Key_Right, {}, {}, false);
    EXPECT_EQ(stores().animation.state().frame, 3);
}

TEST_F(ShortcutsTest, ProjectKeysRunTheirCommandOncePerPress) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("walk.json").toStdString();
    // Only one answer is queued, for the first save, which has to ask because the project has no
    // path yet.
    script->saveAnswers.push_back(path);

    press(Qt::Key_S, kCtrl);
    // Saving finishes after the key press returns, so the test waits for the path to be set before
    // it looks for the file.
    ASSERT_TRUE(waitUntil([&] { return stores().editor.state().currentProjectPath == path; }));
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(path)));
    EXPECT_EQ(script->saves.size(), 1u);
    EXPECT_EQ(stores().editor.state().tool, Tool::Pose);  // not also the scale tool

    // A plain save now reuses the path; save-as always asks.
    press(Qt::Key_S, kCtrl);
    // That no second request appears cannot be waited for as a condition, so a fixed pause gives a
    // wrong one time to show up.
    QTest::qWait(100);
    EXPECT_EQ(script->saves.size(), 1u);
    press(Qt::Key_S, kCtrl | kShift);
    ASSERT_TRUE(waitUntil([&] { return script->saves.size() == 2; }));

    press(Qt::Key_O, kCtrl);
    press(Qt::Key_O, kCtrl | kShift);
    // Both key combinations open a project, so two presses must make two requests. The pause that
    // follows would reveal a third.
    ASSERT_TRUE(waitUntil([&] { return script->opens.size() == 2; }));
    QTest::qWait(100);
    EXPECT_EQ(script->opens.size(), 2u);
    EXPECT_EQ(script->saves.size(), 2u);
}

TEST_F(ShortcutsTest, CtrlBTogglesBoneIndicatorsOnlyOnce) {
    press(Qt::Key_B, kCtrl);
    // The indicators start switched on. A press handled twice would toggle them off and on again,
    // and this check would fail.
    EXPECT_FALSE(stores().editor.state().showBoneIndicators);
    press(Qt::Key_B, kCtrl);
    EXPECT_TRUE(stores().editor.state().showBoneIndicators);
    EXPECT_EQ(stores().editor.state().tool, Tool::Pose);
}

TEST_F(ShortcutsTest, MenuAcceleratorsWorkFromATextField) {
    auto* field = focused<QLineEdit>();
    press(Qt::Key_B, kCtrl);
    EXPECT_FALSE(stores().editor.state().showBoneIndicators);
    // The key acts as a shortcut even while the field has the focus, and types nothing into it.
    EXPECT_TRUE(field->text().isEmpty());
}

// Counts the triggers of every editor action while it lives.
class TriggerCounter {
public:
    explicit TriggerCounter(EditorCommands& commands) {
        // Walks the command values from 0 to kCommandCount - 1, so the enum must stay without gaps
        // for the cast to name a real command.
        for (std::size_t i = 0; i < kCommandCount; ++i) {
            QObject::connect(commands.action(static_cast<Command>(i)), &QAction::triggered,
                             [this, i] { ++counts_[i]; });
        }
    }
    // "Save=1" for each action that ran.
    std::vector<std::string> ran() const {
        std::vector<std::string> lines;
        // A line holds the command's number, not its name: command 3 run once gives "3=1". Lines
        // come in number order, and a command that did not run has no line.
        for (const auto& [index, count] : counts_) lines.push_back(std::to_string(index) + "=" + std::to_string(count));
        return lines;
    }

private:
    // Keyed by command number; an entry appears with the first trigger.
    std::map<std::size_t, int> counts_;
};

// Must build the same text as TriggerCounter::ran(), since the two are compared as strings.
std::string once(Command command) { return std::to_string(static_cast<std::size_t>(command)) + "=1"; }

// One key press and the only command it may run. The name follows the same rules as in Row.
struct PressCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    Command command;
};

class OncePerPress : public ShortcutsTest, public ::testing::WithParamInterface<PressCase> {};

// Menu accelerators and the key table name some keys twice; one press runs
// exactly one action, once.
TEST_P(OncePerPress, RunsExactlyOneActionOnce) {
    const PressCase& c = GetParam();
    const BoneId bone = addBone();
    stores().editor.selectBone(bone);
    // Setting x and creating a bone make two undo steps. Undoing once leaves one step in each
    // direction, which matters because a disabled action does not trigger.
    editBoneNumber(stores(), bone, BoneNumberField::X, 5);
    createBone(stores(), Bone{});
    stores().history.undo();  // both Undo and Redo have a step to take
    // Created after the preparation, so only triggers from the key press are counted.
    TriggerCounter counter(window.editorRoot()->commands());
    press(c.key, c.modifiers);
    // Comparing the whole list catches a second action as well as a repeated one.
    EXPECT_EQ(counter.ran(), std::vector<std::string>{once(c.command)});
}

// Some commands have two keys, such as Redo on Ctrl+Shift+Z and Ctrl+Y. Some letters serve two
// commands depending on Ctrl, such as S, B and O, and those rows show that the modifier picks just
// one. Only the trigger counts here, not its effect: d runs its command although the bone has no
// attachment.
INSTANTIATE_TEST_SUITE_P(
    Keys, OncePerPress,
    ::testing::Values(PressCase{"CtrlS", Qt::Key_S, kCtrl, Command::Save},
                      PressCase{"CtrlShiftS", Qt::Key_S, kCtrl | kShift, Command::SaveAs},
                      PressCase{"CtrlO", Qt::Key_O, kCtrl, Command::Open},
                      PressCase{"CtrlShiftO", Qt::Key_O, kCtrl | kShift, Command::Open},
                      PressCase{"CtrlB", Qt::Key_B, kCtrl, Command::ToggleBoneIndicators},
                      PressCase{"CtrlZ", Qt::Key_Z, kCtrl, Command::Undo},
                      PressCase{"CtrlShiftZ", Qt::Key_Z, kCtrl | kShift, Command::Redo},
                      PressCase{"CtrlY", Qt::Key_Y, kCtrl, Command::Redo},
                      PressCase{"q", Qt::Key_Q, kNone, Command::PoseTool},
                      PressCase{"b", Qt::Key_B, kNone, Command::BoneTool},
                      PressCase{"m", Qt::Key_M, kNone, Command::MoveTool},
                      PressCase{"r", Qt::Key_R, kNone, Command::RotateTool},
                      PressCase{"s", Qt::Key_S, kNone, Command::ScaleTool},
                      PressCase{"w", Qt::Key_W, kNone, Command::SetupMode},
                      PressCase{"CtrlE", Qt::Key_E, kCtrl, Command::AnimateMode},
                      PressCase{"k", Qt::Key_K, kNone, Command::InsertKeys},
                      PressCase{"d", Qt::Key_D, kNone, Command::ToggleAttachmentDrag},
                      PressCase{"o", Qt::Key_O, kNone, Command::ToggleOnionSkin},
                      PressCase{"Delete", Qt::Key_Delete, kNone, Command::DeleteBones},
                      PressCase{"Space", Qt::Key_Space, kNone, Command::PlayPause},
                      PressCase{"Escape", Qt::Key_Escape, kNone, Command::ClearSelection},
                      PressCase{"Right", Qt::Key_Right, kNone, Command::NextFrame},
                      PressCase{"Left", Qt::Key_Left, kNone, Command::PreviousFrame}),
    [](const ::testing::TestParamInfo<PressCase>& info) { return std::string(info.param.name); });

TEST_F(ShortcutsTest, AFocusedNumberFieldSwallowsToolKeys) {
    const BoneId bone = addBone();
    // Selecting the bone gives the panel something to show and would let k insert keys if it got
    // through.
    stores().editor.selectBone(bone);
    auto* panel = window.findChild<PropertiesPanel*>();
    ASSERT_NE(panel, nullptr);
    PanelNumberField* x = panel->numberField(BoneNumberField::X);
    // A hidden field cannot take the focus, so this is checked before asking for it.
    ASSERT_TRUE(x->isVisible());
    x->setFocus();
    ASSERT_TRUE(waitUntil([x] { return x->hasFocus(); }));
    TriggerCounter counter(window.editorRoot()->commands());
    for (const Qt::Key key : {Qt::Key_B, Qt::Key_M, Qt::Key_R, Qt::Key_S, Qt::Key_K, Qt::Key_Space}) press(key);
    EXPECT_EQ(stores().editor.state().tool, Tool::Pose);
    EXPECT_FALSE(stores().animation.state().playing);
    // The letters are no use to a number field, yet they must not fall through to the shortcuts;
    // no action at all may have run.
    EXPECT_TRUE(counter.ran().empty());
}

// In a text field Ctrl+Z undoes the typing; the document's history is left
// alone. Elsewhere the same key undoes the document.
TEST_F(ShortcutsTest, UndoKeysEditAFocusedTextField) {
    const BoneId bone = addBone();
    // The only step in the document's history, taking x from 0 to 5. It must survive the undo and
    // redo keys pressed in the field.
    editBoneNumber(stores(), bone, BoneNumberField::X, 5);
    auto* field = focused<QLineEdit>();
    QTest::keyClicks(field, "ab");
    ASSERT_EQ(field->text(), "ab");
    press(Qt::Key_Z, kCtrl);
    // Only requires that the text changed, since how much typing one undo takes back is up to the
    // line edit.
    EXPECT_NE(field->text(), "ab");
    EXPECT_EQ(stores().skeleton.findBone(bone)->x, 5);
    press(Qt::Key_Y, kCtrl);
    press(Qt::Key_Z, kCtrl | kShift);
    EXPECT_TRUE(stores().history.canUndo());
    // A document undo that slipped through would have left a step to redo.
    EXPECT_FALSE(stores().history.canRedo());

    field->clearFocus();
    window.editorRoot()->setFocus();
    // The next press goes wherever the focus is, so the field must have lost it first.
    ASSERT_TRUE(waitUntil([field] { return !field->hasFocus(); }));
    press(Qt::Key_Z, kCtrl);
    // The same key now takes back the edit, and x returns from 5 to 0.
    EXPECT_EQ(stores().skeleton.findBone(bone)->x, 0);
}

}  // namespace
