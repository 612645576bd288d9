#pragma once

#include <QWidget>

#include "app/Menu.h"
#include "app/VideoExportFlow.h"
#include "model/Store.h"

namespace rigwell {

struct Stores;
class HostMenu;
class HostServices;
class Toolbar;
class StatusBar;
class ShortcutsHandler;
class EditorCommands;
class PlaybackClock;
class Timeline;
class PreviewAudio;
class AudioSync;
class EventCues;
class EventSounds;
class Viewport;
class TimelineSplitter;
class PanelStack;

// The editor's top-level view: lays out the strips and panels, owns the
// editor's commands (menu, toolbar and keys share them) and the playback
// clock, and keeps the window title in step with the current project path.
class EditorRoot : public QWidget {
    Q_OBJECT
public:
    EditorRoot(Stores& stores, HostServices& host, HostMenu& hostMenu, QWidget* parent = nullptr);
    ~EditorRoot() override;

    HostServices& host() const { return host_; }

    // The window title for the current project path.
    QString title() const;

    QWidget* toolbarStrip() const { return toolbarStrip_; }
    QWidget* leftColumn() const { return leftColumn_; }
    QWidget* bonesPanelArea() const { return bonesArea_; }
    QWidget* slotsPanelArea() const { return slotsArea_; }
    QWidget* viewportArea() const { return viewportArea_; }
    QWidget* rightColumn() const { return rightColumn_; }
    // The panels of each side column, each foldable to its header.
    PanelStack* leftPanels() const { return leftStack_; }
    PanelStack* rightPanels() const { return rightStack_; }
    QWidget* timelineStrip() const { return timelineStrip_; }
    TimelineSplitter* timelineSplitter() const { return splitter_; }
    QWidget* statusBarStrip() const { return statusBarStrip_; }

    Toolbar* toolbar() const { return toolbar_; }
    StatusBar* statusBar() const { return statusBar_; }
    EditorCommands& commands() const { return *commands_; }
    PlaybackClock* playbackClock() const { return clock_; }
    Timeline* timeline() const { return timeline_; }
    PreviewAudio* previewAudio() const { return previewAudio_; }
    Viewport* viewport() const { return viewport_; }
    EventSounds* eventSounds() const { return eventSounds_; }
    AudioSync* audioSync() const { return audioSync_; }

Q_SIGNALS:
    void titleChanged(const QString& title);
    // Reload asks the window to discard this root and mount a fresh one; the
    // window does it later, never while the menu item is still being handled.
    void reloadRequested();

public:
    // What the next video, GIF or frame export is drawn at, as last chosen.
    const ExportChoices& exportChoices() const { return exportChoices_; }

private:
    ExportChoices exportChoices_;
    void applyTitle();
    MenuActions menuActions() const;
    // Reload replaces the document: unsaved changes are asked about first.
    void reloadAfterAsking();

    Stores& stores_;
    HostServices& host_;
    HostMenu& hostMenu_;
    QString lastTitle_;
    QWidget* toolbarStrip_ = nullptr;
    QWidget* leftColumn_ = nullptr;
    QWidget* bonesArea_ = nullptr;
    QWidget* slotsArea_ = nullptr;
    QWidget* viewportArea_ = nullptr;
    QWidget* rightColumn_ = nullptr;
    PanelStack* leftStack_ = nullptr;
    PanelStack* rightStack_ = nullptr;
    QWidget* timelineStrip_ = nullptr;
    TimelineSplitter* splitter_ = nullptr;
    QWidget* statusBarStrip_ = nullptr;
    EditorCommands* commands_ = nullptr;
    PlaybackClock* clock_ = nullptr;
    Toolbar* toolbar_ = nullptr;
    StatusBar* statusBar_ = nullptr;
    Timeline* timeline_ = nullptr;
    PreviewAudio* previewAudio_ = nullptr;
    EventSounds* eventSounds_ = nullptr;
    EventCues* eventCues_ = nullptr;
    Viewport* viewport_ = nullptr;
    AudioSync* audioSync_ = nullptr;
    ShortcutsHandler* shortcuts_ = nullptr;
    MenuInstaller menuInstaller_;
    Subscription editorSubscription_;
};

}  // namespace rigwell
