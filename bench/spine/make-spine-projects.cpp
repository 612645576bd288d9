// Writes the two projects the packed Spine export is measured on:
//
//   rigwell-make-spine-projects rig OUT.json      a 40-image rig: 40 bones in
//       four limbs under one root, one image each of 48 to 400 pixels a side, every image a
//       painted part on a transparent canvas with a margin of its own, a walk of 60
//       frames
//   rigwell-make-spine-projects large OUT.json    the 50 MB benchmark project
//       (200 bones, 50 keyed frames, 20 images of 1024 x 512, a 10 MB clip)
//       with real pictures: each image a painted part inside a transparent border
//
// The parts look like a rig's painted art: a smooth outlined body with
// antialiased edges, a colour ramp, a soft highlight and shadow, a few
// drawn creases and spots, and a brush grain of a few levels over it all
// (smooth noise of several octaves, not pixel noise), so their PNGs
// compress as such art does.
#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <random>
#include <vector>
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

// Smooth noise in -1..1: random values on a lattice of `cell` pixels,
// blended with a smoothstep, summed over octaves of half the cell and half
// the weight.
class Grain {
public:
    Grain(std::mt19937& random, int width, int height, int cell) {
        for (int c = cell; c >= 2; c /= 2) {
            Octave o;
            o.cell = c;
            o.columns = width / c + 2;
            o.rows = height / c + 2;
            std::uniform_real_distribution<float> value(-1, 1);
            o.values.resize(static_cast<std::size_t>(o.columns * o.rows));
            for (float& v : o.values) v = value(random);
            octaves_.push_back(std::move(o));
        }
    }
    float at(int x, int y) const {
        float sum = 0, weight = 1, total = 0;
        for (const Octave& o : octaves_) {
            const float fx = static_cast<float>(x) / o.cell, fy = static_cast<float>(y) / o.cell;
            const int cx = static_cast<int>(fx), cy = static_cast<int>(fy);
            const float tx = smooth(fx - cx), ty = smooth(fy - cy);
            const auto v = [&](int i, int j) { return o.values[static_cast<std::size_t>(j * o.columns + i)]; };
            const float top = v(cx, cy) + (v(cx + 1, cy) - v(cx, cy)) * tx;
            const float bottom = v(cx, cy + 1) + (v(cx + 1, cy + 1) - v(cx, cy + 1)) * tx;
            sum += weight * (top + (bottom - top) * ty);
            total += weight;
            weight *= 0.55f;
        }
        return sum / total;
    }

private:
    struct Octave {
        int cell = 0, columns = 0, rows = 0;
        std::vector<float> values;
    };
    static float smooth(float t) { return t * t * (3 - 2 * t); }
    std::vector<Octave> octaves_;
};

// A painted part filling `box` of a width x height transparent canvas.
QImage paintedPart(int index, int width, int height, QRect box) {
    std::mt19937 random(static_cast<unsigned>(1000 + index));
    std::uniform_real_distribution<double> unit(0, 1);
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // The outline: an oval whose radius wanders by a few low harmonics.
        const QPointF centre = QRectF(box).center();
        const double rx = box.width() / 2.0 - 3, ry = box.height() / 2.0 - 3;
        double phase[4], amount[4];
        for (int k = 0; k < 4; ++k) {
            phase[k] = unit(random) * 2 * std::numbers::pi;
            amount[k] = 0.02 + 0.05 * unit(random);
        }
        QPainterPath body;
        constexpr int kPoints = 180;
        for (int i = 0; i <= kPoints; ++i) {
            const double a = 2 * std::numbers::pi * i / kPoints;
            double r = 1;
            for (int k = 0; k < 4; ++k) r -= amount[k] * (1 + std::sin((k + 2) * a + phase[k]));
            const QPointF p(centre.x() + rx * std::max(r, 0.6) * std::cos(a), centre.y() + ry * std::max(r, 0.6) * std::sin(a));
            if (i == 0) body.moveTo(p);
            else body.lineTo(p);
        }
        body.closeSubpath();
        const int hue = index * 47 % 360;
        QLinearGradient ramp(box.topLeft(), box.bottomRight());
        ramp.setColorAt(0, QColor::fromHsv(hue, 120, 235));
        ramp.setColorAt(1, QColor::fromHsv((hue + 25) % 360, 200, 150));
        painter.fillPath(body, ramp);
        painter.setClipPath(body);
        // Shadow low on the part, a highlight high on it.
        QRadialGradient shadow(QPointF(centre.x() + rx * 0.3, centre.y() + ry * 0.6), std::max(rx, ry) * 0.9);
        shadow.setColorAt(0, QColor(20, 10, 40, 110));
        shadow.setColorAt(1, QColor(20, 10, 40, 0));
        painter.fillRect(box, shadow);
        QRadialGradient light(QPointF(centre.x() - rx * 0.35, centre.y() - ry * 0.4), std::max(rx, ry) * 0.6);
        light.setColorAt(0, QColor(255, 250, 235, 150));
        light.setColorAt(1, QColor(255, 250, 235, 0));
        painter.fillRect(box, light);
        // Creases and spots, drawn in the part's darker colour.
        painter.setBrush(Qt::NoBrush);
        for (int i = 0; i < 8; ++i) {
            QPainterPath crease;
            const QPointF from(centre.x() + (unit(random) - 0.5) * rx, centre.y() + (unit(random) - 0.5) * ry);
            crease.moveTo(from);
            crease.cubicTo(from + QPointF(unit(random) * 120 - 60, unit(random) * 120 - 60),
                           from + QPointF(unit(random) * 200 - 100, unit(random) * 200 - 100),
                           from + QPointF(unit(random) * 260 - 130, unit(random) * 160 - 80));
            painter.setPen(QPen(QColor::fromHsv((hue + 25) % 360, 220, 90, 160), 2 + 4 * unit(random), Qt::SolidLine,
                                Qt::RoundCap));
            painter.drawPath(crease);
        }
        painter.setPen(Qt::NoPen);
        for (int i = 0; i < 10; ++i) {
            painter.setBrush(QColor::fromHsv((hue + 180) % 360, 90, 200, 120));
            const double s = 4 + unit(random) * std::min(box.width(), box.height()) / 10.0;
            painter.drawEllipse(QPointF(box.left() + unit(random) * box.width(), box.top() + unit(random) * box.height()), s,
                                s * (0.6 + 0.4 * unit(random)));
        }
        painter.setClipping(false);
        painter.setPen(QPen(QColor::fromHsv(hue, 200, 50), 4));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(body);
    }
    // The brush grain: a few levels up or down, in patches of a few pixels.
    const Grain grain(random, width, height, 32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            if (qAlpha(row[x]) == 0) continue;
            const int d = static_cast<int>(std::lround(grain.at(x, y) * 14));
            const auto level = [d](int v) { return std::clamp(v + d, 0, 255); };
            row[x] = qRgba(level(qRed(row[x])), level(qGreen(row[x])), level(qBlue(row[x])), qAlpha(row[x]));
        }
    }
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
        const int mx = width / (4 + i % 5), my = height / (3 + i % 4);
        image.imageData = makeSharedText(pngDataUrl(paintedPart(i, width, height, QRect(mx / 2, my, width - mx, height - 2 * my))));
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
        const int border = 16 + 8 * (i % 6);
        const QImage image = paintedPart(100 + i, 1024, 512, QRect(border, border, 1024 - 2 * border, 512 - 2 * border));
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
