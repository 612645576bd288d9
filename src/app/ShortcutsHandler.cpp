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

ShortcutsHandler::ShortcutsHandler(QWidget* scope, Stores& stores, ProjectCommands project, QObject* parent)
    : QObject(parent), scope_(scope), stores_(stores), project_(std::move(project)) {
    qApp->installEventFilter(this);
}

ShortcutsHandler::~ShortcutsHandler() {
    if (qApp) qApp->removeEventFilter(this);
}

bool ShortcutsHandler::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !scope_) return false;
    QWidget* window = scope_->window();
    QWindow* handle = window->windowHandle();
    if (!handle || watched != handle) return false;

    QWidget* target = QWidget::keyboardGrabber();
    if (!target) target = qobject_cast<QWidget*>(handle->focusObject());
    if (isTextEntry(target)) return false;

    const auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers modifiers = key->modifiers();
    const KeyPress press{key->key(), modifiers.testAnyFlags(Qt::ControlModifier | Qt::MetaModifier),
                         modifiers.testFlag(Qt::ShiftModifier)};
    const ShortcutCommand command = shortcutForKey(press);
    if (command == ShortcutCommand::None) return false;
    // A key that names a command belongs to it, whether or not its condition
    // holds: the focused control does not also act on it.
    runShortcut(command, stores_, project_);
    event->accept();
    return true;
}

}  // namespace rigwell
