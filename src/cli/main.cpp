// rigwell-cli: checks, formats and exports project files without a window.
#include <QGuiApplication>
#include <QStringList>

#include <malloc.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/Version.h"
#include "cli/CliCommands.h"
#include "media/ScaledExport.h"
#include "media/VideoEncoder.h"
#include "media/VideoExport.h"

namespace {

// Turns the command line into one Invocation and hands it to the matching command, whose return
// value becomes the exit code. main takes the options a command knows out of the argument list, so
// what stays behind the command name is either an unknown option or an operand. The order matters:
// options first, then the search for leftover dashes, then the operand count, which also sets the
// output path that run relies on. Usage problems found on the way end the tool before run is
// called.
constexpr const char* kUsage =
    "Usage: rigwell-cli <command> [arguments]\n"
    "\n"
    "Commands:\n"
    "  check <project.json>              open a project and print a summary\n"
    "  format <in.json> <out.json>       rewrite a project in its canonical form\n"
    "  export-spine <in.json> <out.zip> [--max-page N] [--padding N] [--no-pot] [--no-strip]\n"
    "               [--no-rotate] [--pma] [--scale S] [--format json|binary|both]\n"
    "                                    write the Spine 4.1 package of a project: its images\n"
    "                                    packed into pages of at most N pixels a side (2048),\n"
    "                                    N pixels apart (2), power-of-two sizes, cut to their\n"
    "                                    opaque part and turned where that packs tighter unless\n"
    "                                    told otherwise; premultiplied alpha with --pma; scaled\n"
    "                                    with the skeleton by S; the skeleton as JSON (default),\n"
    "                                    binary .skel or both. The project's remembered choices\n"
    "                                    come first, the options change them\n"
    "  export-video <in.json> <out.webm> [--camera X,Y,ZOOM] [--animation NAME] [--width W]\n"
    "               [--fps N] [--skin NAME] [--transparent]\n"
    "                                    write the WebM video, 1920x1080 unless W gives the\n"
    "                                    width (16:9 kept)\n"
    "  export-frames <in.json> <folder> [--camera X,Y,ZOOM] [--animation NAME] [--width W]\n"
    "               [--fps N] [--skin NAME] [--transparent]\n"
    "                                    write one PNG per frame, frame-00000.png upwards,\n"
    "                                    1920x1080 unless W gives the width (16:9 kept)\n"
    "  export-gif <in.json> <out.gif> [--camera X,Y,ZOOM] [--animation NAME] [--width W]\n"
    "               [--fps N] [--skin NAME] [--transparent]\n"
    "                                    write a looping animated GIF, 480 wide by default\n"
    "  import-spine <skeleton.json|.skel> <out.json> [--atlas FILE] [--images DIR] [--fps N]\n"
    "               [--strict]\n"
    "                                    make a project of a Spine 4.1 skeleton, JSON or binary\n"
    "                                    (.skel, or any file that is not JSON text): its atlas is\n"
    "                                    FILE, else the .atlas named after it or the only one\n"
    "                                    beside it, else one picture per region in DIR or the\n"
    "                                    skeleton's images folder; keys on frames of N fps, else\n"
    "                                    of the lowest of 24, 25, 30, 60, 120 that holds them.\n"
    "                                    Lists what the project cannot hold; --strict refuses it\n"
    "  pose <project.json> [--animation NAME] [--skin NAME] [--frame N]\n"
    "                                    print the computed pose of every frame (or of\n"
    "                                    frame N) as JSON: bones' world positions and\n"
    "                                    matrices, slots' shown attachments and corners,\n"
    "                                    the draw order and events, x right and y down\n"
    "\n"
    "The exports look through the camera 0,0,1 unless --camera says otherwise and\n"
    "draw the project's first animation unless --animation names another; so\n"
    "does pose. --fps N (1 to 120) draws them at N frames a second, the animation\n"
    "keeping its length in seconds; --transparent leaves out the backdrop and the\n"
    "background picture (alpha in the video and the PNGs, a clear colour in the GIF);\n"
    "--skin NAME draws that skin of attachments instead of the default one.\n"
    "\n"
    "Options:\n"
    "  --help                            show this help\n"
    "  --version                         show the version\n"
    "\n"
    "Exit status: 0 success, 1 failure, 2 usage error.\n";

// The whole usage text follows the problem on standard error, so standard output stays empty. The
// code is returned so that main can leave with it in one statement.
int usageError(const std::string& problem) {
    std::fprintf(stderr, "rigwell-cli: %s\n\n%s", problem.c_str(), kUsage);
    return rigwell::kExitUsage;
}

// What the command line asked for. Only the option group of the chosen command is filled; the
// others keep their defaults, and run does not pass them on.
struct Invocation {
    std::string command;
    std::string input;
    // Stays empty for check and pose, which take a single operand. main sets it for the other
    // commands before run dereferences it.
    std::optional<std::string> output;
    rigwell::FrameExportOptions frames;
    rigwell::PoseOptions pose;
    rigwell::SpineExportOptions spine;
    rigwell::SpineImportOptions import;
};

// The commands that share FrameExportOptions. main asks this twice: to decide which options to
// take out, and to accept the command name when it counts the operands.
bool drawsFrames(const std::string& command) {
    return command == "export-video" || command == "export-frames" || command == "export-gif";
}

// Takes the option `name` and its value out of `args`; none when absent, an
// error text when its value is missing.
std::optional<std::optional<std::string>> takeValue(std::vector<std::string>& args, const std::string& name) {
    // The search starts at 1 because args[0] is the command. The outer optional tells whether the
    // option was given, the inner one whether a value followed: "--width 640" yields "640" and
    // both entries go, while a "--width" at the very end yields an engaged outer and an empty
    // inner optional.
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] != name) continue;
        if (i + 1 >= args.size()) return std::optional<std::string>();
        // Copied before the erase below shifts the entries. The next argument is taken whatever it
        // looks like, so "--camera -10,0,1" works, and an option name standing there becomes the
        // value too.
        std::string value = args[i + 1];
        // Removes the name and its value. Only the first occurrence goes; a second "--width" stays
        // in args and main reports it as an unknown option.
        args.erase(args.begin() + static_cast<std::ptrdiff_t>(i), args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
        return std::optional<std::string>(std::move(value));
    }
    return std::nullopt;
}

