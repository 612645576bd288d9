/*
 * Shows the selected bones' tracks as curves and lets the user pick, drag and ease their points.
 * Store changes arrive through subscriptions, which rebuild the curve list and ask for a repaint;
 * painting and hit testing both read the tracks afresh through the one view mapping. A mouse press
 * chooses a drag mode, moves act on that mode, and finishDrag clears it and closes the history
 * step. Picked points are kept here per number and published to the editor as whole keys, with a
 * flag that stops the echo from widening the pick.
 */
#include "views/timeline/GraphEditor.h"

#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLineF>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QWheelEvent>
#include <algorithm>
#include <climits>
#include <cmath>

#include "model/KeyEditing.h"
#include "model/Playback.h"
#include "model/Stores.h"
#include "views/timeline/EasePresets.h"
#include "views/widgets/Theme.h"

namespace rigwell {

namespace {

// In pixels; a press that moves less than this stays a click and edits no key.
constexpr double kDragThreshold = 3;
constexpr double kListRowHeight = 18;

const QColor kGridLine{255, 255, 255, 18};
const QColor kZeroLine{255, 255, 255, 48};
const QColor kGridText{255, 255, 255, 102};
const QColor kHandleLine{226, 232, 240, 140};
const QColor kHiddenText{0x47, 0x55, 0x69};

bool addsToSelection(Qt::KeyboardModifiers modifiers) {
    return modifiers.testAnyFlags(Qt::ShiftModifier | Qt::ControlModifier | Qt::MetaModifier);
}

// The smallest of 1, 2, 5 times a power of ten that keeps lines `least`
// pixels apart at `pixelsPerUnit`.
double niceStep(double pixelsPerUnit, double least) {
    // At 10 pixels a frame with 48 wanted, raw is 4.8 and power 1, so the step is 5. The floor on
    // the scale avoids dividing by zero.
    const double raw = least / std::max(pixelsPerUnit, 1e-12);
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double m : {1.0, 2.0, 5.0, 10.0})
        if (m * power >= raw) return m * power;
    // Reached only when rounding leaves ten times the power just short of raw.
    return 10 * power;
}

QString numberText(double value, double step) {
    // A step of 0.05 has -log10 of about 1.3, so two decimals are written, enough to tell
    // neighbouring lines apart.
    const int decimals = step >= 1 ? 0 : std::min(6, static_cast<int>(std::ceil(-std::log10(step))));
    return QString::number(value, 'f', decimals);
}

std::set<BoneId> selectedBones(const EditorFields& editor) {
    std::set<BoneId> bones(editor.selectedBoneIds.begin(), editor.selectedBoneIds.end());
    // The single selected bone is added to the list of selected ones; the set drops it if it is in
    // both.
    if (editor.selectedBoneId) bones.insert(*editor.selectedBoneId);
    return bones;
}

}  // namespace

GraphEditor::GraphEditor(Stores& stores, QWidget* parent) : QWidget(parent), stores_(stores) {
    setObjectName(QStringLiteral("graphEditor"));
    // Moves then arrive with no button held, which lets mouseMoveEvent end a drag whose release
    // never came.
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    // Qt no longer clears the background, so paintEvent has to fill the whole widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    setMinimumHeight(60);
    frameAll_ = new QToolButton(this);
    frameAll_->setObjectName(QStringLiteral("graphFrameAll"));
    frameAll_->setText(tr("Frame All"));
    frameAll_->setToolTip(tr("Show every curve whole (F)"));
    frameAll_->setFont(theme::monoFont(theme::kFontTiny, theme::kWeightSemibold));
    frameAll_->setCursor(Qt::PointingHandCursor);
    connect(frameAll_, &QToolButton::clicked, this, &GraphEditor::frameAll);
    animationSubscription_ = stores_.animation.subscribe([this](ChangeMask changed) {
        if (changed & (AnimationChange::Keys | AnimationChange::SlotKeys | AnimationChange::Animations)) {
            refreshCurves();
            // Keys that are gone leave the picked points.
            if (drag_ != Drag::Points) {
                CurvePoints still = existingPoints(stores_.animation.state().tracks, selected_);
                if (still != selected_) selected_ = std::move(still);
            }
        }
        update();
    });
    editorSubscription_ = stores_.editor.subscribe([this](ChangeMask changed) {
        refreshCurves();
        // Keys picked elsewhere (the keys view) are picked here too: every
        // number of each.
        if ((changed & EditorChange::KeySelection) && !publishing_) followPickedKeys();
    });
    skeletonSubscription_ = stores_.skeleton.subscribe([this] { refreshCurves(); });
    slotsSubscription_ = stores_.slots.subscribe([this] { refreshCurves(); });
    refreshCurves();
}

