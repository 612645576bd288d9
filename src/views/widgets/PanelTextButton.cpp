/*
 * Draws a flat text button entirely by itself, blending between a rest look and a hover look.
 * Pointer enter and leave events turn the fade on and off, and painting reads its current amount
 * to mix both the background and the text colour. The size hints use the same font, text and
 * padding as the painting.
 */
#include "views/widgets/PanelTextButton.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <cmath>

#include "views/widgets/ColorMix.h"
#include "views/widgets/HoverFade.h"
#include "views/widgets/Theme.h"

namespace rigwell {

PanelTextButton::PanelTextButton(const QString& text, const QFont& font, QMargins padding, int radius,
                                 QWidget* parent)
    : QAbstractButton(parent), padding_(padding), radius_(radius), fade_(new HoverFade(this)) {
    setText(text);
    setFont(font);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Until setLooks is called both looks are equal, so hovering shows no change.
    rest_ = hover_ = {QColor(0, 0, 0, 0), theme::text};
}

void PanelTextButton::setLooks(const PanelButtonLook& rest, const PanelButtonLook& hover) {
    rest_ = rest;
    hover_ = hover;
    update();
}

QSize PanelTextButton::sizeHint() const {
    // The line is 1.5 times the pixel size, rounded up: 11 px gives 16.5, so 17. The font must be
    // sized in pixels, since pixelSize() is -1 for one sized in points.
    const int line = static_cast<int>(std::ceil(font().pixelSize() * 1.5));
    return {QFontMetrics(font()).horizontalAdvance(text()) + padding_.left() + padding_.right(),
            line + padding_.top() + padding_.bottom()};
}

QSize PanelTextButton::minimumSizeHint() const {
    // Only the padding is demanded across, so a narrow layout makes the text elide.
    return {padding_.left() + padding_.right(), sizeHint().height()};
}

bool PanelTextButton::event(QEvent* event) {
    if (event->type() == QEvent::Enter) fade_->setOn(isEnabled());
    if (event->type() == QEvent::Leave) fade_->setOn(false);
    return QAbstractButton::event(event);
}

void PanelTextButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal t = fade_->amount();
    painter.setPen(Qt::NoPen);
    painter.setBrush(mixColor(rest_.background, hover_.background, t));
    painter.drawRoundedRect(QRectF(rect()), radius_, radius_);

    painter.setFont(font());
    painter.setPen(mixColor(rest_.text, hover_.text, t));
    const QRect textRect = rect().marginsRemoved(padding_);
    const QString shown = QFontMetrics(font()).elidedText(text(), Qt::ElideRight, textRect.width());
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, shown);
}

}  // namespace rigwell
