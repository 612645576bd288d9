/*
 * Draws a button that blends between three looks: off, off under the pointer, and on. setOn and
 * the hover events change a flag and start a transition; each step of the fade mixes from_ with
 * the current target and hands the result to applyLook, which stores it in shown_ and updates the
 * glow. Painting reads shown_ alone, so the border, fill and text on screen match the last step
 * applied.
 */
#include "views/panels/AttachmentSectionSwitch.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QtMath>

#include "views/widgets/ColorMix.h"
#include "views/widgets/HoverFade.h"
#include "views/widgets/PanelText.h"
#include "views/widgets/Theme.h"

namespace rigwell {

namespace {

constexpr int kMinWidth = 88;
constexpr int kPadX = 12;
constexpr int kPadY = 4;

const QString kOffLabel = QStringLiteral("Canvas Drag");
const QString kOnLabel = QStringLiteral("Drag On");

using Look = AttachmentSectionSwitch::Look;

const Look& offLook() {
    // The ring has alpha 0, so paintEvent skips it until a transition towards the on look raises
    // the alpha.
    static const Look look{theme::panel, theme::border, theme::textDim, QColor(255, 255, 255, 0),
                           QColor(0, 0, 0, 26), 3, 1};
    return look;
}

const Look& offHoverLook() {
    static const Look look{theme::panel, theme::accent60, theme::text, QColor(255, 255, 255, 0),
                           QColor(0, 0, 0, 26), 3, 1};
    return look;
}

const Look& onLook() {
    // The fractions become 8-bit alphas: 0.12 * 255 rounds to 31 and 0.35 * 255 to 89.
    static const Look look{theme::accent, theme::accent, theme::white, QColor(255, 255, 255, qRound(0.12 * 255)),
                           QColor(0x7c, 0x3a, 0xed, qRound(0.35 * 255)), 14, 0};
    return look;
}

// Blends each part linearly: halfway from off to on, the blur is 3 + (14 - 3) * 0.5 = 8.5 and the
// offset 0.5.
Look mix(const Look& a, const Look& b, qreal t) {
    return {mixColor(a.background, b.background, t),
            mixColor(a.border, b.border, t),
            mixColor(a.text, b.text, t),
            mixColor(a.ring, b.ring, t),
            mixColor(a.glow, b.glow, t),
            a.glowBlur + (b.glowBlur - a.glowBlur) * t,
            a.glowOffsetY + (b.glowOffsetY - a.glowOffsetY) * t};
}

}  // namespace

AttachmentSectionSwitch::AttachmentSectionSwitch(QWidget* parent)
    : QAbstractButton(parent), fade_(new HoverFade(this)), glow_(new QGraphicsDropShadowEffect(this)) {
    setFont(panelFont(theme::kFontSmall, theme::kWeightBold, theme::kLetterSpacingWide, true));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setText(kOffLabel);
    setToolTip(QStringLiteral("Enable canvas drag for this attachment"));
    setGraphicsEffect(glow_);
    // The target is looked up again at each step, while from_ stays as startTransition left it.
    connect(fade_, &HoverFade::moved, this, [this](qreal t) { applyLook(mix(from_, targetLook(), t)); });
    // Fills shown_ without a fade, so the first paint and the first transition have a look to
    // start from.
    applyLook(targetLook());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

Look AttachmentSectionSwitch::targetLook() const {
    if (on_) return onLook();
    return hovered_ ? offHoverLook() : offLook();
}

// Setting the same state again returns early and so does not restart a running fade.
void AttachmentSectionSwitch::setOn(bool on) {
    if (on == on_) return;
    on_ = on;
    setText(on ? kOnLabel : kOffLabel);
    setToolTip(on ? QStringLiteral("Disable canvas drag for this attachment")
                  : QStringLiteral("Enable canvas drag for this attachment"));
    updateGeometry();
    startTransition();
}

void AttachmentSectionSwitch::startTransition() {
    // Starts from what is on screen, not from the previous target, so a change in the middle of a
    // fade does not jump.
    from_ = shown_;
    fade_->restart();
}

void AttachmentSectionSwitch::applyLook(const Look& look) {
    shown_ = look;
    glow_->setColor(look.glow);
    glow_->setBlurRadius(look.glowBlur);
    glow_->setOffset(0, look.glowOffsetY);
    update();
}

QSize AttachmentSectionSwitch::sizeHint() const {
    const QFontMetrics metrics(font());
    // Measures both labels and takes the wider one, so toggling keeps the width.
    const int textWidth = qMax(metrics.horizontalAdvance(kOffLabel.toUpper()), metrics.horizontalAdvance(kOnLabel.toUpper()));
    const int line = qCeil(theme::kFontSmall * 1.5);
    // The extra 2 leaves one pixel of border on each side.
    return {qMax(kMinWidth, textWidth + 2 * kPadX + 2), line + 2 * kPadY + 2};
}

bool AttachmentSectionSwitch::event(QEvent* event) {
    if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
        const bool hovered = event->type() == QEvent::Enter;
        if (hovered != hovered_) {
            hovered_ = hovered;
            startTransition();
        }
    }
    return QAbstractButton::event(event);
}

void AttachmentSectionSwitch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards, the 1 px pen covers whole pixels instead of blurring over two.
    const QRectF outer = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(shown_.border, 1));
    painter.setBrush(shown_.background);
    painter.drawRoundedRect(outer, theme::kRadiusMenu, theme::kRadiusMenu);
    if (shown_.ring.alpha() > 0) {
        painter.setPen(QPen(shown_.ring, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(outer.adjusted(1, 1, -1, -1), theme::kRadiusMenu - 1, theme::kRadiusMenu - 1);
    }
    painter.setFont(font());
    painter.setPen(shown_.text);
    painter.drawText(rect(), Qt::AlignCenter, text());
}

}  // namespace rigwell
