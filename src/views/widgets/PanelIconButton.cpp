/*
 * Paints a small icon button whose fill and icon colour both follow one fade amount. Enter and
 * Leave events move the fade, the fade asks for repaints, and paintEvent mixes the two looks from
 * the amount it finds.
 */
#include "views/widgets/PanelIconButton.h"

#include <QEvent>
#include <QPainter>

#include "views/widgets/ColorMix.h"
#include "views/widgets/HoverFade.h"
#include "views/widgets/LineIcon.h"
#include "views/widgets/Theme.h"

namespace rigwell {

namespace {

constexpr int kIconPx = 12;

QString iconName(PanelIcon icon) {
    switch (icon) {
        case PanelIcon::Plus: return QStringLiteral("plus");
        case PanelIcon::Upload: return QStringLiteral("upload");
        case PanelIcon::Trash: return QStringLiteral("trash");
    }
    // Reached only by a value outside the enum; the empty name makes a null LineIcon, which draws
    // nothing.
    return {};
}

}  // namespace

PanelIconButton::PanelIconButton(PanelIcon icon, const QString& tooltip, int padding, const QColor& hoverFill,
                                 QWidget* parent)
    : QAbstractButton(parent),
      kind_(icon),
      icon_(iconName(icon)),
      padding_(padding),
      hoverFill_(hoverFill),
      fade_(new HoverFade(this)) {
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    setCursor(Qt::PointingHandCursor);
    // A click leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    // Needs padding_, which the initialiser list has already set; a padding of 4 gives 12 + 2 * 4
    // = 20 pixels a side.
    setFixedSize(sizeHint());
}

QSize PanelIconButton::sizeHint() const {
    return {kIconPx + 2 * padding_, kIconPx + 2 * padding_};
}

bool PanelIconButton::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::Enter:
            // A disabled button stays at rest when the pointer enters.
            fade_->setOn(isEnabled());
            break;
        case QEvent::Leave:
            fade_->setOn(false);
            break;
        default:
            break;
    }
    // The base class still gets every event, as painting and clicks are dispatched from there.
    return QAbstractButton::event(event);
}

void PanelIconButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) painter.setOpacity(theme::kDisabledOpacity);
    const qreal t = fade_->amount();

    painter.setPen(Qt::NoPen);
    painter.setBrush(mixColor(QColor(0, 0, 0, 0), hoverFill_, t));
    painter.drawRoundedRect(QRectF(rect()), theme::kRadiusSmall, theme::kRadiusSmall);

    icon_.draw(painter, QRectF(padding_, padding_, kIconPx, kIconPx), mixColor(theme::textDim, theme::white, t));
}

}  // namespace rigwell
