#include "cli/CliCommands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

#include <unistd.h>

#include "host/HostServices.h"
#include "io/FileAccess.h"
#include "io/PathRules.h"
#include "io/ProjectFile.h"
#include "io/SpineExport.h"
#include "io/FrameFolder.h"
#include "media/FrameSequenceExport.h"
#include "media/GifExport.h"
#include "media/ScaledExport.h"
#include "media/VideoExport.h"
#include "model/Stores.h"

namespace rigwell {

namespace {

void printError(const std::string& text) { std::fprintf(stderr, "rigwell-cli: %s\n", text.c_str()); }

using Opened = std::function<void(std::shared_ptr<Stores>)>;

// Reads and loads the project as the editor's Open does; reports a failure itself.
void openProjectFile(HostServices& host, const std::string& path, CommandDone done, Opened then) {
    pickTextFile(host, {projectFileFilter()},
                 [path, done, then = std::move(then)](Result<std::optional<PickedFile>> picked) {
                     if (!picked) {
                         printError(picked.error());
                         return done(kExitFailure);
                     }
                     if (!picked.value()) {
                         printError(path + ": no file to open");
                         return done(kExitFailure);
                     }
                     Result<ProjectDocument> document = readProjectText(std::move(picked.value()->text));
                     if (!document) {
                         printError(path + ": " + document.error());
                         return done(kExitFailure);
                     }
                     auto stores = std::make_shared<Stores>();
                     loadProjectDocument(*stores, std::move(document).value(), picked.value()->path);
                     then(std::move(stores));
                 });
}

void finishSave(Result<std::optional<std::string>> saved, const CommandDone& done) {
    if (!saved) {
        printError(saved.error());
        return done(kExitFailure);
    }
    if (!saved.value()) {
        printError("nothing was written");
        return done(kExitFailure);
    }
    done(kExitOk);
}

std::size_t keyframeCount(const KeyframeTable& table) {
    std::size_t count = 0;
    for (const auto& entry : table.entries()) count += entry.second->size();
    return count;
}

std::size_t slotKeyCount(const SlotKeyTable& table) {
    std::size_t count = 0;
    for (const auto& entry : table) count += entry.second.size();
    return count;
}

// Makes the named animation the current one; false when none has the name.
bool chooseAnimation(Stores& stores, const std::optional<std::string>& name) {
    if (!name) return true;
    const auto& list = stores.animation.state().animations;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].name != *name) continue;
        stores.animation.selectAnimation(static_cast<int>(i));
        return true;
    }
    return false;
}

std::string animationNamesText(const Stores& stores) {
    std::string names;
    for (const Animation& animation : stores.animation.state().animations)
        names += (names.empty() ? "\"" : ", \"") + animation.name + "\"";
    return names;
}

}  // namespace

void runCheck(HostServices& host, const std::string& projectPath, CommandDone done) {
    openProjectFile(host, projectPath, done, [projectPath, done](std::shared_ptr<Stores> stores) {
        const auto& skeleton = stores->skeleton.state();
        const auto& slots = stores->slots.state();
        const auto& animation = stores->animation.state();
        std::printf("%s: %zu bones, %zu slots, %zu attachments, %zu keyframes, %d frames at %d fps\n",
                    projectPath.c_str(), skeleton.bones.size(), slots.slots.size(), slots.attachments.size(),
                    keyframeCount(animation.keyframes), animation.duration, animation.fps);
        for (const Animation& each : allAnimations(animation))
            std::printf("  animation \"%s\": %d frames, %zu keyframes, %zu slot keys\n", each.name.c_str(),
                        each.duration, keyframeCount(each.keyframes), slotKeyCount(each.slotKeys));
        std::fflush(stdout);
        done(kExitOk);
    });
}

void runFormat(HostServices& host, const std::string& inputPath, CommandDone done) {
    openProjectFile(host, inputPath, done, [&host, done](std::shared_ptr<Stores> stores) {
        // A fresh editor is in setup mode, so this is the setup-mode save.
        auto document = std::make_shared<const ProjectDocument>(buildProjectDocument(*stores));
        saveTextFrom(
            host, defaultProjectFileName(stores->editor.state().currentProjectPath),
            [document](const HostServices::TextPieces& write) { writeProject(*document, write); },
            {projectFileFilter()}, std::nullopt, true,
            [done](Result<std::optional<std::string>> saved) { finishSave(std::move(saved), done); });
    });
}

void runExportSpine(HostServices& host, const std::string& inputPath, CommandDone done) {
    openProjectFile(host, inputPath, done, [&host, inputPath, done](std::shared_ptr<Stores> stores) {
        Result<QByteArray> package = buildSpinePackage(*stores);
        if (!package) {
            printError(inputPath + ": " + package.error());
            return done(kExitFailure);
        }
        saveBytes(host, stripExtension(baseName(inputPath)) + "-export.zip", std::move(package).value(),
                  {zipFileFilter()},
                  [done](Result<std::optional<std::string>> saved) { finishSave(std::move(saved), done); });
    });
}

