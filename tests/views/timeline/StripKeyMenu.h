#pragma once

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPoint>
#include <QString>

#include "views/timeline/TimelineStrip.h"

namespace rigwell::testing {

// Opens the strip's key menu at `at` and chooses `item`, the menu hidden
// again either way; false when no menu opened or it has no such item.
inline bool chooseFromKeyMenu(TimelineStrip& strip, QPoint at, const QString& item) {
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at, strip.mapToGlobal(at));
    QApplication::sendEvent(&strip, &menu);
    QMenu* shown = strip.keyMenu();
    if (!shown || !shown->isVisible()) return false;
    for (QAction* action : shown->actions()) {
        if (action->text() != item) continue;
        shown->hide();
        action->trigger();
        return true;
    }
    shown->hide();
    return false;
}

}  // namespace rigwell::testing
