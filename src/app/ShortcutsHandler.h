#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include "app/Shortcuts.h"

namespace rigwell {

struct Stores;

// Whether key presses belong to the widget rather than to the shortcuts:
// text and number fields and range controls (the audio volume).
bool isTextEntry(const QWidget* widget);

// The editor-wide keyboard shortcuts. Listens to every key press that the
// scope's window receives, wherever the focus is inside it, and leaves the
// press to the widget while a text entry has the focus.
//
// It watches the window's own key delivery, which happens once per press
// before the focused widget sees it, so a press runs its command at most
// once. Keys that a menu accelerator claims are taken by the menu before
// they get here.
class ShortcutsHandler : public QObject {
    Q_OBJECT
public:
    ShortcutsHandler(QWidget* scope, Stores& stores, ProjectCommands project, QObject* parent = nullptr);
    ~ShortcutsHandler() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> scope_;
    Stores& stores_;
    ProjectCommands project_;
};

}  // namespace rigwell
