#pragma once

#include "base/Result.h"

namespace rigwell {

// Makes FFmpeg's libraries ready before the first codec call: the video, GIF
// and PNG writers and the sound decoder call it first and pass its failure
// on. The editor and the command-line tool load FFmpeg here, on first need:
// its codecs pull in some hundred shared libraries, which would otherwise be
// mapped and bound at every start though most sessions never make a video
// or play a sound. Programs that link FFmpeg (the tests, the benchmarks) have
// it already. Either way the first call also lowers FFmpeg's process-wide
// log level to errors (libvpx announces itself on every open otherwise),
// once, before any codec runs. Safe to call from any thread; later calls
// give the first one's answer.
Result<void> loadCodecLibraries();

}  // namespace rigwell
