/*
 * Builds the editor's widget tree and wires its parts together. The constructor makes the commands
 * first, then stacks the toolbar, the editing row over the timeline, and the status bar in one
 * column, and ends with the shortcuts, the menu and the title subscription. Toolbar, menu and
 * shortcuts reach the same EditorCommands object, while the panels, viewport and timeline meet
 * through the shared stores. Callbacks handed out on the way read member pointers when they run,
 * so some of them depend on widgets made further down. Reload is only asked about and signalled
 * here; replacing the root is left to the receiver.
 */
#include "app/EditorRoot.h"

#include "app/ExportSettingsDialog.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include "app/AudioSync.h"
#include "app/EditorCommands.h"
#include "app/ImportFlows.h"
#include "app/PlaybackClock.h"
#include "app/SaveChangesQuestion.h"
#include "app/ShortcutsHandler.h"
#include "app/VideoExportFlow.h"
#include "app/WindowTitle.h"
#include "host/DiagnosticLog.h"
#include "media/PreviewAudio.h"
#include "model/Stores.h"
#include "views/panels/BonesPanel.h"
#include "views/panels/BonesPanelRow.h"
#include "views/panels/PanelHeader.h"
#include "views/panels/MeshPanel.h"
#include "views/panels/PropertiesPanel.h"
#include "app/EventCues.h"
#include "media/EventSounds.h"
#include "views/panels/EventsPanel.h"
#include "views/panels/SkinsPanel.h"
#include "views/panels/SlotsPanel.h"
#include "views/panels/DrawOrderPanel.h"
#include "views/panels/IkPanel.h"
#include "app/StatusBar.h"
#include "app/PanelStack.h"
#include "app/TimelineSplitter.h"
#include "views/timeline/Timeline.h"
#include "views/timeline/TimelineControls.h"
#include "views/widgets/Theme.h"
#include "views/toolbar/Toolbar.h"
#include "views/viewport/Viewport.h"

