#include "model/TrackSampler.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "model/KeySampler.h"
#include "model/PoseMath.h"

namespace rigwell {

namespace {

// Two keys' lists at progress t between them; a missing number reads as zero.
std::vector<double> blendLists(const std::vector<double>& a, const std::vector<double>& b, double t) {
    if (a.empty() && b.empty()) return {};
    const std::size_t size = std::max(a.size(), b.size());
    std::vector<double> out(size, 0.0);
    for (std::size_t i = 0; i < size; ++i) {
        const double from = i < a.size() ? a[i] : 0.0;
        const double to = i < b.size() ? b[i] : 0.0;
        out[i] = lerp(from, to, t);
    }
    return out;
}

// The value at `frame`, given `next`, the first key at or after it, and
// `prev`, the key before `next` (unused when `next` is the first).
std::optional<KeyValue> sampleAround(const TrackKindInfo& kind, const TrackKeys& keys, TrackKeys::const_iterator prev,
                                     TrackKeys::const_iterator next, int frame) {
    if (keys.empty()) return std::nullopt;
    if (next == keys.end()) return prev->second.value;  // after the last key
    if (next->first == frame) return next->second.value;
    if (next == keys.begin()) {  // before the first key
        if (kind.setupBeforeFirstKey) return std::nullopt;
        return next->second.value;
    }
    const Key& a = prev->second;
    if (kind.sampling == TrackSampling::Held) return a.value;
    // Key frames may lie anywhere in the int range: their distance needs 64 bits.
    const double span = static_cast<double>(std::int64_t{next->first} - prev->first);
    const double t = static_cast<double>(std::int64_t{frame} - prev->first) / span;
    const Key& b = next->second;
    KeyValue value = a.value;
    // Components mostly share one curve (a colour's channels): it is eased once for them.
    const KeyCurve* easedCurve = nullptr;
    double eased = 0;
    const auto progress = [&](const KeyCurve& curve) {
        if (!easedCurve || !(curve == *easedCurve)) {
            easedCurve = &curve;
            eased = easedProgress(curve, t);
        }
        return eased;
    };
    // Components past the curved ones hold the earlier key's value.
    const int curved = kind.curvedComponents > 0 ? kind.curvedComponents : kind.components;
    const int inPlace = std::min(curved, kMaxKeyNumbers);
    for (int i = 0; i < inPlace; ++i) {
        const auto c = static_cast<std::size_t>(i);
        value.numbers[c] = lerp(a.value.numbers[c], b.value.numbers[c], progress(a.curves[c]));
    }
    if (kind.components > kMaxKeyNumbers) {
        auto more = std::make_shared<KeyMore>();
        more->numbers.reserve(static_cast<std::size_t>(kind.components - kMaxKeyNumbers));
        for (int i = kMaxKeyNumbers; i < kind.components; ++i)
            more->numbers.push_back(lerp(a.value[i], b.value[i], progress(a.curve(i))));
        value.more = std::move(more);
    }
    if (kind.listed) value.setList(blendLists(a.value.list(), b.value.list(), easedProgress(a.curves[0], t)));
    return value;
}

TrackKeys::const_iterator before(const TrackKeys& keys, TrackKeys::const_iterator next) {
    return next == keys.begin() ? keys.end() : std::prev(next);
}

// Playback moves a frame at a time; further jumps search from the top.
constexpr int kCursorSteps = 2;

}  // namespace

std::optional<KeyValue> sampleTrack(const TrackKindInfo& kind, const TrackKeys& keys, int frame) {
    const auto next = keys.lower_bound(frame);  // smallest key frame >= frame
    return sampleAround(kind, keys, before(keys, next), next, frame);
}

void TrackCursor::moveTo(TrackKeys::const_iterator next) {
    next_ = next;
    if (next_ != keys_->end()) nextFrame_ = next_->first;
    prev_ = before(*keys_, next_);
    if (prev_ != keys_->end()) prevFrame_ = prev_->first;
}

std::optional<KeyValue> TrackCursor::sample(const TrackKindInfo& kind, const std::shared_ptr<const TrackKeys>& keys,
                                            int frame) {
    if (keys_ != keys) {
        keys_ = keys;
        moveTo(keys_->lower_bound(frame));
    } else if (!fits(frame)) {
        int steps = 0;
        while (steps < kCursorSteps && next_ != keys_->end() && frame > nextFrame_) {
            // One key on: the key passed is the one before.
            prev_ = next_;
            prevFrame_ = nextFrame_;
            if (++next_ != keys_->end()) nextFrame_ = next_->first;
            ++steps;
        }
        if (!fits(frame)) moveTo(keys_->lower_bound(frame));
    }
    return sampleAround(kind, *keys_, prev_, next_, frame);
}

}  // namespace rigwell