// Removes the first occurrence and tells whether there was one. As with takeValue, a repeated flag
// is left behind and ends as an unknown option.
bool takeFlag(std::vector<std::string>& args, const std::string& name) {
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] != name) continue;
        args.erase(args.begin() + static_cast<std::ptrdiff_t>(i));
        return true;
    }
    return false;
}

// Digits only, so a sign, a space or a decimal point is refused. Nine digits give at most
// 999999999, which fits a 32-bit int, so std::stoi cannot throw here. Whether the animation has
// such a frame is left to runPose.
std::optional<int> parseFrame(const std::string& text) {
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return std::stoi(text);
}

// The digits-only rule of parseFrame with at most six digits, so up to 999999. The frame exports'
// --fps is read with it as well; the allowed range is the caller's to check.
std::optional<int> parseWidth(const std::string& text) {
    if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return std::stoi(text);
}

// Reads page size, padding and import-spine's --fps. "0" passes and gives 0, so each caller checks
// the range afterwards.
std::optional<int> parseCount(const std::string& text) {
    if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return std::stoi(text);
}

// export-spine's options, taken out of `args`; the problem when one is wrong.
std::optional<std::string> takeSpineOptions(std::vector<std::string>& args, rigwell::SpineExportOptions& options) {
    // Each name is paired with a pointer to its field, so the parsed number lands directly in the
    // caller's options. The const applies to the pointer, not to the field behind it.
    for (const auto& [name, field] : {std::pair{"--max-page", &options.maxPageSize}, std::pair{"--padding", &options.padding}}) {
        if (auto value = takeValue(args, name)) {
            if (!*value) return std::string(name) + " needs a number of pixels";
            const auto parsed = parseCount(**value);
            if (!parsed) return std::string(name) + " needs a whole number of pixels, not " + **value;
            *field = parsed;
        }
    }
    if (auto value = takeValue(args, "--scale")) {
        if (!*value) return std::string("--scale needs a number");
        char* end = nullptr;
        const double scale = std::strtod((*value)->c_str(), &end);
        // strtod stops at the first character it cannot read, so the whole text was a number only
        // if end reached its last position: "0.5x" stops at the x and is refused. Empty text needs
        // its own test, because there end equals both the start and the end.
        if ((*value)->empty() || end != (*value)->c_str() + (*value)->size())
            return "--scale needs a number such as 0.5, not " + **value;
        options.scale = scale;
    }
    if (auto value = takeValue(args, "--format")) {
        if (!*value) return std::string("--format needs json, binary or both");
        // The result goes straight into the options; a name that is not a format leaves the field
        // empty, which the next line reports.
        options.format = rigwell::spineSkeletonFormatFromString(**value);
        if (!options.format) return "--format needs json, binary or both, not " + **value;
    }
    options.noPowerOfTwo = takeFlag(args, "--no-pot");
    options.noStrip = takeFlag(args, "--no-strip");
    options.noRotate = takeFlag(args, "--no-rotate");
    options.premultipliedAlpha = takeFlag(args, "--pma");
    // The ranges, as the export checks them, before anything is read.
    rigwell::SpineExportSettings checked;
    // Only the options given replace the defaults, so "--padding 4" alone is checked together with
    // the default page size and scale. The project's remembered settings are not known yet and
    // play no part here.
    if (options.maxPageSize) checked.maxPageSize = *options.maxPageSize;
    if (options.padding) checked.padding = *options.padding;
    if (options.scale) checked.scale = *options.scale;
    if (auto problem = rigwell::checkSpineExportSettings(checked)) return problem;
    return std::nullopt;
}

