#pragma once

#include <functional>

#include "model/Slot.h"

namespace rigwell {

// What the views ask of the editor's file flows. Each opens a file dialog,
// reads and decodes the picked file and makes the change through the model's
// edits; the views themselves touch no file. Empty ones do nothing.
struct FileRequests {
    std::function<void(SlotId)> attachImage;
    std::function<void()> importBackground;
    std::function<void()> importPreviewAudio;
    // A sound for the event with that id.
    std::function<void(int)> importEventSound;
};

}  // namespace rigwell
