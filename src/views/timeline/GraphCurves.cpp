/*
 * Works out what the graph shows, without drawing it or changing a track. graphCurves lists the
 * curves for a selection, curveLine turns one of them into points in frames and values, and
 * curvesBounds runs that same sampling to find the box they fill, which GraphView::fit can map
 * onto the plot. GraphView holds a scale and an origin for each axis; screen y grows downwards
 * while values grow upwards. pointHandles picks the Bezier handles that belong to a point.
 */
#include "views/timeline/GraphCurves.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace rigwell {

namespace {

// Each number of a track of several (x, y; r, g, b, a) keeps its colour;
// tracks of one number take their kind's.
const QColor kComponentColours[kMaxKeyNumbers] = {QColor(0xf8, 0x71, 0x71), QColor(0x4a, 0xde, 0x80),
                                                  QColor(0x60, 0xa5, 0xfa), QColor(0xfa, 0xcc, 0x15)};
const QColor kKindColours[] = {QColor(0xa7, 0x8b, 0xfa), QColor(0x22, 0xd3, 0xee), QColor(0xf4, 0x72, 0xb6),
                               QColor(0xfb, 0x92, 0x3c), QColor(0xa3, 0xe6, 0x35), QColor(0xe2, 0xe8, 0xf0)};

bool isNumeric(const TrackKindInfo& kind) { return !kind.named && kind.components > 0; }

void addCurves(std::vector<GraphCurve>& out, const TrackKindInfo& kind, int target, const std::string& owner,
               const Tracks& tracks) {
    // A track that is missing or empty adds no curve.
    const TrackKeys* keys = tracks.find({kind.kind, target});
    if (!keys || keys->empty()) return;
    for (int c = 0; c < kind.components; ++c) {
        std::string property(kind.label);
        if (kind.components > 1) property += " " + std::string(kind.members[static_cast<std::size_t>(c)]);
        // The numbers of one track keep their hues (x red, y green, ...),
        // turned a little further for each kind so that two kinds' x differ.
        const int kindIndex = static_cast<int>(kind.kind);
        const QColor base = kComponentColours[c];
        const QColor colour =
            kind.components > 1
                ? QColor::fromHsv((base.hsvHue() + 40 * (kindIndex % 3)) % 360, base.hsvSaturation(), base.value())
                : kKindColours[static_cast<std::size_t>(kindIndex) % std::size(kKindColours)];
        out.push_back({TrackId{kind.kind, target}, c, owner + " \u00b7 " + property, owner, property, colour});
    }
}

}  // namespace

std::vector<GraphCurve> graphCurves(const std::vector<Bone>& bones, const std::vector<Slot>& slots,
                                    const Tracks& tracks, const std::set<BoneId>& selectedBones) {
    std::vector<GraphCurve> out;
    for (const Bone& bone : bones) {
        if (!selectedBones.contains(bone.id)) continue;
        for (const TrackKindInfo& kind : trackKinds()) {
            if (!isNumeric(kind) || kind.target != TrackTarget::Bone) continue;
            addCurves(out, kind, bone.id, bone.name, tracks);
        }
        for (const Slot& slot : slots) {
            if (slot.boneId != bone.id) continue;
            for (const TrackKindInfo& kind : trackKinds()) {
                if (!isNumeric(kind) || kind.target != TrackTarget::Slot) continue;
                addCurves(out, kind, slot.id, slot.name, tracks);
            }
        }
    }
    // Kinds with another target are found by walking the tracks that exist, whatever bones are
    // selected, since no bone or slot leads to them.
    for (const TrackKindInfo& kind : trackKinds()) {
        if (!isNumeric(kind) || kind.target == TrackTarget::Bone || kind.target == TrackTarget::Slot) continue;
        for (auto it = tracks.beginOf(kind.kind); it != tracks.endOf(kind.kind); ++it)
            addCurves(out, kind, it->first.target, std::string(kind.word) + " " + std::to_string(it->first.target),
                      tracks);
    }
    return out;
}

void GraphView::zoom(double frameFactor, double valueFactor, QPointF anchor) {
    // The frame and value under the anchor are read before the scales change, then the origins are
    // solved to put them back. At 10 pixels a frame from frame 10, an anchor 200 pixels in is
    // frame 30; doubled, frameLeft becomes 30 - 200 / 20 = 20.
    const double frame = frameAt(anchor.x());
    const double value = valueAt(anchor.y());
    pixelsPerFrame = std::clamp(pixelsPerFrame * frameFactor, 1e-4, 1e4);
    pixelsPerValue = std::clamp(pixelsPerValue * valueFactor, 1e-6, 1e6);
    frameLeft = frame - (anchor.x() - plot.left()) / pixelsPerFrame;
    valueBottom = value - (plot.bottom() - anchor.y()) / pixelsPerValue;
}

