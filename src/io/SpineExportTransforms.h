#pragma once

#include <map>
#include <string>
#include <vector>

#include "io/ProjectDocument.h"
#include "model/Bone.h"
#include "model/IkConstraint.h"
#include "model/Keyframes.h"

namespace rigwell {

// The bones on the Rigwell rule that the Spine runtime cannot play exactly.
// The export writes such a bone as noScale, which matches the rule only
// while its parent's world transform is a rotation times the parent's own
// scale, that scale uniform and positive: a non-uniform, negative or sheared
// ancestor (or a parent in a runtime mode whose transform is not such) makes
// the runtime bend, mirror or shift the bone differently. Checked in the
// setup pose (a bone's setupPose entry, else its own values) and at every
// frame some bone or constraint is keyed in any animation, each posed as the
// editor poses it, IK constraints (`constraints`, may be null) included: a
// chain stretched along its length scales it non-uniformly. Names in
// bone-list order.
std::vector<std::string> bonesPlayedInexactly(const std::vector<Bone>& bones,
                                              const std::map<BoneId, BonePose>& setupPose,
                                              const std::vector<Animation>& animations,
                                              const std::vector<IkConstraint>* constraints = nullptr);

// What the export says about a document beside its package: empty when the
// runtime plays every bone as the editor does, else one sentence naming the
// bones it does not.
std::string spineExportReport(const ProjectDocument& document);

}  // namespace rigwell
