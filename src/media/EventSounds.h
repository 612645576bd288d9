#pragma once

#include <QObject>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/Result.h"
#include "media/AudioDecoder.h"
#include "model/Events.h"

namespace rigwell {

class AudioPlayer;

// The samples with a balance applied: -1 keeps only the left channel, 1 only
// the right, 0 leaves them; a mono clip becomes stereo. Linear, as a mixer's
// balance control (the louder side stays at full level).
AudioSamples balanced(const AudioSamples& samples, double balance);

// Plays the sounds of events as they fire during playback, on the same output
// the preview audio uses, each at its event's volume and balance; several may
// sound at once. A sound is decoded once and kept while its event keeps it.
class EventSounds : public QObject {
    Q_OBJECT
public:
    explicit EventSounds(QObject* parent = nullptr);
    ~EventSounds() override;

    // Starts the event's sound from its beginning; fails when it does not
    // decode or the output refuses it. An event without a sound plays nothing.
    Result<void> play(const EventDefinition& event);
    // Silences every sound (playback stopped).
    void stopAll();
    // How many sounds are playing now.
    int playing() const;

private:
    std::map<std::pair<const std::string*, double>, std::shared_ptr<const AudioSamples>> decoded_;
    std::vector<std::unique_ptr<AudioPlayer>> players_;
};

}  // namespace rigwell