void GraphEditor::refreshCurves() {
    std::vector<GraphCurve> curves = graphCurves(stores_.skeleton.state().bones, stores_.slots.state().slots,
                                                 stores_.animation.state().tracks, selectedBones(stores_.editor.state()));
    // Curves are compared by track and number only, so a renamed bone updates its labels without
    // the view being fitted again.
    const auto ids = [](const std::vector<GraphCurve>& list) {
        std::vector<std::pair<TrackId, int>> out;
        for (const GraphCurve& c : list) out.emplace_back(c.track, c.component);
        return out;
    };
    const bool otherCurves = ids(curves) != ids(curves_);
    curves_ = std::move(curves);
    if (otherCurves) {
        // Points of curves no longer shown are no longer picked.
        std::erase_if(selected_, [this](const CurvePoint& p) {
            return std::none_of(curves_.begin(), curves_.end(), [&](const GraphCurve& c) {
                return c.track == p.key.track && c.component == p.component;
            });
        });
        // Another bone chosen: its curves are shown whole.
        if (drag_ == Drag::None) frameAll();
    }
    update();
}

std::vector<GraphCurve> GraphEditor::shownCurves() const {
    std::vector<GraphCurve> shown;
    // Hidden curves are remembered by track and number and are not forgotten when the selection
    // changes, so a curve is still hidden when its bone is selected again.
    for (const GraphCurve& c : curves_)
        if (!hidden_.contains({c.track, c.component})) shown.push_back(c);
    return shown;
}

void GraphEditor::setCurveHidden(const GraphCurve& curve, bool hidden) {
    if (hidden) {
        hidden_.insert({curve.track, curve.component});
        // Points that cannot be seen must not stay picked, or a later drag or ease would change
        // them too.
        std::erase_if(selected_, [&](const CurvePoint& p) {
            return p.key.track == curve.track && p.component == curve.component;
        });
    } else {
        hidden_.erase({curve.track, curve.component});
    }
    update();
}

QRectF GraphEditor::plotRect() const {
    // At least one pixel each way, so the plot never has a zero or negative size.
    return QRectF(kListWidth, kRulerHeight, std::max(1.0, width() - kListWidth), std::max(1.0, height() - kRulerHeight));
}

void GraphEditor::setView(const GraphView& view) {
    view_ = view;
    // The caller's plot is replaced by the widget's own; only its scales and origins are taken.
    view_.plot = plotRect();
    // Marks the view as chosen, so a normal resize stretches it instead of fitting the curves
    // again.
    viewSet_ = true;
    update();
}

void GraphEditor::frameAll() {
    view_.plot = plotRect();
    // Not laid out yet: framed once it has its size.
    framePending_ = !isVisible() || view_.plot.width() < 40 || view_.plot.height() < 20;
    // The fit is done even while pending, so the view is usable at once; showEvent or resizeEvent
    // repeats it.
    const auto bounds = curvesBounds(shownCurves(), stores_.animation.state().tracks);
    if (bounds) {
        // The box keeps its lowest value in top(), so top goes in as v0 and bottom as v1.
        view_.fit(bounds->left(), bounds->right(), bounds->top(), bounds->bottom());
    } else {
        // With no keys on show, the view spans the animation's duration, at least one frame, and
        // values -1 to 1.
        view_.fit(0, std::max(1, stores_.animation.state().duration), -1, 1);
    }
    viewSet_ = true;
    update();
}

void GraphEditor::setSelectedPoints(CurvePoints points) {
    // Points without a key are dropped, and unlike pick this does not publish the result to the
    // editor.
    selected_ = existingPoints(stores_.animation.state().tracks, points);
    update();
}

