#include "io/SpineExportLength.h"

#include <algorithm>
#include <utility>

#include "model/TrackKinds.h"
#include "model/TrackSampler.h"

namespace rigwell {

namespace {

Key keyOf(KeyValue value) {
    Key key;
    key.value = std::move(value);
    return key;
}

// The key at the end of a segment cut at `end`: the value the editor shows
// there. A straight or stepped segment keeps its shape when cut; an eased one
// is written frame by frame up to the end, straight in between, since the
// runtime samples a curve by its own handles and a cut one would show other
// values than the whole curve does.
void cutSegment(const TrackKindInfo& kind, TrackKeys& kept, const TrackKeys& all, int end) {
    const auto sampled = sampleTrack(kind, all, end);
    if (!sampled) return;  // the setup value shows up to the end: nothing to hold
    if (!kept.empty()) {
        Key& before = std::prev(kept.end())->second;
        bool eased = false;
        // A list's one curve is its first.
        const int curves = kind.listed ? 1 : kind.components;
        for (int i = 0; i < curves; ++i) eased = eased || before.curve(i).kind == KeyCurve::Kind::Bezier;
        if (eased && kind.sampling == TrackSampling::Interpolated) {
            before.setCurve(KeyCurve::linear());
            for (int frame = std::prev(kept.end())->first + 1; frame < end; ++frame)
                if (const auto value = sampleTrack(kind, all, frame)) kept.emplace(frame, keyOf(*value));
        }
    }
    kept.emplace(end, keyOf(*sampled));
}

}  // namespace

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
