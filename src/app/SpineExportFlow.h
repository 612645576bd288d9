#pragma once

#include <functional>
#include <optional>
#include <string>

namespace rigwell {

struct Stores;
class HostServices;

// The "Export Spine" command: builds the package from the document Save would
// write now, then asks where to save it ("<project base>-export.zip", "ZIP Archive").
// A failure (building, dialog or write) is logged after "Failed to export
// Spine package:" and shown as a message; nothing is written then. A
// cancelled dialog ends quietly. `done` hears the path written, or none.
// Once the package is written, what the export says about it (bones the
// runtime plays differently, io/SpineExportTransforms.h) is logged and
// handed to `report` before `done`; nothing when there is nothing to say.
void runSpineExport(const Stores& stores, HostServices& host,
                    std::function<void(std::optional<std::string>)> done = {},
                    std::function<void(const std::string&)> report = {});

// "<base of the current project file>-export.zip", "rigwell-project-export.zip" without one.
std::string spineExportFileName(const std::optional<std::string>& currentProjectPath);

}  // namespace rigwell
