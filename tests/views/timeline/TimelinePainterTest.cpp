#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "views/widgets/Theme.h"
#include "views/timeline/TimelineGeometry.h"
#include "views/timeline/TimelinePainter.h"
#include "model/BoneKeyTables.h"
#include "support/TestBones.h"

namespace rigwell {
namespace {

using testing::makeBone;

// 55 frames on 1008 px: exactly 16 px a frame, so frame k lies at 128 + 16k.
// Rows: hip (green skin), arm (red skin, selected), leg (missing skin, the
// primary selection only), tail (skin with no colour).
class StripDrawing : public ::testing::Test {
protected:
    StripDrawing() {
        skins = {Skin{0, "default", "#00ff00"}, Skin{1, "red", "#ff0000"}, Skin{2, "blank", ""}};
        bones = {makeBone(10, "hip", 0, 0), makeBone(11, "arm", 0, 1),
                 makeBone(12, "leg", 0, 7), makeBone(13, "tail", 0, 2)};
        KeyframeTable table;
        table.set(10, BoneKeys{{5, Keyframe{}}, {40, Keyframe{}}});
        table.set(12, BoneKeys{{20, Keyframe{}}});
        tracks = tracksFromTables(table);
    }

    TimelineScene scene() const {
        rows = timelineRows(bones, {}, tracks, expanded);
        TimelineScene drawn{bones,     skins, tracks, rows, static_cast<int>(rows.size()), frame, 55, primary,
                            selection, audio, 1008,   height()};
        drawn.selectedKeys = &picked;
        drawn.selectedKeysShift = shift;
        drawn.expanded = &expanded;
        drawn.headerTop = headerTop;
        return drawn;
    }
    double height() const {
        return 20 + (audio.enabled ? 36 : 0) +
               28.0 * static_cast<double>(timelineRows(bones, {}, tracks, expanded).size());
    }

    QImage draw(const std::vector<QRect>& pieces = {}, const AudioRowPainter& audioRow = {}) const {
        QImage image(1008, static_cast<int>(height()), QImage::Format_RGB32);
        image.fill(Qt::magenta);  // anything left unpainted shows
        if (pieces.empty()) {
            drawTimelineStrip(image, QPoint(0, 0), scene(), audioRow);
            return image;
        }
        // As the widget repaints: each exposed part drawn on its own, then shown.
        for (const QRect& piece : pieces) {
            QImage part(piece.size(), QImage::Format_RGB32);
            part.fill(Qt::cyan);
            drawTimelineStrip(part, piece.topLeft(), scene(), audioRow);
            QPainter(&image).drawImage(piece.topLeft(), part);
        }
        return image;
    }

