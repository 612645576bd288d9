#include "io/SpineExportSkeleton.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <numbers>
#include <optional>
#include <set>
#include <unordered_map>
#include <utility>

#include "io/JsonWriter.h"
#include "io/SpineExportAppearance.h"
#include "io/SpineExportLength.h"
#include "io/SpineExportIk.h"
#include "io/SpineExportMeshes.h"
#include "io/SpineExportImages.h"
#include "io/SpineExportRules.h"
#include "model/AttachmentKinds.h"
#include "model/BoneWorld.h"
#include "model/SlotDrawOrder.h"
#include "model/TrackKinds.h"

namespace rigwell {

namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// The first bone with each id, as the pose math finds a parent; hashed once
// for the many lookups of an export.
class BoneIndex {
public:
    explicit BoneIndex(const std::vector<Bone>& bones) {
        firstOf_.reserve(bones.size());
        for (std::size_t i = 0; i < bones.size(); ++i) firstOf_.try_emplace(bones[i].id, i);
    }
    std::size_t find(BoneId id) const {
        const auto it = firstOf_.find(id);
        return it != firstOf_.end() ? it->second : kNone;
    }

private:
    std::unordered_map<BoneId, std::size_t> firstOf_;
};

std::vector<std::size_t> parentIndices(const std::vector<Bone>& bones) {
    const BoneIndex index(bones);
    std::vector<std::size_t> parents(bones.size(), kNone);
    for (std::size_t i = 0; i < bones.size(); ++i) {
        if (bones[i].parentId) parents[i] = index.find(*bones[i].parentId);
    }
    return parents;
}

// Adds one attachments-timelines tree (skin, slot, attachment, timeline) to
// another, keeping what both hold.
void mergeAttachmentTimelines(JsonValue& into, const JsonValue& from) {
    for (const auto& [name, value] : from.members()) {
        JsonValue* there = into.find(name);
        if (there && there->isObject() && value.isObject()) mergeAttachmentTimelines(*there, value);
        else into.set(name, value);
    }
}

BonePose setupOf(const Bone& bone, const std::map<BoneId, BonePose>& setupPose) {
    const auto it = setupPose.find(bone.id);
    return it != setupPose.end() ? it->second : bone.pose();
}

JsonValue boneJson(const Bone& bone, const BonePose& setup, const Bone* parent) {
    JsonValue out = JsonValue::object();
    out.add("name", bone.name);
    if (parent) out.add("parent", parent->name);
    // The runtime's bones have a length too; it draws and measures nothing else.
    if (bone.length != 0) out.add("length", roundTo2(bone.length));
    if (setup.x != 0) out.add("x", roundTo2(setup.x));
    if (setup.y != 0) out.add("y", roundTo2(-setup.y));
    if (setup.rotation != 0) out.add("rotation", roundTo2(-setup.rotation));
    // Scales keep every digit: two decimals would resize whole limbs.
    if (setup.scaleX != 1) out.add("scaleX", setup.scaleX);
    if (setup.scaleY != 1) out.add("scaleY", setup.scaleY);
    // Angles, so y up turns them round, to hundredths as rotations are.
    if (setup.shearX != 0) out.add("shearX", roundTo2(-setup.shearX));
    if (setup.shearY != 0) out.add("shearY", roundTo2(-setup.shearY));
    // The Rigwell rule scales a child's offset by its parent's own scale only
    // and never bends angles by scale; under uniform positive scales noScale
    // does the same (io/SpineExportTransforms.h names the bones where it
    // does not). The runtime's own modes are written by name, normal (its
    // default) left out.
    if (bone.inherit == Inherit::Rigwell) {
        if (parent) out.add("transform", "noScale");
    } else if (bone.inherit != Inherit::Normal) {
        out.add("transform", std::string(inheritWord(bone.inherit)));
    }
    return out;
}

double radians(double degrees) { return degrees * std::numbers::pi / 180; }

// The editor draws an attachment in the frame turned by the bone's and then
// the attachment's rotation, mirrored where the combined scale is negative,
// with its offset in that frame and not scaled by the bone. The runtime puts
// a region's x, y in the bone's own frame, scaled by the bone, and turns only
// the image by the region's rotation. `bone` is the setup pose of the slot's bone.
// A bone in one of the runtime's modes draws its image as the runtime does
// (model/WorldPlacement.h): offset, turn and scale go over as they are, read y up.
JsonValue regionJson(const Attachment& attachment, const BonePose& bone, Inherit inherit,
                     const std::string& imageName) {
    const double mirrorX = attachment.scaleX * bone.scaleX < 0 ? -1 : 1;
    const double mirrorY = attachment.scaleY * bone.scaleY < 0 ? -1 : 1;
    const double ox = mirrorX * attachment.x;
    const double oy = mirrorY * attachment.y;
    const double c = std::cos(radians(attachment.rotation));
    const double s = std::sin(radians(attachment.rotation));
    double x = c * ox - s * oy;
    double y = s * ox + c * oy;
    // A zero scale collapses the image in both; the offset then stays unscaled.
    if (bone.scaleX != 0) x /= bone.scaleX;
    if (bone.scaleY != 0) y /= bone.scaleY;
    // The runtime mirrors the region with the bone, after the region's own
    // turn: a bone mirrored along one axis turns it the other way round.
    bool boneMirrored = (bone.scaleX < 0) != (bone.scaleY < 0);
    if (inherit != Inherit::Rigwell) {
        x = attachment.x;
        y = attachment.y;
        boneMirrored = false;
    }

    JsonValue out = JsonValue::object();
    out.add("type", std::string(attachmentKind(AttachmentKind::Region).spineType));
    out.add("name", attachment.name);
    const std::string safe = imageName.empty() ? safeEntryName(attachment.name) : imageName;
    if (safe != attachment.name) out.add("path", safe);
    out.add("x", roundTo2(x));
    out.add("y", roundTo2(-y));
    out.add("rotation", roundTo2(boneMirrored ? attachment.rotation : -attachment.rotation));
    out.add("width", roundTo2(attachment.width));
    out.add("height", roundTo2(attachment.height));
    // The editor shows an image at half its pixel size times its scale.
    out.add("scaleX", attachment.scaleX / 2);
    out.add("scaleY", attachment.scaleY / 2);
    return out;
}

// A key's ease as a Spine 4.1 "curve" for the values `from` -> `to` of one
// timeline: "stepped", or per value the handles in absolute time and value.
void addCurve(JsonValue& entry, const Key* key, double time1, double time2, int components,
              const std::array<double, kMaxKeyNumbers>& from, const std::array<double, kMaxKeyNumbers>& to) {
    if (!key || components == 0) return;
    bool linear = true;
    for (int i = 0; i < components; ++i) linear = linear && key->curve(i).isLinear();
    if (linear) return;
    if (key->curve(0).kind == KeyCurve::Kind::Stepped) {
        entry.add("curve", "stepped");
        return;
    }
    const double dt = time2 - time1;
    JsonValue handles = JsonValue::array();
    for (int i = 0; i < components; ++i) {
        const auto c = static_cast<std::size_t>(i);
        // A linear component is the straight Bezier through its ends.
        const KeyCurve curve = key->curve(i).kind == KeyCurve::Kind::Bezier ? key->curve(i) : KeyCurve{};
        handles.push(time1 + curve.x1 * dt).push(from[c] + curve.y1 * (to[c] - from[c]));
        handles.push(time1 + curve.x2 * dt).push(from[c] + curve.y2 * (to[c] - from[c]));
    }
    entry.add("curve", std::move(handles));
}

// One track as its Spine timeline. Before its first key the runtime shows
// the setup pose; where the editor holds the first key instead, a key at
// time 0 holds it with no curve.
std::optional<JsonValue> spineTimeline(const TrackKindInfo& kind, const TrackKeys& keys, const BonePose& setup,
                                       int fps) {
    if (keys.empty() || kind.spineTimeline.empty()) return std::nullopt;
    std::vector<std::pair<double, const Key*>> entries;
    const bool held = !kind.setupBeforeFirstKey && keys.begin()->first > 0;
    if (held) entries.emplace_back(0.0, &keys.begin()->second);
    // Every digit of the time: at 24 or 30 fps a time rounded to hundredths
    // puts the key between frames, and the poses around it move.
    for (const auto& [frame, key] : keys) entries.emplace_back(frame / static_cast<double>(fps), &key);

    int memberCount = 0;
    while (memberCount < kMaxKeyNumbers && !kind.spineMembers[static_cast<std::size_t>(memberCount)].empty())
        ++memberCount;
    const auto valuesOf = [&](const Key& key) {
        std::array<double, kMaxKeyNumbers> out{};
        if (kind.toSpine) kind.toSpine(key.value, setup, out);
        if (kind.spineRounded)
            for (double& v : out) v = roundTo2(v);
        return out;
    };

    JsonValue timeline = JsonValue::array();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto& [time, key] = entries[i];
        JsonValue entry = JsonValue::object();
        entry.add("time", time);
        if (kind.named) {
            entry.add(std::string(kind.spineMembers[0]), key->value.name ? JsonValue(*key->value.name) : JsonValue(nullptr));
        } else {
            const auto v = valuesOf(*key);
            for (int m = 0; m < memberCount; ++m)
                entry.add(std::string(kind.spineMembers[static_cast<std::size_t>(m)]), v[static_cast<std::size_t>(m)]);
            // The ease shapes the segment to the next entry; the last has none.
            const bool last = i + 1 == entries.size();
            if (!last && !(held && i == 0) && kind.curved) {
                addCurve(entry, key, time, entries[i + 1].first, kind.components, v, valuesOf(*entries[i + 1].second));
            }
        }
        timeline.push(std::move(entry));
    }
    return timeline;
}

