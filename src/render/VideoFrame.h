#pragma once

#include <vector>

#include <QImage>

#include "model/Bone.h"
#include "model/Pose.h"
#include "model/PoseMath.h"
#include "model/Slot.h"
#include "render/AttachmentDrawing.h"

namespace rigwell {

inline constexpr int kVideoWidth = 1920;
inline constexpr int kVideoHeight = 1080;

// How the video looks at the world: the viewport camera, with the video's
// size in place of the viewport surface.
struct VideoCamera {
    double x = 0;
    double y = 0;
    double zoom = 1;
};

// World point -> video pixel; the camera's point lands in the frame's centre.
WorldToScreen worldToVideo(const VideoCamera& camera, int width = kVideoWidth, int height = kVideoHeight);

// What stays the same in every frame: the backdrop with the background picture
// (if any) covering it, fixed to the frame. `background` may be null.
QImage videoFrameBase(const QImage* background, int width = kVideoWidth, int height = kVideoHeight);

// One frame: `base` (from videoFrameBase) copied into `frame`, then the active
// attachments of the posed bones, which must carry fresh world values. No
// markers, grid or origin cross. `frame` is reused when its size and format fit.
void drawVideoFrame(QImage& frame, const QImage& base, const std::vector<Bone>& bones, const std::vector<Slot>& slotList,
                    const std::vector<Attachment>& attachments, const VideoCamera& camera, AttachmentImages& images);
// The same for a pose: each image through its bone's world matrix.
void drawVideoFrame(QImage& frame, const QImage& base, const Pose& pose, const std::vector<Attachment>& attachments,
                    const VideoCamera& camera, AttachmentImages& images);

}  // namespace rigwell
