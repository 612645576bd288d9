/*
 * Runs one animation whose values become the amount, go out through moved and ask the widget to
 * repaint. setOn and restart start it through run, while jumpTo sets the amount directly.
 */
#include "views/widgets/HoverFade.h"

#include <QWidget>

#include "views/widgets/Theme.h"

namespace rigwell {

HoverFade::HoverFade(QWidget* widget) : QObject(widget), widget_(widget) {
    animation_.setDuration(theme::kHoverTransitionMs);
    animation_.setEasingCurve(theme::hoverCurve());
    connect(&animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        // Stored before moved is emitted, so a slot that calls amount() reads the new value.
        amount_ = value.toReal();
        emit moved(amount_);
        widget_->update();
    });
}

void HoverFade::setOn(bool on) {
    if (on == on_) return;
    on_ = on;
    // Turned back at 0.4, the amount falls from 0.4 without a jump.
    run(amount_, on ? 1.0 : 0.0);
}

void HoverFade::jumpTo(bool on) {
    animation_.stop();
    on_ = on;
    amount_ = on ? 1.0 : 0.0;
    widget_->update();
}

void HoverFade::restart() {
    on_ = true;
    run(0.0, 1.0);
}

void HoverFade::stop() { animation_.stop(); }

void HoverFade::run(qreal from, qreal to) {
    animation_.stop();
    animation_.setStartValue(from);
    animation_.setEndValue(to);
    animation_.start();
}

}  // namespace rigwell
