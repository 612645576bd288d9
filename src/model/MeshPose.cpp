/*
 * Works out where a mesh's vertices stand in a pose, and makes and edits the data behind that. For
 * posing, meshSource picks the geometry and the deform id, applyMeshDeforms samples the track of
 * that id into the slot, and meshWorldVertices adds those offsets and applies the bones. For
 * weighting, autoWeights, weightEntries and brushWeights yield lists per vertex in the form
 * bindWeights takes. Deform lists hold an x, y pair per vertex, or per influence once the mesh is
 * weighted; deformLength, meshWorldVertices and deformMoved must agree on that layout.
 */
#include "model/MeshPose.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>

#include "model/AttachmentKinds.h"
#include "model/PoseMath.h"
#include "model/TrackKinds.h"
#include "model/TrackSampler.h"
#include "model/WorldPlacement.h"

namespace rigwell {

// Four unweighted vertices need 8 numbers; three weighted ones with 2, 1 and 3 influences need 12.
std::size_t MeshData::deformLength() const {
    if (!weighted()) return vertices.size() * 2;
    std::size_t influences = 0;
    for (const auto& list : weights) influences += list.size();
    return influences * 2;
}

// A link without a skin takes the first mesh of that name in the slot, whatever its skin. Skin 0
// is a set value and must match like the others.
const Attachment* linkParent(const Attachment& linked, const std::vector<Attachment>& attachments) {
    if (!linked.link) return nullptr;
    const MeshLink& link = *linked.link;
    for (const Attachment& parent : attachments) {
        if (parent.slotId != linked.slotId || parent.name != link.parent || !parent.mesh) continue;
        if (link.skin && parent.skin != *link.skin) continue;
        return &parent;
    }
    return nullptr;
}

// A parent already resolved on the link wins over a search of the list. The result points at the
// mesh without owning it, so it must not outlive the attachment that holds it. The deform id is
// the parent's when keys are shared, otherwise the link's own.
std::optional<MeshSource> meshSource(const Attachment& attachment, const std::vector<Attachment>& attachments) {
    if (attachment.mesh) return MeshSource{attachment.mesh.get(), attachment.mesh->id};
    if (!attachment.link) return std::nullopt;
    const MeshLink& link = *attachment.link;
    const MeshData* parent = link.resolved.get();
    if (!parent) {
        const Attachment* found = linkParent(attachment, attachments);
        if (!found) return std::nullopt;
        parent = found->mesh.get();
    }
    return MeshSource{parent, link.sharesDeform ? parent->id : link.id};
}

BoneMatrices::BoneMatrices(const std::vector<Bone>& bones, const std::vector<WorldMatrix>& world) {
    // The lists are paired by index up to the shorter one, and a repeated id keeps its first
    // matrix.
    for (std::size_t i = 0; i < bones.size() && i < world.size(); ++i) byId_.try_emplace(bones[i].id, world[i]);
}

BoneMatrices::BoneMatrices(const std::vector<Bone>& bones) {
    for (const Bone& bone : bones) byId_.try_emplace(bone.id, worldMatrix(bone));
}

const WorldMatrix* BoneMatrices::find(BoneId id) const {
    const auto found = byId_.find(id);
    return found == byId_.end() ? nullptr : &found->second;
}

std::vector<Point> meshWorldVertices(const MeshData& mesh, const std::vector<double>* deform,
                                     const WorldMatrix& slotBone, const BoneMatrices& bones) {
    // A missing or too short deform list reads as zeros.
    const auto offset = [&](std::size_t f) { return deform && f < deform->size() ? (*deform)[f] : 0.0; };
    std::vector<Point> out;
    out.reserve(mesh.vertices.size());
    if (!mesh.weighted()) {
        for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
            const Point& v = mesh.vertices[i];
            out.push_back(slotBone.apply(v.x + offset(2 * i), v.y + offset(2 * i + 1)));
        }
        return out;
    }
    std::size_t f = 0;
    for (const auto& influences : mesh.weights) {
        // The vertex is the weighted sum of where each bone puts it: (10, 0) at weight 0.75 and
        // (20, 4) at 0.25 give (12.5, 1).
        Point sum;
        for (const MeshInfluence& influence : influences) {
            const double dx = offset(f), dy = offset(f + 1);
            // Moves on before the bone is looked up: an unknown bone still owns its pair, and
            // skipping it would shift the offsets of all later influences.
            f += 2;
            const WorldMatrix* m = bones.find(influence.bone);
            if (!m) continue;
            const Point p = m->apply(influence.x + dx, influence.y + dy);
            sum.x += p.x * influence.weight;
            sum.y += p.y * influence.weight;
        }
        out.push_back(sum);
    }
    return out;
}

