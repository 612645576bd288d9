/*
 * Draws one line of text, cut with an ellipsis when the widget is too narrow. Elision is worked
 * out from the current font and width, both for painting and for the optional tooltip, which is
 * refreshed on a new text or size.
 */
#include "views/widgets/PanelText.h"

#include <QFontMetrics>
#include <QPainter>
#include <cmath>

#include "views/widgets/Theme.h"

namespace rigwell {

namespace {

// Text boxes are one and a half times the font size high (the theme's line height).
int lineHeight(const QFont& font) {
    // The font must be sized in pixels, since pixelSize() is -1 for one sized in points. 11 pixels
    // give 16.5, rounded up to 17.
    return static_cast<int>(std::ceil(font.pixelSize() * 1.5));
}

}  // namespace

QFont panelFont(int pixelSize, int weight, double letterSpacingEm, bool capitals) {
    QFont font = theme::monoFont(pixelSize, weight);
    // Qt takes absolute spacing in pixels, so 0.05 em at 10 pixels becomes 0.5.
    if (letterSpacingEm != 0) font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacingEm * pixelSize);
    if (capitals) font.setCapitalization(QFont::AllUppercase);
    return font;
}

PanelText::PanelText(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
    : QWidget(parent), text_(text), color_(color) {
    setFont(font);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void PanelText::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    // The size hint depends on the text, so the layout has to ask for it again.
    updateGeometry();
    update();
    refreshTip();
}

void PanelText::setWholeTextTip(bool on) {
    wholeTextTip_ = on;
    refreshTip();
}

bool PanelText::isElided() const {
    return QFontMetrics(font()).elidedText(text_, Qt::ElideRight, width()) != text_;
}

void PanelText::resizeEvent(QResizeEvent*) { refreshTip(); }

void PanelText::refreshTip() {
    // With the option off, a tooltip set from elsewhere is left alone.
    if (!wholeTextTip_) return;
    // Text that fits gets an empty tip, which shows nothing.
    const QString tip = isElided() ? text_ : QString();
    if (toolTip() != tip) setToolTip(tip);
}

void PanelText::setColor(const QColor& color) {
    if (color == color_) return;
    color_ = color;
    update();
}

QSize PanelText::sizeHint() const {
    return {QFontMetrics(font()).horizontalAdvance(text_) + 1, lineHeight(font())};
}

QSize PanelText::minimumSizeHint() const {
    // Zero width lets a layout squeeze the text below its full length; paintEvent then elides it.
    return {0, lineHeight(font())};
}

void PanelText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(color_);
    const QString shown = QFontMetrics(font()).elidedText(text_, Qt::ElideRight, width());
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, shown);
}

}  // namespace rigwell
