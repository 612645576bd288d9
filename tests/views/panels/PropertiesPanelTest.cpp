/*
 * Drives the properties panel with key presses, steps and list choices and compares its fields
 * with the stores. A number typed in setup mode changes the selected bone itself; in animate mode
 * it goes into a key at the current frame and the bone's setup data stays. Changes made in the
 * stores, by undo or a direct update, must come back into the fields. A bone has to be selected
 * before its fields are typed into, and typed text is formatted only when the focus leaves the
 * field.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <string>
#include <tuple>
#include <vector>

#include "model/Stores.h"
#include "support/TestBones.h"
#include "views/panels/AttachmentSection.h"
#include "views/panels/PanelHeader.h"
#include "views/widgets/PanelNumberField.h"
#include "views/widgets/PanelTextField.h"
#include "views/panels/PropertiesPanel.h"
#include "support/InkBounds.h"
#include "support/KeyRefs.h"

namespace {

using namespace rigwell;

class PropertiesPanelTest : public ::testing::Test {
protected:
    // Waits for the window to be active, not just exposed, because the tests type: without an
    // active window no field gets the keyboard focus.
    PropertiesPanelTest() : panel(new PropertiesPanel(stores, &window)) {
        window.resize(250, 700);
        panel->setGeometry(0, 0, 250, 700);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // Length and inheritance as a plain bone's: the Rigwell rule.
    BoneId addBone(const std::string& name, std::optional<BoneId> parent = std::nullopt, double x = 0,
                   double y = 0, double rotation = 0, double scale = 1) {
        // One scale serves for both axes. The tests count undo steps from zero after this call, so
        // adding a bone here must not leave one behind.
        return rigwell::testing::addBone(stores, name.c_str(), parent, x, y, rotation, Bone{}.length, Inherit::Rigwell,
                                         scale, scale);
    }

    PanelNumberField* number(BoneNumberField field) const { return panel->numberField(field); }
    // The text as it stands in the inner line edit, which can differ from the stored value while
    // something is being typed.
    QString text(BoneNumberField field) const { return number(field)->findChild<QLineEdit*>()->text(); }

    // Focuses the field, empties it and types the text key by key.
    void typeInto(QWidget* field, const QString& typed) {
        // Keys sent to a field without focus would not test real typing, hence the check. Select
        // all and Backspace clear the old text, so typing an empty string just empties the field.
        field->setFocus();
        EXPECT_TRUE(field->hasFocus());
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, typed);
    }

    // The header takes the focus, so the field loses it as it would when a person clicks
    // elsewhere; that is when its text is formatted.
    void leaveField() { panel->header()->setFocus(Qt::OtherFocusReason); }

    QStringList parentEntries() const {
        QStringList out;
        for (int i = 0; i < panel->parentField()->count(); ++i) out << panel->parentField()->itemText(i);
        return out;
    }

    // The bone as the editor shows it (the current frame's pose in animate mode).
    Bone bone(BoneId id) const { return *stores.pose.findBone(id); }
    // The bone as the document holds it: its setup data.
    const Bone& setupBone(BoneId id) const { return *stores.skeleton.findBone(id); }

    QWidget window;
    Stores stores;
    PropertiesPanel* panel;
};

TEST_F(PropertiesPanelTest, WithoutABoneShowsOnlyTheHeaderAndAHint) {
    EXPECT_EQ(panel->header()->title(), QStringLiteral("\u2699\uFE0F Properties"));
    EXPECT_EQ(panel->emptyText(), QStringLiteral("Select a bone to edit its properties"));
    EXPECT_FALSE(panel->attachmentSection()->isVisibleTo(panel));
    EXPECT_FALSE(panel->nameField()->isVisibleTo(panel));

    // A selection naming a deleted bone is no selection.
    const BoneId gone = addBone("gone");
    stores.editor.selectBone(gone);
    EXPECT_TRUE(panel->emptyText().isEmpty());
    // The test does not clear the selection itself: whether or not the store still names the bone,
    // the panel must show the hint again.
    stores.skeleton.deleteBone(gone);
    EXPECT_EQ(panel->emptyText(), QStringLiteral("Select a bone to edit its properties"));
    EXPECT_FALSE(panel->shownBone().has_value());
}

// The hint sits inside the panel's padding, not against its left edge and
// right under the header, also when it comes back after a selection.
TEST_F(PropertiesPanelTest, HintTextKeepsItsPadding) {
    const QString hint = QStringLiteral("Select a bone to edit its properties");
    // Run twice, so each failure says when it happened. An ASSERT in here leaves only the lambda,
    // not the test.
    const auto check = [&](const char* when) {
        QApplication::processEvents();
        QLabel* label = rigwell::testing::labelShowing(panel, hint);
        ASSERT_NE(label, nullptr) << when;
        const QRect ink = rigwell::testing::labelInk(panel, label);
        ASSERT_FALSE(ink.isEmpty()) << when;
        // Measures the drawn pixels, not the label's box. The padding is 16, and up to 3 more are
        // allowed on the left for the blank edge of the first letter.
        EXPECT_GE(ink.left(), 16) << when;
        EXPECT_LE(ink.left(), 16 + 3) << when;
        EXPECT_GE(ink.top(), 16) << when;
    };
    check("at start-up");
    stores.editor.selectBone(addBone("arm"));
    stores.editor.selectBone(std::nullopt);
    check("after deselecting");
}

TEST_F(PropertiesPanelTest, ShowsTheRowsInOrderWithFixedDecimals) {
    EXPECT_EQ(panel->rowLabels(),
              (QStringList{"Name", "X", "Y", "Length", "Rotation", "Scale X", "Scale Y", "Shear X", "Shear Y",
                           "Parent", "Inherit"}));
    // Values that show the rounding: -45.46 becomes -45.5, and 0.25, exactly halfway, becomes 0.3
    // and not 0.2. The scales have two decimals, so -0.748 becomes -0.75.
    const BoneId id = addBone("arm", std::nullopt, 12, -45.46, 0.25);
    BonePatch patch;
    patch.length = 50;
    patch.scaleX = 1;
    patch.scaleY = -0.748;
    stores.skeleton.updateBone(id, patch);
    stores.editor.selectBone(id);

    EXPECT_TRUE(panel->attachmentSection()->isVisibleTo(panel));
    EXPECT_EQ(panel->nameField()->text(), QStringLiteral("arm"));
    EXPECT_EQ(text(BoneNumberField::X), QStringLiteral("12.0"));
    EXPECT_EQ(text(BoneNumberField::Y), QStringLiteral("-45.5"));
    EXPECT_EQ(text(BoneNumberField::Length), QStringLiteral("50.0"));
    EXPECT_EQ(text(BoneNumberField::Rotation), QStringLiteral("0.3"));
    EXPECT_EQ(text(BoneNumberField::ScaleX), QStringLiteral("1.00"));
    EXPECT_EQ(text(BoneNumberField::ScaleY), QStringLiteral("-0.75"));
    EXPECT_EQ(panel->parentField()->currentText(), QStringLiteral("None"));

    // Changes made elsewhere show at once; the stored value keeps full precision.
    BonePatch moved;
    moved.x = 3.14159;
    stores.skeleton.updateBone(id, moved);
    EXPECT_EQ(text(BoneNumberField::X), QStringLiteral("3.1"));
    EXPECT_DOUBLE_EQ(bone(id).x, 3.14159);
}

TEST_F(PropertiesPanelTest, EachKeystrokeIsAnEditAndTypingANumberIsOneUndoStep) {
    const BoneId id = addBone("arm");
    stores.editor.selectBone(id);
    const double before = bone(id).x;

    // Two keystrokes, so x is 1 for a moment and then 12. Both edits merge into one undo step,
    // which takes x straight back to its first value.
    typeInto(number(BoneNumberField::X), QStringLiteral("12"));
    EXPECT_DOUBLE_EQ(bone(id).x, 12);
    // The typed text stays while typing; leaving the field formats it.
    EXPECT_EQ(text(BoneNumberField::X), QStringLiteral("12"));
    leaveField();
    EXPECT_EQ(text(BoneNumberField::X), QStringLiteral("12.0"));
    EXPECT_EQ(stores.history.state().past.size(), 1u);

    stores.history.undo();
    EXPECT_DOUBLE_EQ(bone(id).x, before);
    EXPECT_FALSE(stores.history.canUndo());
    stores.history.redo();
    EXPECT_DOUBLE_EQ(bone(id).x, 12);
    EXPECT_EQ(text(BoneNumberField::X), QStringLiteral("12.0"));
}

TEST_F(PropertiesPanelTest, TextThatIsNoNumberStoresNothingAndStaysUntilFocusLeaves) {
    const BoneId id = addBone("arm", std::nullopt, 7);
    stores.editor.selectBone(id);

    // Every prefix of these is no number either.
    for (const QString& typed : {QStringLiteral("-"), QStringLiteral("-."), QStringLiteral("+e")}) {
        typeInto(number(BoneNumberField::X), typed);
        EXPECT_DOUBLE_EQ(bone(id).x, 7) << typed.toStdString();
        EXPECT_EQ(text(BoneNumberField::X), typed);
        leaveField();
        EXPECT_EQ(text(BoneNumberField::X), QStringLiteral("7.0"));
    }
    // A pasted value too large for a double stores nothing either.
    QApplication::clipboard()->setText(QStringLiteral("1e999"));
    // The value is pasted because it must arrive whole: typed key by key, "1e999" would begin with
    // "1", a valid number that would be stored.
    typeInto(number(BoneNumberField::X), QString());
    QTest::keyClick(number(BoneNumberField::X), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(text(BoneNumberField::X), QStringLiteral("1e999"));
    EXPECT_DOUBLE_EQ(bone(id).x, 7);
    // Holds for the whole test: neither the refused texts nor leaving the field, which puts 7.0
    // back, made an undo step.
    EXPECT_FALSE(stores.history.canUndo());
}

TEST_F(PropertiesPanelTest, EveryFieldEditsItsOwnMemberAndKeysInAnimateMode) {
    // The two member pointers say where each field's value must arrive: in the bone as shown and
    // in the key. Length has no transform property to point to and is checked through lengthKeyed
    // instead.
    struct Case {
        BoneNumberField field;
        double Bone::*member;
        double Keyframe::*keyed;  // null for Length, which keys its own member
    };
    const std::vector<Case> cases = {
        {BoneNumberField::X, &Bone::x, &Keyframe::x},
        {BoneNumberField::Y, &Bone::y, &Keyframe::y},
        {BoneNumberField::Length, &Bone::length, nullptr},
        {BoneNumberField::Rotation, &Bone::rotation, &Keyframe::rotation},
        {BoneNumberField::ScaleX, &Bone::scaleX, &Keyframe::scaleX},
        {BoneNumberField::ScaleY, &Bone::scaleY, &Keyframe::scaleY},
    };
    const BoneId id = addBone("arm");
    stores.editor.selectBone(id);
    stores.editor.setMode(EditorMode::Animate);
    stores.animation.setFrame(10);

    // Length has its own track: once keyed it stays keyed while the other
    // fields key the transform properties.
    bool lengthKeyed = false;
    // Taken before the first edit, to show after each one that the document's bone is unchanged.
    const Bone setup = setupBone(id);
    for (const auto& c : cases) {
        typeInto(number(c.field), QStringLiteral("4"));
        EXPECT_DOUBLE_EQ(bone(id).*c.member, 4) << static_cast<int>(c.field);
        EXPECT_DOUBLE_EQ(setupBone(id).*c.member, setup.*c.member) << "the document keeps the setup pose";
        // Dereferenced unchecked, so the edit just made must have set a key at frame 10.
        const Keyframe key = *rigwell::testing::boneKeyAt(stores.animation, id, 10);
        // Turns true at the Length case, third in the table, and stays so. X and Y therefore
        // expect no length in the key, and Rotation and the scales after it expect 4.
        lengthKeyed = lengthKeyed || !c.keyed;
        if (c.keyed) {
            EXPECT_DOUBLE_EQ(key.*c.keyed, 4) << static_cast<int>(c.field);
        }
        EXPECT_EQ(key.length, lengthKeyed ? std::optional<double>(4.0) : std::nullopt) << static_cast<int>(c.field);
        leaveField();
    }
    const Keyframe key = *rigwell::testing::boneKeyAt(stores.animation, id, 10);
    // All fields were given 4 at the same frame, so the five transform values are together in one
    // key.
    EXPECT_EQ(key.pose(), (BonePose{4, 4, 4, 4, 4}));

    // A name cannot be keyed: the edit changes the bone itself even in animate mode, and frame 10
    // remains the only key.
    typeInto(panel->nameField(), QStringLiteral("forearm"));
    EXPECT_EQ(bone(id).name, "forearm");
    EXPECT_EQ(stores.animation.getKeyframesForBone(id), std::vector<int>{10});
}

TEST_F(PropertiesPanelTest, AnimateModeShowsThePoseOfTheCurrentFrame) {
    const BoneId id = addBone("arm", std::nullopt, 7);
    stores.editor.selectBone(id);
    // Between these keys x goes from 0 to 100 and rotation from 10 to 30, so frame 5, halfway,
    // must show 50 and 20. The bone's own x of 7 lies apart from both, so the two modes cannot be
    // confused.
    for (const auto& [frame, x, rotation] : {std::tuple{0, 0.0, 10.0}, std::tuple{10, 100.0, 30.0}}) {
        stores.animation.setFrame(frame);
        stores.animation.insertKeyframe(id, Keyframe(BonePose{x, 0, rotation, 1, 1}));
    }
    stores.animation.setFrame(5);
    EXPECT_EQ(text(BoneNumberField::X), QStringLiteral("7.0"));  // setup mode: the bone's own values

    stores.editor.setMode(EditorMode::Animate);
    EXPECT_EQ(text(BoneNumberField::X), QStringLiteral("50.0"));
    EXPECT_EQ(text(BoneNumberField::Rotation), QStringLiteral("20.0"));
    stores.animation.setFrame(10);
    EXPECT_EQ(text(BoneNumberField::X), QStringLiteral("100.0"));
    // A key moved under the playhead shows at once.
    stores.animation.insertKeyframe(id, Keyframe(BonePose{60, 0, 30, 1, 1}));
    EXPECT_EQ(text(BoneNumberField::X), QStringLiteral("60.0"));

    // Back in setup mode the fields show the 7 again, which the keys never touched.
    stores.editor.setMode(EditorMode::Setup);
    EXPECT_EQ(text(BoneNumberField::X), QStringLiteral("7.0"));
    EXPECT_DOUBLE_EQ(setupBone(id).x, 7);
}

TEST_F(PropertiesPanelTest, ArrowStepsAreEditsToo) {
    const BoneId id = addBone("arm");
    stores.editor.selectBone(id);
    // A step on a scale is 0.1, so 1 and then 2 steps take it from 1 to 1.3; a step on the
    // rotation below is one whole degree.
    number(BoneNumberField::ScaleX)->stepBy(1);
    number(BoneNumberField::ScaleX)->stepBy(2);
    EXPECT_DOUBLE_EQ(bone(id).scaleX, 1.3);
    EXPECT_EQ(text(BoneNumberField::ScaleX), QStringLiteral("1.30"));
    number(BoneNumberField::Rotation)->stepBy(-1);
    EXPECT_DOUBLE_EQ(bone(id).rotation, -1);
    // Steps on one field merge; another field starts a step of its own.
    EXPECT_EQ(stores.history.state().past.size(), 2u);
    // The first undo takes back only the rotation. The second takes back both scale edits at once,
    // from 1.3 to 1.
    stores.history.undo();
    EXPECT_DOUBLE_EQ(bone(id).rotation, 0);
    EXPECT_DOUBLE_EQ(bone(id).scaleX, 1.3);
    stores.history.undo();
    EXPECT_DOUBLE_EQ(bone(id).scaleX, 1);
}

TEST_F(PropertiesPanelTest, SelectingAnotherBoneDropsWhatWasBeingTyped) {
    const BoneId a = addBone("a", std::nullopt, 5);
    const BoneId b = addBone("b", std::nullopt, 9);
    stores.editor.selectBone(a);
    // A lone "-" is not a number, so nothing is stored for it and only the field holds it. The
    // name is typed next, and its field still has the focus when the selection changes.
    typeInto(number(BoneNumberField::X), QStringLiteral("-"));
    typeInto(panel->nameField(), QStringLiteral("ab"));

    stores.editor.selectBone(b);
    EXPECT_EQ(text(BoneNumberField::X), QStringLiteral("9.0"));
    EXPECT_EQ(panel->nameField()->text(), QStringLiteral("b"));
}

TEST_F(PropertiesPanelTest, ParentListOffersNeitherTheBoneNorItsDescendants) {
    const BoneId root = addBone("root");
    const BoneId arm = addBone("arm", root);
    addBone("hand", arm);
    addBone("other");
    stores.editor.selectBone(arm);

    // The hand is missing because it hangs under the arm: as the arm's parent it would close a
    // loop. For the root, further below, both arm and hand drop out.
    EXPECT_EQ(parentEntries(), (QStringList{"None", "root", "other"}));
    EXPECT_EQ(panel->parentField()->currentText(), QStringLiteral("root"));

    stores.editor.selectBone(root);
    EXPECT_EQ(parentEntries(), (QStringList{"None", "other"}));
    EXPECT_EQ(panel->parentField()->currentText(), QStringLiteral("None"));
}

TEST_F(PropertiesPanelTest, ChoosingAParentKeepsTheBoneWhereItIsDrawn) {
    // In the turned and scaled parent, the arm's offset of (0, 30) turns back by 90 degrees to
    // (30, 0) and halves to (15, 0). Its rotation becomes 10 - 90 = -80.
    const BoneId parent = addBone("parent", std::nullopt, 100, 50, 90, 2);
    const BoneId arm = addBone("arm", std::nullopt, 100, 80, 10);
    stores.editor.selectBone(arm);
    stores.editor.setMode(EditorMode::Animate);

    QComboBox* combo = panel->parentField();
    const int index = combo->findText(QStringLiteral("parent"));
    ASSERT_GT(index, 0);
    combo->setCurrentIndex(index);
    // Setting the index from code does not emit activated, which is the signal for a person's
    // choice, so the test sends it.
    emit combo->activated(index);

    EXPECT_EQ(bone(arm).parentId, std::optional<BoneId>(parent));
    EXPECT_NEAR(bone(arm).x, 15, 1e-9);
    EXPECT_NEAR(bone(arm).y, 0, 1e-9);
    EXPECT_NEAR(bone(arm).rotation, -80, 1e-9);
    EXPECT_EQ(combo->currentText(), QStringLiteral("parent"));
    // The arm's position and rotation changed in animate mode, yet no keys may come of it: a new
    // parent is an edit of the document.
    EXPECT_TRUE(stores.animation.state().tracks.empty());
    EXPECT_EQ(stores.history.state().past.size(), 1u);

    // Picking the entry already shown takes no step.
    emit combo->activated(index);
    EXPECT_EQ(stores.history.state().past.size(), 1u);

    emit combo->activated(0);  // "None": back to its world placement
    EXPECT_FALSE(bone(arm).parentId.has_value());
    EXPECT_NEAR(bone(arm).x, 100, 1e-9);
    EXPECT_NEAR(bone(arm).y, 80, 1e-9);
    EXPECT_NEAR(bone(arm).rotation, 10, 1e-9);
}

}  // namespace
