#include "render/OnionSkin.h"

#include "model/WorldPlacement.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPen>
#include <QRect>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <type_traits>

#include "render/RasterBands.h"

namespace rigwell {

namespace {
constexpr double kLineWidth = 3;
constexpr double kJointRadius = 3.5;
constexpr int kNearestAlpha = 150;
constexpr int kFarthestAlpha = 40;
// Beyond the widest mark (a joint dot), for antialiased edge pixels.
constexpr double kMargin = kJointRadius + 1;

bool finite(Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }

QRectF boundsOf(const QLineF& line) { return QRectF(line.p1(), line.p2()).normalized(); }

// The part of the painter's surface that ghosts may reach, in its frame.
QRectF surfaceRect(const QPainter& painter) {
    const QPaintDevice* device = painter.device();
    const double ratio = device->devicePixelRatioF();
    const QRectF deviceRect(0, 0, device->width() / ratio, device->height() / ratio);
    return painter.worldTransform().inverted().mapRect(deviceRect);
}

// Qt's premultiplied product of a channel and an alpha, both 0..255.
unsigned byteMul(unsigned x, unsigned a) {
    const unsigned t = x * a + 128;
    return (t + (t >> 8)) >> 8;
}
}  // namespace

QColor onionGhostColour(int distance, int count) {
    const int steps = std::max(1, count);
    const int away = std::clamp(std::abs(distance), 1, steps);
    const int alpha =
        steps == 1 ? kNearestAlpha : kNearestAlpha - (kNearestAlpha - kFarthestAlpha) * (away - 1) / (steps - 1);
    return distance < 0 ? QColor(239, 68, 68, alpha) : QColor(34, 197, 94, alpha);
}

const OnionGhostPainter::DotMask& OnionGhostPainter::dotMask(DotMasks& masks, double radius, double ratio,
                                                             int phaseX, int phaseY) {
    if (masks.radius != radius || masks.ratio != ratio) {
        masks = DotMasks{};
        masks.radius = radius;
        masks.ratio = ratio;
    }
    DotMask& mask = masks.byPhase[static_cast<std::size_t>(phaseY * (kDotPhases + 1) + phaseX)];
    if (mask.side > 0) return mask;
    mask.half = static_cast<int>(std::ceil(radius * ratio)) + 1;
    mask.side = 2 * mask.half + 1;
    // Drawn at the surface's density, as the dot would be drawn there: Qt
    // flattens a curve by its size in device pixels.
    QImage drawn(mask.side, mask.side, QImage::Format_ARGB32_Premultiplied);
    drawn.setDevicePixelRatio(ratio);
    drawn.fill(Qt::transparent);
    {
        QPainter painter(&drawn);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawEllipse(QPointF(mask.half + static_cast<double>(phaseX) / kDotPhases,
                                    mask.half + static_cast<double>(phaseY) / kDotPhases) /
                                ratio,
                            radius, radius);
    }
    mask.coverage.resize(static_cast<std::size_t>(mask.side * mask.side));
    for (int y = 0; y < mask.side; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(drawn.constScanLine(y));
        for (int x = 0; x < mask.side; ++x)
            mask.coverage[static_cast<std::size_t>(y * mask.side + x)] = static_cast<std::uint8_t>(qAlpha(row[x]));
    }
    return mask;
}

template <class At>
void OnionGhostPainter::stampDots(DotMasks& masks, double radius, double ratio, QRgb colour, const QRect& used,
                                  const At& at) {
    const unsigned red = static_cast<unsigned>(qRed(colour));
    const unsigned green = static_cast<unsigned>(qGreen(colour));
    const unsigned blue = static_cast<unsigned>(qBlue(colour));
    const int reach = static_cast<int>(std::ceil(radius * ratio)) + 2;
    const auto stride = static_cast<std::size_t>(layer_.bytesPerLine() / 4);
    auto* const bits = reinterpret_cast<QRgb*>(layer_.bits());
    for (const QLineF& line : lines_) {
        const QPointF centre = at(line);
        // Far off the used part, or not a number: nothing to stamp.
        if (!(centre.x() > used.left() - reach && centre.x() < used.right() + 1 + reach &&
              centre.y() > used.top() - reach && centre.y() < used.bottom() + 1 + reach))
            continue;
        // The phases on either side of the centre and how near it is to each,
        // in 1/256ths.
        const double fx = std::floor(centre.x() * kDotPhases), fy = std::floor(centre.y() * kDotPhases);
        const auto wx = static_cast<unsigned>(std::lround((centre.x() * kDotPhases - fx) * 256));
        const auto wy = static_cast<unsigned>(std::lround((centre.y() * kDotPhases - fy) * 256));
        const auto stepX = static_cast<long long>(fx), stepY = static_cast<long long>(fy);
        const long long cellX = stepX >= 0 ? stepX / kDotPhases : -((-stepX + kDotPhases - 1) / kDotPhases);
        const long long cellY = stepY >= 0 ? stepY / kDotPhases : -((-stepY + kDotPhases - 1) / kDotPhases);
        const int phaseX = static_cast<int>(stepX - cellX * kDotPhases);
        const int phaseY = static_cast<int>(stepY - cellY * kDotPhases);
        // Every mask of one radius has the same size and place.
        const DotMask& mask = dotMask(masks, radius, ratio, phaseX, phaseY);
        const std::uint8_t* corners[4] = {
            mask.coverage.data(),
            dotMask(masks, radius, ratio, phaseX + 1, phaseY).coverage.data(),
            dotMask(masks, radius, ratio, phaseX, phaseY + 1).coverage.data(),
            dotMask(masks, radius, ratio, phaseX + 1, phaseY + 1).coverage.data(),
        };
        const unsigned weights[4] = {(256 - wx) * (256 - wy), wx * (256 - wy), (256 - wx) * wy, wx * wy};
        const int left = static_cast<int>(cellX) - mask.half;
        const int top = static_cast<int>(cellY) - mask.half;
        const int fromX = std::max(left, used.left()), toX = std::min(left + mask.side - 1, used.right());
        const int fromY = std::max(top, used.top()), toY = std::min(top + mask.side - 1, used.bottom());
        for (int y = fromY; y <= toY; ++y) {
            const auto at0 = static_cast<std::ptrdiff_t>((y - top) * mask.side - left);
            QRgb* row = bits + static_cast<std::size_t>(y) * stride;
            for (int x = fromX; x <= toX; ++x) {
                const unsigned a = (weights[0] * corners[0][at0 + x] + weights[1] * corners[1][at0 + x] +
                                    weights[2] * corners[2][at0 + x] + weights[3] * corners[3][at0 + x] + 32768) >>
                                   16;
                if (a == 0) continue;
                if (a == 255) {
                    row[x] = 0xFF000000u | (red << 16) | (green << 8) | blue;
                    continue;
                }
                // Source over, as Qt lays an antialiased edge of a solid fill.
                const QRgb d = row[x];
                const unsigned keep = 255 - a;
                row[x] = ((a + byteMul(qAlpha(d), keep)) << 24) |
                         ((byteMul(red, a) + byteMul(static_cast<unsigned>(qRed(d)), keep)) << 16) |
                         ((byteMul(green, a) + byteMul(static_cast<unsigned>(qGreen(d)), keep)) << 8) |
                         (byteMul(blue, a) + byteMul(static_cast<unsigned>(qBlue(d)), keep));
            }
        }
    }
}

void OnionGhostPainter::draw(QPainter& painter, const std::vector<Bone>& bones, const WorldToScreen& worldToScreen,
                             const QColor& colour) {
    draw(painter, bones, {}, worldToScreen, colour);
}

void OnionGhostPainter::draw(QPainter& painter, const std::vector<Bone>& bones, const std::vector<WorldMatrix>& world,
                             const WorldToScreen& worldToScreen, const QColor& colour) {
    const QRectF view = surfaceRect(painter).adjusted(-kMargin, -kMargin, kMargin, kMargin);
    lines_.clear();
    QRectF reach;
    const bool matrices = world.size() == bones.size();
    for (std::size_t i = 0; i < bones.size(); ++i) {
        const Bone& bone = bones[i];
        const Point joint = worldToScreen(bone._wx, bone._wy);
        const Point tipWorld = matrices ? boneTip(bone, world[i]) : boneTip(bone);
        const Point tip = worldToScreen(tipWorld.x, tipWorld.y);
        if (!finite(joint) || !finite(tip)) continue;
        const QLineF line(joint.x, joint.y, tip.x, tip.y);
        // Bones wholly off the surface cost nothing.
        const QRectF box = boundsOf(line).adjusted(-kMargin, -kMargin, kMargin, kMargin);
        if (!box.intersects(view)) continue;
        lines_.push_back(line);
        reach |= box;
    }
    reach &= surfaceRect(painter);
    if (lines_.empty() || reach.isEmpty()) return;

    // The layer covers whole device pixels, so laying it on copies pixel for pixel.
    const double ratio = painter.device()->devicePixelRatioF();
    const QRect pixels(QPoint(static_cast<int>(std::floor(reach.left() * ratio)),
                              static_cast<int>(std::floor(reach.top() * ratio))),
                       QPoint(static_cast<int>(std::ceil(reach.right() * ratio)) - 1,
                              static_cast<int>(std::ceil(reach.bottom() * ratio)) - 1));
    if (pixels.isEmpty()) return;
    // Under a clip (a band of a surface painted in parallel) only the clipped
    // part of the layer is worked on; the layer keeps its place, so each
    // pixel comes out as without the clip.
    QRect work = pixels;
    if (painter.hasClipping()) {
        const QRectF clip = painter.worldTransform().mapRect(painter.clipBoundingRect());
        work &= QRectF(clip.topLeft() * ratio, clip.size() * ratio).toAlignedRect();
    }
    if (work.isEmpty()) return;
    if (layer_.width() < pixels.width() || layer_.height() < pixels.height() || layer_.devicePixelRatio() != ratio) {
        layer_ = QImage(std::max(layer_.width(), pixels.width()), std::max(layer_.height(), pixels.height()),
                        QImage::Format_ARGB32_Premultiplied);
        layer_.setDevicePixelRatio(ratio);
    }
    const QRect used = work.translated(-pixels.topLeft());
    const QPointF origin(pixels.left() / ratio, pixels.top() / ratio);
    const QRectF usedLogical(QPointF(used.topLeft()) / ratio, QSizeF(used.size()) / ratio);

    QColor opaque = colour;
    opaque.setAlpha(255);
    // Draws `marks(layer, top, bottom)` opaque into the layer, stamps the dots
    // that `stamp()` lays over them, then lays the layer on translucent. The
    // marks are cut on the surface's grid of serial bands, as pictures are
    // (drawImageInBands): each piece is clipped alike however the surface is
    // split between threads, so the rows come out the same; `marks` may leave
    // out what lies wholly outside [top, bottom]. Stamped pixels depend on
    // nothing but their dot.
    const auto layOn = [&](const auto& marks, const auto& stamp) {
        {
            QPainter layer(&layer_);
            layer.setCompositionMode(QPainter::CompositionMode_Source);
            layer.fillRect(usedLogical, Qt::transparent);
            layer.setCompositionMode(QPainter::CompositionMode_SourceOver);
            layer.setRenderHint(QPainter::Antialiasing, true);
            if constexpr (!std::is_null_pointer_v<std::decay_t<decltype(marks)>>) {
                for (int row = work.top(); row <= work.bottom(); row = gridRowAfter(row)) {
                    const int end = std::min(gridRowAfter(row), work.bottom() + 1);
                    layer.setClipRect(QRectF(usedLogical.left(), (row - pixels.top()) / ratio, usedLogical.width(),
                                             (end - row) / ratio));
                    layer.translate(-origin);
                    marks(layer, row / ratio - kMargin, end / ratio + kMargin);
                    layer.translate(origin);
                }
            }
        }
        stamp();
        painter.save();
        painter.setOpacity(colour.alphaF());
        painter.drawImage(usedLogical.translated(origin), layer_, QRectF(used));
        painter.restore();
    };
    const auto within = [](const QLineF& line, double top, double bottom) {
        return std::max(line.y1(), line.y2()) >= top && std::min(line.y1(), line.y2()) <= bottom;
    };
    // In layer pixels.
    const auto inLayer = [&](const QPointF& p) { return (p - origin) * ratio; };
    const QRgb dotColour = opaque.rgba();
    // The lines first, then the joints over them, each as one translucent
    // sheet: a joint shows a shade stronger than its line.
    layOn(
        [&](QPainter& layer, double top, double bottom) {
            // Flat ends keep the lines on the fast path; the round end at the
            // tip is a dot of the line's width (the one at the joint would lie
            // under the joint's dot).
            layer.setPen(QPen(opaque, kLineWidth, Qt::SolidLine, Qt::FlatCap));
            for (const QLineF& line : lines_)
                if (within(line, top, bottom)) layer.drawLine(line);
        },
        [&] {
            stampDots(tipMasks_, kLineWidth / 2, ratio, dotColour, used,
                      [&](const QLineF& line) { return inLayer(line.p2()); });
        });
    layOn(nullptr, [&] {
        stampDots(jointMasks_, kJointRadius, ratio, dotColour, used,
                  [&](const QLineF& line) { return inLayer(line.p1()); });
    });
}

}  // namespace rigwell
