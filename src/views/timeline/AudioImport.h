#pragma once

namespace rigwell {

struct Stores;
class HostServices;

// Asks for an audio file ("Audio": mp3, wav, ogg, m4a, aac, webm), decodes
// it off the UI thread, and only when that succeeds makes it the document's
// preview audio, its start back at frame 0. A cancelled dialog changes
// nothing; a file that cannot be read or decoded is logged and shown with
// the reason, and the audio already loaded stays with its start and volume.
// Takes no history snapshot.
void importPreviewAudio(Stores& stores, HostServices& host);

}  // namespace rigwell
