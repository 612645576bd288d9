#pragma once

namespace rigwell {

struct Stores;
class HostServices;

// Asks for an audio file ("Audio": mp3, wav, ogg, m4a, aac, webm) and makes
// it the document's preview audio, its start back at frame 0. A cancelled
// dialog changes nothing; a failure is logged and shown, and the audio
// already loaded stays. Takes no history snapshot.
void importPreviewAudio(Stores& stores, HostServices& host);

}  // namespace rigwell