// The last line takes whatever no line above matched, which is export-gif only because main has
// already refused unknown names. A new command needs a line here and a place in main's operand
// check, or it would run as a GIF export.
int run(const Invocation& call) {
    if (call.command == "check") return rigwell::runCheck(call.input);
    if (call.command == "pose") return rigwell::runPose(call.input, call.pose);
    if (call.command == "format") return rigwell::runFormat(call.input, *call.output);
    if (call.command == "import-spine") return rigwell::runImportSpine(call.input, *call.output, call.import);
    if (call.command == "export-spine") return rigwell::runExportSpine(call.input, *call.output, call.spine);
    if (call.command == "export-video") return rigwell::runExportVideo(call.input, *call.output, call.frames);
    if (call.command == "export-frames") return rigwell::runExportFrames(call.input, *call.output, call.frames);
    return rigwell::runExportGif(call.input, *call.output, call.frames);
}

}  // namespace

// The tool runs one job and exits. By default the allocator hands freed
// memory back to the system and maps every large block afresh, and each page
// taken again then costs a fault: decoding a thousand pictures and drawing
// frame after frame spent a fifth of an export's time in them. Keeping freed
// memory for reuse costs little in a process this short-lived.
void keepFreedMemory() {
    constexpr int kLarge = 512 * 1024 * 1024;
    // Free memory at the top of the heap goes back to the system only when it exceeds 512 MiB.
    mallopt(M_TRIM_THRESHOLD, kLarge);
    // Blocks below this size come from the heap, where a freed one can be used again, instead of
    // from a mapping of their own.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);  // the largest the allocator accepts
    // Each growth of the heap asks for 64 MiB more than needed, so it has to grow less often.
    mallopt(M_TOP_PAD, 64 * 1024 * 1024);
}

// Standard error carries the tool's own messages. Qt's notes on the way
// (the platform's run-time folder missing, an SVG property it skips) are not
// the tool's result; its errors are.
void keepQtErrorsOnly(QtMsgType type, const QMessageLogContext&, const QString& message) {
    // Debug, info and warning messages are dropped. After a fatal one Qt ends the process itself
    // once this returns, so the exit codes of main do not apply then.
    if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "%s\n", qPrintable(message));
}

