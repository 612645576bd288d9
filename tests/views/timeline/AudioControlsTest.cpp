/*
 * Drives the timeline's audio controls with clicks, keys and slider values, then checks both the
 * widgets and the stores behind them. The import button runs importPreviewAudioFlow against a
 * scripted desktop: openAnswers holds the dialog's answers, while opens and messages record what
 * the flow asked and reported. The flow and its decode finish after the click returns, so an
 * answer is queued first and the outcome is then awaited. The undo history lives in the same
 * stores, which lets tests check how edits are grouped into steps.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QSlider>
#include <QTest>

#include "host/HostServices.h"
#include "model/Stores.h"
#include "model/TimelineEditing.h"
#include "support/DeferredScriptedDesktop.h"
#include "support/WaitUntil.h"
#include "views/timeline/AudioControls.h"
#include "app/ImportFlows.h"
#include "media/PreviewAudio.h"
#include "views/timeline/TimelineButton.h"
#include "views/timeline/TimelineNumberField.h"

namespace rigwell {
namespace {

using testing::DeferredScriptedDesktop;
using testing::DesktopScript;
using testing::waitUntil;

// With the variable unset the path starts at "/audio/", so the imports find no fixtures.
std::string fixture(const char* name) {
    return qEnvironmentVariable("RIGWELL_TEST_DATA").toStdString() + "/audio/" + name;
}

class AudioControlsTest : public ::testing::Test {
protected:
    // A child widget reports isVisible() only while its window is shown, so the visibility checks
    // in the tests depend on this.
    AudioControlsTest() {
        controls.resize(700, 30);
        controls.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&controls));
    }

    // Picks the file in the scripted dialog and waits for the import and its decode.
    void importFile(const std::string& path) {
        // Queued before the click, so that the dialog has its answer whenever it opens. A failed
        // ASSERT in this helper leaves only the helper; the calling test runs on.
        script->openAnswers.push_back({path});
        // Compared with the count before the click because a test may import more than once.
        const auto opens = script->opens.size();
        controls.importButton()->click();
        ASSERT_TRUE(waitUntil([&] { return script->opens.size() > opens; }));
        // A message ends the wait too, so a refused import doesn't run into the timeout. A name
        // already in the store, or a message left from earlier in the test, satisfies it at once:
        // a second import needs a differently named file.
        ASSERT_TRUE(waitUntil([&] {
            return stores.animation.state().audioName == baseNameOf(path) || !script->messages.empty();
        }));
        ASSERT_TRUE(waitUntil([&] { return !audio.isDecoding(); }));
    }
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path comes back.
    static std::string baseNameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

    // Declaration order matters: the later members are built from the earlier ones, and the
    // controls, whose callback uses stores and host, are destroyed first. The script is shared so
    // that tests can still reach it once the host owns the desktop.
    Stores stores;
    std::shared_ptr<DesktopScript> script = std::make_shared<DesktopScript>();
    HostServices host{std::make_unique<DeferredScriptedDesktop>(script)};
    PreviewAudio audio{stores};
    AudioControls controls{stores, audio, [this] { importPreviewAudioFlow(stores, host); }};
};

TEST_F(AudioControlsTest, WithoutAudioOnlyImportNameAndVolumeShow) {
    EXPECT_EQ(controls.nameLabel()->text(), "No audio");
    EXPECT_FALSE(controls.removeButton()->isEnabled());
    EXPECT_FALSE(controls.startField()->isVisible());
    EXPECT_FALSE(controls.lengthLabel()->isVisible());
    EXPECT_TRUE(controls.volumeSlider()->isVisible());
    EXPECT_EQ(controls.volumeSlider()->value(), 16);  // 0.8
    EXPECT_EQ(controls.importButton()->toolTip(), "Import preview audio");
    EXPECT_EQ(controls.removeButton()->toolTip(), "Remove preview audio");
    EXPECT_EQ(controls.volumeSlider()->toolTip(), "Preview audio volume");
}

TEST_F(AudioControlsTest, ImportShowsTheClipAndIsItsOwnUndoStep) {
    setPreviewAudioVolume(stores, 0.5);  // the change before the import
    importFile(fixture("tone.wav"));
    EXPECT_TRUE(script->messages.empty());
    ASSERT_EQ(script->opens.size(), 1u);
    ASSERT_EQ(script->opens[0].filters.size(), 1u);
    EXPECT_EQ(script->opens[0].filters[0].name, "Audio");
    EXPECT_EQ(script->opens[0].filters[0].extensions,
              (std::vector<std::string>{"mp3", "wav", "ogg", "m4a", "aac", "webm"}));
    ASSERT_NE(stores.animation.state().audioData, nullptr);
    // Searching back from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(stores.animation.state().audioData->rfind("data:audio/wav;base64,", 0), 0u);
    EXPECT_EQ(controls.nameLabel()->text(), "tone.wav");
    EXPECT_TRUE(controls.removeButton()->isEnabled());
    EXPECT_TRUE(controls.startField()->isVisible());
    EXPECT_EQ(controls.lengthLabel()->text(), "0.50s");

    // Undo takes the import back and only the import.
    const SharedText imported = stores.animation.state().audioData;
    stores.history.undo();
    EXPECT_EQ(stores.animation.state().audioData, nullptr);
    EXPECT_EQ(controls.nameLabel()->text(), "No audio");
    EXPECT_DOUBLE_EQ(stores.animation.state().audioVolume, 0.5);
    stores.history.redo();
    EXPECT_EQ(stores.animation.state().audioData, imported);
}

TEST_F(AudioControlsTest, ImportingAgainResetsTheStartAndKeepsTheVolume) {
    importFile(fixture("tone.wav"));
    stores.animation.setAudioOffsetFrames(12);
    // One slider step is 0.05 of volume: 7 gives 0.35, as 16 stands for 0.8.
    controls.volumeSlider()->setValue(7);
    EXPECT_DOUBLE_EQ(stores.animation.state().audioVolume, 0.35);
    importFile(fixture("tone.ogg"));
    EXPECT_EQ(stores.animation.state().audioName, "tone.ogg");
    EXPECT_EQ(stores.animation.state().audioOffsetFrames, 0);
    EXPECT_EQ(controls.startField()->text(), "0");
    EXPECT_DOUBLE_EQ(stores.animation.state().audioVolume, 0.35);
}

TEST_F(AudioControlsTest, AFailedOrCancelledImportKeepsTheAudioThere) {
    importFile(fixture("tone.wav"));
    const SharedText before = stores.animation.state().audioData;

    script->openAnswers.push_back({});  // cancelled
    // Clicked by hand, since a cancelled dialog yields neither a new name nor a message for
    // importFile to wait on. The second open is this one, after the import above.
    controls.importButton()->click();
    ASSERT_TRUE(waitUntil([&] { return script->opens.size() == 2; }));
    // No change is expected, so there is no condition to wait for; the pause gives a wrong message
    // time to appear.
    QTest::qWait(50);
    EXPECT_TRUE(script->messages.empty());

    ::testing::internal::CaptureStderr();
    script->openAnswers.push_back({fixture("missing.mp3")});
    controls.importButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !script->messages.empty(); }));
    const std::string log = ::testing::internal::GetCapturedStderr();
    // Only the log's first line is compared; without a line break, substr takes the whole log.
    EXPECT_EQ(script->messages.back(), log.substr(0, log.find('\n'))) << "the message says the logged reason";
    EXPECT_NE(log.find("Failed to load audio file:"), std::string::npos) << log;
    EXPECT_EQ(stores.animation.state().audioData, before);
    EXPECT_EQ(stores.animation.state().audioName, "tone.wav");
}

// A file that does not decode never replaces the track: the message says why,
// and the track keeps its start and volume.
TEST_F(AudioControlsTest, AFileThatDoesNotDecodeKeepsTheTrackItsStartAndVolume) {
    importFile(fixture("tone.wav"));
    stores.animation.setAudioOffsetFrames(12);
    stores.animation.setAudioVolume(0.35);
    const SharedText before = stores.animation.state().audioData;

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string noise = dir.filePath(QStringLiteral("noise.mp3")).toStdString();
    {
        // The inner scope closes the file, which flushes its bytes to disk before the import reads
        // it.
        QFile file(QString::fromStdString(noise));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QByteArray bytes(4096, '\0');
        // The same bytes on each run: 13, 151, 38 and so on. The remainder stays within 0..250, so
        // 0xFF, the first byte of an MPEG audio frame header, never occurs.
        for (int i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 7919 + 13) % 251);
        file.write(bytes);
    }
    ::testing::internal::CaptureStderr();
    importFile(noise);
    const std::string log = ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(script->messages.size(), 1u);
    // The message carries the decoder's reason, as the log does.
    const std::string& message = script->messages[0];
    // It names the file, and shows the reason rather than pointing at the log.
    const std::string prefix = "Failed to load audio file: noise.mp3: ", suffix = ".";
    // Keeps the unsigned subtraction for the reason's length below from wrapping round.
    ASSERT_GT(message.size(), prefix.size() + suffix.size()) << message;
    EXPECT_EQ(message.rfind(prefix, 0), 0u) << message;
    const std::string reason = message.substr(prefix.size(), message.size() - prefix.size() - suffix.size());
    EXPECT_NE(log.find("Failed to load audio file: noise.mp3: " + reason), std::string::npos) << log;
    EXPECT_EQ(message.find("console"), std::string::npos) << message;
    EXPECT_EQ(stores.animation.state().audioData, before);
    EXPECT_EQ(stores.animation.state().audioName, "tone.wav");
    EXPECT_EQ(stores.animation.state().audioOffsetFrames, 12);
    EXPECT_DOUBLE_EQ(stores.animation.state().audioVolume, 0.35);
    EXPECT_EQ(controls.lengthLabel()->text(), "0.50s");
}

TEST_F(AudioControlsTest, TheStartFieldStoresWhatIsTypedAndStepsWithinTheDuration) {
    importFile(fixture("tone.wav"));
    TimelineNumberField* start = controls.startField();
    // Focus and a full selection make the typed digits replace the field's text instead of adding
    // to it.
    start->setFocus();
    start->selectAll();
    QTest::keyClicks(start, "75");
    EXPECT_EQ(stores.animation.state().audioOffsetFrames, 75);  // above the duration of 60, still stored
    QTest::keyClick(start, Qt::Key_Up);
    EXPECT_EQ(stores.animation.state().audioOffsetFrames, 60);  // the arrows stay within 0..duration
    start->selectAll();
    // Text that is no number is stored as 0, which also puts the field at the lower limit for the
    // Down key.
    QTest::keyClicks(start, "x");
    EXPECT_EQ(stores.animation.state().audioOffsetFrames, 0);
    QTest::keyClick(start, Qt::Key_Down);
    EXPECT_EQ(stores.animation.state().audioOffsetFrames, 0);
    // The import, then every change of the start field merged into one.
    EXPECT_EQ(stores.history.state().past.size(), 2u);

    controls.removeButton()->click();
    EXPECT_EQ(stores.animation.state().audioData, nullptr);
    EXPECT_FALSE(controls.startField()->isVisible());
    EXPECT_EQ(stores.history.state().past.size(), 3u);
    stores.history.undo();  // the removal alone
    EXPECT_NE(stores.animation.state().audioData, nullptr);
    EXPECT_EQ(stores.history.state().past.size(), 2u);
}

TEST_F(AudioControlsTest, TheRemoveButtonTurnsRedUnderThePointer) {
    TimelineButton* remove = controls.removeButton();
    // Sent directly, so the result doesn't depend on where the real pointer is. sendEvent delivers
    // at once and doesn't take ownership, so the same event serves again after the import.
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(remove, &enter);
    QTest::qWait(50);
    EXPECT_EQ(remove->hoverProgress(), 0.0);  // disabled: no hover change

    // The import enables the button, so the same event now starts the hover change.
    importFile(fixture("tone.wav"));
    QCoreApplication::sendEvent(remove, &enter);
    // The colours are read only once the hover change has run to its end.
    ASSERT_TRUE(waitUntil([&] { return remove->hoverProgress() == 1.0; }));
    EXPECT_EQ(remove->shownBorder().name(), "#fb2c36");
    EXPECT_EQ(remove->shownBackground().name(), "#fb2c36");
}

}  // namespace
}  // namespace rigwell
