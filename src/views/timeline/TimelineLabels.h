#pragma once

#include <QFont>
#include <QHash>
#include <QStaticText>
#include <QString>

namespace rigwell {

// Bone names laid out once and kept from one drawing of the strip to the
// next: shaping the names is most of a redraw's text cost, and the names
// rarely change between frames. Names not drawn in a drawing are dropped.
class TimelineLabels {
public:
    explicit TimelineLabels(QFont font);

    const QFont& font() const { return font_; }
    // Distance from a label's top to its baseline.
    qreal ascent() const { return ascent_; }
    const QStaticText& layout(const QString& text);
    // Ends one drawing: forgets names it did not draw.
    void sweep();

private:
    struct Entry {
        QStaticText text;
        bool used = true;
    };
    QFont font_;
    qreal ascent_ = 0;
    QHash<QString, Entry> entries_;
};

}  // namespace rigwell