// The timelines of one bone or slot: every kind of `target` with a Spine
// timeline, in the runtime's usual order.
JsonValue spineTimelines(const Tracks& tracks, TrackTarget target, int id, const BonePose& setup, int fps) {
    std::vector<const TrackKindInfo*> kinds;
    for (const TrackKindInfo& kind : trackKinds())
        if (kind.target == target && !kind.spineTimeline.empty()) kinds.push_back(&kind);
    std::stable_sort(kinds.begin(), kinds.end(),
                     [](const TrackKindInfo* a, const TrackKindInfo* b) { return a->spineOrder < b->spineOrder; });
    JsonValue timelines = JsonValue::object();
    for (const TrackKindInfo* kind : kinds) {
        const TrackKeys* keys = tracks.find({kind->kind, id});
        if (!keys) continue;
        if (auto timeline = spineTimeline(*kind, *keys, setup, fps))
            timelines.add(std::string(kind->spineTimeline), std::move(*timeline));
    }
    return timelines;
}

// Safe names, made unique with a " 2", " 3", ... suffix where two collide.
std::vector<std::string> animationNames(const std::vector<Animation>& animations) {
    std::vector<std::string> names;
    std::set<std::string> taken;
    for (const Animation& animation : animations) {
        const std::string base = safeAnimationName(animation.name);
        std::string name = base;
        for (int n = 2; taken.count(name); ++n) name = base + " " + std::to_string(n);
        taken.insert(name);
        names.push_back(std::move(name));
    }
    return names;
}

}  // namespace

