// Building the project document from the stores and printing its text.
#include <algorithm>
#include <limits>

#include "host/LargeText.h"
#include "io/JsonWriter.h"
#include "io/PathRules.h"
#include "io/ProjectFile.h"
#include "model/Stores.h"

namespace rigwell {

namespace {

// Every frame moved so that the earliest keyframe of the whole animation is
// frame 0; unchanged when it already is (or lies before it).
KeyframeTable shiftedToFrameZero(const KeyframeTable& table) {
    int earliest = std::numeric_limits<int>::max();
    for (const auto& [bone, keys] : table.entries())
        if (!keys->empty()) earliest = std::min(earliest, keys->begin()->first);
    if (earliest == std::numeric_limits<int>::max() || earliest <= 0) return table;
    KeyframeTable shifted;
    for (const auto& [bone, keys] : table.entries()) {
        BoneKeys moved;
        for (const auto& [frame, key] : *keys) moved.emplace_hint(moved.end(), frame - earliest, key);
        shifted.set(bone, std::move(moved));
    }
    return shifted;
}

// Entering animate mode on copies of the stores: the setup pose it would
// record and the keyframes as it would shift them.
void asIfEnteringAnimateMode(const Stores& stores, std::map<BoneId, BonePose>& setupPose, KeyframeTable& keyframes) {
    AnimateModeEntry entry = animateModeEntry(stores.skeleton.state(), stores.animation.state().keyframes);
    setupPose = std::move(entry.setupPose);
    keyframes = std::move(entry.keyframes);
}

JsonValue optionalText(const std::optional<std::string>& text) {
    return text ? JsonValue(*text) : JsonValue(nullptr);
}

template <class T>
JsonValue optionalNumber(const std::optional<T>& number) {
    return number ? JsonValue(*number) : JsonValue(nullptr);
}

JsonValue poseJson(const BonePose& pose) {
    JsonValue out = JsonValue::object();
    out.add("x", pose.x).add("y", pose.y).add("rotation", pose.rotation).add("scaleX", pose.scaleX).add("scaleY", pose.scaleY);
    return out;
}

JsonValue keyframeJson(const Keyframe& key) {
    JsonValue out = poseJson(key.pose());
    if (key.length) out.add("length", *key.length);
    return out;
}

JsonValue boneJson(const Bone& bone) {
    JsonValue out = JsonValue::object();
    out.add("id", bone.id)
        .add("name", bone.name)
        .add("parentId", optionalNumber(bone.parentId))
        .add("x", bone.x)
        .add("y", bone.y)
        .add("rotation", bone.rotation)
        .add("length", bone.length)
        .add("scaleX", bone.scaleX)
        .add("scaleY", bone.scaleY)
        .add("skinId", bone.skinId)
        .add("_wx", bone._wx)
        .add("_wy", bone._wy)
        .add("_wrot", bone._wrot);
    return out;
}

JsonValue skinJson(const Skin& skin) {
    JsonValue out = JsonValue::object();
    out.add("id", skin.id).add("name", skin.name).add("color", skin.color);
    return out;
}

JsonValue slotJson(const Slot& slot) {
    JsonValue out = JsonValue::object();
    out.add("id", slot.id)
        .add("name", slot.name)
        .add("boneId", slot.boneId)
        .add("color", slot.color)
        .add("attachmentName", optionalText(slot.attachmentName))
        .add("drawOrder", slot.drawOrder);
    return out;
}

JsonValue attachmentJson(const Attachment& attachment) {
    JsonValue out = JsonValue::object();
    out.add("slotId", attachment.slotId)
        .add("name", attachment.name)
        .add("type", attachment.type)
        .add("imagePath", attachment.imagePath)
        .add("imageData", attachment.imageData)
        .add("width", attachment.width)
        .add("height", attachment.height)
        .add("x", attachment.x)
        .add("y", attachment.y)
        .add("rotation", attachment.rotation)
        .add("scaleX", attachment.scaleX)
        .add("scaleY", attachment.scaleY);
    return out;
}

template <class T, class ToJson>
JsonValue listJson(const std::optional<std::vector<T>>& list, ToJson toJson) {
    if (!list) return nullptr;
    JsonValue out = JsonValue::array();
    for (const auto& item : *list) out.push(toJson(item));
    return out;
}

JsonValue setupPoseJson(const std::optional<std::map<BoneId, BonePose>>& setupPose) {
    if (!setupPose) return nullptr;
    JsonValue out = JsonValue::object();
    for (const auto& [id, pose] : *setupPose) out.add(std::to_string(id), poseJson(pose));
    return out;
}

JsonValue keyframesJson(const std::optional<KeyframeTable>& table) {
    if (!table) return nullptr;
    JsonValue out = JsonValue::object();
    for (const auto& [bone, keys] : table->entries()) {
        JsonValue frames = JsonValue::object();
        for (const auto& [frame, key] : *keys) frames.add(std::to_string(frame), keyframeJson(key));
        out.add(std::to_string(bone), std::move(frames));
    }
    return out;
}

// Room for the whole text, so it is printed into one buffer that never
// moves: the big texts as they are, plus a generous share for every record
// (a keyframe prints in about 200 bytes).
std::size_t expectedTextSize(const ProjectDocument& document) {
    constexpr std::size_t kPerRecord = 512;
    std::size_t size = std::size_t{64} << 10;
    for (const SharedText& text : {document.backgroundImage, document.audioData})
        if (text) size += text->size();
    if (document.attachments) {
        for (const auto& attachment : *document.attachments) {
            size += kPerRecord + attachment.name.size() + attachment.imagePath.size();
            if (attachment.imageData) size += attachment.imageData->size();
        }
    }
    std::size_t records = 0;
    if (document.bones) records += document.bones->size();
    if (document.skins) records += document.skins->size();
    if (document.slots) records += document.slots->size();
    if (document.setupPose) records += document.setupPose->size();
    if (document.keyframes)
        for (const auto& [bone, keys] : document.keyframes->entries()) records += 1 + keys->size();
    return size + records * kPerRecord;
}

}  // namespace

ProjectDocument buildProjectDocument(const Stores& stores) {
    const SkeletonFields& skeleton = stores.skeleton.state();
    const AnimationFields& animation = stores.animation.state();
    const SlotFields& slots = stores.slots.state();
    const EditorFields& editor = stores.editor.state();

    ProjectDocument document;
    document.version = kProjectVersion;
    std::vector<Bone> bones = skeleton.bones;
    std::map<BoneId, BonePose> setupPose = skeleton.setupPose;
    KeyframeTable keyframes = animation.keyframes;
    if (editor.mode == EditorMode::Animate) {
        // The bones hold the current frame's pose; the file keeps the setup pose.
        for (Bone& bone : bones) {
            const auto entry = setupPose.find(bone.id);
            if (entry == setupPose.end()) continue;
            bone.x = entry->second.x;
            bone.y = entry->second.y;
            bone.rotation = entry->second.rotation;
            bone.scaleX = entry->second.scaleX;
            bone.scaleY = entry->second.scaleY;
        }
    } else {
        // The reader applies setupPose to the bones, so record the edits made
        // since it was last taken, and carry them into the keyframes.
        asIfEnteringAnimateMode(stores, setupPose, keyframes);
    }
    document.bones = std::move(bones);
    document.skins = skeleton.skins;
    document.activeSkinId = skeleton.activeSkinId;
    document.setupPose = std::move(setupPose);
    document.slots = slots.slots;
    document.attachments = slots.attachments;
    document.keyframes = shiftedToFrameZero(keyframes);
    document.duration = animation.duration;
    document.fps = animation.fps;
    document.backgroundImage = editor.backgroundImage;
    document.audioData = animation.audioData;
    document.audioName = animation.audioName;
    document.audioVolume = animation.audioVolume;
    document.audioOffsetFrames = animation.audioOffsetFrames;
    return document;
}

namespace {

JsonValue projectJson(const ProjectDocument& document) {
    JsonValue root = JsonValue::object();
    root.add("version", optionalText(document.version))
        .add("bones", listJson(document.bones, boneJson))
        .add("skins", listJson(document.skins, skinJson))
        .add("activeSkinId", optionalNumber(document.activeSkinId))
        .add("setupPose", setupPoseJson(document.setupPose))
        .add("slots", listJson(document.slots, slotJson))
        .add("attachments", listJson(document.attachments, attachmentJson))
        .add("keyframes", keyframesJson(document.keyframes))
        .add("duration", optionalNumber(document.duration))
        .add("fps", optionalNumber(document.fps))
        .add("backgroundImage", document.backgroundImage)
        .add("audioData", document.audioData)
        .add("audioName", optionalText(document.audioName))
        .add("audioVolume", optionalNumber(document.audioVolume))
        .add("audioOffsetFrames", optionalNumber(document.audioOffsetFrames));
    return root;
}

}  // namespace

std::string serializeProject(const ProjectDocument& document) {
    std::string text;
    reserveLargeText(text, expectedTextSize(document));
    appendJsonText(text, projectJson(document));
    return text;
}

void writeProject(const ProjectDocument& document, const JsonTextSink& sink) {
    writeJsonText(projectJson(document), sink);
}

std::string projectText(const Stores& stores) { return serializeProject(buildProjectDocument(stores)); }

std::string defaultProjectFileName(const std::optional<std::string>& currentProjectPath) {
    if (!currentProjectPath) return "rigwell-project.json";
    return stripExtension(baseName(*currentProjectPath)) + ".json";
}

}  // namespace rigwell
