/*
 * Turns a chosen Spine skeleton file into the open document. The work happens in the file dialog's
 * callback: read the file, describe the result, then replace the document, in that order, so a
 * failed read returns before the stores are touched. Outcomes go to the status callback, and
 * failures and notes also to a message.
 */
#include "app/SpineImportFlow.h"

#include <exception>

#include "host/DiagnosticLog.h"
#include "host/HostServices.h"
#include "io/ProjectFile.h"
#include "media/SpineImportPackage.h"
#include "model/Stores.h"

namespace rigwell {

void importSpineSkeletonFlow(Stores& stores, HostServices& host, std::function<void(const std::string&)> status) {
    OpenDialogOptions options;
    options.filters = {FileFilter{"Spine Skeleton", {"json", "skel"}}};
    auto* storesPtr = &stores;
    auto* hostPtr = &host;
    host.openFileDialog(std::move(options), [storesPtr, hostPtr, status = std::move(status)](
                                                Result<std::vector<std::string>> answer) {
        const auto fail = [&](const std::string& error) {
            diag::error("Failed to import Spine skeleton:", error);
            hostPtr->showMessage(diag::failureMessage("Failed to import Spine skeleton", error));
            if (status) status("Spine skeleton not imported");
        };
        if (!answer) return fail(answer.error());
        // A cancelled dialog answers with an empty list and ends without a status line.
        if (answer.value().empty()) return;
        const std::string path = answer.value().front();
        Result<SpineProjectImport> imported = Result<SpineProjectImport>::failure("");
        try {
            imported = importSpineSkeleton(path);
        } catch (const std::exception& e) {
            return fail(path + ": " + e.what());
        }
        if (!imported) return fail(imported.error());
        // The report and the notes flag are read before the document is moved out of the result.
        const std::string report = spineImportReportText(imported.value());
        const bool anyNotes = !imported.value().unsupported.empty() || !imported.value().moved.empty();
        loadProjectDocument(*storesPtr, std::move(imported.value().document), std::nullopt);
        // find gives npos for a report of one line, and substr then keeps all of it.
        if (status) status("Imported " + path + ": " + report.substr(0, report.find('\n')));
        if (anyNotes) hostPtr->showMessage("Imported " + path + "\n\n" + report);
    });
}

}  // namespace rigwell