std::vector<std::size_t> spineBoneOrder(const std::vector<Bone>& bones) {
    const std::vector<std::size_t> parents = parentIndices(bones);
    enum class Mark { Unseen, OnPath, Placed };
    std::vector<Mark> marks(bones.size(), Mark::Unseen);
    std::vector<std::size_t> order;
    order.reserve(bones.size());
    std::vector<std::size_t> path;
    for (std::size_t i = 0; i < bones.size(); ++i) {
        // Climb to the first ancestor already placed (or a root, or a cycle),
        // then place the climbed chain from the top down.
        path.clear();
        for (std::size_t j = i; j != kNone && marks[j] == Mark::Unseen; j = parents[j]) {
            marks[j] = Mark::OnPath;
            path.push_back(j);
        }
        for (auto it = path.rbegin(); it != path.rend(); ++it) {
            marks[*it] = Mark::Placed;
            order.push_back(*it);
        }
    }
    return order;
}

std::vector<Slot> spineSlotsInDrawOrder(const std::vector<Bone>& bones, const std::vector<Slot>& slots) {
    // Each bone's slots in list order, gathered in one pass.
    std::unordered_map<BoneId, std::vector<const Slot*>> slotsOf;
    for (const Slot& slot : slots) slotsOf[slot.boneId].push_back(&slot);
    std::vector<Slot> ordered;
    std::set<BoneId> seen;
    for (const Bone& bone : bones) {
        if (!seen.insert(bone.id).second) continue;  // a repeated id draws its slots once
        if (const auto it = slotsOf.find(bone.id); it != slotsOf.end())
            for (const Slot* slot : it->second) ordered.push_back(*slot);
    }
    // Where the slots keep a setup order of their own, that order.
    if (hasOwnDrawOrder(ordered))
        std::stable_sort(ordered.begin(), ordered.end(), [](const Slot& a, const Slot& b) {
            return (a.drawIndex < 0 ? INT_MAX : a.drawIndex) < (b.drawIndex < 0 ? INT_MAX : b.drawIndex);
        });
    return ordered;
}

