#pragma once

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QWidget>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "model/Store.h"
#include "views/timeline/TimelineAudioLane.h"
#include "views/timeline/TimelineGeometry.h"
#include "views/timeline/TimelineLabels.h"
#include "views/timeline/TimelineRows.h"

class QMenu;

namespace rigwell {

struct Stores;

// The timeline's drawing surface: ruler, one row per bone (in the bone tree's
// order, a collapsed bone's children left out) with its keyframe
// diamonds (a mark wherever any of the bone's properties is keyed; the
// triangle at the name column's right shows one row per property track under
// it, Rotate, Translate, Scale and Length once keyed, whose keys are picked,
// moved, eased and deleted on their own), under them one row per slot with
// image swaps in the current animation (a square per swap key, picked, moved
// and deleted as the bone keys are), and the playhead. The frames scroll and
// zoom sideways under the fixed name column, each animation keeping its own
// zoom and scroll; the rows scroll up and down under the ruler and the audio
// row, which stay in view. A press in the ruler scrubs and never changes the
// selection. In
// a row a press on a mark picks its keys (Shift or Ctrl adds or removes them)
// and dragging moves the picked keys; a press elsewhere in a row selects the
// row's bone (in a slot row it drops the picked keys) and moves the playhead
// there, and dragging draws a rubber band that picks the keys inside.
// A press on a name picks the row's keys. A double click or a right click on a
// mark deletes its keys, and so do x, X and Delete anywhere in the window while
// a mark is under the pointer and none are picked (with keys picked, x and X
// delete those).
class TimelineStrip : public QWidget {
    Q_OBJECT
public:
    enum class Drag { None, Playhead, AudioOffset, Keys, Band };

    explicit TimelineStrip(Stores& stores, QWidget* parent = nullptr);
    ~TimelineStrip() override;

    // Geometry for the surface's current width and the stores' contents.
    TimelineGeometry layoutNow() const;
    // Sizes the surface to the given width and the height its rows need.
    void fitWidth(int width);

    // The preview-audio track's hand-over: its row's contents and drawing.
    void setAudioLane(AudioLaneInfo lane);
    const AudioLaneInfo& audioLane() const { return audioLane_; }
    void setAudioRowPainter(AudioRowPainter painter);

    // The mark under the pointer, and the keys behind it.
    std::optional<TimelineMark> hoveredMark() const { return hovered_; }
    std::optional<KeySelection> hoveredKeys() const;
    // The rows as they are drawn now (`boneRows`: how many come before the
    // slot rows), and the slot rows alone.
    std::vector<TimelineRow> rows(int* boneRows = nullptr) const;
    std::vector<TimelineRow> slotRows() const;
    // Bones whose children's rows are hidden, as in the bone tree.
    const std::set<BoneId>& collapsedBones() const { return collapsed_; }
    void setCollapsedBones(std::set<BoneId> collapsed);
    // Where the pinned ruler and audio row are drawn on the surface.
    double pinnedTop() const;
    // Whether a bone's row shows its property rows under it.
    bool isExpanded(BoneId bone) const;
    void setExpanded(BoneId bone, bool expanded);
    // The menu a right-click on a key opens (Delete Key and the eases); null
    // before the first one.
    QMenu* keyMenu() const { return keyMenu_; }
    Drag drag() const { return drag_; }

    // The horizontal view. Zoom is pixels per frame, 0 for the automatic fit
    // (the width, but frames at least kMinFrameWidth apart).
    double zoom() const { return zoom_; }
    double scrollX() const { return scrollX_; }
    // Zooms keeping the frame under `anchorX` (surface x) where it is.
    void setZoom(double pixelsPerFrame, double anchorX);
    void zoomBy(double factor, double anchorX);
    // Shows the whole duration.
    void fitToDuration();
    void setScrollX(double x);
    // Scrolls the least that brings the frame into view.
    void revealFrame(int frame);

signals:
    // Zoom, scroll or the scroll range changed.
    void horizontalViewChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool event(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void press(QPointF pos, Qt::KeyboardModifiers modifiers, bool secondOfDoubleClick);
    void pressKey(const TimelineRow& row, int frame, Qt::KeyboardModifiers modifiers);
    void pressName(const TimelineRow& row, Qt::KeyboardModifiers modifiers);
    // Starts a rubber band in a row; `rowBone` is the bone of a bone row.
    void startBand(Qt::KeyboardModifiers modifiers, std::optional<BoneId> rowBone);
    std::optional<TimelineMark> markAtPoint(QPointF pos) const;
    std::optional<TimelineRow> rowOf(const std::optional<TimelineMark>& mark) const;
    void updateBand(QPointF pos);
    void finishDrag(QPointF pos);
    int keyDragShift(QPointF pos) const;
    void clampScroll();
    void keepViewOfAnimation();
    std::string currentAnimationName() const;
    void followPlayhead();
    void endDrag();
    bool isOverSurface(QPointF pos) const;
    void trackPointer(std::optional<QPointF> pos);
    void refreshHover();
    void updateCursor();
    void refitHeight();
    bool handleDeletionKey(QObject* watched, QEvent* event);
    void openKeyMenu(const TimelineRow& row, int frame, QPoint globalPos);
    QMenu* clearedKeyMenu();

    Stores& stores_;
    AudioLaneInfo audioLane_;
    AudioRowPainter audioRowPainter_;
    QImage buffer_;
    TimelineLabels labels_;
    Drag drag_ = Drag::None;
    std::optional<QPointF> pointer_;  // last position over the surface
    std::optional<TimelineMark> hovered_;
    std::set<BoneId> expanded_;
    std::set<BoneId> collapsed_;
    double zoom_ = 0;
    double scrollX_ = 0;
    // The zoom and scroll of the animations not shown, by their names.
    struct HorizontalView {
        double zoom = 0;
        double scrollX = 0;
    };
    std::map<std::string, HorizontalView> views_;
    std::string viewedAnimation_;
    int viewedIndex_ = 0;
    std::uint64_t generation_ = 0;
    int shownFrame_ = 0;
    // The press that started a key drag or a band, and the band's start:
    // the picked keys before it, kept when Shift or Ctrl adds to them.
    QPointF pressPos_;
    bool bandMoved_ = false;
    KeySelection bandBase_;
    int keyShift_ = 0;
    std::optional<QRectF> band_;  // frames the picked keys are dragged, shown until the release
    bool deletionKeyOverridden_ = false;
    QMenu* keyMenu_ = nullptr;
    Subscription skeletonSubscription_;
    Subscription animationSubscription_;
    Subscription editorSubscription_;
    Subscription slotsSubscription_;
};

}  // namespace rigwell