void applyMeshDeforms(Pose& pose, const std::vector<Attachment>& attachments, const Tracks* tracks, int frame) {
    // Cleared before the early return, so no offsets of another frame linger when there are no
    // deform tracks.
    for (Slot& slot : pose.slots) slot.deform = nullptr;
    if (!tracks || tracks->beginOf(TrackKind::MeshDeform) == tracks->endOf(TrackKind::MeshDeform)) return;
    const TrackKindInfo& kind = trackKind(TrackKind::MeshDeform);
    for (Slot& slot : pose.slots) {
        if (!slot.attachmentName) continue;
        for (const Attachment& attachment : attachments) {
            if (attachment.slotId != slot.id || attachment.name != *slot.attachmentName) continue;
            if (const auto source = meshSource(attachment, attachments)) {
                if (const TrackKeys* keys = tracks->find({TrackKind::MeshDeform, source->deformId})) {
                    if (const auto value = sampleTrack(kind, *keys, frame)) slot.deform = value->sharedList();
                }
            }
            // Only the first attachment with the shown name counts, even if it has no mesh or no
            // keys.
            break;
        }
    }
}

// The corners are taken in world space and brought back into the bone's frame, so the mesh covers
// the region's place. The uvs pair with regionCorners' corners by index, and the triangles split
// the rectangle along the diagonal from 0 to 2.
MeshData meshFromRegion(const Attachment& region, const Bone& bone, const WorldMatrix& world, int id) {
    MeshData mesh;
    mesh.id = id;
    for (const Point& corner : regionCorners(region, bone, world)) mesh.vertices.push_back(toBoneFrame(world, corner));
    mesh.uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    mesh.hull = 4;
    mesh.triangles = {{0, 1, 2}, {0, 2, 3}};
    return mesh;
}

// A link that shares its parent's keys does not claim its id.
bool meshExists(const std::vector<Attachment>& attachments, int id) {
    return std::any_of(attachments.begin(), attachments.end(), [id](const Attachment& a) {
        return (a.mesh && a.mesh->id == id) || (a.link && !a.link->sharesDeform && a.link->id == id);
    });
}

// Unlike meshExists this counts the ids of sharing links too, so an id such a link may return to
// is not given out. An empty list gives 1, so 0 is never the answer.
int nextMeshId(const std::vector<Attachment>& attachments) {
    int highest = 0;
    for (const Attachment& a : attachments) {
        if (a.mesh) highest = std::max(highest, a.mesh->id);
        if (a.link) highest = std::max(highest, a.link->id);
    }
    return highest + 1;
}

// Undoes the matrix: with scale 2 and origin (10, 5) the world point (14, 9) becomes (2, 2). A
// matrix that flattens the plane has no inverse, and its points go to (0, 0).
Point toBoneFrame(const WorldMatrix& m, Point world) {
    const double det = m.a * m.d - m.b * m.c;
    if (det == 0 || !std::isfinite(det)) return {0, 0};
    const double x = world.x - m.x, y = world.y - m.y;
    return {(x * m.d - y * m.b) / det, (y * m.a - x * m.c) / det};
}

namespace {

// Drops the smallest past kMaxInfluences and scales the rest to sum 1.
std::vector<WeightEntry> normalised(std::vector<WeightEntry> entries) {
    // Stable, so equal weights keep their given order, which decides who stays at the limit.
    // Cutting comes before summing so that the kept weights reach 1: 3 and 1 become 0.75 and 0.25.
    // Nothing above 0 gives an empty list.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const WeightEntry& a, const WeightEntry& b) { return a.weight > b.weight; });
    if (entries.size() > kMaxInfluences) entries.resize(kMaxInfluences);
    std::erase_if(entries, [](const WeightEntry& e) { return e.weight <= 0; });
    double sum = 0;
    for (const WeightEntry& e : entries) sum += e.weight;
    if (sum > 0)
        for (WeightEntry& e : entries) e.weight /= sum;
    return entries;
}

}  // namespace

