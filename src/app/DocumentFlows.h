#pragma once

#include <functional>
#include <optional>
#include <string>

namespace rigwell {

struct Stores;
class HostServices;

// The user's Save, Save As and Open: the dialogs, the file and the reports.
// Both report their own failures (diagnostic log and a message) and answer
// the path saved or opened, or none when cancelled or failed.

void saveProject(Stores& stores, HostServices& host, bool saveAs = false,
                 std::function<void(std::optional<std::string>)> done = {});
void openProject(Stores& stores, HostServices& host, std::function<void(std::optional<std::string>)> done = {});
// Opens the file at `path`, which the user chose (command line, recent
// files): permitted as a dialog's answer would be, then read and loaded, or
// reported as Open reports a failure.
// File > New: an empty project in place of the document (a root-less
// skeleton, one empty animation, no file), in setup mode, its history empty.
// The caller asks about unsaved changes first.
void newProject(Stores& stores);
void openProjectAt(Stores& stores, HostServices& host, const std::string& path,
                   std::function<void(std::optional<std::string>)> done = {});

}  // namespace rigwell
