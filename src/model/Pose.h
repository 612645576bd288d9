#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "model/Bone.h"
#include "model/CameraStore.h"
#include "model/Slot.h"
#include "model/TrackKinds.h"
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
    void invalidate() {
        placesValid_ = false;
        planValid_ = false;
        turnsValid_ = false;
    }

    // Where one track of numbers stands: the stretch of frames around the
    // last frame sampled over which its value is one constant or follows one
    // segment between two keys, with the numbers that takes copied here, so
    // the next frames of the same stretch read nothing but this.
    // A track of numbers' keys in lists: frames ascending, each key's
    // numbers, and whether its curves are all linear.
    struct FlatKeys {
        int components = 0;
        std::vector<int> frames;
        std::vector<double> numbers;
        std::vector<std::uint8_t> linear;
    };

    struct Stretch {
        enum class Mode : std::uint8_t { Setup, Constant, Between };
        int first = 1;  // the frames it covers, first to last
        int last = 0;
        int from = 0;  // Between: the earlier key's frame
        Mode mode = Mode::Setup;
        bool linear = true;                      // every component's curve is linear
        double span = 1;                         // Between: the frames to the later key
        const Key* earlier = nullptr;            // Between: its curves, unless all linear
        // The first key at or after the frame that found it, as a place in
        // the flat keys; none before the first search.
        std::size_t next = static_cast<std::size_t>(-1);
        std::array<double, kMaxKeyNumbers> a{};  // Constant: the value; Between: the earlier key's
        std::array<double, kMaxKeyNumbers> b{};  // Between: the later key's
    };

private:
    friend void planTracks(PoseCache& cache, const Pose& pose, const Tracks& tracks);
    friend void computePose(const std::vector<Bone>&, const std::vector<Slot>&, const Tracks*, int, Pose&, PoseCache*);
    // One entry per track of the tracks last posed, in their order; what
    // a frame reads of it lies together, the rest in `planKeys_`.
    struct PlannedTrack {
        const TrackKindInfo* kind = nullptr;
        // The only place of its bone or slot, kNone for none, or kMany.
        std::size_t place = 0;
        Stretch stretch;
    };
    struct PlannedKeys {
        std::shared_ptr<const TrackKeys> keys;
        TrackId id;
        std::shared_ptr<const FlatKeys> flat;  // kinds of numbers
    };
    std::vector<PlannedKeys> planKeys_;
    std::vector<PlannedTrack> plan_;
    // The draw order, which follows from the places alone.
    std::vector<DrawnSlot> drawOrder_;
    std::uint64_t planStamp_ = 0;
    bool planValid_ = false;
    TrackCursors cursors_;
    bool placesValid_ = false;
    std::vector<std::size_t> boneFirst_;   // by id - boneBase_, kNone where no bone
    std::vector<std::size_t> boneNext_;    // the next bone with the same id
    std::vector<std::size_t> slotFirst_;
    std::vector<std::size_t> slotNext_;
    // Each bone's parent's place (kNone for none or a missing one) and
    // whether every parent stands before its children; with those the world
    // values and matrices are placed in one walk.
    std::vector<std::size_t> parentPlace_;
    bool parentsFirst_ = false;
    // The cosine and sine of each bone's world rotation at the last call,
    // and that rotation: a bone whose rotation comes out the same again (an
    // unanimated bone, an edit elsewhere) reuses them.
    std::vector<double> cos_;
    std::vector<double> sin_;
    std::vector<double> turnedBy_;
    bool turnsValid_ = false;
    // For each bone placed by the arithmetic for every mode whose world
    // matrix is a turn by its _wrot times a uniform positive scale, that
    // scale; 0 for the others.
    std::vector<double> similarScale_;
    // Whether any bone is in one of the runtime's modes (known with the places).
    bool anyRuntimeMode_ = false;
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

// The bone's world transform from its world values and its own scale and
// shear: the pose's matrix for a root or a bone on the Rigwell rule; a bone
// in one of the runtime's modes has its matrix in the pose's `world` only.
WorldMatrix worldMatrix(const Bone& bone);

// The four corners of an image attachment as it is drawn on the posed bone,
// in the order of the image's top-left, top-right, bottom-right and
// bottom-left corners.
std::array<Point, 4> regionCorners(const Attachment& attachment, const Bone& bone);

}  // namespace rigwell
