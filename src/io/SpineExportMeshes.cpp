/*
 * Writes meshes, linked meshes and their deform keys as the runtime's JSON. A linked mesh refers
 * to its parent by name, while a mesh of its own writes its full geometry, with bones as indices
 * from `boneIndex`. Deform keys are written apart from the shapes, nested by skin, slot and
 * attachment, and their offsets follow the sign rule of the mesh vertices: y is negated in both.
 * spineLinkProblem finds a linked mesh whose parent cannot be resolved and describes it in words.
 */
#include "io/SpineExportMeshes.h"

#include "io/SpineExportRules.h"
#include "model/AttachmentKinds.h"
#include "model/MeshPose.h"

namespace rigwell {

namespace {

// "path" is written just when the image goes by another name, since the runtime otherwise uses the
// attachment's name: "eye" whose image is "eye_2" gets the path "eye_2". An empty `imageName`
// falls back on the safe form of the attachment's name.
void addImage(JsonValue& out, const Attachment& attachment, const std::string& imageName) {
    out.add("type", std::string(attachmentKind(kindOf(attachment)).spineType));
    out.add("name", attachment.name);
    const std::string safe = imageName.empty() ? safeEntryName(attachment.name) : imageName;
    if (safe != attachment.name) out.add("path", safe);
}

// What a skin is called in the package.
std::string skinName(const std::vector<AttachmentSkin>& skins, int id) {
    if (id == 0) return std::string(kDefaultSkinName);
    const AttachmentSkin* skin = findAttachmentSkin(skins, id);
    // An id found in no skin is given the default skin's name.
    return skin ? skin->name : std::string(kDefaultSkinName);
}

}  // namespace

// The attachment must have either a link or a mesh: without a link, `mesh` is read with no test.
JsonValue spineMeshJson(const Attachment& attachment, const std::string& imageName,
                        const std::map<BoneId, int>& boneIndex, const std::vector<Attachment>& attachments,
                        const std::vector<AttachmentSkin>& skins) {
    JsonValue out = JsonValue::object();
    addImage(out, attachment, imageName);
    // A linked mesh takes its uvs, triangles and vertices from its parent, so it ends here with
    // the reference and its own size.
    if (attachment.link) {
        out.add("parent", attachment.link->parent);
        // The runtime looks the parent up in the default skin unless told.
        if (const Attachment* parent = linkParent(attachment, attachments); parent && parent->skin != 0)
            out.add("skin", skinName(skins, parent->skin));
        // True makes the runtime play the parent's deform keys on this mesh, which is why
        // skinDeformTimelines writes none for it.
        out.add("timelines", attachment.link->sharesDeform);
        out.add("width", roundTo2(attachment.width));
        out.add("height", roundTo2(attachment.height));
        return out;
    }
    const MeshData& mesh = *attachment.mesh;
    JsonValue uvs = JsonValue::array(), triangles = JsonValue::array(), vertices = JsonValue::array(),
              edges = JsonValue::array();
    // The uvs are positions in the image, not in the skeleton, so their y keeps its sign.
    for (const Point& uv : mesh.uvs) uvs.push(uv.x).push(uv.y);
    for (const auto& t : mesh.triangles) triangles.push(t[0]).push(t[1]).push(t[2]);
    if (!mesh.weighted()) {
        for (const Point& v : mesh.vertices) vertices.push(v.x).push(-v.y);
    } else {
        // A weighted vertex is a count followed by bone index, x, y and weight for each influence,
        // so two influences take 9 numbers. The runtime recognises this form by "vertices"
        // differing in length from "uvs".
        for (const auto& influences : mesh.weights) {
            // The count stands before the influences, so those whose bone is not exported must be
            // left out of it first. A count that disagreed with what follows would make the
            // runtime misread the rest of the list.
            int kept = 0;
            for (const MeshInfluence& i : influences) kept += boneIndex.count(i.bone) ? 1 : 0;
            vertices.push(kept);
            for (const MeshInfluence& i : influences) {
                const auto found = boneIndex.find(i.bone);
                if (found == boneIndex.end()) continue;
                vertices.push(found->second).push(i.x).push(-i.y).push(i.weight);
            }
        }
    }
    // Pairs of vertex indices times two, as the runtime's editor data holds them.
    for (const auto& e : mesh.edges) edges.push(2 * e[0]).push(2 * e[1]);
    out.add("uvs", std::move(uvs));
    out.add("triangles", std::move(triangles));
    out.add("vertices", std::move(vertices));
    out.add("hull", mesh.hull);
    if (!mesh.edges.empty()) out.add("edges", std::move(edges));
    out.add("width", roundTo2(attachment.width));
    out.add("height", roundTo2(attachment.height));
    return out;
}

// Reports the first linked mesh without a parent and stops there; no value means all of them
// resolve.
std::optional<std::string> spineLinkProblem(const std::vector<Attachment>& attachments, const std::vector<Slot>& slots,
                                            const std::vector<AttachmentSkin>& skins) {
    for (const Attachment& a : attachments) {
        if (!a.link || linkParent(a, attachments)) continue;
        // The bare id stands in for the name when the slot is not in the list.
        std::string slotName = std::to_string(a.slotId);
        for (const Slot& slot : slots)
            if (slot.id == a.slotId) slotName = "\"" + slot.name + "\"";
        return "the linked mesh \"" + a.name + "\" of slot " + slotName + " takes its shape from \"" + a.link->parent +
               "\", which is no mesh of the slot" +
               (a.link->skin ? " in the skin \"" + skinName(skins, *a.link->skin) + "\"" : std::string());
    }
    return std::nullopt;
}

namespace {

// Offsets are stored as x and y in turn, so the odd positions are the y values and change sign: 1,
// 2, 3, 4 is written as 1, -2, 3, -4.
JsonValue deformTimeline(const TrackKeys& keys, int fps) {
    JsonValue timeline = JsonValue::array();
    for (auto it = keys.begin(); it != keys.end(); ++it) {
        const auto& [frame, key] = *it;
        const double time = frame / static_cast<double>(fps);
        JsonValue entry = JsonValue::object();
        entry.add("time", time);
        // A key with an empty list gets no "vertices", which the runtime reads as the undeformed
        // shape.
        if (!key.value.list().empty()) {
            JsonValue offsets = JsonValue::array();
            const std::vector<double>& list = key.value.list();
            for (std::size_t i = 0; i < list.size(); ++i) offsets.push(i % 2 == 0 ? list[i] : -list[i]);
            entry.add("vertices", std::move(offsets));
        }
        const auto next = std::next(it);
        // A curve describes the way to the next key, so the last key has none. A linear segment
        // writes nothing either, that being the runtime's default.
        if (next != keys.end()) {
            const KeyCurve& curve = key.curve(0);
            if (curve.kind == KeyCurve::Kind::Stepped) {
                entry.add("curve", "stepped");
            } else if (curve.kind == KeyCurve::Kind::Bezier) {
                // Handle times are stored as fractions of the segment and written as absolute
                // seconds: from 0.5 to 1.0, an x1 of 0.25 becomes 0.625. The y values stay
                // fractions, since a deform blends between two whole shapes from 0 to 1.
                const double dt = next->first / static_cast<double>(fps) - time;
                JsonValue handles = JsonValue::array();
                handles.push(time + curve.x1 * dt).push(curve.y1).push(time + curve.x2 * dt).push(curve.y2);
                entry.add("curve", std::move(handles));
            }
        }
        timeline.push(std::move(entry));
    }
    return timeline;
}

}  // namespace

namespace {

// One skin's deform timelines: slot → attachment → {"deform": [...]}.
JsonValue skinDeformTimelines(const Tracks& tracks, const std::vector<Slot>& slots,
                              const std::vector<Attachment>& attachments, int skinId, int fps) {
    JsonValue bySlot = JsonValue::object();
    for (const Slot& slot : slots) {
        JsonValue byAttachment = JsonValue::object();
        for (const Attachment& attachment : attachments) {
            if (attachment.slotId != slot.id || attachment.skin != skinId) continue;
            // A linked mesh sharing its parent's keys has no timeline of its own.
            int id = 0;
            // Deform tracks are found by the id of the mesh or link, not by the slot's.
            if (attachment.mesh) id = attachment.mesh->id;
            else if (attachment.link && !attachment.link->sharesDeform) id = attachment.link->id;
            else continue;
            const TrackKeys* keys = tracks.find({TrackKind::MeshDeform, id});
            if (!keys || keys->empty()) continue;
            JsonValue timelines = JsonValue::object();
            timelines.add("deform", deformTimeline(*keys, fps));
            byAttachment.set(attachment.name, std::move(timelines));
        }
        // Slots without deform keys are dropped, so an empty result tells the caller to leave the
        // whole skin out.
        if (!byAttachment.members().empty()) bySlot.set(slot.name, std::move(byAttachment));
    }
    return bySlot;
}

}  // namespace

// Returns null when there is no deform track, or when none of them belongs to an attachment of the
// given slots and skins.
JsonValue spineDeformTimelines(const Tracks& tracks, const std::vector<Slot>& slots,
                               const std::vector<Attachment>& attachments, const std::vector<AttachmentSkin>& skins,
                               int fps) {
    if (tracks.beginOf(TrackKind::MeshDeform) == tracks.endOf(TrackKind::MeshDeform)) return nullptr;
    // The default skin, id 0, is put first by hand, as skinName treats it apart from the list.
    std::vector<int> skinIds{0};
    for (const AttachmentSkin& skin : skins) skinIds.push_back(skin.id);
    JsonValue bySkin = JsonValue::object();
    for (const int skinId : skinIds) {
        JsonValue bySlot = skinDeformTimelines(tracks, slots, attachments, skinId, fps);
        if (!bySlot.members().empty()) bySkin.set(skinName(skins, skinId), std::move(bySlot));
    }
    if (bySkin.members().empty()) return nullptr;
    return bySkin;
}

}  // namespace rigwell
