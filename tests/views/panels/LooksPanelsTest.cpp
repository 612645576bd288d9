// The Skins and Events panels, and the slot rows' bounding box, point and
// sequence controls, driven as a person would, offscreen.
#include <gtest/gtest.h>

#include <QDoubleSpinBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "app/ImportFlows.h"
#include "host/HostServices.h"
#include "model/AttachmentKinds.h"
#include "model/Stores.h"
#include "views/panels/EventsPanel.h"
#include "views/panels/SkinsPanel.h"
#include "views/panels/SlotsPanel.h"
#include "views/widgets/PanelIconButton.h"
#include "support/DeferredScriptedDesktop.h"
#include "support/WaitUntil.h"

namespace {

using namespace rigwell;
using rigwell::testing::DeferredScriptedDesktop;
using rigwell::testing::DesktopScript;
using rigwell::testing::waitUntil;

// The row texts from top to bottom, so one comparison covers names, order and count.
QStringList itemTexts(const QListWidget* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
    return texts;
}

TEST(SkinsPanelTest, NewCopyRenameDeleteAndShowingASkin) {
    Stores stores;
    QMainWindow window;
    // Made without a parent; setCentralWidget hands it to the window. The stores are declared
    // before the window and so outlive the panel.
    auto* panel = new SkinsPanel(stores);
    window.setCentralWidget(panel);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(itemTexts(panel->list()), QStringList{"default"});
    EXPECT_FALSE(panel->deleteButton()->isEnabled()) << "the default skin stays";

    // Two clicks, because the second has to find a free name: "skin" is taken by then and it
    // becomes "skin 2".
    QTest::mouseClick(panel->newButton(), Qt::LeftButton);
    QTest::mouseClick(panel->newButton(), Qt::LeftButton);
    EXPECT_EQ(itemTexts(panel->list()), (QStringList{"default", "skin", "skin 2"}));
    EXPECT_EQ(panel->list()->currentItem()->text(), "skin 2") << "a new skin is shown";
    EXPECT_EQ(stores.slots.state().shownSkin, 2);

    // Renamed in place; a name another skin has is refused and the old one comes back.
    panel->list()->currentItem()->setText("goblin");
    // The stored list leaves out the default skin, so index 1 here is row 2 of the panel's list.
    EXPECT_EQ(stores.slots.state().attachmentSkins[1].name, "goblin");
    panel->list()->item(1)->setText("goblin");
    EXPECT_EQ(itemTexts(panel->list()), (QStringList{"default", "skin", "goblin"}));

    // The copy becomes the current row, which is why the delete that follows removes "goblin copy"
    // and not "goblin". After the deletion the default skin, 0, is shown.
    QTest::mouseClick(panel->duplicateButton(), Qt::LeftButton);
    EXPECT_EQ(itemTexts(panel->list()), (QStringList{"default", "skin", "goblin", "goblin copy"}));
    QTest::mouseClick(panel->deleteButton(), Qt::LeftButton);
    EXPECT_EQ(itemTexts(panel->list()), (QStringList{"default", "skin", "goblin"}));
    EXPECT_EQ(stores.slots.state().shownSkin, 0);

    panel->list()->setCurrentRow(1);
    EXPECT_EQ(stores.slots.state().shownSkin, 1) << "picking a skin shows it";
    // Picking a row made no undo step, so the newest one is still the deletion.
    stores.history.undo();  // the deletion
    EXPECT_EQ(itemTexts(panel->list()), (QStringList{"default", "skin", "goblin", "goblin copy"}));
}

TEST(EventsPanelTest, NewEditKeyAndDelete) {
    Stores stores;
    QMainWindow window;
    auto* panel = new EventsPanel(stores, {});
    window.setCentralWidget(panel);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_FALSE(panel->keyButton()->isEnabled());

    QTest::mouseClick(panel->newButton(), Qt::LeftButton);
    ASSERT_EQ(stores.animation.state().events.size(), 1u);
    panel->nameField()->setText("footstep");
    panel->intField()->setValue(4);
    panel->balanceField()->setValue(-0.5);
    // setText does not emit editingFinished, which a person causes with Return or by leaving the
    // field, so the test emits it.
    emit panel->nameField()->editingFinished();
    // A copy, not a reference: its id is needed further down, after a second event has been added
    // to the list.
    const EventDefinition e = stores.animation.state().events.front();
    EXPECT_EQ(e.name, "footstep");
    EXPECT_EQ(e.intValue, 4);
    EXPECT_EQ(e.balance, -0.5);
    EXPECT_EQ(itemTexts(panel->list()), QStringList{"footstep"});

    QTest::mouseClick(panel->newButton(), Qt::LeftButton);
    panel->nameField()->setText("footstep");  // the first event's name
    emit panel->nameField()->editingFinished();
    EXPECT_EQ(panel->nameField()->text(), "event") << "a refused name shows the stored one";

    // Back to the footstep event, since adding the second one made that the chosen one and the key
    // button keys the chosen event.
    panel->list()->setCurrentRow(0);
    stores.animation.setFrame(5);
    QTest::mouseClick(panel->keyButton(), Qt::LeftButton);
    const TrackKeys* keys = stores.animation.state().tracks.find(kEventTrack);
    ASSERT_NE(keys, nullptr);
    ASSERT_TRUE(keys->contains(5));
    EXPECT_EQ(eventKeyOf(keys->at(5)).event, e.id);

    // The key's own values: typed in, they override the event's; emptied, the event's come back.
    ASSERT_TRUE(panel->keyFields()->isVisibleTo(panel));
    // While the key has no value of its own, the empty field shows the event's 4 as its
    // placeholder.
    EXPECT_EQ(panel->keyIntField()->placeholderText(), "4");
    panel->keyIntField()->setText("9");
    panel->keyTextField()->setText("left foot");
    // Only the text field reports that it is finished, yet the 9 typed into the other field has to
    // be stored as well.
    emit panel->keyTextField()->editingFinished();
    // Works out the events anew at each call, so it sees every edit and undo. The span from 4 to 5
    // takes in a key at frame 5, and at(0) throws if nothing fired.
    const auto firedAt5 = [&] {
        return eventsBetween(stores.animation.state().tracks, 4, 5, stores.animation.state().events).at(0);
    };
    EXPECT_EQ(firedAt5().intValue, 9);
    EXPECT_EQ(firedAt5().text, "left foot");
    EXPECT_EQ(firedAt5().floatValue, 0) << "the event's own";
    panel->keyIntField()->clear();
    emit panel->keyIntField()->editingFinished();
    EXPECT_EQ(firedAt5().intValue, 4);
    stores.history.undo();
    EXPECT_EQ(firedAt5().intValue, 9);
    EXPECT_EQ(panel->keyIntField()->text(), "9") << "the fields follow the undo";
    stores.animation.setFrame(6);
    EXPECT_FALSE(panel->keyFields()->isVisibleTo(panel)) << "no key at frame 6";
    stores.animation.setFrame(5);

    // Row 0, the footstep event, is still the chosen one. Its key was the only one, so the whole
    // event track goes and find gives null.
    QTest::mouseClick(panel->deleteButton(), Qt::LeftButton);
    EXPECT_EQ(itemTexts(panel->list()), QStringList{"event"});
    EXPECT_EQ(stores.animation.state().tracks.find(kEventTrack), nullptr) << "its keys went with it";
}

class SlotGuidesTest : public ::testing::Test {
protected:
    // The script is shared with the desktop that the host takes over, so a test can still queue
    // answers and read the questions later. The panel is built from the stores and the host and
    // must be declared after both.
    SlotGuidesTest()
        : script(std::make_shared<DesktopScript>()),
          host(std::make_unique<DeferredScriptedDesktop>(script)),
          panel(new SlotsPanel(stores, importRequests(stores, host))) {
        window.setCentralWidget(panel);
        window.resize(250, 500);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        Bone bone;
        bone.name = "arm";
        const BoneId id = stores.skeleton.addBone(bone).id;
        stores.editor.selectBone(id);
        slot = stores.slots.addSlot(id, "fx").id;
    }

