/*
 * Builds small export scenes for tests. shortVideo() gives inputs with only a length and a rate,
 * the caller adds bones, and showSquare() puts a coloured picture on a bone by appending a slot
 * and its attachment.
 */
#pragma once

#include <string>

#include <QColor>

#include "media/VideoExport.h"
#include "render/ImageTestSupport.h"

namespace rigwell::testing {

inline Bone rootBone(BoneId id, double x, double y) {
    Bone bone;
    bone.id = id;
    bone.name = "bone" + std::to_string(id);
    bone.x = x;
    bone.y = y;
    return bone;
}

// A slot on the bone showing a square picture of `pixels` (drawn at half size).
inline void showSquare(VideoExportInputs& inputs, BoneId bone, const QColor& colour, int pixels = 40) {
    // Ids follow the slot count from 1, so repeated calls stay distinct as long as slots are added
    // only here. Slot and attachment share this id and the name made from it.
    const SlotId slotId = static_cast<SlotId>(inputs.slots.size()) + 1;
    Slot slot;
    slot.id = slotId;
    slot.boneId = bone;
    slot.attachmentName = "square" + std::to_string(slotId);
    inputs.slots.push_back(slot);
    Attachment attachment;
    attachment.slotId = slotId;
    attachment.name = *slot.attachmentName;
    attachment.imageData = pngDataUrl(solidImage(pixels, pixels, colour));
    attachment.width = pixels;
    attachment.height = pixels;
    inputs.attachments.push_back(attachment);
}

inline VideoExportInputs shortVideo(int duration, int fps = 24) {
    VideoExportInputs inputs;
    inputs.duration = duration;
    inputs.fps = fps;
    return inputs;
}

}  // namespace rigwell::testing
