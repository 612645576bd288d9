/*
 * Turns bones into tapered quadrilaterals and parent links in screen pixels, then paints a whole
 * batch of them at once. boneShapeReaches lets a caller skip bones out of view; add stores the
 * corners of the others, grouped by colour and emphasis, and draw comes last. Under a painter that
 * at most translates, draw fills one image with its own scanline filler and keeps it per thread,
 * to reuse while contentKey returns the same hash. Otherwise it paints each group through
 * QPainter. Positions that are not finite or lie too far off screen are dropped before they are
 * stored.
 */
#include "render/BoneShape.h"

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QPolygonF>
#include <QTransform>
#include <QImage>

#include "render/Palette.h"
#include "render/SkinColor.h"

namespace rigwell {

namespace {

// The widest point lies this far along the bone, as a share of its length.
constexpr double kWidestAt = 0.18;
constexpr double kMaxWidth = 14;
constexpr double kMinWidth = 3;
// How strongly a shape is filled, and a selected or hovered one.
constexpr double kFill = 0.5;
constexpr double kEmphasisedFill = 0.75;
// Beyond this many pixels from the surface nothing is drawn: a pixel
// position that large only slows the rasteriser.
constexpr double kFar = 1e6;

bool finite(Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }
bool near(Point p) { return std::abs(p.x) < kFar && std::abs(p.y) < kFar; }

QPointF qt(Point p) { return {p.x, p.y}; }

}  // namespace

// A fifth of the length, held between 3 and 14: 40 pixels give 8, anything under 15 stays at 3 and
// anything over 70 stays at 14.
double boneShapeWidth(double length) { return std::clamp(length * 0.2, kMinWidth, kMaxWidth); }

// The order of the tests matters: a bone both selected and hovered gets the selection colour.
QColor boneColor(const Skin* skin, bool selected, bool hovered) {
    if (selected) return theme::accent;
    if (hovered) return theme::accent2;
    return skinColor(skin, theme::boneCol);
}

std::optional<BoneShapeOutline> boneShapeOutline(const Bone& bone, const WorldToScreen& worldToScreen) {
    // World values are tested before the mapping and screen values again after it, since a finite
    // world position can still land on an infinite or far-off pixel.
    if (!std::isfinite(bone._wx) || !std::isfinite(bone._wy)) return std::nullopt;
    const Point tipWorld = boneTip(bone);
    if (!finite(tipWorld)) return std::nullopt;
    const Point joint = worldToScreen(bone._wx, bone._wy);
    const Point tip = worldToScreen(tipWorld.x, tipWorld.y);
    if (!finite(joint) || !finite(tip) || !near(joint) || !near(tip)) return std::nullopt;
    const double dx = tip.x - joint.x, dy = tip.y - joint.y;
    const double length = std::hypot(dx, dy);
    // Shorter than the joint marker: the marker alone shows the bone.
    if (length < 1) return std::nullopt;
    const double half = boneShapeWidth(length) / 2;
    const double ux = dx / length, uy = dy / length;
    // A bone from (0, 0) to (100, 0) on screen is 14 wide, so half is 7: the widest point is (18,
    // 0) and the sides land on (18, 7) and (18, -7).
    const Point widest{joint.x + dx * kWidestAt, joint.y + dy * kWidestAt};
    return BoneShapeOutline{joint, {widest.x - uy * half, widest.y + ux * half}, tip,
                            {widest.x + uy * half, widest.y - ux * half}};
}

bool boneShapeReaches(const Bone& bone, const Bone* parent, const WorldToScreen& worldToScreen, double width,
                      double height) {
    // Right starts below left to mark an empty box; the first finite point sets all four edges,
    // and later points can only widen it.
    double left = 0, top = 0, right = -1, bottom = -1;
    const auto take = [&](Point p) {
        if (!finite(p)) return;
        if (right < left) {
            left = right = p.x;
            top = bottom = p.y;
            return;
        }
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    };
    if (std::isfinite(bone._wx) && std::isfinite(bone._wy)) take(worldToScreen(bone._wx, bone._wy));
    const Point tip = boneTip(bone);
    if (finite(tip)) take(worldToScreen(tip.x, tip.y));
    if (parent && std::isfinite(parent->_wx) && std::isfinite(parent->_wy))
        take(worldToScreen(parent->_wx, parent->_wy));
    // Still empty: neither joint nor the tip was finite, so there is nothing to draw.
    if (right < left) return false;
    // The box spans only the joints and the tip, while the sides stand up to 7 pixels off the
    // axis; 14 covers them with room to spare.
    const double margin = kMaxWidth;
    return right >= -margin && left <= width + margin && bottom >= -margin && top <= height + margin;
}

// The returned reference points into looks_, and the push_back may move its elements, so finish
// with one look before asking for another.
BoneShapeBatch::Look& BoneShapeBatch::look(const QColor& color, bool emphasised) {
    const QRgb rgba = color.rgba();
    for (Look& each : looks_)
        if (each.color == rgba && each.emphasised == emphasised) return each;
    looks_.push_back(Look{rgba, emphasised, {}, {}});
    return looks_.back();
}

void BoneShapeBatch::add(const Bone& bone, const Bone* parent, const QColor& color, bool emphasised,
                         const WorldToScreen& worldToScreen) {
    const auto outline = boneShapeOutline(bone, worldToScreen);
    const Point joint = worldToScreen(bone._wx, bone._wy);
    // The joint was mapped before its world values were tested, so it may be used only when this
    // flag is true.
    const bool jointShown = std::isfinite(bone._wx) && std::isfinite(bone._wy) && finite(joint) && near(joint);
    std::optional<Point> parentJoint;
    if (parent && std::isfinite(parent->_wx) && std::isfinite(parent->_wy)) {
        const Point p = worldToScreen(parent->_wx, parent->_wy);
        if (finite(p) && near(p)) parentJoint = p;
    }
    // A bone too short for an outline can still add its link. Leaving before look() is called
    // keeps empty groups out of looks_, so draw can take an empty list to mean nothing to do.
    if (!outline && !(parentJoint && jointShown)) return;
    Look& into = look(color, emphasised);
    if (parentJoint && jointShown) into.links.emplace_back(qt(*parentJoint), qt(joint));
    if (outline) {
        // Joint, side, tip, side runs round the edge without crossing itself. draw steps through
        // this list four at a time, so each bone must add exactly four points.
        into.shapes.push_back(qt(outline->joint));
        into.shapes.push_back(qt(outline->left));
        into.shapes.push_back(qt(outline->tip));
        into.shapes.push_back(qt(outline->right));
    }
}

namespace {

constexpr int kRowSamples = 4;  // coverage samples per pixel row

// Fills the convex quadrilateral `corners` (layer pixels) into `layer`
// (premultiplied ARGB) with `color` at `alpha`, antialiased: four samples
// down each pixel, exact coverage across. Thousands of small shapes cost far
// less this way than through the general path rasteriser.
void fillQuad(QImage& layer, const QPointF* corners, QRgb color, double alpha, std::vector<float>& row) {
    double top = corners[0].y(), bottom = top, left = corners[0].x(), right = left;
    for (int i = 1; i < 4; ++i) {
        top = std::min(top, corners[i].y());
        bottom = std::max(bottom, corners[i].y());
        left = std::min(left, corners[i].x());
        right = std::max(right, corners[i].x());
    }
    // Clamping the bounds to the layer keeps the pixel indexes below inside the image; a shape
    // wholly outside leaves an empty range and returns.
    const int x0 = std::max(0, static_cast<int>(std::floor(left)));
    const int x1 = std::min(layer.width() - 1, static_cast<int>(std::ceil(right)));
    const int y0 = std::max(0, static_cast<int>(std::floor(top)));
    const int y1 = std::min(layer.height() - 1, static_cast<int>(std::ceil(bottom)));
    if (x1 < x0 || y1 < y0) return;
    const double red = qRed(color), green = qGreen(color), blue = qBlue(color);
    row.resize(static_cast<std::size_t>(x1 - x0 + 2));
    for (int y = y0; y <= y1; ++y) {
        // Each sample's span across the row, and the pixels any of them touch.
        double from[kRowSamples], to[kRowSamples];
        int low = x1 + 1, high = x0 - 1;
        for (int sample = 0; sample < kRowSamples; ++sample) {
            // Samples sit in the middle of each quarter row: row 10 is tested at 10.125, 10.375,
            // 10.625 and 10.875.
            const double yc = y + (sample + 0.5) / kRowSamples;
            // Starting inside out means that a height no edge crosses ends with t below f, which
            // counts as empty.
            double f = 1e300, t = -1e300;
            for (int i = 0; i < 4; ++i) {
                const QPointF& p = corners[i];
                const QPointF& q = corners[(i + 1) % 4];
                // Using the same <= at both ends also skips level edges, so the division below
                // never meets a zero divisor.
                if ((p.y() <= yc) == (q.y() <= yc)) continue;  // the edge does not cross this height
                const double x = p.x() + (yc - p.y()) * (q.x() - p.x()) / (q.y() - p.y());
                f = std::min(f, x);
                t = std::max(t, x);
            }
            // The right limit is x1 + 1, the far edge of the last pixel. The floor of t can
            // therefore be one past that pixel, which is why high is capped here and last is
            // checked before it is written.
            f = std::max(f, static_cast<double>(x0));
            t = std::min(t, static_cast<double>(x1 + 1));
            from[sample] = f;
            to[sample] = t;
            if (t > f) {
                low = std::min(low, static_cast<int>(std::floor(f)));
                high = std::max(high, std::min(x1, static_cast<int>(std::floor(t))));
            }
        }
        if (high < low) continue;
        // The buffer still holds sums from earlier rows and shapes. Clearing low to high is
        // enough, as no pixel outside that stretch is read.
        std::fill(row.begin() + (low - x0), row.begin() + (high - x0 + 1), 0.0f);
        const float share = 1.0f / kRowSamples;
        for (int sample = 0; sample < kRowSamples; ++sample) {
            const double f = from[sample], t = to[sample];
            if (t <= f) continue;
            // Each sample adds a quarter of the width it covers in a pixel. From 2.25 to 5.5,
            // pixel 2 gets 0.1875, pixels 3 and 4 get 0.25 each and pixel 5 gets 0.125.
            const int first = static_cast<int>(std::floor(f)), last = static_cast<int>(std::floor(t));
            if (first == last) {
                row[static_cast<std::size_t>(first - x0)] += static_cast<float>((t - f) * share);
                continue;
            }
            row[static_cast<std::size_t>(first - x0)] += static_cast<float>((first + 1 - f) * share);
            for (int x = first + 1; x < last; ++x) row[static_cast<std::size_t>(x - x0)] += share;
            if (last <= x1) row[static_cast<std::size_t>(last - x0)] += static_cast<float>((t - last) * share);
        }
        auto* pixels = reinterpret_cast<QRgb*>(layer.scanLine(y));
        for (int x = low; x <= high; ++x) {
            const float cover = row[static_cast<std::size_t>(x - x0)];
            if (cover <= 0) continue;
            const double a = std::min(1.0f, cover) * alpha;
            const QRgb under = pixels[x];
            const double keep = 1 - a;
            // Colour times a is already premultiplied, so what lies under only needs scaling by 1
            // - a. Red 200 at a = 0.5 over a transparent pixel stores 100 with alpha 128. The
            // alpha within `color` is not read.
            pixels[x] = qRgba(static_cast<int>(red * a + qRed(under) * keep + 0.5),
                              static_cast<int>(green * a + qGreen(under) * keep + 0.5),
                              static_cast<int>(blue * a + qBlue(under) * keep + 0.5),
                              static_cast<int>(255 * a + qAlpha(under) * keep + 0.5));
        }
    }
}

}  // namespace

namespace {

// A straight stroke of `width` from p to q as a quadrilateral.
void strokeQuad(QPointF p, QPointF q, double width, QPointF* corners) {
    const QPointF d = q - p;
    const double length = std::hypot(d.x(), d.y());
    // The fallback avoids dividing by zero. The four corners of a link without length then share
    // one height, so fillQuad finds no crossing and paints nothing.
    const QPointF n = length > 0 ? QPointF(-d.y() / length, d.x() / length) * (width / 2) : QPointF(width / 2, 0);
    corners[0] = p + n;
    corners[1] = q + n;
    corners[2] = q - n;
    corners[3] = p - n;
}

}  // namespace

void BoneShapeBatch::draw(QPainter& painter) const {
    if (looks_.empty()) return;
    constexpr double kLinkWidth = 1, kLinkAlpha = 0.55;
    // Everything goes into one layer the size of the surface, laid on at
    // once; where the painter turns or scales, through the painter itself.
    const QTransform transform = painter.worldTransform();
    QPaintDevice* device = painter.device();
    if (!device || transform.type() > QTransform::TxTranslate) {
        for (const Look& each : looks_) {
            QPen link(QColor::fromRgba(each.color));
            link.setWidthF(kLinkWidth);
            painter.save();
            painter.setRenderHint(QPainter::Antialiasing, true);
            // Multiplied into the opacity the caller has set, which restore then brings back.
            painter.setOpacity(painter.opacity() * kLinkAlpha);
            painter.setPen(link);
            painter.drawLines(each.links.data(), static_cast<int>(each.links.size()));
            painter.restore();
        }
        // A second pass over the looks, so that no link is laid over the shape of an earlier look.
        for (const Look& each : looks_) {
            for (std::size_t i = 0; i + 3 < each.shapes.size(); i += 4) {
                QColor fill = QColor::fromRgba(each.color);
                fill.setAlphaF(static_cast<float>(each.emphasised ? kEmphasisedFill : kFill));
                painter.save();
                painter.setRenderHint(QPainter::Antialiasing, true);
                painter.setPen(Qt::NoPen);
                painter.setBrush(fill);
                painter.drawConvexPolygon(&each.shapes[i], 4);
                painter.restore();
            }
        }
        return;
    }
    const qreal ratio = device->devicePixelRatioF();
    // A 400 by 300 surface at ratio 2 gets a layer of 800 by 600 pixels.
    const QSize size = QSize(device->width(), device->height()) * ratio;
    // A redraw for a change elsewhere (the tool, a label) meets the same
    // shapes again: the layer drawn last time is laid on once more.
    const std::uint64_t key = contentKey(size, transform, ratio);
    // One layer per thread, shared by all batches drawn there: two different batches drawn in turn
    // replace each other's layer and refill it each time.
    static thread_local QImage kept;
    static thread_local std::uint64_t keptKey = 0;
    if (keptKey == key && !kept.isNull() && kept.size() == size) {
        painter.save();
        // The translation is already part of the layer's pixels; leaving it on the painter would
        // shift them twice.
        painter.resetTransform();
        painter.drawImage(QPointF(0, 0), kept);
        painter.restore();
        return;
    }
    QImage layer(size, QImage::Format_ARGB32_Premultiplied);
    if (layer.isNull()) return;
    // A new QImage has undefined contents, and fillQuad blends with what it finds.
    layer.fill(Qt::transparent);
    // Translates first, then scales: (10, 20) moved by (5, 0) at ratio 2 becomes (30, 40).
    const auto toLayer = [&](QPointF p) { return transform.map(p) * ratio; };
    std::vector<float> row;
    QPointF corners[4];
    for (const Look& each : looks_) {
        for (const QLineF& link : each.links) {
            strokeQuad(toLayer(link.p1()), toLayer(link.p2()), kLinkWidth * ratio, corners);
            fillQuad(layer, corners, each.color, kLinkAlpha, row);
        }
    }
    for (const Look& each : looks_) {
        const double fill = each.emphasised ? kEmphasisedFill : kFill;
        for (std::size_t i = 0; i + 3 < each.shapes.size(); i += 4) {
            QPointF shape[4];
            for (std::size_t k = 0; k < 4; ++k) shape[k] = toLayer(each.shapes[i + k]);
            fillQuad(layer, shape, each.color, fill, row);
        }
    }
    // Makes the denser layer cover the surface at its normal size. The ratio stays with the image,
    // so the reuse path above need not set it again.
    layer.setDevicePixelRatio(ratio);
    painter.save();
    painter.resetTransform();
    painter.drawImage(QPointF(0, 0), layer);
    painter.restore();
    kept = std::move(layer);
    keptKey = key;
}

// Anything new that affects the layer's pixels must be mixed in here, or draw would lay on an
// outdated layer. Looks are hashed in their stored order, which is also the painting order.
std::uint64_t BoneShapeBatch::contentKey(QSize size, const QTransform& transform, qreal ratio) const {
    // FNV-1a over every number that decides the layer's pixels.
    std::uint64_t hash = 1469598103934665603ull;
    const auto mix = [&hash](const void* data, std::size_t bytes) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < bytes; ++i) hash = (hash ^ p[i]) * 1099511628211ull;
    };
    const int dims[2] = {size.width(), size.height()};
    mix(dims, sizeof dims);
    // dx and dy are enough, as draw gets this far only when the transform is a translation at
    // most.
    const double frame[3] = {transform.dx(), transform.dy(), ratio};
    mix(frame, sizeof frame);
    for (const Look& each : looks_) {
        // Members are mixed one by one: hashing a Look as a block would take in padding and the
        // vectors' pointers instead of their points.
        mix(&each.color, sizeof each.color);
        const unsigned char emphasised = each.emphasised ? 1 : 0;
        mix(&emphasised, 1);
        mix(each.shapes.data(), each.shapes.size() * sizeof(QPointF));
        mix(each.links.data(), each.links.size() * sizeof(QLineF));
        // The lengths tell apart lists whose bytes run on alike but are split differently between
        // shapes, links and looks.
        const std::size_t counts[2] = {each.shapes.size(), each.links.size()};
        mix(counts, sizeof counts);
    }
    return hash;
}

}  // namespace rigwell
