/*
 * Stacks two widgets with a draggable handle and remembers the lower one's height in QSettings. A
 * drag or setTimelineHeight writes the height; the first large enough resize reads it back through
 * keptTimelineHeight.
 */
#include "app/TimelineSplitter.h"

#include <QResizeEvent>
#include <QSettings>
#include <algorithm>

#include "views/widgets/Theme.h"

namespace rigwell {

namespace {

const QString kHeightKey = QStringLiteral("layout/timelineHeight");

}  // namespace

TimelineSplitter::TimelineSplitter(QWidget* editing, QWidget* timeline, QWidget* parent)
    : QSplitter(Qt::Vertical, parent) {
    setObjectName(QStringLiteral("timelineSplitter"));
    setChildrenCollapsible(false);
    setHandleWidth(kHandleHeight);
    setOpaqueResize(true);
    addWidget(editing);
    addWidget(timeline);
    timeline->setMinimumHeight(kMinTimelineHeight);
    editing->setMinimumHeight(kMinEditingHeight);
    setStretchFactor(0, 1);
    setStretchFactor(1, 0);
    handle(1)->setObjectName(QStringLiteral("timelineSplitterHandle"));
    handle(1)->setToolTip(tr("Drag to resize the timeline"));
    connect(this, &QSplitter::splitterMoved, this,
            [this] { QSettings().setValue(kHeightKey, timelineHeight()); });
}

int TimelineSplitter::timelineHeight() const { return widget(1)->height(); }

int TimelineSplitter::keptTimelineHeight() {
    bool ok = false;
    const int kept = QSettings().value(kHeightKey).toInt(&ok);
    // A missing, unreadable or too small value gives the theme's default height.
    return ok && kept >= kMinTimelineHeight ? kept : theme::kTimelineHeight;
}

void TimelineSplitter::setTimelineHeight(int height) {
    applyHeight(height);
    // Stores the height actually reached, and does so here because setSizes does not emit
    // splitterMoved.
    QSettings().setValue(kHeightKey, timelineHeight());
}

// At a splitter height of 600 the room is 595 and the timeline may take up to 435, so a wish for
// 500 gives sizes 160 and 435. At height 200 the inner max keeps clamp's upper bound at 110, not
// 35, since clamp needs its bounds in order.
void TimelineSplitter::applyHeight(int height) {
    const int room = this->height() - handleWidth();
    const int timeline = std::clamp(height, kMinTimelineHeight, std::max(kMinTimelineHeight, room - kMinEditingHeight));
    setSizes({std::max(0, room - timeline), timeline});
}

void TimelineSplitter::resizeEvent(QResizeEvent* event) {
    QSplitter::resizeEvent(event);
    // The first real layout places the handle at the kept height; later
    // resizes leave the timeline as it is and the editing row gives way.
    if (!placed_ && event->size().height() > kMinTimelineHeight + kMinEditingHeight) {
        placed_ = true;
        // Not stored again, so a small window does not overwrite the kept height.
        applyHeight(keptTimelineHeight());
    }
}

}  // namespace rigwell
