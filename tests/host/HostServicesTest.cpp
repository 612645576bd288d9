/*
 * Runs a HostServices whose dialogs and desktop calls are scripted while its file reads and writes
 * hit real files in a temporary folder. A path has to come out of a dialog before the file calls
 * accept it, so most tests begin with pick(). Answers arrive through callbacks that run after the
 * request has returned, so the tests wait with waitUntil before they look at a result, the
 * desktop's log or the bytes on disk. The failure tests also check that the old file survives
 * untouched.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QTemporaryDir>
#include <csignal>
#include <stdexcept>
#include <sys/resource.h>

#include "host/HostServices.h"
#include "host/ScriptedHostTest.h"

namespace rigwell {
namespace {

using testing::waitUntil;
using testing::ScriptedDesktop;

class HostServicesTest : public testing::ScriptedHostTest {
protected:
    // Lets the open dialog hand out `p`, which makes it permitted.
    void pick(const std::string& p) {
        // The answer has to be queued before the dialog is requested: the scripted desktop takes
        // the front of its queue, and an empty queue counts as a cancel, which permits nothing.
        desktop->openAnswers.push_back({p});
        bool answered = false;
        host->openFileDialog({}, [&](Result<std::vector<std::string>> r) {
            ASSERT_TRUE(r.ok());
            answered = true;
        });
        // Waiting here keeps `answered` in scope until the callback has written to it, and lets
        // callers rely on the permission once pick() is back.
        ASSERT_TRUE(waitUntil([&] { return answered; }));
    }

    // Turns the callback into a plain return value. The optional stays empty until the answer is
    // in, which is what the wait looks for, so a failed read ends the wait just as a good one
    // does.
    Result<std::string> readText(const std::string& p) {
        std::optional<Result<std::string>> out;
        host->readTextFile(p, [&](Result<std::string> r) { out.emplace(std::move(r)); });
        EXPECT_TRUE(waitUntil([&] { return out.has_value(); }));
        return std::move(*out);
    }

    Result<void> writeText(const std::string& p, std::string text) {
        std::optional<Result<void>> out;
        host->writeTextFile(p, std::move(text), [&](Result<void> r) { out.emplace(std::move(r)); });
        EXPECT_TRUE(waitUntil([&] { return out.has_value(); }));
        return std::move(*out);
    }

};

TEST_F(HostServicesTest, RefusesEveryFileOperationOnAPathNeverPicked) {
    const std::string target = path("kept.json");
    putFile(target, "old content");

    // An unexpected success is recorded as "", which then fails the search for the path below, so
    // a single list serves for both outcomes.
    std::vector<std::string> errors;
    host->readFile(target, [&](Result<QByteArray> r) { errors.push_back(r.ok() ? "" : r.error()); });
    host->readTextFile(target, [&](Result<std::string> r) { errors.push_back(r.ok() ? "" : r.error()); });
    host->writeFile(target, "new", [&](Result<void> r) { errors.push_back(r.ok() ? "" : r.error()); });
    host->writeTextFile(target, "new", [&](Result<void> r) { errors.push_back(r.ok() ? "" : r.error()); });
    host->openPath(target, [&](Result<void> r) { errors.push_back(r.ok() ? "" : r.error()); });
    // The five requests are made without waiting in between; a count of five shows that a refusal
    // also calls back.
    ASSERT_TRUE(waitUntil([&] { return errors.size() == 5; }));

    for (const auto& error : errors) EXPECT_NE(error.find(target), std::string::npos) << error;
    // A refusal must come before any effect: the two writes left the bytes alone, and openPath
    // never reached the desktop's log.
    EXPECT_EQ(fileContent(target), "old content");
    EXPECT_TRUE(log.openedPaths.empty());
}

TEST_F(HostServicesTest, APathFromEitherDialogIsPermittedForTheRestOfTheRunButNoOther) {
    const std::string opened = path("opened.json");
    const std::string saved = path("saved.json");
    const std::string neighbour = dir.path().toStdString() + "/./opened.json";  // same file, other text
    pick(opened);
    desktop->saveAnswers.push_back(saved);
    std::optional<std::string> answer;
    host->saveFileDialog({"walk.json", {}}, [&](Result<std::optional<std::string>> r) { answer = r.value(); });
    // The scripted desktop calls `done` while saveFileDialog is still running, so the delay seen
    // here has to come from HostServices.
    EXPECT_FALSE(answer.has_value()) << "a dialog's answer arrives later, never inside the call";
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));

    EXPECT_EQ(*answer, saved);
    EXPECT_TRUE(host->isPathPermitted(opened));
    EXPECT_TRUE(host->isPathPermitted(saved));
    // Permission goes by the text of the path, not by the file it leads to: with "/./" in it the
    // path reaches the picked file and is still refused.
    EXPECT_FALSE(host->isPathPermitted(neighbour));
    EXPECT_TRUE(writeText(saved, "x").ok());
    EXPECT_FALSE(writeText(neighbour, "x").ok());
}

TEST_F(HostServicesTest, CancelledDialogsAnswerNoneAndPermitNothing) {
    std::optional<Result<std::vector<std::string>>> opened;
    std::optional<Result<std::optional<std::string>>> saved;
    host->openFileDialog({}, [&](auto r) { opened.emplace(std::move(r)); });
    host->saveFileDialog({}, [&](auto r) { saved.emplace(std::move(r)); });
    // This asks whether both callbacks have run, not whether a path was chosen. No answers were
    // queued, so both dialogs cancel, and a cancel counts as success: an empty list from one, an
    // empty optional from the other.
    ASSERT_TRUE(waitUntil([&] { return opened && saved; }));
    ASSERT_TRUE(opened->ok());
    EXPECT_TRUE(opened->value().empty());
    ASSERT_TRUE(saved->ok());
    EXPECT_FALSE(saved->value().has_value());
    // A cancel must not leave an empty path behind as a permitted one.
    EXPECT_FALSE(host->isPathPermitted(""));
}

TEST_F(HostServicesTest, ReadsTextAsUtf8WithoutByteOrderMarkAndWithReplacementCharacters) {
    struct Case {
        const char* name;
        QByteArray bytes;
        std::string text;
    };
    // Long enough to be checked in several pieces, with two-byte characters
    // across every piece boundary.
    QByteArray longText;
    for (int i = 0; i < 100000; ++i) longText += "\xC3\xA9";
    QByteArray longDamaged = longText;
    // The characters start at even offsets, so 131071 is the second byte of the one at 131070.
    // Writing through operator[] detaches the shared buffer, so longText stays whole.
    longDamaged[131071] = '\xFF';  // the second half of a character, deep inside
    std::string longDamagedText = longText.toStdString();
    // Both damaged bytes turn into a replacement character of their own: the C3 that lost its
    // partner and the FF. Two bytes become six, and the text on either side is unchanged.
    longDamagedText.replace(131070, 2, "\xEF\xBF\xBD\xEF\xBF\xBD");
    const Case cases[] = {
        {"long.json", longText, longText.toStdString()},
        {"long-damaged.json", longDamaged, longDamagedText},
        {"bom.json", QByteArray("\xEF\xBB\xBF{\"a\":1}"), "{\"a\":1}"},
        {"plain.json", QByteArray("caf\xC3\xA9 \xE2\x9C\x93"), "caf\xC3\xA9 \xE2\x9C\x93"},
        {"broken.json", QByteArray("a\xFFz"), "a\xEF\xBF\xBDz"},
        {"stray-continuation.json", QByteArray("\x80x"), "\xEF\xBF\xBDx"},
        {"only-bom.json", QByteArray("\xEF\xBB\xBF"), ""},
    };
    for (const auto& c : cases) {
        const std::string p = path(c.name);
        putFile(p, c.bytes);
        pick(p);
        auto text = readText(p);
        ASSERT_TRUE(text.ok()) << c.name << ": " << text.error();
        EXPECT_EQ(text.value(), c.text) << c.name;
    }
}

TEST_F(HostServicesTest, WritingTextOverALongerFileLeavesExactlyTheNewText) {
    const std::string p = path("project.json");
    // The old file is 10000 bytes and the new text 2, so a write that failed to cut the file would
    // leave 9998 bytes of "x" behind.
    putFile(p, QByteArray(10000, 'x'));
    pick(p);
    ASSERT_TRUE(writeText(p, "{}").ok());
    EXPECT_EQ(fileContent(p), "{}");

    std::optional<Result<QByteArray>> bytes;
    host->readFile(p, [&](Result<QByteArray> r) { bytes.emplace(std::move(r)); });
    ASSERT_TRUE(waitUntil([&] { return bytes.has_value(); }));
    ASSERT_TRUE(bytes->ok());
    EXPECT_EQ(bytes->value(), QByteArray("{}"));
}

// A full disk, made real with a file-size limit (which also binds root).
class FileSizeLimit {
public:
    // SIGXFSZ is ignored before the limit drops, because its default action ends the process; when
    // it is ignored, a write past the limit fails with an error instead. Only the soft limit is
    // lowered, so an unprivileged process can raise it again afterwards. The limit holds for the
    // whole process, whichever thread does the writing.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The limit goes back first and the handler second, so the low limit is never in force
    // together with the signal's default action.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit saved_{};
    void (*previousHandler_)(int) = nullptr;
};

TEST_F(HostServicesTest, AFailedWriteKeepsTheOldFileAndReportsTheError) {
    const std::string p = path("walk.json");
    putFile(p, "the old project");
    pick(p);
    // Starts as a success, so the ASSERT_FALSE below can pass only on the answer writeText gave.
    Result<void> written = Result<void>::success();
    {
        FileSizeLimit limit(4096);
        // 64 KiB against a limit of 4096 bytes fails part way. writeText waits for the answer, so
        // the write is over before the block ends and the limit is lifted.
        written = writeText(p, std::string(64 * 1024, 'n'));
    }
    ASSERT_FALSE(written.ok());
    EXPECT_NE(written.error().find(p), std::string::npos) << written.error();
    EXPECT_EQ(fileContent(p), "the old project");
    // Hidden files are listed too, since a name with a leading dot would not show in a plain
    // listing.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("walk.json")})
        << "no temporary file left behind";
}

TEST_F(HostServicesTest, TextPrintedWhileWritingArrivesWholeAndAFailingPrinterKeepsTheOldFile) {
    const std::string p = path("walk.json");
    putFile(p, "the old project");
    pick(p);
    // Waits for the answer before returning, so a producer may refer to the caller's locals, as
    // the second one below does with `expected`.
    const auto writeFrom = [&](HostServices::TextProducer produce) {
        std::optional<Result<void>> out;
        host->writeTextFileFrom(p, std::move(produce), [&](Result<void> r) { out.emplace(std::move(r)); });
        EXPECT_TRUE(waitUntil([&] { return out.has_value(); }));
        return std::move(*out);
    };

    const Result<void> failed = writeFrom([](const HostServices::TextPieces& write) {
        // 9 MiB are handed over before the throw, so the failure comes after output has begun. The
        // exception must end up as the error of the result, with its message kept, and must not
        // replace the old file.
        write(std::string(9 << 20, 'x'));
        throw std::runtime_error("out of memory while printing");
    });
    ASSERT_FALSE(failed.ok());
    EXPECT_NE(failed.error().find("out of memory while printing"), std::string::npos) << failed.error();
    EXPECT_EQ(fileContent(p), "the old project");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("walk.json")});

    // Many pieces, past the points where written parts are handed to the disk.
    std::string expected;
    // Each MiB has a letter of its own, from 'a' to 't', so a lost, repeated or swapped piece
    // changes the comparison.
    for (int i = 0; i < 20; ++i) expected += std::string(1 << 20, static_cast<char>('a' + i));
    ASSERT_TRUE(writeFrom([&](const HostServices::TextPieces& write) {
                    for (int i = 0; i < 20; ++i) write(std::string_view(expected).substr(std::size_t(i) << 20, 1 << 20));
                }).ok());
    EXPECT_EQ(fileContent(p), expected);
}

TEST_F(HostServicesTest, AMissingFileFailsWithAnError) {
    const std::string p = path("gone.json");
    // The scripted dialog hands out a path with no file behind it, so the permission check passes
    // and the error comes from the read itself.
    pick(p);
    auto text = readText(p);
    ASSERT_FALSE(text.ok());
    EXPECT_NE(text.error().find(p), std::string::npos);
}

TEST_F(HostServicesTest, FileRequestsAnswerInTheOrderTheyWereMade) {
    const std::string p = path("order.json");
    pick(p);
    std::vector<std::string> seen;
    for (int i = 0; i < 5; ++i) {
        // `i` is captured by value because the callback runs after the loop has moved on. Each
        // read must see the write asked for just before it: "r2" needs write 2 finished and write
        // 3 not yet begun.
        host->writeTextFile(p, std::to_string(i), [&seen, i](Result<void>) { seen.push_back("w" + std::to_string(i)); });
        host->readTextFile(p, [&seen](Result<std::string> r) { seen.push_back("r" + (r.ok() ? r.value() : "?")); });
    }
    EXPECT_TRUE(seen.empty());
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 10; }));
    EXPECT_EQ(seen, (std::vector<std::string>{"w0", "r0", "w1", "r1", "w2", "r2", "w3", "r3", "w4", "r4"}));
}

TEST_F(HostServicesTest, OpensOnlyPermittedPathsWithTheDesktop) {
    const std::string p = path("walk.json");
    pick(p);
    std::optional<Result<void>> first, second;
    host->openPath(p, [&](Result<void> r) { first.emplace(r); });
    // Flipped without waiting for the first answer. That the first call still succeeds shows the
    // desktop is asked inside openPath(), and only the callback comes later.
    desktop->openPathSucceeds = false;
    host->openPath(p, [&](Result<void> r) { second.emplace(r); });
    ASSERT_TRUE(waitUntil([&] { return first && second; }));
    EXPECT_TRUE(first->ok());
    EXPECT_FALSE(second->ok());
    EXPECT_EQ(log.openedPaths, (std::vector<std::string>{p, p}));
}

TEST_F(HostServicesTest, ShowMessageGoesToTheDesktop) {
    host->showMessage("Failed to save project. Check console for details.");
    // Checked without a wait, so the message has to reach the desktop within the call.
    EXPECT_EQ(log.messages, (std::vector<std::string>{"Failed to save project. Check console for details."}));
}

}  // namespace
}  // namespace rigwell