std::optional<CliCamera> parseCliCamera(const std::string& text) {
    double values[3];
    std::size_t start = 0;
    for (int i = 0; i < 3; ++i) {
        const std::size_t comma = text.find(',', start);
        if ((i < 2) == (comma == std::string::npos)) return std::nullopt;
        const std::string part = text.substr(start, i < 2 ? comma - start : std::string::npos);
        if (part.empty()) return std::nullopt;
        char* end = nullptr;
        values[i] = std::strtod(part.c_str(), &end);
        if (end != part.c_str() + part.size() || !std::isfinite(values[i])) return std::nullopt;
        start = comma + 1;
    }
    return CliCamera{values[0], values[1], std::clamp(values[2], CameraStore::kMinZoom, CameraStore::kMaxZoom)};
}

namespace {

// The video's inputs seen through the options, and progress on a terminal.
struct FrameExport {
    VideoExportInputs inputs;
    VideoExportControl control;
    bool terminal = false;
};

FrameExport frameExport(const Stores& stores, const FrameExportOptions& options) {
    FrameExport job{videoExportInputs(stores), {}, isatty(STDERR_FILENO) != 0};
    job.inputs.camera = {options.camera.x, options.camera.y, options.camera.zoom};
    job.inputs.transparent = options.transparent;
    if (job.terminal) {
        job.control.progress = [](int framesDone, int frameCount) {
            std::fprintf(stderr, "\rframe %d of %d", framesDone, frameCount);
            if (framesDone == frameCount) std::fputc('\n', stderr);
            std::fflush(stderr);
        };
    }
    return job;
}

void reportExportFailure(const FrameExport& job, const std::string& inputPath, const std::string& error,
                         const CommandDone& done) {
    if (job.terminal) std::fputc('\n', stderr);
    printError(inputPath + ": " + error);
    done(kExitFailure);
}

void saveRendered(HostServices& host, const FrameExport& job, const std::string& inputPath, Result<QByteArray> bytes,
                  const std::string& suffix, FileFilter filter, const CommandDone& done) {
    if (!bytes) return reportExportFailure(job, inputPath, bytes.error(), done);
    saveBytes(host, stripExtension(baseName(inputPath)) + suffix, std::move(bytes).value(), {std::move(filter)},
              [done](Result<std::optional<std::string>> saved) { finishSave(std::move(saved), done); });
}

// Makes the options' animation current; false, after a usage error naming
// the project's animations, when none has that name.
bool chooseNamedAnimation(Stores& stores, const FrameExportOptions& options, const std::string& inputPath,
                          const CommandDone& done) {
    if (chooseAnimation(stores, options.animation)) return true;
    printError(inputPath + ": no animation named \"" + *options.animation + "\"; the project's animations are " +
               animationNamesText(stores));
    done(kExitUsage);
    return false;
}

}  // namespace

void runExportVideo(HostServices& host, const std::string& inputPath, const FrameExportOptions& options,
                    CommandDone done) {
    openProjectFile(host, inputPath, done, [&host, inputPath, options, done](std::shared_ptr<Stores> stores) {
        if (!chooseNamedAnimation(*stores, options, inputPath, done)) return;
        FrameExport job = frameExport(*stores, options);
        Result<QByteArray> video = renderVideo(job.inputs, job.control);
        saveRendered(host, job, inputPath, std::move(video), "-animation.webm", webmFileFilter(), done);
    });
}

void runExportGif(HostServices& host, const std::string& inputPath, const FrameExportOptions& options,
                  CommandDone done) {
    openProjectFile(host, inputPath, done, [&host, inputPath, options, done](std::shared_ptr<Stores> stores) {
        if (!chooseNamedAnimation(*stores, options, inputPath, done)) return;
        FrameExport job = frameExport(*stores, options);
        Result<QByteArray> gif = renderGif(job.inputs, options.width.value_or(kDefaultGifWidth), job.control);
        saveRendered(host, job, inputPath, std::move(gif), "-animation.gif", gifFileFilter(), done);
    });
}

void runExportFrames(HostServices& host, const std::string& inputPath, const std::string& folder,
                     const FrameExportOptions& options, CommandDone done) {
    openProjectFile(host, inputPath, done, [inputPath, folder, options, done](std::shared_ptr<Stores> stores) {
        if (!chooseNamedAnimation(*stores, options, inputPath, done)) return;
        FrameExport job = frameExport(*stores, options);
        auto opened = FrameFolder::open(folder);
        if (!opened) return reportExportFailure(job, inputPath, opened.error(), done);
        FrameFolder& frames = *opened.value();
        auto rendered = renderPngFrames(
            job.inputs, options.width.value_or(kVideoWidth),
            [&frames](int frameIndex, const QByteArray& png) { return frames.write(frameIndex, png); }, job.control);
        if (!rendered) return reportExportFailure(job, inputPath, rendered.error(), done);
        if (auto committed = frames.commit(); !committed)
            return reportExportFailure(job, inputPath, committed.error(), done);
        done(kExitOk);
    });
}

}  // namespace rigwell
