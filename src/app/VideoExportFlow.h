#pragma once

#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace rigwell {

struct Stores;
class HostServices;

// The exports drawn from the video's frames: File > Export Video, Export GIF
// and Export Frames. Each copies what it needs from the stores, renders off
// the UI thread under a progress dialog (frame k of N, Cancel) while the
// editor stays usable, and writes its output:
// - the video and the GIF are rendered first, then offered to be saved as
//   "<project base>-animation.webm" / ".gif";
// - the frames ask first for the folder to write (proposed
//   "<project base>-frames"), then write frame-00000.png upwards into it.
// Whatever happens is logged: where the export wrote, or that it was
// cancelled and wrote nothing, or the failure after "<Kind> export failed:",
// which the message box shows too. Each call is an independent flow. `done`
// hears the path written, or none (cancelled, failed or not saved). The
// stores and the host must outlive `parent`, which owns the running flow.
using ExportDone = std::function<void(std::optional<std::string>)>;

// What the user chose for the exports drawn from frames, kept for the run.
struct ExportChoices {
    // Without the backdrop and the background picture: only the images are
    // opaque (VP8 with alpha, PNGs with alpha, a GIF with a clear colour).
    bool transparent = false;
    // The width of the video and the frames, 16:9 kept; 0 draws 1920.
    int width = 0;
    // The GIF's width; 0 gives 480.
    int gifWidth = 0;
    // The frame rate of all three; 0 keeps the project's.
    int fps = 0;

    bool operator==(const ExportChoices&) const = default;
};

// `transparent`: VP8 with alpha, without the backdrop and the background picture.
void startVideoExport(const Stores& stores, HostServices& host, QWidget* parent, ExportDone done = {},
                      bool transparent = false);
void startGifExport(const Stores& stores, HostServices& host, QWidget* parent, ExportDone done = {});
void startFramesExport(const Stores& stores, HostServices& host, QWidget* parent, ExportDone done = {});
// The same with the user's choices of background, size and frame rate.
void startVideoExport(const Stores& stores, HostServices& host, QWidget* parent, ExportDone done,
                      const ExportChoices& choices);
void startGifExport(const Stores& stores, HostServices& host, QWidget* parent, ExportDone done,
                    const ExportChoices& choices);
void startFramesExport(const Stores& stores, HostServices& host, QWidget* parent, ExportDone done,
                       const ExportChoices& choices);

// "<base of the current project file>-animation.webm",
// "rigwell-project-animation.webm" without one; likewise for the others.
std::string videoExportFileName(const std::optional<std::string>& currentProjectPath);
std::string gifExportFileName(const std::optional<std::string>& currentProjectPath);
std::string framesExportFolderName(const std::optional<std::string>& currentProjectPath);

}  // namespace rigwell
