/*
 * Runs the file dialogs, and the reads and writes that follow them, as chains of callbacks on the
 * host that end in the caller's `done`. A single pick asks for a path, then reads it as text or as
 * a data URL; several images are read one after another from a shared list. Saving text either
 * writes straight away or asks for a target first, while saving bytes asks each time. A cancelled
 * dialog counts as a success without a file, and a host error is passed on. The host is kept by
 * address across these steps, so it must outlive them.
 */
#include "app/FileDialogs.h"

#include <memory>

#include "host/HostServices.h"
#include "io/PathRules.h"

namespace rigwell {

namespace {

using PickAnswer = Result<std::optional<PickedFile>>;
using SaveAnswer = Result<std::optional<std::string>>;

// Steps 1 and 2 of every pick: one file from the open dialog, or none.
void pickPath(HostServices& host, std::vector<FileFilter> filters,
              std::function<void(std::string path)> then, Completion<std::optional<PickedFile>> done) {
    OpenDialogOptions options;
    options.multiple = false;
    options.directory = false;
    options.filters = std::move(filters);
    // Either `done` is called here, with an error or with none, or `then` takes over and has to
    // answer itself. An empty list is how a cancelled dialog shows.
    host.openFileDialog(std::move(options), [then = std::move(then), done = std::move(done)](auto answer) mutable {
        if (!answer) return done(PickAnswer::failure(answer.error()));
        if (answer.value().empty()) return done(PickAnswer::success(std::nullopt));
        then(std::move(answer.value().front()));
    });
}

void pickAsDataUrl(HostServices& host, std::vector<FileFilter> filters, Completion<std::optional<PickedFile>> done) {
    auto* hostPtr = &host;
    // `done` is copied into this step and also given to pickPath, because either may be the one to
    // end the pick: pickPath on an error or a cancel, this step after the read.
    auto then = [hostPtr, done](std::string path) mutable {
        hostPtr->readFile(path, [path, done = std::move(done)](Result<QByteArray> bytes) mutable {
            if (!bytes) return done(PickAnswer::failure(bytes.error()));
            PickedFile picked;
            picked.name = baseName(path);
            picked.dataUrl = makeSharedText(bytesToDataUrl(bytes.value(), mimeTypeForPath(path)));
            // Moved last: the name and the MIME type above are both worked out from the path.
            picked.path = std::move(path);
            done(PickAnswer::success(std::move(picked)));
        });
    };
    pickPath(host, std::move(filters), std::move(then), done);
}

}  // namespace

// Extensions are written without the dot. `webm` is in both the audio and the video list, so such
// a file can be picked as a sound too.
FileFilter projectFileFilter() { return {"Rigwell Project", {"json"}}; }
FileFilter imagesFileFilter() { return {"Images", {"png", "jpg", "jpeg", "webp", "gif", "svg"}}; }
FileFilter audioFileFilter() { return {"Audio", {"mp3", "wav", "ogg", "m4a", "aac", "webm"}}; }
FileFilter zipFileFilter() { return {"ZIP Archive", {"zip"}}; }
FileFilter webmFileFilter() { return {"WebM Video", {"webm"}}; }
FileFilter gifFileFilter() { return {"GIF Animation", {"gif"}}; }

void pickTextFile(HostServices& host, std::vector<FileFilter> filters, Completion<std::optional<PickedFile>> done) {
    auto* hostPtr = &host;
    auto then = [hostPtr, done](std::string path) mutable {
        hostPtr->readTextFile(path, [path, done = std::move(done)](Result<std::string> text) mutable {
            if (!text) return done(PickAnswer::failure(text.error()));
            PickedFile picked;
            picked.name = baseName(path);
            picked.path = std::move(path);
            picked.text = std::move(text).value();
            done(PickAnswer::success(std::move(picked)));
        });
    };
    pickPath(host, std::move(filters), std::move(then), done);
}

void pickImageFile(HostServices& host, std::vector<FileFilter> filters, Completion<std::optional<PickedFile>> done) {
    pickAsDataUrl(host, std::move(filters), std::move(done));
}

namespace {

// Reads the files from `next` on into `read`, one after another.
void readEach(HostServices& host, std::shared_ptr<std::vector<std::string>> paths, std::size_t next,
              std::shared_ptr<std::vector<PickedFile>> read, Completion<std::vector<PickedFile>> done) {
    using Answer = Result<std::vector<PickedFile>>;
    // With three paths this runs for `next` 0, 1, 2 and 3, and the last run answers. An empty
    // list, from a cancelled dialog, answers at once with no files.
    if (next == paths->size()) return done(Answer::success(std::move(*read)));
    const std::string path = (*paths)[next];
    auto* hostPtr = &host;
    host.readFile(path, [hostPtr, paths, next, read, path, done = std::move(done)](Result<QByteArray> bytes) mutable {
        if (!bytes) return done(Answer::failure(bytes.error()));
        PickedFile picked;
        picked.name = baseName(path);
        picked.dataUrl = makeSharedText(bytesToDataUrl(bytes.value(), mimeTypeForPath(path)));
        picked.path = path;
        read->push_back(std::move(picked));
        // The next read starts after this one has been stored, so the results keep the order of
        // the paths; a failure above ends the chain and drops what was read.
        readEach(*hostPtr, std::move(paths), next + 1, std::move(read), std::move(done));
    });
}

}  // namespace

void pickImageFiles(HostServices& host, std::vector<FileFilter> filters, Completion<std::vector<PickedFile>> done) {
    OpenDialogOptions options;
    options.multiple = true;
    options.filters = std::move(filters);
    auto* hostPtr = &host;
    host.openFileDialog(std::move(options), [hostPtr, done = std::move(done)](auto answer) mutable {
        if (!answer) return done(Result<std::vector<PickedFile>>::failure(answer.error()));
        auto paths = std::make_shared<std::vector<std::string>>(std::move(answer.value()));
        readEach(*hostPtr, std::move(paths), 0, std::make_shared<std::vector<PickedFile>>(), std::move(done));
    });
}

void pickAudioFile(HostServices& host, std::vector<FileFilter> filters, Completion<std::optional<PickedFile>> done) {
    pickAsDataUrl(host, std::move(filters), std::move(done));
}

void saveText(HostServices& host, std::string defaultName, std::string text, std::vector<FileFilter> filters,
              std::optional<std::string> currentPath, bool saveAs, Completion<std::optional<std::string>> done) {
    // Shared so that copying the producer copies a pointer and not the text, which stays alive as
    // long as a producer holds it.
    auto shared = std::make_shared<const std::string>(std::move(text));
    saveTextFrom(host, std::move(defaultName), [shared](const HostServices::TextPieces& write) { write(*shared); },
                 std::move(filters), std::move(currentPath), saveAs, std::move(done));
}

void saveTextFrom(HostServices& host, std::string defaultName, HostServices::TextProducer produce,
                  std::vector<FileFilter> filters, std::optional<std::string> currentPath, bool saveAs,
                  Completion<std::optional<std::string>> done) {
    auto* hostPtr = &host;
    // Good for one call, since it moves `produce` and `done` out of itself; the branches below
    // call it once, directly or from the dialog's answer.
    auto write = [hostPtr, done, produce = std::move(produce)](std::string target) mutable {
        hostPtr->writeTextFileFrom(target, std::move(produce),
                                   [target, done = std::move(done)](Result<void> written) mutable {
                                       if (!written) return done(SaveAnswer::failure(written.error()));
                                       done(SaveAnswer::success(std::move(target)));
                                   });
    };
    if (!saveAs && currentPath) {
        write(std::move(*currentPath));
        // Has to return here: `currentPath` has been moved from and is read again below.
        return;
    }
    SaveDialogOptions options;
    options.defaultPath = currentPath ? *currentPath : std::move(defaultName);
    options.filters = std::move(filters);
    // `write` carries its own copy of `done`; this one answers an error or a cancel, when nothing
    // is written.
    host.saveFileDialog(std::move(options), [write = std::move(write), done](auto answer) mutable {
        if (!answer) return done(SaveAnswer::failure(answer.error()));
        if (!answer.value()) return done(SaveAnswer::success(std::nullopt));
        write(std::move(*answer.value()));
    });
}

void saveBytes(HostServices& host, std::string defaultName, QByteArray bytes, std::vector<FileFilter> filters,
               Completion<std::optional<std::string>> done) {
    SaveDialogOptions options;
    options.defaultPath = std::move(defaultName);
    options.filters = std::move(filters);
    auto* hostPtr = &host;
    // Capturing `bytes` copies no data, as QByteArray shares its buffer until one copy is changed.
    host.saveFileDialog(std::move(options), [hostPtr, bytes, done](auto answer) mutable {
        if (!answer) return done(SaveAnswer::failure(answer.error()));
        if (!answer.value()) return done(SaveAnswer::success(std::nullopt));
        std::string target = std::move(*answer.value());
        hostPtr->writeFile(target, std::move(bytes), [target, done = std::move(done)](Result<void> written) mutable {
            if (!written) return done(SaveAnswer::failure(written.error()));
            done(SaveAnswer::success(std::move(target)));
        });
    });
}

// Passes `done` on as it is, so the host gets an empty one when the caller left it out.
void openWithShell(HostServices& host, std::string path, Completion<void> done) {
    host.openPath(std::move(path), std::move(done));
}

}  // namespace rigwell
