/*
 * Stands in for the native dialogs and lets a test steer them through a DesktopScript that both
 * sides share. A dialog call records its request, takes the front answer from its own queue, or a
 * default when that queue is empty, and posts the callback through a zero timer. No callback runs
 * before the dialog call has returned, so a test must turn the event loop, for instance with
 * waitUntil, before it checks the outcome. Messages and opened paths are recorded at once and need
 * no event loop.
 */
#pragma once

#include <QCoreApplication>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/NativeDesktop.h"
#include "support/WaitUntil.h"

namespace rigwell::testing {

// The person at the dialogs, scripted: answers are queued in advance and
// every request is recorded; dialogs answer later on the event loop, as real
// ones do. File operations behind it stay real.
struct DesktopScript {
    std::deque<std::vector<std::string>> openAnswers;     // empty list = cancel
    std::deque<std::optional<std::string>> saveAnswers;  // none = cancel
    std::deque<SaveChangesAnswer> saveChangesAnswers;    // none queued = cancel
    std::deque<bool> yesNoAnswers;                        // none queued = no
    // Shared by askSaveChanges and askYesNo, in the order they were asked.
    std::vector<std::string> questions;
    std::vector<OpenDialogOptions> opens;
    std::vector<SaveDialogOptions> saves;
    std::vector<std::string> messages;
    std::vector<std::string> openedPaths;
    // A setting rather than a queue: it holds for each call until the test changes it.
    bool openPathSucceeds = true;  // false: the desktop has no program for the file
};

class DeferredScriptedDesktop : public NativeDesktop {
public:
    // The script must not be null, since the methods dereference it unchecked.
    explicit DeferredScriptedDesktop(std::shared_ptr<DesktopScript> script) : script_(std::move(script)) {}

    void openFileDialog(const OpenDialogOptions& options,
                        std::function<void(std::vector<std::string>)> done) override {
        script_->opens.push_back(options);
        // With {"a"} and {} queued, the first call yields "a", the second an empty list, and a
        // third also an empty list because the queue has run out.
        std::vector<std::string> answer;
        if (!script_->openAnswers.empty()) {
            answer = script_->openAnswers.front();
            script_->openAnswers.pop_front();
        }
        // The lambda owns the callback and the answer and does not capture this, so it can still
        // fire after the desktop is destroyed.
        QTimer::singleShot(0, qApp, [done = std::move(done), answer] { done(answer); });
    }

    void saveFileDialog(const SaveDialogOptions& options,
                        std::function<void(std::optional<std::string>)> done) override {
        script_->saves.push_back(options);
        std::optional<std::string> answer;
        if (!script_->saveAnswers.empty()) {
            answer = script_->saveAnswers.front();
            script_->saveAnswers.pop_front();
        }
        QTimer::singleShot(0, qApp, [done = std::move(done), answer] { done(answer); });
    }

    void showMessage(const std::string& text) override { script_->messages.push_back(text); }

    void askSaveChanges(const std::string& question, std::function<void(SaveChangesAnswer)> done) override {
        script_->questions.push_back(question);
        SaveChangesAnswer answer = SaveChangesAnswer::Cancel;
        if (!script_->saveChangesAnswers.empty()) {
            answer = script_->saveChangesAnswers.front();
            script_->saveChangesAnswers.pop_front();
        }
        QTimer::singleShot(0, qApp, [done = std::move(done), answer] { done(answer); });
    }

    void askYesNo(const std::string& question, std::function<void(bool)> done) override {
        script_->questions.push_back(question);
        bool answer = false;
        if (!script_->yesNoAnswers.empty()) {
            answer = script_->yesNoAnswers.front();
            script_->yesNoAnswers.pop_front();
        }
        QTimer::singleShot(0, qApp, [done = std::move(done), answer] { done(answer); });
    }

    bool openPath(const std::string& path) override {
        // Recorded even when the call goes on to report failure.
        script_->openedPaths.push_back(path);
        return script_->openPathSucceeds;
    }

private:
    std::shared_ptr<DesktopScript> script_;
};

}  // namespace rigwell::testing
