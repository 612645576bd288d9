#pragma once

#include <QLineEdit>
#include <optional>

#include "views/widgets/StoredFieldText.h"

namespace rigwell {

// The integer a text starts with, read as the editor reads typed numbers:
// leading spaces, an optional sign, then digits; nothing without a digit.
// Values beyond the int range saturate.
std::optional<int> leadingInteger(QStringView text);

// A field's value for a text: its leading integer limited to lo..hi, and
// `fallback` when there is none or it is 0.
int fieldValue(QStringView text, int lo, int hi, int fallback);

// A number field of the timeline: every edit of the text (each keystroke,
// each Up or Down) reports its value at once. While the user types, a text
// that still means the stored value is left as typed.
class TimelineNumberField : public QLineEdit {
    Q_OBJECT
public:
    TimelineNumberField(int lo, int hi, int fallback, QWidget* parent = nullptr);

    int value() const;
    void setRange(int lo, int hi);
    // Unbounded: a typed value is the text's leading integer as it stands
    // (or the fallback when there is none); the range then bounds only the
    // Up and Down steps.
    void setTypedValuesBounded(bool bounded) { typedBounded_ = bounded; }
    // Shows the stored value unless the text being typed already means it.
    void showValue(int value);

signals:
    void edited(int value);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    int lo_;
    int hi_;
    int fallback_;
    StoredFieldText shown_{this};
    bool typedBounded_ = true;
};

}  // namespace rigwell
