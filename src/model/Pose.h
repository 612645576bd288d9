#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

#include "model/Bone.h"
#include "model/CameraStore.h"
#include "model/Slot.h"
#include "model/TrackSampler.h"
#include "model/Tracks.h"

namespace rigwell {

// A bone's world transform: the point (u, v) of the bone's own frame lies at
// (a u + b v + x, c u + d v + y) in the world.
struct WorldMatrix {
    double a = 1;
    double b = 0;
    double c = 0;
    double d = 1;
    double x = 0;
    double y = 0;

    Point apply(double u, double v) const { return {a * u + b * v + x, c * u + d * v + y}; }
};

// A slot drawn by the pose, back to front: the slot and the bone it hangs
// from, as places in the pose's lists.
struct DrawnSlot {
    std::size_t slot;
    std::size_t bone;
};

// What the skeleton looks like at one frame of one animation, or in its
// setup pose: computed from the document's setup data and the animation's
// tracks, never stored in the document.
struct Pose {
    // The skeleton's bones in list order with the frame's local values and
    // their world values (_wx, _wy, _wrot) current.
    std::vector<Bone> bones;
    // Parallel to `bones`.
    std::vector<WorldMatrix> world;
    // The slots in list order, each with the attachment it shows.
    std::vector<Slot> slots;
    // The slots whose bone exists, back to front: bone list order, and within
    // a bone the slots' list order.
    std::vector<DrawnSlot> drawOrder;

    // The posed bone with that id (the first in list order), or null.
    const Bone* findBone(BoneId id) const;
    const Slot* findSlot(SlotId id) const;
};

// What computePose keeps between calls that pose frame after frame: one
// cursor per track, and the bones' and slots' places by id.
class PoseCache {
public:
    // Forgets the places (the bones or slots changed).
    void invalidate() { placesValid_ = false; }

private:
    friend void computePose(const std::vector<Bone>&, const std::vector<Slot>&, const Tracks*, int, Pose&, PoseCache*);
    TrackCursors cursors_;
    bool placesValid_ = false;
    std::vector<std::size_t> boneFirst_;   // by id - boneBase_, kNone where no bone
    std::vector<std::size_t> boneNext_;    // the next bone with the same id
    std::vector<std::size_t> slotFirst_;
    std::vector<std::size_t> slotNext_;
    BoneId boneBase_ = 0;
    SlotId slotBase_ = 0;
    bool boneSparse_ = false;
    bool slotSparse_ = false;
};

// The one pose function. `bones` and `slots` are the setup data; `tracks`
// the animation (null for the setup pose) sampled at `frame`. Writes every
// member of `out`, reusing its storage. With `cache` (kept between calls on
// the same bones and slots, invalidated when they change) each track is
// sampled from where the last call left it.
void computePose(const std::vector<Bone>& bones, const std::vector<Slot>& slots, const Tracks* tracks, int frame,
                 Pose& out, PoseCache* cache = nullptr);

Pose computePose(const std::vector<Bone>& bones, const std::vector<Slot>& slots, const Tracks* tracks, int frame);

// The bone's world transform from its world values.
WorldMatrix worldMatrix(const Bone& bone);

// The four corners of an image attachment as it is drawn on the posed bone,
// in the order of the image's top-left, top-right, bottom-right and
// bottom-left corners.
std::array<Point, 4> regionCorners(const Attachment& attachment, const Bone& bone);

}  // namespace rigwell
