#include "views/widgets/PanelNumberField.h"

#include <QCursor>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QWheelEvent>

#include "views/widgets/PanelNumberText.h"
#include "views/widgets/Theme.h"

namespace rigwell {

PanelNumberField::PanelNumberField(double step, Formatter format, QWidget* parent)
    : QAbstractSpinBox(parent), step_(step), format_(std::move(format)) {
    setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    setKeyboardTracking(true);
    setAccelerated(false);
    setMinimumWidth(0);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);  // repaint the arrow under the pointer
    shown_ = std::make_unique<StoredFieldText>(lineEdit());
    shown_->reset(format_(stored_));
    connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        shown_->userTyped();
        emit edited(parseDecimal(text));
    });
}

void PanelNumberField::showValue(double value) {
    stored_ = value;
    shown_->store(format_(value));
}

void PanelNumberField::resetValue(double value) {
    stored_ = value;
    shown_->reset(format_(value));
}

void PanelNumberField::stepBy(int steps) {
    const double base = parseDecimal(lineEdit()->text()).value_or(stored_);
    // Through 15 significant digits, so 0.1 steps do not pile up binary noise.
    const double next = QString::number(base + steps * step_, 'g', 15).toDouble();
    shown_->stepped(format_(next));
    emit edited(next);
}

QAbstractSpinBox::StepEnabled PanelNumberField::stepEnabled() const {
    if (isReadOnly()) return StepNone;
    return StepUpEnabled | StepDownEnabled;
}

QValidator::State PanelNumberField::validate(QString&, int&) const {
    // Any text may be typed; what does not read as a number stores nothing
    // (or the field's fallback), decided by the panel.
    return QValidator::Acceptable;
}

void PanelNumberField::fixup(QString&) const {}

void PanelNumberField::focusInEvent(QFocusEvent* event) {
    shown_->focusIn();
    QAbstractSpinBox::focusInEvent(event);
}

void PanelNumberField::focusOutEvent(QFocusEvent* event) {
    QAbstractSpinBox::focusOutEvent(event);
    shown_->focusOut();
}

void PanelNumberField::wheelEvent(QWheelEvent* event) {
    // The wheel over an unfocused field scrolls the panel rather than editing.
    if (!hasFocus()) {
        event->ignore();
        return;
    }
    QAbstractSpinBox::wheelEvent(event);
}

}  // namespace rigwell

namespace rigwell {

void PanelNumberField::paintEvent(QPaintEvent* event) {
    QAbstractSpinBox::paintEvent(event);
    // The style sheet cannot draw triangles, so the arrows are drawn here,
    // centred in the buttons the style lays out.
    QStyleOptionSpinBox option;
    initStyleOption(&option);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QPoint pointer = mapFromGlobal(QCursor::pos());
    for (const auto control : {QStyle::SC_SpinBoxUp, QStyle::SC_SpinBoxDown}) {
        const QRect box = style()->subControlRect(QStyle::CC_SpinBox, &option, control, this);
        if (box.isEmpty()) continue;
        const QPointF c = QRectF(box).center();
        const bool up = control == QStyle::SC_SpinBoxUp;
        const qreal tipY = up ? c.y() - 2 : c.y() + 2;
        const qreal baseY = up ? c.y() + 2 : c.y() - 2;
        QPainterPath arrow;
        arrow.moveTo(c.x() - 3, baseY);
        arrow.lineTo(c.x() + 3, baseY);
        arrow.lineTo(c.x(), tipY);
        arrow.closeSubpath();
        painter.setBrush(isEnabled() && box.contains(pointer) ? theme::text : theme::textDim);
        painter.drawPath(arrow);
    }
}

}  // namespace rigwell
