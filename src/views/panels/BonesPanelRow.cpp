/*
 * Draws one row of the bone list and turns raw pointer events into signals that carry the bone's
 * id or a global position. A left press is sorted by where it lands: the collapse triangle acts at
 * once, while the glyph and the rest of the row wait for the release. A press off the glyph
 * becomes a drag once the pointer has travelled far enough, otherwise a click. The same rectangle
 * methods serve painting and hit testing, so what is drawn and what reacts stay together. A row
 * can be handed another bone at any time through setBone and setTreeInfo.
 */
#include "views/panels/BonesPanelRow.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QtMath>

#include "views/widgets/ColorMix.h"
#include "views/widgets/HoverFade.h"
#include "views/widgets/PanelText.h"
#include "views/widgets/Theme.h"

namespace rigwell {

namespace {

const QString kRemoveGlyph = QStringLiteral("\u2715");
constexpr int kPadTop = 4;
constexpr int kPadLeft = 16;
constexpr int kPadRight = 12;
constexpr int kGap = 6;
constexpr int kDot = 8;
constexpr int kGlyphPad = 2;
constexpr int kIndent = 12;       // per tree level
constexpr int kControlSize = 10;  // the collapse triangle's box

// The font is made on the first call and then shared, so none is created during static
// initialisation, before the application object exists.
QFont nameFont() {
    static const QFont font = panelFont(theme::kFontLabel);
    return font;
}

QFont glyphFont() {
    static const QFont font = panelFont(theme::kFontSmall);
    return font;
}

}  // namespace

BonesPanelRow::BonesPanelRow(QWidget* parent)
    : QWidget(parent), rowFade_(new HoverFade(this)), glyphFade_(new HoverFade(this)) {
    // Without tracking, move events arrive only while a button is held, and the glyph would not
    // react to a hovering pointer.
    setMouseTracking(true);
    setCursor(Qt::SizeAllCursor);
    // The width hint is ignored, so a long name is elided instead of widening the list.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setFixedHeight(sizeHint().height());
}

void BonesPanelRow::setBone(BoneId id, const std::string& name, bool selected) {
    if (id == id_ && name == name_ && selected == selected_) return;
    if (id != id_ && hovered_) {
        // The list scrolled under a still pointer and this widget took another
        // bone: it stays lit only if the pointer is really over it.
        const bool underPointer = isVisible() && rect().contains(mapFromGlobal(QCursor::pos()));
        if (!underPointer) {
            setHovered(false);
            glyphFade_->setOn(false);
        }
    }
    id_ = id;
    name_ = name;
    selected_ = selected;
    setAccessibleName(QString::fromStdString(name_));
    update();
}

void BonesPanelRow::setTreeInfo(int depth, bool hasChildren, bool collapsed) {
    if (depth == depth_ && hasChildren == hasChildren_ && collapsed == collapsed_) return;
    depth_ = depth;
    hasChildren_ = hasChildren;
    collapsed_ = collapsed;
    update();
}

QRect BonesPanelRow::collapseControlRect() const {
    // An empty rectangle contains no point, so the press handler needs no separate check for
    // children.
    if (!hasChildren_) return {};
    // Left of the dot, in the row's left padding.
    return {kPadLeft - kControlSize - 2 + depth_ * kIndent, (height() - kControlSize) / 2, kControlSize, kControlSize};
}

bool BonesPanelRow::isReparentDrop(QPoint pos) const {
    // In a row 24 px tall the edge is 6: y from 6 to 17 reparents, while 0 to 5 and 18 to 23 move
    // the bone in the list.
    const int edge = height() / 4;
    return pos.y() >= edge && pos.y() < height() - edge;
}

void BonesPanelRow::setDragged(bool dragged) {
    if (dragged == dragged_) return;
    dragged_ = dragged;
    update();
}

int BonesPanelRow::preferredHeight() {
    const int line = qCeil(theme::kFontLabel * 1.5);
    return kPadTop + qMax(line, kDot) + kPadTop;
}

QSize BonesPanelRow::sizeHint() const {
    return {kPadLeft + kDot + kGap + kPadRight, preferredHeight()};
}

// Measured from the right edge, so the tree indent does not shift it. The rectangle is returned
// even while the glyph is not drawn; callers that react to the pointer check hovered_ as well.
QRect BonesPanelRow::removeGlyphRect() const {
    const int w = QFontMetrics(glyphFont()).horizontalAdvance(kRemoveGlyph) + 2 * kGlyphPad;
    const int h = qCeil(theme::kFontSmall * 1.5);
    return {width() - kPadRight - w, (height() - h) / 2, w, h};
}

bool BonesPanelRow::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::Enter:
            setHovered(true);
            break;
        case QEvent::Leave:
            setHovered(false);
            // No further hover moves arrive after a leave, so the glyph's fade has to be switched
            // off here; setHovered touches only the row's fade.
            glyphFade_->setOn(false);
            break;
        default:
            break;
    }
    // The base class dispatches to the paint and mouse handlers, so every event must still reach
    // it.
    return QWidget::event(event);
}

