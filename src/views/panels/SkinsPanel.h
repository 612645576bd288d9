#pragma once

#include <QWidget>

#include "model/Store.h"

class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace rigwell {

struct Stores;
class PanelHeader;

// The project's skins: the default skin and the named ones. Picking one
// shows it in the editor (and new images join it); New, Duplicate, Rename
// and Delete edit the list. A named skin is renamed in place.
class SkinsPanel : public QWidget {
    Q_OBJECT
public:
    explicit SkinsPanel(Stores& stores, QWidget* parent = nullptr);

    QListWidget* list() const { return list_; }
    QPushButton* newButton() const { return new_; }
    QPushButton* duplicateButton() const { return duplicate_; }
    QPushButton* renameButton() const { return rename_; }
    QPushButton* deleteButton() const { return delete_; }

private:
    void refresh();
    void renamed(QListWidgetItem* item);

    Stores& stores_;
    PanelHeader* header_;
    QListWidget* list_;
    QPushButton* new_;
    QPushButton* duplicate_;
    QPushButton* rename_;
    QPushButton* delete_;
    bool refreshing_ = false;
    Subscription slotsSubscription_;
};

}  // namespace rigwell
