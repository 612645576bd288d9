#pragma once

#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QTimer>
#include <cstdint>
#include <optional>
#include <string>

#include "model/Store.h"

namespace rigwell {

struct Stores;

// A recovery copy left by a run that did not end cleanly.
struct RecoveryCopy {
    QString path;                       // the copy itself
    std::optional<std::string> source;  // the project it is a changed version of, none if never saved
};

// Keeps unsaved work safe. While the document has unsaved changes, a copy is
// written every interval to the user's data folder (replacing the previous
// one atomically, on a worker thread); it is removed when the document is
// clean again (saved, opened, undone to the clean point) and when the editor
// closes cleanly. A crash or a killed process leaves it for the next start.
// The copies, the backups and their folders are the user's alone (files
// 0600, folders 0700).
class Autosave : public QObject {
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 30'000;
    static constexpr int kBackupsPerProject = 5;

    explicit Autosave(Stores& stores, QObject* parent = nullptr);
    // Waits for writes under way, then removes the copy (a clean close).
    ~Autosave() override;

    void setInterval(int ms) { timer_.setInterval(ms); }
    // Writes the copy now if there are unsaved changes, as the timer would.
    void writeNow();
    // Blocks until the copies and removals asked for so far are done.
    void waitForWrites();

    // Where the copy goes (with the path of the project it came from beside
    // it), and what a previous run left.
    static QString recoveryFolder();
    static QString recoveryCopyPath();
    static QString recoverySourcePath();
    static std::optional<RecoveryCopy> leftover();
    static void discardLeftover();

    // Keeps the file's current content in the backups folder before a save
    // replaces it, dropping all but the newest kBackupsPerProject of it.
    static void backUpBeforeSave(const QString& projectPath);
    static QString backupFolderFor(const QString& projectPath);

private:
    void removeCopy();

    Stores& stores_;
    QTimer timer_;
    QThreadPool writer_;  // one thread: writes and removals keep their order
    std::uint64_t writtenGeneration_ = 0;
    bool copyExists_ = false;
    Subscription changesSubscription_;
};

}  // namespace rigwell
