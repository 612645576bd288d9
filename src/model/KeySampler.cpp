#include "model/KeySampler.h"

#include <array>
#include <cstdint>
#include <iterator>
#include <utility>

#include "model/PoseMath.h"

namespace rigwell {

namespace {

constexpr int kBezierSteps = 9;  // samples after the start; the end key is the tenth

// The runtime's curve samples for a segment from (0, 0) to (1, 1) with the
// given handles, computed with its forward-differencing constants.
std::array<std::pair<double, double>, kBezierSteps> bezierSamples(const KeyCurve& c) {
    const double tmpx = (0 - c.x1 * 2 + c.x2) * 0.03;
    const double tmpy = (0 - c.y1 * 2 + c.y2) * 0.03;
    const double dddx = ((c.x1 - c.x2) * 3 - 0 + 1) * 0.006;
    const double dddy = ((c.y1 - c.y2) * 3 - 0 + 1) * 0.006;
    double ddx = tmpx * 2 + dddx;
    double ddy = tmpy * 2 + dddy;
    double dx = c.x1 * 0.3 + tmpx + dddx * 0.16666667;
    double dy = c.y1 * 0.3 + tmpy + dddy * 0.16666667;
    double x = dx;
    double y = dy;
    std::array<std::pair<double, double>, kBezierSteps> samples;
    for (auto& sample : samples) {
        sample = {x, y};
        dx += ddx;
        dy += ddy;
        ddx += dddx;
        ddy += dddy;
        x += dx;
        y += dy;
    }
    return samples;
}

double between(double x0, double y0, double x1, double y1, double t) {
    return y0 + (t - x0) / (x1 - x0) * (y1 - y0);
}

}  // namespace

double easedProgress(const KeyCurve& curve, double t) {
    switch (curve.kind) {
        case KeyCurve::Kind::Linear: return t;
        case KeyCurve::Kind::Stepped: return 0;
        case KeyCurve::Kind::Bezier: break;
    }
    const auto samples = bezierSamples(curve);
    if (samples[0].first > t) return between(0, 0, samples[0].first, samples[0].second, t);
    for (std::size_t i = 1; i < samples.size(); ++i) {
        if (samples[i].first >= t)
            return between(samples[i - 1].first, samples[i - 1].second, samples[i].first, samples[i].second, t);
    }
    return between(samples.back().first, samples.back().second, 1, 1, t);
}

namespace {

// The sample at `frame`, given `next`, the first key at or after it, and
// `prev`, the key before `next` (unused when `next` is the first).
KeySample sampleAround(const BoneKeys& keys, BoneKeys::const_iterator prev, BoneKeys::const_iterator next, int frame) {
    KeySample sample;
    if (next == keys.end()) {
        sample.wholeKey = &prev->second;
        sample.outside = true;
    } else if (next->first == frame) {
        sample.wholeKey = &next->second;
    } else if (next == keys.begin()) {
        sample.wholeKey = &next->second;
        sample.outside = true;
    }
    if (sample.wholeKey) {
        sample.pose = sample.wholeKey->pose();
        return sample;
    }
    // Key frames may lie anywhere in the int range: their distance needs 64 bits.
    const double span = static_cast<double>(std::int64_t{next->first} - prev->first);
    const double t = static_cast<double>(std::int64_t{frame} - prev->first) / span;
    const Keyframe& a = prev->second;
    const Keyframe& b = next->second;
    const double p = easedProgress(a.curve, t);
    sample.pose = {lerp(a.x, b.x, p), lerp(a.y, b.y, p), lerp(a.rotation, b.rotation, p),
                   lerp(a.scaleX, b.scaleX, p), lerp(a.scaleY, b.scaleY, p)};
    return sample;
}

BoneKeys::const_iterator before(const BoneKeys& keys, BoneKeys::const_iterator next) {
    return next == keys.begin() ? keys.end() : std::prev(next);
}

// Playback moves a frame at a time; further jumps search from the top.
constexpr int kCursorSteps = 2;

}  // namespace

KeySample sampleBoneKeys(const BoneKeys& keys, int frame) {
    const auto next = keys.lower_bound(frame);  // smallest key frame >= frame
    return sampleAround(keys, before(keys, next), next, frame);
}

void KeyCursor::moveTo(BoneKeys::const_iterator next) {
    next_ = next;
    if (next_ != keys_->end()) nextFrame_ = next_->first;
    prev_ = before(*keys_, next_);
    if (prev_ != keys_->end()) prevFrame_ = prev_->first;
}

KeySample KeyCursor::sample(const std::shared_ptr<const BoneKeys>& keys, int frame) {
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
    return sampleAround(*keys_, prev_, next_, frame);
}

std::optional<std::string> sampleSlotKeys(const SlotKeys* keys, int frame, const std::optional<std::string>& setup) {
    if (!keys) return setup;
    const auto after = keys->upper_bound(frame);
    if (after == keys->begin()) return setup;
    return std::prev(after)->second;
}

std::vector<Slot> slotsAtFrame(std::vector<Slot> slots, const SlotKeyTable& keys, int frame) {
    if (keys.empty()) return slots;
    for (Slot& slot : slots) {
        const auto entry = keys.find(slot.id);
        if (entry != keys.end()) slot.attachmentName = sampleSlotKeys(&entry->second, frame, slot.attachmentName);
    }
    return slots;
}

}  // namespace rigwell
