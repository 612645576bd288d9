#include "app/DocumentFlows.h"

#include <cstdint>
#include <exception>

#include "host/DiagnosticLog.h"
#include "host/HostServices.h"
#include "io/FileAccess.h"
#include "io/ProjectFile.h"
#include "model/Stores.h"

namespace rigwell {

namespace {

constexpr const char* kSavePrefix = "Failed to save project:";
constexpr const char* kSaveMessage = "Failed to save project. Check console for details.";
constexpr const char* kLoadPrefix = "Failed to load project:";
constexpr const char* kLoadMessage = "Failed to load project. Check console for details.";

using Done = std::function<void(std::optional<std::string>)>;

void finish(const Done& done, std::optional<std::string> path) {
    if (done) done(std::move(path));
}

void report(HostServices& host, const char* prefix, const char* message, const std::string& error, const Done& done) {
    diag::error(prefix, error);
    host.showMessage(message);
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

void openProject(Stores& stores, HostServices& host, Done done) {
    auto* storesPtr = &stores;
    auto* hostPtr = &host;
    pickTextFile(host, {projectFileFilter()},
                 [storesPtr, hostPtr, done = std::move(done)](Result<std::optional<PickedFile>> answer) mutable {
                     if (!answer) return report(*hostPtr, kLoadPrefix, kLoadMessage, answer.error(), done);
                     if (!answer.value()) return finish(done, std::nullopt);
                     PickedFile& picked = *answer.value();
                     try {
                         // Taken over and freed by the reader, before the load.
                         auto document = readProjectText(std::move(picked.text));
                         if (!document) return report(*hostPtr, kLoadPrefix, kLoadMessage, document.error(), done);
                         loadProjectDocument(*storesPtr, std::move(document).value(), picked.path);
                     } catch (const std::exception& e) {
                         return report(*hostPtr, kLoadPrefix, kLoadMessage, e.what(), done);
                     }
                     finish(done, picked.path);
                 });
}

}  // namespace rigwell