// `slotBone` and `setup` must belong to the same pose. Each influence stores the vertex's world
// point in its bone's frame, so in that pose all bones agree on the point and binding does not
// move it. The mesh's own vertices stay as they are, the base for binding again.
std::optional<std::string> bindWeights(MeshData& mesh, const WorldMatrix& slotBone, const BoneMatrices& setup,
                                       const std::vector<std::vector<WeightEntry>>& weights) {
    if (weights.size() != mesh.vertices.size())
        return "expected weights for " + std::to_string(mesh.vertices.size()) + " vertices, found " +
               std::to_string(weights.size());
    // Collected aside and moved in at the end, so an error halfway leaves the mesh untouched.
    std::vector<std::vector<MeshInfluence>> bound(weights.size());
    for (std::size_t i = 0; i < weights.size(); ++i) {
        const std::string where = "vertex " + std::to_string(i);
        if (weights[i].empty()) return where + " has no bone";
        // One entry per bone: repeated bones add up.
        std::vector<WeightEntry> merged;
        for (const WeightEntry& e : weights[i]) {
            if (!std::isfinite(e.weight) || e.weight < 0)
                return where + ": a weight must be a finite number from 0, found " + std::to_string(e.weight);
            if (!setup.find(e.bone)) return where + ": no bone has the id " + std::to_string(e.bone);
            // Merged before the limit is applied: a bone listed twice with 0.2 and 0.3 must
            // compete as one entry of 0.5.
            const auto same = std::find_if(merged.begin(), merged.end(), [&](const WeightEntry& m) { return m.bone == e.bone; });
            if (same != merged.end()) same->weight += e.weight;
            else merged.push_back(e);
        }
        const auto entries = normalised(std::move(merged));
        if (entries.empty()) return where + ": its weights sum to 0";
        const Point world = slotBone.apply(mesh.vertices[i].x, mesh.vertices[i].y);
        for (const WeightEntry& e : entries) {
            const Point local = toBoneFrame(*setup.find(e.bone), world);
            bound[i].push_back({e.bone, local.x, local.y, e.weight});
        }
    }
    mesh.weights = std::move(bound);
    return std::nullopt;
}

// Reads the bones' world fields, which must be up to date. Distances of 1 and 2 give 1 and 1/16,
// so about 0.94 and 0.06 after scaling. Without bones the lists are empty, which bindWeights
// refuses.
std::vector<std::vector<WeightEntry>> autoWeights(const MeshData& mesh, const WorldMatrix& slotBone,
                                                  const std::vector<const Bone*>& bones) {
    std::vector<std::vector<WeightEntry>> out;
    out.reserve(mesh.vertices.size());
    for (const Point& v : mesh.vertices) {
        const Point world = slotBone.apply(v.x, v.y);
        std::vector<WeightEntry> entries;
        for (const Bone* bone : bones) {
            const Point joint{bone->_wx, bone->_wy};
            // A distance below a unit counts as a unit: a vertex on a bone is
            // not that bone's alone unless no other bone is near.
            const double d = std::max(1.0, pointSegmentDistance(world, joint, boneTip(*bone)));
            // The fourth power keeps a bone's pull near it: with the square a
            // long bone's far end still drags half the mesh along.
            entries.push_back({bone->id, 1 / (d * d * d * d)});
        }
        out.push_back(normalised(std::move(entries)));
    }
    return out;
}

// An unweighted mesh reads as fully bound to the slot's bone, so weight edits can start from
// either kind.
std::vector<std::vector<WeightEntry>> weightEntries(const MeshData& mesh, BoneId slotBone) {
    std::vector<std::vector<WeightEntry>> out;
    out.reserve(mesh.vertices.size());
    for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
        std::vector<WeightEntry> entries;
        if (mesh.weighted()) {
            for (const MeshInfluence& influence : mesh.weights[i]) entries.push_back({influence.bone, influence.weight});
        } else {
            entries.push_back({slotBone, 1});
        }
        out.push_back(std::move(entries));
    }
    return out;
}

// Sets one bone's weight and shares the remainder among the others in their old proportions. From
// A 0.5, B 0.3, C 0.2, setting A to 0.8 gives B 0.12 and C 0.08. A weight that is not finite
// counts as 0.
std::vector<WeightEntry> withBoneWeight(const std::vector<WeightEntry>& entries, BoneId bone, double weight) {
    weight = std::clamp(std::isfinite(weight) ? weight : 0.0, 0.0, 1.0);
    std::vector<WeightEntry> others;
    double rest = 0;
    for (const WeightEntry& e : entries) {
        if (e.bone == bone) continue;
        others.push_back(e);
        rest += e.weight;
    }
    std::vector<WeightEntry> out;
    if (weight > 0) out.push_back({bone, weight});
    for (WeightEntry& e : others) {
        // Others that are all 0 have no proportions to keep, so they split the remainder equally.
        e.weight = rest > 0 ? e.weight / rest * (1 - weight) : (1 - weight) / static_cast<double>(others.size());
        if (e.weight > 0) out.push_back(e);
    }
    if (out.empty()) out.push_back({bone, 1});  // a vertex keeps a bone
    return normalised(std::move(out));
}

namespace {

double weightOf(const std::vector<WeightEntry>& entries, BoneId bone) {
    for (const WeightEntry& e : entries)
        if (e.bone == bone) return e.weight;
    return 0;
}

}  // namespace

