/*
 * Plays numbered image sequences on slots. A key packs mode, first image and delay into numbers;
 * applySequenceTracks turns the key in force at a frame into a SequencePlay on the posed slot, and
 * sequenceImageIndex maps that play to one image, which withSequenceImage puts into a copy of the
 * attachment. The remaining functions recognise numbered file names and make the edits that attach
 * or key a sequence.
 */
#include "model/Sequences.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <optional>

#include "model/Pose.h"
#include "model/Stores.h"

namespace rigwell {

namespace {

// Indexed by the mode's number, so the order must match SequenceMode.
constexpr std::array<std::string_view, kSequenceModeCount> kModeWords{
    "hold", "once", "loop", "pingpong", "onceReverse", "loopReverse", "pingpongReverse"};

}  // namespace

// A mode outside the table reads as "hold".
std::string_view sequenceModeWord(int mode) {
    return mode >= 0 && mode < kSequenceModeCount ? kModeWords[static_cast<std::size_t>(mode)] : kModeWords[0];
}

std::optional<int> sequenceModeOf(std::string_view word) {
    for (std::size_t i = 0; i < kModeWords.size(); ++i)
        if (kModeWords[i] == word) return static_cast<int>(i);
    return std::nullopt;
}

// The order mode, index, delay is a contract with applySequenceTracks, which reads them back as
// v[0], v[1] and v[2].
Key makeSequenceKey(SequenceMode mode, int index, double delayFrames) {
    Key key;
    key.value.numbers = {static_cast<double>(mode), static_cast<double>(index), delayFrames, 0};
    key.setCurve(KeyCurve::stepped());
    return key;
}

void applySequenceTracks(const Tracks& tracks, int frame, Pose& pose) {
    const auto first = tracks.beginOf(TrackKind::SlotSequence);
    const auto last = tracks.endOf(TrackKind::SlotSequence);
    // The slots start from no sequence key; only a pose that had some is walked.
    if (pose.sequencesSet)
        for (Slot& slot : pose.slots) slot.sequence = SequencePlay{};
    // Remembered so that the next call on this pose clears the slots, even if it is given no
    // sequence tracks.
    pose.sequencesSet = first != last;
    for (auto it = first; it != last; ++it) {
        const TrackKeys& keys = *it->second;
        SequencePlay play;
        // upper_bound finds the first key after the frame, so one step back is the key at or
        // before it. Ahead of the first key the slot gets a default SequencePlay.
        auto at = keys.upper_bound(frame);
        if (at != keys.begin()) {
            --at;
            const KeyValue& v = at->second.value;
            play.mode = std::clamp(static_cast<int>(std::lround(v[0])), 0, kSequenceModeCount - 1);
            play.index = static_cast<int>(std::lround(v[1]));
            const double delay = v[2];
            // The runtime's (time - keyTime) / delay + 0.00001, truncated; a
            // zero delay never moves on.
            const double steps = delay > 0 ? (frame - at->first) / delay + 0.00001 : 0;
            // Key at frame 10, delay 3, frame 17: 7 / 3 = 2.33, so 2 steps. The small addend keeps
            // a quotient just short of a whole number from losing a step.
            play.steps = std::isfinite(steps) ? static_cast<int>(steps) : 0;
        }
        for (Slot& slot : pose.slots)
            if (slot.id == it->first.target) slot.sequence = play;
    }
}

// A negative mode shows the setup image, and Hold ignores the steps. The other modes add them to
// the key's index and then fold the sum into the list.
int sequenceImageIndex(const SequencePlay& play, const RegionSequence& sequence) {
    const int count = static_cast<int>(sequence.images.size());
    if (count == 0) return 0;
    int index = play.index;
    if (play.mode < 0) {
        index = sequence.setupIndex;
    } else if (play.mode != static_cast<int>(SequenceMode::Hold)) {
        index += play.steps;
        switch (static_cast<SequenceMode>(play.mode)) {
            case SequenceMode::Once: index = std::min(count - 1, index); break;
            case SequenceMode::Loop: index %= count; break;
            case SequenceMode::PingPong: {
                // A round trip shows the end images once: with 4 images n is 6, and indices 0 to 6
                // give 0 1 2 3 2 1 0. A single image makes n 0, which must not reach the modulo.
                const int n = (count << 1) - 2;
                index = n == 0 ? 0 : index % n;
                if (index >= count) index = n - index;
                break;
            }
            case SequenceMode::OnceReverse: index = std::max(count - 1 - index, 0); break;
            case SequenceMode::LoopReverse: index = count - 1 - (index % count); break;
            case SequenceMode::PingPongReverse: {
                const int n = (count << 1) - 2;
                // The same round trip begun at the last image: with 4 images, 0 to 6 give 3 2 1 0
                // 1 2 3.
                index = n == 0 ? 0 : (index + count - 1) % n;
                if (index >= count) index = n - index;
                break;
            }
            case SequenceMode::Hold: break;
        }
    }
    // Catches what the modes leave out of range, such as a held index of 9 among 4 images (3) or a
    // negative one.
    return std::clamp(index, 0, count - 1);
}

Attachment withSequenceImage(const Attachment& attachment, const SequencePlay& play) {
    Attachment shown = attachment;
    if (!attachment.sequence || attachment.sequence->images.empty()) return shown;
    const SequenceImage& image =
        attachment.sequence->images[static_cast<std::size_t>(sequenceImageIndex(play, *attachment.sequence))];
    shown.imagePath = image.imagePath;
    shown.imageData = image.imageData;
    return shown;
}

std::optional<NumberedImages> numberedImages(const std::vector<std::string>& fileNames) {
    if (fileNames.size() < 2) return std::nullopt;
    NumberedImages out;
    std::vector<std::pair<long, std::size_t>> numbers;
    std::optional<std::string> base;
    bool padded = true;
    bool leadingZero = false;
    std::size_t width = 0;
    for (std::size_t i = 0; i < fileNames.size(); ++i) {
        std::string stem = fileNames[i];
        if (const auto dot = stem.find_last_of('.'); dot != std::string::npos && dot > 0) stem.resize(dot);
        std::size_t digitsAt = stem.size();
        while (digitsAt > 0 && std::isdigit(static_cast<unsigned char>(stem[digitsAt - 1]))) --digitsAt;
        const std::size_t digits = stem.size() - digitsAt;
        // Nine digits at most, so the number fits both stol and the int in `start`.
        if (digits == 0 || digits > 9) return std::nullopt;
        const std::string start = stem.substr(0, digitsAt);
        if (base && *base != start) return std::nullopt;
        base = start;
        if (width == 0) width = digits;
        if (digits != width) padded = false;
        // A lone "0" is not padding, hence the test for more than one digit.
        if (digits > 1 && stem[digitsAt] == '0') leadingZero = true;
        numbers.emplace_back(std::stol(stem.substr(digitsAt)), i);
    }
    // Pairs sort by number and carry the input position along: f3, f1, f2 give the order 1, 2, 0.
    std::sort(numbers.begin(), numbers.end());
    for (std::size_t i = 1; i < numbers.size(); ++i)
        if (numbers[i].first != numbers[i - 1].first + 1) return std::nullopt;  // a gap or a repeat
    out.base = *base;
    out.start = static_cast<int>(numbers.front().first);
    // Numbers of one width with a leading zero somewhere are zero-padded.
    out.digits = padded && leadingZero ? static_cast<int>(width) : 0;
    for (const auto& [number, index] : numbers) out.order.push_back(index);
    return out;
}

void attachSequenceToSlot(Stores& stores, SlotId slotId, Attachment first, RegionSequence sequence) {
    // The first picture must be copied before `sequence` is moved from below.
    if (!sequence.images.empty()) {
        first.imagePath = sequence.images.front().imagePath;
        first.imageData = sequence.images.front().imageData;
    }
    first.sequence = std::move(sequence);
    first.skin = stores.slots.state().shownSkin;
    const EditScope edit(stores.history, "Attach Sequence");
    // Copied because `first` is moved from on the next line.
    const std::string name = first.name;
    stores.slots.addAttachment(slotId, std::move(first));
    stores.slots.setSlotAttachment(slotId, name);
}

// A negative or NaN delay becomes 0, which applySequenceTracks plays as never advancing.
void keySequence(Stores& stores, SlotId slotId, SequenceMode mode, int index, double delayFrames) {
    const EditScope edit(stores.history, "Key Sequence");
    stores.animation.insertKey({TrackKind::SlotSequence, slotId}, makeSequenceKey(mode, index, std::max(0.0, delayFrames)));
}

}  // namespace rigwell
