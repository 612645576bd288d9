#pragma once

#include <QObject>
#include <QVariantAnimation>

class QWidget;

namespace rigwell {

// The editor's one hover animation: a 0..1 amount that moves over the
// theme's hover transition (150 ms on its curve) instead of jumping. The
// widget repaints as it moves and mixes its looks by it (mixColor).
//
// Two-look widgets follow setOn. Widgets with more looks (current, hovered,
// disabled) call restart whenever their target look changes and mix from
// the look on screen at that moment towards the new one.
class HoverFade : public QObject {
    Q_OBJECT
public:
    explicit HoverFade(QWidget* widget);

    void setOn(bool on);     // moves towards 1 or 0 from where it is now
    void jumpTo(bool on);    // no transition (the first look of a new widget)
    bool isOn() const { return on_; }
    qreal amount() const { return amount_; }

    void restart();          // runs from 0 to 1 again
    void stop();             // stays where it is

signals:
    void moved(qreal amount);

private:
    void run(qreal from, qreal to);

    QWidget* widget_;
    QVariantAnimation animation_;
    qreal amount_ = 0;
    bool on_ = false;
};

}  // namespace rigwell