std::vector<std::vector<WeightEntry>> brushWeights(const std::vector<std::vector<WeightEntry>>& weights,
                                                   const std::vector<Point>& worldVertices, Point center,
                                                   double radius, BoneId bone, WeightBrush mode, double amount) {
    std::vector<std::vector<WeightEntry>> out = weights;
    if (radius <= 0) return out;
    amount = std::clamp(amount, 0.0, 1.0);
    // Smooth needs the mean before any vertex changes. It counts each vertex in the circle
    // equally, without falloff.
    double meanSum = 0;
    int within = 0;
    for (std::size_t i = 0; i < worldVertices.size() && i < weights.size(); ++i) {
        if (distance(worldVertices[i], center) <= radius) {
            meanSum += weightOf(weights[i], bone);
            ++within;
        }
    }
    const double mean = within > 0 ? meanSum / within : 0;
    for (std::size_t i = 0; i < worldVertices.size() && i < weights.size(); ++i) {
        // On the rim the falloff is 0: such a vertex counts in the mean but keeps its weights.
        const double share = softFalloff(distance(worldVertices[i], center), radius) * amount;
        if (share <= 0) continue;
        const double now = weightOf(weights[i], bone);
        double next = now;
        switch (mode) {
            case WeightBrush::Add: next = now + share; break;
            case WeightBrush::Subtract: next = now - share; break;
            // Here `amount` is the target and the falloff alone sets the pace: from 0.2 towards
            // 0.8 at falloff 0.5 gives 0.5.
            case WeightBrush::Replace: next = now + (amount - now) * softFalloff(distance(worldVertices[i], center), radius); break;
            // With a mean of 0.5, a weight of 0.1 and a share of 0.25 this gives 0.2.
            case WeightBrush::Smooth: next = now + (mean - now) * share; break;
        }
        // Works from the input lists, and withBoneWeight clamps results beyond 0 to 1.
        out[i] = withBoneWeight(weights[i], bone, next);
    }
    return out;
}

// Adds world moves to a deform list. The result has the mesh's full length: a shorter `current` is
// padded with zeros, a longer one cut. A vertex named twice gets both moves.
std::vector<double> deformMoved(const MeshData& mesh, const std::vector<double>* current, const WorldMatrix& slotBone,
                                const BoneMatrices& bones, const std::vector<std::pair<int, Point>>& moves) {
    std::vector<double> out(mesh.deformLength(), 0.0);
    if (current)
        std::copy_n(current->begin(), std::min(current->size(), out.size()), out.begin());
    // A displacement in a frame's own units: the inverse of its linear part.
    const auto intoFrame = [](const WorldMatrix& m, Point d) {
        WorldMatrix linear = m;
        // A move has a direction and length but no place, so the frame's origin must not be
        // subtracted from it.
        linear.x = linear.y = 0;
        return toBoneFrame(linear, d);
    };
    // Where each vertex's pairs begin, as lists differ in length: 2, 1 and 3 influences give 0, 4,
    // 6 and the end 12.
    std::vector<std::size_t> firstOffset(mesh.vertices.size() + 1, 0);
    for (std::size_t i = 0; i < mesh.vertices.size(); ++i)
        firstOffset[i + 1] = firstOffset[i] + 2 * (mesh.weighted() ? mesh.weights[i].size() : 1);
    for (const auto& [vertex, move] : moves) {
        if (vertex < 0 || static_cast<std::size_t>(vertex) >= mesh.vertices.size()) continue;
        const auto v = static_cast<std::size_t>(vertex);
        if (!mesh.weighted()) {
            const Point d = intoFrame(slotBone, move);
            out[2 * v] += d.x;
            out[2 * v + 1] += d.y;
            continue;
        }
        std::size_t f = firstOffset[v];
        // Every influence takes the whole move, turned into its own bone's frame. As the weights
        // sum to 1, the blended vertex then moves by just that much, not by a multiple.
        for (const MeshInfluence& influence : mesh.weights[v]) {
            if (const WorldMatrix* m = bones.find(influence.bone)) {
                const Point d = intoFrame(*m, move);
                out[f] += d.x;
                out[f + 1] += d.y;
            }
            // Steps past an unknown bone's pair too, as meshWorldVertices does.
            f += 2;
        }
    }
    return out;
}

double softFalloff(double d, double radius) {
    // Tested before the radius, so a dragged vertex itself moves fully even at radius 0.
    if (d <= 0) return 1;
    if (radius <= 0 || d >= radius) return 0;
    // Halfway out gives 0.5, a quarter out about 0.84; the curve is flat at both ends, so the pull
    // has no crease at the centre or rim.
    const double t = d / radius;
    // Smoothstep from the rim in.
    return 1 - t * t * (3 - 2 * t);
}

}  // namespace rigwell
