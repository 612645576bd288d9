/*
 * Builds the timeline's widget tree and keeps its parts in step: a controls bar above a stack of
 * two pages, the key strip and the graph. Sideways scrolling runs both ways, from the scroll bar
 * to the strip and from the strip's view changes back to the bar. The Keys and Graph buttons and
 * calls from code both switch pages through showGraph. Changes to the animation's audio or timing,
 * or to the decoded audio, refresh the strip's audio lane, and an event filter handles the size
 * changes that the layouts do not.
 */
#include "views/timeline/Timeline.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "views/widgets/Theme.h"
#include "views/timeline/AudioControls.h"
#include "views/timeline/AudioRowPainter.h"
#include "media/PreviewAudio.h"
#include "model/Stores.h"
#include "views/timeline/GraphEditor.h"
#include "views/timeline/TimelineButton.h"
#include "views/timeline/TimelineControls.h"
#include "views/timeline/TimelineGeometry.h"
#include "views/timeline/TimelineStrip.h"

namespace rigwell {

// Both references are kept, so the stores and the preview audio must outlive this widget. The
// import callback is not kept here but moved on to the audio controls.
Timeline::Timeline(Stores& stores, PreviewAudio& audio, std::function<void()> importAudio, QWidget* parent)
    : QWidget(parent), stores_(stores), audio_(audio) {
    setObjectName(QStringLiteral("timeline"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    controls_ = new TimelineControls(stores, this);
    column->addWidget(controls_);

    // Under the bar: the keys (the strip and its frame scroll bar) or the graph.
    pages_ = new QStackedWidget(this);
    column->addWidget(pages_, 1);
    auto* keysPage = new QWidget(pages_);
    auto* keysColumn = new QVBoxLayout(keysPage);
    keysColumn->setContentsMargins(0, 0, 0, 0);
    keysColumn->setSpacing(0);
    pages_->addWidget(keysPage);
    graph_ = new GraphEditor(stores, pages_);
    pages_->addWidget(graph_);

    // The surface is as wide as the area and as tall as its rows: the area
    // scrolls the rows, and the frames scroll sideways inside the surface
    // under its fixed name column.
    stripArea_ = new QScrollArea(keysPage);
    stripArea_->setObjectName(QStringLiteral("timelineStripArea"));
    stripArea_->setFrameShape(QFrame::NoFrame);
    stripArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    stripArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    stripArea_->setWidgetResizable(false);
    stripArea_->setAutoFillBackground(false);
    stripArea_->viewport()->setAutoFillBackground(false);
    // Needs no parent: setWidget makes the scroll area its owner. Since the area does not resize
    // its widget, the strip gets its width from eventFilter.
    strip_ = new TimelineStrip(stores);
    stripArea_->setWidget(strip_);
    // Watches the viewport, not the area, because a vertical scroll bar can narrow the viewport
    // while the area keeps its size.
    stripArea_->viewport()->installEventFilter(this);
    keysColumn->addWidget(stripArea_, 1);

    // Under the strip: the frames' own scroll bar, with the fit button after it.
    auto* scrollRow = new QHBoxLayout();
    scrollRow->setContentsMargins(0, 0, 4, 0);
    scrollRow->setSpacing(4);
    frameScroll_ = new QScrollBar(Qt::Horizontal, keysPage);
    frameScroll_->setObjectName(QStringLiteral("timelineFrameScroll"));
    fit_ = new TimelineButton(TimelineIcon::FitWidth, tr("Fit to duration"), keysPage);
    fit_->setToolTip(tr("Fit to duration (Ctrl+wheel zooms)"));
    scrollRow->addWidget(frameScroll_, 1, Qt::AlignVCenter);
    scrollRow->addWidget(fit_, 0, Qt::AlignVCenter);
    keysColumn->addLayout(scrollRow);
    connect(frameScroll_, &QScrollBar::valueChanged, this, [this](int value) { strip_->setScrollX(value); });
    connect(strip_, &TimelineStrip::horizontalViewChanged, this, [this] { syncFrameScrollBar(); });
    connect(fit_, &QAbstractButton::clicked, strip_, &TimelineStrip::fitToDuration);
    syncFrameScrollBar();

    // The switch between the two, in the empty corner left of the ruler that
    // both views keep at their top left.
    viewSwitch_ = new QWidget(this);
    viewSwitch_->setObjectName(QStringLiteral("timelineViewSwitch"));
    auto* switchRow = new QHBoxLayout(viewSwitch_);
    switchRow->setContentsMargins(0, 0, 0, 0);
    switchRow->setSpacing(0);
    const auto tab = [this, switchRow](const QString& text, const char* name) {
        auto* button = new QToolButton(viewSwitch_);
        button->setObjectName(QString::fromLatin1(name));
        button->setText(text);
        button->setCheckable(true);
        // Buttons under the same parent exclude each other, so checking one unchecks the other
        // without a button group.
        button->setAutoExclusive(true);
        button->setFont(theme::monoFont(theme::kFontTiny, theme::kWeightSemibold));
        button->setCursor(Qt::PointingHandCursor);
        button->setFixedHeight(kSwitchHeight);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        switchRow->addWidget(button);
        return button;
    };
    keysButton_ = tab(tr("Keys"), "timelineKeysTab");
    graphButton_ = tab(tr("Graph"), "timelineGraphTab");
    keysButton_->setToolTip(tr("The keys of every bone, row by row"));
    graphButton_->setToolTip(tr("The selected bones' properties as curves over time"));
    // Matches the stack, which starts on its first added page, the keys. Nothing is connected yet,
    // so this does not call showGraph.
    keysButton_->setChecked(true);
    // One switch toggles both buttons, one off and one on; acting on the checked one alone changes
    // the page once.
    connect(keysButton_, &QToolButton::toggled, this, [this](bool on) {
        if (on) showGraph(false);
    });
    connect(graphButton_, &QToolButton::toggled, this, [this](bool on) {
        if (on) showGraph(true);
    });
    pages_->installEventFilter(this);
    placeViewSwitch();

    audioControls_ = new AudioControls(stores, audio, std::move(importAudio), controls_);
    controls_->audioControlsSlot()->addWidget(audioControls_, 0, Qt::AlignVCenter);
    strip_->setAudioRowPainter(drawAudioRow);
    showAudioLane();
    // The lane's offset and length are counted in frames, so timing changes refresh it as well as
    // audio changes.
    animationSubscription_ = stores_.animation.subscribe([this](ChangeMask changed) {
        if (changed & (AnimationChange::Audio | AnimationChange::AudioSettings | AnimationChange::Timing))
            showAudioLane();
    });
    connect(&audio_, &PreviewAudio::decodedChanged, this, &Timeline::showAudioLane);
}

bool Timeline::showsGraph() const { return pages_->currentWidget() == graph_; }

// The blockers keep setChecked from calling back in here through toggled. The checked button of an
// exclusive pair refuses to be unchecked directly, so it is the setChecked(true) of the two that
// moves the mark.
void Timeline::showGraph(bool graph) {
    pages_->setCurrentWidget(graph ? static_cast<QWidget*>(graph_) : pages_->widget(0));
    const QSignalBlocker keysQuiet(keysButton_);
    const QSignalBlocker graphQuiet(graphButton_);
    keysButton_->setChecked(!graph);
    graphButton_->setChecked(graph);
    viewSwitch_->raise();
}

QToolButton* Timeline::frameAllButton() const { return graph_->frameAllButton(); }

// The switch is in no layout, so it is placed by hand. It shares its parent with the pages, so
// their geometry needs no mapping. The insets leave 3 pixels on each side: a label column 150 wide
// would give a switch 144 wide.
void Timeline::placeViewSwitch() {
    const QPoint corner = pages_->geometry().topLeft();
    viewSwitch_->setGeometry(corner.x() + 3, corner.y() + 1, static_cast<int>(timeline::kLabelWidth) - 6, kSwitchHeight);
    viewSwitch_->raise();
}

void Timeline::setCollapsedBones(const std::set<BoneId>& collapsed) { strip_->setCollapsedBones(collapsed); }

void Timeline::showAudioLane() { strip_->setAudioLane(audioLaneInfo(stores_.animation.state(), audio_)); }

// Only reacts and never consumes an event, so the watched widgets still handle their own moves and
// resizes.
bool Timeline::eventFilter(QObject* watched, QEvent* event) {
    if (watched == pages_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) placeViewSwitch();
    // Window resizes, and the scrollbar coming or going, change the width.
    if (watched == stripArea_->viewport() && event->type() == QEvent::Resize) {
        strip_->fitWidth(stripArea_->viewport()->width());
    }
    return QWidget::eventFilter(watched, event);
}

void Timeline::syncFrameScrollBar() {
    const TimelineGeometry g = strip_->layoutNow();
    // Must come before setRange, since a shrinking range can clamp the old value and emit
    // valueChanged too. Unblocked, the bar would also write its whole-pixel value back to the
    // strip, turning a scroll of 10.4 into 10.
    const QSignalBlocker quiet(frameScroll_);
    // Rounded up so that the last part of a pixel can be reached: a maximum of 120.3 gives a range
    // to 121. The range is set before the value because setValue clamps to it.
    frameScroll_->setRange(0, static_cast<int>(std::ceil(g.maxScrollX())));
    frameScroll_->setPageStep(std::max(1, static_cast<int>(g.visibleFramesWidth())));
    // One step moves about a frame, rounded up: 2.5 pixels a frame steps by 3. The minimum of 1
    // keeps the arrows working.
    frameScroll_->setSingleStep(std::max(1, static_cast<int>(std::ceil(g.frameWidth()))));
    frameScroll_->setValue(static_cast<int>(std::lround(strip_->scrollX())));
}

void Timeline::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), theme::panel); }

}  // namespace rigwell
