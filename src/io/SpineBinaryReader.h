#pragma once

#include <string_view>

#include "base/Result.h"
#include "io/JsonWriter.h"

namespace rigwell {

// Whether `bytes` hold a binary skeleton rather than a JSON text: their
// first byte past a UTF-8 byte-order mark and white space is not "{".
bool looksLikeSpineBinary(std::string_view bytes);

// A Spine 4.1 binary skeleton (.skel), read as SkeletonBinary 4.1 reads it,
// as the Spine 4.1 JSON tree that SkeletonJson reads into the same skeleton
// data: the header (hash, version, bounds and the nonessential fps, images
// and audio folders), bones, slots, IK, transform and path constraints,
// skins with every kind of attachment and their sequences, events, and every
// animation with each key and its curve ("stepped", or the four numbers per
// value of each Bezier segment, on the key that starts the segment).
//
// Members holding the value SkeletonJson takes when they are missing are
// left out, as the Spine editor's own JSON leaves them out; numbers are the
// shortest decimals that read back as the file's 32-bit floats, so the tree
// written back as binary gives the same bytes.
//
// Refuses, naming `name`, the byte offset and what was being read
// ("skeleton.skel at byte 1234: the string table index 57 is past its 12
// names, in the setup attachment of slot \"arm\"", "...: the file ends inside
// animation \"walk\""), a file that ends early, an index that names nothing,
// a count below zero, a variable-length number longer than five bytes, a
// type or curve byte the form does not have, a draw order that loses a
// slot, a timeline of an attachment the skin lacks, a name holding half of
// a UTF-16 surrogate pair (text is otherwise decoded as BinaryInput decodes
// it), a number that is not finite, and a skeleton of another version than
// 4.1 (4.0's binary form is laid out otherwise). Nothing past the end of
// `bytes` is read.
Result<JsonValue> readSpineBinary(std::string_view bytes, std::string_view name);

}  // namespace rigwell
