/*
 * Keeps the recent project paths as one string list in QSettings, which each call reads or writes
 * afresh, with no copy in memory.
 */
#include "app/RecentFiles.h"

#include <QSettings>

namespace rigwell {

namespace {

const QString kKey = QStringLiteral("recentFiles");

void store(const QStringList& paths) { QSettings().setValue(kKey, paths); }

}  // namespace

QStringList RecentFiles::list() {
    QStringList paths = QSettings().value(kKey).toStringList();
    // Empty entries go before the cut to kLimit, so they do not take up a place.
    paths.removeAll(QString());
    return paths.mid(0, kLimit);
}

void RecentFiles::add(const QString& path) {
    if (path.isEmpty()) return;
    QStringList paths = list();
    paths.removeAll(path);
    paths.prepend(path);
    store(paths.mid(0, kLimit));
}

void RecentFiles::remove(const QString& path) {
    QStringList paths = list();
    if (paths.removeAll(path) > 0) store(paths);
}

void RecentFiles::clear() { store({}); }

}  // namespace rigwell
