#pragma once

#include <QObject>
#include <QPointer>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/KeyEditing.h"
#include "model/Store.h"
#include "views/toolbar/Toolbar.h"

class QAction;
class QMenu;

namespace rigwell {

struct Stores;
class HostServices;

// Every user command that more than one control reaches: the menu, the
// toolbar and the keys all run the same action.
enum class Command {
    Save,
    SaveAs,
    Open,
    Reload,
    ExportSpine,
    ExportVideo,
    ExportGif,
    ExportFrames,
    TransparentVideo,
    Undo,
    Redo,
    PoseTool,
    BoneTool,
    MoveTool,
    RotateTool,
    ScaleTool,
    SetupMode,
    AnimateMode,
    InsertKeys,
    ClearKeys,
    DeleteBones,
    PlayPause,
    PreviousFrame,
    NextFrame,
    ToggleBoneIndicators,
    ToggleAttachmentDrag,
    ClearSelection,
    Cut,
    Copy,
    Paste,
    ToggleOnionSkin,
    NewAnimation,
    DuplicateAnimation,
    RenameAnimation,
    DeleteAnimation,
    NewProject,
    ExportSettings,
    ClearRecent,
};
inline constexpr std::size_t kCommandCount = static_cast<std::size_t>(Command::ClearRecent) + 1;

// One QAction per command, created once with the editor and dropped with it.
// The tool and mode actions are checked while their tool or mode is current,
// Undo and Redo are enabled while the history has a step to take; both follow
// the stores whoever changes them.
class EditorCommands : public QObject {
    Q_OBJECT
public:
    EditorCommands(Stores& stores, HostServices& host, QObject* parent = nullptr);
    ~EditorCommands() override;

    QAction* action(Command command) const { return actions_[static_cast<std::size_t>(command)]; }
    // The toolbar buttons that run and show these actions.
    ToolbarCommands toolbarCommands() const;
    // Runs the command as a click on its action would: a disabled one does nothing.
    void trigger(Command command) const;

    // What Reload runs; the window owns the editor and rebuilds it.
    void setReloadHandler(std::function<void()> handler) { reload_ = std::move(handler); }
    // The export flows behind File > Export Video, Export GIF and Export
    // Frames; until one is set its item does nothing. The video flow reads
    // whether Transparent Video is checked.
    void setVideoExportFlow(std::function<void()> flow) { exportVideo_ = std::move(flow); }
    void setGifExportFlow(std::function<void()> flow) { exportGif_ = std::move(flow); }
    void setFramesExportFlow(std::function<void()> flow) { exportFrames_ = std::move(flow); }
    void setExportSettingsFlow(std::function<void()> flow) { exportSettings_ = std::move(flow); }
    // Where a finished export says what it wrote (the status bar).
    void setStatusReporter(std::function<void(const std::string&)> report) { status_ = std::move(report); }

    // Opens a project the user named (a recent file, the command line),
    // asking about unsaved changes first. A recent file that is gone is
    // reported and dropped from the list.
    void openRecent(const QString& path);
    // Fills File > Open Recent with the recent files and Clear Recent.
    void fillRecentMenu(QMenu* menu);
    // Keeps the project's animations at the end of `menu`, after what it
    // holds now: one checkable item each, the current one checked, choosing
    // one switches to it. The items follow the animation list.
    void showAnimationsIn(QMenu* menu);
    // The keys Cut and Copy took, for Paste.
    const KeyClip& keyClip() const { return clip_; }

private:
    QAction* add(Command command, const QString& text, std::function<void()> run, bool checkable = false);
    void refresh();
    // Cut, Copy and Paste act on a focused text field's text, else on keys.
    void editText(Command command);
    void copySelectedKeys(bool cut);
    void pasteKeysAtCurrentFrame();
    void refreshAnimationList();
    // Where the name dialogs open: the editor's window.
    QWidget* dialogParent() const;

    Stores& stores_;
    HostServices& host_;
    std::array<QAction*, kCommandCount> actions_{};
    std::function<void()> reload_;
    std::function<void()> exportVideo_;
    std::function<void()> exportSettings_;
    KeyClip clip_;
    Subscription animationSubscription_;
    std::function<void()> exportGif_;
    std::function<void()> exportFrames_;
    std::function<void(const std::string&)> status_;
    Subscription editorSubscription_;
    Subscription historySubscription_;
    QPointer<QMenu> animationMenu_;
    std::vector<QPointer<QAction>> animationItems_;
};

// The status bar's word on an export: "<what> written to <path>", or
// "<what> not written" when it was cancelled or failed.
std::string exportStatus(const std::string& what, const std::optional<std::string>& writtenTo);

}  // namespace rigwell
