/*
 * Paints the preview-audio row of the timeline strip in one pass and keeps no state between calls.
 * Horizontal positions come from the geometry's frame mapping, vertical ones from fixed pixel
 * constants. The painting order matters: row tint and labels lie at the bottom, then the lane, the
 * waveform, the start marker and the tint of the part within the duration. Clips are nested with
 * save and restore, so the painter's clip is back as it came when the bottom line is drawn across
 * the full width.
 */
#include "views/timeline/AudioRowPainter.h"

#include <cstdint>

#include <QPainter>
#include <QPolygonF>
#include <algorithm>

#include "views/timeline/TimelineGeometry.h"
#include "views/widgets/Theme.h"

namespace rigwell {

namespace {

const QColor kRowTint{124, 58, 237, 31};     // 0.12
const QColor kLaneTint{124, 58, 237, 46};    // 0.18
const QColor kInDurationTint{124, 58, 237, 26};  // 0.1
const QColor kTitle{0xc4, 0xb5, 0xfd};
const QColor kWave{0xc0, 0x84, 0xfc};
const QColor kBottomLine{42, 42, 61, 128};  // 0.5

constexpr double kTop = 20;
constexpr double kHeight = 36;
constexpr double kLaneTop = 24;
constexpr double kLaneHeight = 28;
constexpr double kWaveCentre = 38;
// Reach to either side of the centre line, so the wave spans y 27 to 49 inside the lane's 24 to
// 52.
constexpr double kWaveReach = 11;

}  // namespace

void drawAudioRow(QPainter& p, const AudioLaneInfo& lane, const TimelineGeometry& g) {
    const double w = g.width;
    const double left = timeline::kLabelWidth;
    const double f = g.frameWidth();
    const double start = g.frameX(lane.offsetFrames);
    // In 64 bits: a file's offset may be any whole number.
    const std::int64_t offset = lane.offsetFrames;
    // With a duration of 100, a 50-frame clip at 80 counts 20 frames, and one at 120 gives -20,
    // raised to 0.
    const auto inDuration = std::max<std::int64_t>(0, std::min<std::int64_t>(g.duration - offset, lane.audioDurationFrames));
    const double end = start + inDuration * f;

    p.fillRect(QRectF(0, kTop, w, kHeight), kRowTint);
    p.setPen(kTitle);
    p.setFont(theme::monoFont(theme::kFontSmall));
    p.drawText(QPointF(8, 34), QStringLiteral("Audio"));
    p.setPen(theme::accent);
    p.setFont(theme::monoFont(theme::kFontTiny));
    p.drawText(QPointF(8, 46), lane.name ? QString::fromStdString(*lane.name) : QStringLiteral("Track"));

    const QRectF laneRect(left, kLaneTop, w - left, kLaneHeight);
    p.fillRect(laneRect, kLaneTint);
    // Frames stay out of the name column; offset 0 lies clear of its edge.
    p.save();
    p.setClipRect(QRectF(left, kTop, w, kHeight), Qt::IntersectClip);

    const auto peaks = lane.waveformPeaks.size();
    // Two peaks are the least that peakX can spread, as it divides by peaks - 1; a clip wholly
    // outside the duration draws no wave.
    if (lane.audioDurationFrames > 0 && peaks >= 2 &&
        std::min<std::int64_t>(g.duration, offset + lane.audioDurationFrames) > std::max<std::int64_t>(0, offset)) {
        p.save();
        p.setClipRect(laneRect, Qt::IntersectClip);
        // The envelope of the peaks, filled: solid at every frame width,
        // where one tick per peak left gaps or merged into a blur.
        QPolygonF envelope;
        envelope.reserve(static_cast<qsizetype>(2 * peaks));
        const auto peakX = [&](std::size_t j) {
            return g.frameX(lane.offsetFrames + static_cast<double>(j) / static_cast<double>(peaks - 1) *
                                                    lane.audioDurationFrames);
        };
        const auto reach = [&](std::size_t j) { return kWaveReach * std::clamp(lane.waveformPeaks[j], 0.0, 1.0); };
        for (std::size_t j = 0; j < peaks; ++j) envelope << QPointF(peakX(j), kWaveCentre - reach(j));
        // Back along the lower edge from right to left, so the outline closes without crossing
        // itself.
        for (std::size_t j = peaks; j-- > 0;) envelope << QPointF(peakX(j), kWaveCentre + reach(j));
        p.setPen(QPen(kWave, 1));  // silence still shows as a line
        p.setBrush(kWave);
        p.drawPolygon(envelope);
        p.restore();
    }

    p.fillRect(QRectF(start - 1, 22, 2, 32), theme::accent);
    if (end > start) p.fillRect(QRectF(start, kLaneTop, end - start, kLaneHeight), kInDurationTint);
    p.restore();
    p.fillRect(QRectF(0, 56 - 0.5, w, 1), kBottomLine);
}

}  // namespace rigwell
