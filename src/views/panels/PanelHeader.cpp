/*
 * Lays out a title with optional controls to its right and paints the background and bottom line
 * behind them. Title text is held by the label alone, so reading and setting it go straight there.
 */
#include "views/panels/PanelHeader.h"

#include <QHBoxLayout>
#include <QPainter>

#include "views/widgets/PanelText.h"
#include "views/widgets/Theme.h"

namespace rigwell {

PanelHeader::PanelHeader(const QString& title, QWidget* parent, int leftInset, int rightInset) : QWidget(parent) {
    title_ = new PanelText(title, panelFont(theme::kFontSmall, theme::kWeightBold, theme::kLetterSpacingWider, true),
                           theme::textDim, this);
    title_->setWholeTextTip(true);  // "ATTACHMENT: TOR…" names itself in full
    layout_ = new QHBoxLayout(this);
    // The bottom margin leaves room for the 1 px border.
    layout_->setContentsMargins(leftInset, 8, rightInset, 8 + 1);
    layout_->setSpacing(8);
    // The title takes all spare width, which pushes controls added later with stretch 0 to the
    // right end.
    layout_->addWidget(title_, 1);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QString PanelHeader::title() const {
    return title_->text();
}

void PanelHeader::setTitle(const QString& title) {
    title_->setText(title);
}

void PanelHeader::addTrailing(QWidget* widget) {
    layout_->addWidget(widget, 0, Qt::AlignVCenter);
}

void PanelHeader::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), theme::panel2);
    // Painted after the fill, which would otherwise cover it.
    painter.fillRect(QRect(0, height() - 1, width(), 1), theme::border);
}

}  // namespace rigwell
