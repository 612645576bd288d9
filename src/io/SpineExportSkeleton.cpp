#include "io/SpineExportSkeleton.h"

#include <cmath>
#include <numbers>
#include <optional>
#include <set>
#include <utility>

#include "io/JsonWriter.h"
#include "io/SpineExportRules.h"

namespace rigwell {

namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// The first bone with the id, as the pose math finds a parent.
std::size_t findBoneIndex(const std::vector<Bone>& bones, BoneId id) {
    for (std::size_t i = 0; i < bones.size(); ++i) {
        if (bones[i].id == id) return i;
    }
    return kNone;
}

std::vector<std::size_t> parentIndices(const std::vector<Bone>& bones) {
    std::vector<std::size_t> parents(bones.size(), kNone);
    for (std::size_t i = 0; i < bones.size(); ++i) {
        if (bones[i].parentId) parents[i] = findBoneIndex(bones, *bones[i].parentId);
    }
    return parents;
}

BonePose setupOf(const Bone& bone, const std::map<BoneId, BonePose>& setupPose) {
    const auto it = setupPose.find(bone.id);
    return it != setupPose.end() ? it->second : bone.pose();
}

// The runtime multiplies its setup scale by a scale key.
double relativeScale(double key, double setup) {
    if (key == 0) return 1;  // a zero scale key is written as 1
    return setup == 0 ? key : key / setup;
}

JsonValue boneJson(const Bone& bone, const BonePose& setup, const Bone* parent) {
    JsonValue out = JsonValue::object();
    out.add("name", bone.name);
    if (parent) out.add("parent", parent->name);
    if (setup.x != 0) out.add("x", roundTo2(setup.x));
    if (setup.y != 0) out.add("y", roundTo2(-setup.y));
    if (setup.rotation != 0) out.add("rotation", roundTo2(-setup.rotation));
    // Scales keep every digit: two decimals would resize whole limbs.
    if (setup.scaleX != 1) out.add("scaleX", setup.scaleX);
    if (setup.scaleY != 1) out.add("scaleY", setup.scaleY);
    // The editor scales a child's offset by its parent's own scale only and
    // never bends angles by scale; with uniform scales noScale does the same.
    if (parent) out.add("transform", "noScale");
    return out;
}

double radians(double degrees) { return degrees * std::numbers::pi / 180; }

// The editor draws an attachment in the frame turned by the bone's and then
// the attachment's rotation, mirrored where the combined scale is negative,
// with its offset in that frame and not scaled by the bone. The runtime puts
// a region's x, y in the bone's own frame, scaled by the bone, and turns only
// the image by the region's rotation. `bone` is the setup pose of the slot's bone.
JsonValue regionJson(const Attachment& attachment, const BonePose& bone) {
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
    const bool boneMirrored = (bone.scaleX < 0) != (bone.scaleY < 0);

    JsonValue out = JsonValue::object();
    out.add("type", "region");
    out.add("name", attachment.name);
    const std::string safe = safeEntryName(attachment.name);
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

std::optional<JsonValue> boneTimelines(const BoneKeys& keys, const BonePose& setup, int fps) {
    if (keys.empty()) return std::nullopt;
    std::vector<std::pair<double, const Keyframe*>> entries;
    // Before its first key the runtime shows the setup pose; the editor holds the first key.
    if (keys.begin()->first > 0) entries.emplace_back(0.0, &keys.begin()->second);
    // Every digit of the time: at 24 or 30 fps a time rounded to hundredths
    // puts the key between frames, and the poses around it move.
    for (const auto& [frame, key] : keys) entries.emplace_back(frame / static_cast<double>(fps), &key);

    JsonValue translate = JsonValue::array();
    JsonValue rotate = JsonValue::array();
    JsonValue scale = JsonValue::array();
    for (const auto& [time, key] : entries) {
        JsonValue t = JsonValue::object();
        t.add("time", time);
        t.add("x", roundTo2(key->x - setup.x));
        t.add("y", roundTo2(-(key->y - setup.y)));
        translate.push(std::move(t));

        // 4.x reads "value"; "angle" stays for older readers.
        const double angle = roundTo2(-(key->rotation - setup.rotation));
        JsonValue r = JsonValue::object();
        r.add("time", time);
        r.add("value", angle);
        r.add("angle", angle);
        rotate.push(std::move(r));

        JsonValue s = JsonValue::object();
        s.add("time", time);
        s.add("x", relativeScale(key->scaleX, setup.scaleX));
        s.add("y", relativeScale(key->scaleY, setup.scaleY));
        scale.push(std::move(s));
    }
    JsonValue timelines = JsonValue::object();
    timelines.add("translate", std::move(translate));
    timelines.add("rotate", std::move(rotate));
    timelines.add("scale", std::move(scale));
    return timelines;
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
    std::vector<Slot> ordered;
    std::set<BoneId> seen;
    for (const Bone& bone : bones) {
        if (!seen.insert(bone.id).second) continue;  // a repeated id draws its slots once
        for (const Slot& slot : slots) {
            if (slot.boneId == bone.id) ordered.push_back(slot);
        }
    }
    return ordered;
}

std::vector<Attachment> spineAttachmentsToExport(const std::vector<Bone>& bones, const std::vector<Slot>& slots,
                                                 const std::vector<Attachment>& attachments) {
    std::set<SlotId> drawn, undrawn;
    for (const Slot& slot : slots) {
        (findBoneIndex(bones, slot.boneId) != kNone ? drawn : undrawn).insert(slot.id);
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
                              const KeyframeTable& keyframes, int fps) {
    JsonValue document = JsonValue::object();

    JsonValue header = JsonValue::object();
    header.add("hash", "Rigwell");
    header.add("spine", "4.1.0");
    header.add("width", 512);
    header.add("height", 512);
    document.add("skeleton", std::move(header));

    const std::vector<std::size_t> parents = parentIndices(bones);
    const std::vector<std::size_t> order = spineBoneOrder(bones);
    std::vector<bool> placed(bones.size(), false);
    JsonValue bonesJson = JsonValue::array();
    for (const std::size_t i : order) {
        const std::size_t p = parents[i];
        const Bone* parent = (p != kNone && placed[p]) ? &bones[p] : nullptr;
        bonesJson.push(boneJson(bones[i], setupOf(bones[i], setupPose), parent));
        placed[i] = true;
    }
    document.add("bones", std::move(bonesJson));

    const std::vector<Slot> drawn = spineSlotsInDrawOrder(bones, slots);
    std::set<SlotId> drawnIds;
    JsonValue slotsJson = JsonValue::array();
    for (const Slot& slot : drawn) {
        drawnIds.insert(slot.id);
        JsonValue s = JsonValue::object();
        s.add("name", slot.name);
        s.add("bone", bones[findBoneIndex(bones, slot.boneId)].name);
        if (slot.attachmentName && !slot.attachmentName->empty()) s.add("attachment", *slot.attachmentName);
        slotsJson.push(std::move(s));
    }
    document.add("slots", std::move(slotsJson));

    JsonValue skinAttachments = JsonValue::object();
    for (const Slot& slot : slots) {
        if (!drawnIds.count(slot.id)) continue;
        const BonePose boneSetup = setupOf(bones[findBoneIndex(bones, slot.boneId)], setupPose);
        JsonValue regions = JsonValue::object();
        bool any = false;
        for (const Attachment& attachment : attachments) {
            if (attachment.slotId != slot.id) continue;
            regions.set(attachment.name, regionJson(attachment, boneSetup));
            any = true;
        }
        if (any) skinAttachments.set(slot.name, std::move(regions));
    }
    JsonValue skin = JsonValue::object();
    skin.add("name", "default");
    skin.add("attachments", std::move(skinAttachments));
    JsonValue skins = JsonValue::array();
    skins.push(std::move(skin));
    document.add("skins", std::move(skins));

    JsonValue animatedBones = JsonValue::object();
    for (const Bone& bone : bones) {
        const BoneKeys* keys = keyframes.find(bone.id);
        if (!keys) continue;
        if (auto timelines = boneTimelines(*keys, setupOf(bone, setupPose), fps)) {
            animatedBones.set(bone.name, std::move(*timelines));
        }
    }
    JsonValue animation = JsonValue::object();
    animation.add("bones", std::move(animatedBones));
    JsonValue animations = JsonValue::object();
    animations.add("animation", std::move(animation));
    document.add("animations", std::move(animations));

    return toJsonText(document);
}

}  // namespace rigwell
