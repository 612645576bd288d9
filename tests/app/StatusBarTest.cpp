/*
 * Checks what the status bar shows and does as the project path, its messages and its width
 * change. The fixture puts a real bar in an exposed window, since the checks depend on actual
 * visibility and geometry. Tests change the stores or the bar, then read back the visible texts in
 * order: version, project, the Open File button or a message, then the hints. Opening a file also
 * runs through the host, which records the outcome in the shared script.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <algorithm>
#include <QMainWindow>
#include <QTest>

#include "base/Version.h"
#include "host/HostServices.h"
#include "host/widgets/QtDesktop.h"
#include "model/Stores.h"
#include "views/widgets/AnimatedButton.h"
#include "app/StatusBar.h"
#include "support/DeferredScriptedDesktop.h"

namespace {

using namespace rigwell;
using rigwell::testing::DesktopScript;
using rigwell::testing::DeferredScriptedDesktop;
using rigwell::testing::waitUntil;

const QString kVersionText = QStringLiteral("Rigwell v") + QString::fromLatin1(rigwell::kRigwellVersion);

// The order matters: the width test expects the visible hints to be a prefix of this list.
const QStringList kHints{
    "Bone tool: click to create", "RMB pan", "Scroll zoom", "Del delete", "K keyframe", "Space play/pause",
    "W/E setup/animate", "Q/B/M/R/S tools",
};

class StatusBarTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so the stores and the host exist before the bar that
    // is given them. The window then takes ownership of the bar.
    StatusBarTest()
        : script(std::make_shared<DesktopScript>()),
          host(std::make_unique<DeferredScriptedDesktop>(script)),
          bar(new StatusBar(stores, host)) {
        window.setCentralWidget(bar);
        window.resize(1600, 22);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // Members are destroyed in reverse order, so a bar left to the window would outlive the stores
    // and the host it was given. Taking it back and deleting it here avoids that.
    ~StatusBarTest() override { delete window.takeCentralWidget(); }

    int visibleSeparators() const {
        int count = 0;
        for (const QLabel* label : bar->findChildren<QLabel*>())
            if (label->text() == "|" && label->isVisible()) ++count;
        return count;
    }

    std::shared_ptr<DesktopScript> script;
    QMainWindow window;
    Stores stores;
    HostServices host{std::make_unique<QtDesktop>(nullptr)};
    StatusBar* bar;
};

TEST_F(StatusBarTest, WithoutAProjectPathShowsUntitledAndNoOpenButton) {
    EXPECT_EQ(bar->visibleTexts(), QStringList({kVersionText, "Project: Untitled"}) + kHints);
    EXPECT_FALSE(bar->openFileButton()->isVisible());
    // Version, project and eight hints make ten items with nine separators between them; the Open
    // File button adds one more of each in the next test.
    EXPECT_EQ(visibleSeparators(), 9);
}

TEST_F(StatusBarTest, FollowsTheProjectPathAndOpensTheFile) {
    // The path must have come from a dialog before the host lets it be opened.
    const std::string path = "C:\\anim\\walk.json";
    script->saveAnswers.push_back(path);
    bool answered = false;
    host.saveFileDialog({"walk.json", {}}, [&answered](Result<std::optional<std::string>>) { answered = true; });
    ASSERT_TRUE(waitUntil([&] { return answered; }));

    stores.editor.setCurrentProjectPath(path);
    EXPECT_EQ(bar->visibleTexts(), QStringList({kVersionText, "Project: walk.json", "Open File"}) + kHints);
    EXPECT_TRUE(bar->openFileButton()->isVisible());
    // The label shows only the file name, so the tooltip is where the full path can be read.
    EXPECT_EQ(bar->openFileButton()->toolTip(), QString::fromStdString(path));
    EXPECT_EQ(visibleSeparators(), 10);

    QTest::mouseClick(bar->openFileButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !script->openedPaths.empty(); }));
    EXPECT_EQ(script->openedPaths, std::vector<std::string>{path});
    EXPECT_TRUE(script->messages.empty());
}

TEST_F(StatusBarTest, AFileTheDesktopCannotOpenIsReportedWithTheReason) {
    const std::string path = "/anim/walk.json";
    script->saveAnswers.push_back(path);
    bool answered = false;
    host.saveFileDialog({"walk.json", {}}, [&answered](Result<std::optional<std::string>>) { answered = true; });
    ASSERT_TRUE(waitUntil([&] { return answered; }));
    stores.editor.setCurrentProjectPath(path);
    script->openPathSucceeds = false;

    QTest::mouseClick(bar->openFileButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !script->messages.empty(); }));
    EXPECT_EQ(script->messages,
              std::vector<std::string>{"Could not open the file: The desktop found no program to open " + path});
}

TEST_F(StatusBarTest, AMessageShowsBesideTheProjectAndNarrowsTheHints) {
    // This counts the version and project texts as well as the hints. The message adds one text,
    // so at most one more can be visible afterwards, and fewer if hints had to make room.
    const int hintsBefore = static_cast<int>(bar->visibleTexts().size());
    bar->showMessage("Video written to /home/ana/walk-animation.webm");
    const QStringList texts = bar->visibleTexts();
    ASSERT_GE(texts.size(), 3);
    EXPECT_EQ(texts.at(2), "Video written to /home/ana/walk-animation.webm");
    EXPECT_LE(texts.size(), hintsBefore + 1);
    bar->showMessage("GIF not written");
    // The new message takes the place of the old one at index 2 and does not queue behind it.
    EXPECT_EQ(bar->visibleTexts().at(2), "GIF not written");
}

TEST_F(StatusBarTest, ShowsFileNamesAsTextNotMarkup) {
    // A QLabel left to detect the format itself can take text with tags as rich text.
    stores.editor.setCurrentProjectPath(std::string("/tmp/<i>x & y.json"));
    EXPECT_EQ(bar->visibleTexts().at(1), "Project: <i>x & y.json");
}

// A narrow window drops whole hints from the right end, with their
// separators, instead of cutting any item mid-word.
TEST_F(StatusBarTest, NarrowWidthsDropWholeHintsFromTheRight) {
    stores.editor.setCurrentProjectPath("C:\\anim\\a-rather-long-project-name.json");
    // The widths shrink and then grow, so hints that were dropped also have to come back.
    for (int px : {1200, 900, 1600, 2400}) {
        bar->setFixedWidth(px);  // the window alone cannot go below the labels' own minimum here
        window.resize(px, 22);
        QApplication::processEvents();
        EXPECT_EQ(bar->width(), px);
        const QStringList texts = bar->visibleTexts();
        ASSERT_GE(texts.size(), 3) << px;
        EXPECT_EQ(texts.mid(0, 3), QStringList({kVersionText, "Project: a-rather-long-project-name.json", "Open File"}))
            << px;
        const QStringList hints = texts.mid(3);
        EXPECT_EQ(hints, kHints.mid(0, hints.size())) << px;  // a prefix: dropped from the right
        if (px == 2400) {
            EXPECT_EQ(hints, kHints);
        }
        if (px == 1200) {
            EXPECT_LT(hints.size(), kHints.size());
        }
        // Separators go with their hints: n visible items leave n - 1 separators, with none
        // trailing at the end.
        EXPECT_EQ(visibleSeparators(), texts.size() - 1) << px;
        int right = 0;
        for (const QWidget* item : bar->findChildren<QWidget*>()) {
            // Only direct children count, because the geometry of a nested widget is relative to
            // its own parent and not to the bar.
            if (!item->isVisible() || item->parentWidget() != bar) continue;
            EXPECT_GE(item->width(), item->sizeHint().width()) << px;  // nothing cut
            EXPECT_LE(item->geometry().right(), bar->width()) << px;
            right = std::max(right, item->geometry().right());
        }
        // Keeps a margin at the right end: in a bar 1200 wide, no item may reach past x = 1188.
        EXPECT_LE(right, bar->width() - 12) << px;
    }
}

}  // namespace
