/*
 * Line edit that reports typing and focus to its StoredFieldText, which decides the visible text.
 */
#include "views/widgets/PanelTextField.h"

namespace rigwell {

PanelTextField::PanelTextField(QWidget* parent) : QLineEdit(parent) {
    setMinimumWidth(0);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
        // textEdited does not fire for setText, so showing stored text never counts as typing.
        shown_.userTyped();
        emit edited(text);
    });
}

void PanelTextField::showStored(const QString& text) { shown_.store(text); }

void PanelTextField::resetStored(const QString& text) { shown_.reset(text); }

void PanelTextField::focusInEvent(QFocusEvent* event) {
    shown_.focusIn();
    QLineEdit::focusInEvent(event);
}

void PanelTextField::focusOutEvent(QFocusEvent* event) {
    // The base class goes first, so editingFinished handlers still read the typed text.
    QLineEdit::focusOutEvent(event);
    shown_.focusOut();
}

}  // namespace rigwell
