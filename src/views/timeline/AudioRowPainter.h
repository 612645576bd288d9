#pragma once

#include "views/timeline/TimelineAudioLane.h"

namespace rigwell {

// The strip's audio row (y 20..56): the tinted row with its labels, the lane,
// the waveform stretched from the clip's start frame to its end frame, the
// start marker and the tint over the part that falls within the duration.
void drawAudioRow(QPainter& painter, const AudioLaneInfo& lane, const TimelineGeometry& geometry);

}  // namespace rigwell
