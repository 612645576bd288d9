#pragma once

#include <QString>

class QLineEdit;
class QWidget;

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
    explicit StoredFieldText(QLineEdit* edit);
    ~StoredFieldText();
    StoredFieldText(const StoredFieldText&) = delete;
    StoredFieldText& operator=(const StoredFieldText&) = delete;

    // Whether `widget` is one of these fields (or the spin box around one)
    // and holds no typing of its own: its text is the stored value, or Enter
    // has applied what was typed. The document's undo and redo keys then act
    // on the document, not on the field's text.
    static bool settled(const QWidget* widget);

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