    // Several buttons can have the same object name, and some may be hidden; this gives the first
    // that is visible in the panel, or null if there is none.
    QToolButton* button(const char* name) const {
        for (QToolButton* b : panel->findChildren<QToolButton*>(name))
            if (b->isVisibleTo(panel)) return b;
        return nullptr;
    }

    // Writes a real 8 by 6 PNG, as the import reads files from disk. The temporary folder and its
    // images go when the fixture is destroyed.
    std::string writeImage(const QString& name, QColor colour) {
        QImage image(8, 6, QImage::Format_ARGB32);
        image.fill(colour);
        const QString path = dir.filePath(name);
        EXPECT_TRUE(image.save(path, "PNG"));
        return path.toStdString();
    }

    // The answer to the file dialog must be queued before the click that opens it. The button is
    // found by its icon, and the return ends the search so that only one is clicked.
    void upload(std::vector<std::string> paths) {
        script->openAnswers.push_back(std::move(paths));
        for (PanelIconButton* b : panel->findChildren<PanelIconButton*>())
            if (b->icon() == PanelIcon::Upload && b->isVisibleTo(panel)) return QTest::mouseClick(b, Qt::LeftButton);
        ADD_FAILURE() << "no upload button";
    }

    QTemporaryDir dir;
    std::shared_ptr<DesktopScript> script;
    QMainWindow window;
    Stores stores;
    HostServices host{nullptr};
    SlotsPanel* panel;
    SlotId slot = 0;
};

TEST_F(SlotGuidesTest, TheRowAddsABoundingBoxAndAPoint) {
    ASSERT_NE(button("addBoundingBox"), nullptr);
    QTest::mouseClick(button("addBoundingBox"), Qt::LeftButton);
    QTest::mouseClick(button("addPoint"), Qt::LeftButton);
    const auto& attachments = stores.slots.state().attachments;
    ASSERT_EQ(attachments.size(), 2u);
    EXPECT_EQ(kindOf(attachments[0]), AttachmentKind::BoundingBox);
    EXPECT_EQ(kindOf(attachments[1]), AttachmentKind::Point);
    EXPECT_EQ(stores.slots.state().slots[0].attachmentName, "point") << "the slot shows what was added last";
}

TEST_F(SlotGuidesTest, NumberedImagesPickedTogetherBecomeOneSequenceWhenAskedOrStaySeparate) {
    // Out of order on purpose: 2, 1, 3. Sorted by number, the first image of the sequence must be
    // frames[1] and the last frames[2].
    const std::vector<std::string> frames{writeImage("flame2.png", Qt::yellow), writeImage("flame1.png", Qt::red),
                                          writeImage("flame3.png", Qt::blue)};
    script->yesNoAnswers.push_back(true);
    upload(frames);
    // The scripted desktop answers later, not within the click, so the result has to be waited
    // for.
    ASSERT_TRUE(waitUntil([&] { return !stores.slots.state().attachments.empty(); }));
    ASSERT_EQ(script->questions.size(), 1u);
    EXPECT_NE(script->questions[0].find("3 images"), std::string::npos) << script->questions[0];
    ASSERT_EQ(stores.slots.state().attachments.size(), 1u);
    // Refers into the store's state, so it is read only up to the undo below. The name is what the
    // files share without their numbers.
    const Attachment& flame = stores.slots.state().attachments[0];
    EXPECT_EQ(flame.name, "flame");
    ASSERT_TRUE(flame.sequence);
    ASSERT_EQ(flame.sequence->images.size(), 3u);
    EXPECT_EQ(flame.sequence->images[0].imagePath, frames[1]) << "in the order of their numbers";
    EXPECT_EQ(flame.sequence->images[2].imagePath, frames[2]);
    EXPECT_EQ(flame.sequence->start, 1);
    stores.history.undo();
    EXPECT_TRUE(stores.slots.state().attachments.empty()) << "one undo step";

    // Answered no: each image on its own.
    script->yesNoAnswers.push_back(false);
    upload(frames);
    ASSERT_TRUE(waitUntil([&] { return stores.slots.state().attachments.size() == 3; }));
    EXPECT_FALSE(stores.slots.state().attachments[0].sequence);

    // In animate mode the sequence's row keys it at the current frame.
    stores.history.undo();
    // Three undos, as each separate image was a step of its own. The list must be empty again, or
    // the next wait would end before the new import arrives.
    stores.history.undo();
    stores.history.undo();
    script->yesNoAnswers.push_back(true);
    upload(frames);
    ASSERT_TRUE(waitUntil([&] { return !stores.slots.state().attachments.empty(); }));
    stores.editor.setMode(EditorMode::Animate);
    stores.animation.setFrame(3);
    ASSERT_NE(button("keySequence"), nullptr);
    QTest::mouseClick(button("keySequence"), Qt::LeftButton);
    // The track belongs to the slot, not to the attachment that has the sequence.
    const TrackKeys* keys = stores.animation.state().tracks.find({TrackKind::SlotSequence, slot});
    ASSERT_NE(keys, nullptr);
    EXPECT_TRUE(keys->contains(3));
}

}  // namespace
