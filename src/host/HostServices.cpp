/*
 * Gates file requests by a set of permitted paths, runs the accepted ones on one worker thread and
 * posts each answer back to this object's thread. The set is filled by dialog answers and paths
 * the user chose, and is read and changed only on the calling side; the worker gets its own copy
 * of the path. With a single worker, a read asked for after a write to the same path sees that
 * write. Messages and the save question go straight to the desktop, past the queue.
 */
#include "host/HostServices.h"

#include <QFile>
#include <QPointer>

#include "host/PathFiles.h"

namespace rigwell {

namespace {

std::string refusal(const std::string& path) {
    return "Refused: " + path + " was not chosen in a file dialog during this run";
}

}  // namespace

HostServices::HostServices(std::unique_ptr<NativeDesktop> desktop, QObject* parent)
    : QObject(parent), desktop_(std::move(desktop)) {
    // One file thread: requests run, and answer, in the order they were made.
    fileThread_.setMaxThreadCount(1);
}

// The waiting and running requests still use this object to answer, so they must finish before its
// members go. Answers posted but not yet delivered are dropped with the object.
HostServices::~HostServices() { fileThread_.waitForDone(); }

void HostServices::setDesktop(std::unique_ptr<NativeDesktop> desktop) { desktop_ = std::move(desktop); }

template <class T>
void HostServices::answer(Completion<T> done, Result<T> result) {
    // The queued connection makes the call safe to issue from the file thread, and even on the UI
    // thread it keeps the completion from running inside the request that caused it.
    QMetaObject::invokeMethod(
        this,
        [done = std::move(done), result = std::move(result)]() mutable {
            // A completion may be empty: openPath defaults to one.
            if (done) done(std::move(result));
        },
        Qt::QueuedConnection);
}

template <class T, class Work>
void HostServices::runFileRequest(std::string path, Completion<T> done, Work work) {
    // Checked when the request is made, so permitting the path later does not rescue it. A refusal
    // never enters the file thread.
    if (!isPathPermitted(path)) {
        answer(std::move(done), Result<T>::failure(refusal(path)));
        return;
    }
    fileThread_.start([this, path = std::move(path), done = std::move(done), work = std::move(work)]() mutable {
        answer(std::move(done), work(path));
    });
}

void HostServices::permit(const std::string& path) {
    // A set, so choosing the same file twice changes nothing. The text is not normalised:
    // permitting /a/b.txt does not permit /a/./b.txt.
    if (!path.empty()) permittedPaths_.insert(path);
}

bool HostServices::isPathPermitted(const std::string& path) const { return permittedPaths_.count(path) > 0; }

void HostServices::openFileDialog(OpenDialogOptions options, Completion<std::vector<std::string>> done) {
    if (options.folder.empty()) options.folder = dialogFolder_;
    // The desktop keeps the callback until the user answers, which may be after this object is
    // gone; the answer is then dropped without calling the completion.
    QPointer<HostServices> self(this);
    desktop_->openFileDialog(options, [self, done = std::move(done)](std::vector<std::string> paths) mutable {
        if (!self) return;
        // Permitted before the editor sees the answer.
        for (const auto& path : paths) self->permit(path);
        self->answer(std::move(done), Result<std::vector<std::string>>::success(std::move(paths)));
    });
}

void HostServices::saveFileDialog(SaveDialogOptions options, Completion<std::optional<std::string>> done) {
    if (options.folder.empty()) options.folder = dialogFolder_;
    QPointer<HostServices> self(this);
    desktop_->saveFileDialog(options, [self, done = std::move(done)](std::optional<std::string> path) mutable {
        if (!self) return;
        // The chosen file need not exist yet; permitting it here is what lets the write that
        // follows through. A cancelled dialog permits nothing and still answers as a success,
        // holding no path.
        if (path) self->permit(*path);
        self->answer(std::move(done), Result<std::optional<std::string>>::success(std::move(path)));
    });
}

void HostServices::showMessage(const std::string& text) { desktop_->showMessage(text); }

void HostServices::askSaveChanges(const std::string& question, std::function<void(SaveChangesAnswer)> done) {
    // The desktop calls the answer directly, so it may run before this method returns, as
    // NativeDesktop's default Cancel does.
    desktop_->askSaveChanges(question, std::move(done));
}

void HostServices::readFile(std::string path, Completion<QByteArray> done) {
    runFileRequest(std::move(path), std::move(done), [](const std::string& p) { return readFileAt(p); });
}

void HostServices::readTextFile(std::string path, Completion<std::string> done) {
    runFileRequest(std::move(path), std::move(done), [](const std::string& p) { return readTextFileAt(p); });
}

void HostServices::writeFile(std::string path, QByteArray bytes, Completion<void> done) {
    // The whole array goes out as one piece, so binary and text writes share the same path check
    // and replacement steps.
    writeTextFileFrom(std::move(path),
                      [bytes = std::move(bytes)](const TextPieces& write) {
                          write(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
                      },
                      std::move(done));
}

void HostServices::writeTextFile(std::string path, std::string text, Completion<void> done) {
    // Shared, so handing the text to the file thread copies nothing.
    auto shared = std::make_shared<const std::string>(std::move(text));
    writeTextFileFrom(std::move(path), [shared](const TextPieces& write) { write(*shared); }, std::move(done));
}

void HostServices::writeTextFileFrom(std::string path, TextProducer produce, Completion<void> done) {
    // The request, and with it the replaced file, is let go after it answers.
    auto replaced = std::make_shared<QFile>();
    runFileRequest(std::move(path), std::move(done), [produce = std::move(produce), replaced](const std::string& p) {
        return writeTextFileAt(p, produce, replaced.get());
    });
}

void HostServices::openPath(std::string path, Completion<void> done) {
    if (!isPathPermitted(path)) {
        answer(std::move(done), Result<void>::failure(refusal(path)));
        return;
    }
    // Runs at once on the calling thread, not in turn with the file requests; only its answer
    // comes later.
    const bool opened = desktop_->openPath(path);
    answer(std::move(done), opened ? Result<void>::success()
                                   : Result<void>::failure("The desktop found no program to open " + path));
}

}  // namespace rigwell
