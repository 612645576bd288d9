#pragma once

#include <compare>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "model/KeyCurve.h"
#include "model/KeyEditing.h"
#include "model/TrackKinds.h"
#include "model/Tracks.h"

namespace rigwell {

struct Stores;

// The edits of the graph editor, where every number of a key is a curve of
// its own over time. A point is one number (component) of one key.
struct CurvePoint {
    KeyRef key;
    int component = 0;

    auto operator<=>(const CurvePoint&) const = default;
};
using CurvePoints = std::set<CurvePoint>;

// The two handles of a segment's Bezier: the one leaving its first key
// (x1, y1) and the one arriving at its last key (x2, y2).
enum class HandleEnd : std::uint8_t { Leaving, Arriving };

// A handle of one component's segment, named by the key the segment starts.
struct CurveHandle {
    KeyRef segment;
    int component = 0;
    HandleEnd end = HandleEnd::Leaving;

    auto operator<=>(const CurveHandle&) const = default;
};

// The frame and value of the segment's two keys, for one component, or
// nothing when `segment` starts no segment (no key, or the track's last).
struct CurveSegment {
    int frame0 = 0;
    int frame1 = 0;
    double value0 = 0;
    double value1 = 0;
    KeyCurve curve;
};
std::optional<CurveSegment> curveSegment(const Tracks& tracks, const KeyRef& segment, int component);

// Where a handle lies in (frame, value): the Bezier's control point scaled
// from the unit square onto the segment. A linear segment shows the handles
// of the Bezier that runs as it does, a third of the way from each end.
// Nothing for a stepped segment or none.
struct CurvePosition {
    double frame = 0;
    double value = 0;
};
std::optional<CurvePosition> handlePosition(const Tracks& tracks, const CurveHandle& handle);

// The value of a component at any time, also between frames, read as the
// runtime reads it: the earlier key's ten-step Bezier, linear or held. At
// whole frames it is what sampleTrack gives. Nothing where the track shows
// the setup value (before the first key of such a kind, or no keys).
std::optional<double> curveValueAt(const TrackKindInfo& kind, const TrackKeys& keys, int component, double time);

// One drag in the graph, from press to release: every move is applied to
// the keys as they were at the press and joins one undo step.
class CurveDrag {
public:
    // `drag` tells this drag's step from the previous one's.
    CurveDrag(Stores& stores, std::int64_t drag);

    // Moves the points `frameDelta` frames (their whole keys: the numbers
    // of one key share its frame) and adds `valueDelta` to their values. A
    // key landing where its track has one replaces it; none goes below
    // frame 0. Returns the points where they are now.
    CurvePoints movePoints(const CurvePoints& points, int frameDelta, double valueDelta);

    // Puts the handle at (frame, value). Its time is kept within the
    // segment; a linear segment becomes a Bezier. A flat segment (both keys
    // at one value) has no height to scale a handle's value to: only its time
    // follows then. Stepped segments have no handles.
    void moveHandle(const CurveHandle& handle, double frame, double value);

private:
    Stores& stores_;
    std::int64_t drag_;
    Tracks original_;
};

// Sets the curve of the segments the points start, for their components
// only; a stepped curve holds the whole key (every component). One undo step.
void setCurvesEase(Stores& stores, const CurvePoints& points, const KeyCurve& curve);

// The points that exist in the current animation.
CurvePoints existingPoints(const Tracks& tracks, const CurvePoints& points);

}  // namespace rigwell
