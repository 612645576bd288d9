// Undo follows the document: once a field has applied what was typed (Enter),
// Ctrl+Z and Ctrl+Shift+Z undo and redo document steps with the focus still
// in it; only while the user is typing does the field's own text undo act.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <functional>

#include "app/EditorWindowTest.h"
#include "model/Stores.h"
#include "support/WaitUntil.h"
#include "views/panels/PropertiesPanel.h"
#include "views/timeline/TimelineControls.h"
#include "views/timeline/TimelineNumberField.h"
#include "views/widgets/PanelNumberField.h"
#include "views/widgets/PanelTextField.h"

namespace rigwell {
namespace {

using rigwell::testing::waitUntil;

struct FieldCase {
    const char* name;
    std::function<QWidget*(MainWindow&)> field;
    const char* typed;
    std::function<std::string(const Stores&)> value;  // what the field edits, as text
    std::string before, after;
    std::string shownBefore = before, shownAfter = after;  // as the field writes them
};

class FieldUndo : public rigwell::testing::EditorWindowTest, public ::testing::WithParamInterface<FieldCase> {
protected:
    FieldUndo() {
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        Bone bone;
        bone.name = "hip";
        bone.x = 3;
        hip = window.stores().skeleton.addBone(bone).id;
        window.stores().editor.selectBone(hip);
    }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(window.windowHandle(), key, modifiers);
    }
    BoneId hip = 0;
};

PropertiesPanel* panelOf(MainWindow& w) { return w.findChild<PropertiesPanel*>(); }

TEST_P(FieldUndo, AfterEnterTheKeysUndoAndRedoTheDocument) {
    const FieldCase& c = GetParam();
    Stores& s = window.stores();
    QWidget* field = c.field(window);
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(field->isVisible());
    field->setFocus();
    ASSERT_TRUE(waitUntil([field] { return field->hasFocus(); }));
    QLineEdit* edit = qobject_cast<QLineEdit*>(field);
    if (!edit) edit = field->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    QTest::keyClicks(field, c.typed);
    press(Qt::Key_Return);
    ASSERT_EQ(c.value(s), c.after) << c.name;
    const std::size_t steps = s.history.state().past.size();
    ASSERT_GE(steps, 1u);

    // The focus stays in the field; the keys act on the document.
    ASSERT_TRUE(field->hasFocus());
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(c.value(s), c.before) << c.name << ": Ctrl+Z undid the document step";
    EXPECT_EQ(s.history.state().past.size(), steps - 1) << c.name << ": no new change was made";
    EXPECT_EQ(edit->text().toStdString(), c.shownBefore) << c.name << ": the field shows the value undone to";
    press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(c.value(s), c.after) << c.name << ": Ctrl+Shift+Z redid it";
    EXPECT_EQ(edit->text().toStdString(), c.shownAfter) << c.name;

    // Typing again: Ctrl+Z is the field's own text undo, the history stays.
    QTest::keyClicks(field, "9");
    const std::size_t typedSteps = s.history.state().past.size();
    const QString typedText = edit->text();
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_NE(edit->text(), typedText) << c.name << ": the typing was undone in the field";
    EXPECT_FALSE(s.history.state().past.size() < typedSteps) << c.name << ": no document step was undone";
}

INSTANTIATE_TEST_SUITE_P(
    Fields, FieldUndo,
    ::testing::Values(
        FieldCase{"boneX", [](MainWindow& w) -> QWidget* { return panelOf(w)->numberField(BoneNumberField::X); }, "25",
                  [](const Stores& s) { return QString::number(s.skeleton.state().bones[0].x).toStdString(); }, "3",
                  "25", "3.0", "25.0"},
        FieldCase{"boneName", [](MainWindow& w) -> QWidget* { return panelOf(w)->nameField(); }, "leg",
                  [](const Stores& s) { return s.skeleton.state().bones[0].name; }, "hip", "leg"},
        FieldCase{"duration",
                  [](MainWindow& w) -> QWidget* { return w.findChild<TimelineControls*>()->durationField(); }, "48",
                  [](const Stores& s) { return std::to_string(s.animation.state().duration); }, "60", "48"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace rigwell
