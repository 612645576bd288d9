#pragma once

#include <string>

#include "base/Result.h"
#include "io/JsonWriter.h"

namespace rigwell {

// skeleton.skel: the skeleton JSON tree `skeleton` (as the Spine export
// builds it, in the Spine 4.1 JSON layout) in the Spine 4.1 binary form that
// SkeletonBinary reads, holding what SkeletonJson reads from the tree:
// big-endian floats, 7-bit variable-length integers (zig-zag for signed
// ones), strings as their byte length + 1 and their UTF-8, a string table
// for attachment, skin and event names, and each segment's curve written
// after the next key's values. Objects are walked in the order JavaScript
// gives their members, so both files list everything alike.
//
// Refuses, naming the member ("animations.walk.bones.arm.bend: no Spine 4.1
// timeline has this name"), what the binary form cannot hold or what the
// writer does not know: an unknown member anywhere, a second root bone, a
// triangle index beyond 16 bits, a character outside the Basic Multilingual
// Plane, a value of the wrong type.
Result<std::string> encodeSpineBinary(const JsonValue& skeleton);

// The binary form holds one root bone. Where the tree's bones have more than
// one without a parent, puts a bone named "root" (or the first free name of
// "root_2", "root_3", ...) ahead of them all, at the origin unturned and
// unscaled, as their parent; their world poses stay as they were. Answers
// whether it did.
bool giveSkeletonOneRoot(JsonValue& skeleton);

}  // namespace rigwell
