#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "model/Bone.h"
#include "model/CurveEditing.h"
#include "model/Slot.h"
#include "model/TrackKinds.h"
#include "model/Tracks.h"

namespace rigwell {

// One curve of the graph: one number of one numeric track.
struct GraphCurve {
    TrackId track;
    int component = 0;
    // "arm · Translate y", "body · Alpha": the bone or slot, and the property.
    std::string label;
    std::string owner;
    std::string property;
    QColor colour;

    bool operator==(const GraphCurve&) const = default;
};

// The curves the graph shows: every number of every numeric track (any kind
// of the kind table that holds numbers, not names) of the selected bones and
// of the slots on them, in the bones' order, then the table's order of
// kinds. Kinds that move neither a bone nor a slot show every track they
// have. Empty tracks show nothing.
std::vector<GraphCurve> graphCurves(const std::vector<Bone>& bones, const std::vector<Slot>& slots,
                                    const Tracks& tracks, const std::set<BoneId>& selectedBones);

// The mapping between frames and values and the graph's pixels: time runs
// right from `frameLeft` at the plot's left edge, values run up from
// `valueBottom` at its bottom edge.
struct GraphView {
    QRectF plot;
    double frameLeft = 0;
    double pixelsPerFrame = 10;
    double valueBottom = 0;
    double pixelsPerValue = 1;

    double x(double frame) const { return plot.left() + (frame - frameLeft) * pixelsPerFrame; }
    double y(double value) const { return plot.bottom() - (value - valueBottom) * pixelsPerValue; }
    QPointF at(double frame, double value) const { return {x(frame), y(value)}; }
    double frameAt(double px) const { return frameLeft + (px - plot.left()) / pixelsPerFrame; }
    double valueAt(double py) const { return valueBottom + (plot.bottom() - py) / pixelsPerValue; }
    double frameRight() const { return frameAt(plot.right()); }
    double valueTop() const { return valueAt(plot.top()); }

    // Zooms by the factors keeping the point under `anchor` where it is.
    void zoom(double frameFactor, double valueFactor, QPointF anchor);
    // Shows frames f0..f1 and values v0..v1 with a margin round them.
    void fit(double f0, double f1, double v0, double v1);
};

// The curve's line in frames and values over f0..f1, as the runtime reads it:
// points every `step` frames within each segment (and at every key), a held
// segment as a step at its next key, flat before the first key (unless the
// kind shows the setup value there: nothing) and after the last.
std::vector<QPointF> curveLine(const TrackKindInfo& kind, const TrackKeys& keys, int component, double f0, double f1,
                               double step);

// The smallest box of frames and values holding the curves' keys and every
// value their segments pass through; none without keys.
std::optional<QRectF> curvesBounds(const std::vector<GraphCurve>& curves, const Tracks& tracks);

// The handles a picked point shows: the one leaving it (when a segment
// starts there) and the one arriving at it (when one ends there), for kinds
// with curves and segments that are not held.
std::vector<CurveHandle> pointHandles(const Tracks& tracks, const CurvePoint& point);

}  // namespace rigwell
