#pragma once

#include <QByteArray>
#include <QObject>
#include <QThreadPool>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host/DialogOptions.h"
#include "host/NativeDesktop.h"
#include "host/PathFiles.h"
#include "base/Result.h"

namespace rigwell {

// The native services the editor may call, and the permission rule over
// them. One instance lives for the whole run (it survives an editor reload),
// so the set of permitted paths does too.
//
// Every request answers through a Completion that runs later on the UI
// thread: the editor keeps processing events meanwhile. File reads and writes
// run one at a time, in the order they were asked for, on a worker thread, so
// their answers also arrive in that order.
//
// Path rule: no path is readable or writable at start-up; each path an open
// or save dialog answers becomes readable, writable and openable for the rest
// of the run, compared as the exact text the dialog gave. Anything else is
// refused with an error, and the file is not touched.
class HostServices : public QObject {
    Q_OBJECT
public:
    // The desktop answers the dialogs, shows messages and opens files: Qt's
    // widgets in the editor, the terminal in the command-line tool.
    explicit HostServices(std::unique_ptr<NativeDesktop> desktop, QObject* parent = nullptr);
    ~HostServices() override;

    // Swaps the desktop side (tests script the dialogs this way).
    void setDesktop(std::unique_ptr<NativeDesktop> desktop);

    // --- dialog ---
    // Answers the chosen paths; empty when the user cancelled.
    void openFileDialog(OpenDialogOptions options, Completion<std::vector<std::string>> done);
    // Where open and save dialogs start when their options name no folder:
    // the current project's folder, or empty for the desktop's choice.
    void setDialogFolder(std::string folder) { dialogFolder_ = std::move(folder); }
    const std::string& dialogFolder() const { return dialogFolder_; }
    // Answers the chosen path exactly as the dialog gave it, or none.
    void saveFileDialog(SaveDialogOptions options, Completion<std::optional<std::string>> done);
    // Not awaited; its own failure goes unnoticed.
    void showMessage(const std::string& text);
    // Save, Discard or Cancel; closing the box without a choice is Cancel.
    void askSaveChanges(const std::string& question, std::function<void(SaveChangesAnswer)> done);

    // --- fs ---
    void readFile(std::string path, Completion<QByteArray> done);
    // The content decoded as UTF-8: a leading byte-order mark dropped,
    // malformed sequences replaced by U+FFFD. Files over 2 GB are refused.
    void readTextFile(std::string path, Completion<std::string> done);
    // Create or replace, crash-safe: the new content goes to a temporary
    // file beside the target, is flushed and renamed over it. On failure
    // the old file stays exactly as it was.
    void writeFile(std::string path, QByteArray bytes, Completion<void> done);
    // The UTF-8 text, without a byte-order mark; otherwise as writeFile.
    void writeTextFile(std::string path, std::string text, Completion<void> done);
    // As writeTextFile, with the text printed on the file thread by `produce`,
    // piece by piece, while the earlier pieces are already on their way to
    // the disk. An exception from `produce` fails the write.
    using TextPieces = rigwell::TextPieces;
    using TextProducer = rigwell::TextProducer;
    void writeTextFileFrom(std::string path, TextProducer produce, Completion<void> done);

    // --- opener ---
    // Opens a permitted file with its associated desktop program.
    void openPath(std::string path, Completion<void> done = {});

    // Whether the path rule accepts the path.
    bool isPathPermitted(const std::string& path) const;
    // A path the user chose outside a dialog (named on the command line,
    // picked from the recent files) is permitted as a dialog's answer is.
    void permitChosenPath(const std::string& path) { permit(path); }

private:
    template <class T>
    void answer(Completion<T> done, Result<T> result);
    // Runs `work` on the file thread and answers on the UI thread.
    template <class T, class Work>
    void runFileRequest(std::string path, Completion<T> done, Work work);
    void permit(const std::string& path);

    std::unique_ptr<NativeDesktop> desktop_;
    std::set<std::string> permittedPaths_;
    std::string dialogFolder_;
    QThreadPool fileThread_;
};

}  // namespace rigwell
