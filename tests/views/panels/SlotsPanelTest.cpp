/*
 * Drives the slots panel in a shown window and checks it against the stores and a scripted desktop
 * that stands in for file dialogs and message boxes. For an upload, a test queues the dialog's
 * answer, clicks the slot's button and waits, because the answer and the decoding arrive after the
 * click. The outcome is then an attachment in the slot store or a text among the script's
 * messages. Other tests cover the hints, adding and deleting slots, choosing the active
 * attachment, and how that choice differs between setup and animate mode.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <string>
#include <vector>

#include "app/ImportFlows.h"
#include "host/HostServices.h"
#include "host/widgets/QtDesktop.h"
#include "model/Stores.h"
#include "views/panels/PanelHeader.h"
#include "views/widgets/PanelIconButton.h"
#include "views/widgets/PanelText.h"
#include "views/widgets/PanelTextButton.h"
#include "views/panels/SlotsPanel.h"
#include "views/widgets/Theme.h"
#include "support/DeferredScriptedDesktop.h"
#include "support/InkBounds.h"

namespace {

using namespace rigwell;
using rigwell::testing::DesktopScript;
using rigwell::testing::DeferredScriptedDesktop;
using rigwell::testing::waitUntil;

// Holds one panel wired to its own stores and scripted desktop, with helpers that find buttons by
// what the user sees and write image files into a temporary folder.
class SlotsPanelTest : public ::testing::Test {
protected:
    // Members are built in the order of their declaration, so the script exists before the host
    // takes it, and stores and host exist before the panel does. The panel starts without a parent
    // and belongs to the window once it is the central widget.
    SlotsPanelTest()
        : script(std::make_shared<DesktopScript>()),
          host(std::make_unique<DeferredScriptedDesktop>(script)),
          panel(new SlotsPanel(stores, importRequests(stores, host))) {
        window.setCentralWidget(panel);
        window.resize(250, 500);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // Members are destroyed in reverse order, so stores and host would go before the window and
    // its panel. Taking the panel out and deleting it here ends it while both still exist.
    ~SlotsPanelTest() override { delete window.takeCentralWidget(); }

    // Selects the new bone as well, because the panel lists the slots of the selected bone.
    BoneId selectNewBone(const std::string& name) {
        Bone bone;
        bone.name = name;
        const BoneId id = stores.skeleton.addBone(bone).id;
        stores.editor.selectBone(id);
        return id;
    }

    // The visible buttons of one kind, in the order the list shows them.
    template <class Button>
    std::vector<Button*> shown(const std::function<bool(Button*)>& keep = {}) const {
        std::vector<Button*> out;
        // findChildren() follows the widget tree and not the layout, so the result is sorted by
        // height below.
        for (Button* b : panel->findChildren<Button*>()) {
            // An empty keep means no filter. isVisibleTo() asks whether the button would show
            // together with the panel.
            if (b->isVisibleTo(panel) && (!keep || keep(b))) out.push_back(b);
        }
        // The y positions are mapped into the panel, since buttons may sit in different parents.
        // Buttons at equal height come out in no fixed order, which is why slotButton() matches on
        // icon and slot id and not on position.
        std::sort(out.begin(), out.end(),
                  [this](Button* l, Button* r) { return l->mapTo(panel, QPoint()).y() < r->mapTo(panel, QPoint()).y(); });
        return out;
    }

    // Null when the slot has no such visible button, for example after the slot is gone.
    PanelIconButton* slotButton(SlotId slot, PanelIcon icon) const {
        for (auto* b : shown<PanelIconButton>()) {
            if (b->icon() == icon && b->property("slotId").toInt() == slot) return b;
        }
        return nullptr;
    }

    // Counts on the visible text buttons in the panel being those of the attachments.
    std::vector<PanelTextButton*> attachmentButtons() const { return shown<PanelTextButton>(); }

    std::string writeImage(const QString& name, int width, int height) {
        QImage image(width, height, QImage::Format_ARGB32);
        image.fill(Qt::red);
        const QString path = dir.filePath(name);
        // The format is named explicitly, so the file holds PNG data whatever its name says.
        EXPECT_TRUE(image.save(path, "PNG"));
        return path.toStdString();
    }

    std::string writeFile(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        // The file is closed, and its data written out, when this local goes out of scope at the
        // return.
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path.toStdString();
    }

    // Clicks the slot's upload button with the dialog answering `path`.
    void upload(SlotId slot, const std::string& path) {
        // The answer has to be queued before the click that asks for it. The helper returns
        // without waiting, so a test can change the document while the upload is still under way.
        script->openAnswers.push_back({path});
        PanelIconButton* button = slotButton(slot, PanelIcon::Upload);
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Removes its files when the test ends, so names can repeat between tests.
    QTemporaryDir dir;
    std::shared_ptr<DesktopScript> script;
    QMainWindow window;
    Stores stores;
    HostServices host{std::make_unique<QtDesktop>(nullptr)};
    SlotsPanel* panel;
};

TEST_F(SlotsPanelTest, WithoutABoneAsksForOne) {
    EXPECT_EQ(panel->header()->title(), QStringLiteral("\U0001F4CE Slots"));
    EXPECT_EQ(panel->message(), QStringLiteral("Select a bone to manage its slots"));
    EXPECT_FALSE(panel->addButton()->isVisibleTo(panel));

    // An id without a bone has to give the same hint as no selection at all.
    stores.editor.selectBone(42);  // names no bone
    EXPECT_EQ(panel->message(), QStringLiteral("Select a bone to manage its slots"));
}

// The hint is drawn inside its padding from the first paint on, not only
// once a bone has been selected and deselected.
TEST_F(SlotsPanelTest, HintTextKeepsItsPaddingInEveryState) {
    // The lambda returns a value, so it cannot use ASSERT_NE. It records the failure and returns
    // an empty rectangle, which stops the test in the loop below.
    const auto inkOf = [&](const QString& text) {
        QLabel* label = rigwell::testing::labelShowing(panel, text);
        EXPECT_NE(label, nullptr) << text.toStdString();
        return label ? rigwell::testing::labelInk(panel, label) : QRect();
    };
    const QString noBone = QStringLiteral("Select a bone to manage its slots");
    const QString noSlots = QStringLiteral("No slots. Click + to add one.");
    struct Step {
        const char* when;
        std::function<void()> act;
        QString text;
        int left;
        int top;
    };
    // The steps build on each other: the last one deselects the bone that the second one added.
    // The first does nothing, so it measures the hint as the panel first shows it.
    const Step steps[] = {
        {"at start-up", [] {}, noBone, 16, 16},
        {"bone without slots", [&] { selectNewBone("arm"); }, noSlots, 16, 12},
        {"after deselecting", [&] { stores.editor.selectBone(std::nullopt); }, noBone, 16, 16},
    };
    for (const Step& step : steps) {
        step.act();
        // The new text has to be laid out before its ink is measured.
        QApplication::processEvents();
        const QRect ink = inkOf(step.text);
        ASSERT_FALSE(ink.isEmpty()) << step.when;
        // A glyph's ink starts a pixel or two inside its box.
        EXPECT_GE(ink.left(), step.left) << step.when;
        // With a padding of 16, the leftmost ink must lie from 16 to 19. The upper bound catches
        // padding applied twice.
        EXPECT_LE(ink.left(), step.left + 3) << step.when;
        // There is no upper bound here, because the gap above the letters depends on the font.
        EXPECT_GE(ink.top(), step.top) << step.when;
    }
}

TEST_F(SlotsPanelTest, AddButtonNamesSlotsByTheBonesSlotCount) {
    const BoneId arm = selectNewBone("arm");
    EXPECT_EQ(panel->header()->title(), QStringLiteral("\U0001F4CE Slots (arm)"));
    EXPECT_EQ(panel->message(), QStringLiteral("No slots. Click + to add one."));
    EXPECT_EQ(panel->addButton()->toolTip(), QStringLiteral("Add Slot"));

    // Each new slot takes the number of slots the bone has before the click, so three clicks give
    // 0, 1 and 2.
    for (int i = 0; i < 3; ++i) QTest::mouseClick(panel->addButton(), Qt::LeftButton);
    std::vector<std::string> names;
    for (const auto& s : stores.slots.getSlotsByBone(arm)) names.push_back(s.name);
    EXPECT_EQ(names, (std::vector<std::string>{"arm_slot_0", "arm_slot_1", "arm_slot_2"}));
    EXPECT_TRUE(panel->message().isEmpty());
    EXPECT_TRUE(stores.history.canUndo());

    // Deleting a slot asks nothing and takes one undo step that brings it back.
    const SlotId first = stores.slots.getSlotsByBone(arm).front().id;
    // Cleared after the slots are added, so the one step counted below can come from the deletion
    // alone.
    stores.history.clearHistory();
    PanelIconButton* trash = slotButton(first, PanelIcon::Trash);
    ASSERT_NE(trash, nullptr);
    EXPECT_EQ(trash->toolTip(), QStringLiteral("Delete Slot"));
    QTest::mouseClick(trash, Qt::LeftButton);
    EXPECT_EQ(stores.slots.findSlot(first), nullptr);
    ASSERT_EQ(stores.history.state().past.size(), 1u);
    stores.history.undo();
    // The slot is found under its old id after the undo, so anything that refers to it by id fits
    // again.
    ASSERT_NE(stores.slots.findSlot(first), nullptr);
    EXPECT_EQ(stores.slots.findSlot(first)->name, "arm_slot_0");
    stores.history.redo();
    EXPECT_EQ(stores.slots.findSlot(first), nullptr);

    // Two slots are left, arm_slot_1 and arm_slot_2, so the count gives arm_slot_2 a second time.
    // Names may repeat; slots are told apart by id.
    QTest::mouseClick(panel->addButton(), Qt::LeftButton);
    EXPECT_EQ(stores.slots.getSlotsByBone(arm).back().name, "arm_slot_2");
}

TEST_F(SlotsPanelTest, UploadDecodesTheImageAndAppliesTheScaleRule) {
    struct Case {
        int width, height;
        double scale;
    };
    // 400 by 100 gets 200 / 400 = 0.5 on both axes, which keeps its proportions. 200 by 200 stays
    // at 1, so a side of exactly 200 is not yet scaled down.
    const std::vector<Case> cases = {{400, 100, 0.5}, {150, 120, 1}, {200, 200, 1}};
    const BoneId arm = selectNewBone("arm");
    const SlotId slot = stores.slots.addSlot(arm, "s").id;

    for (const auto& c : cases) {
        // Each round overwrites the same file with an image of another size, so a picture
        // remembered by its path would give the wrong width and height.
        const std::string path = writeImage(QStringLiteral("walk_cycle.final.png"), c.width, c.height);
        // Earlier rounds leave their attachments in the slot, so the wait looks for one more than
        // before.
        const std::size_t before = stores.slots.state().attachments.size();
        upload(slot, path);
        ASSERT_TRUE(waitUntil([&] { return stores.slots.state().attachments.size() == before + 1; }))
            << c.width << "x" << c.height;

        // Fetched again in each round, as adding to the list may move its elements.
        const Attachment& a = stores.slots.state().attachments.back();
        EXPECT_EQ(a.slotId, slot);
        // Just the last suffix is cut off: walk_cycle.final.png becomes walk_cycle.final.
        EXPECT_EQ(a.name, "walk_cycle.final");
        EXPECT_EQ(a.type, "image");
        EXPECT_EQ(a.imagePath, path);
        ASSERT_TRUE(a.imageData);
        // rfind() with position 0 tests for a prefix, so this checks that the image data is stored
        // as a PNG data URL.
        EXPECT_EQ(a.imageData->rfind("data:image/png;base64,", 0), 0u);
        // The size stays that of the file; the shrinking is carried by the scale alone.
        EXPECT_DOUBLE_EQ(a.width, c.width);
        EXPECT_DOUBLE_EQ(a.height, c.height);
        EXPECT_DOUBLE_EQ(a.scaleX, c.scale);
        EXPECT_DOUBLE_EQ(a.scaleY, c.scale);
        EXPECT_DOUBLE_EQ(a.x, 0);
        EXPECT_DOUBLE_EQ(a.rotation, 0);
    }
    // Uploading also makes the image the slot's active attachment.
    EXPECT_EQ(stores.slots.findSlot(slot)->attachmentName, std::optional<std::string>("walk_cycle.final"));
    ASSERT_FALSE(script->opens.empty());
    // The dialog offers a single filter whose list names each accepted extension.
    ASSERT_EQ(script->opens.front().filters.size(), 1u);
    EXPECT_EQ(script->opens.front().filters.front().name, "Images");
    EXPECT_EQ(script->opens.front().filters.front().extensions,
              (std::vector<std::string>{"png", "jpg", "jpeg", "webp", "gif", "svg"}));
    EXPECT_TRUE(script->messages.empty());
    // Loading an image into a slot is one undo step.
    EXPECT_TRUE(stores.history.canUndo());
}

TEST_F(SlotsPanelTest, AFileThatIsNoImageAddsNothing) {
    const BoneId arm = selectNewBone("arm");
    const SlotId slot = stores.slots.addSlot(arm, "s").id;
    // The name ends in .png but the bytes are text, so the panel has to judge the content and not
    // the suffix.
    upload(slot, writeFile(QStringLiteral("notes.png"), "this is not a picture"));

    ASSERT_TRUE(waitUntil([&] { return !script->messages.empty(); }));
    // The message names the file without its folder, and comparing the whole list shows that it is
    // reported once.
    EXPECT_EQ(script->messages,
              std::vector<std::string>{"Failed to decode image: notes.png: not a PNG, JPEG, WebP, GIF or SVG image."});
    EXPECT_TRUE(stores.slots.state().attachments.empty());
    // A failed upload must not leave the slot pointing at an attachment that does not exist.
    EXPECT_FALSE(stores.slots.findSlot(slot)->attachmentName.has_value());
}

// An SVG that names a picture outside it is attached without that picture,
// and the message says what was left out.
TEST_F(SlotsPanelTest, AnSvgNamingAFileIsAttachedWithoutItAndSaysSo) {
    const BoneId arm = selectNewBone("arm");
    const SlotId slot = stores.slots.addSlot(arm, "s").id;
    // The picture named by the SVG really exists and can be read, so its absence is due to the
    // rule and not to a missing file.
    const std::string secret = writeImage(QStringLiteral("secret.png"), 20, 20);
    upload(slot, writeFile(QStringLiteral("badge.svg"),
                           QByteArray::fromStdString("<svg xmlns=\"http://www.w3.org/2000/svg\" "
                                                     "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"20\" "
                                                     "height=\"20\"><image width=\"20\" height=\"20\" xlink:href=\"" +
                                                     secret + "\"/></svg>")));
    // The message is the sign that the upload has ended; the attachment must be in the store by
    // then.
    ASSERT_TRUE(waitUntil([&] { return !script->messages.empty(); }));
    ASSERT_EQ(stores.slots.state().attachments.size(), 1u);
    // The message carries the full reference, so the user can tell which picture was left out.
    EXPECT_EQ(script->messages, std::vector<std::string>{"badge.svg: the SVG image refers to a file or address outside "
                                                         "it (" + secret + "), which is not loaded and is left out."});
}

TEST_F(SlotsPanelTest, AFailedPickIsLoggedAndReported) {
    const BoneId arm = selectNewBone("arm");
    const SlotId slot = stores.slots.addSlot(arm, "s").id;

    ::testing::internal::CaptureStderr();
    // No file of this name was written, so the pick fails while the file is being read and not
    // while it is being decoded.
    upload(slot, dir.filePath(QStringLiteral("missing.png")).toStdString());
    // The result is kept in a variable, not asserted at once: a failed assertion would leave the
    // test before the capture of stderr is ended on the next line.
    const bool reported = waitUntil([&] { return !script->messages.empty(); });
    const std::string log = ::testing::internal::GetCapturedStderr();

    ASSERT_TRUE(reported);
    // The user must see exactly the first line of the log, without its line break.
    EXPECT_EQ(script->messages, std::vector<std::string>{log.substr(0, log.find('\n'))});
    EXPECT_EQ(log.rfind("Failed to upload image: ", 0), 0u) << log;
    EXPECT_TRUE(stores.slots.state().attachments.empty());
}

TEST_F(SlotsPanelTest, AnUploadIntoASlotDeletedMeanwhileAddsNothing) {
    const BoneId arm = selectNewBone("arm");
    const SlotId doomed = stores.slots.addSlot(arm, "doomed").id;
    const SlotId kept = stores.slots.addSlot(arm, "kept").id;
    const std::string path = writeImage(QStringLiteral("hand.png"), 40, 40);

    // Both uploads are still waiting for their answers when the slot is deleted, as no events are
    // awaited in between.
    upload(doomed, path);
    upload(kept, path);  // answered after the first, from the same decode
    // Must come before the wait below, or the first image would already be in the slot.
    stores.slots.deleteSlot(doomed);

    ASSERT_TRUE(waitUntil([&] { return !stores.slots.state().attachments.empty(); }));
    // The wait ends with the first attachment. This pause gives a wrong second one time to show up
    // before the count is checked.
    QTest::qWait(20);
    ASSERT_EQ(stores.slots.state().attachments.size(), 1u);
    EXPECT_EQ(stores.slots.state().attachments.front().slotId, kept);
}

TEST_F(SlotsPanelTest, ACancelledPickDoesNothing) {
    const BoneId arm = selectNewBone("arm");
    const SlotId slot = stores.slots.addSlot(arm, "s").id;
    // An empty list of paths is how the scripted dialog says that the user cancelled.
    script->openAnswers.push_back({});
    QTest::mouseClick(slotButton(slot, PanelIcon::Upload), Qt::LeftButton);
    // Waiting for the request first proves that the dialog was really opened, so the empty result
    // below means something.
    ASSERT_TRUE(waitUntil([&] { return script->opens.size() == 1; }));
    // There is no event to wait for when nothing should happen, so the test allows some time for a
    // message or attachment that should not come.
    QTest::qWait(50);
    EXPECT_TRUE(script->messages.empty());
    EXPECT_TRUE(stores.slots.state().attachments.empty());
}

TEST_F(SlotsPanelTest, AttachmentButtonsChooseTheActiveAttachment) {
    const BoneId arm = selectNewBone("arm");
    const SlotId slot = stores.slots.addSlot(arm, "s").id;
    // The records are added straight to the store, so no upload or image file is needed.
    Attachment hand;
    hand.name = "hand";
    hand.imagePath = "/pics/hand.png";
    Attachment fist = hand;
    fist.name = "fist";
    fist.imagePath = "/pics/fist.png";
    stores.slots.addAttachment(slot, hand);
    stores.slots.addAttachment(slot, fist);
    stores.slots.addAttachment(slot, hand);  // a second record under the same name
    stores.slots.setSlotAttachment(slot, "hand");

    auto buttons = attachmentButtons();
    ASSERT_EQ(buttons.size(), 3u);
    // The active button is known by its resting background, the accent colour, whatever the mouse
    // is doing to it.
    const auto isActive = [](PanelTextButton* b) { return b->restLook().background == theme::accent; };
    EXPECT_EQ(buttons[0]->text(), QStringLiteral("hand"));
    EXPECT_EQ(buttons[1]->text(), QStringLiteral("fist"));
    EXPECT_TRUE(isActive(buttons[0]));
    EXPECT_FALSE(isActive(buttons[1]));
    // The slot stores its choice as a name, so both records called hand are highlighted.
    EXPECT_TRUE(isActive(buttons[2]));

    QTest::mouseClick(buttons[1], Qt::LeftButton);
    EXPECT_EQ(stores.slots.findSlot(slot)->attachmentName, std::optional<std::string>("fist"));
    // The buttons are fetched again, because the change may have made the panel build new ones.
    buttons = attachmentButtons();
    ASSERT_EQ(buttons.size(), 3u);
    EXPECT_FALSE(isActive(buttons[0]));
    EXPECT_TRUE(isActive(buttons[1]));
    // The choice is a document change of its own, undone by one step.
    EXPECT_TRUE(stores.history.canUndo());

    // Choosing the active one again changes nothing.
    int notified = 0;
    // Subscribed just before the second click, so the changes made above are not counted.
    const Subscription counting = stores.slots.subscribe([&] { ++notified; });
    QTest::mouseClick(buttons[1], Qt::LeftButton);
    // A click on the active image must not even notify the slot store, so it cannot add an empty
    // undo step.
    EXPECT_EQ(notified, 0);
}


// In animate mode the panel shows what the pose shows at the current frame:
// the highlighted image and its path follow the slot's swaps, and a click
// records a swap there while the slot's own choice stays.
TEST_F(SlotsPanelTest, AnimateModeShowsWhatTheFrameShows) {
    const BoneId arm = selectNewBone("arm");
    const SlotId slot = stores.slots.addSlot(arm, "s").id;
    Attachment hand;
    hand.name = "hand";
    hand.imagePath = "/pics/hand.png";
    Attachment fist = hand;
    fist.name = "fist";
    fist.imagePath = "/pics/fist.png";
    stores.slots.addAttachment(slot, hand);
    stores.slots.addAttachment(slot, fist);
    stores.slots.setSlotAttachment(slot, "hand");
    // The slot's own choice is hand. A swap to fist is keyed at frame 10 and a swap to no image at
    // frame 20.
    stores.animation.setFrame(10);
    stores.animation.insertSlotKey(slot, std::string("fist"));
    stores.animation.setFrame(20);
    stores.animation.insertSlotKey(slot, std::nullopt);

    const auto isActive = [](PanelTextButton* b) { return b->restLook().background == theme::accent; };
    // Collects the names of all highlighted buttons, so an extra highlight fails the comparison as
    // well as a missing one.
    const auto active = [&] {
        std::vector<std::string> names;
        for (PanelTextButton* b : attachmentButtons())
            if (isActive(b)) names.push_back(b->text().toStdString());
        return names;
    };
    // Takes the visible texts that begin with the folder of the test images, which leaves out the
    // panel's other texts.
    const auto paths = [&] {
        std::vector<std::string> out;
        for (PanelText* t : shown<PanelText>())
            if (t->text().startsWith(QStringLiteral("/pics/"))) out.push_back(t->text().toStdString());
        return out;
    };
    stores.editor.setMode(EditorMode::Animate);
    struct Case {
        int frame;
        std::vector<std::string> active;
        std::vector<std::string> paths;
    };
    // Frame 0 lies before the first key and shows the slot's own hand. Frame 15 holds the fist
    // from frame 10, as a swap lasts until the next key. At frame 20 nothing is highlighted and no
    // path is shown.
    for (const Case& c : {Case{0, {"hand"}, {"/pics/hand.png"}}, Case{10, {"fist"}, {"/pics/fist.png"}},
                          Case{15, {"fist"}, {"/pics/fist.png"}}, Case{20, {}, {}}}) {
        stores.animation.setFrame(c.frame);
        EXPECT_EQ(active(), c.active) << c.frame;
        EXPECT_EQ(paths(), c.paths) << c.frame;
    }

    // A click at frame 5 records a swap to the fist there.
    stores.animation.setFrame(5);
    auto buttons = attachmentButtons();
    ASSERT_EQ(buttons.size(), 2u);
    // The second button is the fist, as the attachments are listed in the order they were added.
    QTest::mouseClick(buttons[1], Qt::LeftButton);
    EXPECT_EQ(active(), std::vector<std::string>{"fist"});
    // The click went into the animation, so the slot itself still names the hand.
    EXPECT_EQ(stores.slots.findSlot(slot)->attachmentName, std::optional<std::string>("hand"));

    // Setup mode shows the slot's own choice at any frame.
    stores.editor.setMode(EditorMode::Setup);
    EXPECT_EQ(active(), std::vector<std::string>{"hand"});
    EXPECT_EQ(paths(), std::vector<std::string>{"/pics/hand.png"});
}

}  // namespace
