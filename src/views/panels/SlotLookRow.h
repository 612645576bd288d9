#pragma once

#include <QWidget>

#include "model/Slot.h"

class QComboBox;
class QLineEdit;
class QCheckBox;
class QToolButton;

namespace rigwell {

struct Stores;

// How one slot looks, under its row in the slots panel: a colour button
// (the standard colour dialog, with alpha) and its `rrggbbaa` text, the
// two-colour tint's switch and dark colour button, and the blend mode. It
// shows the slot as drawn now (in animate mode, at the current frame) and
// each change is one undo step; in animate mode colour changes key the frame.
class SlotLookRow : public QWidget {
    Q_OBJECT
public:
    // Dialogs open over `dialogParent`, which outlives rebuilt rows.
    SlotLookRow(Stores& stores, SlotId slot, const Slot& shown, bool animate, QWidget* dialogParent,
                QWidget* parent = nullptr);

    QToolButton* colorButton() const { return colorButton_; }
    QLineEdit* colorText() const { return colorText_; }
    QCheckBox* darkSwitch() const { return darkSwitch_; }
    QToolButton* darkButton() const { return darkButton_; }
    QComboBox* blendBox() const { return blendBox_; }

private:
    void pickColor(bool dark);
    void applyText();

    Stores& stores_;
    SlotId slot_;
    Slot shown_;
    QWidget* dialogParent_;
    QToolButton* colorButton_;
    QLineEdit* colorText_;
    QCheckBox* darkSwitch_;
    QToolButton* darkButton_;
    QComboBox* blendBox_;
};

}  // namespace rigwell