void GraphEditor::followPickedKeys() {
    CurvePoints points;
    const KeySelection& keys = stores_.editor.state().selectedKeys;
    for (const GraphCurve& curve : curves_) {
        // Keys are ordered by track and then frame, so the search starts at this track's first
        // picked key and stops at the next track.
        for (auto it = keys.lower_bound(KeyRef{curve.track, INT_MIN}); it != keys.end() && it->track == curve.track; ++it)
            points.insert(CurvePoint{*it, curve.component});
    }
    selected_ = existingPoints(stores_.animation.state().tracks, points);
    update();
}

void GraphEditor::pick(CurvePoints points) {
    selected_ = std::move(points);
    // The picked points' keys are the editor's picked keys: Delete, Copy and
    // Paste act on them, and the keys view shows them picked.
    KeySelection keys;
    for (const CurvePoint& point : selected_) keys.insert(point.key);
    // Without the flag, the editor's notice would run followPickedKeys, and picking only x of a
    // key would come back as both x and y.
    publishing_ = true;
    stores_.editor.selectKeys(std::move(keys));
    publishing_ = false;
    update();
}

std::optional<QPointF> GraphEditor::pointPosition(const CurvePoint& point) const {
    const TrackKeys* keys = stores_.animation.state().tracks.find(point.key.track);
    if (!keys) return std::nullopt;
    const auto key = keys->find(point.key.frame);
    if (key == keys->end()) return std::nullopt;
    // The result may lie outside the plot, since the view mapping does not clip.
    return view_.at(point.key.frame, key->second.value[point.component]);
}

std::optional<QPointF> GraphEditor::handleScreenPosition(const CurveHandle& handle) const {
    const auto at = handlePosition(stores_.animation.state().tracks, handle);
    if (!at) return std::nullopt;
    return view_.at(at->frame, at->value);
}

std::vector<CurveHandle> GraphEditor::shownHandles() const {
    std::vector<CurveHandle> handles;
    for (const CurvePoint& point : selected_) {
        // Drawing and hit testing share this list, so a handle can be grabbed only while it is on
        // show.
        for (const CurveHandle& h : pointHandles(stores_.animation.state().tracks, point))
            if (std::find(handles.begin(), handles.end(), h) == handles.end()) handles.push_back(h);
    }
    return handles;
}

std::optional<CurvePoint> GraphEditor::pointAt(QPointF pos) const {
    std::optional<CurvePoint> best;
    // Starting from the hit radius means a point must lie closer than that to count. The nearest
    // wins, and on a tie the earlier curve keeps it. Hidden curves are not tested.
    double bestDistance = kHitRadius;
    const Tracks& tracks = stores_.animation.state().tracks;
    for (const GraphCurve& curve : shownCurves()) {
        const TrackKeys* keys = tracks.find(curve.track);
        if (!keys) continue;
        for (const auto& [frame, key] : *keys) {
            const double d = QLineF(pos, view_.at(frame, key.value[curve.component])).length();
            if (d < bestDistance) {
                bestDistance = d;
                best = CurvePoint{KeyRef{curve.track, frame}, curve.component};
            }
        }
    }
    return best;
}

std::optional<CurveHandle> GraphEditor::handleAt(QPointF pos) const {
    std::optional<CurveHandle> best;
    double bestDistance = kHitRadius;
    for (const CurveHandle& handle : shownHandles()) {
        const auto at = handleScreenPosition(handle);
        if (!at) continue;
        const double d = QLineF(pos, *at).length();
        if (d < bestDistance) {
            bestDistance = d;
            best = handle;
        }
    }
    return best;
}

std::optional<GraphCurve> GraphEditor::listEntryAt(QPointF pos) const {
    if (pos.x() >= kListWidth || pos.y() < kRulerHeight) return std::nullopt;
    // A position 20 pixels below the first row's top gives 20 / 18, row 1. In the 4-pixel gap
    // above the rows the quotient is slightly negative and is cut to 0, so the check below must
    // still turn it away.
    const auto index = static_cast<std::size_t>((pos.y() - kRulerHeight - 4) / kListRowHeight);
    if (pos.y() < kRulerHeight + 4 || index >= curves_.size()) return std::nullopt;
    return curves_[index];
}

