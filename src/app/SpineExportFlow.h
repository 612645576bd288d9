#pragma once

#include <functional>
#include <optional>
#include <string>

#include "model/SpineExportSettings.h"

namespace rigwell {

struct Stores;
class HostServices;

// What the editor adds to the command: the settings dialog, and who hears
// the report.
struct SpineExportHooks {
    // Asked first, with the project's remembered settings (the defaults
    // until some are chosen); it answers through the function it is given,
    // none cancelling. Without it those settings are used.
    std::function<void(const SpineExportSettings&, std::function<void(std::optional<SpineExportSettings>)>)> askSettings;
    // Hears what the written package holds ("2 pages (2048 x 1024), 87% filled, 1.4 MB"),
    // followed by what the export says about the bones the runtime plays
    // differently (io/SpineExportTransforms.h), when there is something to say.
    std::function<void(const std::string&)> report;
};

// The "Export Spine" command: takes the settings, builds the packed package
// (buildGameSpinePackage) from the document Save would write now, then asks
// where to save it ("<project base>-export.zip", "ZIP Archive"). A failure
// (building, dialog or write) is logged after "Failed to export Spine
// package:" and shown as a message; nothing is written then. A cancelled
// dialog ends quietly. `done` hears the path written, or none; the report of
// a written package also goes to the diagnostic log.
void runSpineExport(const Stores& stores, HostServices& host,
                    std::function<void(std::optional<std::string>)> done = {}, SpineExportHooks hooks = {});

// "<base of the current project file>-export.zip", "rigwell-project-export.zip" without one.
std::string spineExportFileName(const std::optional<std::string>& currentProjectPath);

}  // namespace rigwell
