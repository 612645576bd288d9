/*
 * Builds a fixed-size row of two mode buttons and paints a rounded frame behind them. The buttons
 * are children of the widget and get no action here.
 */
#include "views/toolbar/ToolbarModeSwitch.h"

#include <QHBoxLayout>
#include <QPainter>

#include "views/widgets/AnimatedButton.h"
#include "views/widgets/Theme.h"

namespace rigwell {

namespace {
constexpr int kFrameBorder = 1;
constexpr int kInnerSpace = 4;
constexpr int kButtonGap = 4;
}  // namespace

ToolbarModeSwitch::ToolbarModeSwitch(QWidget* parent)
    : QWidget(parent),
      setup_(new AnimatedButton(ButtonKind::Mode, QStringLiteral("SETUP"), {}, this)),
      animate_(new AnimatedButton(ButtonKind::Mode, QStringLiteral("ANIMATE"), {}, this)) {
    auto* layout = new QHBoxLayout(this);
    // 1 + 4 = 5 pixels on each side, which keeps the buttons clear of the painted border.
    const int margin = kFrameBorder + kInnerSpace;
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(kButtonGap);
    layout->addWidget(setup_);
    layout->addWidget(animate_);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ToolbarModeSwitch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(theme::border, kFrameBorder));
    painter.setBrush(theme::panel2);
    // A pen is centred on its path, so moving in by 0.5 keeps the whole 1-pixel stroke inside the
    // widget.
    const qreal inset = kFrameBorder / 2.0;
    painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), theme::kRadiusFrame - inset,
                            theme::kRadiusFrame - inset);
}

}  // namespace rigwell
