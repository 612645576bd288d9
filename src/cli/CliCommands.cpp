/*
 * Carries out the command-line program's commands: checking, reformatting and exporting a project,
 * and printing its pose. Each command loads the project into fresh stores first; those that offer
 * an animation or skin then select it in the stores. The pose and the frame exports draw from the
 * inputs videoExportInputs takes from the stores, so the selection must come before that call.
 * Reports and the pose go to standard output, errors and progress to standard error, which keeps
 * the output fit for piping. Exit codes tell a failed read, render or write from a wrong name or
 * frame.
 */
#include "cli/CliCommands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <map>
#include <optional>
#include <set>

#include <unistd.h>

#include "host/PathFiles.h"
#include "io/ProjectFile.h"
#include "io/SpineExport.h"
#include "io/SpineExportTransforms.h"
#include "io/FrameFolder.h"
#include "io/JsonWriter.h"
#include "media/FrameSequenceExport.h"
#include "media/GifExport.h"
#include "media/ScaledExport.h"
#include "media/SpineGamePackage.h"
#include "media/VideoExport.h"
#include "model/AttachmentKinds.h"
#include "model/MeshPose.h"
#include "model/Pose.h"
#include "model/Sequences.h"
#include "model/WorldPlacement.h"
#include "model/Stores.h"
#include "model/TrackKinds.h"

