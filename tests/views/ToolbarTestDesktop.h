/*
 * Plays the user at the file dialogs for the toolbar tests and offers a wait for what follows. The
 * test and ScriptedDesktop share one DesktopScript, in which requests are recorded and from which
 * answers are taken in order. Callbacks run from the event loop, not inside the request, so a test
 * has to use waitUntil or run the loop itself before checking the outcome.
 */
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/NativeDesktop.h"

namespace rigwell::testing {

// The person at the dialogs, scripted: answers are queued in advance and
// every request is recorded. File operations behind it stay real.
struct DesktopScript {
    std::deque<std::vector<std::string>> openAnswers;     // empty list = cancel
    std::deque<std::optional<std::string>> saveAnswers;  // none = cancel
    std::vector<OpenDialogOptions> opens;
    std::vector<SaveDialogOptions> saves;
    std::vector<std::string> messages;
    std::vector<std::string> openedPaths;
};

class ScriptedDesktop : public NativeDesktop {
public:
    explicit ScriptedDesktop(std::shared_ptr<DesktopScript> script) : script_(std::move(script)) {}

    void openFileDialog(const OpenDialogOptions& options,
                        std::function<void(std::vector<std::string>)> done) override {
        script_->opens.push_back(options);
        std::vector<std::string> answer;
        // An exhausted queue is no error: the empty answer counts as a cancel.
        if (!script_->openAnswers.empty()) {
            answer = script_->openAnswers.front();
            script_->openAnswers.pop_front();
        }
        // The callback and the chosen answer are kept in the timer's lambda, so neither depends on
        // the caller's arguments once this returns.
        QTimer::singleShot(0, qApp, [done = std::move(done), answer] { done(answer); });
    }

    void saveFileDialog(const SaveDialogOptions& options,
                        std::function<void(std::optional<std::string>)> done) override {
        script_->saves.push_back(options);
        std::optional<std::string> answer;
        // A queued none and an empty queue both give the callback no path.
        if (!script_->saveAnswers.empty()) {
            answer = script_->saveAnswers.front();
            script_->saveAnswers.pop_front();
        }
        QTimer::singleShot(0, qApp, [done = std::move(done), answer] { done(answer); });
    }

    void showMessage(const std::string& text) override { script_->messages.push_back(text); }

    bool openPath(const std::string& path) override {
        script_->openedPaths.push_back(path);
        // Reports success for any path; nothing is opened, the test reads the path from the
        // script.
        return true;
    }

private:
    std::shared_ptr<DesktopScript> script_;
};

// Runs the event loop until the condition holds or two seconds have passed.
inline bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 2000) {
    QElapsedTimer clock;
    clock.start();
    // The condition is tested before the clock, so one that already holds returns without running
    // the loop, and one that comes true during the last wait still counts.
    while (!condition()) {
        if (clock.elapsed() > timeoutMs) return false;
        QTest::qWait(5);
    }
    return true;
}

}  // namespace rigwell::testing
