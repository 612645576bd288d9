#include "views/widgets/AnimatedButton.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QSvgRenderer>
#include <algorithm>
#include <cmath>

#include "views/widgets/Theme.h"

namespace rigwell {

namespace {

const QColor kNone(0, 0, 0, 0);
const QColor kInnerRing(255, 255, 255, qRound(0.08 * 255));

// Geometry and looks of one kind of button.
struct KindStyle {
    ButtonLook rest;
    ButtonLook hover;
    ButtonLook current;
    int padX;
    int padY;
    int radius;
    int borderWidth;
    int minimumWidth;
    int fontPx;
    int fontWeight;
    double letterSpacingEm;
};

const KindStyle& styleFor(ButtonKind kind) {
    using namespace theme;
    static const ButtonLook plainRest{kNone, kNone, textDim, kNone};
    static const ButtonLook plainHover{panel2, border, text, kNone};
    static const KindStyle plain{plainRest, plainHover, plainRest, 12, 6, kRadiusSmall, 1, 0, kFontLabel, 400, 0};
    static const KindStyle tool{plainRest, plainHover, {accent, accent, white, kNone},
                                12, 6, kRadiusSmall, 1, 0, kFontLabel, 400, 0};
    static const KindStyle mode{{kNone, kNone, textDim, kNone},
                                {panel, kNone, text, kNone},
                                {accent, kNone, white, kInnerRing},
                                20, 8, kRadiusMenu, 0, 84, kFontLabel, kWeightSemibold, kLetterSpacingWide};
    static const KindStyle link{{kNone, kNone, white80, kNone},
                                {kNone, kNone, white, kNone},
                                {kNone, kNone, white80, kNone},
                                0, 0, 0, 0, 0, kFontSmall, 400, 0};
    switch (kind) {
        case ButtonKind::Plain: return plain;
        case ButtonKind::Tool: return tool;
        case ButtonKind::Mode: return mode;
        case ButtonKind::Link: return link;
    }
    return plain;
}

constexpr int kIconSize = 14;
constexpr int kIconGap = 8;
// The theme's line height: text boxes are 1.5 times the font size.
constexpr double kLineHeight = 1.5;

// Mixed as CSS transitions do, in premultiplied colour, so that fading in
// from "transparent" does not pass through grey.
QColor mix(const QColor& a, const QColor& b, qreal t) {
    const qreal alpha = a.alphaF() * (1 - t) + b.alphaF() * t;
    if (alpha <= 0) return kNone;
    const auto channel = [&](qreal ca, qreal cb) {
        return std::clamp((ca * a.alphaF() * (1 - t) + cb * b.alphaF() * t) / alpha, 0.0, 1.0);
    };
    return QColor::fromRgbF(static_cast<float>(channel(a.redF(), b.redF())),
                            static_cast<float>(channel(a.greenF(), b.greenF())),
                            static_cast<float>(channel(a.blueF(), b.blueF())), static_cast<float>(alpha));
}

ButtonLook mix(const ButtonLook& a, const ButtonLook& b, qreal t) {
    return {mix(a.background, b.background, t), mix(a.border, b.border, t), mix(a.text, b.text, t),
            mix(a.ring, b.ring, t)};
}

QFont fontFor(const KindStyle& style) {
    QFont font = theme::monoFont(style.fontPx, style.fontWeight);
    if (style.letterSpacingEm > 0) font.setLetterSpacing(QFont::AbsoluteSpacing, style.letterSpacingEm * style.fontPx);
    return font;
}

}  // namespace

AnimatedButton::AnimatedButton(ButtonKind kind, const QString& label, const QString& iconName, QWidget* parent)
    : QAbstractButton(parent), kind_(kind), font_(fontFor(styleFor(kind))) {
    setText(label);
    if (!iconName.isEmpty()) iconPath_ = QStringLiteral(":/icons/%1.svg").arg(iconName);
    setAttribute(Qt::WA_Hover, true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    shown_ = from_ = targetLook();
    shownOpacity_ = fromOpacity_ = targetOpacity();
    transition_.setStartValue(0.0);
    transition_.setEndValue(1.0);
    transition_.setDuration(theme::kHoverTransitionMs);
    transition_.setEasingCurve(theme::hoverCurve());
    connect(&transition_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const qreal t = value.toReal();
        if (t >= 1.0) {
            shown_ = targetLook();
            shownOpacity_ = targetOpacity();
        } else {
            shown_ = mix(from_, targetLook(), t);
            shownOpacity_ = fromOpacity_ + (targetOpacity() - fromOpacity_) * t;
        }
        update();
    });
}

void AnimatedButton::setCurrent(bool current) {
    if (current_ == current) return;
    current_ = current;
    startTransition();
}

void AnimatedButton::setHoverWhenDisabled(bool flag) {
    if (hoverWhenDisabled_ == flag) return;
    hoverWhenDisabled_ = flag;
    startTransition();
}

ButtonLook AnimatedButton::targetLook() const {
    const KindStyle& style = styleFor(kind_);
    if (current_ && (kind_ == ButtonKind::Tool || kind_ == ButtonKind::Mode)) return style.current;
    if (hovered_ && (isEnabled() || hoverWhenDisabled_)) return style.hover;
    return style.rest;
}

qreal AnimatedButton::targetOpacity() const { return isEnabled() ? 1.0 : theme::kDisabledOpacity; }

void AnimatedButton::setHovered(bool hovered) {
    if (hovered_ == hovered) return;
    hovered_ = hovered;
    startTransition();
}

void AnimatedButton::startTransition() {
    if (shown_ == targetLook() && qFuzzyCompare(shownOpacity_, targetOpacity())) {
        transition_.stop();
        return;
    }
    // Start from what is on screen now, also when a transition is under way.
    from_ = shown_;
    fromOpacity_ = shownOpacity_;
    transition_.stop();
    transition_.start();
}

bool AnimatedButton::event(QEvent* event) {
    // Enter and leave reach disabled widgets too, which "1st Key" relies on.
    switch (event->type()) {
        case QEvent::Enter:
        case QEvent::HoverEnter:
            setHovered(true);
            break;
        case QEvent::Leave:
        case QEvent::HoverLeave:
            setHovered(false);
            break;
        default:
            break;
    }
    return QAbstractButton::event(event);
}

void AnimatedButton::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange) startTransition();
    QAbstractButton::changeEvent(event);
}

