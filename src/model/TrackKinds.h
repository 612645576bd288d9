#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "model/Bone.h"
#include "model/IkConstraint.h"
#include "model/Slot.h"
#include "model/Tracks.h"

namespace rigwell {

// What a pose is made of while tracks are applied to it: the bones' local
// values and the slots' shown attachments, each list in document order.
struct PoseTargets {
    std::vector<Bone>& bones;
    std::vector<Slot>& slots;
    // The constraints as posed, in list order; null where a pose has none.
    std::vector<IkConstraint>* constraints = nullptr;
};

// How a kind's keys are read between keys.
enum class TrackSampling : std::uint8_t {
    Interpolated,  // numbers follow the earlier key's curve to the next key
    Held,          // the latest key at or before the frame holds
};

// The mark a key of the kind is drawn with on the timeline.
enum class KeyGlyph : std::uint8_t { Diamond, Square };

// Everything particular to one kind of track. Generic code (sampling, key
// editing, the file, the export, the timeline) reads this and never names a
// kind. A new kind is one file defining its entry plus its line in the table
// (TrackKinds.cpp).
struct TrackKindInfo {
    TrackKind kind;
    TrackTarget target;
    // The kind's word in the project file and in messages ("rotate").
    std::string_view word;
    // The row's label on the timeline ("Rotate").
    std::string_view label;
    KeyGlyph glyph;
    // Before its first key a track shows the setup value (true) or holds its
    // first key (false).
    bool setupBeforeFirstKey;
    TrackSampling sampling;
    // How many numbers a key holds, and whether each has a curve.
    int components;
    bool curved;
    // Whether a key holds a name (or nothing) instead of numbers.
    bool named;
    // The file members of the numbers, in order ("x", "y"); the name's member
    // for a named kind.
    std::array<std::string_view, kMaxKindComponents> members;
    // A number a member takes when a file leaves it out.
    std::array<double, kMaxKindComponents> defaults;
    // The Spine 4.1 timeline the kind is exported as ("rotate"), or empty
    // when the runtime has none; its members, in the order `toSpine` gives
    // their values (a named kind's one member holds the name); whether those
    // are rounded to hundredths; where the timeline stands among its bone's
    // or slot's timelines.
    std::string_view spineTimeline;
    std::array<std::string_view, kMaxKindComponents> spineMembers;
    bool spineRounded;
    int spineOrder;
    // The key's values as the runtime reads them: y up, angles
    // counter-clockwise, relative to the setup pose `setup` of the bone.
    void (*toSpine)(const KeyValue& value, const BonePose& setup, std::array<double, kMaxKeyNumbers>& out);
    // A property of the bone row: keyed all together by K and every gesture
    // in animate mode, shown as one of the bone's property rows.
    bool boneProperty;
    // Keyed by K and the gestures (the bone's length is keyed only by its
    // own field).
    bool keyedWithPose;
    // The value the bone or slot has now, as a key of this kind would hold it.
    KeyValue (*valueOf)(const Bone* bone, const Slot* slot);
    // Sets the value on the bone or slot of the pose at `index`.
    void (*apply)(PoseTargets& pose, std::size_t index, const KeyValue& value);
    // Whether a key holds a list (KeyValue::list) instead of numbers or a
    // name: a draw order's slot ids, back to front (held), or a mesh's vertex
    // offsets (interpolated, the key's first curve for them all).
    bool listed = false;
    // How many leading components follow their curves between keys; the
    // rest hold the earlier key's value (0: every component follows its
    // curve).
    int curvedComponents = 0;
};

// Every kind, in TrackKind order.
std::span<const TrackKindInfo> trackKinds();
const TrackKindInfo& trackKind(TrackKind kind);
// The kind with that file word and target, or null.
const TrackKindInfo* trackKindByWord(TrackTarget target, std::string_view word);

// The kinds that make up a bone's row, in table order.
std::span<const TrackKind> bonePropertyKinds();

}  // namespace rigwell
