/*
 * Paints the editor's drawing surface and hands its pointer input to the tools. Store changes,
 * hover changes and finished decodes only ask for a repaint; the paint then builds the picture in
 * two parts. The slow part, backdrop, scene and onion skin, is kept in an image and rebuilt only
 * when its key differs, while the overlay, guides, event marks and mesh tool are drawn anew on top
 * each time. Presses go to the guides first, then the mesh tool, then the gestures, and the first
 * one to claim a press ends the search.
 */
#include "views/viewport/Viewport.h"

#include <cstring>

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QWheelEvent>

#include "model/Stores.h"
#include "render/ImageCache.h"
#include "render/RasterBands.h"
#include "views/viewport/ViewportBackground.h"
#include "views/viewport/ViewportInfoBox.h"
#include "views/viewport/ViewportScene.h"

namespace rigwell {

namespace {
Point pointOf(const QPointF& p) { return {p.x(), p.y()}; }
// One drawing unit per layout pixel, whatever the display density.
SurfaceSize surfaceOf(QSize size) { return {static_cast<double>(size.width()), static_cast<double>(size.height())}; }
}  // namespace

Viewport::Viewport(Stores& stores, QWidget* parent)
    : QWidget(parent), stores_(stores), gestures_(stores), guides_(stores), onionSkin_(stores) {
    markClock_.start();
    // A tick every 40 ms gives at most about 25 repaints a second while marks fade.
    markFade_.setInterval(40);
    connect(&markFade_, &QTimer::timeout, this, [this] {
        // The repaint is requested before the check, so the tick that finds no marks left still
        // clears the last one from the picture.
        update();
        if (eventMarkNames().empty()) markFade_.stop();
    });
    setObjectName(QStringLiteral("viewport"));
    setMouseTracking(true);  // hover follows the pointer without a button held
    setCursor(Qt::CrossCursor);
    setContextMenuPolicy(Qt::PreventContextMenu);  // the right button pans
    setAttribute(Qt::WA_OpaquePaintEvent, true);   // the backdrop covers every pixel
    setMinimumSize(0, 0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    gestures_.setHoverChanged([this] { update(); });

    background_ = new ViewportBackground(stores_.editor, this);
    background_->setDecoded([this] { update(); });

    infoBox_ = new ViewportInfoBox(stores_, this);
    // Placed here once and again on each surface size report.
    infoBox_->place();

    auto redraw = [this] { update(); };
    subscriptions_.push_back(stores_.skeleton.subscribe(redraw));
    subscriptions_.push_back(stores_.slots.subscribe(redraw));
    subscriptions_.push_back(stores_.camera.subscribe(redraw));
    subscriptions_.push_back(stores_.meshSession.subscribe(redraw));
    // Of the editor and the animation, only what a drawing reads; a new key
    // selection or the preview audio leaves the picture as it was.
    subscriptions_.push_back(stores_.editor.subscribe([this](ChangeMask change) {
        // A change may carry several bits at once; one of these among them is enough for a
        // repaint.
        constexpr ChangeMask drawn = EditorChange::Tool | EditorChange::Mode | EditorChange::Selection |
                                     EditorChange::BoneIndicators | EditorChange::AttachmentDrag |
                                     EditorChange::Background | EditorChange::OnionSkin | EditorChange::Guides;
        if (change & drawn) update();
    }));
    subscriptions_.push_back(stores_.animation.subscribe([this](ChangeMask change) {
        constexpr ChangeMask drawn =
            AnimationChange::Keys | AnimationChange::SlotKeys | AnimationChange::Frame | AnimationChange::Timing |
            AnimationChange::Animations;
        if (change & drawn) update();
    }));
}

Viewport::~Viewport() = default;

// Stamps the events with the seconds since construction, on the same clock that painting and
// expiry read: 1500 ms becomes 1.5.
void Viewport::showFiredEvents(const std::vector<FiredEvent>& events) {
    if (events.empty()) return;
    eventMarks_.add(events, markClock_.elapsed() / 1000.0);
    // Starting a running timer would restart its interval, so events arriving faster than every 40
    // ms would hold off the tick.
    if (!markFade_.isActive()) markFade_.start();
    update();
}

std::vector<std::string> Viewport::eventMarkNames() const { return eventMarks_.alive(markClock_.elapsed() / 1000.0); }

// The gestures and guides turn pointer positions into work on a surface of this size, so they have
// to hear of it on showing as well as on resizing.
void Viewport::reportSurfaceSize() {
    gestures_.setSurface(surfaceOf(size()));
    guides_.setSurface(surfaceOf(size()));
    infoBox_->place();
    update();
}

void Viewport::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    reportSurfaceSize();
}

void Viewport::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    reportSurfaceSize();
}

