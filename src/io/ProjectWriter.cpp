// Building the project document from the stores and printing its text.
#include <algorithm>
#include <limits>

#include "host/LargeText.h"
#include "io/JsonWriter.h"
#include "io/PathRules.h"
#include "io/ProjectLooks.h"
#include "io/ProjectFile.h"
#include "io/ProjectSpineExport.h"
#include "model/AttachmentKinds.h"
#include "model/BoneKeyTables.h"
#include "model/BoneWorld.h"
#include "model/PoseMath.h"
#include "model/Stores.h"
#include "model/TrackKinds.h"

namespace rigwell {

namespace {

// The earliest frame any track keys; nothing without keys.
std::optional<int> earliestKey(const Tracks& tracks) {
    std::optional<int> earliest;
    for (const auto& [track, keys] : tracks.entries())
        if (!keys->empty() && (!earliest || keys->begin()->first < *earliest)) earliest = keys->begin()->first;
    return earliest;
}

// Every frame of the animation moved so that its earliest key (of any
// track) is frame 0; unchanged when it already is (or lies before it).
Animation shiftedToFrameZero(Animation animation) {
    const std::optional<int> earliest = earliestKey(animation.tracks);
    if (!earliest || *earliest <= 0) return animation;
    Tracks shifted;
    for (const auto& [track, keys] : animation.tracks.entries()) {
        TrackKeys moved;
        for (const auto& [frame, key] : *keys) moved.emplace_hint(moved.end(), frame - *earliest, key);
        shifted.set(track, std::move(moved));
    }
    animation.tracks = std::move(shifted);
    return animation;
}

// The keys of a project of one animation that still fits the 1.1 layout:
// named "animation", its keys fitting whole records, no eased key, no slot
// key. Nothing when it does not.
std::optional<KeyframeTable> singleAnimationKeys(const std::string& name, const Tracks& tracks) {
    if (name != "animation") return std::nullopt;
    if (hasSlotTracks(tracks)) return std::nullopt;
    auto tables = tablesFromTracks(tracks);
    if (!tables || hasEasedKey(tables->bones)) return std::nullopt;
    return std::move(tables->bones);
}

// Whether the animation's keys fit the whole records of 1.1 and 1.2.
bool fitsWholeRecords(const Tracks& tracks) {
    return forEachWholeBone(tracks, [](const WholeBoneTracks&) {});
}

// Entering animate mode on copies of the stores: the setup pose it would
// record and the keyframes as it would shift them.
void asIfEnteringAnimateMode(const Stores& stores, std::map<BoneId, BonePose>& setupPose,
                             std::vector<Animation>& animations) {
    // Both output arguments are replaced entirely, whatever the caller had put in them. The stores
    // are only read.
    AnimateModeEntry entry = animateModeEntry(stores.skeleton.state(), stores.animation.state());
    setupPose = std::move(entry.setupPose);
    animations = std::move(entry.animations);
}

// The setup pose entering animate mode records: every bone's pose by id.
std::map<BoneId, BonePose> setupPoseOf(const std::vector<Bone>& bones) {
    std::map<BoneId, BonePose> pose;
    for (const Bone& bone : bones) pose.insert_or_assign(bone.id, bone.pose());
    return pose;
}

// Whether any bone, or any entry of the setup pose, is in a runtime mode or sheared.
bool usesTransformModel(const SkeletonFields& skeleton) {
    const auto sheared = [](const BonePose& p) { return p.shearX != 0 || p.shearY != 0; };
    for (const Bone& bone : skeleton.bones)
        if (bone.inherit != Inherit::Rigwell || sheared(bone.pose())) return true;
    for (const auto& [id, pose] : skeleton.setupPose)
        if (sheared(pose)) return true;
    return false;
}

// An absent value becomes JSON null, so the member is still written under its name.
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
    // Written only where the bone is sheared.
    if (pose.shearX != 0) out.add("shearX", pose.shearX);
    if (pose.shearY != 0) out.add("shearY", pose.shearY);
    return out;
}

JsonValue keyframeJson(const Keyframe& key) {
    JsonValue out = poseJson(key.pose());
    // Unlike the optional members at the top of the document, an absent length is left out and not
    // written as null. The same holds for the curve: a key that is neither stepped nor Bezier gets
    // no "curve" member.
    if (key.length) out.add("length", *key.length);
    if (key.curve.kind == KeyCurve::Kind::Stepped) {
        out.add("curve", "stepped");
    } else if (key.curve.kind == KeyCurve::Kind::Bezier) {
        // The handles have no names in the file, so their order, x1, y1, x2, y2, is all that tells
        // them apart.
        JsonValue handles = JsonValue::array();
        handles.push(key.curve.x1).push(key.curve.y1).push(key.curve.x2).push(key.curve.y2);
        out.add("curve", std::move(handles));
    }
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
    // Written only where they differ from the Rigwell rule's unsheared bone.
    if (bone.inherit != Inherit::Rigwell) out.add("inherit", std::string(inheritWord(bone.inherit)));
    if (bone.shearX != 0) out.add("shearX", bone.shearX);
    if (bone.shearY != 0) out.add("shearY", bone.shearY);
    return out;
}

JsonValue ikJson(const IkConstraint& c) {
    JsonValue bones = JsonValue::array();
    for (const BoneId id : c.bones) bones.push(id);
    JsonValue out = JsonValue::object();
    out.add("id", c.id)
        .add("name", c.name)
        .add("bones", std::move(bones))
        .add("target", c.target)
        .add("mix", c.mix)
        .add("softness", c.softness)
        .add("bend", c.bend)
        .add("compress", c.compress)
        .add("stretch", c.stretch)
        .add("uniform", c.uniform);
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
    // How it looks and where it is drawn, where that is not the default.
    if (slot.tint != Rgba{}) out.add("tint", hexColor(slot.tint));
    if (slot.dark) out.add("dark", hexColor(*slot.dark, false));
    if (slot.blend != BlendMode::Normal) out.add("blend", std::string(blendWord(slot.blend)));
    if (slot.drawIndex >= 0) out.add("drawIndex", slot.drawIndex);
    return out;
}

// A region's own members, after the ones every attachment has.
void addRegionMembers(JsonValue& out, const Attachment& attachment) {
    out.add("imagePath", attachment.imagePath)
        .add("imageData", attachment.imageData)
        .add("width", attachment.width)
        .add("height", attachment.height)
        .add("x", attachment.x)
        .add("y", attachment.y)
        .add("rotation", attachment.rotation)
        .add("scaleX", attachment.scaleX)
        .add("scaleY", attachment.scaleY);
}

JsonValue numbersJson(const std::vector<double>& numbers) {
    JsonValue out = JsonValue::array();
    for (double n : numbers) out.push(n);
    return out;
}

JsonValue meshJson(const MeshData& mesh) {
    JsonValue vertices = JsonValue::array(), uvs = JsonValue::array(), triangles = JsonValue::array(),
              edges = JsonValue::array();
    for (const Point& p : mesh.vertices) vertices.push(p.x).push(p.y);
    for (const Point& p : mesh.uvs) uvs.push(p.x).push(p.y);
    for (const auto& t : mesh.triangles) triangles.push(t[0]).push(t[1]).push(t[2]);
    for (const auto& e : mesh.edges) edges.push(e[0]).push(e[1]);
    JsonValue out = JsonValue::object();
    out.add("id", mesh.id)
        .add("vertices", std::move(vertices))
        .add("uvs", std::move(uvs))
        .add("triangles", std::move(triangles))
        .add("hull", mesh.hull)
        .add("edges", std::move(edges));
    if (mesh.weighted()) {
        JsonValue weights = JsonValue::array();
        for (const auto& influences : mesh.weights) {
            JsonValue list = JsonValue::array();
            for (const MeshInfluence& i : influences) list.push(i.bone).push(i.x).push(i.y).push(i.weight);
            weights.push(std::move(list));
        }
        out.add("weights", std::move(weights));
    }
    return out;
}

// A mesh's or a linked mesh's members: its image, then its geometry or link.
void addMeshMembers(JsonValue& out, const Attachment& attachment) {
    out.add("imagePath", attachment.imagePath)
        .add("imageData", attachment.imageData)
        .add("width", attachment.width)
        .add("height", attachment.height);
    if (attachment.mesh) out.add("mesh", meshJson(*attachment.mesh));
    if (attachment.link) {
        JsonValue link = JsonValue::object();
        link.add("parent", attachment.link->parent)
            .add("sharesDeform", attachment.link->sharesDeform)
            .add("id", attachment.link->id);
        if (attachment.link->skin) link.add("skin", *attachment.link->skin);
        out.add("link", std::move(link));
    }
}

JsonValue attachmentJson(const Attachment& attachment) {
    JsonValue out = JsonValue::object();
    // The type word as read, so that a file keeps its text.
    out.add("slotId", attachment.slotId).add("name", attachment.name).add("type", attachment.type);
    switch (kindOf(attachment)) {
        case AttachmentKind::Region: addRegionMembers(out, attachment); break;
        case AttachmentKind::BoundingBox:
        case AttachmentKind::Point: addGuideMembers(out, attachment); break;
        case AttachmentKind::Mesh:
        case AttachmentKind::LinkedMesh: addMeshMembers(out, attachment); break;
    }
    addLookMembers(out, attachment);
    return out;
}

template <class T, class ToJson>
JsonValue listJson(const std::optional<std::vector<T>>& list, ToJson toJson) {
    // A missing list is written as null and an empty one as [], which keeps the two cases distinct
    // in the text.
    if (!list) return nullptr;
    JsonValue out = JsonValue::array();
    for (const auto& item : *list) out.push(toJson(item));
    return out;
}

JsonValue setupPoseJson(const std::optional<std::map<BoneId, BonePose>>& setupPose) {
    if (!setupPose) return nullptr;
    JsonValue out = JsonValue::object();
    // JSON member names are text, so bone id 7 is written under "7".
    for (const auto& [id, pose] : *setupPose) out.add(std::to_string(id), poseJson(pose));
    return out;
}

JsonValue keyframeTableJson(const KeyframeTable& table) {
    JsonValue out = JsonValue::object();
    // Two levels of objects, bone id and then frame: a key of bone 3 at frame 12 stands under "3"
    // and then "12". A bone whose key table is empty still gets its entry, as {}.
    for (const auto& [bone, keys] : table.entries()) {
        JsonValue frames = JsonValue::object();
        for (const auto& [frame, key] : *keys) frames.add(std::to_string(frame), keyframeJson(key));
        out.add(std::to_string(bone), std::move(frames));
    }
    return out;
}

JsonValue keyframesJson(const std::optional<KeyframeTable>& table) {
    return table ? keyframeTableJson(*table) : JsonValue(nullptr);
}

// The records as 1.1 and 1.2 hold them, read from the tracks in the walk
// that finds whether they fit them; nothing when they do not.
std::optional<JsonValue> wholeRecordsJson(const Tracks& tracks) {
    JsonValue out = JsonValue::object();
    const bool fit = forEachWholeBone(tracks, [&](const WholeBoneTracks& bone) {
        JsonValue frames = JsonValue::object();
        forEachWholeRecord(bone, [&](int frame, const Keyframe& key) {
            frames.add(std::to_string(frame), keyframeJson(key));
        });
        out.add(std::to_string(bone.bone), std::move(frames));
    });
    if (!fit) return std::nullopt;
    return out;
}

JsonValue slotKeysJson(const Tracks& tracks) {
    JsonValue out = JsonValue::object();
    for (auto it = tracks.beginOf(TrackKind::SlotAttachment); it != tracks.endOf(TrackKind::SlotAttachment); ++it) {
        JsonValue frames = JsonValue::object();
        for (const auto& [frame, key] : *it->second) frames.add(std::to_string(frame), optionalText(key.value.name));
        out.add(std::to_string(it->first.target), std::move(frames));
    }
    return out;
}

// Version 1.2: the keys as whole records, when they fit them.
std::optional<JsonValue> animationJson(const Animation& animation) {
    std::optional<JsonValue> keyframes = wholeRecordsJson(animation.tracks);
    if (!keyframes) return std::nullopt;
    JsonValue out = JsonValue::object();
    out.add("name", animation.name)
        .add("duration", animation.duration)
        .add("keyframes", std::move(*keyframes))
        .add("slotKeys", slotKeysJson(animation.tracks));
    return out;
}

// Version 1.3: null for linear, "stepped", or the Bezier's handles.
JsonValue curveJson(const KeyCurve& curve) {
    if (curve.kind == KeyCurve::Kind::Stepped) return "stepped";
    if (curve.kind == KeyCurve::Kind::Linear) return nullptr;
    JsonValue handles = JsonValue::array();
    handles.push(curve.x1).push(curve.y1).push(curve.x2).push(curve.y2);
    return handles;
}

// A key as its kind's table entry describes it: the name (or null), or its
// numbers under the kind's members, then the curve in its shortest form.
JsonValue trackKeyJson(const TrackKindInfo& kind, const Key& key) {
    if (kind.named) return key.value.name ? JsonValue(*key.value.name) : JsonValue(nullptr);
    if (kind.listed && kind.members[0].empty()) {
        JsonValue ids = JsonValue::array();
        for (const double id : key.value.list()) ids.push(id);
        return ids;
    }
    JsonValue out = JsonValue::object();
    for (int i = 0; i < kind.components; ++i)
        out.add(std::string(kind.members[static_cast<std::size_t>(i)]), key.value[i]);
    if (kind.listed) {
        out.add(std::string(kind.members[0]), numbersJson(key.value.list()));
        if (!key.curve(0).isLinear()) out.add("curve", curveJson(key.curve(0)));
        return out;
    }
    if (!kind.curved || kind.components == 0) return out;
    // A key is stepped as a whole, as the export takes it: by its first component.
    bool shared = key.curve(0).kind == KeyCurve::Kind::Stepped;
    if (!shared) {
        shared = true;
        for (int i = 1; i < kind.components; ++i) shared = shared && key.curve(i) == key.curve(0);
    }
    if (shared) {
        if (!key.curve(0).isLinear()) out.add("curve", curveJson(key.curve(0)));
    } else {
        JsonValue perComponent = JsonValue::array();
        for (int i = 0; i < kind.components; ++i)
            perComponent.push(key.curve(i).kind == KeyCurve::Kind::Bezier ? curveJson(key.curve(i)) : JsonValue(nullptr));
        out.add("curve", std::move(perComponent));
    }
    return out;
}

// Target id -> kind word -> frame -> key, for the tracks of one target.
JsonValue tracksJson(const Tracks& tracks, TrackTarget target) {
    // Tracks lie ordered by kind, then target: gather each target's in kind order.
    std::map<int, std::vector<Tracks::Entries::const_iterator>> byTarget;
    for (auto it = tracks.entries().begin(); it != tracks.entries().end(); ++it)
        if (trackKind(it->first.kind).target == target) byTarget[it->first.target].push_back(it);
    JsonValue out = JsonValue::object();
    for (const auto& [id, entries] : byTarget) {
        JsonValue kinds = JsonValue::object();
        for (const auto& entry : entries) {
            const TrackKindInfo& kind = trackKind(entry->first.kind);
            JsonValue frames = JsonValue::object();
            for (const auto& [frame, key] : *entry->second) frames.add(std::to_string(frame), trackKeyJson(kind, key));
            kinds.add(std::string(kind.word), std::move(frames));
        }
        out.add(std::to_string(id), std::move(kinds));
    }
    return out;
}

JsonValue trackAnimationJson(const Animation& animation) {
    JsonValue out = JsonValue::object();
    out.add("name", animation.name)
        .add("duration", animation.duration)
        .add("bones", tracksJson(animation.tracks, TrackTarget::Bone))
        .add("slots", tracksJson(animation.tracks, TrackTarget::Slot));
    // The skeleton's own tracks (the draw order), each under its word, where the animation has one.
    for (const auto& [id, keys] : animation.tracks.entries()) {
        const TrackKindInfo& kind = trackKind(id.kind);
        // Events are written on their own, below.
        if (kind.target != TrackTarget::Skeleton || kind.kind == TrackKind::Event) continue;
        JsonValue frames = JsonValue::object();
        for (const auto& [frame, key] : *keys) frames.add(std::to_string(frame), trackKeyJson(kind, key));
        out.add(std::string(kind.word), std::move(frames));
    }
    if (auto events = eventTrackJson(animation.tracks)) out.add("events", std::move(*events));
    // Written only where some constraint is keyed.
    JsonValue constraints = tracksJson(animation.tracks, TrackTarget::Constraint);
    if (!constraints.members().empty()) out.add("constraints", std::move(constraints));
    // Meshes' deform tracks, only where there are some.
    if (animation.tracks.beginOf(TrackKind::MeshDeform) != animation.tracks.endOf(TrackKind::MeshDeform))
        out.add("meshes", tracksJson(animation.tracks, TrackTarget::Mesh));
    return out;
}

// The list of a 1.2 or 1.3 file, and the version it needs: 1.3 when any
// animation's keys do not fit whole records, or the document says 1.3.
std::pair<JsonValue, const char*> animationsJson(const ProjectDocument& document) {
    const std::vector<Animation>& animations = *document.animations;
    bool tracksForm = document.version == kProjectVersionTracks;
    JsonValue list = JsonValue::array();
    for (const Animation& animation : animations) {
        if (tracksForm) break;
        std::optional<JsonValue> whole = animationJson(animation);
        if (!whole) tracksForm = true;
        else list.push(std::move(*whole));
    }
    if (tracksForm) {
        list = JsonValue::array();
        for (const Animation& animation : animations) list.push(trackAnimationJson(animation));
    }
    return {std::move(list), tracksForm ? kProjectVersionTracks : nullptr};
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
            // A vertex prints its place, uv, triangles' share and weights in about 250 bytes.
            if (attachment.mesh) size += (attachment.mesh->vertices.size() + attachment.mesh->triangles.size()) * 256;
            if (attachment.imageData) size += attachment.imageData->size();
            if (attachment.sequence)
                for (const SequenceImage& image : attachment.sequence->images)
                    if (image.imageData) size += kPerRecord + image.imageData->size();
            size += attachment.vertices.size() * 64;
        }
    }
    if (document.events)
        for (const EventDefinition& event : *document.events)
            size += kPerRecord + (event.audioData ? event.audioData->size() : 0);
    std::size_t records = 0;
    if (document.bones) records += document.bones->size();
    if (document.skins) records += document.skins->size();
    if (document.slots) records += document.slots->size();
    if (document.setupPose) records += document.setupPose->size();
    if (document.keyframes)
        for (const auto& [bone, keys] : document.keyframes->entries()) records += 1 + keys->size();
    // One property's key prints in a share of a whole record (1.1, 1.2), or
    // on its own with its curves (1.3, about 250 bytes); its track in less.
    constexpr std::size_t kPerTrack = 128;
    const std::size_t perKey = document.version == kProjectVersionTracks ? 320 : 128;
    if (document.animations) {
        for (const Animation& animation : *document.animations)
            for (const auto& [track, keys] : animation.tracks.entries()) {
                size += kPerTrack + keys->size() * perKey;
                for (const auto& [frame, key] : *keys)
                    size += key.value.list().size() * 26;
            }
    }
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
    // The world values written beside each bone are those of the setup pose.
    std::vector<Bone> bones = skeleton.bones;
    computeWorldTransforms(bones);
    document.bones = std::move(bones);
    document.skins = skeleton.skins;
    document.activeSkinId = skeleton.activeSkinId;
    document.slots = slots.slots;
    document.attachments = slots.attachments;
    if (!slots.attachmentSkins.empty()) document.attachmentSkins = slots.attachmentSkins;
    if (!animation.events.empty()) document.events = animation.events;
    // Skins, events, guides and sequences are members of 1.3 alone.
    const bool looks = usesLooks(slots.attachments, slots.attachmentSkins, animation.events, allAnimations(animation));
    if (!skeleton.ikConstraints.empty()) document.ik = skeleton.ikConstraints;
    // A project of one animation whose keys neither take a setup edit nor
    // move to frame 0 is read where it lies, without copying its tracks.
    const bool onlyOne = animation.animations.size() == 1 && animation.current == 0;
    // A bone in a runtime mode or sheared, how slots look and their own draw
    // order need the tracks form (1.3).
    const bool slotLooks = std::any_of(slots.slots.begin(), slots.slots.end(), [](const Slot& slot) {
        return slot.tint != Rgba{} || slot.dark || slot.blend != BlendMode::Normal || slot.drawIndex >= 0;
    });
    // So do skins, events, guides and sequences, and IK constraints.
    const bool transformModel =
        usesTransformModel(skeleton) || slotLooks || looks || !skeleton.ikConstraints.empty();
    const bool asItLies = onlyOne && !transformModel && !hasSetupDelta(skeleton) &&
                          earliestKey(animation.tracks).value_or(0) <= 0;
    if (asItLies) {
        if (auto keys = singleAnimationKeys(animation.animations.front().name, animation.tracks)) {
            document.setupPose = setupPoseOf(skeleton.bones);
            document.keyframes = std::move(*keys);
            document.duration = animation.duration;
        }
    }
    if (!document.keyframes) {
        // The file holds the setup pose: the edits made since it was last
        // recorded are recorded, and carried into the keys, as entering
        // animate mode would.
        std::map<BoneId, BonePose> setupPose;
        std::vector<Animation> animations;
        asIfEnteringAnimateMode(stores, setupPose, animations);
        document.setupPose = std::move(setupPose);
        for (Animation& each : animations) each = shiftedToFrameZero(std::move(each));
        // Read as it lies, a project that does not fit 1.1 does not fit it shifted either.
        std::optional<KeyframeTable> keys;
        // Meshes are written only in the tracks form.
        const bool meshes = std::any_of(slots.attachments.begin(), slots.attachments.end(),
                                        [](const Attachment& a) { return a.mesh || a.link; });
        if (!asItLies && !transformModel && !meshes && animations.size() == 1)
            keys = singleAnimationKeys(animations.front().name, animations.front().tracks);
        if (keys) {
            document.keyframes = std::move(*keys);
            document.duration = animations.front().duration;
        } else {
            const bool fit = std::all_of(animations.begin(), animations.end(),
                                         [](const Animation& each) { return fitsWholeRecords(each.tracks); });
            document.version = fit && !transformModel && !meshes ? kProjectVersionAnimations : kProjectVersionTracks;
            document.animations = std::move(animations);
        }
    }
    document.fps = animation.fps;
    document.backgroundImage = editor.backgroundImage;
    document.audioData = animation.audioData;
    document.audioName = animation.audioName;
    document.audioVolume = animation.audioVolume;
    document.audioOffsetFrames = animation.audioOffsetFrames;
    document.spineExport = editor.spineExport;
    return document;
}

