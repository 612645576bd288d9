// import-spine: a Spine 4.1 skeleton made into a project file.
#include <cstdio>
#include <memory>

#include "cli/CliCommands.h"
#include "io/ProjectFile.h"
#include "media/SpineImportPackage.h"
#include "model/Stores.h"

namespace rigwell {

// Imports the skeleton, builds the report, and under --strict refuses before anything is written.
// Otherwise the document goes through a Stores and out again, so the saved file holds what the
// stores hold and not the importer's document as it came. The report reaches standard output only
// once the write has succeeded.
int runImportSpine(const std::string& skeletonPath, const std::string& outputPath, const SpineImportOptions& options) {
    auto imported = importSpineSkeleton(skeletonPath, {options.atlas, options.images, options.fps});
    if (!imported) {
        std::fprintf(stderr, "rigwell-cli: %s\n", imported.error().c_str());
        return kExitFailure;
    }
    // Made while the imported document is still in place; it is moved out further down.
    const std::string report = spineImportReportText(imported.value());
    if (options.strict && !imported.value().unsupported.empty()) {
        std::fprintf(stderr, "rigwell-cli: %s: the skeleton holds what the project cannot (--strict)\n%s",
                     skeletonPath.c_str(), report.c_str());
        return kExitFailure;
    }
    // Made an ordinary project: loaded as the editor opens one, then saved.
    auto stores = std::make_unique<Stores>();
    loadProjectDocument(*stores, std::move(imported.value().document), std::nullopt);
    if (auto written = writeProjectFile(outputPath, buildProjectDocument(*stores)); !written) {
        std::fprintf(stderr, "rigwell-cli: %s\n", written.error().c_str());
        return kExitFailure;
    }
    std::fputs(report.c_str(), stdout);
    return kExitOk;
}

}  // namespace rigwell
