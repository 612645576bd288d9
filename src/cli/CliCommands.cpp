#include "cli/CliCommands.h"

#include <cstdio>
#include <memory>
#include <optional>

#include "host/HostServices.h"
#include "io/FileAccess.h"
#include "io/PathRules.h"
#include "io/ProjectFile.h"
#include "io/SpineExport.h"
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

}  // namespace

void runCheck(HostServices& host, const std::string& projectPath, CommandDone done) {
    openProjectFile(host, projectPath, done, [projectPath, done](std::shared_ptr<Stores> stores) {
        const auto& skeleton = stores->skeleton.state();
        const auto& slots = stores->slots.state();
        const auto& animation = stores->animation.state();
        std::printf("%s: %zu bones, %zu slots, %zu attachments, %zu keyframes, %d frames at %d fps\n",
                    projectPath.c_str(), skeleton.bones.size(), slots.slots.size(), slots.attachments.size(),
                    keyframeCount(animation.keyframes), animation.duration, animation.fps);
        std::fflush(stdout);
        done(kExitOk);
    });
}

void runFormat(HostServices& host, const std::string& inputPath, CommandDone done) {
    openProjectFile(host, inputPath, done, [&host, done](std::shared_ptr<Stores> stores) {
        // A fresh editor is in setup mode, so this is the setup-mode save.
        std::string text = projectText(*stores);
        saveText(host, defaultProjectFileName(stores->editor.state().currentProjectPath), std::move(text),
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

}  // namespace rigwell
