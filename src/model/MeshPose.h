#pragma once

#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "model/Mesh.h"
#include "model/Pose.h"
#include "model/Slot.h"
#include "model/Tracks.h"

namespace rigwell {

// Where a mesh stands and moves: its geometry, and the mesh id of the deform
// track that moves it.
struct MeshSource {
    const MeshData* mesh = nullptr;
    int deformId = 0;
};

// The mesh a linked mesh takes its geometry from: the attachment of the same
// slot with the parent's name that is a mesh, of the link's skin when it
// names one (else the first of any skin); none for a link to nothing.
const Attachment* linkParent(const Attachment& linked, const std::vector<Attachment>& attachments);

// The geometry an attachment draws: a mesh's own, or for a linked mesh its
// parent's (linkParent, or the geometry a resolved list gave it); none for
// other kinds or a link to nothing.
std::optional<MeshSource> meshSource(const Attachment& attachment, const std::vector<Attachment>& attachments);

// The world matrices of bones by id: the first bone in list order with an id.
class BoneMatrices {
public:
    BoneMatrices() = default;
    // From posed bones and their matrices (parallel lists).
    BoneMatrices(const std::vector<Bone>& bones, const std::vector<WorldMatrix>& world);
    // From bones with current world values, each matrix of its turn and
    // scale alone (right for bones on the Rigwell rule without shear).
    explicit BoneMatrices(const std::vector<Bone>& bones);
    const WorldMatrix* find(BoneId id) const;

private:
    std::unordered_map<BoneId, WorldMatrix> byId_;
};

// Every vertex's world position, in vertex order, as the Spine runtime's
// computeWorldVertices gives it: an unweighted vertex (plus its offset) on
// the slot's bone, a weighted one as the weighted sum of its influences
// (each plus its offset) on their bones. `deform` may be null or shorter
// than the mesh needs (missing offsets are 0); an influence whose bone is
// missing counts for nothing.
std::vector<Point> meshWorldVertices(const MeshData& mesh, const std::vector<double>* deform,
                                     const WorldMatrix& slotBone, const BoneMatrices& bones);

// Samples every shown mesh's deform track at the frame into its posed slot
// (`Slot::deform`); slots showing no mesh, or a mesh without keys there, get none.
void applyMeshDeforms(Pose& pose, const std::vector<Attachment>& attachments, const Tracks* tracks, int frame);

// A region turned into a mesh: its four corners (top-left, top-right,
// bottom-right, bottom-left of the image) as the hull, in the frame of
// `bone` at the setup pose (`world` its matrix there); two triangles.
MeshData meshFromRegion(const Attachment& region, const Bone& bone, const WorldMatrix& world, int id);

// Whether a mesh (or a linked mesh with keys of its own) has the mesh id.
bool meshExists(const std::vector<Attachment>& attachments, int id);

// A mesh id no attachment of the list uses.
int nextMeshId(const std::vector<Attachment>& attachments);

// The world matrix of `bone` from its current world values, undone:
// the point of the bone's frame that lies at `world`.
Point toBoneFrame(const WorldMatrix& bone, Point world);

// Binds the mesh to bones: `weights` gives each vertex its bones and
// weights (dropped past kMaxInfluences by the smallest, normalised to sum
// 1); each influence's position is the vertex's setup place (on `slotBone`)
// in that bone's setup frame. Fails, naming the vertex, when a vertex has no
// bone, a weight is negative or not finite, a bone is unknown, or the
// weights of a vertex sum to 0.
struct WeightEntry {
    BoneId bone = 0;
    double weight = 0;
};
std::optional<std::string> bindWeights(MeshData& mesh, const WorldMatrix& slotBone, const BoneMatrices& setup,
                                       const std::vector<std::vector<WeightEntry>>& weights);

// The weights each vertex takes from its distance to each of `bones` (setup
// pose, world values current): the nearest kMaxInfluences, each by the
// inverse fourth power of its distance to the bone's line from joint to tip.
std::vector<std::vector<WeightEntry>> autoWeights(const MeshData& mesh, const WorldMatrix& slotBone,
                                                  const std::vector<const Bone*>& bones);

// The mesh's weights as entries, one list per vertex (the slot's bone with
// weight 1 for an unweighted mesh).
std::vector<std::vector<WeightEntry>> weightEntries(const MeshData& mesh, BoneId slotBone);

// How a brush stroke changes one bone's weight of a vertex, by `amount`
// (0..1) times the brush's falloff there.
enum class WeightBrush { Add, Subtract, Replace, Smooth };

// The vertex's weights after the bone's weight is set to `weight` (0..1): the
// other bones share the rest in their old proportions (evenly when they had
// none); a bone at weight 0 is dropped.
std::vector<WeightEntry> withBoneWeight(const std::vector<WeightEntry>& entries, BoneId bone, double weight);

// One dab of the brush at `center` (world, setup pose) with `radius`: every
// vertex within it changes the bone's weight by the mode, scaled by a smooth
// falloff (1 at the centre, 0 at the rim). Smooth moves a vertex's weight
// towards the mean of the vertices within the radius. Returns the new weights.
std::vector<std::vector<WeightEntry>> brushWeights(const std::vector<std::vector<WeightEntry>>& weights,
                                                   const std::vector<Point>& worldVertices, Point center,
                                                   double radius, BoneId bone, WeightBrush mode, double amount);

// The deform offsets after moving vertices in the world: each moved vertex
// `i` by `moves[i]` (world units), the others left; on a weighted mesh each
// influence's offset moves by that displacement in its bone's frame at the
// pose, so that the weighted sum moves by exactly the displacement.
std::vector<double> deformMoved(const MeshData& mesh, const std::vector<double>* current, const WorldMatrix& slotBone,
                                const BoneMatrices& bones, const std::vector<std::pair<int, Point>>& moves);

// The share of a drag a vertex at `distance` from the dragged one takes
// with a soft falloff `radius` (1 at the vertex, easing to 0 at the radius;
// with radius 0 only the dragged vertex moves).
double softFalloff(double distance, double radius);

}  // namespace rigwell
