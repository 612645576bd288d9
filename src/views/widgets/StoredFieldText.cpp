#include "views/widgets/StoredFieldText.h"

#include <QAbstractSpinBox>
#include <QLineEdit>

#include <unordered_map>

namespace rigwell {

namespace {

// The fields by their line edits; widgets live on the one UI thread.
std::unordered_map<const QLineEdit*, const StoredFieldText*>& fields() {
    static std::unordered_map<const QLineEdit*, const StoredFieldText*> all;
    return all;
}

}  // namespace

StoredFieldText::StoredFieldText(QLineEdit* edit) : edit_(edit) {
    fields()[edit_] = this;
    // Enter applies the typing (every keystroke already did): the field is settled.
    QObject::connect(edit_, &QLineEdit::returnPressed, edit_, [this] { typing_ = false; });
}

StoredFieldText::~StoredFieldText() { fields().erase(edit_); }

bool StoredFieldText::settled(const QWidget* widget) {
    const QLineEdit* edit = qobject_cast<const QLineEdit*>(widget);
    if (const auto* box = qobject_cast<const QAbstractSpinBox*>(widget)) edit = box->findChild<QLineEdit*>();
    const auto it = edit ? fields().find(edit) : fields().end();
    return it != fields().end() && !it->second->typing();
}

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
