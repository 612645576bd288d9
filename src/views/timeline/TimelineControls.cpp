/*
 * Lays out the bar above the strip and links its buttons and number fields to the animation state.
 * User actions go to model functions such as togglePlayback, stepToKeyframe and setAnimationFps
 * instead of changing the widgets directly. The store's subscription then calls refresh, which
 * copies the state into the icon, labels and fields, so changes made elsewhere show up by the same
 * path.
 */
#include "views/timeline/TimelineControls.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include "model/Stores.h"
#include "model/TimelineEditing.h"
#include "views/widgets/Theme.h"
#include "views/timeline/AnimationSelector.h"
#include "views/timeline/TimelineButton.h"
#include "views/timeline/TimelineNumberField.h"
#include "model/Playback.h"

namespace rigwell {

namespace {

constexpr int kFpsMin = 1;
constexpr int kFpsMax = 120;
constexpr int kFpsDefault = 24;
// The duration limits are the model's own constants, so field and model share one range.
constexpr int kDurationMin = kMinDuration;
constexpr int kDurationMax = kMaxDuration;
constexpr int kDurationDefault = 60;

// The 1 x 16 px rule between the frame display and what follows, with 4 px
// of its own space on either side.
class Divider : public QWidget {
public:
    // 9 px wide in all: paintEvent fills only the column at x = 4, which leaves 4 px on each side.
    explicit Divider(QWidget* parent) : QWidget(parent) { setFixedSize(1 + 2 * 4, 16); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(QRect(4, 0, 1, height()), theme::border);
    }
};

// Labels carry their look in their own sheet so that the application's
// sheet cannot reset it.
QLabel* label(const QString& text, const QColor& colour, int px, int weight, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setStyleSheet(QStringLiteral("QLabel { color: %1; font-size: %2px; font-weight: %3; background: transparent; }")
                         .arg(colour.name())
                         .arg(px)
                         .arg(weight));
    // The sheet names no font family, so the monospaced face comes from this font.
    l->setFont(theme::monoFont(px, weight));
    return l;
}

TimelineNumberField* field(int lo, int hi, int fallback, int width, QWidget* parent) {
    auto* f = new TimelineNumberField(lo, hi, fallback, parent);
    f->setFixedWidth(width);
    f->setFont(theme::monoFont(theme::kFontLabel));
    // The application sheet gives the field its look; the inner spacing here is narrower.
    f->setStyleSheet(QStringLiteral("QLineEdit { padding: 2px 4px; }"));
    return f;
}

}  // namespace

TimelineControls::TimelineControls(Stores& stores, QWidget* parent) : QWidget(parent), stores_(stores) {
    setObjectName(QStringLiteral("timelineControls"));
    auto* row = new QHBoxLayout(this);
    // The bottom border lies inside the bar, under its 6 px of spacing.
    row->setContentsMargins(16, 6, 12, 6 + 1);
    row->setSpacing(8);

    // The icon and name given here are only a start; refresh at the end of the constructor sets
    // them from the playing state.
    playPause_ = new TimelineButton(TimelineIcon::Play, tr("Play"), this);
    stop_ = new TimelineButton(TimelineIcon::Stop, tr("Stop"), this);
    previousKey_ = new TimelineButton(TimelineIcon::PreviousKey, tr("Previous keyframe"), this);
    nextKey_ = new TimelineButton(TimelineIcon::NextKey, tr("Next keyframe"), this);
    frameLabel_ = label(QString(), theme::accent2, theme::kFontLarge, theme::kWeightBold, this);
    // Keeps the widgets to the right from shifting as the number gains digits, for example from 9
    // to 10 to 100, as long as the text fits in 60 px.
    frameLabel_->setMinimumWidth(60);
    frameLabel_->setAlignment(Qt::AlignCenter);
    durationLabel_ = label(QString(), theme::textDim, theme::kFontSmall, 400, this);

    animations_ = new AnimationSelector(stores_, this);
    row->addWidget(animations_, 0, Qt::AlignVCenter);
    row->addWidget(new Divider(this), 0, Qt::AlignVCenter);
    // The list order is the order on screen. Its element type is spelled out because the pointers
    // have different classes, from which no common type can be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{playPause_, stop_, previousKey_, nextKey_, frameLabel_,
                                                      durationLabel_, new Divider(this)}) {
        row->addWidget(w, 0, Qt::AlignVCenter);
    }
    // Added empty, ahead of the stretch, so that controls put in later through audioControlsSlot
    // still appear between the divider and the free space.
    audioSlot_ = new QHBoxLayout();
    audioSlot_->setContentsMargins(0, 0, 0, 0);
    audioSlot_->setSpacing(8);
    row->addLayout(audioSlot_);
    // Takes up the spare width and so pushes the FPS and duration fields to the right edge.
    row->addStretch(1);

    fpsField_ = field(kFpsMin, kFpsMax, kFpsDefault, 40, this);
    durationField_ = field(kDurationMin, kDurationMax, kDurationDefault, 60, this);
    row->addWidget(label(QStringLiteral("FPS:"), theme::textDim, theme::kFontSmall, 400, this), 0, Qt::AlignVCenter);
    row->addWidget(fpsField_, 0, Qt::AlignVCenter);
    row->addWidget(label(QStringLiteral("Duration:"), theme::textDim, theme::kFontSmall, 400, this), 0,
                   Qt::AlignVCenter);
    row->addWidget(durationField_, 0, Qt::AlignVCenter);

    connect(playPause_, &QAbstractButton::clicked, this, [this] { togglePlayback(stores_); });
    // The state changes before the signal goes out, so whoever handles stopped() already finds
    // playback stopped.
    connect(stop_, &QAbstractButton::clicked, this, [this] {
        stopPlayback(stores_);
        emit stopped();
    });
    connect(previousKey_, &QAbstractButton::clicked, this, [this] { stepToKeyframe(stores_, KeyStep::Previous); });
    connect(nextKey_, &QAbstractButton::clicked, this, [this] { stepToKeyframe(stores_, KeyStep::Next); });
    // Consecutive edits of one field are one undo step.
    connect(fpsField_, &TimelineNumberField::edited, this, [this](int fps) { setAnimationFps(stores_, fps); });
    connect(durationField_, &TimelineNumberField::edited, this,
            [this](int duration) { setAnimationDuration(stores_, duration); });

    // Subscribed only now that every widget refresh writes to exists. The direct call after it
    // fills them from the current state without waiting for a change.
    animationSubscription_ = stores_.animation.subscribe([this] { refresh(); });
    refresh();
}

void TimelineControls::refresh() {
    const AnimationFields& a = stores_.animation.state();
    playPause_->setIcon(a.playing ? TimelineIcon::Pause : TimelineIcon::Play);
    // The accessible name tells what a click will do next, matching the icon: Pause while playing,
    // Play otherwise.
    playPause_->setAccessibleName(a.playing ? tr("Pause") : tr("Play"));
    frameLabel_->setText(QString::number(a.frame));
    durationLabel_->setText(QStringLiteral("/ %1 frames").arg(a.duration));
    fpsField_->showValue(a.fps);
    durationField_->showValue(a.duration);
}

void TimelineControls::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), theme::panel2);
    // The border takes the lowest pixel row, which the layout's bottom margin of 7 px keeps free
    // of widgets.
    p.fillRect(QRect(0, height() - 1, width(), 1), theme::border);
}

}  // namespace rigwell
