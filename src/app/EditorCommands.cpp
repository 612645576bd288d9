#include "app/EditorCommands.h"

#include <QAction>
#include <QPointer>

#include "app/DocumentFlows.h"
#include "app/SaveChangesQuestion.h"
#include "app/SpineExportFlow.h"
#include "model/EditCommands.h"
#include "model/Playback.h"
#include "model/Stores.h"

namespace rigwell {

EditorCommands::EditorCommands(Stores& stores, HostServices& host, QObject* parent)
    : QObject(parent), stores_(stores), host_(host) {
    add(Command::Save, QStringLiteral("Save"), [this] { saveProject(stores_, host_, false); });
    add(Command::SaveAs, QStringLiteral("Save As…"), [this] { saveProject(stores_, host_, true); });
    add(Command::Open, QStringLiteral("Open…"), [this] {
        // Opening replaces the document: unsaved changes are asked about first.
        const QPointer<EditorCommands> self(this);
        confirmDiscardingChanges(stores_, host_, [self](bool mayDiscard) {
            if (self && mayDiscard) openProject(self->stores_, self->host_);
        });
    });
    add(Command::Reload, QStringLiteral("Reload"), [this] {
        if (reload_) reload_();
    });
    add(Command::ExportSpine, QStringLiteral("Export Spine"), [this] {
        const QPointer<EditorCommands> self(this);
        runSpineExport(stores_, host_, [self](std::optional<std::string> path) {
            if (self && self->status_) self->status_(exportStatus("Spine package", path));
        });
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
    add(Command::DeleteBones, QStringLiteral("Delete Bones"), [this] { deleteSelectedBones(stores_); });
    add(Command::PlayPause, QStringLiteral("Play/Pause"), [this] { togglePlayback(stores_); });
    add(Command::PreviousFrame, QStringLiteral("Previous Frame"), [this] { stepFrame(stores_, KeyStep::Previous); });
    add(Command::NextFrame, QStringLiteral("Next Frame"), [this] { stepFrame(stores_, KeyStep::Next); });
    add(Command::ToggleBoneIndicators, QStringLiteral("Toggle Bone Indicators"),
        [this] { toggleBoneIndicators(stores_); });
    add(Command::ToggleAttachmentDrag, QStringLiteral("Toggle Attachment Drag"),
        [this] { toggleAttachmentDrag(stores_); });
    add(Command::ClearSelection, QStringLiteral("Clear Selection"), [this] { stores_.editor.selectBone(std::nullopt); });

    editorSubscription_ = stores_.editor.subscribe([this] { refresh(); });
    historySubscription_ = stores_.history.subscribe([this] { refresh(); });
    refresh();
}

EditorCommands::~EditorCommands() = default;

std::string exportStatus(const std::string& what, const std::optional<std::string>& writtenTo) {
    return writtenTo ? what + " written to " + *writtenTo : what + " not written";
}

QAction* EditorCommands::add(Command command, const QString& text, std::function<void()> run, bool checkable) {
    auto* created = new QAction(text, this);
    created->setCheckable(checkable);
    // A checkable action flips itself before it runs; the store decides
    // what it shows afterwards, also when nothing changed.
    connect(created, &QAction::triggered, this, [this, run = std::move(run)] {
        run();
        refresh();
    });
    actions_[static_cast<std::size_t>(command)] = created;
    return created;
}

ToolbarCommands EditorCommands::toolbarCommands() const {
    return {{ToolbarButton::Pose, action(Command::PoseTool)},      {ToolbarButton::Bone, action(Command::BoneTool)},
            {ToolbarButton::Move, action(Command::MoveTool)},      {ToolbarButton::Rotate, action(Command::RotateTool)},
            {ToolbarButton::Scale, action(Command::ScaleTool)},    {ToolbarButton::Undo, action(Command::Undo)},
            {ToolbarButton::Redo, action(Command::Redo)},          {ToolbarButton::Key, action(Command::InsertKeys)},
            {ToolbarButton::Clear, action(Command::ClearKeys)},    {ToolbarButton::Setup, action(Command::SetupMode)},
            {ToolbarButton::Animate, action(Command::AnimateMode)}};
}

void EditorCommands::trigger(Command command) const {
    QAction* which = action(command);
    if (which->isEnabled()) which->trigger();
}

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
}

}  // namespace rigwell
