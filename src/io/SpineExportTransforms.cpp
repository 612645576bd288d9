/*
 * Finds the bones that the Spine runtime would show differently from the editor, and names them in
 * one sentence. bonesPlayedInexactly first tries a cheap test on scales and shears alone. When
 * that settles nothing, it poses the skeleton in the setup pose and at the keyed frames, and
 * compares each child's parent matrix with the one the runtime needs. The marks gather in one
 * vector by bone position and are not cleared between poses, so a bone that fails at several
 * frames is still named once.
 */
#include "io/SpineExportTransforms.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>
#include <unordered_map>

#include "model/BoneKeyTables.h"
#include "model/BoneWorld.h"
#include "model/Pose.h"

namespace rigwell {

namespace {

// Whether the parent's world matrix is its world rotation times its own
// scale, that scale uniform and positive: what noScale needs to play a
// child on the Rigwell rule exactly.
bool playsRigwellChildExactly(const Bone& parent, const WorldMatrix& m) {
    // Written as !(k > 0) so that NaN fails along with zero and negative scales. From here on k
    // stands for both axes.
    const double k = parent.scaleX;
    if (!(k > 0) || parent.scaleY != k) return false;
    const double r = parent._wrot * std::numbers::pi / 180;
    // The tolerance grows with the scale but not below 1: a scale of 50 allows 5e-8, a scale of
    // 0.1 still 1e-9.
    const double tolerance = 1e-9 * std::max(1.0, k);
    const double cos = std::cos(r) * k;
    const double sin = std::sin(r) * k;
    // The matrix wanted is k times (cos, -sin; sin, cos), so b is compared with the negated sine,
    // hence the plus sign.
    return std::abs(m.a - cos) <= tolerance && std::abs(m.b + sin) <= tolerance && std::abs(m.c - sin) <= tolerance &&
           std::abs(m.d - cos) <= tolerance;
}

// Marks the bones of the pose that the runtime does not play exactly.
void check(const Pose& pose, std::vector<bool>& inexact) {
    std::unordered_map<BoneId, std::size_t> first;
    // Walking backwards lets the first of several bones with the same id win, because it is
    // written into the map last.
    for (std::size_t i = pose.bones.size(); i-- > 0;) first[pose.bones[i].id] = i;
    for (std::size_t i = 0; i < pose.bones.size(); ++i) {
        const Bone& bone = pose.bones[i];
        if (inexact[i] || bone.inherit != Inherit::Rigwell || !bone.parentId) continue;
        const auto p = first.find(*bone.parentId);
        // A parent id that matches no bone leaves the child unmarked.
        if (p == first.end()) continue;
        if (!playsRigwellChildExactly(pose.bones[p->second], pose.world[p->second])) inexact[i] = true;
    }
}

// Where every bone is on the Rigwell rule, unsheared, and every scale, set
// up or keyed, is uniform and positive, every parent's transform is a
// rotation times its own scale: nothing needs posing.
bool plainlyExact(const std::vector<Bone>& bones, const std::map<BoneId, BonePose>& setupPose,
                  const std::vector<Animation>& animations) {
    // Equality is exact here, without tolerance. A near miss merely sends the caller on to the
    // full posing.
    const auto uniform = [](double x, double y) { return x > 0 && x == y; };
    for (const Bone& bone : bones)
        if (placedBeyondRigwellRule(bone) || !uniform(bone.scaleX, bone.scaleY)) return false;
    for (const auto& [id, pose] : setupPose)
        if (pose.shearX != 0 || pose.shearY != 0 || !uniform(pose.scaleX, pose.scaleY)) return false;
    for (const Animation& animation : animations) {
        const Tracks& tracks = animation.tracks;
        // A shear track is enough to give up the shortcut, even if its keys hold zeros.
        if (tracks.beginOf(TrackKind::BoneShear) != tracks.endOf(TrackKind::BoneShear)) return false;
        for (auto it = tracks.beginOf(TrackKind::BoneScale); it != tracks.endOf(TrackKind::BoneScale); ++it)
            for (const auto& [frame, key] : *it->second)
                if (!uniform(key.value[0], key.value[1])) return false;
    }
    return true;
}

}  // namespace

std::vector<std::string> bonesPlayedInexactly(const std::vector<Bone>& bones,
                                              const std::map<BoneId, BonePose>& setupPose,
                                              const std::vector<Animation>& animations,
                                              const std::vector<IkConstraint>* constraints) {
    // An empty list is treated as no list, so the quick test still applies to it.
    if (constraints && constraints->empty()) constraints = nullptr;
    // A constraint may scale its bones: nothing is plain then.
    if (!constraints && plainlyExact(bones, setupPose, animations)) return {};
    // The setup pose the export writes.
    std::vector<Bone> setup = bones;
    for (Bone& bone : setup) {
        const auto entry = setupPose.find(bone.id);
        if (entry == setupPose.end()) continue;
        const BonePose& p = entry->second;
        bone.x = p.x;
        bone.y = p.y;
        bone.rotation = p.rotation;
        bone.scaleX = p.scaleX;
        bone.scaleY = p.scaleY;
        bone.shearX = p.shearX;
        bone.shearY = p.shearY;
    }
    std::vector<bool> inexact(setup.size(), false);
    Pose pose;
    computePose(setup, {}, nullptr, 0, pose, nullptr, constraints);
    check(pose, inexact);
    for (const Animation& animation : animations) {
        // The set merges the key frames of all tracks, so a frame keyed on ten bones is posed
        // once, and the frames come in ascending order.
        std::set<int> frames;
        for (const auto& [id, keys] : animation.tracks.entries()) {
            const TrackTarget target = trackKind(id.kind).target;
            if (target == TrackTarget::Bone || (constraints && target == TrackTarget::Constraint))
                for (const auto& [frame, key] : *keys) frames.insert(frame);
        }
        // One cache serves the frames of one animation and is not carried over to the next, whose
        // tracks differ.
        PoseCache cache;
        for (const int frame : frames) {
            computePose(setup, {}, &animation.tracks, frame, pose, &cache, constraints);
            check(pose, inexact);
        }
    }
    std::vector<std::string> names;
    for (std::size_t i = 0; i < setup.size(); ++i)
        if (inexact[i]) names.push_back(setup[i].name);
    return names;
}

std::string spineExportReport(const ProjectDocument& document) {
    // Named empty objects let both sides of the conditionals below be const lvalues, so the
    // document's lists are passed by reference and not copied.
    static const std::vector<Bone> noBones;
    static const std::map<BoneId, BonePose> noSetupPose;
    std::vector<Animation> animations;
    if (document.animations) {
        animations = *document.animations;
    } else if (document.keyframes) {
        animations.emplace_back().tracks = tracksFromTables(*document.keyframes);
    }
    const std::vector<std::string> names =
        bonesPlayedInexactly(document.bones ? *document.bones : noBones,
                             document.setupPose ? *document.setupPose : noSetupPose, animations,
                             document.ik ? &*document.ik : nullptr);
    if (names.empty()) return {};
    constexpr std::size_t kNamed = 20;
    std::string text = "the Spine runtime plays " + std::to_string(names.size()) +
                       (names.size() == 1 ? " bone" : " bones") +
                       " on the Rigwell rule differently, under a parent scaled non-uniformly or negatively or "
                       "sheared: ";
    // With 23 names this prints the first 20 in quotes, and the next line adds " and 3 more".
    for (std::size_t i = 0; i < names.size() && i < kNamed; ++i) text += (i ? ", \"" : "\"") + names[i] + "\"";
    if (names.size() > kNamed) text += " and " + std::to_string(names.size() - kNamed) + " more";
    return text;
}

}  // namespace rigwell
