#pragma once

#include <QWidget>
#include <functional>
#include <map>

#include "model/Store.h"

namespace rigwell {

struct Stores;
class HostServices;
class EditorEvents;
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
    Background,
    RemoveBackground,
    Setup,
    Animate,
};

// The strip of commands across the top of the window. It keeps no state:
// highlights and disabled states follow the stores whoever changes them. It
// also answers the menu's export events for as long as it exists.
class Toolbar : public QWidget {
    Q_OBJECT
public:
    Toolbar(Stores& stores, HostServices& host, EditorEvents& events, QWidget* parent = nullptr);
    ~Toolbar() override;

    AnimatedButton* button(ToolbarButton which) const { return buttons_.at(which); }

    // What "Export Video" runs. Until the video export is built nothing is
    // set and the event is not answered.
    void setVideoExportFlow(std::function<void()> flow) { videoExportFlow_ = std::move(flow); }

private:
    AnimatedButton* addButton(ToolbarButton which, const QString& label, const QString& icon, const QString& tooltip,
                              std::function<void()> action);
    void addSeparator();
    void uploadBackground();
    void exportVideo();
    void refresh();

    Stores& stores_;
    HostServices& host_;
    std::map<ToolbarButton, AnimatedButton*> buttons_;
    ToolbarModeSwitch* modeSwitch_ = nullptr;
    std::function<void()> videoExportFlow_;
    Subscription editorSubscription_;
    Subscription historySubscription_;
    Subscription exportSpineListener_;
    Subscription exportVideoListener_;
};

}  // namespace rigwell
