#pragma once

#include <optional>
#include <vector>

#include <QImage>
#include <QPoint>

#include "model/Bone.h"
#include "model/Tracks.h"
#include <set>
#include "views/timeline/TimelineAudioLane.h"
#include "views/timeline/TimelineGeometry.h"
#include "views/timeline/TimelineRows.h"

namespace rigwell {

class TimelineLabels;

// Everything one drawing of the timeline strip reads.
struct TimelineScene {
    const std::vector<Bone>& bones;
    const std::vector<Skin>& skins;
    const Tracks& tracks;
    // The rows in order, and how many of them come before the slot rows.
    const std::vector<TimelineRow>& rows;
    int boneRows = 0;
    int frame = 0;
    int duration = 60;
    std::optional<BoneId> selectedBoneId;
    const std::vector<BoneId>& selectedBoneIds;
    const AudioLaneInfo& audio;
    double width = 0;
    double height = 0;
    // The horizontal view: pixels per frame (0 fits the width) and how far the
    // frames are scrolled.
    double zoom = 0;
    double scrollX = 0;
    // Keys drawn as selected; none when null.
    const KeySelection* selectedKeys = nullptr;
    // Frames the selected keys are shown moved by (while being dragged).
    int selectedKeysShift = 0;
    // Bones whose property rows are shown; the control on their row points down.
    const std::set<BoneId>* expanded = nullptr;
    // How far down the surface the pinned ruler and audio row are drawn:
    // the top of the part in view.
    double headerTop = 0;
};

// Draws the strip, or the part of it that `surface` covers: the image's
// top-left pixel is the strip's point `origin`, one pixel per strip unit.
// Drawing a part leaves exactly the pixels a whole drawing would. The image is
// Format_RGB32 or Format_ARGB32_Premultiplied. `labels`, when given, keeps
// the laid-out bone names for the next drawing.
void drawTimelineStrip(QImage& surface, QPoint origin, const TimelineScene& scene,
                       const AudioRowPainter& audioRow = {}, TimelineLabels* labels = nullptr);

}  // namespace rigwell
