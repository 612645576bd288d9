/*
 * Guards steps that would lose the document: unchanged documents pass at once, otherwise the host
 * asks and the answer reaches the caller through then. The result may come after
 * confirmDiscardingChanges has returned, so callers continue inside then.
 */
#include "app/SaveChangesQuestion.h"

#include <cstdint>
#include <utility>

#include "app/DocumentFlows.h"
#include "host/HostServices.h"
#include "io/PathRules.h"
#include "io/ProjectFile.h"
#include "model/Stores.h"

namespace rigwell {

std::string saveChangesQuestion(const std::optional<std::string>& projectPath) {
    const std::string name = projectPath ? baseName(*projectPath) : defaultProjectFileName(std::nullopt);
    return "Save changes to " + name + "?";
}

void confirmDiscardingChanges(Stores& stores, HostServices& host, std::function<void(bool)> then) {
    if (!stores.changes.isModified()) {
        then(true);
        return;
    }
    // The answer handler keeps these pointers, so stores and host must outlive the open question.
    auto* storesPtr = &stores;
    auto* hostPtr = &host;
    // Remembered to tell on answering whether the document is still the one asked about; if not,
    // even Discard answers no.
    const std::uint64_t document = stores.documentGeneration;
    host.askSaveChanges(saveChangesQuestion(stores.editor.state().currentProjectPath),
                        [storesPtr, hostPtr, document, then = std::move(then)](SaveChangesAnswer answer) {
                            // Another document came in while the question was open: the
                            // answer was not about it.
                            if (storesPtr->documentGeneration != document) return then(false);
                            switch (answer) {
                                case SaveChangesAnswer::Discard:
                                    return then(true);
                                case SaveChangesAnswer::Cancel:
                                    return then(false);
                                case SaveChangesAnswer::Save:
                                    return saveProject(*storesPtr, *hostPtr, false,
                                                       [then](std::optional<std::string> saved) {
                                                           // An empty path means that no file was written, so
                                                           // the document must stay.
                                                           then(saved.has_value());
                                                       });
                            }
                            // Reached for a value outside the three cases, which counts as a no.
                            then(false);
                        });
}

}  // namespace rigwell
