#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "model/Bone.h"
#include "model/IkConstraint.h"
#include "model/Store.h"

namespace rigwell {

struct SkeletonFields {
    std::vector<Bone> bones;
    std::map<BoneId, BonePose> setupPose;
    std::vector<Skin> skins{Skin{0, "default", "#7c3aed"}};
    SkinId activeSkinId = 0;
    BoneId boneIdCounter = 0;
    SkinId skinIdCounter = 1;
    // In the order they act.
    std::vector<IkConstraint> ikConstraints;
    IkId ikIdCounter = 0;
};

// The bits of a SkeletonStore notification.
struct SkeletonChange {
    enum : ChangeMask {
        Bones = 1 << 0,      // added, removed, reordered, renamed, reparented, reskinned
        Pose = 1 << 1,       // position, rotation, length or scale of some bone
        SetupPose = 1 << 2,
        Skins = 1 << 3,
        Constraints = 1 << 4,  // IK constraints added, removed, reordered or changed
    };
    static constexpr ChangeMask kDocument = Bones | Pose | SetupPose | Skins | Constraints;
};

// The document's skeleton: ordered bones with their setup values, the setup
// pose recorded when animate mode was last entered, skins, id counters.
// Nothing writes an animation's pose here: that is computed (model/Pose.h).
// The bones' cached world values (of the setup pose) are kept current by the
// store itself.
class SkeletonStore : public Store<SkeletonFields> {
public:
    using Store::reset;

    // `bone.id` is ignored; the new bone gets boneIdCounter. A setup-pose entry
    // left under that id by an undone bone is dropped, not inherited.
    Bone addBone(Bone bone);
    void updateBone(BoneId id, const BonePatch& patch);
    // Removes the bone and its direct children (one level only).
    void deleteBone(BoneId id);
    // Several updateBone calls applied in order with one notification (a
    // drag of several bones).
    void updateBones(const std::vector<std::pair<BoneId, BonePatch>>& patches);
    void reorderBones(int from, int to);
    void addSkin(std::string name, std::string color);
    void setActiveSkin(SkinId id);
    void saveSetupPose();
    // Adds or replaces setup-pose entries.
    void setSetupEntries(const std::map<BoneId, BonePose>& entries);
    void restoreSetupPose();

    // IK constraints (model/SkeletonConstraints.cpp). `constraint.id` is
    // ignored on adding: the new one gets ikIdCounter. Deleting a bone
    // drops the constraints that use it.
    IkConstraint addIkConstraint(IkConstraint constraint);
    void replaceIkConstraint(const IkConstraint& constraint);
    void removeIkConstraint(IkId id);
    void moveIkConstraint(int from, int to);
    const IkConstraint* findIkConstraint(IkId id) const;

    // Linear search, as the pose math does; null when no bone has the id.
    const Bone* findBone(BoneId id) const;

private:
    ChangeMask dropConstraintsOfMissingBones();

protected:
    // Every change of the bones reaches subscribers with their world values
    // already current, so drawing and hit testing only read them.
    void refreshDerived(ChangeMask changed) override;
};

}  // namespace rigwell
