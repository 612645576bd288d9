#pragma once

#include <QWidget>
#include <cstdint>
#include <optional>
#include <set>
#include <vector>

#include "model/CurveEditing.h"
#include "model/Store.h"
#include "views/timeline/GraphCurves.h"

class QMenu;
class QToolButton;

namespace rigwell {

struct Stores;

// The graph editor: the selected bones' numeric tracks (and their slots'),
// one curve per number over time, drawn as the runtime reads them. A list
// of the curves on the left (a click hides or shows one), a frame ruler on
// top (a press there scrubs), the plot under it.
//
// In the plot a press on a key point picks it (Shift or Ctrl adds or drops
// it) and dragging moves the picked points in time and value; the picked
// points show their Bezier handles, which drag on their own; a press on
// empty space draws a band that picks the points inside; the picked points'
// keys become the editor's picked keys (Delete, Copy, Paste). Each drag is one
// undo step. The wheel zooms round the pointer (Ctrl: time only, Shift:
// values only), the middle button pans, F shows every curve whole, and the
// right button opens the eases for the picked points.
class GraphEditor : public QWidget {
    Q_OBJECT
public:
    static constexpr double kListWidth = 150;
    static constexpr double kRulerHeight = 20;
    static constexpr double kPointRadius = 4;
    static constexpr double kHitRadius = 7;

    explicit GraphEditor(Stores& stores, QWidget* parent = nullptr);

    // The curves of the selected bones, and those not hidden.
    const std::vector<GraphCurve>& curves() const { return curves_; }
    std::vector<GraphCurve> shownCurves() const;
    void setCurveHidden(const GraphCurve& curve, bool hidden);

    const GraphView& view() const { return view_; }
    void setView(const GraphView& view);
    // Zooms and scrolls so that every shown curve fits the plot.
    void frameAll();

    const CurvePoints& selectedPoints() const { return selected_; }
    void setSelectedPoints(CurvePoints points);

    // Where a point or a handle is drawn, in the widget's pixels.
    std::optional<QPointF> pointPosition(const CurvePoint& point) const;
    std::optional<QPointF> handleScreenPosition(const CurveHandle& handle) const;
    // The handles shown now (those of the picked points).
    std::vector<CurveHandle> shownHandles() const;

    // The button under the curve list that frames all.
    QToolButton* frameAllButton() const { return frameAll_; }
    // The menu of eases the right button opens; null before the first.
    QMenu* easeMenu() const { return easeMenu_; }

    QSize sizeHint() const override { return {800, 160}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    enum class Drag { None, Points, Handle, Band, Pan, Scrub };

    void refreshCurves();
    void pick(CurvePoints points);
    void followPickedKeys();
    QRectF plotRect() const;
    std::optional<CurvePoint> pointAt(QPointF pos) const;
    std::optional<CurveHandle> handleAt(QPointF pos) const;
    std::optional<GraphCurve> listEntryAt(QPointF pos) const;
    void scrubTo(double x);
    void finishDrag();
    void openEaseMenu(QPoint globalPos);

    void drawGrid(class QPainter& p) const;
    void drawCurves(class QPainter& p) const;
    void drawList(class QPainter& p) const;

    Stores& stores_;
    std::vector<GraphCurve> curves_;
    std::set<std::pair<TrackId, int>> hidden_;
    GraphView view_;
    bool viewSet_ = false;
    bool framePending_ = false;
    bool publishing_ = false;
    CurvePoints selected_;

    Drag drag_ = Drag::None;
    QPointF pressPos_;
    QPointF lastPos_;
    CurvePoints pressSelection_;
    CurvePoints bandBase_;
    std::optional<CurveHandle> draggedHandle_;
    std::optional<CurveDrag> curveDrag_;
    std::int64_t dragSerial_ = 0;
    std::optional<QRectF> band_;
    QMenu* easeMenu_ = nullptr;
    QToolButton* frameAll_ = nullptr;

    Subscription animationSubscription_;
    Subscription editorSubscription_;
    Subscription skeletonSubscription_;
    Subscription slotsSubscription_;
};

}  // namespace rigwell
