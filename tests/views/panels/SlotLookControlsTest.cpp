// The slots panel's colour controls and the Draw Order panel, driven as the
// user drives them: the standard colour dialog, the rrggbbaa text, the
// two-colour switch, the blend mode, the list's buttons, Page Up / Page Down
// and a drop; each change one undo step.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "model/SlotDrawOrder.h"
#include "model/SlotLookEditing.h"
#include "model/Stores.h"
#include "views/panels/DrawOrderPanel.h"
#include "views/panels/SlotLookRow.h"
#include "views/panels/SlotsPanel.h"

namespace {

using namespace rigwell;

// Sets up one selected bone with the slots a, b and c, and shows both panels in one column over
// the same stores, so an edit in either can be read from the slot data, the animation tracks or
// the undo history.
class SlotLookControls : public ::testing::Test {
protected:
    SlotLookControls() {
        Bone bone;
        bone.name = "hip";
        hip = stores.skeleton.addBone(bone).id;
        for (const char* name : {"a", "b", "c"}) ids.push_back(stores.slots.addSlot(hip, name).id);
        stores.editor.selectBone(hip);
        // Building the scene must not count towards the undo steps that the tests compare with
        // exact numbers.
        stores.history.clearHistory();
        auto* column = new QWidget;
        auto* layout = new QVBoxLayout(column);
        slots = new SlotsPanel(stores, {}, column);
        order = new DrawOrderPanel(stores, column);
        layout->addWidget(slots);
        layout->addWidget(order);
        // The window takes ownership of the column, and with it of both panels.
        window.setCentralWidget(column);
        window.resize(250, 800);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // takeCentralWidget() hands ownership back, so the column is deleted here, while the stores
    // its panels refer to still exist.
    ~SlotLookControls() override { delete window.takeCentralWidget(); }

    // The look row of a slot, as the panel shows it now.
    SlotLookRow* row(int index) const {
        // Looked up afresh on each call, because an edit may make the panel replace its rows.
        // Hidden rows are skipped, and the slot id is read from the row's parent widget. Without a
        // match the result is null.
        const auto rows = slots->findChildren<SlotLookRow*>();
        for (SlotLookRow* r : rows)
            if (r->isVisibleTo(slots) &&
                r->parentWidget()->property("slotId").toInt() == ids[static_cast<std::size_t>(index)])
                return r;
        return nullptr;
    }
    // Reads the list widget from top to bottom, so it shows what the user sees and not what the
    // store holds.
    std::vector<std::string> listed() const {
        std::vector<std::string> names;
        for (int i = 0; i < order->list()->count(); ++i) names.push_back(order->list()->item(i)->text().toStdString());
        return names;
    }
    // The slot must exist, as the pointer is used unchecked; no test here deletes one.
    const Slot& slot(int index) const { return *stores.slots.findSlot(ids[static_cast<std::size_t>(index)]); }

    Stores stores;
    BoneId hip = 0;
    std::vector<SlotId> ids;
    QMainWindow window;
    SlotsPanel* slots = nullptr;
    DrawOrderPanel* order = nullptr;
};

TEST_F(SlotLookControls, TheColourDialogWithAlphaSetsTheColourAsOneStep) {
    ASSERT_NE(row(1), nullptr);
    // The middle slot is used, so a control that edited the first or last slot instead would be
    // noticed.
    QTest::mouseClick(row(1)->colorButton(), Qt::LeftButton);
    // The click returns while the dialog is still open, which lets the test find it as the active
    // modal widget.
    auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->testOption(QColorDialog::ShowAlphaChannel));
    // Each channel becomes two hex digits: 255 gives ff, 0 gives 00 and 128 gives 80, so the text
    // must read ff000080.
    dialog->setCurrentColor(QColor(255, 0, 0, 128));
    dialog->accept();
    // Lets pending events run before the row is looked up again and its text compared.
    QApplication::processEvents();
    EXPECT_EQ(hexColor(slot(1).tint), "ff000080");
    ASSERT_NE(row(1), nullptr);
    EXPECT_EQ(row(1)->colorText()->text(), "ff000080");
    EXPECT_EQ(stores.history.state().past.size(), 1u);
    stores.history.undo();
    // Rgba{} is the colour a slot has before any edit.
    EXPECT_EQ(slot(1).tint, Rgba{});
    // A cancelled dialog changes nothing.
    QTest::mouseClick(row(1)->colorButton(), Qt::LeftButton);
    dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    dialog->setCurrentColor(Qt::blue);
    // The colour was already changed inside the dialog, so this shows that a choice counts when it
    // is accepted and not while it is being tried.
    dialog->reject();
    QApplication::processEvents();
    EXPECT_EQ(slot(1).tint, Rgba{});
}

TEST_F(SlotLookControls, TheTextTakesRrggbbaaAndPutsBackWhatItCannotRead) {
    struct Case {
        const char* typed;
        const char* stored;
    };
    // The order matters, since each case starts from the colour the last one stored. A leading #
    // is accepted and dropped; 12345 has five digits, so 3366ccff from the second case must
    // remain.
    const Case cases[] = {{"00ff0040", "00ff0040"}, {"#3366ccff", "3366ccff"}, {"12345", "3366ccff"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        QLineEdit* text = row(0)->colorText();
        text->setFocus();
        // With the old text selected, the first typed key replaces it.
        text->selectAll();
        QTest::keyClicks(text, c.typed);
        QTest::keyClick(text, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(hexColor(slot(0).tint), c.stored);
        // The field must agree with the store too: after 12345 it shows the stored colour again,
        // not the rejected text.
        EXPECT_EQ(row(0)->colorText()->text().toStdString(), c.stored);
    }
}

TEST_F(SlotLookControls, DarkSwitchAndBlendModeEditTheSlot) {
    row(2)->darkSwitch()->click();
    QApplication::processEvents();
    ASSERT_TRUE(slot(2).dark.has_value());
    // Switching the second colour on starts it as opaque black, and from then on its button can be
    // used.
    EXPECT_EQ(*slot(2).dark, (Rgba{0, 0, 0, 1}));
    EXPECT_TRUE(row(2)->darkButton()->isEnabled());
    QComboBox* blend = row(2)->blendBox();
    blend->setCurrentIndex(blend->findText("Additive"));
    // setCurrentIndex() does not emit activated, the signal for a choice made by the user, so the
    // test emits it itself.
    emit blend->activated(blend->currentIndex());
    QApplication::processEvents();
    EXPECT_EQ(slot(2).blend, BlendMode::Additive);
    EXPECT_EQ(stores.history.state().past.size(), 2u);
    // Steps are undone in reverse: first the blend mode, then the dark colour.
    stores.history.undo();
    stores.history.undo();
    EXPECT_FALSE(slot(2).dark.has_value());
    EXPECT_EQ(slot(2).blend, BlendMode::Normal);
    EXPECT_EQ(row(2)->blendBox()->currentText(), "Normal");
}

TEST_F(SlotLookControls, TheDrawOrderListMovesSlotsByButtonsKeysAndDrops) {
    EXPECT_EQ(listed(), (std::vector<std::string>{"a", "b", "c"}));
    order->list()->setCurrentRow(0);
    // Towards the front means down the list: a moves from the first row to the second and is drawn
    // over b.
    QTest::mouseClick(order->frontButton(), Qt::LeftButton);
    EXPECT_EQ(listed(), (std::vector<std::string>{"b", "a", "c"}));
    order->list()->setFocus();
    QTest::keyClick(order->list(), Qt::Key_PageDown);
    EXPECT_EQ(listed(), (std::vector<std::string>{"b", "c", "a"}));
    EXPECT_EQ(order->list()->currentItem()->text(),
              "a");  // the moved slot stays picked
    // Page Up takes a from the last row to the middle, and the back button takes it to the top
    // again.
    QTest::keyClick(order->list(), Qt::Key_PageUp);
    QTest::mouseClick(order->backButton(), Qt::LeftButton);
    EXPECT_EQ(listed(), (std::vector<std::string>{"a", "b", "c"}));
    // Back where the bones put them: nothing of its own is kept.
    EXPECT_FALSE(hasOwnDrawOrder(stores.slots.state().slots));
    // Four moves were made: front button, Page Down, Page Up and back button. Returning to the
    // starting order does not merge or remove their steps.
    EXPECT_EQ(stores.history.state().past.size(), 4u);

    // A drop: the list's model moves the row, the document follows.
    auto* model = order->list()->model();
    // Row 2 goes before row 0, so a, b, c becomes c, a, b.
    ASSERT_TRUE(model->moveRow(QModelIndex(), 2, QModelIndex(), 0));
    // The event loop runs for a moment before the document is compared with the moved row.
    QTest::qWait(20);
    EXPECT_EQ(shownDrawOrder(stores), (std::vector<SlotId>{ids[2], ids[0], ids[1]}));
    EXPECT_EQ(listed(), (std::vector<std::string>{"c", "a", "b"}));
    // A single undo must restore the list, so the drop counts as one step like the buttons.
    stores.history.undo();
    EXPECT_EQ(listed(), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(SlotLookControls, InAnimateModeTheControlsShowAndKeyTheFrame) {
    enterAnimateMode(stores.skeleton, stores.animation, stores.editor);
    stores.animation.setFrame(6);
    QApplication::processEvents();
    // The second colour cannot be switched on or off while animating.
    EXPECT_FALSE(row(0)->darkSwitch()->isEnabled());
    QLineEdit* text = row(0)->colorText();
    text->selectAll();
    QTest::keyClicks(text, "ff000000");
    QTest::keyClick(text, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(slot(0).tint, Rgba{});  // the setup colour stays
    // The edit lands in the slot's colour track, at the frame set above.
    const TrackKeys* keys = stores.animation.state().tracks.find({TrackKind::SlotColor, ids[0]});
    ASSERT_NE(keys, nullptr);
    EXPECT_TRUE(keys->contains(6));
    EXPECT_EQ(row(0)->colorText()->text(), "ff000000");  // the pose at the frame
    // c is picked in the last row and moved back by one, which gives a, c, b.
    order->list()->setCurrentRow(2);
    QTest::mouseClick(order->backButton(), Qt::LeftButton);
    // The draw order track is looked up with 0 in place of a slot id, because one track covers the
    // order of all slots.
    ASSERT_NE(stores.animation.state().tracks.find({TrackKind::DrawOrder, 0}), nullptr);
    EXPECT_EQ(listed(), (std::vector<std::string>{"a", "c", "b"}));
    // Frame 0 lies before the key at frame 6, so the list falls back to the order of the setup.
    stores.animation.setFrame(0);
    QApplication::processEvents();
    EXPECT_EQ(listed(), (std::vector<std::string>{"a", "b", "c"}));
}

}  // namespace
