/*
 * Answers the file dialogs with the paths given at construction and posts each answer to the event
 * loop, so it arrives only once that loop runs.
 */
#include "cli/CommandLineDesktop.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <cstdio>

namespace rigwell {

namespace {
// Dialog answers arrive later from the event loop, as the real dialogs' do.
void later(std::function<void()> work) {
    // The application object is the receiver, so it must exist before a dialog is opened.
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
}
}  // namespace

void CommandLineDesktop::openFileDialog(const OpenDialogOptions&,
                                        std::function<void(std::vector<std::string> paths)> done) {
    std::vector<std::string> paths;
    if (openAnswer_) paths.push_back(*openAnswer_);
    later([done = std::move(done), paths = std::move(paths)]() mutable { done(std::move(paths)); });
}

void CommandLineDesktop::saveFileDialog(const SaveDialogOptions&,
                                        std::function<void(std::optional<std::string> path)> done) {
    // Copied from the member rather than moved, so a second save dialog gets the same answer.
    later([done = std::move(done), path = saveAnswer_]() mutable { done(std::move(path)); });
}

void CommandLineDesktop::showMessage(const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
}

bool CommandLineDesktop::openPath(const std::string&) { return false; }

}  // namespace rigwell
