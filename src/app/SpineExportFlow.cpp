/*
 * Builds a packed Spine package from the current stores and offers it for saving. runSpineExport
 * settles the settings first, either the project's remembered ones or those the hook answers with,
 * then buildAndSave builds the bytes and passes them on to be saved. Success, cancel and failure
 * all end in the finish callback, with a path just when a file was written.
 */
#include "app/SpineExportFlow.h"

#include <utility>

#include "host/DiagnosticLog.h"
#include "host/HostServices.h"
#include "app/FileDialogs.h"
#include "io/PathRules.h"
#include "io/ProjectFile.h"
#include "io/SpineExportTransforms.h"
#include "media/SpineGamePackage.h"
#include "model/Stores.h"

namespace rigwell {

namespace {

constexpr const char* kFailurePrefix = "Failed to export Spine package:";
constexpr const char* kFailureMessage = "Failed to export Spine package";

void reportFailure(HostServices& host, const std::string& error) {
    diag::error(kFailurePrefix, error);
    host.showMessage(diag::failureMessage(kFailureMessage, error));
}

}  // namespace

// With a default name of walk.json this gives walk-export.zip.
std::string spineExportFileName(const std::optional<std::string>& currentProjectPath) {
    return stripExtension(defaultProjectFileName(currentProjectPath)) + "-export.zip";
}

namespace {

void buildAndSave(const Stores& stores, HostServices& host, const SpineExportSettings& settings,
                  std::function<void(std::optional<std::string>)> finish, std::function<void(const std::string&)> tell) {
    // The package is complete before the user is asked where to save it, so a failed build never
    // asks for a place.
    const ProjectDocument document = buildProjectDocument(stores);
    auto package = buildGameSpinePackage(document, settings);
    if (!package) {
        reportFailure(host, package.error());
        finish(std::nullopt);
        return;
    }
    // What the export says about the bones the runtime plays differently
    // follows what the package holds.
    const std::string said = spineExportReport(document);
    std::string report = spinePackageReportText(package.value().report);
    if (!said.empty()) report += "; " + said;
    // The callback copies the texts and the finish function, as it may run after this function has
    // returned; the host is held by reference and must still exist then.
    saveBytes(host, spineExportFileName(stores.editor.state().currentProjectPath), std::move(package.value().bytes),
              {zipFileFilter()},
              [&host, finish, report, said, tell = std::move(tell)](Result<std::optional<std::string>> saved) {
                  if (!saved) {
                      reportFailure(host, saved.error());
                      finish(std::nullopt);
                      return;
                  }
                  // An empty path means the save was cancelled: nothing is logged or told, but
                  // finish still hears none.
                  if (saved.value()) {
                      diag::info("Spine package written to " + *saved.value() + ": " + report);
                      if (!said.empty()) diag::info("Spine package: " + said);
                      if (tell) tell(report);
                  }
                  finish(std::move(saved).value());
              });
}

}  // namespace

void runSpineExport(const Stores& stores, HostServices& host, std::function<void(std::optional<std::string>)> done,
                    SpineExportHooks hooks) {
    std::function<void(std::optional<std::string>)> finish = [done = std::move(done)](std::optional<std::string> path) {
        if (done) done(std::move(path));
    };
    const SpineExportSettings remembered = stores.editor.state().spineExport.value_or(SpineExportSettings{});
    if (!hooks.askSettings) {
        buildAndSave(stores, host, remembered, std::move(finish), std::move(hooks.report));
        return;
    }
    hooks.askSettings(remembered, [&stores, &host, finish, tell = hooks.report](std::optional<SpineExportSettings> chosen) {
        if (!chosen) return finish(std::nullopt);
        // The document is read from the stores at this point, so it includes what changed while
        // the settings were being asked.
        buildAndSave(stores, host, *chosen, finish, tell);
    });
}

}  // namespace rigwell
