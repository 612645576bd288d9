#pragma once

#include <QObject>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/Result.h"
#include "base/SharedText.h"
#include "model/Store.h"

namespace rigwell {

struct Stores;
struct DecodedAudio;
class AudioPlayer;

// The editor's state for the document's preview audio: one decode per
// change of the clip (on a worker thread), its length and waveform, and the
// player for it. A decode whose clip was replaced meanwhile is dropped.
// Failures to decode or play are logged.
//
// The player is made from the decoded samples, so it appears when the decode
// completes and is discarded as soon as the clip changes or goes.
class PreviewAudio : public QObject {
    Q_OBJECT
public:
    explicit PreviewAudio(Stores& stores, QObject* parent = nullptr);
    ~PreviewAudio() override;

    AudioPlayer* player() const { return player_.get(); }
    // The decoded length in seconds, 0 while nothing is decoded.
    double length() const { return length_; }
    const std::vector<double>& peaks() const { return peaks_; }
    // True while a decode is under way.
    bool isDecoding() const { return decoding_; }

signals:
    // The player was replaced, created or discarded.
    void playerChanged();
    // The length or the waveform changed.
    void decodedChanged();

private:
    void onAnimationChanged(ChangeMask changed);
    void restart();
    void finishDecode(std::uint64_t generation, Result<DecodedAudio> decoded);
    void discardPlayer();

    Stores& stores_;
    SharedText clip_;
    std::unique_ptr<AudioPlayer> player_;
    double length_ = 0;
    std::vector<double> peaks_;
    std::uint64_t generation_ = 0;
    bool decoding_ = false;
    Subscription animationSubscription_;
};

}  // namespace rigwell
