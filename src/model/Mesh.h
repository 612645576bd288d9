#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/Bone.h"
#include "model/CameraStore.h"

namespace rigwell {

// One bone's share of a weighted vertex: where the vertex lies in the bone's
// own frame at bind time (the bone's setup world transform undone), and how
// much the bone moves it.
struct MeshInfluence {
    BoneId bone = 0;
    double x = 0;
    double y = 0;
    double weight = 1;

    bool operator==(const MeshInfluence&) const = default;
};

// The most bones one vertex follows.
inline constexpr std::size_t kMaxInfluences = 4;

// The geometry of a mesh attachment: an image cut into triangles whose
// corners move on their own. Vertex i is `vertices[i]` in the slot bone's
// frame (editor axes, y down) with the image point `uvs[i]` (0..1 across and
// down the image). The first `hull` vertices are the outline, in order.
// A weighted mesh follows its influences instead of the slot's bone; its
// `vertices` are where the vertices lay when it was bound.
struct MeshData {
    // Names the mesh's deform track; unique among the document's meshes.
    int id = 0;
    std::vector<Point> vertices;
    std::vector<Point> uvs;
    std::vector<std::array<int, 3>> triangles;
    int hull = 0;
    // Pairs of vertex indices the triangles keep as sides.
    std::vector<std::array<int, 2>> edges;
    // Empty, or one list (1 to kMaxInfluences entries, weights summing to 1)
    // per vertex.
    std::vector<std::vector<MeshInfluence>> weights;

    bool weighted() const { return !weights.empty(); }
    // How many numbers a deform key holds: 2 per vertex, or 2 per influence
    // of a weighted mesh.
    std::size_t deformLength() const;
    bool operator==(const MeshData&) const = default;
};

// A linked mesh: another mesh's geometry drawn with this attachment's image.
struct MeshLink {
    MeshLink() = default;
    MeshLink(std::string parentName, bool shares = true, int ownId = 0, std::optional<int> parentSkin = {})
        : parent(std::move(parentName)), sharesDeform(shares), id(ownId), skin(parentSkin) {}

    // The attachment (of the same slot) whose geometry it takes.
    std::string parent;
    // Whether it moves with the parent's deform keys, or with its own.
    bool sharesDeform = true;
    // Its own deform track's mesh id, used when it does not share.
    int id = 0;
    // The skin the parent belongs to (0 the default skin); none: the first
    // mesh of the slot with the parent's name, whatever its skin.
    std::optional<int> skin;
    // The parent's geometry where a list of attachments resolved for one
    // skin may leave the parent out (attachmentsShownIn); never in a document.
    std::shared_ptr<const MeshData> resolved;

    bool operator==(const MeshLink&) const = default;
};

}  // namespace rigwell
