#pragma once

#include "model/Slot.h"
#include "views/widgets/FileRequests.h"

namespace rigwell {

struct Stores;
class HostServices;

// The flows that bring a picked file into the document. Each asks its open
// dialog first; a cancelled dialog changes nothing. A file that cannot be
// read or decoded is logged and shown with the reason, and what was there
// stays. What a file brings in is one undo step.

// An image ("Images": png, jpg, jpeg, webp, gif, svg) decoded and attached to
// the slot as its active image, scaled by the upload rule; nothing when the
// slot was deleted meanwhile.
void attachImageFlow(Stores& stores, HostServices& host, SlotId slot);
// A picture that decodes becomes the background.
void importBackgroundFlow(Stores& stores, HostServices& host);
// An audio file ("Audio": mp3, wav, ogg, m4a, aac, webm) decoded off the UI
// thread, and only when that succeeds made the preview audio, its start back
// at frame 0; the audio already loaded otherwise stays with its start and volume.
void importPreviewAudioFlow(Stores& stores, HostServices& host);

// The three flows as the views ask for them. The stores and the host must
// outlive the views.
FileRequests importRequests(Stores& stores, HostServices& host);

}  // namespace rigwell
