/*
 * Turns changes in the animation and editor stores and in the preview audio into play, pause and
 * seek calls on the audio player. These notifications lead to onChange(), which takes a snapshot
 * with read(), stops if it equals the last one, and otherwise lets followPlayback() and then
 * followWhileStopped() act on it. started_ and startFailed_ carry over between calls and decide
 * whether a frame change needs a new start.
 */
#include "app/AudioSync.h"

#include <algorithm>
#include <cmath>

#include "host/DiagnosticLog.h"
#include "media/AudioPlayer.h"
#include "model/Stores.h"
#include "media/PreviewAudio.h"

namespace rigwell {

AudioSync::AudioSync(Stores& stores, PreviewAudio& audio, QObject* parent)
    : QObject(parent), stores_(stores), audio_(audio) {
    animationSubscription_ = stores_.animation.subscribe([this] { onChange(); });
    editorSubscription_ = stores_.editor.subscribe([this] { onChange(); });
    connect(&audio_, &PreviewAudio::playerChanged, this, [this] {
        // A start that failed on the former player must not keep the new one from being tried.
        startFailed_ = false;
        onChange();
    });
    connect(&audio_, &PreviewAudio::decodedChanged, this, &AudioSync::onChange);
    last_ = read();
    onChange();
}

AudioSync::Inputs AudioSync::read() const {
    const AnimationFields& a = stores_.animation.state();
    return Inputs{a.frame,
                  a.fps,
                  a.playing,
                  a.audioOffsetFrames,
                  stores_.editor.state().mode,
                  audio_.length(),
                  audio_.player()};
}

// Negative before the clip's start frame: at 24 fps with offset 12, frame 0 gives -0.5 and frame
// 36 gives 1.0. onChange() has already turned away an fps of 0.
double AudioSync::clipTime(const Inputs& in) const {
    return static_cast<double>(in.frame - in.offset) / in.fps;
}

void AudioSync::onChange() {
    const Inputs in = read();
    const bool first = !last_.player && in.player;
    if (in == last_ && !first) return;
    const Inputs before = last_;
    last_ = in;
    if (!audio_.player() || in.fps == 0) return;
    // The pause comes first, so that a stop does not restart the sound to
    // move it.
    followPlayback(in);
    if (in.frame != before.frame || in.fps != before.fps || in.playing != before.playing ||
        in.offset != before.offset || in.length != before.length || in.player != before.player) {
        followWhileStopped(in);
    }
}

void AudioSync::followWhileStopped(const Inputs& in) {
    if (in.playing) return;
    AudioPlayer* player = audio_.player();
    const double target = std::clamp(clipTime(in), 0.0, in.length);
    if (std::abs(player->position() - target) > kStoppedTolerance) player->setPosition(target);
}

void AudioSync::followPlayback(const Inputs& in) {
    AudioPlayer* player = audio_.player();
    if (!in.playing || in.mode != EditorMode::Animate) {
        player->pause();
        started_ = false;
        startFailed_ = false;
        return;
    }
    const double t = clipTime(in);
    // The end itself counts as outside. Clearing started_ makes a return into the clip seek to the
    // exact position and play again.
    if (!(t >= 0 && t < in.length)) {
        player->pause();
        const double edge = std::clamp(t, 0.0, in.length);
        if (player->position() != edge) player->setPosition(edge);
        started_ = false;
        startFailed_ = false;
        return;
    }
    if (!started_ || std::abs(player->position() - t) > kPlayingTolerance) player->setPosition(t);
    // A start that failed (no output device) is tried again when playback
    // starts again, not on every frame.
    if (!started_ || (player->isPaused() && !startFailed_)) {
        if (auto playing = player->play(); !playing) {
            diag::error("Failed to play preview audio:", playing.error());
            startFailed_ = true;
        }
    }
    // Set even when play() failed, so the following frames reach the startFailed_ test instead of
    // counting as a fresh start.
    started_ = true;
}

void AudioSync::rewind() {
    if (AudioPlayer* player = audio_.player()) player->setPosition(0);
}

}  // namespace rigwell
