#pragma once

#include <QAction>
#include <QLatin1String>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace rigwell::testing {

// The menus show the editor's own actions, which the menu bar does not own,
// so they are found through what each menu shows.
inline QList<QAction*> menuItemsWithId(QMainWindow& window, const char* id) {
    QList<QAction*> found;
    for (QAction* entry : window.menuBar()->actions()) {
        if (!entry->menu()) continue;
        for (QAction* item : entry->menu()->actions())
            if (item->objectName() == QLatin1String(id)) found << item;
    }
    return found;
}

inline QAction* menuItemWithId(QMainWindow& window, const char* id) {
    const QList<QAction*> found = menuItemsWithId(window, id);
    return found.isEmpty() ? nullptr : found.front();
}

}  // namespace rigwell::testing
