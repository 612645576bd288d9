/*
 * Drives the toolbar in a real window, with the stores, the editor's commands and a scripted
 * desktop behind it. A click goes from the button to its command, from there to the stores, and
 * the stores' new state comes back as enabled states and highlights. Commands that open file
 * dialogs finish later, so those tests queue their answers first and then wait for a store, a
 * message or a recorded dialog to change. The last tests resize the strip and check how labels
 * give way to icons.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLayout>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QAction>
#include <QTest>
#include <string>

#include "app/SpineExportDialog.h"
#include "app/EditorCommands.h"
#include "app/ImportFlows.h"
#include "host/HostServices.h"
#include "host/widgets/QtDesktop.h"
#include "model/BoneEditing.h"
#include "model/BonePropertyEditing.h"
#include "model/Stores.h"
#include "views/widgets/AnimatedButton.h"
#include "views/widgets/Theme.h"
#include "views/toolbar/Toolbar.h"
#include "views/toolbar/ToolbarModeSwitch.h"
#include "support/KeyRefs.h"
#include "support/DeferredScriptedDesktop.h"

namespace {

using namespace rigwell;
using rigwell::testing::DesktopScript;
using rigwell::testing::DeferredScriptedDesktop;
using rigwell::testing::waitUntil;

class ToolbarTest : public ::testing::Test {
protected:
    // The window takes ownership of the toolbar as its central widget. Waiting until it is exposed
    // matters because clicks and geometry checks need a window that is shown and laid out.
    ToolbarTest()
        : script(std::make_shared<DesktopScript>()),
          host(std::make_unique<DeferredScriptedDesktop>(script)),
          toolbar(new Toolbar(stores, importRequests(stores, host), commands.toolbarCommands())) {
        window.setCentralWidget(toolbar);
        window.resize(1600, 48);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // The toolbar has to go first. Members are destroyed in reverse order, so the window, declared
    // before the stores and commands, would otherwise delete the toolbar after the objects it
    // works with are gone.
    ~ToolbarTest() override { delete window.takeCentralWidget(); }

    AnimatedButton* button(ToolbarButton which) { return toolbar->button(which); }

    // Sends a real mouse click and not a direct call, so a disabled button swallows it as it would
    // for a user.
    void click(ToolbarButton which) { QTest::mouseClick(button(which), Qt::LeftButton); }

    // Writes straight to the store and so leaves no undo step, unlike createBone; the tests that
    // count on an empty history rely on this.
    BoneId addBone(double x = 0) {
        Bone bone;
        bone.x = x;
        return stores.skeleton.addBone(bone).id;
    }

    // The order of these members matters: the host is built from the script, the commands from the
    // stores and the host, and the toolbar from all of them.
    std::shared_ptr<DesktopScript> script;
    QMainWindow window;
    Stores stores;
    HostServices host{std::make_unique<QtDesktop>(nullptr)};
    EditorCommands commands{stores, host};
    Toolbar* toolbar;
};

TEST_F(ToolbarTest, ShowsEveryControlInOrderWithItsTooltip) {
    QStringList shown;
    for (int i = 0; i < toolbar->layout()->count(); ++i) {
        QWidget* widget = toolbar->layout()->itemAt(i)->widget();
        // Layout items without a widget, such as stretches and spacers, are not controls and are
        // skipped.
        if (!widget) continue;
        // The mode switch is one widget in the layout but holds two buttons, so it adds two
        // entries, without tooltips.
        if (auto* modes = qobject_cast<ToolbarModeSwitch*>(widget)) {
            shown << modes->setupButton()->text() << modes->animateButton()->text();
        } else if (auto* control = qobject_cast<AnimatedButton*>(widget)) {
            shown << control->text() + " | " + control->toolTip();
        } else {
            shown << "separator";
        }
    }
    EXPECT_EQ(shown, (QStringList{
                         "Pose | Pose (Q)",
                         "Bone | Bone (B)",
                         "Move | Move (G)",
                         "Rotate | Rotate (R)",
                         "Scale | Scale (S)",
                         "Mirror H | Mirror selected bones horizontally",
                         "Mirror V | Mirror selected bones vertically",
                         "separator",
                         "Undo | Undo (Ctrl/Cmd+Z)",
                         "Redo | Redo (Ctrl/Cmd+Shift+Z / Ctrl/Cmd+Y)",
                         "separator",
                         "Key | Insert Keyframe (K)",
                         "Clear | Clear Keyframes",
                         "Loop | Mirror keyframes in reverse to create a seamless loop",
                         "1st Key | Copy first keyframe to current frame",
                         "Onion | Onion skin (O); right-click for its settings",
                         "Background | Upload background image",
                         "Remove BG | Remove background image",
                         "SETUP",
                         "ANIMATE",
                     }));
    // The mode switch sits at the right end of the strip.
    auto* modes = toolbar->findChild<ToolbarModeSwitch*>();
    // QRect::right() is the last pixel inside, one less than x plus width. In a strip 1600 px wide
    // the switch must end at pixel 1583, which leaves 16 free pixels, the same margin as on the
    // left.
    EXPECT_EQ(modes->geometry().right(), toolbar->width() - 1 - 16);
    EXPECT_EQ(button(ToolbarButton::Pose)->x(), 16);
}

TEST_F(ToolbarTest, EnabledStatesAndHighlightsFollowTheStores) {
    const auto enabled = [this](ToolbarButton which) { return button(which)->isEnabled(); };
    // With no bone selected there is nothing to mirror or to copy a key for, and the history is
    // still empty.
    EXPECT_FALSE(enabled(ToolbarButton::MirrorH));
    EXPECT_FALSE(enabled(ToolbarButton::MirrorV));
    EXPECT_FALSE(enabled(ToolbarButton::FirstKey));
    EXPECT_FALSE(enabled(ToolbarButton::Undo));
    EXPECT_FALSE(enabled(ToolbarButton::Redo));
    for (ToolbarButton always : {ToolbarButton::Key, ToolbarButton::Clear, ToolbarButton::Loop,
                                 ToolbarButton::Background, ToolbarButton::RemoveBackground})
        EXPECT_TRUE(enabled(always));
    EXPECT_TRUE(button(ToolbarButton::Pose)->isCurrent());
    EXPECT_TRUE(button(ToolbarButton::Setup)->isCurrent());

    const BoneId bone = addBone();
    stores.editor.selectBone(bone);
    EXPECT_TRUE(enabled(ToolbarButton::MirrorH));
    EXPECT_TRUE(enabled(ToolbarButton::MirrorV));
    EXPECT_TRUE(enabled(ToolbarButton::FirstKey));

    // This edit is the only undo step, since adding and selecting the bone made none. One undo
    // therefore empties the past and fills the future.
    editBoneNumber(stores, bone, BoneNumberField::X, 5);
    EXPECT_TRUE(enabled(ToolbarButton::Undo));
    stores.history.undo();
    EXPECT_FALSE(enabled(ToolbarButton::Undo));
    EXPECT_TRUE(enabled(ToolbarButton::Redo));

    // Changed elsewhere (keyboard, undo): the highlight follows.
    stores.editor.setTool(Tool::Scale);
    stores.editor.setMode(EditorMode::Animate);
    for (ToolbarButton tool : {ToolbarButton::Pose, ToolbarButton::Bone, ToolbarButton::Move, ToolbarButton::Rotate})
        EXPECT_FALSE(button(tool)->isCurrent());
    EXPECT_TRUE(button(ToolbarButton::Scale)->isCurrent());
    EXPECT_TRUE(button(ToolbarButton::Animate)->isCurrent());
    EXPECT_FALSE(button(ToolbarButton::Setup)->isCurrent());
}

TEST_F(ToolbarTest, ButtonsRunTheirCommands) {
    const BoneId bone = addBone(5);
    stores.editor.selectBone(bone);

    click(ToolbarButton::Move);
    EXPECT_EQ(stores.editor.state().tool, Tool::Move);

    click(ToolbarButton::Animate);  // records the setup pose, no undo step
    EXPECT_EQ(stores.editor.state().mode, EditorMode::Animate);
    // Entering animate mode stores the bone's pose under its id; the return to setup mode further
    // down depends on it.
    EXPECT_EQ(stores.skeleton.state().setupPose.count(bone), 1u);
    EXPECT_FALSE(stores.history.canUndo());

    // A frame other than 0 shows that the key lands on the current frame.
    stores.animation.setFrame(4);
    click(ToolbarButton::Key);
    ASSERT_TRUE(rigwell::testing::hasBoneKey(stores.animation, bone, 4));
    // In animate mode the mirror keys the shown pose; the document's bone
    // keeps its setup scale.
    click(ToolbarButton::MirrorH);
    EXPECT_EQ(stores.pose.findBone(bone)->scaleX, -1);
    EXPECT_EQ(rigwell::testing::boneKeyAt(stores.animation, bone, 4)->scaleX, -1);
    EXPECT_EQ(stores.skeleton.findBone(bone)->scaleX, 1);
    // The shown pose is checked after undo and again after redo, so the pose must follow the
    // history and not just the key data.
    click(ToolbarButton::Undo);
    EXPECT_EQ(stores.pose.findBone(bone)->scaleX, 1);
    EXPECT_TRUE(stores.history.canRedo());
    EXPECT_TRUE(toolbar->button(ToolbarButton::Redo)->isEnabled());
    click(ToolbarButton::Redo);
    EXPECT_EQ(stores.pose.findBone(bone)->scaleX, -1);

    // Moves the document's bone away from its recorded x of 5. Without this, the check after the
    // switch would pass even if nothing were put back.
    stores.skeleton.updateBone(bone, BonePatch::fromPose({50, 0, 0, -1, 1}));
    click(ToolbarButton::Setup);  // puts the recorded setup pose back
    EXPECT_EQ(stores.editor.state().mode, EditorMode::Setup);
    EXPECT_EQ(stores.skeleton.findBone(bone)->x, 5);

    // The editor is in setup mode by now and the bone is still selected: its keys are cleared
    // there too.
    click(ToolbarButton::Clear);
    EXPECT_TRUE(stores.animation.getKeyframesForBone(bone).empty());
}

TEST_F(ToolbarTest, DisabledButtonsIgnoreClicks) {
    // The bone is not selected, which is what keeps Mirror H and 1st Key disabled.
    const BoneId bone = addBone();
    stores.animation.setFrame(3);
    // Gives 1st Key a keyframe it could copy, so that a click that got through would have
    // something to do.
    stores.animation.insertKeyframe(bone, Keyframe(BonePose{}));
    click(ToolbarButton::MirrorH);
    click(ToolbarButton::FirstKey);
    click(ToolbarButton::Undo);
    EXPECT_EQ(stores.skeleton.findBone(bone)->scaleX, 1);
    EXPECT_FALSE(stores.history.canUndo());
}

TEST_F(ToolbarTest, BackgroundLoadsThePickedImage) {
    QTemporaryDir dir;
    const QString path = dir.filePath("sky.png");
    QImage sky(4, 3, QImage::Format_RGB32);
    sky.fill(Qt::blue);
    ASSERT_TRUE(sky.save(path, "PNG"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Built from the file's own bytes: the picture must be stored as it is on disk and not encoded
    // anew.
    const std::string expected = "data:image/png;base64," + file.readAll().toBase64().toStdString();
    script->openAnswers.push_back({path.toStdString()});

    click(ToolbarButton::Background);
    // The desktop answers its dialogs later, so the picture is not there yet when the click
    // returns.
    ASSERT_TRUE(waitUntil([this] { return stores.editor.state().backgroundImage != nullptr; }));
    EXPECT_EQ(*stores.editor.state().backgroundImage, expected);
    ASSERT_EQ(script->opens.size(), 1u);
    EXPECT_EQ(script->opens[0].filters,
              (std::vector<FileFilter>{{"Images", {"png", "jpg", "jpeg", "webp", "gif", "svg"}}}));
    // Loading a picture is a single undo step, which the two undos at the end rely on.
    EXPECT_EQ(stores.history.state().past.size(), 1u);

    click(ToolbarButton::RemoveBackground);
    EXPECT_EQ(stores.editor.state().backgroundImage, nullptr);
    stores.history.undo();  // the removal is a step of its own
    ASSERT_NE(stores.editor.state().backgroundImage, nullptr);
    EXPECT_EQ(*stores.editor.state().backgroundImage, expected);
    // The second undo takes back the loading itself, so no background is left.
    stores.history.undo();
    EXPECT_EQ(stores.editor.state().backgroundImage, nullptr);
}

TEST_F(ToolbarTest, BackgroundFailureIsShownAndCancelIsNot) {
    const auto before = makeSharedText("data:image/png;base64,AAAA");
    stores.editor.setBackgroundImage(before);
    QTemporaryDir dir;
    script->openAnswers.push_back({});                                             // cancelled
    script->openAnswers.push_back({dir.filePath("missing.png").toStdString()});  // unreadable

    click(ToolbarButton::Background);
    // The recorded dialog is the only sign that the cancelled round has run, as a cancel changes
    // neither the stores nor the messages.
    ASSERT_TRUE(waitUntil([this] { return script->opens.size() == 1; }));
    // That no message comes cannot be waited for, so a wrong one gets a little time to appear.
    QTest::qWait(50);
    EXPECT_TRUE(script->messages.empty());

    click(ToolbarButton::Background);
    ASSERT_TRUE(waitUntil([this] { return !script->messages.empty(); }));
    ASSERT_EQ(script->messages.size(), 1u);
    EXPECT_EQ(script->messages[0].rfind("Failed to load background image: ", 0), 0u) << script->messages[0];
    EXPECT_NE(script->messages[0].find("missing.png"), std::string::npos) << script->messages[0];
    EXPECT_EQ(stores.editor.state().backgroundImage, before);
}

// A picture that does not decode is refused with the reason; the one there stays.
TEST_F(ToolbarTest, ABackgroundThatDoesNotDecodeKeepsThePreviousOne) {
    const auto before = makeSharedText("data:image/png;base64,AAAA");
    stores.editor.setBackgroundImage(before);
    QTemporaryDir dir;
    const QString path = dir.filePath("broken.png");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The name ends in .png but the content is plain text, so the refusal has to come from the
    // bytes and not from the extension.
    file.write("these bytes are not a picture");
    file.close();
    script->openAnswers.push_back({path.toStdString()});

    ::testing::internal::CaptureStderr();
    click(ToolbarButton::Background);
    ASSERT_TRUE(waitUntil([this] { return !script->messages.empty(); }));
    const std::string log = ::testing::internal::GetCapturedStderr();
    // The message names the file without its folder, then gives the reason. The log must hold the
    // same sentence.
    EXPECT_EQ(script->messages, (std::vector<std::string>{"Failed to load background image: broken.png: not a PNG, "
                                                          "JPEG, WebP, GIF or SVG image."}));
    EXPECT_NE(log.find("Failed to load background image: broken.png: not a PNG, JPEG, WebP, GIF or SVG image"),
              std::string::npos) << log;
    EXPECT_EQ(stores.editor.state().backgroundImage, before);
}

TEST_F(ToolbarTest, ExportActionsRunTheirFlows) {
    addBone();
    int videoRuns = 0;
    commands.action(Command::ExportVideo)->trigger();  // no video flow yet: nothing happens
    commands.setVideoExportFlow([&videoRuns] { ++videoRuns; });
    commands.action(Command::ExportVideo)->trigger();
    // One and not two: the trigger from before the flow was set is dropped, not kept for later.
    EXPECT_EQ(videoRuns, 1);

    commands.action(Command::ExportSpine)->trigger();
    // The package's settings come first; taken as they are, the save dialog follows.
    SpineExportDialog* settings = nullptr;
    // The flow opens the dialog itself, so it has to be looked for among the application's
    // windows. The visibility test leaves out one that is already closed.
    ASSERT_TRUE(waitUntil([&settings] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<SpineExportDialog*>(w); d && d->isVisible()) settings = d;
        return settings != nullptr;
    }));
    settings->accept();
    ASSERT_TRUE(waitUntil([this] { return script->saves.size() == 1; }));
    EXPECT_EQ(script->saves[0].defaultPath, "rigwell-project-export.zip");
    EXPECT_EQ(script->saves[0].filters, (std::vector<FileFilter>{{"ZIP Archive", {"zip"}}}));
    // Gives a second save dialog time to open, so that the count after it means something.
    QTest::qWait(50);
    EXPECT_EQ(script->saves.size(), 1u);
}

// The button and the action are one command: the action's state is the
// button's, and a click is a trigger.
TEST_F(ToolbarTest, ButtonsShareTheEditorsActions) {
    QAction* move = commands.action(Command::MoveTool);
    int triggers = 0;
    QObject::connect(move, &QAction::triggered, [&triggers] { ++triggers; });
    click(ToolbarButton::Move);
    EXPECT_EQ(triggers, 1);
    EXPECT_TRUE(move->isChecked());
    // The tools exclude each other: choosing Move takes the check mark from Pose.
    EXPECT_FALSE(commands.action(Command::PoseTool)->isChecked());

    commands.action(Command::RotateTool)->trigger();
    EXPECT_EQ(stores.editor.state().tool, Tool::Rotate);
    EXPECT_TRUE(button(ToolbarButton::Rotate)->isCurrent());
    EXPECT_FALSE(button(ToolbarButton::Move)->isCurrent());

    // Choosing the current mode again keeps it checked.
    click(ToolbarButton::Setup);
    // A checkable action that is not part of an exclusive choice would switch itself off at a
    // second trigger.
    EXPECT_TRUE(commands.action(Command::SetupMode)->isChecked());
    EXPECT_TRUE(button(ToolbarButton::Setup)->isCurrent());

    EXPECT_FALSE(commands.action(Command::Undo)->isEnabled());
    // createBone records an undo step, unlike the fixture's addBone, and this step is what enables
    // Undo.
    createBone(stores, Bone{});
    EXPECT_TRUE(commands.action(Command::Undo)->isEnabled());
    EXPECT_TRUE(button(ToolbarButton::Undo)->isEnabled());
    click(ToolbarButton::Undo);
    EXPECT_FALSE(commands.action(Command::Undo)->isEnabled());
    EXPECT_TRUE(commands.action(Command::Redo)->isEnabled());
    EXPECT_TRUE(button(ToolbarButton::Redo)->isEnabled());
}

// At every allowed window width each control is drawn whole: when the row
// does not fit, the right-most groups show their icons alone (the tooltip
// names them), nothing is squeezed or overlaps, and the mode switch keeps
// its minimum width.
TEST_F(ToolbarTest, EveryControlStaysWholeAtEveryWidth) {
    // Listed from left to right, which the loop needs: it carries the right edge of one button
    // over to the next to find overlaps.
    const ToolbarButton order[] = {
        ToolbarButton::Pose,    ToolbarButton::Bone,   ToolbarButton::Move,       ToolbarButton::Rotate,
        ToolbarButton::Scale,   ToolbarButton::MirrorH, ToolbarButton::MirrorV,   ToolbarButton::Undo,
        ToolbarButton::Redo,    ToolbarButton::Key,    ToolbarButton::Clear,      ToolbarButton::Loop,
        ToolbarButton::FirstKey, ToolbarButton::Background, ToolbarButton::RemoveBackground,
        ToolbarButton::Setup,   ToolbarButton::Animate,
    };
    // The widths go up to 2400 and then back to 1300, so labels have to come back when there is
    // room and give way again when it shrinks.
    struct Width {
        int px;
        bool allLabels;
    };
    // 1200 is the window's minimum width; the row with every label needs more than 1600.
    for (const Width& w : {Width{1200, false}, Width{1600, false}, Width{2400, true}, Width{1300, false}}) {
        toolbar->setFixedWidth(w.px);  // as the window's layout holds it; alone it would not go below its row
        window.resize(w.px, 48);
        // Lets the resize and layout events run, so the geometry read below belongs to the new
        // width.
        QApplication::processEvents();
        EXPECT_EQ(toolbar->width(), w.px);
        int right = 0;
        bool labelsSoFar = true;
        for (ToolbarButton which : order) {
            const AnimatedButton* b = button(which);
            const QRect r = b->geometry();
            const std::string at = std::to_string(w.px) + " px, " + b->text().toStdString();
            EXPECT_GE(r.width(), b->sizeHint().width()) << at;
            // Positions are mapped to the toolbar because the two mode buttons lie inside the mode
            // switch, and their own x counts from there.
            EXPECT_GE(b->mapTo(toolbar, QPoint(0, 0)).x(), right) << at;  // no overlap
            right = b->mapTo(toolbar, QPoint(r.width(), 0)).x();
            EXPECT_LE(right, toolbar->width()) << at;
            // Labels go from the right end first.
            if (!b->isLabelShown()) {
                EXPECT_FALSE(b->toolTip().isEmpty()) << at;
                labelsSoFar = false;
            } else {
                // Once one label is hidden, no button further right may show its own. The mode
                // buttons at the right end are the exception, as they keep their labels at every
                // tested width.
                EXPECT_TRUE(labelsSoFar || b->kind() == ButtonKind::Mode) << at;
            }
            if (w.allLabels) {
                EXPECT_TRUE(b->isLabelShown()) << at;
            }
        }
        for (ToolbarButton mode : {ToolbarButton::Setup, ToolbarButton::Animate}) {
            EXPECT_GE(button(mode)->width(), 84) << w.px;
            EXPECT_TRUE(button(mode)->isLabelShown()) << w.px;
        }
    }
}

// Shown as icons alone, Loop and 1st Key must still be told apart.
TEST_F(ToolbarTest, LoopAndFirstKeyHaveIconsOfTheirOwn) {
    stores.editor.selectBone(addBone());  // both enabled, drawn alike but for the icon
    toolbar->setFixedWidth(1200);
    window.resize(1200, 48);
    QApplication::processEvents();
    AnimatedButton* loop = button(ToolbarButton::Loop);
    AnimatedButton* firstKey = button(ToolbarButton::FirstKey);
    // These checks make the comparison below meaningful: a shown label, a disabled look or another
    // size would make the two images differ even with the same icon.
    ASSERT_FALSE(loop->isLabelShown());
    ASSERT_FALSE(firstKey->isLabelShown());
    ASSERT_TRUE(firstKey->isEnabled());
    ASSERT_EQ(loop->size(), firstKey->size());
    EXPECT_NE(loop->grab().toImage(), firstKey->grab().toImage());
}

}  // namespace
