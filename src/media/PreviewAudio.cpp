#include "media/PreviewAudio.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>
#include <algorithm>
#include <cmath>
#include <exception>
#include <new>

#include "host/DiagnosticLog.h"
#include "io/DataUrl.h"
#include "media/AudioDecoder.h"
#include "media/AudioPlayer.h"
#include "model/Stores.h"

namespace rigwell {

namespace {

// Runs off the UI thread: the Base64 of a long clip alone takes a while.
// A failure of any kind is answered: nothing thrown may leave the worker.
Result<DecodedAudio> decodeClip(const std::string& dataUrl) {
    try {
        auto payload = decodeDataUrl(dataUrl);
        if (!payload) return Result<DecodedAudio>::failure("the audio data is not a valid data URL");
        return decodeAudio(payload->bytes);
    } catch (const std::bad_alloc&) {
        return Result<DecodedAudio>::failure("not enough memory to decode the audio");
    } catch (const std::exception& failure) {
        return Result<DecodedAudio>::failure(failure.what());
    }
}

}  // namespace

PreviewAudio::PreviewAudio(Stores& stores, QObject* parent) : QObject(parent), stores_(stores) {
    animationSubscription_ = stores_.animation.subscribe([this](ChangeMask changed) { onAnimationChanged(changed); });
    clip_ = stores_.animation.state().audioData;
    restart();
}

PreviewAudio::~PreviewAudio() {
    // Unsubscribing comes first, so no store change can start a new decode during teardown.
    animationSubscription_.reset();
    discardPlayer();
}

void PreviewAudio::onAnimationChanged(ChangeMask changed) {
    if (!(changed & (AnimationChange::Audio | AnimationChange::AudioSettings))) return;
    const AnimationFields& a = stores_.animation.state();
    // Undo, redo and opening a project set the clip again; the same bytes
    // keep the player and the waveform.
    if (!sameText(a.audioData, clip_)) {
        clip_ = a.audioData;
        restart();
    } else if (player_) {
        player_->setVolume(a.audioVolume);  // the player keeps it within 0..1
    }
}

void PreviewAudio::discardPlayer() {
    if (!player_) return;
    player_->pause();
    player_.reset();
}

void PreviewAudio::restart() {
    // Counted up even when the clip was removed, so a decode still running becomes stale: a result
    // carrying 1 is dropped once this reaches 2.
    const std::uint64_t generation = ++generation_;
    const bool hadPlayer = player_ != nullptr;
    discardPlayer();
    const bool hadDecoded = length_ != 0 || !peaks_.empty();
    length_ = 0;
    peaks_.clear();
    decoding_ = clip_ != nullptr;
    // Signals go out only after every field is reset, so a slot that reads back sees one
    // consistent state.
    if (hadPlayer) emit playerChanged();
    if (hadDecoded) emit decodedChanged();
    if (!clip_) return;

    QPointer<PreviewAudio> self(this);
    // The task holds its own copy of the clip handle, because clip_ may be replaced while it
    // decodes.
    QThreadPool::globalInstance()->start([self, generation, clip = clip_] {
        Result<DecodedAudio> decoded = decodeClip(*clip);
        // Answered on the UI thread; a timeline torn down by then drops it.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, generation, decoded = std::move(decoded)]() mutable {
                if (self) self->finishDecode(generation, std::move(decoded));
            },
            Qt::QueuedConnection);
    });
}

void PreviewAudio::finishDecode(std::uint64_t generation, Result<DecodedAudio> decoded) {
    // Leaves decoding_ alone, since it now belongs to the newer restart().
    if (generation != generation_) return;  // the clip changed meanwhile
    decoding_ = false;
    if (!decoded) {
        diag::error("Failed to decode waveform audio:", decoded.error());
        return;
    }
    DecodedAudio& audio = decoded.value();
    length_ = audio.lengthSeconds;
    peaks_ = std::move(audio.peaks);

    const AnimationFields& a = stores_.animation.state();
    player_ = std::make_unique<AudioPlayer>(std::move(audio.samples));
    player_->setVolume(a.audioVolume);
    connect(player_.get(), &AudioPlayer::failed, this,
            [](const std::string& reason) { diag::error("Failed to play preview audio:", reason); });
    // Starts at the playhead: frame 48 with an offset of 24 at 24 fps is 1 second in, while frame
    // 10 lies before the clip and gives 0.
    if (a.fps > 0) player_->setPosition(std::max(0.0, static_cast<double>(a.frame - a.audioOffsetFrames) / a.fps));
    emit decodedChanged();
    emit playerChanged();
}

}  // namespace rigwell
