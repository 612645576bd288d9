#include "views/timeline/TimelineButton.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include "views/widgets/Theme.h"

namespace rigwell {

namespace {

constexpr int kPadX = 8;
constexpr int kPadY = 2;
constexpr int kIconPx = 12;
constexpr int kBorder = 1;

// Icons are drawn on a 24-unit grid and scaled to the icon size.
void drawIcon(QPainter& p, TimelineIcon icon, const QColor& colour) {
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    switch (icon) {
        case TimelineIcon::Play: {
            const QPointF triangle[] = {{6, 3}, {20, 12}, {6, 21}};
            p.drawPolygon(triangle, 3);
            break;
        }
        case TimelineIcon::Pause:
            p.drawRoundedRect(QRectF(5, 3, 5, 18), 1, 1);
            p.drawRoundedRect(QRectF(14, 3, 5, 18), 1, 1);
            break;
        case TimelineIcon::Stop:
            p.drawRoundedRect(QRectF(4, 4, 16, 16), 2, 2);
            break;
        case TimelineIcon::PreviousKey:
        case TimelineIcon::NextKey: {
            QPen pen(colour, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            QPainterPath chevron;
            const bool left = icon == TimelineIcon::PreviousKey;
            chevron.moveTo(left ? 15 : 9, 5);
            chevron.lineTo(left ? 8 : 16, 12);
            chevron.lineTo(left ? 15 : 9, 19);
            p.drawPath(chevron);
            break;
        }
        case TimelineIcon::MusicNote: {
            // Two beamed eighth notes.
            QPen stem(colour, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            p.setPen(stem);
            p.setBrush(Qt::NoBrush);
            QPainterPath beam;
            beam.moveTo(9, 18);
            beam.lineTo(9, 5);
            beam.lineTo(21, 3);
            beam.lineTo(21, 16);
            p.drawPath(beam);
            p.setPen(Qt::NoPen);
            p.setBrush(colour);
            p.drawEllipse(QPointF(6, 18), 3, 3);
            p.drawEllipse(QPointF(18, 16), 3, 3);
            break;
        }
        case TimelineIcon::Cross: {
            QPen pen(colour, 3, Qt::SolidLine, Qt::RoundCap);
            p.setPen(pen);
            p.drawLine(QPointF(6, 6), QPointF(18, 18));
            p.drawLine(QPointF(18, 6), QPointF(6, 18));
            break;
        }
    }
}

QColor blend(const QColor& a, const QColor& b, qreal t) {
    return QColor::fromRgbF(static_cast<float>(a.redF() + (b.redF() - a.redF()) * t),
                            static_cast<float>(a.greenF() + (b.greenF() - a.greenF()) * t),
                            static_cast<float>(a.blueF() + (b.blueF() - a.blueF()) * t),
                            static_cast<float>(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

}  // namespace

TimelineButton::TimelineButton(TimelineIcon icon, const QString& accessibleName, QWidget* parent)
    : QAbstractButton(parent), icon_(icon), hoverColour_(theme::accent) {
    setAccessibleName(accessibleName);
    setAttribute(Qt::WA_Hover, true);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    transition_.setDuration(theme::kHoverTransitionMs);
    transition_.setEasingCurve(theme::hoverCurve());
    connect(&transition_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        progress_ = value.toReal();
        update();
    });
}

void TimelineButton::setIcon(TimelineIcon icon) {
    if (icon_ == icon) return;
    icon_ = icon;
    update();
}

// The transparent rest fill carries the hover colour's hue, so fading in
// never passes through grey.
QColor TimelineButton::shownBackground() const {
    QColor rest = hoverColour_;
    rest.setAlpha(0);
    return blend(rest, hoverColour_, progress_);
}

QColor TimelineButton::shownBorder() const { return blend(theme::border, hoverColour_, progress_); }

void TimelineButton::setHoverColour(const QColor& colour) {
    hoverColour_ = colour;
    update();
}

QSize TimelineButton::sizeHint() const {
    return {2 * (kPadX + kBorder) + kIconPx, 2 * (kPadY + kBorder) + kIconPx};
}

void TimelineButton::setHovered(bool hovered) {
    if (hovered_ == hovered) return;
    hovered_ = hovered;
    // Start from what is shown now, also halfway through a transition.
    transition_.stop();
    transition_.setStartValue(progress_);
    transition_.setEndValue(hovered ? 1.0 : 0.0);
    transition_.start();
}

bool TimelineButton::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::Enter:
        case QEvent::HoverEnter:
            setHovered(isEnabled());
            break;
        case QEvent::Leave:
        case QEvent::HoverLeave:
            setHovered(false);
            break;
        case QEvent::EnabledChange:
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

    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(shownBorder(), kBorder));
    p.setBrush(shownBackground());
    p.drawRoundedRect(box, theme::kRadiusSmall - 0.5, theme::kRadiusSmall - 0.5);

    p.translate((width() - kIconPx) / 2.0, (height() - kIconPx) / 2.0);
    p.scale(kIconPx / 24.0, kIconPx / 24.0);
    drawIcon(p, icon_, theme::text);
}

}  // namespace rigwell
