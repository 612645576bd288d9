#pragma once

#include <QWidget>

#include "model/Store.h"

class QAction;
class QComboBox;
class QMenu;
class QToolButton;

namespace rigwell {

struct Stores;

// The timeline's animation selector: the project's animations in order, the
// current one chosen, and the Animation menu (New, Duplicate, Rename, Delete).
class AnimationSelector : public QWidget {
    Q_OBJECT
public:
    explicit AnimationSelector(Stores& stores, QWidget* parent = nullptr);

    QComboBox* list() const { return list_; }
    QMenu* menu() const { return menu_; }

    // The menu's commands; each asks for a name where it needs one.
    void newAnimation();
    void duplicateAnimation();
    void renameAnimation();
    void deleteAnimation();

    QToolButton* menuButton() const { return button_; }

private:
    void refresh();

    Stores& stores_;
    QComboBox* list_ = nullptr;
    QToolButton* button_ = nullptr;
    QMenu* menu_ = nullptr;
    QAction* delete_ = nullptr;
    Subscription subscription_;
};

}  // namespace rigwell
