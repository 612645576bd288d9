/*
 * Shows a few lines of editor status as label and value pairs and keeps them in step with three
 * stores. A notification from one of the stores runs refresh(), which rebuilds the lines and goes
 * on to place() and a repaint only when the text differs. place() takes its size from sizeHint(),
 * and paintEvent() lays the lines out from the same font, padding and line height, so a change to
 * one of those two needs the same change in the other.
 */
#include "views/viewport/ViewportInfoBox.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include "model/Stores.h"
#include "views/widgets/Theme.h"

namespace rigwell {

namespace {

// A multiple of the font's pixel size: a 10 px font gives lines of 16.25 px, and sizeHint() rounds
// up only the total.
constexpr double kLineHeight = 1.625;
constexpr int kPadX = 10;
constexpr int kPadY = 6;
constexpr int kBorder = 1;
constexpr int kInset = 12;  // from the viewport's left and bottom edges

// Raises only the first letter; the length check keeps an empty word from being indexed.
QString capitalised(std::string_view word) {
    QString text = QString::fromLatin1(word.data(), static_cast<qsizetype>(word.size()));
    if (!text.isEmpty()) text[0] = text[0].toUpper();
    return text;
}

QFont boxFont() { return theme::monoFont(theme::kFontSmall); }

}  // namespace

ViewportInfoBox::ViewportInfoBox(Stores& stores, QWidget* parent) : QWidget(parent), stores_(stores) {
    setObjectName(QStringLiteral("viewportInfoBox"));
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    // Set before refresh(), since sizeHint() measures with font(). The font needs a pixel size,
    // because Qt's pixelSize() is -1 for one set in points.
    setFont(boxFont());
    refresh();
    editorSubscription_ = stores_.editor.subscribe([this] { refresh(); });
    skeletonSubscription_ = stores_.skeleton.subscribe([this] { refresh(); });
    animationSubscription_ = stores_.animation.subscribe([this] { refresh(); });
}

void ViewportInfoBox::refresh() {
    const auto& editor = stores_.editor.state();
    std::vector<std::pair<QString, QString>> next{
        {QStringLiteral("Tool: "), capitalised(toString(editor.tool))},
        {QStringLiteral("Mode: "), capitalised(toString(editor.mode))},
        {QStringLiteral("Bones: "), QString::number(stores_.skeleton.state().bones.size())},
        {QStringLiteral("Frame: "), QString::number(stores_.animation.state().frame)},
        {QStringLiteral("Attachment Drag: "), editor.attachmentDragEnabled ? QStringLiteral("On") : QStringLiteral("Off")},
    };
    // Many store changes leave the text alone, and these end here without a resize or repaint. On
    // the first call lines_ is empty, so the box does get its size and place.
    if (next == lines_) return;
    lines_ = std::move(next);
    place();
    update();
}

// In a parent 600 px high, a box 96 px high goes to y = 600 - 12 - 96 = 492. The class does not
// watch the parent's size, so this must be called again after the parent is resized.
void ViewportInfoBox::place() {
    const QSize wanted = sizeHint();
    if (size() != wanted) resize(wanted);
    const int parentHeight = parentWidget() ? parentWidget()->height() : height();
    move(kInset, parentHeight - kInset - height());
}

QSize ViewportInfoBox::sizeHint() const {
    const QFontMetricsF metrics(font());
    double widest = 0;
    for (const auto& [label, value] : lines_)
        widest = std::max(widest, metrics.horizontalAdvance(label) + metrics.horizontalAdvance(value));
    const double lineHeight = font().pixelSize() * kLineHeight;
    const double width = widest + 2 * (kPadX + kBorder);
    // With five lines of 16.25 px the height is 81.25 + 2 * (6 + 1) = 95.25, rounded up to 96 so
    // that the last line is not cut.
    const double height = lineHeight * static_cast<double>(lines_.size()) + 2 * (kPadY + kBorder);
    return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height))};
}

void ViewportInfoBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The half-pixel inset centres the 1 px pen on the outermost pixels, which keeps the border
    // sharp and inside the widget.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(theme::border, kBorder));
    painter.setBrush(theme::bg80);
    painter.drawRoundedRect(frame, theme::kRadiusMenu, theme::kRadiusMenu);

    const QFontMetricsF metrics(font());
    const double lineHeight = font().pixelSize() * kLineHeight;
    // The glyph box sits in the middle of its line, as in a laid-out block.
    const double baselineInLine = (lineHeight - (metrics.ascent() + metrics.descent())) / 2 + metrics.ascent();
    double top = kBorder + kPadY;
    for (const auto& [label, value] : lines_) {
        const double baseline = top + baselineInLine;
        const double x = kBorder + kPadX;
        painter.setPen(theme::textDim);
        painter.drawText(QPointF(x, baseline), label);
        painter.setPen(theme::text);
        // The value starts where the label's advance ends; the space that ends the label is the
        // gap between them.
        painter.drawText(QPointF(x + metrics.horizontalAdvance(label), baseline), value);
        top += lineHeight;
    }
}

}  // namespace rigwell