std::vector<Attachment> spineAttachmentsToExport(const std::vector<Bone>& bones, const std::vector<Slot>& slots,
                                                 const std::vector<Attachment>& attachments) {
    const BoneIndex index(bones);
    std::set<SlotId> drawn, undrawn;
    for (const Slot& slot : slots) {
        (index.find(slot.boneId) != kNone ? drawn : undrawn).insert(slot.id);
    }
    std::vector<Attachment> kept;
    for (const Attachment& attachment : attachments) {
        if (undrawn.count(attachment.slotId) && !drawn.count(attachment.slotId)) continue;
        kept.push_back(attachment);
    }
    return kept;
}

std::string buildSkeletonJson(const std::vector<Bone>& bones, const std::map<BoneId, BonePose>& setupPose,
                              const std::vector<Slot>& slots, const std::vector<Attachment>& attachments,
                              const std::vector<Animation>& animations, int fps, const SpineExportLooks& looks,
                              const std::vector<IkConstraint>& constraints) {
    return toJsonText(buildSkeletonTree(bones, setupPose, slots, attachments, animations, fps, looks, constraints));
}

JsonValue buildSkeletonTree(const std::vector<Bone>& bones, const std::map<BoneId, BonePose>& setupPose,
                            const std::vector<Slot>& slots, const std::vector<Attachment>& attachments,
                            const std::vector<Animation>& animations, int fps, const SpineExportLooks& looks,
                            const std::vector<IkConstraint>& constraints) {
    JsonValue document = JsonValue::object();

    JsonValue header = JsonValue::object();
    header.add("hash", "Rigwell");
    header.add("spine", "4.1.0");
    header.add("width", 512);
    header.add("height", 512);
    if (std::any_of(looks.events.begin(), looks.events.end(),
                    [](const EventDefinition& e) { return e.audioData && !e.audioData->empty(); }))
        header.add("audio", std::string("./") + kSpineAudioFolder);
    document.add("skeleton", std::move(header));

    const std::vector<std::size_t> parents = parentIndices(bones);
    const std::vector<std::size_t> order = spineBoneOrder(bones);
    std::vector<bool> placed(bones.size(), false);
    JsonValue bonesJson = JsonValue::array();
    for (const std::size_t i : order) {
        const std::size_t p = parents[i];
        const Bone* parent = (p != kNone && placed[p]) ? &bones[p] : nullptr;
        JsonValue bone = boneJson(bones[i], setupOf(bones[i], setupPose), parent);
        bonesJson.push(std::move(bone));
        placed[i] = true;
    }
    document.add("bones", std::move(bonesJson));
    std::map<BoneId, int> exportedBoneIndex;
    for (std::size_t i = 0; i < order.size(); ++i) exportedBoneIndex.try_emplace(bones[order[i]].id, static_cast<int>(i));

    const std::vector<Slot> drawn = spineSlotsInDrawOrder(bones, slots);
    const BoneIndex boneIndex(bones);
    std::set<SlotId> drawnIds;
    JsonValue slotsJson = JsonValue::array();
    for (const Slot& slot : drawn) {
        drawnIds.insert(slot.id);
        JsonValue s = JsonValue::object();
        s.add("name", slot.name);
        s.add("bone", bones[boneIndex.find(slot.boneId)].name);
        if (slot.attachmentName && !slot.attachmentName->empty()) s.add("attachment", *slot.attachmentName);
        addSpineSlotLook(s, slot, animations);
        slotsJson.push(std::move(s));
    }
    document.add("slots", std::move(slotsJson));
    if (JsonValue ik = spineIkJson(bones, constraints); !ik.isNull()) document.add("ik", std::move(ik));

    // The default skin first, then the named ones: each slot's attachments
    // of the skin under their placeholders.
    const std::vector<std::string> imageNames = spineImageNames(attachments);
    JsonValue skins = JsonValue::array();
    std::vector<std::pair<AttachmentSkinId, std::string>> skinList{{0, std::string(kDefaultSkinName)}};
    for (const AttachmentSkin& named : looks.skins) skinList.emplace_back(named.id, named.name);
    for (const auto& [skinId, skinName] : skinList) {
        JsonValue skinAttachments = JsonValue::object();
        for (const Slot& slot : slots) {
            if (!drawnIds.count(slot.id)) continue;
            const Bone& slotBone = bones[boneIndex.find(slot.boneId)];
            const BonePose boneSetup = setupOf(slotBone, setupPose);
            JsonValue entries = JsonValue::object();
            bool any = false;
            for (const Attachment& attachment : attachments) {
                if (attachment.slotId != slot.id || attachment.skin != skinId) continue;
                // Each kind of attachment is written as its own Spine type.
                switch (kindOf(attachment)) {
                    case AttachmentKind::Region: {
                        JsonValue region =
                            regionJson(attachment, boneSetup, slotBone.inherit,
                                       imageNames[static_cast<std::size_t>(&attachment - attachments.data())]);
                        addSpineSequence(region, attachment);
                        entries.set(attachment.name, std::move(region));
                        break;
                    }
                    case AttachmentKind::BoundingBox:
                    case AttachmentKind::Point: entries.set(attachment.name, spineGuideJson(attachment)); break;
                    case AttachmentKind::Mesh:
                    case AttachmentKind::LinkedMesh:
                        entries.set(attachment.name,
                                    spineMeshJson(attachment,
                                                  imageNames[static_cast<std::size_t>(&attachment - attachments.data())],
                                                  exportedBoneIndex, attachments, looks.skins));
                        break;
                }
                any = true;
            }
            if (any) skinAttachments.set(slot.name, std::move(entries));
        }
        JsonValue skin = JsonValue::object();
        skin.add("name", skinName);
        skin.add("attachments", std::move(skinAttachments));
        skins.push(std::move(skin));
    }
    document.add("skins", std::move(skins));
    if (!looks.events.empty()) document.add("events", spineEventsJson(looks.events));

    // The meshes whose deform keys are written: those of the drawn slots'
    // meshes and of their linked meshes that keep keys of their own.
    std::set<int> deformed;
    for (const Attachment& attachment : attachments) {
        if (!drawnIds.count(attachment.slotId)) continue;
        if (attachment.mesh) deformed.insert(attachment.mesh->id);
        else if (attachment.link && !attachment.link->sharesDeform) deformed.insert(attachment.link->id);
    }
    const std::vector<std::string> names = animationNames(animations);
    JsonValue animationsJson = JsonValue::object();
    for (std::size_t a = 0; a < animations.size(); ++a) {
        // The runtime's animation ends at its last key: the tracks end at the duration.
        const auto isExported = [&](TrackId track) {
            if (track.kind == TrackKind::MeshDeform) return deformed.count(track.target) > 0;
            const TrackKindInfo& kind = trackKind(track.kind);
            if (kind.spineTimeline.empty() && !writtenAsAppearance(track.kind)) return false;
            if (kind.target == TrackTarget::Skeleton) return true;
            return kind.target == TrackTarget::Bone ? boneIndex.find(track.target) != kNone
                                                    : drawnIds.count(track.target) > 0;
        };
        const Tracks tracks = spineTracksOfLength(animations[a].tracks, animations[a].duration, isExported);
        JsonValue animatedBones = JsonValue::object();
        for (const Bone& bone : bones) {
            JsonValue timelines = spineTimelines(tracks, TrackTarget::Bone, bone.id, setupOf(bone, setupPose), fps);
            if (!timelines.members().empty()) animatedBones.set(bone.name, std::move(timelines));
        }
        JsonValue animatedSlots = JsonValue::object();
        for (const Slot& slot : drawn) {
            JsonValue timelines = spineTimelines(tracks, TrackTarget::Slot, slot.id, BonePose{}, fps);
            addSpineColorTimelines(timelines, tracks, slot.id, fps);
            if (!timelines.members().empty()) animatedSlots.set(slot.name, std::move(timelines));
        }
        JsonValue deforms = spineDeformTimelines(tracks, drawn, attachments, looks.skins, fps);
        bool anyTimeline =
            !animatedSlots.members().empty() || !animatedBones.members().empty() || !deforms.isNull();
        JsonValue animation = JsonValue::object();
        if (!animatedSlots.members().empty()) animation.add("slots", std::move(animatedSlots));
        animation.add("bones", std::move(animatedBones));
        auto sequences = spineSequenceTimelines(tracks, drawn, attachments, looks.skins, fps);
        if (sequences || !deforms.isNull()) {
            JsonValue timelines = sequences ? std::move(*sequences) : JsonValue::object();
            if (!deforms.isNull()) mergeAttachmentTimelines(timelines, deforms);
            animation.add("attachments", std::move(timelines));
        }
        if (auto events = spineEventTimeline(tracks, looks.events, fps)) animation.add("events", std::move(*events));
        if (JsonValue ik = spineIkTimelines(bones, constraints, tracks, fps); !ik.members().empty()) {
            animation.add("ik", std::move(ik));
            anyTimeline = true;
        }
        addSpineDrawOrder(animation, tracks, drawn, fps);
        // With nothing keyed, a draw-order key at the end (the setup order)
        // gives the animation its length and changes nothing.
        if (!anyTimeline && !animation.find("drawOrder")) {
            JsonValue end = JsonValue::object();
            end.add("time", std::max(animations[a].duration, 1) / static_cast<double>(fps));
            JsonValue order = JsonValue::array();
            order.push(std::move(end));
            animation.add("drawOrder", std::move(order));
        }
        animationsJson.add(names[a], std::move(animation));
    }
    document.add("animations", std::move(animationsJson));
    return document;
}

}  // namespace rigwell
