#include "app/DocumentFlows.h"

#include <cstdint>
#include <exception>

#include "app/Autosave.h"
#include "host/DiagnosticLog.h"
#include "host/HostServices.h"
#include "app/FileDialogs.h"
#include "io/ProjectFile.h"
#include "model/AnimationStore.h"
#include "model/Stores.h"
#include "render/ImageCache.h"

namespace rigwell {

namespace {

constexpr const char* kSavePrefix = "Failed to save project:";
constexpr const char* kSaveMessage = "Failed to save project";
constexpr const char* kLoadPrefix = "Failed to load project:";
constexpr const char* kLoadMessage = "Failed to load project";

using Done = std::function<void(std::optional<std::string>)>;

void finish(const Done& done, std::optional<std::string> path) {
    if (done) done(std::move(path));
}

void report(HostServices& host, const char* prefix, const char* message, const std::string& error, const Done& done) {
    diag::error(prefix, error);
    host.showMessage(diag::failureMessage(message, error));
    finish(done, std::nullopt);
}

}  // namespace

void saveProject(Stores& stores, HostServices& host, bool saveAs, Done done) {
    // Built before any dialog opens: later edits are not in this save.
    std::shared_ptr<const ProjectDocument> document;
    try {
        document = std::make_shared<const ProjectDocument>(buildProjectDocument(stores));
    } catch (const std::exception& e) {
        report(host, kSavePrefix, kSaveMessage, e.what(), done);
        return;
    }
    // The document shares the big texts, which never change, and copies the
    // rest: printing it on the file thread reads nothing the editor changes.
    auto produce = [document](const HostServices::TextPieces& write) { writeProject(*document, write); };
    const std::optional<std::string> current = stores.editor.state().currentProjectPath;
    // Saving over the project: its previous version goes to the backups first.
    if (current && !saveAs) Autosave::backUpBeforeSave(QString::fromStdString(*current));
    const std::uint64_t written = stores.history.position();
    auto* storesPtr = &stores;
    auto* hostPtr = &host;
    const std::uint64_t generation = stores.documentGeneration;
    saveTextFrom(host, defaultProjectFileName(current), std::move(produce), {projectFileFilter()}, current, saveAs,
             [storesPtr, hostPtr, generation, written,
              done = std::move(done)](Result<std::optional<std::string>> answer) mutable {
                 if (!answer) return report(*hostPtr, kSavePrefix, kSaveMessage, answer.error(), done);
                 // The file holds the document as it was; another one may be open by now.
                 if (answer.value() && storesPtr->documentGeneration == generation) {
                     storesPtr->editor.setCurrentProjectPath(*answer.value());
                     storesPtr->changes.markSaved(written);
                 }
                 finish(done, answer.value());
             });
}

namespace {

// Reads the project text and replaces the document with it; a failure leaves
// the document as it was.
void loadText(Stores& stores, HostServices& host, std::string text, const std::string& path, const Done& done) {
    try {
        // Taken over and freed by the reader, before the load.
        auto document = readProjectText(std::move(text));
        if (!document) return report(host, kLoadPrefix, kLoadMessage, path + ": " + document.error(), done);
        loadProjectDocument(stores, std::move(document).value(), path);
        // The replaced document's pictures are no longer drawn anywhere; those
        // the new one shares with it (the same file opened again) are claimed
        // first, so they are not decoded twice.
        ImageCache& images = ImageCache::instance();
        for (const Attachment& attachment : stores.slots.state().attachments) images.find(attachment.imageData);
        images.releaseUnused();
    } catch (const std::exception& e) {
        return report(host, kLoadPrefix, kLoadMessage, path + ": " + e.what(), done);
    }
    finish(done, path);
}

}  // namespace

void openProject(Stores& stores, HostServices& host, Done done) {
    auto* storesPtr = &stores;
    auto* hostPtr = &host;
    pickTextFile(host, {projectFileFilter()},
                 [storesPtr, hostPtr, done = std::move(done)](Result<std::optional<PickedFile>> answer) mutable {
                     if (!answer) return report(*hostPtr, kLoadPrefix, kLoadMessage, answer.error(), done);
                     if (!answer.value()) return finish(done, std::nullopt);
                     PickedFile& picked = *answer.value();
                     loadText(*storesPtr, *hostPtr, std::move(picked.text), picked.path, done);
                 });
}

void openProjectAt(Stores& stores, HostServices& host, const std::string& path, Done done) {
    host.permitChosenPath(path);
    auto* storesPtr = &stores;
    auto* hostPtr = &host;
    host.readTextFile(path, [storesPtr, hostPtr, path, done = std::move(done)](Result<std::string> answer) mutable {
        if (!answer) return report(*hostPtr, kLoadPrefix, kLoadMessage, answer.error(), done);
        loadText(*storesPtr, *hostPtr, std::move(answer).value(), path, done);
    });
}

void newProject(Stores& stores) {
    enterSetupMode(stores.skeleton, stores.editor);
    // What a fresh start holds, loaded as an opened file is.
    const Stores fresh;
    loadProjectDocument(stores, buildProjectDocument(fresh), std::nullopt);
    stores.editor.selectKeys({});
}

}  // namespace rigwell