namespace rigwell {

namespace {

// Bone rows the tree keeps in view while other panels grow for their content.
constexpr int kTreeRowsKept = 8;

// A themed container whose look comes from the style sheet by object name.
QWidget* strip(const char* name, QWidget* parent) {
    auto* widget = new QWidget(parent);
    widget->setObjectName(QString::fromLatin1(name));
    widget->setAttribute(Qt::WA_StyledBackground, true);
    return widget;
}

// Gives the widget a vertical layout without margins or spacing, so a single child fills it edge
// to edge. Callers that need a border line reopen one side with setContentsMargins.
QVBoxLayout* stackIn(QWidget* widget) {
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

}  // namespace

EditorRoot::EditorRoot(Stores& stores, HostServices& host, HostMenu& hostMenu, QWidget* parent)
    : QWidget(parent), stores_(stores), host_(host), hostMenu_(hostMenu) {
    setObjectName(QStringLiteral("editorRoot"));
    // A QWidget subclass does not paint a style sheet background by itself; this attribute makes
    // it do so.
    setAttribute(Qt::WA_StyledBackground, true);
    setMinimumSize(0, 0);

    // Created first: the views below show and run its actions.
    commands_ = new EditorCommands(stores_, host_, this);
    commands_->setReloadHandler([this] { reloadAfterAsking(); });
    const auto reportExport = [this](const char* what) {
        // An export can finish after a reload has dropped this root, so the result goes through a
        // guarded pointer and is ignored once the root is gone. The inner lambda keeps only the
        // pointer in what, which therefore has to be a string literal or something else that
        // outlives the export.
        const QPointer<EditorRoot> self(this);
        return [self, what](std::optional<std::string> path) {
            if (self) self->statusBar_->showMessage(exportStatus(what, path));
        };
    };
    // The transparent choice is the menu's check mark; the rest the settings dialog's.
    const auto choices = [this] {
        // Works on a copy, so the menu's check mark is never written back into the choices kept
        // from the settings dialog.
        ExportChoices chosen = exportChoices_;
        chosen.transparent = commands_->action(Command::TransparentVideo)->isChecked();
        return chosen;
    };
    // The export flows may capture this unguarded because commands_, which holds them, is a child
    // of this root. choices() is called each time a flow starts, so an export uses the settings
    // and check mark of that moment, not those at construction.
    commands_->setVideoExportFlow(
        [this, reportExport, choices] { startVideoExport(stores_, host_, this, reportExport("Video"), choices()); });
    commands_->setGifExportFlow(
        [this, reportExport, choices] { startGifExport(stores_, host_, this, reportExport("GIF"), choices()); });
    commands_->setFramesExportFlow(
        [this, reportExport, choices] { startFramesExport(stores_, host_, this, reportExport("Frames"), choices()); });
    commands_->setExportSettingsFlow([this] {
        // The dialog's answer comes through a callback, so it is stored only if this root still
        // exists by then. Until an answer arrives exportChoices_ keeps its earlier values.
        const QPointer<EditorRoot> self(this);
        openExportSettings(this, exportChoices_, stores_.animation.state().fps, [self](const ExportChoices& chosen) {
            if (self) self->exportChoices_ = chosen;
        });
    });
    // statusBar_ is still null here and is looked up when a message arrives, so no command may
    // report a status before the status bar is built below.
    commands_->setStatusReporter([this](const std::string& text) { statusBar_->showMessage(text); });
    clock_ = new PlaybackClock(stores_, this);

    auto* column = stackIn(this);

    toolbarStrip_ = strip("toolbarStrip", this);
    toolbarStrip_->setFixedHeight(theme::kToolbarHeight);
    toolbar_ = new Toolbar(stores_, importRequests(stores_, host_), commands_->toolbarCommands(), toolbarStrip_);
    stackIn(toolbarStrip_)->addWidget(toolbar_);
    column->addWidget(toolbarStrip_);

    // The editing row takes what the fixed strips leave; its contents clip.
    auto* editingRow = new QWidget(this);
    editingRow->setObjectName(QStringLiteral("editingRow"));
    editingRow->setMinimumSize(0, 0);
    auto* row = new QHBoxLayout(editingRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    leftColumn_ = strip("leftColumn", editingRow);
    leftColumn_->setFixedWidth(theme::kSideColumnWidth);
    leftColumn_->setMinimumHeight(0);
    auto* left = stackIn(leftColumn_);
    left->setContentsMargins(0, 0, 1, 0);  // the 1 px right border lies inside the column
    // The panels share the column's height by handles; any of them folds
    // to its header, and the bone tree takes what the others leave.
    leftStack_ = new PanelStack(QStringLiteral("leftColumn"), leftColumn_);
    bonesArea_ = strip("bonesPanelArea", leftStack_);
    auto* bones = new BonesPanel(stores_, bonesArea_);
    stackIn(bonesArea_)->addWidget(bones);
    slotsArea_ = strip("slotsPanelArea", leftStack_);
    // At the area's top, so a taller area leaves its room under the panel.
    stackIn(slotsArea_)->addWidget(new SlotsPanel(stores_, importRequests(stores_, host_), slotsArea_), 0, Qt::AlignTop);
    // The tree has to be the first panel added, because the call after this one addresses it as 0.
    // The minimum set there counts nine rows, the eight kept plus one for padding: with a 30 px
    // header and 20 px rows it would be 30 + 9 * 20 = 210 px.
    leftStack_->addPanel(bonesArea_, QStringLiteral("bones"), true, false);
    // The tree keeps a real rig's rows (and room for the list's padding)
    // when another panel opens or grows for its content.
    leftStack_->setLeastWhileGiving(
        0, bones->header()->sizeHint().height() + (kTreeRowsKept + 1) * BonesPanelRow::preferredHeight());
    leftStack_->addPanel(slotsArea_, QStringLiteral("slots"), false, false);
    // Every slot back to front, under the selected bone's slots.
    auto* drawOrder = new DrawOrderPanel(stores_, leftStack_);
    drawOrder->setMinimumHeight(120);
    leftStack_->addPanel(drawOrder, QStringLiteral("drawOrder"), false, true);
    leftStack_->addPanel(new SkinsPanel(stores_, leftStack_), QStringLiteral("skins"), false, true);
    // Comes after the last addPanel of this column, so the whole set of panels is in the stack
    // when it runs. A new panel belongs above this line.
    leftStack_->restoreKept();
    left->addWidget(leftStack_);
    row->addWidget(leftColumn_);

    viewportArea_ = strip("viewportArea", editingRow);
    viewportArea_->setMinimumSize(0, 0);
    // The viewport's size hint is ignored and it alone has a stretch factor in the row, so it gets
    // whatever width the two fixed columns leave. With 300 px columns, a 1600 px row would leave
    // it 1000 px.
    viewportArea_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    viewport_ = new Viewport(stores_, viewportArea_);
    stackIn(viewportArea_)->addWidget(viewport_);
    row->addWidget(viewportArea_, 1);

    rightColumn_ = strip("rightColumn", editingRow);
    rightColumn_->setFixedWidth(theme::kSideColumnWidth);
    rightColumn_->setMinimumHeight(0);
    auto* right = stackIn(rightColumn_);
    // Leaves 1 px free on the side facing the viewport, the mirror image of the left column.
    right->setContentsMargins(1, 0, 0, 0);
    rightStack_ = new PanelStack(QStringLiteral("rightColumn"), rightColumn_);
    rightStack_->addPanel(new PropertiesPanel(stores_, rightStack_), QStringLiteral("properties"), true, false);
    rightStack_->addPanel(new EventsPanel(stores_, importRequests(stores_, host_), rightStack_), QStringLiteral("events"),
                          false, true);
    rightStack_->addPanel(new IkPanel(stores_, rightStack_), QStringLiteral("ik"), false, false);
    rightStack_->addPanel(new MeshPanel(stores_, rightStack_), QStringLiteral("mesh"), false, true);
    rightStack_->restoreKept();
    right->addWidget(rightStack_);
    row->addWidget(rightColumn_);

    // Ignoring the vertical size hint keeps tall panels from dictating the row's height; the
    // timeline strip does the same, so the splitter can divide the height between them.
    editingRow->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);

    timelineStrip_ = strip("timelineStrip", this);
    timelineStrip_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    auto* timeline = stackIn(timelineStrip_);
    timeline->setContentsMargins(0, 1, 0, 0);
    // The audio must exist before the synchronisation and the timeline, which both receive a
    // reference to it.
    previewAudio_ = new PreviewAudio(stores_, this);
    audioSync_ = new AudioSync(stores_, *previewAudio_, this);
    timeline_ = new Timeline(stores_, *previewAudio_, importRequests(stores_, host_).importPreviewAudio, timelineStrip_);
    eventSounds_ = new EventSounds(this);
    connect(timeline_->controls(), &TimelineControls::stopped, audioSync_, &AudioSync::rewind);
    timeline->addWidget(timeline_);
    // The signal connected next reports only later changes, so the tree's present folding is
    // handed over once by hand to start both views with the same rows.
    timeline_->setCollapsedBones(bones->collapsedBones());
    connect(bones, &BonesPanel::collapsedChanged, timeline_, &Timeline::setCollapsedBones);
    // The user sets the timeline's height with the handle over it.
    splitter_ = new TimelineSplitter(editingRow, timelineStrip_, this);
    // The splitter is the only stretching item between strips of fixed height, so it absorbs each
    // change of the window's height.
    column->addWidget(splitter_, 1);

    statusBarStrip_ = strip("statusBarStrip", this);
    statusBarStrip_->setFixedHeight(theme::kStatusBarHeight);
    statusBar_ = new StatusBar(stores_, host_, statusBarStrip_);
    stackIn(statusBarStrip_)->addWidget(statusBar_);
    // Events as they fire: marks in the viewport, a line in the status bar, their sounds.
    eventCues_ = new EventCues(stores_, *eventSounds_, [this](const std::vector<FiredEvent>& fired) {
        // Both widgets were created earlier in this constructor, so an event that fires right
        // after the subscription finds them.
        viewport_->showFiredEvents(fired);
        statusBar_->showMessage(EventCues::statusText(fired));
    }, this);
    column->addWidget(statusBarStrip_);

    shortcuts_ = new ShortcutsHandler(this, *commands_, this);
    // A failed installation is logged and construction goes on: the toolbar and the shortcuts
    // reach the commands without the menu.
    const auto& menu = menuInstaller_.install(hostMenu_, menuActions());
    if (!menu) diag::error("Failed to install the application menu:", menu.error());

    // The starting title is recorded before subscribing and is not signalled. Whoever mounts this
    // root reads title() once and follows titleChanged from then on.
    lastTitle_ = title();
    editorSubscription_ = stores_.editor.subscribe([this] { applyTitle(); });
}

MenuActions EditorRoot::menuActions() const {
    // The actions go with this root; a reload's fresh root brings its own
    // actions and a fresh menu.
    MenuActions actions;
    actions.newProject = commands_->action(Command::NewProject);
    actions.save = commands_->action(Command::Save);
    actions.saveAs = commands_->action(Command::SaveAs);
    actions.open = commands_->action(Command::Open);
    actions.exportSpine = commands_->action(Command::ExportSpine);
    actions.importSpine = commands_->action(Command::ImportSpine);
    actions.exportVideo = commands_->action(Command::ExportVideo);
    actions.exportGif = commands_->action(Command::ExportGif);
    actions.exportFrames = commands_->action(Command::ExportFrames);
    actions.transparentVideo = commands_->action(Command::TransparentVideo);
    actions.exportSettings = commands_->action(Command::ExportSettings);
    actions.undo = commands_->action(Command::Undo);
    actions.redo = commands_->action(Command::Redo);
    actions.reload = commands_->action(Command::Reload);
    actions.toggleBoneIndicators = commands_->action(Command::ToggleBoneIndicators);
    actions.cut = commands_->action(Command::Cut);
    actions.copy = commands_->action(Command::Copy);
    actions.paste = commands_->action(Command::Paste);
    actions.onionSkin = commands_->action(Command::ToggleOnionSkin);
    actions.guides = commands_->action(Command::ToggleGuides);
    // Captures the commands pointer by value rather than this root. The commands are a child of
    // the root, so the callback must not be called after the root is destroyed; the same holds for
    // listAnimations below.
    actions.fillRecent = [commands = commands_](QMenu* menu) { commands->fillRecentMenu(menu); };
    actions.newAnimation = commands_->action(Command::NewAnimation);
    actions.duplicateAnimation = commands_->action(Command::DuplicateAnimation);
    actions.renameAnimation = commands_->action(Command::RenameAnimation);
    actions.deleteAnimation = commands_->action(Command::DeleteAnimation);
    actions.listAnimations = [commands = commands_](QMenu* menu) { commands->showAnimationsIn(menu); };
    return actions;
}

// The answer may arrive after this root is gone, hence the guarded pointer. A refusal leaves
// everything as it is, and consent only emits the signal.
void EditorRoot::reloadAfterAsking() {
    const QPointer<EditorRoot> self(this);
    confirmDiscardingChanges(stores_, host_, [self](bool mayDiscard) {
        if (self && mayDiscard) Q_EMIT self->reloadRequested();
    });
}

// The synchronisation goes first: it drives the player the audio owns. The
// player stops with the editor.
EditorRoot::~EditorRoot() {
    // Left to Qt, children are deleted in the order they were added, which would take the audio
    // before the synchronisation that uses it. Deleting a child by hand also removes it from its
    // parent, so neither is deleted twice.
    delete audioSync_;
    delete previewAudio_;
}

QString EditorRoot::title() const {
    return QString::fromStdString(windowTitleFor(stores_.editor.state().currentProjectPath));
}

// Runs on each change of the editor store, most of which need not touch the project path, so an
// unchanged title stops here. lastTitle_ is updated before the signal, so a slot that causes
// another store change does not get the same title again.
void EditorRoot::applyTitle() {
    const QString next = title();
    if (next == lastTitle_) return;
    lastTitle_ = next;
    Q_EMIT titleChanged(next);
}

}  // namespace rigwell
