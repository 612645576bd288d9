/*
 * Starts event sounds and keeps two stores behind them: balanced samples for reuse, and the
 * players that were started. play() looks up the samples, decodes the event's data URL when they
 * are missing, and hands them to a new player at the event's volume. A player is not removed when
 * its sound ends; the next play() with a sound sweeps it out, so playing() counts by state and not
 * by the size of the list.
 */
#include "media/EventSounds.h"

#include <algorithm>

#include "io/DataUrl.h"
#include "media/AudioPlayer.h"

namespace rigwell {

AudioSamples balanced(const AudioSamples& samples, double balance) {
    AudioSamples out;
    out.sampleRate = samples.sampleRate;
    out.channels = std::max(2, samples.channels);
    const std::size_t frames = samples.frameCount();
    out.interleaved.resize(frames * static_cast<std::size_t>(out.channels));
    // The balance lowers one side and leaves the other at full level: 0.25 gives left 0.75 and
    // right 1, while -1 gives left 1 and right 0. Values outside -1..1 are clamped first, so a
    // gain stays within 0..1.
    const auto b = static_cast<float>(std::clamp(balance, -1.0, 1.0));
    const float left = b > 0 ? 1 - b : 1;
    const float right = b < 0 ? 1 + b : 1;
    const auto in = static_cast<std::size_t>(samples.channels);
    const auto n = static_cast<std::size_t>(out.channels);
    for (std::size_t f = 0; f < frames; ++f) {
        const float* from = samples.interleaved.data() + f * in;
        float* to = out.interleaved.data() + f * n;
        to[0] = from[0] * left;
        to[1] = (in > 1 ? from[1] : from[0]) * right;
        for (std::size_t c = 2; c < n; ++c) to[c] = from[c];
    }
    return out;
}

EventSounds::EventSounds(QObject* parent) : QObject(parent) {}

EventSounds::~EventSounds() = default;

Result<void> EventSounds::play(const EventDefinition& event) {
    if (!event.audioData || event.audioData->empty()) return Result<void>::success();
    // Sounds that ended make room.
    std::erase_if(players_, [](const std::unique_ptr<AudioPlayer>& p) { return p->isPaused(); });
    // The address of the text and the balance identify an entry; a changed balance needs a new
    // decode, as it is already mixed into the stored samples.
    const auto key = std::make_pair(event.audioData.get(), event.balance);
    auto found = decoded_.find(key);
    if (found == decoded_.end()) {
        // Only the sounds of the events as they are now are kept.
        std::erase_if(decoded_, [&](const auto& entry) { return entry.first.first == event.audioData.get(); });
        auto payload = decodeDataUrl(*event.audioData);
        if (!payload) return Result<void>::failure("the sound of \"" + event.name + "\" is not a valid data URL");
        auto samples = decodeAudio(payload->bytes);
        if (!samples) return Result<void>::failure(samples.error());
        found = decoded_.emplace(key, std::make_shared<const AudioSamples>(balanced(*samples.value().samples,
                                                                                    event.balance)))
                    .first;
    }
    auto player = std::make_unique<AudioPlayer>(found->second);
    player->setVolume(event.volume);
    // A player that did not start is destroyed on return and does not enter the list.
    if (auto started = player->play(); !started) return started;
    players_.push_back(std::move(player));
    return Result<void>::success();
}

void EventSounds::stopAll() {
    for (auto& player : players_) player->pause();
    players_.clear();
}

int EventSounds::playing() const {
    return static_cast<int>(std::count_if(players_.begin(), players_.end(),
                                          [](const std::unique_ptr<AudioPlayer>& p) { return !p->isPaused(); }));
}

}  // namespace rigwell
