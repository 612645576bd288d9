#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QElapsedTimer>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include "model/Bone.h"
#include "model/EditorState.h"
#include "model/Store.h"
#include "views/viewport/ViewportBackdrop.h"
#include "views/viewport/ViewportGestures.h"
#include "views/viewport/ViewportGuides.h"
#include "views/viewport/ViewportMeshTool.h"
#include "views/viewport/ViewportOnionSkin.h"

namespace rigwell {

struct Stores;
class ViewportBackground;
class ViewportInfoBox;

// The central editing area: draws the scene from the stores and turns pointer
// input into the tools' store operations. Its own size is the surface the
// camera's view is centred in.
class Viewport : public QWidget {
    Q_OBJECT
public:
    explicit Viewport(Stores& stores, QWidget* parent = nullptr);
    ~Viewport() override;

    // One full redraw (backdrop and scene) of a surface of `size` pixels,
    // with the camera's view centred in it.
    void paintSurface(QPainter& painter, QSize size);

    // Paints the layer under the markers in this many bands at once instead of
    // one per processor; 0 goes back to that. For comparing the two.
    void setPaintBands(int bands) { bandsOverride_ = bands; baseLayerKey_.reset(); }

    std::optional<BoneId> hoveredBone() const { return gestures_.hoveredBone(); }
    const ViewportGestures& gestures() const { return gestures_; }
    ViewportInfoBox* infoBox() const { return infoBox_; }
    ViewportGuides& guides() { return guides_; }

    // Shows the events that just fired as marks with their names, for a moment.
    void showFiredEvents(const std::vector<FiredEvent>& events);
    // The names of the marks shown now.
    std::vector<std::string> eventMarkNames() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    // What the cached base layer was drawn from; equal keys mean an equal layer.
    struct BaseLayerKey {
        QSize size;
        qreal devicePixelRatio = 1;
        // The pose shown (animate mode poses it at the current frame) besides
        // the setup data it is computed from.
        std::uint64_t skeletonRevision = 0, slotsRevision = 0, poseRevision = 0, cameraRevision = 0,
                      imagesGeneration = 0;
        qint64 background = 0;
        std::uint64_t ghosts = 0;
        bool operator==(const BaseLayerKey&) const = default;
    };

    const QImage& baseLayer(QSize size, qreal devicePixelRatio);
    void reportSurfaceSize();

    Stores& stores_;
    ViewportGestures gestures_;
    ViewportGuides guides_;
    ViewportEventMarks eventMarks_;
    QElapsedTimer markClock_;
    QTimer markFade_;
    ViewportBackdrop backdrop_;
    ViewportOnionSkin onionSkin_;
    ViewportMeshTool meshTool_{stores_};
    std::vector<OnionGhostPainter> ghostPainters_;  // one per painting thread
    int bandsOverride_ = 0;
    // Backdrop, background, grid, cross and attachments, drawn once and reused
    // while only the markers change (hover, selection, tool, mode).
    QImage baseLayer_;
    std::optional<BaseLayerKey> baseLayerKey_;
    ViewportBackground* background_ = nullptr;
    ViewportInfoBox* infoBox_ = nullptr;
    std::vector<Subscription> subscriptions_;
};

}  // namespace rigwell