void GraphEditor::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    frameAll_->setGeometry(8, height() - 24, static_cast<int>(kListWidth) - 16, 18);
    // The old plot is kept before it is overwritten, because the frames in view are worked out
    // from its width and the old scale.
    const QRectF old = view_.plot;
    view_.plot = plotRect();
    if (!viewSet_ || old.width() < 40 || old.height() < 20 || framePending_) {
        frameAll();
        return;
    }
    // The frames and values in view stay in view, stretched to the new size.
    const double frames = old.width() / view_.pixelsPerFrame;
    const double values = old.height() / view_.pixelsPerValue;
    view_.pixelsPerFrame = view_.plot.width() / frames;
    view_.pixelsPerValue = view_.plot.height() / values;
}

void GraphEditor::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The widget counts as visible by now, so a plot of sufficient size clears the pending flag.
    if (framePending_) frameAll();
}

void GraphEditor::scrubTo(double x) {
    // Rounds to the nearest whole frame and stops at 0; no upper limit is set here.
    const int frame = static_cast<int>(std::lround(std::max(0.0, view_.frameAt(x))));
    showFrame(stores_, frame);
}

void GraphEditor::mousePressEvent(QMouseEvent* event) {
    event->accept();
    const QPointF pos = event->position();
    pressPos_ = lastPos_ = pos;
    // The tests run in order of priority: pan, list, ruler, handle, point, then band. Panning
    // comes first so that it works from anywhere in the widget, even over the list or a point.
    if (event->button() == Qt::MiddleButton || (event->button() == Qt::LeftButton && event->modifiers() & Qt::AltModifier)) {
        drag_ = Drag::Pan;
        return;
    }
    if (event->button() != Qt::LeftButton) return;
    if (pos.x() < kListWidth) {
        if (const auto entry = listEntryAt(pos))
            setCurveHidden(*entry, !hidden_.contains({entry->track, entry->component}));
        return;
    }
    if (pos.y() < kRulerHeight) {
        drag_ = Drag::Scrub;
        scrubTo(pos.x());
        return;
    }
    // Handles are tested before points; otherwise a handle lying close to a key could not be
    // grabbed.
    if (const auto handle = handleAt(pos)) {
        drag_ = Drag::Handle;
        draggedHandle_ = handle;
        curveDrag_.emplace(stores_, ++dragSerial_);
        return;
    }
    if (const auto point = pointAt(pos)) {
        // A press with a modifier only adds or removes the point and starts no drag.
        if (addsToSelection(event->modifiers())) {
            CurvePoints toggled = selected_;
            if (!toggled.erase(*point)) toggled.insert(*point);
            pick(std::move(toggled));
            return;
        }
        // Pressing a point that is already picked keeps the whole pick, so a group can be dragged
        // by any of its points.
        if (!selected_.contains(*point)) pick({*point});
        // The pick as it stood at the press is kept for the whole drag, since selected_ changes
        // with every move.
        pressSelection_ = selected_;
        drag_ = Drag::Points;
        curveDrag_.emplace(stores_, ++dragSerial_);
        // The pressed key's frame is shown, as a press on it in the keys view does.
        showFrame(stores_, point->key.frame);
        update();
        return;
    }
    drag_ = Drag::Band;
    // With a modifier the band adds to the present pick; without one it starts from nothing.
    bandBase_ = addsToSelection(event->modifiers()) ? selected_ : CurvePoints{};
    band_.reset();
}

