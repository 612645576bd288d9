#include "io/SpineExportLength.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "model/TrackKinds.h"
#include "model/TrackSampler.h"

namespace rigwell {

namespace {

struct Point {
    double x, y;
};

Point mix(Point a, Point b, double t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

double bezierX(const KeyCurve& c, double u) {
    const double v = 1 - u;
    return 3 * v * v * u * c.x1 + 3 * v * u * u * c.x2 + u * u * u;
}

// The key at the end of a segment cut at `end`: the value the editor shows
// there, and the segment's curve cut to the part it still covers.
void cutSegment(const TrackKindInfo& kind, TrackKeys& kept, const TrackKeys& all, int end) {
    const auto sampled = sampleTrack(kind, all, end);
    if (!sampled) return;  // the setup value shows up to the end: nothing to hold
    const auto before = kept.empty() ? kept.end() : std::prev(kept.end());
    if (before != kept.end() && kind.curved && kind.sampling == TrackSampling::Interpolated) {
        const auto next = all.upper_bound(end);
        const double time = static_cast<double>(end - before->first) / static_cast<double>(next->first - before->first);
        for (int i = 0; i < kind.components; ++i) {
            KeyCurve& curve = before->second.curves[static_cast<std::size_t>(i)];
            if (curve.kind != KeyCurve::Kind::Bezier) continue;
            const CutCurve cut = cutBezier(curve, time);
            // A cut where the motion has come back to its start leaves no
            // span to measure the handles against.
            curve = std::abs(cut.progress) > 1e-9 ? cut.before : KeyCurve::linear();
        }
    }
    Key key;
    key.value = *sampled;
    kept.emplace(end, std::move(key));
}

}  // namespace

CutCurve cutBezier(const KeyCurve& c, double time) {
    if (time <= 0) return {KeyCurve::linear(), 0};
    if (time >= 1) return {c, 1};
    // x rises with u (both handles lie within [0, 1] in time): halve the range.
    double lo = 0, hi = 1;
    for (int i = 0; i < 60; ++i) {
        const double mid = (lo + hi) / 2;
        (bezierX(c, mid) < time ? lo : hi) = mid;
    }
    const double u = (lo + hi) / 2;
    const Point p0{0, 0}, p1{c.x1, c.y1}, p2{c.x2, c.y2}, p3{1, 1};
    const Point a = mix(p0, p1, u), b = mix(p1, p2, u), d = mix(p2, p3, u);
    const Point ab = mix(a, b, u), bd = mix(b, d, u);
    const Point at = mix(ab, bd, u);
    if (std::abs(at.y) <= 1e-12) return {KeyCurve::linear(), at.y};
    return {KeyCurve::bezier(a.x / at.x, a.y / at.y, ab.x / at.x, ab.y / at.y), at.y};
}

Tracks spineTracksOfLength(const Tracks& tracks, int duration, const std::function<bool(TrackId)>& exported) {
    const int end = std::max(duration, 1);
    Tracks out = tracks;
    std::optional<std::pair<int, TrackId>> latest;  // the latest last key of the exported tracks
    for (const auto& [track, keys] : tracks.entries()) {
        if (keys->empty() || !exported(track)) continue;
        const TrackKindInfo& kind = trackKind(track.kind);
        if (keys->rbegin()->first > end) {
            TrackKeys kept(keys->begin(), keys->upper_bound(end));
            if (!kept.contains(end)) cutSegment(kind, kept, *keys, end);
            out.set(track, std::move(kept));
        }
        const TrackKeys& now = *out.find(track);
        if (now.empty()) continue;
        const int last = now.rbegin()->first;
        if (!latest || last > latest->first) latest = std::pair{last, track};
    }
    if (!latest || latest->first == end) return out;

    // A hold: the track keeps its last value from its last key to the end.
    TrackKeys held = *out.find(latest->second);
    Key hold = held.rbegin()->second;
    held.rbegin()->second.setCurve(KeyCurve::linear());
    hold.setCurve(KeyCurve::linear());
    held.emplace(end, std::move(hold));
    out.set(latest->second, std::move(held));
    return out;
}

}  // namespace rigwell
