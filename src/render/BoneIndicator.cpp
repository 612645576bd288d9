#include "render/BoneIndicator.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_map>

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>
#include <QRectF>
#include <QString>

#include "render/Palette.h"
#include "render/SkinColor.h"

namespace rigwell {

namespace {

const QColor kSelected = theme::accent;
const QColor kHovered = theme::accent2;
const QColor kNoSkin = theme::boneCol;
const QColor kKeyed = theme::boneCol;
const QColor kLabel(255, 255, 255, qRound(0.9 * 255));

constexpr double kRadius = 6;
constexpr double kSelectedRadius = 8;
constexpr double kKeyRingRadius = 12;
constexpr double kKeyDotRadius = 5;
constexpr double kRotateArcRadius = 28;
constexpr double kLabelOffset = 10;

// Markers repeat a few looks thousands of times per redraw, so each look is
// drawn once into a small image per quarter-pixel phase and then copied.
constexpr int kSpriteHalf = kBoneMarkerReach;  // covers the key ring (12 + 1) and its antialiased edge
constexpr int kPhases = 4;
constexpr std::size_t kMaxSprites = 1024;
constexpr std::size_t kMaxLabels = 4096;

QColor markerColor(const Skin* skin, bool selected, bool hovered) {
    if (selected) return kSelected;
    if (hovered) return kHovered;
    return skinColor(skin, kNoSkin);
}

QPen strokePen(const QColor& color, double width) {
    QPen pen(color);
    pen.setWidthF(width);
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

struct MarkerLook {
    QRgb color;
    bool selected;
    bool keyRing;  // keyed
    bool keyDot;   // keyed in animate mode

    bool operator==(const MarkerLook&) const = default;
};

// The concentric part of the marker: disc, its ring and the key rings.
void paintMarker(QPainter& painter, QPointF c, const MarkerLook& look) {
    const QColor color = QColor::fromRgba(look.color);
    const double r = look.selected ? kSelectedRadius : kRadius;
    painter.setRenderHint(QPainter::Antialiasing, true);

    painter.setOpacity(0.7);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(c, r, r);

    painter.setOpacity(1);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(strokePen(color, 2));
    painter.drawEllipse(c, r, r);

    if (look.keyRing) {
        painter.setPen(strokePen(kKeyed, 2));
        painter.drawEllipse(c, kKeyRingRadius, kKeyRingRadius);
    }
    if (look.keyDot) {
        painter.setPen(strokePen(kKeyed, 2));
        painter.drawEllipse(c, kKeyDotRadius, kKeyDotRadius);
    }
}

struct SpriteKey {
    MarkerLook look;
    int phaseX, phaseY;
    qreal dpr;

    bool operator==(const SpriteKey&) const = default;
};

struct SpriteKeyHash {
    std::size_t operator()(const SpriteKey& k) const {
        std::size_t h = k.look.color;
        h = h * 31 + (k.look.selected ? 1 : 0) + (k.look.keyRing ? 2 : 0) + (k.look.keyDot ? 4 : 0);
        h = h * 31 + static_cast<std::size_t>(k.phaseX * kPhases + k.phaseY);
        return h * 31 + std::hash<qreal>()(k.dpr);
    }
};

// A marker drawn once, cut down to the pixels it covers: copying the
// transparent rest would change nothing and cost as much again.
struct MarkerSprite {
    QImage image;
    QPoint offset;  // of the image's top left in the full sprite, in its pixels
};

// The smallest rectangle holding every pixel that is not fully transparent,
// grown to whole steps of `step` pixels from the top left.
QRect coveredPixels(const QImage& image, int step) {
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(row[x]) == 0) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0) return {};
    left -= left % step;
    top -= top % step;
    right = std::min(image.width() - 1, right + (step - 1 - right % step));
    bottom = std::min(image.height() - 1, bottom + (step - 1 - bottom % step));
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

const MarkerSprite& markerSprite(const SpriteKey& key) {
    static std::unordered_map<SpriteKey, MarkerSprite, SpriteKeyHash> sprites;
    if (const auto it = sprites.find(key); it != sprites.end()) return it->second;
    if (sprites.size() >= kMaxSprites) sprites.clear();  // many skin colours: start over

    const int side = 2 * kSpriteHalf;
    QImage sprite(QSize(side, side) * key.dpr, QImage::Format_ARGB32_Premultiplied);
    sprite.setDevicePixelRatio(key.dpr);
    sprite.fill(Qt::transparent);
    QPainter painter(&sprite);
    const QPointF centre(kSpriteHalf + static_cast<double>(key.phaseX) / kPhases,
                         kSpriteHalf + static_cast<double>(key.phaseY) / kPhases);
    paintMarker(painter, centre, key.look);
    painter.end();
    // Cut on whole drawing units, so the copy still lands on whole pixels.
    const double ratio = key.dpr;
    const QRect kept = ratio == std::round(ratio) ? coveredPixels(sprite, static_cast<int>(ratio)) : sprite.rect();
    MarkerSprite cut{kept.isEmpty() ? QImage() : sprite.copy(kept), kept.topLeft()};
    cut.image.setDevicePixelRatio(ratio);
    return sprites.emplace(key, std::move(cut)).first->second;
}

// Names drawn once, then copied; the text's left baseline end is at `origin`.
struct LabelSprite {
    QImage image;
    QPointF origin;
};

const LabelSprite& labelSprite(const std::string& name, qreal dpr) {
    // Keyed by the name as the model holds it: no text conversion per redraw.
    static std::unordered_map<std::string, LabelSprite> labels;
    static qreal labelsDpr = 0;
    if (dpr != labelsDpr || labels.size() >= kMaxLabels) {
        labels.clear();
        labelsDpr = dpr;
    }
    if (const auto it = labels.find(name); it != labels.end()) return it->second;
    const QString text = QString::fromStdString(name);

    const QFontMetricsF metrics(boneLabelFont());
    const QRectF bounds = metrics.boundingRect(text).adjusted(-2, -2, 2, 2);
    LabelSprite sprite;
    const QSize size(static_cast<int>(std::ceil(bounds.width())), static_cast<int>(std::ceil(bounds.height())));
    sprite.image = QImage(size.expandedTo(QSize(1, 1)) * dpr, QImage::Format_ARGB32_Premultiplied);
    sprite.image.setDevicePixelRatio(dpr);
    sprite.image.fill(Qt::transparent);
    sprite.origin = QPointF(-std::floor(bounds.left()), -std::floor(bounds.top()));
    QPainter painter(&sprite.image);
    painter.setPen(kLabel);
    painter.setFont(boneLabelFont());
    painter.drawText(sprite.origin, text);
    painter.end();
    return labels.emplace(name, std::move(sprite)).first->second;
}

}  // namespace

bool boneIndicatorReaches(double x, double y, double width, double height, const std::string& name, bool labelled,
                          bool rotateArc) {
    double left = kSpriteHalf, right = kSpriteHalf, up = kSpriteHalf, down = kSpriteHalf;
    if (rotateArc) left = right = up = down = std::max(left, kRotateArcRadius + 3);
    if (labelled) {
        // The label starts right of the joint, its baseline above it. Every
        // character (each byte, to be safe) is at most the font's widest.
        static const QFontMetricsF metrics(boneLabelFont());
        right = std::max(right, kLabelOffset + metrics.maxWidth() * static_cast<double>(name.size()) + 4);
        up = std::max(up, kLabelOffset + metrics.ascent() + 4);
        down = std::max(down, metrics.descent() - kLabelOffset + 4);
    }
    // Reaching `right` past the joint touches the area when the joint lies at most `right` left of it, and so on.
    return x >= -right && x <= width + left && y >= -down && y <= height + up;
}

namespace {

// Copies stay sharp only when the painter merely translates.
bool canCopySprites(const QPainter& painter) {
    return painter.worldTransform().type() <= QTransform::TxTranslate && painter.device() != nullptr;
}

}  // namespace

const QFont& boneLabelFont() {
    static const QFont font = [] {
        QFont f(QStringLiteral("JetBrains Mono"));
        f.setStyleHint(QFont::Monospace);
        f.setPixelSize(10);
        return f;
    }();
    return font;
}

void drawBoneIndicator(QPainter& painter, const Bone& bone, const Skin* skin, bool selected, bool hovered, Tool tool,
                       EditorMode mode, bool keyed, const WorldToScreen& worldToScreen) {
    if (!std::isfinite(bone._wx) || !std::isfinite(bone._wy)) return;
    const Point at = worldToScreen(bone._wx, bone._wy);
    if (!std::isfinite(at.x) || !std::isfinite(at.y)) return;
    // Far off the surface (or past what a pixel position can hold): nothing to see.
    if (std::abs(at.x) > 1e7 || std::abs(at.y) > 1e7) return;
    const QPointF c(at.x, at.y);
    const MarkerLook look{markerColor(skin, selected, hovered).rgba(), selected, keyed,
                          mode == EditorMode::Animate && keyed};

    const bool copy = canCopySprites(painter);
    const bool rotateArc = tool == Tool::Rotate && selected && std::isfinite(bone._wrot);
    // Copies change only the opacity; saving the painter's whole state for
    // each of thousands of markers would cost more than the copies.
    const bool onlyCopies = copy && !rotateArc;
    const qreal opacityBefore = painter.opacity();
    if (!onlyCopies) painter.save();
    const qreal dpr = copy ? painter.device()->devicePixelRatioF() : 1;
    if (copy) {
        const QPointF offset = painter.worldTransform().map(QPointF(0, 0));
        const QPointF device = c + offset;
        double baseX = std::floor(device.x());
        double baseY = std::floor(device.y());
        int phaseX = static_cast<int>(std::lround((device.x() - baseX) * kPhases));
        int phaseY = static_cast<int>(std::lround((device.y() - baseY) * kPhases));
        // A fraction that rounds up to a whole pixel moves the base instead.
        if (phaseX == kPhases) {
            phaseX = 0;
            baseX += 1;
        }
        if (phaseY == kPhases) {
            phaseY = 0;
            baseY += 1;
        }
        // Whole device pixels, so the copy is exact; the phase is in the sprite.
        const double x = baseX - kSpriteHalf - offset.x();
        const double y = baseY - kSpriteHalf - offset.y();
        painter.setOpacity(1);
        const MarkerSprite& sprite = markerSprite({look, phaseX, phaseY, dpr});
        if (!sprite.image.isNull())
            painter.drawImage(QPointF(x + sprite.offset.x() / dpr, y + sprite.offset.y() / dpr), sprite.image);
    } else {
        paintMarker(painter, c, look);
    }

    if (selected || hovered) {
        painter.setOpacity(1);
        const QPointF baseline(c.x() + kLabelOffset, c.y() - kLabelOffset);
        if (copy) {
            const LabelSprite& label = labelSprite(bone.name, dpr);
            painter.drawImage(QPointF(std::round(baseline.x() - label.origin.x()),
                                      std::round(baseline.y() - label.origin.y())),
                              label.image);
        } else {
            painter.setPen(kLabel);
            painter.setFont(boneLabelFont());
            painter.drawText(baseline, QString::fromStdString(bone.name));
        }
    }

    if (rotateArc) {
        // Our angles turn clockwise on screen; Qt's arcs turn counter-clockwise.
        const double theta = bone._wrot * std::numbers::pi / 180;
        const double startDeg = -(theta + 0.5) * 180 / std::numbers::pi;
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setOpacity(1);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(strokePen(kKeyed, 3));
        const QRectF arcBox(c.x() - kRotateArcRadius, c.y() - kRotateArcRadius, 2 * kRotateArcRadius,
                            2 * kRotateArcRadius);
        painter.drawArc(arcBox, qRound(startDeg * 16), qRound(180 / std::numbers::pi * 16));
    }
    if (onlyCopies) {
        painter.setOpacity(opacityBefore);
    } else {
        painter.restore();
    }
}

}  // namespace rigwell
