#pragma once

#include <QWidget>

#include "app/Menu.h"
#include "model/Store.h"
#include "views/EditorEvents.h"

namespace rigwell {

struct Stores;
class HostMenu;
class HostServices;
class Toolbar;
class StatusBar;
class ShortcutsHandler;

// The editor's top-level view: lays out the strips and panels and keeps the
// window title in step with the current project path.
class EditorRoot : public QWidget {
    Q_OBJECT
public:
    EditorRoot(Stores& stores, HostServices& host, HostMenu& hostMenu, QWidget* parent = nullptr);

    HostServices& host() const { return host_; }

    // The window title for the current project path.
    QString title() const;

    QWidget* toolbarStrip() const { return toolbarStrip_; }
    QWidget* leftColumn() const { return leftColumn_; }
    QWidget* bonesPanelArea() const { return bonesArea_; }
    QWidget* slotsPanelArea() const { return slotsArea_; }
    QWidget* viewportArea() const { return viewportArea_; }
    QWidget* rightColumn() const { return rightColumn_; }
    QWidget* timelineStrip() const { return timelineStrip_; }
    QWidget* statusBarStrip() const { return statusBarStrip_; }

    Toolbar* toolbar() const { return toolbar_; }
    StatusBar* statusBar() const { return statusBar_; }
    // The editor events the menu sends ("rigwell:file-export-spine", ...).
    EditorEvents& events() { return events_; }

Q_SIGNALS:
    void titleChanged(const QString& title);
    // Reload asks the window to discard this root and mount a fresh one; the
    // window does it later, never while the menu item is still being handled.
    void reloadRequested();

private:
    void applyTitle();
    MenuActions menuActions();
    // Open and Reload replace the document: unsaved changes are asked about first.
    void openAfterAsking();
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
    QWidget* timelineStrip_ = nullptr;
    QWidget* statusBarStrip_ = nullptr;
    EditorEvents events_;
    Toolbar* toolbar_ = nullptr;
    StatusBar* statusBar_ = nullptr;
    ShortcutsHandler* shortcuts_ = nullptr;
    MenuInstaller menuInstaller_;
    Subscription editorSubscription_;
};

}  // namespace rigwell
