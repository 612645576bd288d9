#pragma once

#include <QImage>
#include <QLabel>
#include <QRect>
#include <QWidget>

namespace rigwell::testing {

// The smallest rectangle inside `area` holding every pixel that differs from
// the pixel at the area's top-left corner (taken as the background).
inline QRect inkBounds(const QImage& image, const QRect& area) {
    const QRgb background = image.pixel(area.topLeft());
    QRect ink;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (image.pixel(x, y) != background) ink |= QRect(x, y, 1, 1);
        }
    }
    return ink;
}

// Where a label's text is drawn, relative to the label's own top-left.
inline QRect labelInk(QWidget* root, const QLabel* label) {
    const QImage shot = root->grab().toImage();
    const QRect area(label->mapTo(root, QPoint(0, 0)), label->size());
    return inkBounds(shot, area).translated(-area.topLeft());
}

// The visible label of `root` that shows exactly `text`.
inline QLabel* labelShowing(QWidget* root, const QString& text) {
    for (QLabel* label : root->findChildren<QLabel*>()) {
        if (label->isVisibleTo(root) && label->text() == text) return label;
    }
    return nullptr;
}

}  // namespace rigwell::testing
