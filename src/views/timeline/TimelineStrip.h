#pragma once

#include <QImage>
#include <QPointF>
#include <QWidget>
#include <optional>

#include "model/Store.h"
#include "views/timeline/TimelineAudioLane.h"
#include "views/timeline/TimelineGeometry.h"
#include "views/timeline/TimelineLabels.h"

class QMenu;

namespace rigwell {

struct Stores;

// The timeline's drawing surface: ruler, one row per bone with its keyframe
// diamonds, and the playhead. A press selects the row's bone and scrubs; a
// double click or a right click on a keyframe deletes it, and so do x, X and
// Delete anywhere in the window while a keyframe is under the pointer.
class TimelineStrip : public QWidget {
    Q_OBJECT
public:
    enum class Drag { None, Playhead, AudioOffset };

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

    std::optional<KeyframeRef> hoveredKeyframe() const { return hovered_; }
    // The menu a right-click on a key opens (Delete Key and the eases); null
    // before the first one.
    QMenu* keyMenu() const { return keyMenu_; }
    Drag drag() const { return drag_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void press(QPointF pos, bool secondOfDoubleClick);
    void endDrag();
    bool isOverSurface(QPointF pos) const;
    void trackPointer(std::optional<QPointF> pos);
    void refreshHover();
    void updateCursor();
    void refitHeight();
    bool handleDeletionKey(QObject* watched, QEvent* event);
    void openKeyMenu(const KeyframeRef& key, QPoint globalPos);

    Stores& stores_;
    AudioLaneInfo audioLane_;
    AudioRowPainter audioRowPainter_;
    QImage buffer_;
    TimelineLabels labels_;
    Drag drag_ = Drag::None;
    std::optional<QPointF> pointer_;  // last position over the surface
    std::optional<KeyframeRef> hovered_;
    bool deletionKeyOverridden_ = false;
    QMenu* keyMenu_ = nullptr;
    Subscription skeletonSubscription_;
    Subscription animationSubscription_;
    Subscription editorSubscription_;
};

}  // namespace rigwell
