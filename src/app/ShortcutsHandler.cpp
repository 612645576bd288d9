#include "app/ShortcutsHandler.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextEdit>
#include <QWindow>

#include "app/EditorCommands.h"
#include "app/Shortcuts.h"
#include "views/widgets/StoredFieldText.h"

namespace rigwell {

bool isTextEntry(const QWidget* widget) {
    if (!widget) return false;
    if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
        qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget)) {
        return true;
    }
    // Scroll bars never hold the focus for typing; other range controls do.
    if (qobject_cast<const QAbstractSlider*>(widget) && !qobject_cast<const QScrollBar*>(widget)) return true;
    // The line edit inside a spin box reports the spin box as its parent.
    return qobject_cast<const QAbstractSpinBox*>(widget->parentWidget()) != nullptr;
}

ShortcutsHandler::ShortcutsHandler(QWidget* scope, EditorCommands& commands, QObject* parent)
    : QObject(parent), scope_(scope), commands_(commands) {
    qApp->installEventFilter(this);
}

ShortcutsHandler::~ShortcutsHandler() {
    if (qApp) qApp->removeEventFilter(this);
}

QWidget* ShortcutsHandler::focusedWidget() const {
    if (QWidget* grabber = QWidget::keyboardGrabber()) return grabber;
    QWindow* handle = scope_ ? scope_->window()->windowHandle() : nullptr;
    return handle ? qobject_cast<QWidget*>(handle->focusObject()) : nullptr;
}

bool ShortcutsHandler::eventFilter(QObject* watched, QEvent* event) {
    if (!scope_) return false;
    if (event->type() != QEvent::KeyPress) return false;
    QWindow* handle = scope_->window()->windowHandle();
    if (!handle || watched != handle) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers modifiers = key->modifiers();
    const KeyPress press{key->key(), modifiers.testAnyFlags(Qt::ControlModifier | Qt::MetaModifier),
                         modifiers.testFlag(Qt::ShiftModifier)};
    const std::optional<Command> command = commandForKey(press);
    if (!command) return false;
    // Keys go to the focused text entry, except undo and redo in one of the
    // editor's own fields whose value is applied: those undo the document.
    if (QWidget* focus = focusedWidget(); isTextEntry(focus)) {
        const bool history = *command == Command::Undo || *command == Command::Redo;
        if (!history || !StoredFieldText::settled(focus)) return false;
    }
    // A key that names a command belongs to it, whether or not its condition
    // holds: the focused control does not also act on it.
    commands_.trigger(*command);
    event->accept();
    return true;
}

}  // namespace rigwell
