#pragma once

#include <QWidget>
#include <functional>
#include <map>

#include "model/Store.h"
#include "views/widgets/FileRequests.h"

class QAction;

namespace rigwell {

struct Stores;
class AnimatedButton;
class ToolbarModeSwitch;

enum class ToolbarButton {
    Pose,
    Bone,
    Move,
    Rotate,
    Scale,
    MirrorH,
    MirrorV,
    Undo,
    Redo,
    Key,
    Clear,
    Loop,
    FirstKey,
    OnionSkin,
    Background,
    RemoveBackground,
    Setup,
    Animate,
};

// The editor's actions behind toolbar buttons: such a button runs its action
// and shows the action's checked (current) and enabled states. The editor
// owns the actions; the menu and the keys run the same ones.
using ToolbarCommands = std::map<ToolbarButton, QAction*>;

// The strip of commands across the top of the window. It keeps no state:
// highlights and disabled states follow the stores whoever changes them.
class Toolbar : public QWidget {
    Q_OBJECT
public:
    Toolbar(Stores& stores, FileRequests files, const ToolbarCommands& commands, QWidget* parent = nullptr);
    ~Toolbar() override;

    AnimatedButton* button(ToolbarButton which) const { return buttons_.at(which); }

private:
    AnimatedButton* addButton(ToolbarButton which, const QString& label, const QString& icon, const QString& tooltip,
                              std::function<void()> action);
    void addSeparator();
    void bind(ToolbarButton which, QAction* action);
    void refresh();

    Stores& stores_;
    FileRequests files_;
    std::map<ToolbarButton, AnimatedButton*> buttons_;
    ToolbarModeSwitch* modeSwitch_ = nullptr;
    Subscription editorSubscription_;
};

}  // namespace rigwell