namespace {

JsonValue projectJson(const ProjectDocument& document) {
    JsonValue root = JsonValue::object();
    std::optional<std::pair<JsonValue, const char*>> animations;
    if (document.animations) animations = animationsJson(document);
    // Keys that only the tracks form holds make the file 1.3, whatever the document says.
    root.add("version", animations && animations->second ? JsonValue(animations->second) : optionalText(document.version))
        .add("bones", listJson(document.bones, boneJson))
        .add("skins", listJson(document.skins, skinJson))
        .add("activeSkinId", optionalNumber(document.activeSkinId))
        .add("setupPose", setupPoseJson(document.setupPose))
        .add("slots", listJson(document.slots, slotJson))
        .add("attachments", listJson(document.attachments, attachmentJson));
    if (document.attachmentSkins) root.add("attachmentSkins", attachmentSkinsJson(*document.attachmentSkins));
    if (document.events) root.add("events", eventDefinitionsJson(*document.events));
    if (document.ik && !document.ik->empty()) root.add("ik", listJson(document.ik, ikJson));
    if (document.animations) {
        // Versions 1.2 and 1.3: the list stands where keyframes and duration stand in 1.1.
        root.add("animations", std::move(animations->first));
    } else {
        root.add("keyframes", keyframesJson(document.keyframes)).add("duration", optionalNumber(document.duration));
    }
    root.add("fps", optionalNumber(document.fps))
        .add("backgroundImage", document.backgroundImage)
        .add("audioData", document.audioData)
        .add("audioName", optionalText(document.audioName))
        .add("audioVolume", optionalNumber(document.audioVolume))
        .add("audioOffsetFrames", optionalNumber(document.audioOffsetFrames));
    if (document.spineExport) root.add("spineExport", spineExportJson(*document.spineExport));
    return root;
}

}  // namespace

std::string serializeProject(const ProjectDocument& document) {
    std::string text;
    // The reservation must come before any text is appended, or the buffer would grow, and be
    // copied, along the way.
    reserveLargeText(text, expectedTextSize(document));
    appendJsonText(text, projectJson(document));
    return text;
}

// Prints the same JSON tree as serializeProject but hands it to the sink, so no string for the
// whole text is set up here and no size estimate is needed.
void writeProject(const ProjectDocument& document, const JsonTextSink& sink) {
    writeJsonText(projectJson(document), sink);
}

std::string projectText(const Stores& stores) { return serializeProject(buildProjectDocument(stores)); }

std::string defaultProjectFileName(const std::optional<std::string>& currentProjectPath) {
    if (!currentProjectPath) return "rigwell-project.json";
    // The result ends in ".json" whatever extension the current path had. Only a missing path
    // gives the fixed name above; an empty one still passes through the path rules.
    return stripExtension(baseName(*currentProjectPath)) + ".json";
}

}  // namespace rigwell