void BonesPanelRow::setHovered(bool hovered) {
    if (hovered == hovered_) return;
    hovered_ = hovered;
    rowFade_->setOn(hovered);
    // The remove glyph appears and disappears directly with hovered_, without waiting for the
    // fade.
    update();
}

void BonesPanelRow::updateGlyphHover(QPoint pos) {
    const bool overGlyph = hovered_ && removeGlyphRect().contains(pos);
    glyphFade_->setOn(overGlyph);
    setCursor(overGlyph ? Qt::PointingHandCursor : Qt::SizeAllCursor);
}

void BonesPanelRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (dragged_) painter.setOpacity(0.5);

    // A selected row keeps its fill whatever the hover fade says.
    const QColor background =
        selected_ ? theme::accent20 : mixColor(QColor(0, 0, 0, 0), theme::panel2, rowFade_->amount());
    painter.fillRect(rect(), background);

    const int indent = depth_ * kIndent;
    if (hasChildren_) {
        // A triangle pointing right when collapsed, down when open.
        const QRectF box(collapseControlRect());
        const QPointF c = box.center();
        // With a 10 px box r is 4, so the open triangle is 8 px wide and 5 px tall, and the shut
        // one is the same shape on its side.
        const double r = kControlSize / 2.0 - 1;
        const QPointF open[] = {{c.x() - r, c.y() - r / 2}, {c.x() + r, c.y() - r / 2}, {c.x(), c.y() + r / 2 + 1}};
        const QPointF shut[] = {{c.x() - r / 2, c.y() - r}, {c.x() - r / 2, c.y() + r}, {c.x() + r / 2 + 1, c.y()}};
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme::textDim);
        painter.drawPolygon(collapsed_ ? shut : open, 3);
    }

    painter.setPen(Qt::NoPen);
    painter.setBrush(selected_ ? theme::boneSel : theme::boneCol);
    painter.drawEllipse(QRectF(kPadLeft + indent, (height() - kDot) / 2.0, kDot, kDot));

    const QRect glyph = removeGlyphRect();
    const int nameLeft = kPadLeft + indent + kDot + kGap;
    // The glyph's space stays reserved while it is hidden, so the name is not elided anew on
    // hover. A deep indent can use up the room, and qMax then gives width 0 instead of a negative
    // one.
    const QRect nameRect(nameLeft, 0, qMax(0, glyph.left() - kGap - nameLeft), height());
    painter.setFont(nameFont());
    painter.setPen(theme::text);
    painter.drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(nameFont()).elidedText(QString::fromStdString(name_), Qt::ElideRight,
                                                         nameRect.width()));

    if (hovered_) {
        painter.setFont(glyphFont());
        painter.setPen(mixColor(theme::red500, theme::red400, glyphFade_->amount()));
        painter.drawText(glyph, Qt::AlignCenter, kRemoveGlyph);
    }
}

void BonesPanelRow::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Handled on the press, leaving pressed_ false, so the moves and the release that follow start
    // neither a drag nor a click.
    if (collapseControlRect().contains(event->position().toPoint())) {
        emit collapseToggled(id_);
        return;
    }
    pressed_ = true;
    dragging_ = false;
    pressPos_ = event->position().toPoint();
    pressedOnGlyph_ = hovered_ && removeGlyphRect().contains(pressPos_);
}

void BonesPanelRow::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    updateGlyphHover(pos);
    // A press that began on the glyph never turns into a drag. The button check stops a drag from
    // starting or going on if the release did not reach this row.
    if (!pressed_ || pressedOnGlyph_ || !(event->buttons() & Qt::LeftButton)) return;
    // Once the distance is passed, dragging_ stays set even if the pointer comes back. dragStarted
    // is sent once per press, ahead of the first dragMoved.
    if (!dragging_ && (pos - pressPos_).manhattanLength() >= QApplication::startDragDistance()) {
        dragging_ = true;
        emit dragStarted(id_);
    }
    // Global positions are sent because the pointer may be far outside this row, which goes on
    // receiving the moves while the button is held.
    if (dragging_) emit dragMoved(event->globalPosition().toPoint());
}

void BonesPanelRow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressed_) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const QPoint pos = event->position().toPoint();
    const bool onGlyph = pressedOnGlyph_;
    const bool wasDragging = dragging_;
    // The press state is copied and cleared before any signal goes out, so a receiver that changes
    // the list finds this row idle.
    pressed_ = pressedOnGlyph_ = dragging_ = false;
    if (onGlyph) {
        // Removal needs both press and release on the glyph; letting go elsewhere cancels it and
        // does not count as a click on the row.
        if (removeGlyphRect().contains(pos)) emit removeClicked(id_);
    } else if (wasDragging) {
        emit dragDropped(event->globalPosition().toPoint());
    } else if (rect().contains(pos)) {
        emit clicked(id_, event->modifiers());
    }
}

void BonesPanelRow::contextMenuEvent(QContextMenuEvent* event) {
    emit menuRequested(id_, event->globalPos());
}

}  // namespace rigwell
