#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/Slot.h"
#include "model/Tracks.h"

namespace rigwell {

struct Stores;
struct Pose;

// How a sequence key plays the images, in the runtime's numbering.
enum class SequenceMode : int { Hold, Once, Loop, PingPong, OnceReverse, LoopReverse, PingPongReverse };
inline constexpr int kSequenceModeCount = 7;

// The runtime's word for the mode ("hold", "pingpongReverse"), and back.
std::string_view sequenceModeWord(int mode);
std::optional<int> sequenceModeOf(std::string_view word);

// A sequence key: the mode, the first image and the frames each image stays.
Key makeSequenceKey(SequenceMode mode, int index, double delayFrames);

// Sets each posed slot's `sequence` from its sequence track at `frame`: the
// key at or before it, and the whole delays since then.
void applySequenceTracks(const Tracks& tracks, int frame, Pose& pose);

// The image of `sequence` a slot shows, as the runtime's SequenceTimeline
// and Sequence.apply choose it.
int sequenceImageIndex(const SequencePlay& play, const RegionSequence& sequence);

// The attachment as the slot shows it: a sequence's current image as its picture.
Attachment withSequenceImage(const Attachment& attachment, const SequencePlay& play);

// Names of image files that differ only in a number before the extension
// ("flame1.png", "flame2.png"): the common start ("flame"), the first number
// and the digits, in the order of the numbers; none unless there are two or
// more and every name has the shape.
struct NumberedImages {
    std::string base;
    int start = 1;
    int digits = 0;
    std::vector<std::size_t> order;
};
std::optional<NumberedImages> numberedImages(const std::vector<std::string>& fileNames);

// Turns the images into one region attachment of the slot playing them as a
// sequence (the first image's size), shown by the slot, as one undo step.
void attachSequenceToSlot(Stores& stores, SlotId slotId, Attachment first, RegionSequence sequence);

// Keys the slot's sequence at the current frame.
void keySequence(Stores& stores, SlotId slotId, SequenceMode mode, int index, double delayFrames);

}  // namespace rigwell
