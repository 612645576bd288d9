/*
 * Draws a button whose colours and opacity fade between states instead of jumping. The hover,
 * current and enabled states together decide a target look. A change of state runs
 * startTransition(), which remembers what is on screen and restarts the fade; each step of the
 * fade then sets the shown values that paintEvent() uses. Sizing and painting read the same style
 * table and add up the icon, gap and label in the same way, so they must be changed together.
 */
#include "views/widgets/AnimatedButton.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "views/widgets/ColorMix.h"
#include "views/widgets/HoverFade.h"
#include "views/widgets/Theme.h"

namespace rigwell {

namespace {

// Zero alpha marks a part as absent: paintEvent() skips a background, border or ring that has it.
const QColor kNone(0, 0, 0, 0);
// The alpha is 0.08 * 255 = 20.4, rounded to 20.
const QColor kInnerRing(255, 255, 255, qRound(0.08 * 255));

// Geometry and looks of one kind of button.
struct KindStyle {
    ButtonLook rest;
    ButtonLook hover;
    // Reached only for Tool and Mode buttons; targetLook() does not pick it for the other kinds.
    ButtonLook current;
    int padX;
    int padY;
    int radius;
    int borderWidth;
    // A lower limit for the whole width, border and padding included; 0 sets none.
    int minimumWidth;
    int fontPx;
    int fontWeight;
    double letterSpacingEm;
};

// The styles are static locals, built on the first call and kept until the program ends, so
// callers may hold the reference. Each look lists background, border, text and ring, in that
// order.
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
    // Reached only by a value outside the enum, since each listed kind returns above.
    return plain;
}

constexpr int kIconSize = 14;
constexpr int kIconGap = 8;
// The theme's line height: text boxes are 1.5 times the font size.
constexpr double kLineHeight = 1.5;

// Blends the four colours separately, so one part can fade in while another stays as it is.
ButtonLook mix(const ButtonLook& a, const ButtonLook& b, qreal t) {
    return {mixColor(a.background, b.background, t), mixColor(a.border, b.border, t), mixColor(a.text, b.text, t),
            mixColor(a.ring, b.ring, t)};
}

QFont fontFor(const KindStyle& style) {
    QFont font = theme::monoFont(style.fontPx, style.fontWeight);
    // Qt takes absolute spacing in pixels, so the em value is scaled by the font size: 0.05 em at
    // 12 px would be 0.6 px.
    if (style.letterSpacingEm > 0) font.setLetterSpacing(QFont::AbsoluteSpacing, style.letterSpacingEm * style.fontPx);
    return font;
}

}  // namespace

