/*
 * Caches laid-out texts by their string. layout() finds or builds an entry and marks it used;
 * sweep() erases unmarked entries and clears the marks.
 */
#include "views/timeline/TimelineLabels.h"

#include <QFontMetricsF>
#include <QTransform>
#include <utility>

namespace rigwell {

TimelineLabels::TimelineLabels(QFont font) : font_(std::move(font)), ascent_(QFontMetricsF(font_).ascent()) {}

// The reference points into the hash, so use it before the next call, which may insert and move
// entries.
const QStaticText& TimelineLabels::layout(const QString& text) {
    auto it = entries_.find(text);
    if (it == entries_.end()) {
        Entry entry;
        entry.text.setText(text);
        entry.text.setTextFormat(Qt::PlainText);
        entry.text.setPerformanceHint(QStaticText::AggressiveCaching);
        entry.text.prepare(QTransform(), font_);
        it = entries_.insert(text, std::move(entry));
    }
    it->used = true;
    return it->text;
}

void TimelineLabels::sweep() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (!it->used) {
            it = entries_.erase(it);
        } else {
            // An entry not asked for again goes at the following sweep.
            it->used = false;
            ++it;
        }
    }
}

}  // namespace rigwell
