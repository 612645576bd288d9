#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/Bone.h"
#include "model/KeyEditing.h"
#include "model/Keyframes.h"
#include "model/Slot.h"

namespace rigwell {

struct Stores;
class AnimationStore;

// The edits of the animation list, keys' eases and slot keys. Each that
// changes the document is one undo step; one that changes nothing takes none.

// Whether `name` can name an animation: not empty and used by no other one
// (the one at `except` may keep its own name).
bool animationNameFree(const Stores& stores, const std::string& name, int except = -1);

// The first of "base", "base 2", "base 3", ... that no animation uses.
std::string freeAnimationName(const Stores& stores, const std::string& base);

// Makes another animation the current one: playback stops, frame 0, and in
// animate mode the bones take its pose. View state: no undo step.
void switchAnimation(Stores& stores, int index);

// Appends an empty animation (the current one's length) and switches to it.
void newAnimation(Stores& stores, const std::string& name);

// Appends a copy of the current animation and switches to it.
void duplicateAnimation(Stores& stores, const std::string& name);

// Renames; false (and nothing changed) when the name is taken or empty.
bool renameAnimation(Stores& stores, int index, const std::string& name);

// Deletes one animation; the last one left cannot be deleted (false).
bool deleteAnimation(Stores& stores, int index);

// Sets the ease of the segments that start at the bone's keys at `frame`
// (every property keyed there).
void setKeyEase(Stores& stores, BoneId bone, int frame, const KeyCurve& curve);

// Shows `attachment` in the slot (nothing hides it). In animate mode it is
// recorded as a slot key at the current frame; in setup mode it becomes the
// slot's own attachment.
void chooseSlotAttachment(Stores& stores, SlotId slot, std::optional<std::string> attachment);

// Removes the slot's key at `frame` of the current animation.
void removeSlotKey(Stores& stores, SlotId slot, int frame);

}  // namespace rigwell
