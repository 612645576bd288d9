#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/DialogOptions.h"

namespace rigwell {

// The three answers to "save your changes before they are lost?".
enum class SaveChangesAnswer { Save, Discard, Cancel };

// The parts of the host that need the person or the desktop: the file
// dialogs, the message box and opening a file in its program. HostServices
// talks to the desktop only through this, so tests can script the answers
// while every file operation stays real.
class NativeDesktop {
public:
    virtual ~NativeDesktop() = default;

    // Each dialog calls `done` exactly once, later, from the event loop.
    // An empty list or none means the user cancelled.
    virtual void openFileDialog(const OpenDialogOptions& options,
                                std::function<void(std::vector<std::string> paths)> done) = 0;
    virtual void saveFileDialog(const SaveDialogOptions& options,
                                std::function<void(std::optional<std::string> path)> done) = 0;

    // One OK button; returns at once.
    virtual void showMessage(const std::string& text) = 0;

    // Asks `question` with the buttons Save, Discard and Cancel and calls
    // `done` exactly once with the choice. A desktop that cannot ask answers
    // Cancel, so that nothing is lost.
    virtual void askSaveChanges(const std::string& question, std::function<void(SaveChangesAnswer)> done) {
        (void)question;
        done(SaveChangesAnswer::Cancel);
    }

    // Asks a yes-or-no `question` and calls `done` exactly once with the
    // answer. A desktop that cannot ask answers no.
    virtual void askYesNo(const std::string& question, std::function<void(bool yes)> done) {
        (void)question;
        done(false);
    }

    // Asks the desktop to open the file with its associated program.
    // False when the desktop reports that it could not.
    virtual bool openPath(const std::string& path) = 0;
};

}  // namespace rigwell