QSize AnimatedButton::sizeHint() const {
    const KindStyle& style = styleFor(kind_);
    const QFontMetricsF metrics(font_);
    const bool hasIcon = !iconPath_.isEmpty();
    const bool hasText = !text().isEmpty();
    const qreal textWidth = hasText ? metrics.horizontalAdvance(text()) : 0;
    const qreal contentWidth = (hasIcon ? kIconSize : 0) + (hasIcon && hasText ? kIconGap : 0) + textWidth;
    const qreal contentHeight = std::max<qreal>(hasIcon ? kIconSize : 0, hasText ? style.fontPx * kLineHeight : 0);
    const int frame = 2 * style.borderWidth;
    const int width = static_cast<int>(std::ceil(frame + 2 * style.padX + contentWidth));
    const int height = static_cast<int>(std::ceil(frame + 2 * style.padY + contentHeight));
    return {std::max(width, style.minimumWidth), height};
}

QImage AnimatedButton::tintedIcon(const QColor& color) const {
    const qreal ratio = devicePixelRatioF();
    const int side = qRound(kIconSize * ratio);
    if (iconMask_.isNull() || iconMask_.width() != side) {
        iconMask_ = QImage(side, side, QImage::Format_ARGB32_Premultiplied);
        iconMask_.fill(Qt::transparent);
        QSvgRenderer renderer(iconPath_);
        QPainter painter(&iconMask_);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(0, 0, side, side));
    }
    // The drawing's own colour is ignored: its coverage takes the text colour.
    QImage tinted = iconMask_;
    QPainter painter(&tinted);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(tinted.rect(), color);
    painter.end();
    tinted.setDevicePixelRatio(ratio);
    return tinted;
}

void AnimatedButton::paintEvent(QPaintEvent*) {
    const KindStyle& style = styleFor(kind_);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(shownOpacity_);

    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = std::max(0.0, style.radius - 0.5);
    if (shown_.background.alpha() > 0 || (style.borderWidth > 0 && shown_.border.alpha() > 0)) {
        painter.setPen(style.borderWidth > 0 && shown_.border.alpha() > 0 ? QPen(shown_.border, style.borderWidth)
                                                                          : QPen(Qt::NoPen));
        painter.setBrush(shown_.background.alpha() > 0 ? QBrush(shown_.background) : QBrush(Qt::NoBrush));
        if (painter.pen().style() == Qt::NoPen) {
            painter.drawRoundedRect(QRectF(rect()), style.radius, style.radius);
        } else {
            painter.drawRoundedRect(box, radius, radius);
        }
    }
    if (shown_.ring.alpha() > 0) {
        painter.setPen(QPen(shown_.ring, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box, radius, radius);
    }

    const QFontMetricsF metrics(font_);
    const bool hasIcon = !iconPath_.isEmpty();
    const qreal textWidth = text().isEmpty() ? 0 : metrics.horizontalAdvance(text());
    const qreal contentWidth = (hasIcon ? kIconSize : 0) + (hasIcon && textWidth > 0 ? kIconGap : 0) + textWidth;
    qreal x = (width() - contentWidth) / 2.0;
    if (hasIcon) {
        painter.drawImage(QPointF(x, (height() - kIconSize) / 2.0), tintedIcon(shown_.text));
        x += kIconSize + (textWidth > 0 ? kIconGap : 0);
    }
    if (textWidth > 0) {
        painter.setPen(shown_.text);
        painter.setFont(font_);
        painter.drawText(QRectF(x, 0, textWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    }
}

}  // namespace rigwell