int main(int argc, char** argv) {
    // Both calls come before the application object, so Qt's start-up already allocates and
    // reports under these settings.
    keepFreedMemory();
    qInstallMessageHandler(keepQtErrorsOnly);
    // Drawing an SVG's text needs the fonts, which only a GUI application
    // offers; the offscreen platform gives one that needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt picks the platform while this object is constructed, so the variable must be set by now.
    // The object lives until main returns, which keeps fonts available to the commands.
    QGuiApplication app(argc, argv);
    std::vector<std::string> args;
    // Qt decodes the arguments with the system's encoding, as file paths need.
    for (const QString& arg : app.arguments().mid(1)) args.push_back(arg.toStdString());

    // Help and version win wherever they stand, even behind a command or in the place of an
    // option's value.
    for (const std::string& arg : args) {
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return rigwell::kExitOk;
        }
        if (arg == "--version") {
            std::printf("rigwell-cli %s\n", rigwell::kRigwellVersion);
            return rigwell::kExitOk;
        }
    }
    // Past this check args[0] is the command, which the searches from index 1 and the operand
    // count below depend on.
    if (args.empty()) return usageError("no command given");
    Invocation call{args[0], {}, std::nullopt, {}, {}, {}, {}};
    if (drawsFrames(call.command)) {
        // Values may start with a minus sign, so the options are taken out first.
        if (auto camera = takeValue(args, "--camera")) {
            if (!*camera) return usageError("--camera needs X,Y,ZOOM");
            const auto parsed = rigwell::parseCliCamera(**camera);
            if (!parsed) return usageError("--camera needs three numbers X,Y,ZOOM, not " + **camera);
            call.frames.camera = *parsed;
        }
        if (auto animation = takeValue(args, "--animation")) {
            if (!*animation) return usageError("--animation needs the name of an animation");
            call.frames.animation = **animation;
        }
        if (auto skin = takeValue(args, "--skin")) {
            if (!*skin) return usageError("--skin needs the name of a skin");
            call.frames.skin = **skin;
        }
        if (auto width = takeValue(args, "--width")) {
            if (!*width) return usageError("--width needs a number of pixels");
            const auto parsed = parseWidth(**width);
            if (!parsed) return usageError("--width needs a whole number of pixels, not " + **width);
            // A width such as 0 gets through parseWidth, so the export's own limits are asked
            // here, and their error text becomes the usage problem.
            if (auto allowed = rigwell::checkExportWidth(*parsed); !allowed) return usageError(allowed.error());
            call.frames.width = parsed;
        }
        if (auto fps = takeValue(args, "--fps")) {
            if (!*fps) return usageError("--fps needs a number of frames a second");
            const auto parsed = parseWidth(**fps);
            if (!parsed) return usageError("--fps needs a whole number of frames a second, not " + **fps);
            // This is the limit of the drawn exports; import-spine has its own range further down.
            if (auto allowed = rigwell::checkExportFps(*parsed); !allowed) return usageError(allowed.error());
            call.frames.fps = parsed;
        }
        call.frames.transparent = takeFlag(args, "--transparent");
    }
    // Shares the names --animation and --skin with the drawn exports but fills its own options.
    // Whether the project has such names can only be told by runPose, once the project is open.
    if (call.command == "pose") {
        if (auto animation = takeValue(args, "--animation")) {
            if (!*animation) return usageError("--animation needs the name of an animation");
            call.pose.animation = **animation;
        }
        if (auto skin = takeValue(args, "--skin")) {
            if (!*skin) return usageError("--skin needs the name of a skin");
            call.pose.skin = **skin;
        }
        if (auto frame = takeValue(args, "--frame")) {
            if (!*frame) return usageError("--frame needs a frame number");
            const auto parsed = parseFrame(**frame);
            if (!parsed) return usageError("--frame needs a whole number of frames from 0, not " + **frame);
            call.pose.frame = parsed;
        }
    }
    if (call.command == "export-spine") {
        // An engaged result means failure here, the reverse of the parse functions.
        if (auto problem = takeSpineOptions(args, call.spine)) return usageError(*problem);
    }
    if (call.command == "import-spine") {
        for (const auto& [name, field] :
             {std::pair{"--atlas", &call.import.atlas}, std::pair{"--images", &call.import.images}}) {
            if (auto value = takeValue(args, name)) {
                if (!*value) return usageError(std::string(name) + " needs a path");
                *field = **value;
            }
        }
        if (auto fps = takeValue(args, "--fps")) {
            // A missing value and an unreadable one both end as an empty result, so one message
            // covers them and the range: "24" passes, "0" parses but is below 1.
            const auto parsed = *fps ? parseCount(**fps) : std::nullopt;
            if (!parsed || *parsed < 1 || *parsed > 1000)
                return usageError("--fps needs a whole number of frames a second from 1 to 1000");
            call.import.fps = parsed;
        }
        call.import.strict = takeFlag(args, "--strict");
    }
    // The command's own options are gone by now, so a remaining dash marks an option that is
    // unknown, repeated or another command's, as in "check p.json --strict". A lone "-" counts as
    // an operand. A file name that begins with a dash has to be written with a folder in front, as
    // in "./-a.json".
    for (const std::string& arg : args) {
        if (arg.size() > 1 && arg[0] == '-') return usageError("unknown option " + arg);
    }

    // Everything but the command name; args is not empty, so the subtraction cannot wrap around.
    const std::size_t operands = args.size() - 1;
    if (call.command == "check" || call.command == "pose") {
        if (operands != 1) return usageError(call.command + " takes one project file");
    } else if (call.command == "export-frames") {
        // This branch has to stand before the general one, since drawsFrames matches export-frames
        // too and the message there speaks of an output file.
        if (operands != 2) return usageError("export-frames takes an input file and an output folder");
        call.output = args[2];
    } else if (call.command == "format" || call.command == "export-spine" || call.command == "import-spine" ||
               drawsFrames(call.command)) {
        if (operands != 2) return usageError(call.command + " takes an input and an output file");
        call.output = args[2];
    } else {
        // Reached after the search for dashes, so "foo --bar" complains about --bar and not about
        // foo.
        return usageError("unknown command " + call.command);
    }
    // Each branch that gets this far has made sure of at least one operand.
    call.input = args[1];

    // A failure thrown anywhere ends the command like any other: the
    // temporary files go with their owners and the reason is printed.
    try {
        // A command that fails with its own message returns its code through here unchanged; the
        // handlers below serve only what is thrown.
        return run(call);
    } catch (const std::bad_alloc&) {
        // This handler must precede the general one, because std::bad_alloc derives from
        // std::exception and would be caught there first.
        std::fprintf(stderr, "rigwell-cli: %s: not enough memory\n", call.input.c_str());
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "rigwell-cli: %s: %s\n", call.input.c_str(), failure.what());
    }
    return rigwell::kExitFailure;
}