void GraphEditor::mouseMoveEvent(QMouseEvent* event) {
    const QPointF pos = event->position();
    // The button was let go without a release event reaching this widget, so the drag ends here
    // rather than following a free pointer.
    if (drag_ != Drag::None && event->buttons() == Qt::NoButton) {
        finishDrag();
        return;
    }
    switch (drag_) {
        case Drag::None: break;
        case Drag::Scrub: scrubTo(pos.x()); break;
        case Drag::Pan:
            // The content follows the pointer: 30 pixels to the right at 10 a frame lowers
            // frameLeft by 3. The value's sign is the other way round because screen y runs down.
            view_.frameLeft -= (pos.x() - lastPos_.x()) / view_.pixelsPerFrame;
            view_.valueBottom += (pos.y() - lastPos_.y()) / view_.pixelsPerValue;
            update();
            break;
        case Drag::Handle:
            curveDrag_->moveHandle(*draggedHandle_, view_.frameAt(pos.x()), view_.valueAt(pos.y()));
            break;
        case Drag::Points: {
            if (QLineF(pos, pressPos_).length() < kDragThreshold) break;
            const double frames = (pos.x() - pressPos_.x()) / view_.pixelsPerFrame;
            // A move of 47 pixels at 10 a frame is 4.7, rounded to 5 whole frames. The clamp comes
            // before the cast because converting a double beyond int's range is undefined.
            const int frameDelta = static_cast<int>(std::clamp(std::round(frames), -1e9, 1e9));
            const double valueDelta = view_.valueAt(pos.y()) - view_.valueAt(pressPos_.y());
            // Each move passes the pick from the press with the whole offset since then, so
            // rounding does not build up from move to move. The returned points become the new
            // pick.
            pick(curveDrag_->movePoints(pressSelection_, frameDelta, valueDelta));
            break;
        }
        case Drag::Band: {
            // Once the band exists it may shrink below the threshold again without being taken for
            // a click.
            if (!band_ && QLineF(pos, pressPos_).length() < kDragThreshold) break;
            band_ = QRectF(pressPos_, pos).normalized();
            // Built afresh from the base on each move, so points the band no longer covers drop
            // out again.
            CurvePoints picked = bandBase_;
            const Tracks& tracks = stores_.animation.state().tracks;
            for (const GraphCurve& curve : shownCurves()) {
                const TrackKeys* keys = tracks.find(curve.track);
                if (!keys) continue;
                for (const auto& [frame, key] : *keys)
                    if (band_->contains(view_.at(frame, key.value[curve.component])))
                        picked.insert(CurvePoint{KeyRef{curve.track, frame}, curve.component});
            }
            pick(std::move(picked));
            break;
        }
    }
    lastPos_ = pos;
}

void GraphEditor::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    finishDrag();
}

void GraphEditor::finishDrag() {
    if (drag_ == Drag::Band && !band_) {
        // A click on empty plot drops the picked points.
        pick({});
    }
    // Closes the history step, so that a later edit is not merged into this drag's.
    if (curveDrag_) stores_.history.closeMerging();
    curveDrag_.reset();
    draggedHandle_.reset();
    band_.reset();
    drag_ = Drag::None;
    update();
}

void GraphEditor::wheelEvent(QWheelEvent* event) {
    const QPoint angle = event->angleDelta();
    // A wheel that reports only sideways movement zooms as well; an event with neither is left
    // unaccepted.
    const int steps = angle.y() != 0 ? angle.y() : angle.x();
    if (steps == 0) return;
    // One usual notch is 120, a factor of 1.2; a notch back gives 1 / 1.2, so the two cancel out.
    const double factor = std::pow(1.2, steps / 120.0);
    const Qt::KeyboardModifiers m = event->modifiers();
    // Shift holds the frame scale and zooms values only; Control does the reverse. With both held,
    // nothing is scaled.
    const double frameFactor = m.testFlag(Qt::ShiftModifier) ? 1 : factor;
    const double valueFactor = m.testFlag(Qt::ControlModifier) ? 1 : factor;
    view_.zoom(frameFactor, valueFactor, event->position());
    viewSet_ = true;
    update();
    event->accept();
}

void GraphEditor::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F || event->key() == Qt::Key_Home) {
        frameAll();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void GraphEditor::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
    // A menu opened from the keyboard has no point under it and acts on the present pick. With the
    // mouse, an unpicked point under the pointer is picked first, and a picked one keeps its
    // group.
    if (event->reason() == QContextMenuEvent::Mouse) {
        const auto point = pointAt(event->pos());
        if (point && !selected_.contains(*point)) pick({*point});
    }
    if (selected_.empty()) return;
    openEaseMenu(event->globalPos());
}

