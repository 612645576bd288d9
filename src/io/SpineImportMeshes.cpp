/*
 * Turns Spine mesh attachments into the editor's attachments and their deform keys into timelines.
 * read builds a mesh's geometry at once, but for a linked mesh it only queues an entry in links_,
 * since the parent may sit in a skin not read yet. link resolves that queue once the attachment
 * list is complete and fills parents_, which readDeformOf then needs to find the geometry behind a
 * linked mesh's own keys. Meshes and links draw their ids from one counter, so a timeline's target
 * id cannot mean both. Malformed input throws through refuse, while input the editor has no place
 * for is listed as a note.
 */
#include <map>
#include <memory>

#include "io/SpineImportReading.h"
#include "model/MeshPose.h"
#include "model/Pose.h"

namespace rigwell::spine_import {

namespace {

// Accepts white with full alpha or with no alpha given, in either case: "FFFFFFff" passes, while
// "ffffff80" does not and so gets a note.
bool isWhite(std::string_view rgba) {
    std::string s(rgba);
    // std::tolower is undefined for negative values other than EOF, which a plain char above 127
    // can be, hence the cast to unsigned char.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s == "ffffffff" || s == "ffffff";
}

// The first match wins. The pointer leads into the list's own storage, so it holds only until the
// list grows, shrinks or is reordered.
const Attachment* findAttachment(const std::vector<Attachment>& list, SlotId slot, std::string_view name,
                                 AttachmentSkinId skin) {
    for (const Attachment& a : list)
        if (a.slotId == slot && a.name == name && a.skin == skin) return &a;
    return nullptr;
}

}  // namespace

// Returns none only when `cannot` was set; malformed input throws instead.
std::optional<Attachment> SpineMeshes::read(const Value& a, const std::string& at, SlotId slot,
                                            const std::string& key, AttachmentSkinId skin,
                                            std::vector<SpineImportNote>& unsupported) {
    Attachment out;
    out.slotId = slot;
    out.name = key;
    out.skin = skin;
    const std::string shownName = text(a, "name", at).value_or(key);
    // The key stays the attachment's name because later lookups go by key; the shown name only
    // serves as the image path when "path" is absent. Key "arm" with name "arm2" gives the name
    // "arm" and the image path "arm2".
    if (shownName != key) unsupported.push_back({"attachment named apart from its key", at + " " + inQuotes(shownName)});
    out.imagePath = text(a, "path", at).value_or(shownName);
    out.width = number(a, "width", 0, at);
    out.height = number(a, "height", 0, at);
    for (const auto& [size, name] : {std::pair{out.width, "width"}, std::pair{out.height, "height"}})
        if (size < 0 || size > 1e6) refuse(at + "." + name, "expected a size from 0 to 1000000");
    if (auto color = text(a, "color", at); color && !isWhite(*color)) unsupported.push_back({"attachment colour", at});
    if (member(a, "sequence")) unsupported.push_back({"sequence", at});

    // The runtime reads either type with a parent as a linked mesh.
    if (const auto parent = text(a, "parent", at)) {
        out.type = "linkedmesh";
        MeshLink link;
        link.parent = *parent;
        link.sharesDeform = flag(a, "timelines", true, at);
        // Only a link with deform keys of its own needs an id, which readDeformOf uses as the
        // target of its timeline.
        if (!link.sharesDeform) link.id = nextId_++;
        out.link = std::make_shared<const MeshLink>(std::move(link));
        // An absent "skin" is kept as none here, and link reads that as the default skin.
        links_.push_back({slot, key, skin, text(a, "skin", at), at});
        // Geometry members such as "uvs" or "hull" are not on this list, so a linked mesh that
        // carries them gets a note for each: its geometry comes from the parent.
        for (const auto& m : a.members())
            if (!among(m.name, {"type", "name", "path", "color", "width", "height", "parent", "skin", "timelines",
                                "sequence"}))
                unsupported.push_back({"attachment member", at + "." + std::string(m.name)});
        return out;
    }

    out.type = "mesh";
    auto mesh = std::make_shared<MeshData>();
    // A null counts as missing, as it does for the optional members. refuse does not return, so
    // the value is dereferenced only when there is one.
    const auto required = [&](std::string_view name) {
        const auto v = member(a, name);
        if (!v || v->isNull()) refuse(at + "." + std::string(name), "a mesh needs its " + std::string(name));
        return *v;
    };
    const std::vector<double> uvs = numbers(required("uvs"), at + ".uvs", false);
    if (uvs.size() % 2 != 0 || uvs.size() < 6)
        refuse(at + ".uvs", "expected u, v for each of at least 3 vertices, found " + std::to_string(uvs.size()) +
                                " numbers");
    // The uvs alone set the vertex count, 8 numbers giving 4 vertices, and the vertices,
    // triangles, hull and edges are all checked against it.
    const std::size_t count = uvs.size() / 2;
    for (std::size_t i = 0; i < count; ++i) mesh->uvs.push_back({uvs[2 * i], uvs[2 * i + 1]});

    const std::string vAt = at + ".vertices";
    const std::vector<double> vertices = numbers(required("vertices"), vAt, false);
    // Keeps the first reason the editor cannot hold this mesh. Reading goes on after it is set, so
    // malformed input further down is still refused.
    std::optional<std::string> cannot;
    // Length alone tells the two layouts apart. For 4 vertices the plain layout has 8 numbers,
    // while the weighted one needs at least 5 per vertex, so 20 or more, and the two cannot be
    // confused.
    if (vertices.size() == uvs.size()) {
        // In the slot bone's frame.
        for (std::size_t i = 0; i < count; ++i) mesh->vertices.push_back({vertices[2 * i], -vertices[2 * i + 1]});
    } else {
        // Per vertex: how many bones, then each bone's index, the vertex in
        // its frame at bind time, and its weight.
        std::size_t i = 0;
        for (std::size_t v = 0; v < count; ++v) {
            // Taken before i moves on, so that the messages point at the bone count itself.
            const std::string place = vAt + "[" + std::to_string(i) + "]";
            if (i >= vertices.size())
                refuse(vAt, "the weighted vertices end after " + std::to_string(v) + " of the uvs' " +
                                std::to_string(count) + " vertices");
            const double bonesHere = vertices[i++];
            if (bonesHere != std::trunc(bonesHere) || bonesHere < 1)
                refuse(place, "expected how many bones vertex " + std::to_string(v) + " follows (1 or more)");
            // i already stands past the count, so with i = 1 two bones need 1 + 4 * 2 = 9 numbers
            // in the list. Testing the count against the list's length first keeps the product
            // from overflowing.
            if (bonesHere > static_cast<double>(vertices.size()) ||
                i + 4 * static_cast<std::size_t>(bonesHere) > vertices.size())
                refuse(place, "vertex " + std::to_string(v) + " follows " + std::to_string(static_cast<long>(bonesHere)) +
                                  " bones, and the list ends before them");
            // Too many bones is a limit of the editor and not an error of the file, so the
            // influences are still read and checked below.
            if (bonesHere > static_cast<double>(kMaxInfluences) && !cannot)
                cannot = "vertex " + std::to_string(v) + " follows " + std::to_string(static_cast<long>(bonesHere)) +
                         " bones; the editor's meshes follow at most " + std::to_string(kMaxInfluences);
            std::vector<MeshInfluence> influences;
            for (int b = 0; b < static_cast<int>(bonesHere); ++b, i += 4) {
                const double index = vertices[i];
                if (index != std::trunc(index) || index < 0 || index >= static_cast<double>(bones_.size()))
                    refuse(vAt + "[" + std::to_string(i) + "]",
                           "no bone " + std::to_string(static_cast<long long>(index)) + " (the skeleton has " +
                               std::to_string(bones_.size()) + " bones)");
                if (vertices[i + 3] < 0 && !cannot)
                    cannot = "vertex " + std::to_string(v) + " has a negative weight";
                // The file's index is a position in bones_, so bones_ must keep the file's bone
                // order; what is stored is the bone's id. Only y changes sign, as for plain
                // vertices.
                influences.push_back(
                    {bones_[static_cast<std::size_t>(index)].id, vertices[i + 1], -vertices[i + 2], vertices[i + 3]});
            }
            // One entry per vertex, in uv order. The mesh's `vertices` stay empty for now and are
            // filled from the setup pose further down.
            mesh->weights.push_back(std::move(influences));
        }
        if (i != vertices.size())
            refuse(vAt, "holds " + std::to_string(vertices.size() - i) + " numbers past the uvs' " +
                            std::to_string(count) + " vertices");
    }

    // The whole-number check in numbers limits each index to 0 to 1e9, so the casts to int below
    // cannot overflow.
    const std::vector<double> triangles = numbers(required("triangles"), at + ".triangles", true);
    if (triangles.size() % 3 != 0)
        refuse(at + ".triangles", "expected three vertex indices per triangle, found " +
                                      std::to_string(triangles.size()) + " numbers");
    // With 4 vertices an index of 3 passes and 4 is refused.
    for (std::size_t t = 0; t < triangles.size(); ++t)
        if (triangles[t] >= static_cast<double>(count))
            refuse(at + ".triangles[" + std::to_string(t) + "]",
                   "vertex " + std::to_string(static_cast<long long>(triangles[t])) + " is past the mesh's " +
                       std::to_string(count) + " vertices");
    for (std::size_t t = 0; t < triangles.size(); t += 3)
        mesh->triangles.push_back(
            {static_cast<int>(triangles[t]), static_cast<int>(triangles[t + 1]), static_cast<int>(triangles[t + 2])});

    // A missing hull reads as 0, which is in range here but then counts as an outline of fewer
    // than 3 vertices, so the mesh is listed and left out.
    const double hull = number(a, "hull", 0, at);
    if (hull != std::trunc(hull) || hull < 0 || hull > static_cast<double>(count))
        refuse(at + ".hull", "expected how many vertices make the outline, from 0 to " + std::to_string(count));
    mesh->hull = static_cast<int>(hull);
    if (mesh->hull < 3 && !cannot) cannot = "its outline (hull) has fewer than 3 vertices";

    // The list [0, 2, 2, 4] becomes the edges 0-1 and 1-2. With 4 vertices, 6 is the highest
    // number allowed: 7 is odd, and 8 would mean vertex 4.
    if (const auto edges = member(a, "edges"); edges && !edges->isNull()) {
        // Vertex indices times two, in pairs.
        const std::vector<double> list = numbers(*edges, at + ".edges", true);
        if (list.size() % 2 != 0) refuse(at + ".edges", "expected pairs of vertex indices, found an odd count");
        for (std::size_t e = 0; e < list.size(); ++e)
            if (static_cast<long long>(list[e]) % 2 != 0 || list[e] / 2 >= static_cast<double>(count))
                refuse(at + ".edges[" + std::to_string(e) + "]",
                       "expected twice a vertex index below " + std::to_string(count));
        for (std::size_t e = 0; e < list.size(); e += 2)
            mesh->edges.push_back({static_cast<int>(list[e] / 2), static_cast<int>(list[e + 1] / 2)});
    }
    for (const auto& m : a.members())
        if (!among(m.name, {"type", "name", "path", "color", "width", "height", "uvs", "vertices", "triangles", "hull",
                            "edges", "sequence"}))
            unsupported.push_back({"attachment member", at + "." + std::string(m.name)});
    // Placed after the last check of the file's data and before an id is drawn, so a mesh left out
    // uses up no id.
    if (cannot) {
        unsupported.push_back({"mesh the editor cannot hold (" + *cannot + ")", at});
        return std::nullopt;
    }

    // A weighted mesh has only bone-relative positions so far. This gives it the same slot-bone
    // vertices that an unweighted mesh gets straight from the file.
    if (mesh->weighted()) {
        // Where the vertices lie at the setup pose, in the slot bone's frame.
        const Pose setup = computePose(bones_, slots_, nullptr, 0);
        // The slot must be one of slots_ and its bone part of the pose. The matrix is then taken
        // at the bone's own index, as setup.world runs parallel to setup.bones.
        const auto slotIt = std::find_if(slots_.begin(), slots_.end(), [&](const Slot& s) { return s.id == slot; });
        const auto boneIt = std::find_if(setup.bones.begin(), setup.bones.end(),
                                         [&](const Bone& b) { return b.id == slotIt->boneId; });
        const WorldMatrix& slotBone = setup.world[static_cast<std::size_t>(boneIt - setup.bones.begin())];
        // The influences are first blended into world positions, then each point is carried back
        // into the slot bone's frame.
        for (const Point& p : meshWorldVertices(*mesh, nullptr, slotBone, BoneMatrices(setup.bones, setup.world)))
            mesh->vertices.push_back(toBoneFrame(slotBone, p));
    }
    // Deform timelines of this mesh target this id.
    mesh->id = nextId_++;
    out.mesh = std::move(mesh);
    return out;
}

// Call it once, after the last read and before readDeformOf. It only reports the places to drop,
// because erasing here would shift the positions already collected; the result is ascending and
// free of repeats, as dropAttachments requires.
std::vector<std::size_t> SpineMeshes::link(std::vector<Attachment>& attachments,
                                           const std::vector<AttachmentSkin>& skins,
                                           std::vector<SpineImportNote>& unsupported) {
    std::vector<std::size_t> dropped;
    for (const PendingLink& pending : links_) {
        const Attachment* linked = findAttachment(attachments, pending.slot, pending.name, pending.skin);
        // An attachment that is no longer in the list needs no parent, so its entry is passed
        // over.
        if (!linked) continue;
        const std::size_t place = static_cast<std::size_t>(linked - attachments.data());
        const std::string skinName = pending.parentSkin.value_or(std::string(kDefaultSkinName));
        const auto skin = attachmentSkinNamed(skins, skinName);
        if (!skin) refuse(pending.at + ".skin", "no skin named " + inQuotes(skinName));
        // The parent is sought by key in the link's own slot; only the skin may differ.
        const Attachment* parent = findAttachment(attachments, pending.slot, linked->link->parent, *skin);
        if (!parent)
            refuse(pending.at + ".parent", "the skin " + inQuotes(skinName) + " has no mesh " +
                                               inQuotes(linked->link->parent) + " in this slot");
        // The test looks at the type that read set, which link does not change, so the order of
        // links_ has no effect. If A links to B and B to a mesh, A is dropped and B stays,
        // whichever comes first.
        if (parent->type == "linkedmesh") {
            unsupported.push_back({"linked mesh of a linked mesh", pending.at});
            dropped.push_back(place);
        } else if (parent->type != "mesh" || !parent->mesh) {
            refuse(pending.at + ".parent", inQuotes(linked->link->parent) + " is not a mesh");
        } else {
            // Filed under the linked mesh's own slot, name and skin, not the parent's. Sharing
            // ownership keeps the geometry alive even if the parent attachment is later moved or
            // erased.
            parents_[{pending.slot, pending.name, pending.skin}] = parent->mesh;
            // The runtime looks in the default skin unless the link names another.
            auto link = std::make_shared<MeshLink>(*linked->link);
            link->skin = *skin;
            // The attachment holds its link as const, so the resolved skin goes in through a
            // changed copy; its id and other fields carry over.
            attachments[place].link = std::move(link);
        }
    }
    // Two queued entries with the same slot, name and skin find the same place, and a repeated
    // place would make dropAttachments erase a neighbour as well.
    std::sort(dropped.begin(), dropped.end());
    dropped.erase(std::unique(dropped.begin(), dropped.end()), dropped.end());
    return dropped;
}

// Chooses two things for readDeform: the geometry that limits the offsets, and the id the timeline
// targets. For a linked mesh they come from different objects: with a parent mesh of id 3 and a
// link of id 5, the keys are measured against mesh 3 but drive 5.
std::optional<SpineTimeline> SpineMeshes::readDeformOf(const Attachment* target, std::string_view name,
                                                       const Value& keys, const std::string& at,
                                                       std::vector<SpineImportNote>& unsupported,
                                                       std::vector<SpineImportNote>& moved) {
    if (!target) {
        unsupported.push_back({"deform timeline of an attachment not imported", at});
        return std::nullopt;
    }
    const MeshData* mesh = target->mesh.get();
    int id = mesh ? mesh->id : 0;
    if (target->link) {
        if (target->link->sharesDeform) {
            moved.push_back({"deform keys of a linked mesh that follows its parent's, which the runtime never plays, "
                             "left out",
                             at});
            return std::nullopt;
        }
        id = target->link->id;
        const auto parent = parents_.find({target->slotId, target->name, target->skin});
        // read gives a linked mesh no geometry of its own, so without an entry from link `mesh`
        // stays null and is refused below.
        if (parent != parents_.end()) mesh = parent->second.get();
    }
    if (!mesh) refuse(at, inQuotes(name) + " is not a mesh; only meshes take deform keys");
    return readDeform(keys, at, *mesh, id, moved);
}

// Works in two passes, because a curve can be converted only when the time of the following key is
// known.
SpineTimeline SpineMeshes::readDeform(const Value& keys, const std::string& at, const MeshData& mesh, int id,
                                      std::vector<SpineImportNote>& moved) {
    expect(keys, JsonKind::Array, at);
    SpineTimeline timeline{TrackKind::MeshDeform, id, {}, at};
    const std::size_t length = mesh.deformLength();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const Value k = keys.element(i);
        const std::string keyAt = at + "[" + std::to_string(i) + "]";
        expect(k, JsonKind::Object, keyAt);
        SpineKey key;
        key.at = keyAt;
        // Compares with the last key stored, so each key must be pushed before the next one is
        // read.
        key.time = keyTime(k, keyAt, timeline.keys);
        // A key without "vertices" keeps an empty list, meaning no offsets, and its "offset" is
        // not looked at.
        if (const auto offsets = member(k, "vertices"); offsets && !offsets->isNull()) {
            const std::vector<double> given = numbers(*offsets, keyAt + ".vertices", false);
            const double start = number(k, "offset", 0, keyAt);
            if (start != std::trunc(start) || start < 0)
                refuse(keyAt + ".offset", "expected a whole number from 0");
            const auto first = static_cast<std::size_t>(start);
            // The sparse run must end within the full list: with length 8, offset 6 leaves room
            // for two numbers.
            if (first + given.size() > length)
                refuse(keyAt + ".vertices", "from offset " + std::to_string(first) + ", " +
                                                std::to_string(given.size()) + " numbers run past the mesh's " +
                                                std::to_string(length));
            // Every x then y, y turned down.
            key.list.assign(length, 0.0);
            for (std::size_t j = 0; j < given.size(); ++j)
                key.list[first + j] = (first + j) % 2 == 0 ? given[j] : -given[j];
        }
        // Four numbers make one curve, which the whole list shares.
        key.curve = keyCurve(k, keyAt, 4);
        for (const auto& m : k.members())
            if (!among(m.name, {"time", "offset", "vertices", "curve"}))
                moved.push_back({"deform key member not read", keyAt + "." + std::string(m.name)});
        timeline.keys.push_back(std::move(key));
    }
    // One curve for every offset, its values a share of the way from key to key.
    for (std::size_t i = 0; i + 1 < timeline.keys.size(); ++i) {
        SpineKey& key = timeline.keys[i];
        if (!key.curve) continue;
        // keyCurve lets no text but "stepped" through.
        if (key.curve->kind() == JsonKind::Text) {
            key.editorCurve = KeyCurve::stepped();
            continue;
        }
        const double t = key.time, dt = timeline.keys[i + 1].time - t;
        // Two keys may share a time, and the division below would then be by zero.
        if (dt <= 0) {
            key.editorCurve = KeyCurve::linear();
            continue;
        }
        const Value c = *key.curve;
        // Handle times are absolute in the file and shares of the segment in the editor: between
        // keys at 1 and 3, a handle at 1.5 becomes 0.25. The handles' values pass through
        // unchanged. keyCurve has already made sure of four finite numbers.
        double x1 = (c.element(0).number() - t) / dt, x2 = (c.element(2).number() - t) / dt;
        // In that same segment a handle at 0.8 gives -0.1 and is moved to 0.
        if (x1 < 0 || x1 > 1 || x2 < 0 || x2 > 1) {
            moved.push_back({"curve handle outside its segment, kept within it", key.at + ".curve"});
            x1 = std::clamp(x1, 0.0, 1.0);
            x2 = std::clamp(x2, 0.0, 1.0);
        }
        key.editorCurve = KeyCurve::bezier(x1, c.element(1).number(), x2, c.element(3).number());
    }
    return timeline;
}

// Relies on `places` being ascending and without repeats, both for the erasing and for the binary
// searches.
void dropAttachments(std::vector<Attachment>& attachments, std::vector<SpineRegionUse>& regions,
                     const std::vector<std::size_t>& places) {
    if (places.empty()) return;
    // Erasing from the back leaves the places still to come valid.
    for (auto it = places.rbegin(); it != places.rend(); ++it)
        attachments.erase(attachments.begin() + static_cast<std::ptrdiff_t>(*it));
    std::vector<SpineRegionUse> kept;
    for (SpineRegionUse use : regions) {
        if (std::binary_search(places.begin(), places.end(), use.attachment)) continue;
        // Each use moves down by the number of dropped places before it. With places 2 and 5, a
        // use of 7 becomes 5, a use of 3 becomes 2, and a use of 5 is gone.
        use.attachment -= static_cast<std::size_t>(std::lower_bound(places.begin(), places.end(), use.attachment) -
                                                   places.begin());
        kept.push_back(std::move(use));
    }
    regions = std::move(kept);
}

}  // namespace rigwell::spine_import
