// Writes the two projects the packed Spine export is measured on:
//
//   rigwell-make-spine-projects rig OUT.json      a 40-image rig: 40 bones in
//       four limbs under one root, one image each of 48 to 400 pixels a side, every image a
//       shape on a transparent canvas with a margin of its own, a walk of 60
//       frames
//   rigwell-make-spine-projects large OUT.json    the 50 MB benchmark project
//       (200 bones, 50 keyed frames, 20 images of 1024 x 512, a 10 MB clip)
//       with real pictures: each image's opaque part is noise (so its PNG
//       stays about 2 MB) inside a transparent border
#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <random>
#include <string>

#include "io/DataUrl.h"
#include "io/ProjectFile.h"
#include "model/Stores.h"

namespace {

using namespace rigwell;

std::string pngDataUrl(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytesToDataUrl(bytes, "image/png");
}

QImage shape(int index, int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromHsv(index * 41 % 360, 180, 220));
    const int mx = width / (4 + index % 5), my = height / (3 + index % 4);
    if (index % 2) painter.drawEllipse(QRect(mx, my, width - 2 * mx, height - 2 * my));
    else painter.drawRoundedRect(QRect(mx / 2, my, width - mx, height - 2 * my), 8, 8);
    return image;
}

void rig(Stores& stores) {
    std::mt19937 random(3);
    for (int i = 0; i < 40; ++i) {
        Bone bone;
        bone.name = "bone " + std::to_string(i);
        bone.length = 40;
        // One root: limbs of ten bones hang from the first bone.
        if (i % 10) {
            bone.parentId = i - 1;
            bone.x = 40;
            bone.rotation = 8;
        } else if (i > 0) {
            bone.parentId = 0;
            bone.x = 100.0 * (i / 10);
        }
        stores.skeleton.addBone(bone);
        const Slot slot = stores.slots.addSlot(i, "part " + std::to_string(i));
        const int width = 48 + static_cast<int>(random() % 353);
        const int height = 48 + static_cast<int>(random() % 353);
        Attachment image;
        image.name = "part " + std::to_string(i);
        image.imagePath = image.name + ".png";
        image.imageData = makeSharedText(pngDataUrl(shape(i, width, height)));
        image.width = width;
        image.height = height;
        stores.slots.addAttachment(slot.id, image);
        stores.slots.setSlotAttachment(slot.id, image.name);
    }
    stores.animation.setDuration(60);
    enterAnimateMode(stores.skeleton, stores.animation, stores.editor);
    for (int frame = 0; frame <= 60; frame += 10) {
        stores.animation.setFrame(frame);
        for (int i = 0; i < 40; ++i)
            stores.animation.insertKeyframe(i, Keyframe(BonePose{i % 10 ? 40.0 : 100.0 * (i / 10), frame * 0.5,
                                                                 8 + 20 * std::sin(frame / 10.0 + i), 1, 1}));
    }
    enterSetupMode(stores.skeleton, stores.editor);
}

void large(Stores& stores) {
    std::mt19937 random(7);
    for (int i = 0; i < 200; ++i) {
        Bone bone;
        bone.name = "bone " + std::to_string(i);
        bone.x = i * 1.5;
        bone.y = -i / 3.0;
        if (i > 0) bone.parentId = i - 1;
        stores.skeleton.addBone(bone);
    }
    enterAnimateMode(stores.skeleton, stores.animation, stores.editor);
    for (int frame = 0; frame < 50; ++frame) {
        stores.animation.setFrame(frame);
        for (int i = 0; i < 200; ++i)
            stores.animation.insertKeyframe(i, Keyframe(BonePose{frame * 0.37, i * 0.11, frame * 7.3, 1, 1.25}));
    }
    enterSetupMode(stores.skeleton, stores.editor);
    for (int i = 0; i < 20; ++i) {
        QImage image(1024, 512, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        const int border = 16 + 8 * (i % 6);
        for (int y = border; y < 512 - border; ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = border; x < 1024 - border; ++x) row[x] = qRgba(random() & 255, random() & 255, random() & 255, 255);
        }
        const Slot slot = stores.slots.addSlot(i * 10, "slot " + std::to_string(i));
        Attachment attachment;
        attachment.name = "image " + std::to_string(i);
        attachment.imagePath = attachment.name + ".png";
        attachment.imageData = makeSharedText(pngDataUrl(image));
        attachment.width = 1024;
        attachment.height = 512;
        stores.slots.addAttachment(slot.id, attachment);
        stores.slots.setSlotAttachment(slot.id, attachment.name);
    }
    QByteArray clip(10 << 20, Qt::Uninitialized);
    for (auto& byte : clip) byte = static_cast<char>(random());
    stores.animation.setAudioTrack(makeSharedText(bytesToDataUrl(clip, "audio/wav")), std::string("clip.wav"));
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 3 || (std::string(argv[1]) != "rig" && std::string(argv[1]) != "large")) {
        std::fprintf(stderr, "usage: rigwell-make-spine-projects rig|large OUT.json\n");
        return 2;
    }
    Stores stores;
    if (std::string(argv[1]) == "rig") rig(stores);
    else large(stores);
    auto written = writeProjectFile(argv[2], buildProjectDocument(stores));
    if (!written) {
        std::fprintf(stderr, "%s\n", written.error().c_str());
        return 1;
    }
    return 0;
}
