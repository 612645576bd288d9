/*
 * Keeps a hover amount between 0 and 1 for one widget. setOn animates it from its present value
 * and jumpTo sets it at once; either way the widget is asked to repaint and reads the amount when
 * it does.
 */
#include "views/widgets/PanelHoverFade.h"

#include <QWidget>
#include <algorithm>

#include "views/widgets/Theme.h"

namespace rigwell {

PanelHoverFade::PanelHoverFade(QWidget* widget) : QObject(widget), widget_(widget) {
    animation_.setDuration(theme::kHoverTransitionMs);
    animation_.setEasingCurve(theme::hoverCurve());
    connect(&animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        amount_ = value.toReal();
        widget_->update();
    });
}

void PanelHoverFade::setOn(bool on) {
    // A repeated call with the same state must not restart a fade that is already running.
    if (on == on_) return;
    on_ = on;
    animation_.stop();
    // Starting from the present amount keeps a reversal smooth: left at 0.6, the fade runs from
    // 0.6 down to 0.
    animation_.setStartValue(amount_);
    animation_.setEndValue(on ? 1.0 : 0.0);
    animation_.start();
}

void PanelHoverFade::jumpTo(bool on) {
    // A fade still running would overwrite the amount set below with its next value.
    animation_.stop();
    on_ = on;
    amount_ = on ? 1.0 : 0.0;
    widget_->update();
}

QColor mixColor(const QColor& from, const QColor& to, qreal t) {
    t = std::clamp<qreal>(t, 0, 1);
    const qreal alpha = from.alphaF() * (1 - t) + to.alphaF() * t;
    if (alpha <= 0) return QColor(0, 0, 0, 0);
    const auto channel = [&](qreal a, qreal b) {
        return std::clamp((a * from.alphaF() * (1 - t) + b * to.alphaF() * t) / alpha, 0.0, 1.0);
    };
    return QColor::fromRgbF(static_cast<float>(channel(from.redF(), to.redF())),
                            static_cast<float>(channel(from.greenF(), to.greenF())),
                            static_cast<float>(channel(from.blueF(), to.blueF())), static_cast<float>(alpha));
}

}  // namespace rigwell
