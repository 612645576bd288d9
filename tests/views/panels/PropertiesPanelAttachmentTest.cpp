/*
 * Drives the attachment section of the properties panel with key presses, arrow steps and clicks,
 * and checks both what it shows and what reaches the stores. The fixture puts the section alone in
 * a window; a test selects a new bone, gives it slots, then edits through the fields or changes
 * the stores directly. Field edits go to the slots store and the undo history, and store changes
 * come back to the section. A field with focus keeps its text as typed and shows the stored value
 * once focus moves on.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <string>

#include "model/SlotEditing.h"
#include "model/Stores.h"
#include "views/panels/AttachmentSection.h"
#include "views/panels/AttachmentSectionSwitch.h"
#include "views/widgets/PanelNumberField.h"

namespace {

using namespace rigwell;
using Shown = AttachmentSection::Shown;

// The attachment section as the properties panel hosts it.
class AttachmentSectionTest : public ::testing::Test {
protected:
    // Typing needs keyboard focus, which a field gets only in an active window, so set-up waits
    // for activation. The result is checked with EXPECT because GoogleTest's ASSERT macros can't
    // be used in a constructor.
    AttachmentSectionTest() : section(new AttachmentSection(stores, &window)) {
        window.resize(250, 400);
        section->setGeometry(0, 0, 250, 400);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    BoneId selectNewBone() {
        const BoneId id = stores.skeleton.addBone(Bone{}).id;
        stores.editor.selectBone(id);
        return id;
    }

    // Gives the bone one more slot with an active attachment scaled to 0.5, a value that can't be
    // mistaken for the scale fallback of 1. Clearing the history also drops any undo steps the
    // test made before the call.
    SlotId slotWith(BoneId bone, const std::string& attachment) {
        const SlotId slot = stores.slots.addSlot(bone, "s").id;
        Attachment a;
        a.name = attachment;
        a.scaleX = a.scaleY = 0.5;
        attachToSlot(stores, slot, a);
        stores.history.clearHistory();  // set-up, not part of what is checked
        return slot;
    }

    PanelNumberField* field(AttachmentField which) const { return section->field(which); }
    QString text(AttachmentField which) const { return field(which)->findChild<QLineEdit*>()->text(); }
    // Needs at least one attachment in the store, since front() has nothing to return from an
    // empty list.
    const Attachment& first() const { return stores.slots.state().attachments.front(); }

    // Ctrl+A and Backspace empty the field before the keys are sent, so passing an empty string
    // leaves the field cleared.
    void typeInto(AttachmentField which, const QString& typed) {
        field(which)->setFocus();
        EXPECT_TRUE(field(which)->hasFocus());
        QTest::keyClick(field(which), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field(which), Qt::Key_Backspace);
        QTest::keyClicks(field(which), typed);
    }

    QWidget window;
    Stores stores;
    // Declared after window and stores because its initialiser uses both, and members are built in
    // declaration order.
    AttachmentSection* section;
};

TEST_F(AttachmentSectionTest, ShowsTheFirstSlotWithAnActiveAttachment) {
    EXPECT_EQ(section->shown(), Shown::Nothing);
    EXPECT_FALSE(section->isVisibleTo(&window));

    const BoneId bone = selectNewBone();
    EXPECT_EQ(section->shown(), Shown::NoAttachment);
    EXPECT_EQ(section->title(), QStringLiteral("Attachment"));

    // This slot comes before the others but has no attachment, so the section has to pass over it
    // and name hand.
    stores.slots.addSlot(bone, "empty");
    const SlotId firstSlot = slotWith(bone, "hand");
    slotWith(bone, "foot");
    EXPECT_EQ(section->shown(), Shown::Editor);
    EXPECT_TRUE(section->isVisibleTo(&window));
    EXPECT_EQ(section->title(), QStringLiteral("Attachment: hand"));
    EXPECT_EQ(text(AttachmentField::ScaleX), QStringLiteral("0.5"));
    EXPECT_EQ(text(AttachmentField::X), QStringLiteral("0"));

    stores.slots.deleteSlot(firstSlot);
    EXPECT_EQ(section->title(), QStringLiteral("Attachment: foot"));

    // An active name without its record shows nothing at all.
    stores.slots.setSlotAttachment(stores.slots.getSlotsByBone(bone).back().id, "lost");
    // Nothing is not the same as NoAttachment, which is the state of a bone that has no active
    // attachment name and still gets a title.
    EXPECT_EQ(section->shown(), Shown::Nothing);
    EXPECT_FALSE(section->isVisibleTo(&window));

    stores.editor.selectBone(std::nullopt);
    EXPECT_EQ(section->shown(), Shown::Nothing);
}

TEST_F(AttachmentSectionTest, FieldsStoreTheirFallbacksAndKeepTheTypedText) {
    const BoneId bone = selectNewBone();
    slotWith(bone, "hand");

    // A scale of 0 is stored as the fallback 1. The typed 0 stays visible until the next typeInto
    // moves focus to X.
    typeInto(AttachmentField::ScaleX, QStringLiteral("0"));
    EXPECT_DOUBLE_EQ(first().scaleX, 1);
    EXPECT_EQ(text(AttachmentField::ScaleX), QStringLiteral("0"));  // not rewritten while typing

    typeInto(AttachmentField::X, QStringLiteral("12.5"));
    EXPECT_DOUBLE_EQ(first().x, 12.5);
    EXPECT_EQ(text(AttachmentField::ScaleX), QStringLiteral("1"));  // focus left: the stored value

    // Clearing a position stores 0, so x goes from 12.5 to 0. A negative scale is stored as typed,
    // and a lone minus sign counts as 0.
    typeInto(AttachmentField::X, QString());
    EXPECT_DOUBLE_EQ(first().x, 0);
    typeInto(AttachmentField::ScaleY, QStringLiteral("-2"));
    EXPECT_DOUBLE_EQ(first().scaleY, -2);
    typeInto(AttachmentField::Rotation, QStringLiteral("-"));
    EXPECT_DOUBLE_EQ(first().rotation, 0);
    EXPECT_EQ(text(AttachmentField::Rotation), QStringLiteral("-"));

    field(AttachmentField::Y)->stepBy(3);
    EXPECT_DOUBLE_EQ(first().y, 3);
    // Each edit is an undo step of its own.
    ASSERT_TRUE(stores.history.canUndo());
    // Takes back only the three arrow steps on Y, from 3 to 0; the scale of -2 typed before them
    // has to survive.
    stores.history.undo();
    EXPECT_DOUBLE_EQ(first().y, 0);
    EXPECT_DOUBLE_EQ(first().scaleY, -2);
}

// A long number reads from its first digit whenever the field is not being
// edited: shown from the store, and after the user typed and left.
TEST_F(AttachmentSectionTest, LongNumbersShowTheirStartWhenNotEdited) {
    const BoneId bone = selectNewBone();
    const SlotId slot = stores.slots.addSlot(bone, "s").id;
    Attachment a;
    a.name = "hand";
    a.scaleX = 2.0 / 3.0;
    a.x = 55.529123456789012;
    attachToSlot(stores, slot, a);
    const auto edit = [&](AttachmentField which) { return field(which)->findChild<QLineEdit*>(); };

    for (AttachmentField which : {AttachmentField::ScaleX, AttachmentField::X}) {
        // The caret position says little about a short text, so the test stops unless the number
        // fills more than half the field.
        ASSERT_GT(edit(which)->fontMetrics().horizontalAdvance(text(which)), edit(which)->width() / 2);
        EXPECT_EQ(edit(which)->cursorPosition(), 0) << text(which).toStdString();
    }
    EXPECT_EQ(text(AttachmentField::ScaleX), QStringLiteral("0.6666666666666666"));

    typeInto(AttachmentField::Y, QStringLiteral("123.45678901234567"));
    // Three digits, the point and 14 decimals make 18 characters, so 18 is the position after the
    // last one.
    EXPECT_EQ(edit(AttachmentField::Y)->cursorPosition(), 18);  // the caret stays where the user typed
    field(AttachmentField::X)->setFocus();
    EXPECT_EQ(edit(AttachmentField::Y)->cursorPosition(), 0);

    // A change from elsewhere while another field has focus.
    AttachmentPatch third;
    // Focus is on X at this point, so ScaleX has to take the new value at once and show it from
    // its first digit.
    third.scaleX = 1.0 / 3.0;
    stores.slots.updateAttachment(slot, "hand", third);
    EXPECT_EQ(text(AttachmentField::ScaleX), QStringLiteral("0.3333333333333333"));
    EXPECT_EQ(edit(AttachmentField::ScaleX)->cursorPosition(), 0);
}

TEST_F(AttachmentSectionTest, SwitchTogglesTheEditorsDragFlag) {
    const BoneId bone = selectNewBone();
    slotWith(bone, "hand");
    AttachmentSectionSwitch* toggle = section->dragSwitch();
    EXPECT_EQ(toggle->text(), QStringLiteral("Canvas Drag"));
    EXPECT_EQ(toggle->toolTip(), QStringLiteral("Enable canvas drag for this attachment"));

    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_TRUE(stores.editor.state().attachmentDragEnabled);
    EXPECT_EQ(toggle->text(), QStringLiteral("Drag On"));
    EXPECT_EQ(toggle->toolTip(), QStringLiteral("Disable canvas drag for this attachment"));
    // The look moves over the transition to the accent fill.
    QTest::qWait(250);
    EXPECT_EQ(toggle->shownLook().background, toggle->targetLook().background);
    EXPECT_EQ(toggle->shownLook().text, QColor(Qt::white));

    // The flag belongs to the editor: another bone keeps it, the D key turns it off.
    const BoneId other = selectNewBone();
    slotWith(other, "foot");
    EXPECT_TRUE(toggle->isOn());
    stores.editor.setAttachmentDragEnabled(false);
    EXPECT_EQ(toggle->text(), QStringLiteral("Canvas Drag"));
    // slotWith emptied the history just before, so this checks that turning the flag off in the
    // editor store records no undo step.
    EXPECT_FALSE(stores.history.canUndo());
}

}  // namespace
