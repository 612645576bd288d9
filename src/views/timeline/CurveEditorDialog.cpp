/*
 * Lets the user shape a Bezier ease by dragging two handles, with a looping dot that previews the
 * motion. The dialog supplies the buttons and hands out the canvas's curve; the canvas keeps its
 * own copy and edits it in place. Drawing and hit-testing share one mapping between curve and
 * screen, so a handle is grabbed where it is painted. Cancel doesn't restore the starting curve,
 * so read the result only after acceptance.
 */
#include "views/timeline/CurveEditorDialog.h"

#include <QDialogButtonBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "model/KeySampler.h"
#include "views/widgets/Theme.h"

namespace rigwell {

namespace {

constexpr double kHandleRadius = 6;
constexpr int kPreviewStepMs = 16;
constexpr double kPreviewSeconds = 1.2;

}  // namespace

CurveEditorDialog::CurveEditorDialog(const KeyCurve& start, QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("Custom Ease"));
    auto* layout = new QVBoxLayout(this);
    canvas_ = new CurveCanvas(start, this);
    layout->addWidget(canvas_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

KeyCurve CurveEditorDialog::curve() const { return canvas_->curve(); }

CurveCanvas::CurveCanvas(const KeyCurve& start, QWidget* parent) : QWidget(parent) {
    // Linear and stepped start from the straight Bezier.
    curve_ = start.kind == KeyCurve::Kind::Bezier ? start : KeyCurve::bezier(1.0 / 3, 1.0 / 3, 2.0 / 3, 2.0 / 3);
    setMinimumSize(240, 260);
    startTimer(kPreviewStepMs);
}

QRectF CurveCanvas::square() const {
    // Room above and below the unit square for overshooting handles, and a
    // strip at the bottom for the moving dot.
    const double side = std::min(width() - 40.0, (height() - 40.0) / 1.6);
    // At the minimum 240 by 260, side is min(200, 137.5) = 137.5, so the square starts at x 51.25
    // and y 61.25, with 0.3 of a side free above it.
    return {(width() - side) / 2, 20 + side * 0.3, side, side};
}

QPointF CurveCanvas::toScreen(double x, double y) const {
    const QRectF s = square();
    // Curve y grows upwards and screen y downwards, so y is measured from the bottom edge.
    return {s.left() + x * s.width(), s.bottom() - y * s.height()};
}

QPointF CurveCanvas::toCurve(QPointF screen) const {
    const QRectF s = square();
    return {(screen.x() - s.left()) / s.width(), (s.bottom() - screen.y()) / s.height()};
}

void CurveCanvas::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), theme::panel);
    const QRectF s = square();
    p.setPen(QPen(theme::border, 1));
    p.drawRect(s);

    // The curve as the runtime plays it: the sampled progress at many points.
    QPainterPath path(toScreen(0, 0));
    for (int i = 1; i <= 100; ++i) {
        const double t = i / 100.0;
        path.lineTo(toScreen(t, easedProgress(curve_, t)));
    }
    p.setPen(QPen(theme::accent, 2));
    p.drawPath(path);

    const QPointF h1 = toScreen(curve_.x1, curve_.y1);
    const QPointF h2 = toScreen(curve_.x2, curve_.y2);
    p.setPen(QPen(theme::textDim, 1));
    p.drawLine(toScreen(0, 0), h1);
    p.drawLine(toScreen(1, 1), h2);
    p.setBrush(theme::accent2);
    p.setPen(Qt::NoPen);
    p.drawEllipse(h1, kHandleRadius, kHandleRadius);
    p.drawEllipse(h2, kHandleRadius, kHandleRadius);

    // The motion preview: a dot crossing the track by the eased progress.
    const double y = height() - 14.0;
    p.setPen(QPen(theme::border, 2));
    p.drawLine(QPointF(s.left(), y), QPointF(s.right(), y));
    p.setPen(Qt::NoPen);
    p.setBrush(theme::white);
    // preview_ runs past 1 during the rest, so it is capped to hold the dot at the end.
    p.drawEllipse(QPointF(s.left() + easedProgress(curve_, std::min(preview_, 1.0)) * s.width(), y), 5, 5);
}

void CurveCanvas::mousePressEvent(QMouseEvent* event) {
    const QPointF at = event->position();
    const double d1 = QLineF(at, toScreen(curve_.x1, curve_.y1)).length();
    const double d2 = QLineF(at, toScreen(curve_.x2, curve_.y2)).length();
    // Picks the nearer handle within 12 pixels, twice the drawn radius. A tie goes to the first,
    // and -1 means no drag.
    dragged_ = std::min(d1, d2) > kHandleRadius * 2 ? -1 : (d1 <= d2 ? 0 : 1);
}

void CurveCanvas::mouseMoveEvent(QMouseEvent* event) {
    if (dragged_ < 0) return;
    const QPointF c = toCurve(event->position());
    // Keeping x in 0..1 stops the curve from turning back in time, so each moment has one progress
    // value. y may pass either end by half, for overshoot.
    const double x = std::clamp(c.x(), 0.0, 1.0);
    const double y = std::clamp(c.y(), -0.5, 1.5);
    (dragged_ == 0 ? curve_.x1 : curve_.x2) = x;
    (dragged_ == 0 ? curve_.y1 : curve_.y2) = y;
    update();
}

void CurveCanvas::mouseReleaseEvent(QMouseEvent*) { dragged_ = -1; }

void CurveCanvas::timerEvent(QTimerEvent*) {
    // Runs the motion, then rests at the end for a moment before the next run.
    preview_ += kPreviewStepMs / 1000.0 / kPreviewSeconds;
    // Each tick adds 0.016 / 1.2, so at the timer's pace a run takes 1.2 s and the rest, from 1 to
    // 1.4, about 0.48 s.
    if (preview_ > 1.4) preview_ = 0;
    update();
}

}  // namespace rigwell
