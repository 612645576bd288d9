#include "views/widgets/PanelTextField.h"

namespace rigwell {

PanelTextField::PanelTextField(QWidget* parent) : QLineEdit(parent) {
    setMinimumWidth(0);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
        typing_ = true;
        emit edited(text);
    });
}

void PanelTextField::showStored(const QString& text) {
    stored_ = text;
    if (typing_ && hasFocus()) return;
    showText(text);
}

void PanelTextField::resetStored(const QString& text) {
    typing_ = false;
    stored_ = text;
    showText(text);
}

void PanelTextField::showText(const QString& text) {
    if (this->text() == text) return;
    setText(text);
    // A long name reads from its start when the user is not editing it.
    if (!hasFocus()) setCursorPosition(0);
}

void PanelTextField::focusInEvent(QFocusEvent* event) {
    typing_ = false;
    QLineEdit::focusInEvent(event);
}

void PanelTextField::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    typing_ = false;
    showText(stored_);
    setCursorPosition(0);
}

}  // namespace rigwell