    std::vector<Skin> skins;
    std::vector<Bone> bones;
    Tracks tracks;
    std::set<BoneId> expanded;
    KeySelection picked;
    int shift = 0;
    mutable std::vector<TimelineRow> rows;
    int frame = 10;
    std::optional<BoneId> primary = 12;
    std::vector<BoneId> selection{11};
    AudioLaneInfo audio;
    double headerTop = 0;
};

QColor at(const QImage& image, int x, int y) { return image.pixelColor(x, y); }

bool near(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) <= 1 && std::abs(a.green() - b.green()) <= 1 &&
           std::abs(a.blue() - b.blue()) <= 1;
}

TEST_F(StripDrawing, RowsShowSelectionSkinAndKeys) {
    const QImage image = draw();
    // Row fills, sampled clear of names, ticks, keys and row lines.
    EXPECT_EQ(at(image, 608, 22), theme::panel);            // even row
    EXPECT_EQ(at(image, 608, 106), QColor(0x11, 0x11, 0x19));  // odd row
    const QColor tinted(35, 25, 58);                         // accent at 15% over the panel
    EXPECT_TRUE(near(at(image, 608, 50), tinted)) << at(image, 608, 50).name().toStdString();
    EXPECT_TRUE(near(at(image, 608, 78), tinted)) << at(image, 608, 78).name().toStdString();

    // Skin stripes, with the accent where the skin or its colour is missing.
    EXPECT_EQ(at(image, 1, 30), QColor(0, 255, 0));
    EXPECT_EQ(at(image, 1, 60), QColor(255, 0, 0));
    EXPECT_EQ(at(image, 1, 88), theme::accent);
    EXPECT_EQ(at(image, 1, 116), theme::accent);

    // Diamonds at 128 + 16k on their row's centre line, and nowhere else.
    const QColor keyColour(0xf5, 0x9e, 0x0b);
    EXPECT_EQ(at(image, 208, 34), keyColour);
    EXPECT_EQ(at(image, 768, 34), keyColour);
    EXPECT_EQ(at(image, 448, 90), keyColour);
    EXPECT_NE(at(image, 448, 62), keyColour);
    EXPECT_NE(at(image, 218, 34), keyColour);  // beyond the diamond's reach

    // The playhead at frame 10 runs the full height.
    for (const int y : {2, 34, 62, 130}) {
        EXPECT_EQ(at(image, 287, y), theme::accent) << y;
        EXPECT_EQ(at(image, 288, y), theme::accent) << y;
    }
}

TEST_F(StripDrawing, RulerTicksHaveThreeHeights) {
    const QImage image = draw();
    EXPECT_EQ(at(image, 136, 17), theme::panel2);  // between ticks
    EXPECT_EQ(at(image, 60, 10), theme::panel);    // the label column has no ruler
    const auto lit = [&](int x, int y) { return at(image, x, y).red() > theme::panel2.red(); };
    // Frame 30 (x 608) from the top, frame 5 (x 208) from y 6, frame 1 (x 144) from y 12.
    EXPECT_TRUE(lit(608, 1));
    EXPECT_TRUE(lit(208, 8));
    EXPECT_FALSE(lit(208, 4));
    EXPECT_TRUE(lit(144, 15));
    EXPECT_FALSE(lit(144, 10));
}

TEST_F(StripDrawing, PartialRedrawsMatchAFullOne) {
    const QImage full = draw();
    ASSERT_EQ(full.pixelColor(0, 0), theme::panel);
    // Repaints of the exposed parts only, cut through ticks, numbers, names and keys.
    EXPECT_EQ(draw({QRect(0, 0, 1008, 47), QRect(0, 47, 1008, 200)}), full);
    EXPECT_EQ(draw({QRect(0, 0, 205, 132), QRect(205, 0, 803, 132)}), full);
    EXPECT_EQ(draw({QRect(0, 0, 125, 132), QRect(125, 0, 600, 90), QRect(125, 90, 883, 42), QRect(725, 0, 283, 90)}),
              full);
}

// Scrolled down, the ruler (and the audio row) are drawn at the top of the
// part in view, over the rows there; parts drawn alone still match.
TEST_F(StripDrawing, PinnedRulerIsDrawnOverTheRowsInView) {
    const QImage unscrolled = draw();
    headerTop = 47;
    bool called = false;
    const AudioRowPainter audioRow = [&](QPainter& p, const AudioLaneInfo&, const TimelineGeometry& g) {
        called = true;
        // The audio row draws where it always does; the painter is moved down.
        EXPECT_DOUBLE_EQ(g.headerTop, 0);
        p.fillRect(QRectF(0, 20, g.width, 36), Qt::blue);
    };
    const QImage full = draw({}, audioRow);
    const auto lit = [](const QImage& image, int x, int y) { return image.pixelColor(x, y).red() > theme::panel2.red(); };
    // Frame 1's short tick from 12 px down the ruler, now from y 59.
    EXPECT_TRUE(lit(full, 144, 47 + 15));
    EXPECT_FALSE(lit(full, 144, 47 + 10));
    EXPECT_EQ(full.pixelColor(600, 47 + 17), theme::panel2);
    // The ruler's band equals the unscrolled one, row for row.
    EXPECT_EQ(full.copy(0, 47, 1008, 20), unscrolled.copy(0, 0, 1008, 20));
    // Above it, the rows as they were.
    EXPECT_EQ(full.copy(0, 20, 1008, 27), unscrolled.copy(0, 20, 1008, 27));
    EXPECT_EQ(draw({QRect(0, 0, 1008, 50), QRect(0, 50, 1008, 200)}, audioRow), full);
    EXPECT_EQ(draw({QRect(0, 0, 300, 132), QRect(300, 0, 708, 132)}, audioRow), full);

    audio.enabled = true;
    const QImage withAudio = draw({}, audioRow);
    EXPECT_TRUE(called);
    EXPECT_EQ(withAudio.pixelColor(600, 47 + 30), QColor(Qt::blue));
    EXPECT_NE(withAudio.pixelColor(600, 30), QColor(Qt::blue));
}

TEST_F(StripDrawing, AudioRowIsHandedOverAndPushesTheRowsDown) {
    bool called = false;
    const AudioRowPainter audioRow = [&](QPainter& p, const AudioLaneInfo& lane, const TimelineGeometry& g) {
        called = true;
        EXPECT_EQ(lane.offsetFrames, 3);
        EXPECT_DOUBLE_EQ(g.rowTop(0), 56);
        p.fillRect(QRectF(0, 20, g.width, 36), Qt::blue);
    };
    audio.offsetFrames = 3;
    draw({}, audioRow);
    EXPECT_FALSE(called);  // no audio loaded: no row

    audio.enabled = true;
    const QImage image = draw({}, audioRow);
    EXPECT_TRUE(called);
    EXPECT_EQ(at(image, 608, 40), QColor(Qt::blue));
    EXPECT_EQ(at(image, 1, 66), QColor(0, 255, 0));  // hip's stripe, one audio row lower
    EXPECT_EQ(at(image, 208, 34 + 36), QColor(0xf5, 0x9e, 0x0b));
}


// Expanded, the hip is followed by its Rotate, Translate and Scale rows:
// darker, their labels indented past the bone names' start, each with only
// its own property's marks; the triangle at the name column's right points
// down on an expanded bone and right on the others.
TEST_F(StripDrawing, ExpandedBoneShowsItsPropertyRows) {
    Tracks only = tracks;
    TrackKeys rotate = *only.find({TrackKind::BoneRotate, 10});
    rotate.emplace(30, Key{});
    only.set({TrackKind::BoneRotate, 10}, rotate);
    tracks = only;
    expanded = {10};
    // Rows: hip 20-48, Rotate 48-76, Translate 76-104, Scale 104-132, arm, leg, tail 188-216.
    const QImage image = draw();
    ASSERT_EQ(image.height(), 20 + 7 * 28);
    const QColor propertyFill(0x0e, 0x0e, 0x15);
    const QColor keyColour(0xf5, 0x9e, 0x0b);
    for (const int y : {50, 78, 106}) EXPECT_EQ(at(image, 608, y), propertyFill) << y;
    EXPECT_EQ(at(image, 1, 60), QColor(0, 255, 0));  // the bone's stripe runs on

    const auto inked = [&](int x0, int x1, int top) {
        for (int x = x0; x <= x1; ++x)
            for (int y = top + 6; y < top + 22; ++y)
                if (at(image, x, y) != propertyFill && at(image, x, y) != theme::panel) return true;
        return false;
    };
    EXPECT_TRUE(inked(8, 19, 20));     // "hip" starts at the names' margin
    EXPECT_FALSE(inked(4, 19, 48));    // "Rotate" starts further in
    EXPECT_TRUE(inked(20, 70, 48));
    EXPECT_TRUE(inked(20, 70, 104));   // "Scale"

    // Marks: the bone row shows the rotate-only key at 30, the Rotate row too,
    // the Translate row not.
    EXPECT_EQ(at(image, 608, 34), keyColour);
    EXPECT_EQ(at(image, 608, 62), keyColour);
    EXPECT_NE(at(image, 608, 90), keyColour);
    for (const int y : {34, 62, 90, 118}) EXPECT_EQ(at(image, 208, y), keyColour) << y;
    // The arm's rows moved down by three: leg's key at 20 is now on row 5.
    EXPECT_EQ(at(image, 448, 20 + 5 * 28 + 14), keyColour);

    const QColor expander(0x64, 0x74, 0x8b);
    // The triangle is centred 11 px left of the frames.
    EXPECT_EQ(at(image, 110, 34 - 2), expander);   // pointing down
    EXPECT_NE(at(image, 107, 34 + 1), expander);
    EXPECT_EQ(at(image, 107, 202 + 1), expander);  // the tail's points right
    EXPECT_NE(at(image, 110, 202 - 2), expander);
    EXPECT_NE(at(image, 107, 62 + 1), expander);   // property rows have none
    for (int x = 112; x < 115; ++x) EXPECT_NE(at(image, x, 34), expander) << "clear of the frame-0 diamond";
}

// A picked key is white wherever it shows: on its property row and on the
// bone row's mark; the other properties' marks at that frame stay unpicked.
TEST_F(StripDrawing, PickedPropertyKeysShowOnTheirRowAndTheBoneRow) {
    expanded = {10};
    picked = {KeyRef{{TrackKind::BoneRotate, 10}, 40}};
    const QImage image = draw();
    const QColor keyColour(0xf5, 0x9e, 0x0b);
    EXPECT_EQ(at(image, 768, 34), QColor(Qt::white));
    EXPECT_EQ(at(image, 768, 62), QColor(Qt::white));
    EXPECT_EQ(at(image, 768, 90), keyColour);
    EXPECT_EQ(at(image, 768, 118), keyColour);
    EXPECT_EQ(at(image, 208, 62), keyColour);

    // Collapsed, the bone row still shows it picked.
    expanded.clear();
    EXPECT_EQ(at(draw(), 768, 34), QColor(Qt::white));
}

// While picked keys are dragged they show where they would land; the keys of
// the other properties at their frame stay where they are.
TEST_F(StripDrawing, DraggedPropertyKeysLeaveTheOthersBehind) {
    expanded = {10};
    picked = {KeyRef{{TrackKind::BoneRotate, 10}, 40}};
    shift = 5;  // frame 45 lies at x 848
    const QImage image = draw();
    const QColor keyColour(0xf5, 0x9e, 0x0b);
    EXPECT_EQ(at(image, 848, 34), QColor(Qt::white));
    EXPECT_EQ(at(image, 768, 34), keyColour);  // translate and scale stay at 40
    EXPECT_EQ(at(image, 848, 62), QColor(Qt::white));
    EXPECT_NE(at(image, 768, 62), keyColour);
    EXPECT_EQ(at(image, 768, 90), keyColour);
    EXPECT_NE(at(image, 848, 90), QColor(Qt::white));
}

}  // namespace
}  // namespace rigwell
