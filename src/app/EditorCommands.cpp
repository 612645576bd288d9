/*
 * Turns the editor's commands into QActions, kept in a table indexed by the command's enum value.
 * The constructor registers them first, then subscribes to the editor, history and animation
 * stores and to focus changes. A triggered action changes a store or calls a flow or callback.
 * refresh() then copies the state back into the checked and enabled flags, so what an action shows
 * comes from the stores and not from the click. Cut, Copy and Paste act on the focused text field
 * if there is one, else on timeline keys held in clip_.
 */
#include "app/EditorCommands.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>

#include <memory>

#include "app/DocumentFlows.h"
#include "app/RecentFiles.h"
#include "app/ShortcutsHandler.h"
#include "host/HostServices.h"
#include "app/SaveChangesQuestion.h"
#include "app/SpineExportDialog.h"
#include "app/SpineExportFlow.h"
#include "model/AnimationEditing.h"
#include "model/EditCommands.h"
#include "model/Playback.h"
#include "model/Stores.h"
#include "views/timeline/AnimationDialogs.h"

namespace rigwell {

namespace {

// Every project opened or saved goes to the top of the recent files.
void remember(const std::optional<std::string>& path) {
    // A cancelled or failed save or open answers none, which leaves the recent files as they are.
    if (path) RecentFiles::add(QString::fromStdString(*path));
}

// Null both when nothing has the focus and when the focused widget takes no text. Callers use this
// to choose between a field's text and the timeline's keys.
QWidget* focusedTextEntry() {
    QWidget* focus = QApplication::focusWidget();
    return isTextEntry(focus) ? focus : nullptr;
}

}  // namespace

EditorCommands::EditorCommands(Stores& stores, HostServices& host, QObject* parent)
    : QObject(parent), stores_(stores), host_(host) {
    add(Command::Save, QStringLiteral("Save"), [this] { saveProject(stores_, host_, false, remember); });
    // With saveAs set, saveProject makes no backup first, as the current file is not assumed to be
    // the one replaced.
    add(Command::SaveAs, QStringLiteral("Save As…"), [this] { saveProject(stores_, host_, true, remember); });
    add(Command::Open, QStringLiteral("Open…"), [this] {
        // Opening replaces the document: unsaved changes are asked about first.
        const QPointer<EditorCommands> self(this);
        // The answer may arrive after this object is gone, so the callback holds a QPointer and
        // checks it before it touches the stores.
        confirmDiscardingChanges(stores_, host_, [self](bool mayDiscard) {
            if (self && mayDiscard) openProject(self->stores_, self->host_, remember);
        });
    });
    add(Command::Reload, QStringLiteral("Reload"), [this] {
        // The callback is optional: while none is set, the command does nothing. The video, GIF
        // and frame exports below follow the same rule.
        if (reload_) reload_();
    });
    add(Command::ExportSpine, QStringLiteral("Export Spine"), [this] {
        const QPointer<EditorCommands> self(this);
        // Written by the report hook and read by the completion callback, which may run after this
        // lambda has returned. Shared ownership keeps the text alive for both.
        auto report = std::make_shared<std::string>();
        SpineExportHooks hooks;
        hooks.askSettings = [this](const SpineExportSettings& remembered,
                                   std::function<void(std::optional<SpineExportSettings>)> answer) {
            askSpineExportSettings(stores_, remembered, std::move(answer));
        };
        hooks.report = [report](const std::string& text) { *report = text; };
        runSpineExport(
            stores_, host_,
            [self, report](std::optional<std::string> path) {
                if (!self || !self->status_) return;
                std::string text = exportStatus("Spine package", path);
                // A report is added only to a written package: path "/tmp/a" and report "2 notes"
                // give "Spine package written to /tmp/a: 2 notes". Without a path the report is
                // dropped.
                if (path && !report->empty()) text += ": " + *report;
                self->status_(text);
            },
            std::move(hooks));
    });
    add(Command::ExportVideo, QStringLiteral("Export Video"), [this] {
        if (exportVideo_) exportVideo_();
    });
    add(Command::ExportGif, QStringLiteral("Export GIF"), [this] {
        if (exportGif_) exportGif_();
    });
    add(Command::ExportFrames, QStringLiteral("Export Frames…"), [this] {
        if (exportFrames_) exportFrames_();
    });
    // Read by the video export when it starts; it stays as the user left it.
    add(Command::TransparentVideo, QStringLiteral("Transparent Video"), [] {}, true);
    add(Command::Undo, QStringLiteral("Undo"), [this] { stores_.history.undo(); });
    add(Command::Redo, QStringLiteral("Redo"), [this] { stores_.history.redo(); });

    // Makes the handler for one tool button. The tool is captured by value because the handler
    // runs long after this call has returned.
    const auto tool = [this](Tool which) { return [this, which] { stores_.editor.setTool(which); }; };
    add(Command::PoseTool, QStringLiteral("Pose"), tool(Tool::Pose), true);
    add(Command::BoneTool, QStringLiteral("Bone"), tool(Tool::Bone), true);
    add(Command::MoveTool, QStringLiteral("Move"), tool(Tool::Move), true);
    add(Command::RotateTool, QStringLiteral("Rotate"), tool(Tool::Rotate), true);
    add(Command::ScaleTool, QStringLiteral("Scale"), tool(Tool::Scale), true);
    // Both run whatever the current mode, and neither is an undo step.
    add(Command::SetupMode, QStringLiteral("Setup"), [this] { enterSetupMode(stores_.skeleton, stores_.editor); }, true);
    add(Command::AnimateMode, QStringLiteral("Animate"),
        [this] { enterAnimateMode(stores_.skeleton, stores_.animation, stores_.editor); }, true);

    add(Command::InsertKeys, QStringLiteral("Insert Keyframe"), [this] { keySelectedBones(stores_); });
    add(Command::ClearKeys, QStringLiteral("Clear Keyframes"), [this] { clearSelectedBoneKeys(stores_); });
    // Picked keys are what Delete removes while there are any; else the bones.
    add(Command::DeleteBones, QStringLiteral("Delete"), [this] {
        // A copy, so the list stays fixed while the deletion and selectKeys() below change the
        // stores.
        const KeySelection picked = stores_.editor.state().selectedKeys;
        if (picked.empty()) return deleteSelectedBones(stores_);
        deleteKeys(stores_, picked);
        // With the key selection emptied, the next Delete acts on the selected bones.
        stores_.editor.selectKeys({});
    });
    add(Command::PlayPause, QStringLiteral("Play/Pause"), [this] { togglePlayback(stores_); });
    add(Command::PreviousFrame, QStringLiteral("Previous Frame"), [this] { stepFrame(stores_, KeyStep::Previous); });
    add(Command::NextFrame, QStringLiteral("Next Frame"), [this] { stepFrame(stores_, KeyStep::Next); });
    add(Command::ToggleBoneIndicators, QStringLiteral("Toggle Bone Indicators"),
        [this] { toggleBoneIndicators(stores_); });
    add(Command::ToggleAttachmentDrag, QStringLiteral("Toggle Attachment Drag"),
        [this] { toggleAttachmentDrag(stores_); });
    add(Command::ClearSelection, QStringLiteral("Clear Selection"), [this] { stores_.editor.selectBone(std::nullopt); });
    add(Command::Cut, QStringLiteral("Cut"), [this] { editText(Command::Cut); });
    add(Command::Copy, QStringLiteral("Copy"), [this] { editText(Command::Copy); });
    add(Command::Paste, QStringLiteral("Paste"), [this] { editText(Command::Paste); });
    add(Command::ToggleOnionSkin, QStringLiteral("Onion Skin"), [this] {
        // The whole struct is copied, one flag flipped and the struct set again, so the other
        // onion skin settings keep their values.
        OnionSkin onion = stores_.editor.state().onionSkin;
        onion.enabled = !onion.enabled;
        stores_.editor.setOnionSkin(onion);
    }, true);
    add(Command::NewAnimation, QStringLiteral("New Animation…"), [this] { askNewAnimation(stores_, dialogParent()); });
    add(Command::DuplicateAnimation, QStringLiteral("Duplicate Animation…"),
        [this] { askDuplicateAnimation(stores_, dialogParent()); });
    add(Command::RenameAnimation, QStringLiteral("Rename Animation…"),
        [this] { askRenameAnimation(stores_, dialogParent()); });
    add(Command::DeleteAnimation, QStringLiteral("Delete Animation"), [this] { deleteCurrentAnimation(stores_); });
    add(Command::ClearRecent, QStringLiteral("Clear Recent"), [] { RecentFiles::clear(); });

    editorSubscription_ = stores_.editor.subscribe([this] { refresh(); });
    historySubscription_ = stores_.history.subscribe([this] { refresh(); });
    animationSubscription_ = stores_.animation.subscribe([this](ChangeMask changed) {
        // Rebuilding the menu makes new QActions for the whole list, so it is done only for
        // changes flagged Animations. Other changes, such as a new frame, need just the flags
        // below.
        if (changed & AnimationChange::Animations) refreshAnimationList();
        refresh();
    });
    // A text field taking or losing the focus changes what Cut, Copy and Paste act on.
    connect(qApp, &QApplication::focusChanged, this, [this] { refresh(); });
    // Sets the first checked and enabled states. It must follow the add() calls, since it looks up
    // the actions they register.
    refresh();
}

// For a focused text field the command becomes the key stroke the field already understands, so no
// widget class needs its own case here. Otherwise it acts on the timeline's keys.
void EditorCommands::editText(Command command) {
    if (QWidget* field = focusedTextEntry()) {
        // The standard key resolves to the platform's binding, for example Ctrl+C for Copy on
        // Windows and Linux. keys[0] below is its first chord.
        const QKeySequence keys(command == Command::Cut    ? QKeySequence::Cut
                                : command == Command::Copy ? QKeySequence::Copy
                                                           : QKeySequence::Paste);
        const QKeyCombination combination = keys[0];
        QKeyEvent press(QEvent::KeyPress, combination.key(), combination.keyboardModifiers());
        QKeyEvent release(QEvent::KeyRelease, combination.key(), combination.keyboardModifiers());
        // sendEvent delivers before it returns and takes no ownership, so both events can live on
        // the stack.
        QApplication::sendEvent(field, &press);
        QApplication::sendEvent(field, &release);
        return;
    }
    if (command == Command::Paste) return pasteKeysAtCurrentFrame();
    copySelectedKeys(command == Command::Cut);
}

void EditorCommands::copySelectedKeys(bool cut) {
    const KeySelection picked = stores_.editor.state().selectedKeys;
    KeyClip clip = copyKeys(stores_.animation, picked);
    // Returning before clip_ is replaced means that a copy with no keys picked keeps what was
    // copied earlier, and a cut deletes nothing.
    if (clip.empty()) return;
    clip_ = std::move(clip);
    // clip_ belongs to no store, so changing it notifies nobody. Paste's enabled state depends on
    // it and is updated by hand.
    refresh();
    if (cut) {
        // Keys are removed only once clip_ holds them, so a cut can be pasted back.
        deleteKeys(stores_, picked);
        stores_.editor.selectKeys({});
    }
}

void EditorCommands::pasteKeysAtCurrentFrame() {
    // What pasteKeys returns becomes the selection, so a following Delete or Cut acts on the
    // pasted keys.
    stores_.editor.selectKeys(pasteKeys(stores_, clip_, stores_.animation.state().frame));
}

// The top-level window of the owning widget, or the active window when the parent is missing or is
// no widget. The result can be null if no window is active.
QWidget* EditorCommands::dialogParent() const {
    auto* owner = qobject_cast<QWidget*>(parent());
    return owner ? owner->window() : QApplication::activeWindow();
}

// Calling this again with another menu moves the list there: the rebuild drops the old items and
// creates new ones under the new menu.
void EditorCommands::showAnimationsIn(QMenu* menu) {
    animationMenu_ = menu;
    refreshAnimationList();
}

void EditorCommands::refreshAnimationList() {
    // The item being chosen may be among them: it goes once its signal is done.
    for (const QPointer<QAction>& item : animationItems_) {
        // Items are children of their menu, so destroying the menu deletes them too, and their
        // QPointers then read null.
        if (!item) continue;
        if (animationMenu_) animationMenu_->removeAction(item);
        item->deleteLater();
    }
    animationItems_.clear();
    // Checked after the clean-up, so items of a menu that is gone are still forgotten.
    if (!animationMenu_) return;
    const AnimationFields& a = stores_.animation.state();
    for (std::size_t i = 0; i < a.animations.size(); ++i) {
        // Items switch by position. That stays right because the list is rebuilt when the store
        // reports that the animations changed.
        const int index = static_cast<int>(i);
        // Shown as typed: a "&" in a name is no mnemonic.
        auto* item = new QAction(QString::fromStdString(a.animations[i].name).replace(u'&', QStringLiteral("&&")),
                                 animationMenu_);
        item->setObjectName(QStringLiteral("animation-switch"));
        item->setCheckable(true);
        item->setChecked(index == a.current);
        connect(item, &QAction::triggered, this, [this, index] {
            switchAnimation(stores_, index);
            // The store decides what is checked, also when nothing changed.
            refreshAnimationList();
        });
        animationMenu_->addAction(item);
        animationItems_.emplace_back(item);
    }
}

void EditorCommands::openRecent(const QString& path) {
    const QPointer<EditorCommands> self(this);
    confirmDiscardingChanges(stores_, host_, [self, path](bool mayDiscard) {
        if (!self || !mayDiscard) return;
        // Looked up only once the user has agreed to discard changes, just before opening, so a
        // file deleted while the menu or question was open is noticed.
        if (!QFileInfo::exists(path)) {
            RecentFiles::remove(path);
            self->host_.showMessage("The project " + path.toStdString() +
                                    " no longer exists. It has been removed from the recent files.");
            return;
        }
        openProjectAt(self->stores_, self->host_, path.toStdString(), remember);
    });
}

void EditorCommands::fillRecentMenu(QMenu* menu) {
    // clear() deletes only actions the menu owns. The Clear Recent action belongs to this object,
    // so it survives and is added again below.
    menu->clear();
    const QStringList paths = RecentFiles::list();
    for (const QString& path : paths) {
        QAction* item = menu->addAction(path);
        connect(item, &QAction::triggered, this, [this, path] { openRecent(path); });
    }
    // A disabled placeholder keeps an empty list from looking like a broken menu.
    if (paths.isEmpty()) menu->addAction(QStringLiteral("No Recent Projects"))->setEnabled(false);
    menu->addSeparator();
    menu->addAction(action(Command::ClearRecent));
    // refresh() does not handle this flag, so it is set each time the menu is filled.
    action(Command::ClearRecent)->setEnabled(!paths.isEmpty());
}

EditorCommands::~EditorCommands() = default;

// For "Spine package", a path "/tmp/a" gives "Spine package written to /tmp/a" and none gives
// "Spine package not written".
std::string exportStatus(const std::string& what, const std::optional<std::string>& writtenTo) {
    return writtenTo ? what + " written to " + *writtenTo : what + " not written";
}

// The action is a child of this object and is deleted with it, so the handlers' captured this
// stays valid while they can fire.
QAction* EditorCommands::add(Command command, const QString& text, std::function<void()> run, bool checkable) {
    auto* created = new QAction(text, this);
    created->setCheckable(checkable);
    // A checkable action flips itself before it runs; the store decides
    // what it shows afterwards, also when nothing changed.
    connect(created, &QAction::triggered, this, [this, run = std::move(run)] {
        run();
        refresh();
    });
    // The enum value is the index, so it must lie within actions_. Registering a command twice
    // would replace the entry while the first action lives on.
    actions_[static_cast<std::size_t>(command)] = created;
    return created;
}

// The toolbar gets the same QAction objects, not copies, so the flags set in refresh() show there
// without further wiring. They stay owned by this object.
ToolbarCommands EditorCommands::toolbarCommands() const {
    return {{ToolbarButton::Pose, action(Command::PoseTool)},      {ToolbarButton::Bone, action(Command::BoneTool)},
            {ToolbarButton::Move, action(Command::MoveTool)},      {ToolbarButton::Rotate, action(Command::RotateTool)},
            {ToolbarButton::Scale, action(Command::ScaleTool)},    {ToolbarButton::Undo, action(Command::Undo)},
            {ToolbarButton::Redo, action(Command::Redo)},          {ToolbarButton::Key, action(Command::InsertKeys)},
            {ToolbarButton::Clear, action(Command::ClearKeys)},    {ToolbarButton::Setup, action(Command::SetupMode)},
            {ToolbarButton::Animate, action(Command::AnimateMode)},
            {ToolbarButton::OnionSkin, action(Command::ToggleOnionSkin)}};
}

void EditorCommands::trigger(Command command) const {
    QAction* which = action(command);
    // Goes through the action as a click would, including the refresh afterwards. A disabled
    // command is dropped: Undo with an empty history does nothing.
    if (which->isEnabled()) which->trigger();
}

// Safe to call from within a running command: setChecked() emits toggled, not triggered, so
// updating the flags here starts no command.
void EditorCommands::refresh() {
    const auto& editor = stores_.editor.state();
    action(Command::PoseTool)->setChecked(editor.tool == Tool::Pose);
    action(Command::BoneTool)->setChecked(editor.tool == Tool::Bone);
    action(Command::MoveTool)->setChecked(editor.tool == Tool::Move);
    action(Command::RotateTool)->setChecked(editor.tool == Tool::Rotate);
    action(Command::ScaleTool)->setChecked(editor.tool == Tool::Scale);
    action(Command::SetupMode)->setChecked(editor.mode == EditorMode::Setup);
    action(Command::AnimateMode)->setChecked(editor.mode == EditorMode::Animate);
    action(Command::Undo)->setEnabled(stores_.history.canUndo());
    action(Command::Redo)->setEnabled(stores_.history.canRedo());
    action(Command::ToggleOnionSkin)->setChecked(editor.onionSkin.enabled);
    // The last remaining animation cannot be deleted through this action: it is enabled from two
    // animations up.
    action(Command::DeleteAnimation)->setEnabled(stores_.animation.state().animations.size() > 1);
    // With nothing to act on these are off; a focused text field has its own text.
    const bool text = focusedTextEntry() != nullptr;
    // Picked keys may have vanished since, for example through an undo, so a non-empty selection
    // is not enough: at least one picked key must still exist.
    const bool picked = !existingKeys(stores_.animation, editor.selectedKeys).empty();
    action(Command::Cut)->setEnabled(text || picked);
    action(Command::Copy)->setEnabled(text || picked);
    action(Command::Paste)->setEnabled(text || !clip_.empty());
}

}  // namespace rigwell
