#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "views/timeline/AudioRowPainter.h"
#include "views/timeline/TimelineGeometry.h"

namespace rigwell {
namespace {

// 2.5 s at 24 fps (60 frames) from frame 30 of a 60-frame animation on a
// 1000 px surface: f = 880 / 60, the clip starts at x = 560 and the duration
// ends at the right edge, so the waveform's second half runs off the surface.
class AudioRowDrawing : public ::testing::Test {
protected:
    QImage draw(const AudioLaneInfo& lane) const {
        QImage image(1000, 60, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter p(&image);
        drawAudioRow(p, lane, TimelineGeometry{1000, 60, true, 0});
        return image;
    }
    AudioLaneInfo lane() const {
        AudioLaneInfo l;
        l.enabled = true;
        l.name = "beat.mp3";
        l.offsetFrames = 30;
        l.audioDurationFrames = 60;
        l.waveformPeaks.assign(240, 0.1);
        l.waveformPeaks[20] = 1.0;
        return l;
    }
    static double frameX(double frame) { return 128 + frame * 872.0 / 60; }
};

TEST_F(AudioRowDrawing, TintCoversTheClipWithinTheDurationAndTheWaveformRunsOn) {
    const QImage image = draw(lane());
    // Lane only, before the start; lane and in-duration tint after it.
    const QRgb laneOnly = image.pixel(400, 30);
    const QRgb tinted = image.pixel(800, 30);
    EXPECT_NE(laneOnly, tinted);
    EXPECT_GT(qBlue(tinted), qBlue(laneOnly));
    // The start marker.
    EXPECT_EQ(QColor(image.pixel(static_cast<int>(frameX(30)), 40)).name(), "#7c3aed");
    // Peak 20 is full height: its segment reaches from y 27 to 49.
    const int x20 = static_cast<int>(std::floor(frameX(30 + 20.0 / 239 * 60)));
    const QRgb loud = image.pixel(x20, 29);
    EXPECT_GT(qRed(loud), qRed(tinted) + 40) << QColor(loud).name().toStdString();
    // Outside the lane nothing of the waveform shows.
    EXPECT_EQ(image.pixel(x20, 23), image.pixel(400, 23));
    // The quiet peaks stay near the centre line.
    EXPECT_EQ(image.pixel(x20 + 40, 30), tinted);
}

// The waveform is one filled shape: no column of the clip is left blank
// between peaks, however far apart the frame width puts them.
TEST_F(AudioRowDrawing, TheWaveformIsASolidEnvelopeOfThePeaks) {
    AudioLaneInfo even = lane();
    even.waveformPeaks.assign(240, 0.5);
    const QImage image = draw(even);
    const QRgb wave = image.pixel(700, 38);
    EXPECT_GT(qRed(wave), 150) << QColor(wave).name().toStdString();
    for (int x = static_cast<int>(frameX(30)) + 2; x < 999; ++x) {
        EXPECT_EQ(image.pixel(x, 35), wave) << x;
        EXPECT_EQ(image.pixel(x, 41), wave) << x;
    }
    // Beyond the reach of a half peak (5.5 px) the lane shows through.
    EXPECT_NE(image.pixel(700, 31), wave);
}

TEST_F(AudioRowDrawing, NoWaveformWithoutLengthButTheMarkerStays) {
    AudioLaneInfo undecodable = lane();
    undecodable.audioDurationFrames = 0;
    undecodable.waveformPeaks.clear();
    const QImage image = draw(undecodable);
    EXPECT_EQ(QColor(image.pixel(static_cast<int>(frameX(30)), 40)).name(), "#7c3aed");
    // No tint after the marker: the lane looks the same on both sides.
    EXPECT_EQ(image.pixel(800, 38), image.pixel(400, 38));
}

}  // namespace
}  // namespace rigwell
