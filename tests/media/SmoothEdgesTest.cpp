#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <QImage>

#include "media/ExportTestInputs.h"
#include "media/FrameSequenceExport.h"

using namespace rigwell;
using rigwell::testing::rootBone;
using rigwell::testing::shortVideo;
using rigwell::testing::showSquare;

namespace {

// One frame of the frame exporter, as its PNG decodes.
QImage firstFrame(const VideoExportInputs& inputs) {
    QImage frame;
    const auto written = renderPngFrames(inputs, kVideoWidth, [&frame](int k, const QByteArray& png) {
        if (k == 0 && !frame.loadFromData(png, "PNG")) return Result<void>::failure("not a PNG");
        return Result<void>::success();
    });
    EXPECT_TRUE(written.ok()) << (written.ok() ? "" : written.error());
    return frame;
}

struct Crossing {
    int rows = 0;          // rows that cross the picture
    int softRows = 0;      // of those, rows whose first picture pixel has a blend of picture and backdrop before it
    int solidInside = 0;   // rows whose pixel three inside the edge is the picture's colour itself
};

// Walks each row from the left to the picture's first pixel that is at
// least half red, and looks at the pixel just before it.
Crossing leftEdges(const QImage& frame, int top, int bottom) {
    Crossing c;
    for (int y = top; y < bottom; ++y) {
        int first = -1;
        for (int x = 0; x < frame.width() && first < 0; ++x)
            if (qRed(frame.pixel(x, y)) >= 135) first = x;
        if (first < 4) continue;
        ++c.rows;
        const int before = qRed(frame.pixel(first - 1, y));
        const int at = qRed(frame.pixel(first, y));
        // Strictly between the backdrop's red (15) and the picture's (255).
        const auto blend = [](int red) { return red > 15 + 8 && red < 255 - 8; };
        c.softRows += blend(before) || blend(at);
        c.solidInside += frame.pixel(first + 3, y) == qRgb(255, 0, 0);
    }
    return c;
}

// Turned pictures show a straight side with intermediate pixels between
// picture and backdrop along its length, in every turn, while their inside
// keeps its colour. Where the side crosses a row just between two pixels both
// come out nearly pure, so most rows, not all, show a blend; a hard edge
// shows none.
TEST(SmoothEdges, ATurnedPicturesSidesBlendIntoTheBackdrop) {
    for (const double turn : {7.0, 30.0, -52.0, 135.0}) {
        VideoExportInputs inputs = shortVideo(1);
        Bone bone = rootBone(0, 0, 0);
        bone.rotation = turn;
        inputs.bones.push_back(bone);
        showSquare(inputs, 0, QColor(255, 0, 0), 240);  // 120 x 120 on the frame
        const QImage frame = firstFrame(inputs);
        ASSERT_FALSE(frame.isNull());
        // The middle rows of the turned square, around the frame's centre.
        const Crossing c = leftEdges(frame, kVideoHeight / 2 - 40, kVideoHeight / 2 + 40);
        EXPECT_EQ(c.rows, 80) << turn;
        EXPECT_GE(c.softRows, c.rows * 3 / 4) << turn << " degrees: hard steps along the side";
        EXPECT_EQ(c.solidInside, c.rows) << turn << " degrees";
    }
}

}  // namespace
