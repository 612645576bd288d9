#pragma once

#include <functional>

#include "app/VideoExportFlow.h"

class QDialog;
class QSpinBox;
class QWidget;

namespace rigwell {

// File > Export Size and Frame Rate…: the width of the video and the frames,
// the GIF's width and the frame rate of all three. Opens without blocking;
// OK hands the new choices to `chosen`, Cancel leaves them. `projectFps` is
// what a frame rate of 0 keeps.
QDialog* openExportSettings(QWidget* parent, const ExportChoices& current, int projectFps,
                            std::function<void(const ExportChoices&)> chosen);

// The dialog's fields, by the object names tests and the dialog share.
inline constexpr const char* kExportWidthField = "exportWidth";
inline constexpr const char* kGifWidthField = "gifWidth";
inline constexpr const char* kExportFpsField = "exportFps";

}  // namespace rigwell
