#pragma once

#include <QWidget>

#include "model/Events.h"
#include "model/Store.h"
#include "views/widgets/FileRequests.h"

class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace rigwell {

struct Stores;
class PanelHeader;

// The project's events: New, Delete, and Key (the picked event at the
// current frame of the current animation); the picked event's name, values
// and sound, with its volume and balance.
class EventsPanel : public QWidget {
    Q_OBJECT
public:
    EventsPanel(Stores& stores, FileRequests files, QWidget* parent = nullptr);

    QListWidget* list() const { return list_; }
    QPushButton* newButton() const { return new_; }
    QPushButton* deleteButton() const { return delete_; }
    QPushButton* keyButton() const { return key_; }
    QLineEdit* nameField() const { return name_; }
    QSpinBox* intField() const { return int_; }
    QDoubleSpinBox* floatField() const { return float_; }
    QLineEdit* textField() const { return text_; }
    QDoubleSpinBox* volumeField() const { return volume_; }
    QDoubleSpinBox* balanceField() const { return balance_; }
    QPushButton* soundButton() const { return sound_; }
    // The key at the current frame: its own values, empty for the event's.
    QWidget* keyFields() const { return keyFields_; }
    QLineEdit* keyIntField() const { return keyInt_; }
    QLineEdit* keyFloatField() const { return keyFloat_; }
    QLineEdit* keyTextField() const { return keyText_; }

    // The picked event, none when the list is empty.
    std::optional<EventId> picked() const;

private:
    void refresh();
    void showPicked();
    void commit();
    void showKey();
    void commitKey();

    Stores& stores_;
    FileRequests files_;
    PanelHeader* header_;
    QListWidget* list_;
    QPushButton* new_;
    QPushButton* delete_;
    QPushButton* key_;
    QLineEdit* name_;
    QSpinBox* int_;
    QDoubleSpinBox* float_;
    QLineEdit* text_;
    QPushButton* sound_;
    QLabel* soundName_;
    QDoubleSpinBox* volume_;
    QDoubleSpinBox* balance_;
    QWidget* fields_;
    QWidget* keyFields_;
    QLabel* keyTitle_;
    QLineEdit* keyInt_;
    QLineEdit* keyFloat_;
    QLineEdit* keyText_;
    bool refreshing_ = false;
    EventId pickedId_ = 0;
    Subscription animationSubscription_;
};

}  // namespace rigwell
