#pragma once

#include <QColor>
#include <QObject>
#include <QVariantAnimation>

class QWidget;

namespace rigwell {

// A 0..1 amount that moves over the theme's hover transition (150 ms on its
// curve) instead of jumping; the widget repaints as it moves and mixes its
// two looks by it.
class PanelHoverFade : public QObject {
    Q_OBJECT
public:
    explicit PanelHoverFade(QWidget* widget);

    void setOn(bool on);     // moves towards 1 or 0 from where it is now
    void jumpTo(bool on);    // no transition (the first look of a new widget)
    bool isOn() const { return on_; }
    qreal amount() const { return amount_; }

private:
    QWidget* widget_;
    QVariantAnimation animation_;
    qreal amount_ = 0;
    bool on_ = false;
};

// Mixed in premultiplied colour, so fading from transparent passes through
// no grey.
QColor mixColor(const QColor& from, const QColor& to, qreal t);

}  // namespace rigwell
