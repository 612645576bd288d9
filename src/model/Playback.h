#pragma once

#include "model/Keyframes.h"

// Moving through the animation: the playback order and the frame steps.

namespace rigwell {

struct Stores;

// The greatest keyed frame over all bones, or 0 when there is none.
int lastKeyedFrame(const Tracks& tracks);

// The frame playback shows after `frame`: the animation plays frames
// 0 .. duration - 1 and then starts again at 0, whatever its keys.
int nextPlaybackFrame(int duration, int frame);

// Moves the current frame; in animate mode the skeleton takes its pose.
void showFrame(Stores& stores, int frame);

// Play while stopped, pause (keeping the frame) while playing.
void togglePlayback(Stores& stores);

// Stop and go back to frame 0.
void stopPlayback(Stores& stores);

enum class KeyStep { Previous, Next };

// One frame back or on, kept within 0..duration; in animate mode the
// skeleton takes the pose.
void stepFrame(Stores& stores, KeyStep step);

// Moves to the primary selected bone's nearest keyed frame before or after
// the current one. False when there is no such bone or frame.
bool stepToKeyframe(Stores& stores, KeyStep step);

}  // namespace rigwell
