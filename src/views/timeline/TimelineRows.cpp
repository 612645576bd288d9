/*
 * Flattens bones, slots and constraints, with the tracks that hold their keys, into one ordered
 * list of timeline rows, and answers questions about the marks on those rows. The list is built
 * first; its positions are the row numbers that hit testing takes from the geometry and returns in
 * a mark. Everything that reads keys goes from a row to its track ids and from there to the
 * tracks, so a row holds no keys itself. Nothing here keeps state between calls.
 */
#include "views/timeline/TimelineRows.h"

#include <algorithm>
#include <cmath>

#include "model/Events.h"
#include "views/panels/BoneTree.h"

namespace rigwell {

namespace {

// Each constraint's keyed tracks, a row per kind under the kind's group
// row, in the constraints' order; then the keys of constraints that are
// gone, so they can still be deleted.
void appendConstraintRows(std::vector<TimelineRow>& rows, const Tracks& tracks,
                          const std::vector<IkConstraint>& constraints) {
    for (const TrackKindInfo& kind : trackKinds()) {
        if (kind.target != TrackTarget::Constraint) continue;
        // Remembers where this kind's rows begin. While the list still has this size nothing has
        // been added, so the first add puts the heading in front, and a kind without keys gets no
        // heading.
        const std::size_t group = rows.size();
        const auto add = [&](int id, const std::string& name) {
            if (rows.size() == group) rows.push_back({TimelineRow::Kind::Group, -1, 0, kind.kind, std::string(kind.label)});
            rows.push_back({TimelineRow::Kind::Constraint, -1, id, kind.kind, name});
        };
        std::set<int> shown;
        for (const IkConstraint& c : constraints) {
            const TrackKeys* keys = tracks.find({kind.kind, c.id});
            // The id is recorded only after the key check passes, and a repeated id fails the
            // insert, so a constraint listed twice gets one row per kind.
            if (!keys || keys->empty() || !shown.insert(c.id).second) continue;
            add(c.id, c.name);
        }
        for (auto it = tracks.beginOf(kind.kind); it != tracks.endOf(kind.kind); ++it)
            if (!it->second->empty() && !shown.contains(it->first.target))
                add(it->first.target, "constraint " + std::to_string(it->first.target));
    }
}

}  // namespace

std::vector<TimelineRow> timelineRows(const std::vector<Bone>& bones, const std::vector<Slot>& slots,
                                      const Tracks& tracks, const std::set<BoneId>& expanded, int* boneRows,
                                      const std::set<BoneId>& collapsed,
                                      const std::vector<IkConstraint>& constraints) {
    std::vector<TimelineRow> rows;
    rows.reserve(bones.size());
    int ordinal = 0;
    for (const BoneTreeRow& tree : boneTreeRows(bones, collapsed)) {
        const BoneId id = tree.id;
        const int i = static_cast<int>(tree.index);
        // The row keeps both the bone's index in the bone list and its id: the tree order can
        // differ from the list order, and tracks are looked up by id.
        rows.push_back({TimelineRow::Kind::Bone, i, id, {}, {}, tree.depth, ordinal});
        if (!expanded.empty() && expanded.contains(id)) {
            for (const TrackKind kind : bonePropertyKinds()) {
                // Kinds keyed with the pose get a row even without a track; other kinds need one.
                // Unlike the slot rows below, a track that exists but is empty still counts here.
                if (!trackKind(kind).keyedWithPose && !tracks.find({kind, id})) continue;
                rows.push_back({TimelineRow::Kind::Property, i, id, kind, {}, tree.depth, ordinal});
            }
        }
        // Counts bones, not rows: if the first bone is expanded into three property rows, rows 0
        // to 3 have ordinal 0 and the next bone, at row 4, has ordinal 1.
        ++ordinal;
    }
    // Taken before slot rows are appended, so the count includes the property rows of expanded
    // bones.
    if (boneRows) *boneRows = static_cast<int>(rows.size());
    // Each slot's tracks under one another, its image swaps first; then the
    // tracks of slots that no longer exist; then the skeleton's own tracks.
    std::vector<TrackKind> slotKinds;
    for (const TrackKindInfo& kind : trackKinds())
        if (kind.target == TrackTarget::Slot) slotKinds.push_back(kind.kind);
    const auto rowName = [](const std::string& slot, TrackKind kind) {
        if (kind == TrackKind::SlotAttachment) return slot;
        return slot + " \u00b7 " + std::string(trackKind(kind).label);
    };
    std::set<SlotId> shown;
    for (const Slot& slot : slots) {
        // Tested once per slot, before its kinds are walked. Inside the inner loop it would drop
        // every track of a slot after its first.
        if (shown.contains(slot.id)) continue;
        for (const TrackKind kind : slotKinds) {
            const TrackKeys* keys = tracks.find({kind, slot.id});
            if (!keys || keys->empty()) continue;
            rows.push_back({TimelineRow::Kind::Slot, -1, slot.id, kind, rowName(slot.name, kind)});
            shown.insert(slot.id);
        }
    }
    for (const TrackKind kind : slotKinds) {
        for (auto it = tracks.beginOf(kind); it != tracks.endOf(kind); ++it) {
            const SlotId id = it->first.target;
            // Ids are not added to the shown set here, so a missing slot with keys of two kinds
            // gets a row for each, grouped by kind.
            if (it->second->empty() || shown.contains(id)) continue;
            rows.push_back({TimelineRow::Kind::Slot, -1, id, kind, rowName("slot " + std::to_string(id), kind)});
        }
    }
    for (const TrackKindInfo& kind : trackKinds()) {
        if (kind.target != TrackTarget::Skeleton) continue;
        const TrackKeys* keys = tracks.find({kind.kind, 0});
        if (keys && !keys->empty()) rows.push_back({TimelineRow::Kind::Slot, -1, 0, kind.kind, std::string(kind.label)});
    }
    // Meshes' deform keys, by mesh.
    for (auto it = tracks.beginOf(TrackKind::MeshDeform); it != tracks.endOf(TrackKind::MeshDeform); ++it) {
        if (it->second->empty()) continue;
        rows.push_back({TimelineRow::Kind::Mesh, -1, it->first.target, TrackKind::MeshDeform,
                        "mesh " + std::to_string(it->first.target) + " deform"});
    }
    appendConstraintRows(rows, tracks, constraints);
    return rows;
}

std::vector<TrackId> rowTracks(const TimelineRow& row) {
    if (row.kind == TimelineRow::Kind::Group) return {};
    if (row.kind != TimelineRow::Kind::Bone) return {TrackId{row.property, row.target}};
    std::vector<TrackId> tracks;
    // Lists every property kind, whether or not the bone has such a track, so callers must handle
    // a failed lookup.
    for (const TrackKind kind : bonePropertyKinds()) tracks.push_back({kind, row.target});
    return tracks;
}

// Merges the sorted key frames of each track into one sorted list without duplicates. With 0 and
// 10 collected and a track keyed at 0, 5 and 20, the shared 0 is taken once, 5 goes before 10, and
// the result is 0, 5, 10, 20.
std::vector<int> rowFrames(const TimelineRow& row, const Tracks& tracks) {
    std::vector<int> frames;
    for (const TrackId& track : rowTracks(row)) {
        const TrackKeys* keys = tracks.find(track);
        if (!keys) continue;
        if (frames.empty()) {
            frames.reserve(keys->size());
            for (const auto& [frame, key] : *keys) frames.push_back(frame);
            continue;
        }
        std::vector<int> merged;
        merged.reserve(frames.size() + keys->size());
        auto a = frames.begin();
        for (const auto& [frame, key] : *keys) {
            while (a != frames.end() && *a < frame) merged.push_back(*a++);
            if (a != frames.end() && *a == frame) ++a;
            merged.push_back(frame);
        }
        // Keeps the collected frames later than this track's last key. It must run before the
        // assignment below, which replaces the list the iterator points into.
        merged.insert(merged.end(), a, frames.end());
        frames = std::move(merged);
    }
    return frames;
}

// One mark on a bone row can stand for several keys, one for each property track keyed at this
// exact frame.
KeySelection rowKeysAt(const TimelineRow& row, const Tracks& tracks, int frame) {
    KeySelection keys;
    for (const TrackId& track : rowTracks(row)) {
        const TrackKeys* trackKeys = tracks.find(track);
        if (trackKeys && trackKeys->contains(frame)) keys.insert(KeyRef{track, frame});
    }
    return keys;
}

KeySelection rowKeys(const TimelineRow& row, const Tracks& tracks) {
    KeySelection keys;
    for (const TrackId& track : rowTracks(row))
        if (const TrackKeys* trackKeys = tracks.find(track))
            for (const auto& [frame, key] : *trackKeys) keys.insert(keys.end(), KeyRef{track, frame});
    return keys;
}

// For a bone row, the first curved track keyed at the frame decides, in property order. Slot rows
// also accept kinds without a curve, since an image swap has no ease but still has a value to
// show. The pointer refers into the tracks, so it must not be used after that key is removed.
const Key* rowKeyAt(const TimelineRow& row, const Tracks& tracks, int frame) {
    for (const TrackId& track : rowTracks(row)) {
        const TrackKeys* keys = tracks.find(track);
        if (!keys) continue;
        const auto at = keys->find(frame);
        if (at != keys->end() && (trackKind(track.kind).curved || row.kind == TimelineRow::Kind::Slot)) return &at->second;
    }
    return nullptr;
}

std::optional<TimelineMark> markAt(const TimelineGeometry& geometry, const std::vector<TimelineRow>& rows,
                                   const Tracks& tracks, double x, double y) {
    // Marks scrolled under the name column cannot be hit.
    if (x < timeline::kLabelWidth) return std::nullopt;
    const auto row = geometry.rowAt(y);
    if (!row || *row >= static_cast<int>(rows.size())) return std::nullopt;
    const double cy = geometry.rowCentre(*row);
    for (const int frame : rowFrames(rows[static_cast<std::size_t>(*row)], tracks)) {
        // Where hit circles overlap, the earlier frame wins even if the later mark is nearer. A
        // distance equal to the radius is a miss.
        if (std::hypot(x - geometry.frameX(frame), y - cy) < timeline::kKeyHitRadius) return TimelineMark{*row, frame};
    }
    return std::nullopt;
}

}  // namespace rigwell
