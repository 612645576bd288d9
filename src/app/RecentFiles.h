#pragma once

#include <QStringList>

namespace rigwell {

// The projects opened or saved last, newest first, kept in the user's
// settings (QSettings) from one run to the next.
class RecentFiles {
public:
    static constexpr int kLimit = 10;

    static QStringList list();
    // Puts the path first, once, and keeps at most kLimit.
    static void add(const QString& path);
    static void remove(const QString& path);
    static void clear();
};

}  // namespace rigwell
