#pragma once

#include <QWidget>

#include <optional>
#include <string>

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

private:
    void refresh();
    // Asks for a name until it is free; none when the user cancels.
    std::optional<std::string> askName(const QString& title, const std::string& suggested, int except);

    Stores& stores_;
    QComboBox* list_ = nullptr;
    QToolButton* button_ = nullptr;
    QMenu* menu_ = nullptr;
    QAction* delete_ = nullptr;
    Subscription subscription_;
};

}  // namespace rigwell