namespace rigwell {

namespace {

void printError(const std::string& text) { std::fprintf(stderr, "rigwell-cli: %s\n", text.c_str()); }

// Reads and loads the project as the editor's Open does; reports a failure itself.
std::unique_ptr<Stores> openProject(const std::string& path) {
    Result<ProjectDocument> document = readProjectFile(path);
    if (!document) {
        printError(document.error());
        return nullptr;
    }
    auto stores = std::make_unique<Stores>();
    // value() on an rvalue Result hands the document out for moving, so `document` must not be
    // used after this call.
    loadProjectDocument(*stores, std::move(document).value(), path);
    return stores;
}

// Turns the result of a write into the command's exit code and prints the error, if any. Success
// prints nothing, so a command that wants a report adds its own.
int finishWrite(const Result<void>& written) {
    if (written) return kExitOk;
    printError(written.error());
    return kExitFailure;
}

// Bone keys count once per bone and frame, however many properties they key.
std::size_t keyframeCount(const Tracks& tracks) {
    // The set merges the properties of a bone: rotation and position keys both at frame 10 count
    // 1, and a further key at frame 20 makes it 2.
    std::map<BoneId, std::set<int>> frames;
    for (const auto& [track, keys] : tracks.entries()) {
        // For other kinds the target need not be a bone, so their keys must not be filed under a
        // bone id.
        if (!trackKind(track.kind).boneProperty) continue;
        for (const auto& [frame, key] : *keys) frames[track.target].insert(frame);
    }
    std::size_t count = 0;
    for (const auto& [bone, each] : frames) count += each.size();
    return count;
}

// Adds up the keys of the slot attachment tracks alone. Nothing is merged here, unlike the bone
// keys: two tracks each keyed at frame 10 count 2.
std::size_t slotKeyCount(const Tracks& tracks) {
    std::size_t count = 0;
    for (auto it = tracks.beginOf(TrackKind::SlotAttachment); it != tracks.endOf(TrackKind::SlotAttachment); ++it)
        count += it->second->size();
    return count;
}

// Makes the named animation the current one; false when none has the name.
bool chooseAnimation(Stores& stores, const std::optional<std::string>& name) {
    // No name asked for is a success and keeps the animation that loading the project made
    // current.
    if (!name) return true;
    const auto& list = stores.animation.state().animations;
    for (std::size_t i = 0; i < list.size(); ++i) {
        // Names are compared exactly, and when two animations share one the first in the list is
        // taken.
        if (list[i].name != *name) continue;
        stores.animation.selectAnimation(static_cast<int>(i));
        return true;
    }
    return false;
}

// Quotes and joins the names for an error message, as in "idle", "walk"; the text is empty when
// the project has no animations.
std::string animationNamesText(const Stores& stores) {
    std::string names;
    for (const Animation& animation : stores.animation.state().animations)
        names += (names.empty() ? "\"" : ", \"") + animation.name + "\"";
    return names;
}

}  // namespace

// Loading is the check itself: a project that cannot be read ends with the failure code, and one
// that loads is summarised.
int runCheck(const std::string& projectPath) {
    const auto stores = openProject(projectPath);
    if (!stores) return kExitFailure;
    const auto& skeleton = stores->skeleton.state();
    const auto& slots = stores->slots.state();
    const auto& animation = stores->animation.state();
    // The keyframes, length and rate in this line are those the animation state holds directly;
    // the lines after it go through allAnimations, one for each animation.
    std::printf("%s: %zu bones, %zu slots, %zu attachments, %zu keyframes, %d frames at %d fps\n",
                projectPath.c_str(), skeleton.bones.size(), slots.slots.size(), slots.attachments.size(),
                keyframeCount(animation.tracks), animation.duration, animation.fps);
    for (const Animation& each : allAnimations(animation))
        std::printf("  animation \"%s\": %d frames, %zu keyframes, %zu slot keys\n", each.name.c_str(),
                    each.duration, keyframeCount(each.tracks), slotKeyCount(each.tracks));
    std::fflush(stdout);
    return kExitOk;
}

// Loads the project and saves it again with no edit in between, so the output differs from the
// input only by what loading and writing themselves change.
int runFormat(const std::string& inputPath, const std::string& outputPath) {
    const auto stores = openProject(inputPath);
    if (!stores) return kExitFailure;
    // A fresh editor is in setup mode, so this is the setup-mode save.
    return finishWrite(writeProjectFile(outputPath, buildProjectDocument(*stores)));
}

int runExportSpine(const std::string& inputPath, const std::string& outputPath, const SpineExportOptions& options) {
    const auto stores = openProject(inputPath);
    if (!stores) return kExitFailure;
    // The settings saved in the project come first, or the defaults when it has none, and each
    // option then replaces only its own field. With a saved padding of 4 and only a scale option
    // of 0.5, the padding stays 4.
    SpineExportSettings settings = stores->editor.state().spineExport.value_or(SpineExportSettings{});
    if (options.maxPageSize) settings.maxPageSize = *options.maxPageSize;
    if (options.padding) settings.padding = *options.padding;
    // The four flags work in one direction only: leaving out noRotate keeps the project's own
    // choice and does not turn rotation on.
    if (options.noPowerOfTwo) settings.powerOfTwo = false;
    if (options.noStrip) settings.stripWhitespace = false;
    if (options.noRotate) settings.rotate = false;
    if (options.premultipliedAlpha) settings.premultipliedAlpha = true;
    if (options.scale) settings.scale = *options.scale;
    if (options.format) settings.format = *options.format;
    const ProjectDocument document = buildProjectDocument(*stores);
    auto package = buildGameSpinePackage(document, settings);
    if (!package) {
        printError(inputPath + ": " + package.error());
        return kExitFailure;
    }
    // The package is complete in memory by now, so a build that fails has returned before the
    // output path is touched.
    const int written = finishWrite(writeFileAt(outputPath, package.value().bytes));
    if (written == kExitOk) {
        std::printf("%s: %s\n", outputPath.c_str(), spinePackageReportText(package.value().report).c_str());
        std::fflush(stdout);
        // These remarks on the document appear only after a successful write and go to standard
        // error. They leave the exit code as it is.
        if (const std::string report = spineExportReport(document); !report.empty())
            std::fprintf(stderr, "%s: %s\n", inputPath.c_str(), report.c_str());
    }
    return written;
}

// Reads "x,y,zoom" as exactly three finite numbers, and gives none for any other text. A zoom
// outside the camera's range is clamped rather than refused.
std::optional<CliCamera> parseCliCamera(const std::string& text) {
    double values[3];
    std::size_t start = 0;
    for (int i = 0; i < 3; ++i) {
        const std::size_t comma = text.find(',', start);
        // The first two numbers must be followed by a comma and the third must not. So "1,2" fails
        // at i = 1, where a comma is missing, and "1,2,3,4" at i = 2, where there is one too many.
        if ((i < 2) == (comma == std::string::npos)) return std::nullopt;
        const std::string part = text.substr(start, i < 2 ? comma - start : std::string::npos);
        if (part.empty()) return std::nullopt;
        char* end = nullptr;
        values[i] = std::strtod(part.c_str(), &end);
        // strtod stops at the first character it cannot use, so for "1x" `end` falls short of the
        // part's end. It also accepts "inf" and "nan", which the finite test turns away.
        if (end != part.c_str() + part.size() || !std::isfinite(values[i])) return std::nullopt;
        // After the third number `comma` is npos and this wraps round to 0, but the loop ends
        // there and `start` is not read again.
        start = comma + 1;
    }
    return CliCamera{values[0], values[1], std::clamp(values[2], CameraStore::kMinZoom, CameraStore::kMaxZoom)};
}

namespace {

// The video's inputs seen through the options, and progress on a terminal.
struct FrameExport {
    VideoExportInputs inputs;
    VideoExportControl control;
    // Whether standard error is a terminal. It decides both whether progress is shown and whether
    // an error must first end the progress line.
    bool terminal = false;
};

FrameExport frameExport(const Stores& stores, const FrameExportOptions& options) {
    FrameExport job{videoExportInputs(stores), {}, isatty(STDERR_FILENO) != 0};
    job.inputs.camera = {options.camera.x, options.camera.y, options.camera.zoom};
    job.inputs.transparent = options.transparent;
    job.inputs.outputFps = options.fps.value_or(0);
    if (job.terminal) {
        // The carriage return makes each count overwrite the one before, and the newline comes
        // only with the last frame. The lambda captures nothing, so the job can be returned and
        // copied without leaving a dangling reference.
        job.control.progress = [](int framesDone, int frameCount) {
            std::fprintf(stderr, "\rframe %d of %d", framesDone, frameCount);
            if (framesDone == frameCount) std::fputc('\n', stderr);
            std::fflush(stderr);
        };
    }
    return job;
}

int reportExportFailure(const FrameExport& job, const std::string& inputPath, const std::string& error) {
    // A render that stops early leaves the cursor behind a count such as "frame 12 of 40"; without
    // this newline the error would be joined to it.
    if (job.terminal) std::fputc('\n', stderr);
    printError(inputPath + ": " + error);
    return kExitFailure;
}

// Takes the finished bytes of the video or GIF, so a failed render returns here before the output
// path is touched.
int saveRendered(const FrameExport& job, const std::string& inputPath, const Result<QByteArray>& bytes,
                 const std::string& outputPath) {
    if (!bytes) return reportExportFailure(job, inputPath, bytes.error());
    return finishWrite(writeFileAt(outputPath, bytes.value()));
}

// Makes the options' animation current; false, after a usage error naming
// the project's animations, when none has that name.
bool chooseSkin(Stores& stores, const std::optional<std::string>& name, const std::string& inputPath);

// Applies both the animation and the skin option for the frame exports. An unknown animation stops
// it before the skin is looked at; either way the message is already printed, and the caller only
// has to return kExitUsage.
bool chooseNamedAnimation(Stores& stores, const FrameExportOptions& options, const std::string& inputPath) {
    if (!chooseAnimation(stores, options.animation)) {
        // The option holds a name here, since chooseAnimation fails only when one was given.
        printError(inputPath + ": no animation named \"" + *options.animation + "\"; the project's animations are " +
                   animationNamesText(stores));
        return false;
    }
    return chooseSkin(stores, options.skin, inputPath);
}

}  // namespace

namespace {

// The default skin, then the named ones.
std::string skinNamesText(const Stores& stores) {
    std::string names = "\"" + std::string(kDefaultSkinName) + "\"";
    for (const AttachmentSkin& skin : stores.slots.state().attachmentSkins) names += ", \"" + skin.name + "\"";
    return names;
}

// An id that matches none of the named skins, as the default skin's does, gives the default skin's
// name.
std::string skinNameOf(const Stores& stores, AttachmentSkinId id) {
    const AttachmentSkin* skin = findAttachmentSkin(stores.slots.state().attachmentSkins, id);
    return skin ? skin->name : std::string(kDefaultSkinName);
}

// The attachment a slot shows: its placeholder in the shown skin, else in the default skin.
const Attachment* shownAttachment(const Stores& stores, const std::vector<Attachment>& attachments, const Slot& slot) {
    // Null tells the caller that the slot shows nothing. That happens for a slot without an
    // attachment name and also for a name that no skin in the lookup resolves.
    if (!slot.attachmentName) return nullptr;
    return skinAttachment(attachments, slot.id, *slot.attachmentName, stores.slots.state().shownSkin);
}

JsonValue eventJson(const FiredEvent& event) {
    JsonValue out = JsonValue::object();
    out.add("name", event.name);
    out.add("int", event.intValue);
    out.add("float", event.floatValue);
    out.add("string", event.text);
    // These three fields are present only when the event's definition holds sound data, so a
    // reader must treat them as optional. Sound data without a name gives a null "audio".
    if (event.definition && event.definition->audioData) {
        out.add("audio", event.definition->audioName ? JsonValue(*event.definition->audioName) : JsonValue(nullptr));
        out.add("volume", event.definition->volume);
        out.add("balance", event.definition->balance);
    }
    return out;
}

// How the slot looks at the frame: its colour [r, g, b, a], its dark colour
// [r, g, b] (null without two-colour tint) and its blend mode.
void addSlotLookJson(JsonValue& record, const Slot& slot) {
    JsonValue color = JsonValue::array();
    color.push(slot.tint.r).push(slot.tint.g).push(slot.tint.b).push(slot.tint.a);
    record.add("color", std::move(color));
    if (slot.dark) {
        JsonValue dark = JsonValue::array();
        dark.push(slot.dark->r).push(slot.dark->g).push(slot.dark->b);
        record.add("dark", std::move(dark));
    } else {
        record.add("dark", nullptr);
    }
    record.add("blend", std::string(blendWord(slot.blend)));
}

// One frame of the pose as the command prints it.
JsonValue poseFrameJson(const Stores& stores, int frame, const Pose& pose, const std::vector<Attachment>& attachments,
                        const Tracks& tracks) {
    JsonValue bones = JsonValue::array();
    for (std::size_t i = 0; i < pose.bones.size(); ++i) {
        // pose.world runs parallel to pose.bones, so one index serves both.
        const WorldMatrix& m = pose.world[i];
        JsonValue bone = JsonValue::object();
        bone.add("name", pose.bones[i].name);
        bone.add("x", m.x);
        bone.add("y", m.y);
        bone.add("a", m.a);
        bone.add("b", m.b);
        bone.add("c", m.c);
        bone.add("d", m.d);
        bones.push(std::move(bone));
    }
    // Each slot's bone as the drawing finds it: the first in list order.
    std::vector<const Bone*> slotBones(pose.slots.size(), nullptr);
    // Going backwards writes the earliest entry last, so that one stays: a slot drawn at positions
    // 1 and 4 of the order keeps the bone from position 1. A slot that is not in the draw order
    // keeps null.
    for (auto it = pose.drawOrder.rbegin(); it != pose.drawOrder.rend(); ++it)
        slotBones[it->slot] = &pose.bones[it->bone];
    JsonValue slots = JsonValue::array();
    // Made at the first mesh of the frame and shared by the later ones, so a frame without meshes
    // does not build it.
    std::optional<BoneMatrices> matrices;
    for (std::size_t i = 0; i < pose.slots.size(); ++i) {
        const Slot& slot = pose.slots[i];
        JsonValue record = JsonValue::object();
        record.add("name", slot.name);
        const Attachment* attachment = shownAttachment(stores, attachments, slot);
        // A placeholder that resolves in no skin shows nothing.
        record.add("attachment", attachment ? JsonValue(*slot.attachmentName) : JsonValue(nullptr));
        // Points are flattened into one list, so (1, 2) and (3, 4) become [1, 2, 3, 4]. The list
        // stays empty when the slot shows nothing or has no bone in the draw order.
        JsonValue vertices = JsonValue::array();
        if (attachment && slotBones[i]) {
            // The pointer leads into pose.bones, so subtracting the start of that array gives the
            // bone's index, which also picks its world matrix.
            const WorldMatrix& world = pose.world[static_cast<std::size_t>(slotBones[i] - pose.bones.data())];
            if (const auto mesh = meshSource(*attachment, attachments)) {
                // A mesh: every vertex's world position, in vertex order.
                if (!matrices) matrices.emplace(pose.bones, pose.world);
                for (const Point& p : meshWorldVertices(*mesh->mesh, slot.deform.get(), world, *matrices))
                    vertices.push(p.x).push(p.y);
            } else {
                for (const Point& p : attachmentVertices(*attachment, *slotBones[i], world)) vertices.push(p.x).push(p.y);
            }
        }
        record.add("vertices", std::move(vertices));
        if (attachment) {
            record.add("type", std::string(attachmentKind(kindOf(*attachment)).spineType));
            // Skin 0 is the default skin. It can be named here even while another skin is shown,
            // because the lookup falls back to it.
            record.add("attachmentSkin", attachment->skin == 0 ? std::string(kDefaultSkinName)
                                                               : skinNameOf(stores, attachment->skin));
            if (attachment->sequence)
                record.add("sequenceIndex", sequenceImageIndex(slot.sequence, *attachment->sequence));
        }
        addSlotLookJson(record, slot);
        slots.push(std::move(record));
    }
    JsonValue drawOrder = JsonValue::array();
    // Follows the draw order, so a slot that is not drawn is missing here although it is listed
    // under "slots".
    for (const DrawnSlot& drawn : pose.drawOrder) drawOrder.push(pose.slots[drawn.slot].name);
    JsonValue out = JsonValue::object();
    out.add("frame", frame);
    out.add("bones", std::move(bones));
    out.add("slots", std::move(slots));
    out.add("drawOrder", std::move(drawOrder));
    // Each IK constraint's values at the frame, where the project has any.
    if (!pose.constraints.empty()) {
        JsonValue ik = JsonValue::array();
        for (const IkConstraint& c : pose.constraints) {
            JsonValue record = JsonValue::object();
            record.add("name", c.name)
                .add("mix", c.mix)
                .add("softness", c.softness)
                .add("bend", c.bend)
                .add("compress", c.compress)
                .add("stretch", c.stretch);
            ik.push(std::move(record));
        }
        out.add("ik", std::move(ik));
    }
    // The events keyed at this frame: those playback fires on reaching it.
    JsonValue events = JsonValue::array();
    // The range leaves out its start and takes in its end: frame 10 asks for what lies after 9 up
    // to 10. Frame 0 starts from -1, so events on the very first frame are found too.
    for (const FiredEvent& event : eventsBetween(tracks, frame - 1, frame, stores.animation.state().events))
        events.push(eventJson(event));
    out.add("events", std::move(events));
    return out;
}

}  // namespace

namespace {

// Shows the named skin; false, after a usage error naming the project's skins, when none has the name.
bool chooseSkin(Stores& stores, const std::optional<std::string>& name, const std::string& inputPath) {
    if (!name) return true;
    const auto id = attachmentSkinNamed(stores.slots.state().attachmentSkins, *name);
    // Tests whether an id was found, not its value, so an id of 0 would still be accepted.
    if (!id) {
        printError(inputPath + ": no skin named \"" + *name + "\"; the project's skins are " + skinNamesText(stores));
        return false;
    }
    // Changes the skin shown in the stores, so the export inputs must be taken after this.
    showAttachmentSkin(stores, *id);
    return true;
}

}  // namespace

// Prints one frame, or each frame of the animation, as a single JSON text. Names and the frame
// number are checked before any pose is computed, so a usage error leaves no partial JSON on
// standard output.
int runPose(const std::string& projectPath, const PoseOptions& options) {
    const auto stores = openProject(projectPath);
    if (!stores) return kExitFailure;
    if (!chooseAnimation(*stores, options.animation)) {
        printError(projectPath + ": no animation named \"" + *options.animation + "\"; the project's animations are " +
                   animationNamesText(*stores));
        return kExitUsage;
    }
    if (!chooseSkin(*stores, options.skin, projectPath)) return kExitUsage;
    // The animation as the video export draws it.
    const VideoExportInputs inputs = videoExportInputs(*stores);
    // Frames count from 0, so with a duration of 30 frame 29 is accepted and 30 refused. With a
    // duration of 0 no frame can be asked for, and the message says so.
    if (options.frame && (*options.frame < 0 || *options.frame >= inputs.duration)) {
        printError(projectPath + ": frame " + std::to_string(*options.frame) + " is outside the animation, " +
                   (inputs.duration > 0 ? "whose frames are 0 to " + std::to_string(inputs.duration - 1)
                                        : std::string("which has no frames")));
        return kExitUsage;
    }
    const auto& animation = stores->animation.state();
    JsonValue frames = JsonValue::array();
    Pose pose;
    PoseCache cache;
    // A chosen frame 7 gives the range 7 up to but not including 8. Without one the range is 0 up
    // to the duration, and a duration of 0 leaves "frames" an empty array.
    const int first = options.frame.value_or(0);
    const int end = options.frame ? first + 1 : inputs.duration;
    for (int frame = first; frame < end; ++frame) {
        computePose(inputs.bones, inputs.slots, &inputs.tracks, frame, pose, &cache, &inputs.constraints);
        // Must come after computePose, which sets up the pose for this frame, and before
        // poseFrameJson, which reads each slot's deform for the mesh vertices.
        applyMeshDeforms(pose, inputs.attachments, &inputs.tracks, frame);
        frames.push(poseFrameJson(*stores, frame, pose, inputs.attachments, inputs.tracks));
    }
    JsonValue out = JsonValue::object();
    // A negative index becomes 0 and so names the first animation. When the list is empty the
    // bounds test on the next line gives an empty name.
    const auto current = static_cast<std::size_t>(std::max(animation.current, 0));
    out.add("animation", current < animation.animations.size() ? animation.animations[current].name : std::string());
    if (options.skin) out.add("skin", *options.skin);
    out.add("fps", inputs.fps);
    out.add("frames", std::move(frames));
    std::string text = toJsonText(out);
    text += '\n';
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    return kExitOk;
}

int runExportVideo(const std::string& inputPath, const std::string& outputPath, const FrameExportOptions& options) {
    const auto stores = openProject(inputPath);
    if (!stores) return kExitFailure;
    if (!chooseNamedAnimation(*stores, options, inputPath)) return kExitUsage;
    FrameExport job = frameExport(*stores, options);
    // The video takes its width through the inputs, whereas the GIF and PNG renderers get theirs
    // as an argument.
    job.inputs.width = options.width.value_or(0);
    return saveRendered(job, inputPath, renderVideo(job.inputs, job.control), outputPath);
}

int runExportGif(const std::string& inputPath, const std::string& outputPath, const FrameExportOptions& options) {
    const auto stores = openProject(inputPath);
    if (!stores) return kExitFailure;
    if (!chooseNamedAnimation(*stores, options, inputPath)) return kExitUsage;
    FrameExport job = frameExport(*stores, options);
    return saveRendered(job, inputPath, renderGif(job.inputs, options.width.value_or(kDefaultGifWidth), job.control),
                        outputPath);
}

int runExportFrames(const std::string& inputPath, const std::string& folder, const FrameExportOptions& options) {
    const auto stores = openProject(inputPath);
    if (!stores) return kExitFailure;
    if (!chooseNamedAnimation(*stores, options, inputPath)) return kExitUsage;
    FrameExport job = frameExport(*stores, options);
    // Opened before rendering, so a folder that cannot be used is reported without drawing a
    // single frame.
    auto opened = FrameFolder::open(folder);
    if (!opened) return reportExportFailure(job, inputPath, opened.error());
    FrameFolder& frames = *opened.value();
    // Each PNG goes to the folder as the renderer delivers it, rather than being gathered in
    // memory first. The callback returns the result of the write to the renderer, and its
    // reference to `frames` holds because `opened` outlives the call.
    auto rendered = renderPngFrames(
        job.inputs, options.width.value_or(kVideoWidth),
        [&frames](int frameIndex, const QByteArray& png) { return frames.write(frameIndex, png); }, job.control);
    if (!rendered) return reportExportFailure(job, inputPath, rendered.error());
    // Reached only after rendering has succeeded, so a failed run is not committed. A failure of
    // the commit itself still fails the command, even though the frames were already passed to
    // write.
    if (auto committed = frames.commit(); !committed) return reportExportFailure(job, inputPath, committed.error());
    return kExitOk;
}

}  // namespace rigwell
