#pragma once

#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace rigwell {

struct Stores;
class HostServices;

// File > Export Video. Copies what the video needs from the stores, renders
// and encodes it off the UI thread under a progress dialog (frame k of N,
// Cancel) while the editor stays usable, then offers to save
// "<project base>-animation.webm". A failure is logged after "Video export
// failed:" and shown as a message; Cancel ends the flow with nothing written
// and nothing shown. Each call is an independent flow. `done` hears the path
// written, or none (cancelled, failed or not saved). The stores and the host
// must outlive `parent`, which owns the running flow.
void startVideoExport(const Stores& stores, HostServices& host, QWidget* parent,
                      std::function<void(std::optional<std::string>)> done = {});

// "<base of the current project file>-animation.webm",
// "rigwell-project-animation.webm" without one.
std::string videoExportFileName(const std::optional<std::string>& currentProjectPath);

}  // namespace rigwell
