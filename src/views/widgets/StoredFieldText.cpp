#include "views/widgets/StoredFieldText.h"

#include <QLineEdit>

namespace rigwell {

bool StoredFieldText::typing() const {
    // hasFocus follows focus proxies, so this also holds for a spin box's edit.
    return typing_ && edit_->hasFocus();
}

void StoredFieldText::store(const QString& text, bool typedAgrees) {
    stored_ = text;
    if (typing() && typedAgrees) return;
    typing_ = false;
    show(text);
}

void StoredFieldText::reset(const QString& text) {
    typing_ = false;
    stored_ = text;
    show(text);
}

void StoredFieldText::stepped(const QString& text) {
    typing_ = false;
    show(text);
}

void StoredFieldText::focusOut() {
    typing_ = false;
    show(stored_);
    edit_->setCursorPosition(0);
}

void StoredFieldText::show(const QString& text) {
    if (edit_->text() != text) edit_->setText(text);
    // setText leaves the caret, and so the view, at the end of the text.
    if (!edit_->hasFocus()) edit_->setCursorPosition(0);
}

}  // namespace rigwell
