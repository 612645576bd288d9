#include "io/SpineExportLength.h"

#include <algorithm>
#include <cmath>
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

// The keys of a track with keys before frame 0, from frame 0 on, showing
// at every frame from 0 what the whole track shows: the runtime's time
// starts at 0 and a key before it would be written at a negative time. An
// event before 0 never fires; a held kind's latest key before 0 holds from
// 0 (a sequence's image index moved on by the steps it took before); an
// interpolated kind gets a key at 0 with the value there, the rest of an
// eased segment across 0 written frame by frame.
TrackKeys fromFrameZero(TrackKind kindId, const TrackKindInfo& kind, const TrackKeys& all) {
    TrackKeys kept(all.lower_bound(0), all.end());
    if (kindId == TrackKind::Event || kept.contains(0)) return kept;
    const auto& [frame, before] = *std::prev(all.lower_bound(0));
    if (kind.sampling == TrackSampling::Held) {
        Key held = before;
        if (kindId == TrackKind::SlotSequence) {
            // Its image moves on one step every `delay` frames from its key.
            const int delay = std::max(1, static_cast<int>(std::lround(held.value[2])));
            const long long since = -static_cast<long long>(frame);
            const auto steps = static_cast<double>(since / delay);
            held.value.numbers[1] += steps;
            if (since % delay != 0) {
                Key next = held;
                next.value.numbers[1] += 1;
                const auto at = static_cast<int>(delay - since % delay);
                if (kept.empty() || kept.begin()->first > at) kept.emplace(at, std::move(next));
            }
        }
        kept.emplace(0, std::move(held));
        return kept;
    }
    const auto sampled = sampleTrack(kind, all, 0);
    if (!sampled) return kept;
    Key first = before;
    first.value = *sampled;
    bool eased = false;
    const int curves = kind.listed ? 1 : kind.components;
    for (int i = 0; i < curves; ++i) eased = eased || before.curve(i).kind == KeyCurve::Kind::Bezier;
    if (eased && !kept.empty()) {
        // The runtime samples a curve by its own handles: a cut one would
        // show other values than the whole curve does.
        first.setCurve(KeyCurve::linear());
        const int next = kept.begin()->first;
        for (int f = 1; f < next; ++f)
            if (const auto value = sampleTrack(kind, all, f)) kept.emplace(f, keyOf(*value));
    }
    kept.emplace(0, std::move(first));
    return kept;
}

}  // namespace

Tracks spineTracksOfLength(const Tracks& tracks, int duration, const std::function<bool(TrackId)>& exported) {
    const int end = std::max(duration, 1);
    Tracks out = tracks;
    std::optional<std::pair<int, TrackId>> latest;  // the latest last key of the exported tracks
    for (const auto& [track, keys] : tracks.entries()) {
        // Every track: those written on their own (events, sequences) too.
        if (keys->empty() || keys->begin()->first >= 0) continue;
        TrackKeys kept = fromFrameZero(track.kind, trackKind(track.kind), *keys);
        if (kept.empty()) out.erase(track);
        else out.set(track, std::move(kept));
    }
    const Tracks started = out;
    for (const auto& [track, keys] : started.entries()) {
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
