#include "views/widgets/PanelIconButton.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include "views/widgets/PanelHoverFade.h"
#include "views/widgets/Theme.h"

namespace rigwell {

namespace {

constexpr int kIconPx = 12;

QPainterPath iconPath(PanelIcon icon) {
    QPainterPath path;
    switch (icon) {
        case PanelIcon::Plus:
            path.moveTo(12, 5);
            path.lineTo(12, 19);
            path.moveTo(5, 12);
            path.lineTo(19, 12);
            break;
        case PanelIcon::Upload:
            path.moveTo(4, 15);  // tray
            path.lineTo(4, 20);
            path.lineTo(20, 20);
            path.lineTo(20, 15);
            path.moveTo(12, 4);  // arrow
            path.lineTo(12, 15);
            path.moveTo(7, 9);
            path.lineTo(12, 4);
            path.lineTo(17, 9);
            break;
        case PanelIcon::Trash:
            path.moveTo(3, 6);  // lid
            path.lineTo(21, 6);
            path.moveTo(9, 6);  // handle
            path.lineTo(9, 3);
            path.lineTo(15, 3);
            path.lineTo(15, 6);
            path.moveTo(5, 6);  // can
            path.lineTo(6, 21);
            path.lineTo(18, 21);
            path.lineTo(19, 6);
            path.moveTo(10, 11);
            path.lineTo(10, 17);
            path.moveTo(14, 11);
            path.lineTo(14, 17);
            break;
    }
    return path;
}

}  // namespace

PanelIconButton::PanelIconButton(PanelIcon icon, const QString& tooltip, int padding, const QColor& hoverFill,
                                 QWidget* parent)
    : QAbstractButton(parent), icon_(icon), padding_(padding), hoverFill_(hoverFill), fade_(new PanelHoverFade(this)) {
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(sizeHint());
}

QSize PanelIconButton::sizeHint() const {
    return {kIconPx + 2 * padding_, kIconPx + 2 * padding_};
}

bool PanelIconButton::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::Enter:
            fade_->setOn(isEnabled());
            break;
        case QEvent::Leave:
            fade_->setOn(false);
            break;
        default:
            break;
    }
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

    QPen pen(mixColor(theme::textDim, theme::white, t), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.translate(padding_, padding_);
    painter.scale(kIconPx / 24.0, kIconPx / 24.0);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(iconPath(icon_));
}

}  // namespace rigwell
