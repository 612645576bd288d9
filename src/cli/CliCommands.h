#pragma once

#include <optional>
#include <string>

#include "model/SpineExportSettings.h"

namespace rigwell {

// The exit codes of rigwell-cli.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// Each command reads and writes the paths it is given and returns the exit
// code. Failures go to standard error, naming the file and the reason; a
// failed write leaves the file that was there as it was.

// Opens the project as the editor would and prints a summary.
int runCheck(const std::string& projectPath);
// Opens the project and saves it as the editor's Save in setup mode would.
int runFormat(const std::string& inputPath, const std::string& outputPath);
// What export-spine's options change of the project's remembered Spine
// settings (the defaults when it has none).
struct SpineExportOptions {
    std::optional<int> maxPageSize;
    std::optional<int> padding;
    bool noPowerOfTwo = false;
    bool noStrip = false;
    bool noRotate = false;
    bool premultipliedAlpha = false;
    std::optional<double> scale;
    std::optional<SpineSkeletonFormat> format;
};

// Opens the project and writes its Spine 4.1 package: packed texture pages
// and the skeleton as JSON, binary or both; prints the pages, their fill and
// the package's size.
int runExportSpine(const std::string& inputPath, const std::string& outputPath, const SpineExportOptions& options = {});

// What `pose` prints: an animation (the first when none is named), a skin
// (one the project has; skins do not change a pose yet, so the choice is only
// checked and echoed), and one frame or, when none is given, every frame of
// the animation.
struct PoseOptions {
    std::optional<std::string> animation;
    std::optional<std::string> skin;
    std::optional<int> frame;
};

// Opens the project and prints the computed pose as one JSON text: per frame
// each bone's world position and matrix, each slot's shown attachment and the
// world corners it draws, the draw order and the frame's events, all in the
// editor's coordinates (x right, y down). Names no animation or skin has, and
// frames outside the animation, are usage errors naming what exists.
int runPose(const std::string& projectPath, const PoseOptions& options);

// Where export-video looks from; the editor's start-up camera by default.
struct CliCamera {
    double x = 0;
    double y = 0;
    double zoom = 1;
};

// "X,Y,ZOOM" as three finite numbers; the zoom is limited as in the editor.
std::optional<CliCamera> parseCliCamera(const std::string& text);

// What the exports drawn from the video's frames share: where they look from,
// the width of the scaled ones, and whether the video is transparent.
struct FrameExportOptions {
    CliCamera camera;
    std::optional<int> width;
    bool transparent = false;
    // The animation to draw, the first when none is named; a name no
    // animation has is a usage error naming the project's animations.
    std::optional<std::string> animation;
};

// The exports below open the project and draw its animation's frames as the
// video does, seen through the options' camera. Progress goes to standard
// error when that is a terminal. Nothing is written when an export fails.

// The 1920 x 1080 WebM video; with alpha when transparent.
int runExportVideo(const std::string& inputPath, const std::string& outputPath, const FrameExportOptions& options);
// One PNG per frame in `folder` (frame-00000.png upwards), 1920 x 1080 unless
// the options give a width.
int runExportFrames(const std::string& inputPath, const std::string& folder, const FrameExportOptions& options);
// A looping animated GIF, 480 pixels wide unless the options give a width.
int runExportGif(const std::string& inputPath, const std::string& outputPath, const FrameExportOptions& options);

}  // namespace rigwell