void GraphView::fit(double f0, double f1, double v0, double v1) {
    // A single key at frame 12 gets the range 7 to 17, so the division below does not meet a zero
    // span.
    if (f1 - f0 < 1) {
        f0 -= 5;
        f1 += 5;
    }
    // A flat line at 5 gets the range 4 to 6.
    if (!(v1 - v0 > 1e-9)) {
        v0 -= 1;
        v1 += 1;
    }
    // A tenth of the plot round the curves, so the outermost points are whole.
    const double marginX = std::min(24.0, plot.width() / 10);
    const double marginY = std::min(20.0, plot.height() / 8);
    pixelsPerFrame = std::max(1e-4, (plot.width() - 2 * marginX) / (f1 - f0));
    pixelsPerValue = std::max(1e-6, (plot.height() - 2 * marginY) / (v1 - v0));
    frameLeft = f0 - marginX / pixelsPerFrame;
    valueBottom = v0 - marginY / pixelsPerValue;
}

std::vector<QPointF> curveLine(const TrackKindInfo& kind, const TrackKeys& keys, int component, double f0, double f1,
                               double step) {
    std::vector<QPointF> line;
    if (keys.empty() || component < 0 || component >= kind.components) return line;
    const auto c = static_cast<std::size_t>(component);
    // The floor keeps a zero step out of the division that counts the pieces.
    step = std::max(step, 1e-3);
    const auto valueAt = [&](double frame) { return *curveValueAt(kind, keys, component, frame); };
    const auto first = keys.begin();
    if (!kind.setupBeforeFirstKey && f0 < first->first)
        line.emplace_back(f0, first->second.value.numbers[c]);
    for (auto it = keys.begin(); it != keys.end(); ++it) {
        const auto next = std::next(it);
        const double a = it->first;
        const double va = it->second.value.numbers[c];
        if (next == keys.end()) {
            line.emplace_back(a, va);
            if (f1 > a) line.emplace_back(f1, va);
            break;
        }
        const double b = next->first;
        // Segments out of sight are drawn as their ends only.
        if (b < f0 || a > f1) {
            // Only the start is added here; the next key's turn adds the end.
            line.emplace_back(a, va);
            continue;
        }
        const bool held = kind.sampling == TrackSampling::Held || it->second.curve(component).kind == KeyCurve::Kind::Stepped;
        if (held) {
            line.emplace_back(a, va);
            // The old value runs up to the next key's frame, where that key's own point makes the
            // vertical jump.
            line.emplace_back(b, va);
            continue;
        }
        // Keys at 0 and 10 with a step of 0.5 give 20 pieces, and the cap bounds the points of a
        // very long segment. The end point is left to the next key's turn.
        const int steps = static_cast<int>(std::clamp(std::ceil((b - a) / step), 1.0, 20000.0));
        for (int i = 0; i < steps; ++i) {
            const double t = a + (b - a) * i / steps;
            line.emplace_back(t, i == 0 ? va : valueAt(t));
        }
    }
    return line;
}

std::optional<QRectF> curvesBounds(const std::vector<GraphCurve>& curves, const Tracks& tracks) {
    bool any = false;
    double f0 = 0, f1 = 0, v0 = 0, v1 = 0;
    const auto take = [&](double f, double v) {
        // One infinite or NaN value would spoil the box for all the curves.
        if (!std::isfinite(v)) return;
        if (!any) {
            f0 = f1 = f;
            v0 = v1 = v;
            any = true;
            return;
        }
        f0 = std::min(f0, f);
        f1 = std::max(f1, f);
        v0 = std::min(v0, v);
        v1 = std::max(v1, v);
    };
    for (const GraphCurve& curve : curves) {
        const TrackKeys* keys = tracks.find(curve.track);
        if (!keys || keys->empty()) continue;
        const TrackKindInfo& kind = trackKind(curve.track.kind);
        // A few points a frame find where an eased segment overshoots.
        const double span = keys->rbegin()->first - keys->begin()->first;
        // Spans up to 1000 frames are read every quarter frame; 10000 frames are read every 2.5,
        // which limits the work on long tracks.
        const double step = std::max(0.25, span / 4000);
        for (const QPointF& p : curveLine(kind, *keys, curve.component, keys->begin()->first, keys->rbegin()->first, step))
            take(p.x(), p.y());
    }
    if (!any) return std::nullopt;
    // The rectangle's top holds the lowest value, so callers read top() as v0 and bottom() as v1.
    return QRectF(QPointF(f0, v0), QPointF(f1, v1));
}

std::vector<CurveHandle> pointHandles(const Tracks& tracks, const CurvePoint& point) {
    std::vector<CurveHandle> handles;
    const TrackKeys* keys = tracks.find(point.key.track);
    if (!keys || !trackKind(point.key.track.kind).curved) return handles;
    const auto here = keys->find(point.key.frame);
    if (here == keys->end()) return handles;
    const CurveHandle leaving{point.key, point.component, HandleEnd::Leaving};
    if (handlePosition(tracks, leaving)) handles.push_back(leaving);
    if (here != keys->begin()) {
        // A segment is named by the key it starts from: with keys at 0 and 10, the handle arriving
        // at 10 is held under frame 0.
        const CurveHandle arriving{KeyRef{point.key.track, std::prev(here)->first}, point.component, HandleEnd::Arriving};
        if (handlePosition(tracks, arriving)) handles.push_back(arriving);
    }
    return handles;
}

}  // namespace rigwell
