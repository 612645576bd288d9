#include "model/BonePropertyEditing.h"

#include <cmath>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "model/BoneWorld.h"
#include "model/ParentSpace.h"
#include "model/ShearKeying.h"
#include "model/Stores.h"

namespace rigwell {

namespace {

std::unordered_set<BoneId> selfAndDescendants(const std::vector<Bone>& bones, BoneId id) {
    // Each bone's children gathered in one walk, then a walk down from the
    // bone: linear whatever the list's order, and a parent cycle read from a
    // file ends where it meets a bone already found.
    std::unordered_map<BoneId, std::vector<BoneId>> children;
    for (const Bone& bone : bones) {
        if (bone.parentId) children[*bone.parentId].push_back(bone.id);
    }
    std::unordered_set<BoneId> found{id};
    std::vector<BoneId> pending{id};
    while (!pending.empty()) {
        const BoneId parent = pending.back();
        pending.pop_back();
        const auto below = children.find(parent);
        if (below == children.end()) continue;
        for (const BoneId child : below->second) {
            if (found.insert(child).second) pending.push_back(child);
        }
    }
    return found;
}

// A division by a zero parent scale (or any other non-finite result) keeps
// the bone's current local value instead of storing inf or NaN.
double finiteOr(double value, double fallback) {
    return std::isfinite(value) ? value : fallback;
}

// The local values that keep an unsheared bone on the Rigwell rule at its
// world position and rotation under `parent` (null: a root).
BonePatch keptOnRigwellRule(const Bone& bone, const Bone* parent) {
    double x = bone._wx;
    double y = bone._wy;
    double rotation = bone._wrot;
    if (parent) {
        const Point local = worldToParentLocal(*parent, bone._wx, bone._wy);
        x = local.x;
        y = local.y;
        rotation = bone._wrot - parent->_wrot;
    }
    BonePatch patch;
    patch.x = finiteOr(x, bone.x);
    patch.y = finiteOr(y, bone.y);
    patch.rotation = finiteOr(rotation, bone.rotation);
    return patch;
}

// A bone in a runtime mode, sheared, or going under such a parent keeps its
// whole world matrix, solved in its mode under the new parent.
BonePatch keptInAnyMode(const Stores& stores, const Bone& bone, std::optional<BoneId> parent) {
    const Pose setup = computePose(stores.skeleton.state().bones, {}, nullptr, 0);
    const auto placeOf = [&](BoneId of) {
        for (std::size_t i = 0; i < setup.bones.size(); ++i)
            if (setup.bones[i].id == of) return i;
        return setup.bones.size();
    };
    const std::size_t self = placeOf(bone.id);
    const std::size_t above = parent ? placeOf(*parent) : setup.bones.size();
    const bool hasParent = above < setup.bones.size();
    return BonePatch::fromPose(localForWorld(bone, bone.inherit, hasParent ? &setup.bones[above] : nullptr,
                                             hasParent ? setup.world[above] : WorldMatrix{}, setup.world[self]));
}

}  // namespace

bool editBoneNumber(Stores& stores, BoneId id, BoneNumberField field, double value) {
    const bool animate = stores.editor.state().mode == EditorMode::Animate;
    // In animate mode the field shows and keys the pose; in setup mode it edits the bone.
    const Bone* bone = animate ? stores.pose.findBone(id) : stores.skeleton.findBone(id);
    if (!bone || !std::isfinite(value)) return false;
    BonePose key = bone->pose();
    std::optional<double> keyLength;

    BonePatch patch;
    switch (field) {
        case BoneNumberField::X: patch.x = key.x = value; break;
        case BoneNumberField::Y: patch.y = key.y = value; break;
        case BoneNumberField::Rotation: patch.rotation = key.rotation = value; break;
        case BoneNumberField::ScaleX: patch.scaleX = key.scaleX = value; break;
        case BoneNumberField::ScaleY: patch.scaleY = key.scaleY = value; break;
        case BoneNumberField::Length: patch.length = keyLength = value; break;
        case BoneNumberField::ShearX: patch.shearX = key.shearX = value; break;
        case BoneNumberField::ShearY: patch.shearY = key.shearY = value; break;
    }

    // Typing a number and clicking its arrows merge into one step per field.
    const EditScope edit(stores.history, "Edit Bone", EditKey{kBoneNumberEdit, id, static_cast<int>(field)});
    if (animate) {
        const bool shear =
            field == BoneNumberField::ShearX || field == BoneNumberField::ShearY || projectKeysShear(stores);
        stores.animation.insertKeyframe(id, poseKeyframe(shear, key, keyLength));
    } else {
        stores.skeleton.updateBone(id, patch);
    }
    return true;
}

bool editBoneName(Stores& stores, BoneId id, const std::string& name) {
    if (!stores.skeleton.findBone(id)) return false;
    const EditScope edit(stores.history, "Rename Bone", EditKey{kBoneNameEdit, id, 0});
    BonePatch patch;
    patch.name = name;
    stores.skeleton.updateBone(id, patch);
    return true;
}

std::vector<BoneId> parentCandidates(const std::vector<Bone>& bones, BoneId id) {
    const auto excluded = selfAndDescendants(bones, id);
    std::vector<BoneId> result;
    for (const Bone& bone : bones) {
        if (!excluded.contains(bone.id)) result.push_back(bone.id);
    }
    return result;
}

bool reparentBone(Stores& stores, BoneId id, std::optional<BoneId> parent) {
    if (!stores.skeleton.findBone(id)) return false;
    if (parent && selfAndDescendants(stores.skeleton.state().bones, id).contains(*parent)) return false;

    const EditScope edit(stores.history, "Reparent Bone");

    const Bone& bone = *stores.skeleton.findBone(id);
    const Bone* newParent = parent ? stores.skeleton.findBone(*parent) : nullptr;
    BonePatch patch = placedBeyondRigwellRule(bone) || (newParent && placedBeyondRigwellRule(*newParent))
                          ? keptInAnyMode(stores, bone, parent)
                          : keptOnRigwellRule(bone, newParent);
    patch.parentId.emplace(parent);
    stores.skeleton.updateBone(id, patch);
    // A new parent is setup data in either mode: in animate mode the recorded
    // setup pose follows, so that leaving animate mode keeps the bone where it is.
    if (stores.editor.state().mode == EditorMode::Animate && stores.skeleton.state().setupPose.contains(id)) {
        if (const Bone* moved = stores.skeleton.findBone(id)) stores.skeleton.setSetupEntries({{id, moved->pose()}});
    }
    return true;
}

}  // namespace rigwell
