// Writes a project at the scale of the largest rigs: by default 16,000 bones
// (160 figures of ten chains of ten bones), 1,600 images of 96 x 96 pixels
// (one on every tenth bone) and 40 keyed frames. With ANIMATIONS 2 it holds
// a second animation beside the first (a 1.2 file): the same frames keyed
// with other turns, eased or stepped on some bones, and every fourth slot
// hiding its image from frame 20 to 30.
//
//   rigwell-make-rig-project OUT.json [BONES] [IMAGES] [ANIMATIONS]

#include <QBuffer>
#include <QGuiApplication>
#include <QFile>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "io/DataUrl.h"
#include "io/ProjectFile.h"
#include "model/BoneKeyTables.h"
#include "model/Stores.h"

namespace {

using namespace rigwell;

constexpr int kChain = 10;             // bones per chain
constexpr int kChainsPerFigure = 10;   // chains hang from the figure's first bone
constexpr int kDuration = 40;

// A picture of its own for every image, so no two texts are the same.
std::string picture(int index) {
    QImage image(96, 96, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor::fromHsv(index * 37 % 360, 160 + index % 90, 200));
    painter.setPen(QPen(QColor(20, 20, 30), 3));
    painter.drawRoundedRect(QRectF(6, 10 + index % 7, 84, 70), 18, 18);
    painter.drawText(QRectF(0, 30, 96, 30), Qt::AlignCenter, QString::number(index));
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytesToDataUrl(png, "image/png");
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);  // the pictures carry drawn text
    if (argc < 2) {
        std::fputs("usage: rigwell-make-rig-project OUT.json [BONES] [IMAGES] [ANIMATIONS]\n", stderr);
        return 2;
    }
    const int boneCount = argc > 2 ? std::atoi(argv[2]) : 16000;
    const int imageCount = argc > 3 ? std::atoi(argv[3]) : 1600;
    const bool twoAnimations = argc > 4 && std::atoi(argv[4]) == 2;
    const int perFigure = kChain * kChainsPerFigure;

    Stores stores;
    for (int i = 0; i < boneCount; ++i) {
        const int figure = i / perFigure, inFigure = i % perFigure;
        Bone bone;
        bone.name = "figure " + std::to_string(figure) + " bone " + std::to_string(inFigure);
        bone.length = 30;
        if (inFigure == 0) {
            // Figures stand in a grid around the origin.
            bone.x = (figure % 16 - 8) * 240.0;
            bone.y = (figure / 16 - 5) * 220.0;
        } else if (inFigure % kChain == 0) {
            bone.parentId = i - inFigure;  // a chain starts at the figure's root
            bone.rotation = inFigure / kChain * 36.0;
            bone.x = 10;
        } else {
            bone.parentId = i - 1;
            bone.x = 30;
            bone.rotation = 4;
        }
        stores.skeleton.addBone(bone);
    }
    for (int i = 0; i < imageCount && boneCount > 0; ++i) {
        const BoneId bone = static_cast<BoneId>(static_cast<long long>(i) * boneCount / imageCount);
        const Slot slot = stores.slots.addSlot(bone, "slot " + std::to_string(i));
        Attachment attachment;
        attachment.name = "image " + std::to_string(i);
        attachment.imagePath = attachment.name + ".png";
        attachment.imageData = makeSharedText(picture(i));
        attachment.width = 96;
        attachment.height = 96;
        stores.slots.addAttachment(slot.id, attachment);
        stores.slots.setSlotAttachment(slot.id, attachment.name);  // shown, so every frame draws it
    }
    stores.skeleton.saveSetupPose();
    KeyframeTable table, other;
    for (const Bone& bone : stores.skeleton.state().bones) {
        BoneKeys keys;
        Keyframe start(bone.pose()), middle(bone.pose()), end(bone.pose());
        middle.rotation += 12 * std::sin(bone.id * 0.7);
        end.rotation -= 8 * std::cos(bone.id * 0.3);
        keys[0] = start;
        keys[kDuration / 2] = middle;
        keys[kDuration - 1] = end;
        table.set(bone.id, keys);
        for (auto& [frame, key] : keys) {
            key.rotation += 5 * std::sin(bone.id * 0.11 + frame);
            if (bone.id % 3 == 0) key.curve = KeyCurve::bezier(0.25, 0.1, 0.25, 1);
            else if (bone.id % 7 == 0) key.curve = KeyCurve::stepped();
        }
        other.set(bone.id, keys);
    }
    if (twoAnimations) {
        SlotKeyTable swaps;
        const auto& slots = stores.slots.state().slots;
        for (std::size_t i = 0; i < slots.size(); i += 4)
            swaps[slots[i].id] = {{0, slots[i].attachmentName}, {20, std::nullopt}, {30, slots[i].attachmentName}};
        std::vector<Animation> animations(2);
        animations[0] = {"walk", kDuration, tracksFromTables(table)};
        animations[1] = {"wave", kDuration, tracksFromTables(other, swaps)};
        stores.animation.setAnimations(std::move(animations), 0);
    } else {
        stores.animation.setDuration(kDuration);
        stores.animation.setTracks(tracksFromTables(table));
    }

    QFile out(QString::fromLocal8Bit(argv[1]));
    if (!out.open(QIODevice::WriteOnly) || out.write(QByteArray::fromStdString(projectText(stores))) < 0) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    std::printf("%s: %d bones, %d images, %d frames, %d animation(s), %lld bytes\n", argv[1], boneCount, imageCount,
                kDuration, twoAnimations ? 2 : 1, static_cast<long long>(out.size()));
    return 0;
}