void GraphEditor::openEaseMenu(QPoint globalPos) {
    if (!easeMenu_) {
        easeMenu_ = new QMenu(this);
        easeMenu_->setObjectName(QStringLiteral("graphEaseMenu"));
    }
    // The menu is kept between openings, so the last opening's entries must go before they are
    // added again.
    easeMenu_->clear();
    for (const EasePreset& preset : easePresets()) {
        // The curve is copied into the action, while the pick is read when the entry is chosen,
        // not when the menu opens.
        easeMenu_->addAction(easePresetText(preset), this, [this, curve = preset.curve] {
            setCurvesEase(stores_, selected_, curve);
        });
    }
    easeMenu_->addSeparator();
    easeMenu_->addAction(tr("Frame All"), this, &GraphEditor::frameAll);
    easeMenu_->popup(globalPos);
}

void GraphEditor::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), theme::panel);
    view_.plot = plotRect();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.save();
    // Keeps curves and grid out of the list column but lets them into the ruler above the plot.
    // The list and the band are drawn after this clip is gone.
    p.setClipRect(QRectF(kListWidth, 0, width() - kListWidth, height()));
    drawGrid(p);
    drawCurves(p);
    p.restore();
    drawList(p);
    if (band_) {
        p.setPen(QPen(theme::accent, 1));
        p.setBrush(QColor(124, 58, 237, 40));
        // Moved in by half a pixel so that the one-pixel outline falls on whole pixels and stays
        // sharp.
        p.drawRect(band_->adjusted(0.5, 0.5, -0.5, -0.5));
    }
}

void GraphEditor::drawGrid(QPainter& p) const {
    const QRectF plot = view_.plot;
    p.fillRect(QRectF(kListWidth, 0, width() - kListWidth, kRulerHeight), theme::panel2);
    const QFont font = theme::monoFont(theme::kFontTiny);
    const QFontMetricsF metrics(font);
    p.setFont(font);

    // Frames: a line and a number at every step.
    const double frameStep = std::max(1.0, niceStep(view_.pixelsPerFrame, 48));
    // Starts at the first multiple of the step in view: from frame 12 with a step of 5, the first
    // line is at 15.
    for (double f = std::ceil(view_.frameLeft / frameStep) * frameStep; f <= view_.frameRight(); f += frameStep) {
        const double x = view_.x(f);
        p.fillRect(QRectF(x - 0.5, plot.top(), 1, plot.height()), kGridLine);
        p.fillRect(QRectF(x - 0.5, 0, 1, kRulerHeight), kZeroLine);
        const QString text = QString::number(static_cast<long long>(f));
        if (x + 2 + metrics.horizontalAdvance(text) <= width()) {
            p.setPen(kGridText);
            p.drawText(QPointF(x + 2, 14), text);
        }
    }
    // Values: a line at every step, the numbers at the plot's left.
    const double valueStep = niceStep(view_.pixelsPerValue, 28);
    for (double v = std::ceil(view_.valueBottom / valueStep) * valueStep; v <= view_.valueTop(); v += valueStep) {
        const double y = view_.y(v);
        // Adding the step again and again can leave v a hair off zero, so anything within half a
        // step counts as the zero line, and its number is written as a plain 0.
        const bool zero = std::abs(v) < valueStep / 2;
        p.fillRect(QRectF(plot.left(), y - 0.5, plot.width(), 1), zero ? kZeroLine : kGridLine);
        // A number too close to the ruler is left out rather than written across it.
        if (y - 3 > plot.top() + 8) {
            p.setPen(kGridText);
            p.drawText(QPointF(plot.left() + 4, y - 3), numberText(zero ? 0 : v, valueStep));
        }
    }
    // The playhead.
    const double x = view_.x(stores_.animation.state().frame);
    p.fillRect(QRectF(x - 1, 0, 2, height()), theme::accent);
}

