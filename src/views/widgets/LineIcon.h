#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>

class QPainter;

namespace rigwell {

// The editor's one way to draw an icon: a line drawing on a 24-unit grid,
// kept as an SVG resource (:/icons/<name>.svg) and scaled to the box. The
// drawing's own colours are ignored: its coverage takes the colour asked for,
// so one drawing serves every look of a button.
class LineIcon {
public:
    explicit LineIcon(const QString& name = {});

    bool isNull() const { return path_.isEmpty(); }
    void draw(QPainter& painter, const QRectF& box, const QColor& colour) const;

private:
    QString path_;
    mutable QImage mask_;  // the icon's shape, rendered once per pixel size
};

}  // namespace rigwell
