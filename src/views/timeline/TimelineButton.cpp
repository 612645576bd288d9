/*
 * Paints a small icon button whose fill and border blend towards a hover colour. Enter, leave and
 * enabled-state events switch a HoverFade on or off, and each paint reads its current amount
 * through hoverProgress to mix both colours. The icon is a LineIcon looked up by name and rebuilt
 * only when setIcon receives a different value.
 */
#include "views/timeline/TimelineButton.h"

#include <QEvent>
#include <QPainter>

#include "views/widgets/ColorMix.h"
#include "views/widgets/HoverFade.h"
#include "views/widgets/Theme.h"

namespace rigwell {

namespace {

constexpr int kPadX = 8;
constexpr int kPadY = 2;
constexpr int kIconPx = 12;
constexpr int kBorder = 1;

// Without a default case, compilers can warn when a new TimelineIcon has no name here. A value
// outside the enumerators ends at the null string below.
QString iconName(TimelineIcon icon) {
    switch (icon) {
        case TimelineIcon::Play: return QStringLiteral("play");
        case TimelineIcon::Pause: return QStringLiteral("pause");
        case TimelineIcon::Stop: return QStringLiteral("stop");
        case TimelineIcon::PreviousKey: return QStringLiteral("chevron-left");
        case TimelineIcon::NextKey: return QStringLiteral("chevron-right");
        case TimelineIcon::MusicNote: return QStringLiteral("music-note");
        case TimelineIcon::Cross: return QStringLiteral("cross");
        case TimelineIcon::FitWidth: return QStringLiteral("fit-width");
    }
    return {};
}

}  // namespace

TimelineButton::TimelineButton(TimelineIcon icon, const QString& accessibleName, QWidget* parent)
    : QAbstractButton(parent), icon_(icon), drawing_(iconName(icon)), fade_(new HoverFade(this)), hoverColour_(theme::accent) {
    setAccessibleName(accessibleName);
    // Makes Qt deliver the HoverEnter and HoverLeave events that event() handles.
    setAttribute(Qt::WA_Hover, true);
    // Clicking the button leaves keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void TimelineButton::setIcon(TimelineIcon icon) {
    // Callers may set the icon on every state refresh; an unchanged one costs no new drawing and
    // no repaint.
    if (icon_ == icon) return;
    icon_ = icon;
    drawing_ = LineIcon(iconName(icon));
    update();
}

qreal TimelineButton::hoverProgress() const { return fade_->amount(); }

// The transparent rest fill carries the hover colour's hue, so fading in
// never passes through grey.
QColor TimelineButton::shownBackground() const {
    QColor rest = hoverColour_;
    rest.setAlpha(0);
    return mixColor(rest, hoverColour_, hoverProgress());
}

QColor TimelineButton::shownBorder() const { return mixColor(theme::border, hoverColour_, hoverProgress()); }

void TimelineButton::setHoverColour(const QColor& colour) {
    hoverColour_ = colour;
    update();
}

QSize TimelineButton::sizeHint() const {
    // Gives 2 * (8 + 1) + 12 = 30 px across and 2 * (2 + 1) + 12 = 18 px down.
    return {2 * (kPadX + kBorder) + kIconPx, 2 * (kPadY + kBorder) + kIconPx};
}

void TimelineButton::setHovered(bool hovered) { fade_->setOn(hovered); }

bool TimelineButton::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::Enter:
        case QEvent::HoverEnter:
            // A disabled button does not light up when the pointer enters it.
            setHovered(isEnabled());
            break;
        case QEvent::Leave:
        case QEvent::HoverLeave:
            setHovered(false);
            break;
        case QEvent::EnabledChange:
            // Being disabled under the pointer sends no leave event, so the highlight is switched
            // off here.
            if (!isEnabled()) setHovered(false);
            break;
        default:
            break;
    }
    return QAbstractButton::event(event);
}

void TimelineButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) p.setOpacity(theme::kDisabledOpacity);

    // The half-pixel inset puts the centre of the 1 px pen on pixel centres, so the straight edges
    // stay crisp instead of smearing over two pixels. The corner radius shrinks by the same half.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(shownBorder(), kBorder));
    p.setBrush(shownBackground());
    p.drawRoundedRect(box, theme::kRadiusSmall - 0.5, theme::kRadiusSmall - 0.5);

    const QRectF iconBox((width() - kIconPx) / 2.0, (height() - kIconPx) / 2.0, kIconPx, kIconPx);
    drawing_.draw(p, iconBox, theme::text);
}

}  // namespace rigwell
