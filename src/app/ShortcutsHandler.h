#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace rigwell {

class EditorCommands;

// The one focus rule: while a text or number field or a range control (the
// audio volume) has the focus, the editor's keys belong to it: Ctrl+Z and
// Ctrl+Y edit the field, not the document. The menu's file and view
// shortcuts still work from there.
bool isTextEntry(const QWidget* widget);

// The editor-wide keyboard shortcuts. Listens to every key press that the
// scope's window receives, wherever the focus is inside it, and runs the
// command's action.
//
// It watches the window's own key delivery, which happens once per press
// before the focused widget sees it, so a press runs its command at most
// once. Keys that a menu shortcut claims are taken by the menu before
// they get here.
class ShortcutsHandler : public QObject {
    Q_OBJECT
public:
    ShortcutsHandler(QWidget* scope, EditorCommands& commands, QObject* parent = nullptr);
    ~ShortcutsHandler() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* focusedWidget() const;

    QPointer<QWidget> scope_;
    EditorCommands& commands_;
};

}  // namespace rigwell
