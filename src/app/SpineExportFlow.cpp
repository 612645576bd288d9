#include "app/SpineExportFlow.h"

#include <utility>

#include "host/DiagnosticLog.h"
#include "host/HostServices.h"
#include "app/FileDialogs.h"
#include "io/PathRules.h"
#include "io/ProjectFile.h"
#include "io/SpineExport.h"
#include "io/SpineExportTransforms.h"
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

std::string spineExportFileName(const std::optional<std::string>& currentProjectPath) {
    return stripExtension(defaultProjectFileName(currentProjectPath)) + "-export.zip";
}

void runSpineExport(const Stores& stores, HostServices& host, std::function<void(std::optional<std::string>)> done,
                    std::function<void(const std::string&)> report) {
    const ProjectDocument document = buildProjectDocument(stores);
    auto finish = [done = std::move(done), report = std::move(report),
                   said = spineExportReport(document)](std::optional<std::string> path) {
        if (path && !said.empty()) {
            diag::info("Spine package: " + said);
            if (report) report(said);
        }
        if (done) done(std::move(path));
    };
    Result<QByteArray> package = buildSpinePackage(document);
    if (!package) {
        reportFailure(host, package.error());
        finish(std::nullopt);
        return;
    }
    saveBytes(host, spineExportFileName(stores.editor.state().currentProjectPath), std::move(package).value(),
              {zipFileFilter()}, [&host, finish](Result<std::optional<std::string>> saved) {
                  if (!saved) {
                      reportFailure(host, saved.error());
                      finish(std::nullopt);
                      return;
                  }
                  finish(std::move(saved).value());
              });
}

}  // namespace rigwell
