#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/NativeDesktop.h"
#include "support/WaitUntil.h"

namespace rigwell::testing {

// A desktop whose dialogs answer what the test queued, and which records
// what it was asked. File operations behind HostServices stay real.
class ScriptedDesktop : public NativeDesktop {
public:
    struct Log {
        std::vector<OpenDialogOptions> openDialogs;
        std::vector<SaveDialogOptions> saveDialogs;
        std::vector<std::string> messages;
        std::vector<std::string> openedPaths;
        std::vector<std::string> questions;
    };

    // The log outlives the desktop (HostServices owns the desktop).
    explicit ScriptedDesktop(Log& log) : log_(log) {}

    // Each dialog takes the next queued answer; with none queued it cancels.
    std::deque<std::vector<std::string>> openAnswers;
    std::deque<std::optional<std::string>> saveAnswers;
    bool openPathSucceeds = true;
    // Each "save changes?" question takes the next queued answer; with none queued it cancels.
    std::deque<SaveChangesAnswer> saveChangesAnswers;

    void openFileDialog(const OpenDialogOptions& options, std::function<void(std::vector<std::string>)> done) override {
        log_.openDialogs.push_back(options);
        std::vector<std::string> paths;
        if (!openAnswers.empty()) {
            paths = std::move(openAnswers.front());
            openAnswers.pop_front();
        }
        done(std::move(paths));
    }

    void saveFileDialog(const SaveDialogOptions& options, std::function<void(std::optional<std::string>)> done) override {
        log_.saveDialogs.push_back(options);
        std::optional<std::string> path;
        if (!saveAnswers.empty()) {
            path = std::move(saveAnswers.front());
            saveAnswers.pop_front();
        }
        done(std::move(path));
    }

    void showMessage(const std::string& text) override { log_.messages.push_back(text); }

    void askSaveChanges(const std::string& question, std::function<void(SaveChangesAnswer)> done) override {
        log_.questions.push_back(question);
        SaveChangesAnswer answer = SaveChangesAnswer::Cancel;
        if (!saveChangesAnswers.empty()) {
            answer = saveChangesAnswers.front();
            saveChangesAnswers.pop_front();
        }
        done(answer);
    }

    bool openPath(const std::string& path) override {
        log_.openedPaths.push_back(path);
        return openPathSucceeds;
    }

private:
    Log& log_;
};

}  // namespace rigwell::testing