// Returns the cached layer while its key still matches, and otherwise repaints it in place. The
// reference is to a member, so a later call can change what it shows.
const QImage& Viewport::baseLayer(QSize size, qreal devicePixelRatio) {
    const QImage* background = background_->fittedTo(size);
    // The key is read before any painting. If one of these counters moves on while the layer is
    // being made, the stored key is already out of date and the next paint builds the layer again.
    const BaseLayerKey key{size,
                           devicePixelRatio,
                           stores_.skeleton.revision(),
                           stores_.slots.revision(),
                           stores_.pose.revision(),
                           stores_.camera.revision(),
                           ImageCache::instance().generation(),
                           background ? background->cacheKey() : 0,
                           onionSkin_.stamp()};
    if (baseLayerKey_ == key && !baseLayer_.isNull()) return baseLayer_;

    const QImage& backdrop = backdrop_.imageFor(size, devicePixelRatio);
    // Both sizes are in device pixels. The image is reused while they agree, so a change of pose
    // or camera costs no new allocation.
    if (baseLayer_.size() != backdrop.size() || baseLayer_.devicePixelRatio() != devicePixelRatio) {
        baseLayer_ = QImage(backdrop.size(), QImage::Format_RGB32);
        baseLayer_.setDevicePixelRatio(devicePixelRatio);
    }
    // The callback may be held longer than the widget lives; the QPointer turns null when the
    // widget is destroyed, and the call then does nothing.
    QPointer<Viewport> self(this);
    const auto redraw = [self] {
        if (self) self->update();
    };
    const ViewportSceneBase scene = prepareViewportSceneBase(stores_, surfaceOf(size), devicePixelRatio, background, redraw);
    const SurfaceSize surface = surfaceOf(size);
    onionSkin_.placePictures(QTransform(), QTransform::fromScale(devicePixelRatio, devicePixelRatio),
                             [this, surface](double wx, double wy) { return stores_.camera.worldToScreen(wx, wy, surface); },
                             stores_.camera.state().zoom, QRectF(0, 0, surface.width, surface.height),
                             devicePixelRatio, redraw);
    // Every processor paints a band of the layer; the stores and the prepared
    // scene are only read meanwhile, and this thread waits for all bands.
    const int bands = bandsOverride_ > 0 ? bandsOverride_ : parallelBandCount(baseLayer_);
    // Grown before the workers start, because resizing moves the elements they hold references to.
    // Each worker index has its own painter, so no two share one.
    if (ghostPainters_.size() < static_cast<std::size_t>(bands)) ghostPainters_.resize(static_cast<std::size_t>(bands));
    // bits() may detach the image, so it is called once here and not from the workers.
    uchar* const layerBits = baseLayer_.bits();
    const qsizetype rowBytes = baseLayer_.bytesPerLine();
    // A band covers the rows from first up to but not including end: 100 to 150 copies 50 rows.
    paintInParallelBands(baseLayer_, bands, [&](QPainter& painter, int worker, int first, int end) {
        // The backdrop has the layer's size and format: its rows are copied.
        std::memcpy(layerBits + rowBytes * first, backdrop.constScanLine(first),
                    static_cast<std::size_t>(rowBytes * (end - first)));
        painter.setRenderHint(QPainter::Antialiasing, true);
        OnionGhostPainter& ghosts = ghostPainters_[static_cast<std::size_t>(worker)];
        drawViewportSceneBase(painter, stores_, scene, [this, &ghosts](QPainter& p, const WorldToScreen& toScreen) {
            onionSkin_.draw(p, toScreen, ghosts);
        });
    });
    baseLayerKey_ = key;
    return baseLayer_;
}

// Takes the size and the pixel ratio from its arguments, not from the widget.
void Viewport::paintSurface(QPainter& painter, QSize size) {
    const QImage& base = baseLayer(size, painter.device()->devicePixelRatioF());
    painter.save();
    // Source mode copies the opaque layer without blending; restore() brings back normal blending
    // for what follows.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPointF(0, 0), base);
    painter.restore();
    painter.setRenderHint(QPainter::Antialiasing, true);
    drawViewportOverlay(painter, stores_, surfaceOf(size), gestures_.hoveredBone());
    guides_.setSurface(surfaceOf(size));
    guides_.draw(painter);
    eventMarks_.draw(painter, markClock_.elapsed() / 1000.0);
    meshTool_.draw(painter, surfaceOf(size));
}

void Viewport::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintSurface(painter, size());
}

void Viewport::mousePressEvent(QMouseEvent* event) {
    // Buttons other than the right one count as primary. The right button skips the guides and the
    // mesh tool and goes straight to the gestures.
    const auto button =
        event->button() == Qt::RightButton ? ViewportGestures::Button::Right : ViewportGestures::Button::Primary;
    // A press on a bounding box's vertex drags the vertex.
    if (button == ViewportGestures::Button::Primary && guides_.press(pointOf(event->position()))) {
        event->accept();
        return;
    }
    if (button == ViewportGestures::Button::Primary &&
        meshTool_.press(pointOf(event->position()), event->modifiers(), surfaceOf(size()))) {
        update();
        return event->accept();
    }
    gestures_.press(button, pointOf(event->position()));
    event->accept();
}

void Viewport::mouseMoveEvent(QMouseEvent* event) {
    if (guides_.move(pointOf(event->position()))) {
        event->accept();
        return;
    }
    // Unlike the guides, the mesh tool doesn't keep the move to itself: the gestures still get it.
    if (meshTool_.move(pointOf(event->position()), surfaceOf(size())) || meshTool_.active()) update();
    gestures_.move(pointOf(event->position()));
    event->accept();
}

void Viewport::mouseReleaseEvent(QMouseEvent* event) {
    if (guides_.release()) {
        event->accept();
        return;
    }
    if (meshTool_.release(surfaceOf(size()))) {
        update();
        return event->accept();
    }
    gestures_.release();
    event->accept();
}

void Viewport::mouseDoubleClickEvent(QMouseEvent* event) {
    // On a bounding box of the selected bone: a vertex goes, an edge gains one.
    if (event->button() == Qt::LeftButton && guides_.doubleClick(pointOf(event->position()))) {
        event->accept();
        return;
    }
    // Qt sends the second press of a double click as this event instead of a press, so it is
    // passed on to let a quick second press start a drag too.
    mousePressEvent(event);
}

// A usual wheel notch is 120, so one notch away from the user reaches the gestures as -120.
void Viewport::wheelEvent(QWheelEvent* event) {
    // Qt counts a turn away from the user as positive; towards the user zooms out.
    gestures_.wheel(-event->angleDelta().y());
    event->accept();
}

}  // namespace rigwell
