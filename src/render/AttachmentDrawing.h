#pragma once

#include <functional>
#include <vector>

#include "model/Bone.h"
#include "model/PoseMath.h"
#include "model/Slot.h"

class QPainter;

namespace rigwell {

// Requests a redraw once an image that was missing has been decoded. Called
// later on the UI thread; it must guard its own target's lifetime.
using ImageReadyCallback = std::function<void()>;

// The active attachment of every slot, bone by bone in list order, then slot
// by slot. The bones must carry fresh world values. `onImageReady` may be empty.
void drawSlotAttachments(QPainter& painter, const std::vector<Slot>& slotList, const std::vector<Attachment>& attachments,
                         const std::vector<Bone>& bones, const WorldToScreen& worldToScreen, double zoom,
                         const ImageReadyCallback& onImageReady = {});

// One attachment image on its bone, at half its pixel size times its and the
// bone's scale times the zoom. Nothing while its image is still decoding.
void drawAttachment(QPainter& painter, const Attachment& attachment, const Bone& bone,
                    const WorldToScreen& worldToScreen, double zoom, const ImageReadyCallback& onImageReady = {});

// The dashed box of the draggable attachment, placed exactly as the image.
void drawAttachmentOutline(QPainter& painter, const Attachment& attachment, const Bone& bone,
                           const WorldToScreen& worldToScreen, double zoom);

}  // namespace rigwell
