// rigwell-cli's frame exports draw the named skin and a sequence's images
// frame by frame, and never the bounding boxes and points.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "cli/CliRun.h"
#include "io/ProjectFile.h"
#include "model/GuideEditing.h"
#include "model/Sequences.h"
#include "model/Stores.h"
#include "render/ImageTestSupport.h"

using namespace rigwell;
using rigwell::testing::near;
using rigwell::testing::pngDataUrl;
using rigwell::testing::solidImage;

namespace {

// Exports a small project's frames through the command-line tool and judges the PNGs by counting
// pixels of known colours. The project is built in the stores, with its skins and sequence images
// told apart by colour, turned into text and saved to a temporary folder; the tool then runs once
// per skin choice. Counts, not positions, decide the outcome, so the layout only has to keep
// enough of the body and of the flame in view. A last run asks for a skin that the project lacks.
Attachment square(const std::string& name, QColor colour, AttachmentSkinId skin = 0) {
    Attachment a;
    a.name = name;
    a.imageData = pngDataUrl(solidImage(40, 40, colour));
    a.width = 40;
    a.height = 40;
    a.skin = skin;
    a.scaleX = a.scaleY = 4;  // large enough to count in a small frame
    return a;
}

// A body that is red in the default skin and green in the goblin's, a flame
// looping yellow, magenta a frame each, and a bounding box around it all.
std::string looksProject() {
    Stores stores;
    Bone hip;
    hip.name = "hip";
    const BoneId bone = stores.skeleton.addBone(hip).id;
    const SlotId body = stores.slots.addSlot(bone, "body").id;
    const AttachmentSkinId goblin = stores.slots.addAttachmentSkin("goblin");
    stores.slots.addAttachment(body, square("body", Qt::red));
    // Both attachments are called "body", so the slot's one active name finds the red or the green
    // square depending on the skin.
    stores.slots.addAttachment(body, square("body", Qt::green, goblin));
    stores.slots.setSlotAttachment(body, std::string("body"));
    Bone tip;
    tip.name = "tip";
    tip.parentId = bone;
    // Drawn at half size times 4, a square is 80 units wide, so the flame covers 20 to 100 and the
    // body's part left of 20 stays in view.
    tip.x = 60;
    const SlotId flame = stores.slots.addSlot(stores.skeleton.addBone(tip).id, "flame").id;
    Attachment fire = square("flame", Qt::yellow);
    RegionSequence sequence;
    sequence.images = {{"flame1.png", pngDataUrl(solidImage(40, 40, Qt::yellow))},
                       {"flame2.png", pngDataUrl(solidImage(40, 40, Qt::magenta))}};
    fire.sequence = sequence;
    stores.slots.addAttachment(flame, fire);
    stores.slots.setSlotAttachment(flame, std::string("flame"));
    const SlotId hit = stores.slots.addSlot(bone, "hit").id;
    addBoundingBox(stores, hit);
    Tracks tracks;
    tracks.set({TrackKind::SlotSequence, flame}, {{0, makeSequenceKey(SequenceMode::Loop, 0, 1)}});
    stores.animation.setAnimations({Animation{"burn", 3, tracks}}, 0);
    return projectText(stores);
}

int countNear(const QImage& image, QColor colour) {
    int count = 0;
    // Every second pixel in both directions is enough: at width 480 a square is about 20 pixels
    // wide, some 100 samples against the limit of 10.
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            if (near(image.pixelColor(x, y), colour, 24)) ++count;
    return count;
}

}  // namespace

TEST(CliLooks, FramesDrawTheNamedSkinAndTheSequencesImagesButNoGuides) {
    QTemporaryDir dir;
    const QString project = dir.filePath("looks.json");
    {
        // The block closes the file, so its bytes are on disk before the tool reads it.
        QFile file(project);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(looksProject()));
    }
    struct Case {
        QStringList skin;
        QColor body, other;
    };
    for (const Case& c : {Case{{}, Qt::red, Qt::green}, Case{{"--skin", "goblin"}, Qt::green, Qt::red},
                          Case{{"--skin", "default"}, Qt::red, Qt::green}}) {
        SCOPED_TRACE(c.skin.join(' ').toStdString());
        const QString folder = dir.filePath("frames" + c.skin.join('-'));
        QStringList args{"export-frames", project, folder, "--width", "480"};
        args << c.skin;
        const CliRun run = runCli(args);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const QImage first(QDir(folder).filePath("frame-00000.png"));
        const QImage second(QDir(folder).filePath("frame-00001.png"));
        ASSERT_FALSE(first.isNull());
        EXPECT_GT(countNear(first, c.body), 10);
        EXPECT_EQ(countNear(first, c.other), 0);
        // The flame's first image, then its second.
        EXPECT_GT(countNear(first, Qt::yellow), 10);
        EXPECT_EQ(countNear(first, Qt::magenta), 0);
        EXPECT_GT(countNear(second, Qt::magenta), 10);
        EXPECT_EQ(countNear(second, Qt::yellow), 0);
        // Pure green is (0, 255, 0), too far from this colour for the tolerance of 24, so the
        // goblin's body is not counted here.
        EXPECT_EQ(countNear(first, QColor(34, 197, 94)), 0) << "no bounding box in an export";
    }
    const CliRun unknown = runCli({"export-frames", project, dir.filePath("x"), "--skin", "orc"});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_NE(unknown.err.find("no skin named \"orc\"; the project's skins are \"default\", \"goblin\""), std::string::npos)
        << unknown.err;
}
