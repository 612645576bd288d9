#pragma once

#include <QAbstractSpinBox>
#include <functional>
#include <memory>
#include <optional>

#include "views/widgets/StoredFieldText.h"

namespace rigwell {

// A number field that hands every change of its text to the panel at once
// (each keystroke, each arrow step) and shows the stored value otherwise.
// While the user is typing, the text is left exactly as typed, even when it
// stores something else or nothing at all; when focus leaves, the field
// shows the stored value again.
class PanelNumberField : public QAbstractSpinBox {
    Q_OBJECT
public:
    using Formatter = std::function<QString(double)>;

    PanelNumberField(double step, Formatter format, QWidget* parent = nullptr);

    // The stored value changed: shown unless the user is typing here.
    void showValue(double value);
    // The field now edits another record: shown in any case.
    void resetValue(double value);

    double storedValue() const { return stored_; }
    double step() const { return step_; }

    void stepBy(int steps) override;

signals:
    // What the new text reads as: a finite number, or none.
    void edited(std::optional<double> typed);

protected:
    StepEnabled stepEnabled() const override;
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    double step_;
    Formatter format_;
    double stored_ = 0;
    std::unique_ptr<StoredFieldText> shown_;  // needs the spin box's edit
};

}  // namespace rigwell
