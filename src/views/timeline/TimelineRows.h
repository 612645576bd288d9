#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "model/Bone.h"
#include "model/IkConstraint.h"
#include "model/KeyEditing.h"
#include "model/Slot.h"
#include "model/TrackKinds.h"
#include "model/Tracks.h"
#include "views/timeline/TimelineGeometry.h"

namespace rigwell {

// One row of the timeline. A bone row shows a mark at every frame where any
// of the bone's property tracks has a key; expanded, it is followed by one
// row per property track. Slot rows, after every bone, show a slot's image
// swaps. Every row reaches its keys only through the tracks it shows.
struct TimelineRow {
    // A group row heads the rows after it (the constraints' "IK") and holds
    // no keys of its own.
    enum class Kind { Bone, Property, Slot, Mesh, Constraint, Group };
    Kind kind = Kind::Bone;
    // The bone's place in the bone list (bone and property rows).
    int boneIndex = -1;
    // The bone or slot the row's tracks move.
    int target = 0;
    // The property of a property row.
    TrackKind property = TrackKind::BoneRotate;
    // A slot row's name: the slot's, or "slot <id>" for keys of a slot that
    // no longer exists, with the kind's label for tracks other than image
    // swaps; the kind's label for a skeleton row ("Draw order").
    std::string name;
    // A bone or property row's depth in the bone tree (0 for a root) and its
    // bone's place among the bone rows shown.
    int depth = 0;
    int boneOrdinal = 0;

    bool operator==(const TimelineRow&) const = default;
};

// The rows: every bone in the bone tree's order (each bone followed by its
// children, siblings in list order; the children of a bone in `collapsed`
// left out), each expanded one followed by its
// property rows (the transform properties, and any other property it has
// a track of); then the slots' tracks (image swaps, colours) in the slots'
// order, a row per track, then those of slots that no longer exist (named by
// their id), so that every key can still be seen and deleted; then the
// skeleton's tracks (the draw order), which are Slot rows of target 0; then a
// row per mesh deform track (named by its mesh id); then, for every kind
// that targets a constraint and has keys, a group row named by the kind's
// label ("IK") followed by a row per keyed constraint in the constraints'
// order, named by the constraint, then those of constraints that no longer
// exist ("constraint 7"). `boneRows` is set to the number of rows before the
// slot rows.
std::vector<TimelineRow> timelineRows(const std::vector<Bone>& bones, const std::vector<Slot>& slots,
                                      const Tracks& tracks, const std::set<BoneId>& expanded, int* boneRows = nullptr,
                                      const std::set<BoneId>& collapsed = {},
                                      const std::vector<IkConstraint>& constraints = {});

// The tracks whose keys the row shows (none for a group row).
std::vector<TrackId> rowTracks(const TimelineRow& row);

// The frames of the row's marks, ascending: where any of its tracks has a key.
std::vector<int> rowFrames(const TimelineRow& row, const Tracks& tracks);

// The keys behind the row's mark at `frame`, and behind all its marks.
KeySelection rowKeysAt(const TimelineRow& row, const Tracks& tracks, int frame);
KeySelection rowKeys(const TimelineRow& row, const Tracks& tracks);

// The key that decides how the mark at `frame` looks (its ease, its image).
const Key* rowKeyAt(const TimelineRow& row, const Tracks& tracks, int frame);

// A mark on the timeline: a row (an index into the rows) and a frame.
struct TimelineMark {
    int row = 0;
    int frame = 0;
    bool operator==(const TimelineMark&) const = default;
};

// The mark under (x, y): the row's marks are tried in ascending frame order
// and the first within the hit radius wins.
std::optional<TimelineMark> markAt(const TimelineGeometry& geometry, const std::vector<TimelineRow>& rows,
                                   const Tracks& tracks, double x, double y);

}  // namespace rigwell
