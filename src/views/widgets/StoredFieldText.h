#pragma once

#include <QString>

class QLineEdit;

namespace rigwell {

// The one rule of the editor's input fields: show the stored value unless
// the user is typing. While the field has focus and the user has typed, the
// text stays exactly as typed; otherwise, and as soon as focus leaves, the
// field shows the stored text. A field that is not being edited shows the
// start of its text, so a long number never reads as its last digits.
//
// The owning field forwards its text edits and focus changes.
class StoredFieldText {
public:
    explicit StoredFieldText(QLineEdit* edit) : edit_(edit) {}

    // The stored value changed. `typedAgrees` lets a field keep typed text
    // only while it still stands for the stored value.
    void store(const QString& text, bool typedAgrees = true);
    // The field now edits another record: shown in any case.
    void reset(const QString& text);
    // An arrow step: its text is shown until the store answers; the user
    // is no longer typing.
    void stepped(const QString& text);

    void userTyped() { typing_ = true; }
    void focusIn() { typing_ = false; }
    void focusOut();

    bool typing() const;
    const QString& stored() const { return stored_; }

private:
    void show(const QString& text);

    QLineEdit* edit_;
    QString stored_;
    bool typing_ = false;
};

}  // namespace rigwell
