#pragma once

#include <QLineEdit>

#include "views/widgets/StoredFieldText.h"

namespace rigwell {

// A text field that hands every change to the panel at once and shows the
// stored text otherwise; while the user is typing, the typed text stays.
class PanelTextField : public QLineEdit {
    Q_OBJECT
public:
    explicit PanelTextField(QWidget* parent = nullptr);

    // The stored text changed: shown unless the user is typing here.
    void showStored(const QString& text);
    // The field now edits another record: shown in any case.
    void resetStored(const QString& text);

signals:
    void edited(const QString& text);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    StoredFieldText shown_{this};
};

}  // namespace rigwell
