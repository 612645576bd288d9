#pragma once

#include <QDialog>

#include "model/Keyframes.h"

namespace rigwell {

class CurveCanvas;

// Custom ease of a key: the Bezier's two handles dragged on a unit square
// (x kept within 0 … 1, y free within the view), with a dot moving along a
// track by the curve, as the runtime will play it.
class CurveEditorDialog : public QDialog {
    Q_OBJECT
public:
    explicit CurveEditorDialog(const KeyCurve& start, QWidget* parent = nullptr);

    KeyCurve curve() const;
    CurveCanvas* canvas() const { return canvas_; }

private:
    CurveCanvas* canvas_ = nullptr;
};

// The square with the curve, its handles and the motion preview.
class CurveCanvas : public QWidget {
    Q_OBJECT
public:
    explicit CurveCanvas(const KeyCurve& start, QWidget* parent = nullptr);

    KeyCurve curve() const { return curve_; }
    QSize sizeHint() const override { return {300, 320}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    QRectF square() const;
    QPointF toScreen(double x, double y) const;
    QPointF toCurve(QPointF screen) const;

    KeyCurve curve_;
    int dragged_ = -1;  // 0: first handle, 1: second
    double preview_ = 0;  // linear progress of the moving dot
};

}  // namespace rigwell
