/*
 * Reads and edits single numbers of keys as curves over time. The lookups turn a key and a
 * component into a segment, a handle position or an interpolated value, on whatever tracks they
 * are given. The edits gather the complete new keys of each touched track in a map and hand it to
 * commitTracks inside an EditScope, so all of them are replaced in one call. CurveDrag works from
 * the tracks it copied when constructed, which makes its deltas totals since the press rather than
 * steps from the last move.
 */
#include "model/CurveEditing.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <ranges>

#include "model/KeySampler.h"
#include "model/PoseMath.h"
#include "model/Stores.h"
#include "model/TrackKinds.h"

namespace rigwell {

namespace {

double& number(Key& key, int component) { return key.value.numbers[static_cast<std::size_t>(component)]; }
KeyCurve& curveOf(Key& key, int component) { return key.curves[static_cast<std::size_t>(component)]; }

// The Bezier that runs as a straight segment does.
KeyCurve straightBezier() { return KeyCurve::bezier(1.0 / 3, 1.0 / 3, 2.0 / 3, 2.0 / 3); }

// A named kind is refused even if it has components. Edits that change numbers pass through this
// test, directly or by way of existingPoints.
bool isNumeric(TrackKind kind) {
    const TrackKindInfo& info = trackKind(kind);
    return !info.named && info.components > 0;
}

// Puts each entry into the optional that replaceTracks takes. The caller opens the EditScope
// first, so that the replacement belongs to its undo step.
void commitTracks(Stores& stores, const std::map<TrackId, TrackKeys>& edited) {
    std::map<TrackId, std::optional<TrackKeys>> tracks;
    for (const auto& [track, keys] : edited) tracks.emplace(track, keys);
    stores.animation.replaceTracks(std::move(tracks));
}

}  // namespace

// The component is checked against kMaxKeyNumbers, not against the count of the track's kind, so a
// number the kind does not use is still returned.
std::optional<CurveSegment> curveSegment(const Tracks& tracks, const KeyRef& segment, int component) {
    if (component < 0 || component >= kMaxKeyNumbers) return std::nullopt;
    const TrackKeys* keys = tracks.find(segment.track);
    if (!keys) return std::nullopt;
    const auto first = keys->find(segment.frame);
    if (first == keys->end()) return std::nullopt;
    const auto next = std::next(first);
    if (next == keys->end()) return std::nullopt;
    const auto c = static_cast<std::size_t>(component);
    return CurveSegment{first->first, next->first, first->second.value.numbers[c], next->second.value.numbers[c],
                        first->second.curves[c]};
}

std::optional<CurvePosition> handlePosition(const Tracks& tracks, const CurveHandle& handle) {
    if (!trackKind(handle.segment.track.kind).curved) return std::nullopt;
    const auto segment = curveSegment(tracks, handle.segment, handle.component);
    if (!segment || segment->curve.kind == KeyCurve::Kind::Stepped) return std::nullopt;
    // For a linear segment from frame 10 to 40 and value 0 to 90, the leaving handle comes out at
    // frame 10 + 30/3 = 20 and value 30.
    const KeyCurve curve = segment->curve.isLinear() ? straightBezier() : segment->curve;
    const bool leaving = handle.end == HandleEnd::Leaving;
    const double x = leaving ? curve.x1 : curve.x2;
    const double y = leaving ? curve.y1 : curve.y2;
    return CurvePosition{segment->frame0 + x * (segment->frame1 - segment->frame0),
                         segment->value0 + y * (segment->value1 - segment->value0)};
}

std::optional<double> curveValueAt(const TrackKindInfo& kind, const TrackKeys& keys, int component, double time) {
    if (keys.empty() || component < 0 || component >= kind.components || !std::isfinite(time)) return std::nullopt;
    const auto c = static_cast<std::size_t>(component);
    // The first key at or after the time.
    const double up = std::ceil(time);
    // Keys lie on whole frames, so for time 12.3 the search starts at 13. Comparing as doubles
    // first keeps a time beyond the last key away from the cast, and the max does the same for
    // very low times; either could otherwise fall outside int's range.
    const auto next = up > keys.rbegin()->first ? keys.end() : keys.lower_bound(static_cast<int>(std::max(up, -2e9)));
    if (next == keys.end()) return keys.rbegin()->second.value.numbers[c];
    // An exact hit returns before the test below, so a track that shows the setup value before its
    // first key still gives the key's value on that key's frame.
    if (next->first == time) return next->second.value.numbers[c];
    if (next == keys.begin()) {
        if (kind.setupBeforeFirstKey) return std::nullopt;
        return next->second.value.numbers[c];
    }
    const auto prev = std::prev(next);
    const Key& a = prev->second;
    if (kind.sampling == TrackSampling::Held) return a.value.numbers[c];
    // Lies strictly between 0 and 1 here, as exact hits have returned: keys at 10 and 20 with time
    // 12.5 give 0.25. The cast keeps the subtraction from overflowing for keys very far apart.
    const double t = (time - prev->first) / (static_cast<double>(next->first) - prev->first);
    return lerp(a.value.numbers[c], next->second.value.numbers[c], easedProgress(a.curves[c], t));
}

CurveDrag::CurveDrag(Stores& stores, std::int64_t drag)
    : stores_(stores), drag_(drag), original_(stores.animation.state().tracks) {}

// The points are looked up in the keys as they were at the press, so a caller passes the same
// starting points on every move, not the returned ones. Calls with 5 and then 8 frames end 8
// frames from the start.
CurvePoints CurveDrag::movePoints(const CurvePoints& points, int frameDelta, double valueDelta) {
    const CurvePoints present = existingPoints(original_, points);
    if (present.empty()) return present;
    // The keys the points belong to, each with its picked components.
    std::map<KeyRef, std::vector<int>> keys;
    for (const CurvePoint& point : present) keys[point.key].push_back(point.component);
    // One shift serves all the keys, so the distances between them stay as they were.
    frameDelta = feasibleShift(std::views::keys(keys), frameDelta);

    // All moved keys are taken out before any is put back. With keys at 5 and 6 moved by 1, a
    // single pass would put the first at 6 and then erase it when the turn of 6 came.
    std::map<TrackId, TrackKeys> edited;
    for (const auto& [ref, components] : keys) {
        auto found = edited.find(ref.track);
        if (found == edited.end()) found = edited.emplace(ref.track, *original_.find(ref.track)).first;
        found->second.erase(ref.frame);
    }
    CurvePoints moved;
    for (const auto& [ref, components] : keys) {
        // Taken from the original, so the components not picked and all the curves travel along
        // unchanged.
        Key key = original_.find(ref.track)->at(ref.frame);
        for (const int component : components) {
            number(key, component) += valueDelta;
            moved.insert(CurvePoint{KeyRef{ref.track, ref.frame + frameDelta}, component});
        }
        edited[ref.track].insert_or_assign(ref.frame + frameDelta, std::move(key));
    }
    const EditScope step(stores_.history, "Drag Keys", EditKey{kCurveDragEdit, drag_, 0});
    commitTracks(stores_, edited);
    return moved;
}

void CurveDrag::moveHandle(const CurveHandle& handle, double frame, double value) {
    if (!trackKind(handle.segment.track.kind).curved || !isNumeric(handle.segment.track.kind)) return;
    const auto segment = curveSegment(original_, handle.segment, handle.component);
    if (!segment || segment->curve.kind == KeyCurve::Kind::Stepped) return;
    // A NaN would pass through the clamp below and be stored in the key.
    if (!std::isfinite(frame) || !std::isfinite(value)) return;
    KeyCurve curve = segment->curve.isLinear() ? straightBezier() : segment->curve;
    const bool leaving = handle.end == HandleEnd::Leaving;
    double& x = leaving ? curve.x1 : curve.x2;
    double& y = leaving ? curve.y1 : curve.y2;
    // On a segment from 10 to 40, frame 25 gives 0.5 and frame 50 is held at 1. The divisor is
    // never zero, since two keys of a track cannot share a frame.
    x = std::clamp((frame - segment->frame0) / (static_cast<double>(segment->frame1) - segment->frame0), 0.0, 1.0);
    const double height = segment->value1 - segment->value0;
    // Not clamped, unlike the time, so a curve may overshoot its keys: between values 0 and 90, a
    // handle at 135 gives 1.5.
    if (height != 0) y = (value - segment->value0) / height;

    TrackKeys keys = *original_.find(handle.segment.track);
    curveOf(keys.at(handle.segment.frame), handle.component) = curve;
    const EditScope step(stores_.history, "Shape Curve", EditKey{kCurveDragEdit, drag_, 0});
    commitTracks(stores_, {{handle.segment.track, std::move(keys)}});
}

void setCurvesEase(Stores& stores, const CurvePoints& points, const KeyCurve& curve) {
    const Tracks& tracks = stores.animation.state().tracks;
    std::map<TrackId, TrackKeys> edited;
    for (const CurvePoint& point : existingPoints(tracks, points)) {
        const TrackKindInfo& kind = trackKind(point.key.track.kind);
        if (!kind.curved) continue;
        auto found = edited.find(point.key.track);
        if (found == edited.end()) found = edited.emplace(point.key.track, *tracks.find(point.key.track)).first;
        Key& key = found->second.at(point.key.frame);
        // Read from the edited copy, because several points may share a key. The first eased point
        // turns a held key linear; for the next one the key no longer counts as stepped, so the
        // curve just set survives. Curve 0 can speak for the key since a hold is set on every
        // component.
        const bool wasStepped = key.curve(0).kind == KeyCurve::Kind::Stepped;
        if (curve.kind == KeyCurve::Kind::Stepped) {
            key.setCurve(curve);
        } else {
            // A held key holds every number: easing one lets the others run straight.
            if (wasStepped) key.setCurve(KeyCurve::linear());
            curveOf(key, point.component) = curve;
        }
    }
    // Tracks that came out as they were are dropped before the EditScope opens, so setting the
    // same ease again adds no undo step.
    std::erase_if(edited, [&](const auto& entry) { return jsonEqual(entry.first.kind, entry.second, *tracks.find(entry.first)); });
    if (edited.empty()) return;
    const EditScope step(stores.history, "Set Ease");
    commitTracks(stores, edited);
}

// Callers rely on this filter: for each point that is left, the track is found and has a key at
// that frame, so they can dereference and use at() without further checks.
CurvePoints existingPoints(const Tracks& tracks, const CurvePoints& points) {
    CurvePoints found;
    for (const CurvePoint& point : points) {
        if (!isNumeric(point.key.track.kind) || point.component < 0 ||
            point.component >= trackKind(point.key.track.kind).components)
            continue;
        const TrackKeys* keys = tracks.find(point.key.track);
        // The input is already in set order, so the end is always the right hint.
        if (keys && keys->contains(point.key.frame)) found.insert(found.end(), point);
    }
    return found;
}

}  // namespace rigwell