AnimatedButton::AnimatedButton(ButtonKind kind, const QString& label, const QString& iconName, QWidget* parent)
    : QAbstractButton(parent), kind_(kind), font_(fontFor(styleFor(kind))), fade_(new HoverFade(this)) {
    setText(label);
    icon_ = LineIcon(iconName);
    setAttribute(Qt::WA_Hover, true);
    // A fixed policy makes layouts use sizeHint() as it is, so the button changes size only when
    // the hint does.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    // Shown and starting values begin at the target, so a new button appears in its final look
    // without a fade.
    shown_ = from_ = targetLook();
    shownOpacity_ = fromOpacity_ = targetOpacity();
    // The target is worked out again at each step, not stored. At the end it is taken as it is, so
    // no blending error remains. Halfway from opacity 1.0 to 0.5 the shown value is 1.0 + (0.5 -
    // 1.0) * 0.5 = 0.75.
    connect(fade_, &HoverFade::moved, this, [this](qreal t) {
        if (t >= 1.0) {
            shown_ = targetLook();
            shownOpacity_ = targetOpacity();
        } else {
            shown_ = mix(from_, targetLook(), t);
            shownOpacity_ = fromOpacity_ + (targetOpacity() - fromOpacity_) * t;
        }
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

// Current wins over hover, and hover over rest. A disabled button shows hover only when
// hoverWhenDisabled_ is set. For Plain and Link the current flag changes nothing, so they still
// react to the pointer.
ButtonLook AnimatedButton::targetLook() const {
    const KindStyle& style = styleFor(kind_);
    if (current_ && (kind_ == ButtonKind::Tool || kind_ == ButtonKind::Mode)) return style.current;
    if (hovered_ && (isEnabled() || hoverWhenDisabled_)) return style.hover;
    return style.rest;
}

qreal AnimatedButton::targetOpacity() const { return isEnabled() ? 1.0 : theme::kDisabledOpacity; }

// One entry of the pointer can bring both Enter and HoverEnter; the check lets only the first of
// them start a fade.
void AnimatedButton::setHovered(bool hovered) {
    if (hovered_ == hovered) return;
    hovered_ = hovered;
    startTransition();
}

void AnimatedButton::startTransition() {
    // The state may change without changing the look, as when hoverWhenDisabled_ is set while the
    // pointer is elsewhere. Stopping also ends a fade whose target has gone back to what is on
    // screen.
    if (shown_ == targetLook() && qFuzzyCompare(shownOpacity_, targetOpacity())) {
        fade_->stop();
        return;
    }
    // Start from what is on screen now, also when a transition is under way.
    from_ = shown_;
    fromOpacity_ = shownOpacity_;
    fade_->restart();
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
    // The event goes on to the base class in every case, so normal button handling is kept.
    return QAbstractButton::event(event);
}

void AnimatedButton::changeEvent(QEvent* event) {
    // Qt sends this after the enabled flag has changed, so the target already reflects the new
    // state.
    if (event->type() == QEvent::EnabledChange) startTransition();
    QAbstractButton::changeEvent(event);
}

void AnimatedButton::setLabelShown(bool shown) {
    // An icon-less button always keeps its label.
    if (icon_.isNull() || labelShown_ == shown) return;
    labelShown_ = shown;
    // The size hint depends on the label, so the layout has to ask for it again; the repaint is
    // requested separately because the size may end up the same.
    updateGeometry();
    update();
}

QSize AnimatedButton::sizeHint() const { return sizeFor(shownLabel()); }

QSize AnimatedButton::labelledSizeHint() const { return sizeFor(text()); }

// An empty label leaves the text and the gap out of the sum. Without an icon the full label size
// is returned, since such a button never hides its label.
QSize AnimatedButton::iconOnlySizeHint() const { return icon_.isNull() ? sizeFor(text()) : sizeFor({}); }

// A Tool button with an icon and a label 40 px wide has 14 + 8 + 40 = 62 px of content; two 12 px
// pads and two 1 px borders make it 88. A Mode button with a 30 px label and no icon comes to 70
// and is widened to its minimum of 84.
QSize AnimatedButton::sizeFor(const QString& label) const {
    const KindStyle& style = styleFor(kind_);
    const QFontMetricsF metrics(font_);
    const bool hasIcon = !icon_.isNull();
    const bool hasText = !label.isEmpty();
    const qreal textWidth = hasText ? metrics.horizontalAdvance(label) : 0;
    const qreal contentWidth = (hasIcon ? kIconSize : 0) + (hasIcon && hasText ? kIconGap : 0) + textWidth;
    // The taller of icon and text line sets the height, so hiding the label can also make the
    // button lower.
    const qreal contentHeight = std::max<qreal>(hasIcon ? kIconSize : 0, hasText ? style.fontPx * kLineHeight : 0);
    const int frame = 2 * style.borderWidth;
    const int width = static_cast<int>(std::ceil(frame + 2 * style.padX + contentWidth));
    const int height = static_cast<int>(std::ceil(frame + 2 * style.padY + contentHeight));
    return {std::max(width, style.minimumWidth), height};
}

void AnimatedButton::paintEvent(QPaintEvent*) {
    const KindStyle& style = styleFor(kind_);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(shownOpacity_);

    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // The outline runs half a pixel inside the edge, so its radius shrinks by the same half; the
    // lower limit keeps a radius of 0 from turning negative.
    const qreal radius = std::max(0.0, style.radius - 0.5);
    if (shown_.background.alpha() > 0 || (style.borderWidth > 0 && shown_.border.alpha() > 0)) {
        painter.setPen(style.borderWidth > 0 && shown_.border.alpha() > 0 ? QPen(shown_.border, style.borderWidth)
                                                                          : QPen(Qt::NoPen));
        painter.setBrush(shown_.background.alpha() > 0 ? QBrush(shown_.background) : QBrush(Qt::NoBrush));
        // Without a border there is no pen to centre on the pixels, so the fill takes the full
        // rectangle and radius.
        if (painter.pen().style() == Qt::NoPen) {
            painter.drawRoundedRect(QRectF(rect()), style.radius, style.radius);
        } else {
            painter.drawRoundedRect(box, radius, radius);
        }
    }
    // The ring has its own 1 px pen and goes over the fill, so it shows even on a kind whose
    // border width is 0.
    if (shown_.ring.alpha() > 0) {
        painter.setPen(QPen(shown_.ring, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box, radius, radius);
    }

    const QFontMetricsF metrics(font_);
    const bool hasIcon = !icon_.isNull();
    const QString label = shownLabel();
    const qreal textWidth = label.isEmpty() ? 0 : metrics.horizontalAdvance(label);
    const qreal contentWidth = (hasIcon ? kIconSize : 0) + (hasIcon && textWidth > 0 ? kIconGap : 0) + textWidth;
    // Centring shares out spare width evenly. At 88 px wide with 62 px of content, x is 13, which
    // is the border plus the padding; a button widened to its minimum gets more on both sides.
    qreal x = (width() - contentWidth) / 2.0;
    if (hasIcon) {
        icon_.draw(painter, QRectF(x, (height() - kIconSize) / 2.0, kIconSize, kIconSize), shown_.text);
        x += kIconSize + (textWidth > 0 ? kIconGap : 0);
    }
    if (textWidth > 0) {
        painter.setPen(shown_.text);
        painter.setFont(font_);
        // The extra unit of width leaves room for rounding, so that the last glyph is not cut off.
        painter.drawText(QRectF(x, 0, textWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, label);
    }
}

}  // namespace rigwell