void GraphEditor::drawCurves(QPainter& p) const {
    const Tracks& tracks = stores_.animation.state().tracks;
    const double f0 = view_.frameLeft;
    const double f1 = view_.frameRight();
    // Points every two pixels: the curve's corners between them are the
    // runtime's own straight pieces, far apart on screen only when zoomed in.
    const double step = 2 / view_.pixelsPerFrame;
    for (const GraphCurve& curve : shownCurves()) {
        const TrackKeys* keys = tracks.find(curve.track);
        if (!keys) continue;
        const TrackKindInfo& kind = trackKind(curve.track.kind);
        const std::vector<QPointF> line = curveLine(kind, *keys, curve.component, f0, f1, step);
        QPolygonF screen;
        screen.reserve(static_cast<qsizetype>(line.size()));
        for (const QPointF& point : line) screen << view_.at(point.x(), point.y());
        p.setPen(QPen(curve.colour, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(screen);
        for (const auto& [frame, key] : *keys) {
            const QPointF at = view_.at(frame, key.value[curve.component]);
            // The 8 pixels of slack keep the squares of keys just past the edge; the painter's
            // clip cuts the rest.
            if (at.x() < view_.plot.left() - 8 || at.x() > view_.plot.right() + 8) continue;
            const bool picked = selected_.contains(CurvePoint{KeyRef{curve.track, frame}, curve.component});
            p.setPen(QPen(picked ? QColor(Qt::white) : curve.colour.darker(160), 1));
            p.setBrush(picked ? QColor(Qt::white) : curve.colour);
            p.drawRect(QRectF(at.x() - kPointRadius, at.y() - kPointRadius, 2 * kPointRadius, 2 * kPointRadius));
        }
    }
    // The picked points' handles, each on a line from its key.
    for (const CurveHandle& handle : shownHandles()) {
        const auto at = handleScreenPosition(handle);
        const auto segment = curveSegment(tracks, handle.segment, handle.component);
        if (!at || !segment) continue;
        const bool leaving = handle.end == HandleEnd::Leaving;
        // A leaving handle is tied to the segment's first key and an arriving one to its last.
        const QPointF key = leaving ? view_.at(segment->frame0, segment->value0) : view_.at(segment->frame1, segment->value1);
        p.setPen(QPen(kHandleLine, 1));
        p.drawLine(key, *at);
        p.setPen(QPen(theme::accent2, 1.5));
        p.setBrush(theme::panel);
        p.drawEllipse(*at, kPointRadius, kPointRadius);
    }
}

void GraphEditor::drawList(QPainter& p) const {
    p.fillRect(QRectF(0, 0, kListWidth, height()), theme::panel2);
    p.fillRect(QRectF(kListWidth - 1, 0, 1, height()), theme::border);
    const QFont font = theme::monoFont(theme::kFontSmall);
    const QFontMetricsF metrics(font);
    p.setFont(font);
    if (curves_.empty()) {
        p.setPen(theme::textDim);
        p.drawText(QRectF(8, kRulerHeight, kListWidth - 12, height() - kRulerHeight), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                   tr("Select a bone with keys to see its curves"));
        return;
    }
    // listEntryAt uses this same start and row height to find the row under a click, so they have
    // to change together.
    double y = kRulerHeight + 4;
    // The list ends above the Frame All button; what does not fit is counted.
    const double end = height() - 28;
    for (std::size_t i = 0; i < curves_.size(); ++i) {
        const GraphCurve& curve = curves_[i];
        // A row is drawn only if the count would still fit below it, except the last row, which
        // needs no count. The count includes the row it replaces.
        if (y + 2 * kListRowHeight > end && i + 1 < curves_.size()) {
            p.setPen(theme::textDim);
            p.drawText(QPointF(22, y + 13), tr("+%1 more").arg(curves_.size() - i));
            break;
        }
        const bool hidden = hidden_.contains({curve.track, curve.component});
        p.fillRect(QRectF(8, y + 5, 8, 8), hidden ? kHiddenText : curve.colour);
        p.setPen(hidden ? kHiddenText : theme::text);
        // The property is written whole; the bone's name gives way.
        const QString property = QStringLiteral(" \u00b7 ") + QString::fromStdString(curve.property);
        const double room = kListWidth - 28 - metrics.horizontalAdvance(property);
        // At least 12 pixels are left for the owner, even when the property fills the column.
        const QString owner = metrics.elidedText(QString::fromStdString(curve.owner), Qt::ElideRight, std::max(12.0, room));
        p.drawText(QPointF(22, y + 13), owner + property);
        y += kListRowHeight;
    }
}

}  // namespace rigwell
