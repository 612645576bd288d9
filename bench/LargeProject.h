/*
 * Fills empty stores with a repeatable project for benchmarks to edit, save and open. Bones go in
 * first, because keys and slots refer to them by number, which counts on ids running from 0 in the
 * order of adding. One generator with a fixed seed feeds the images, then the clip, so equal flags
 * give equal bytes.
 */
#pragma once

#include <QByteArray>
#include <random>
#include <string>

#include "io/DataUrl.h"
#include "model/Stores.h"

namespace rigwell::bench {

inline QByteArray noise(std::size_t size, std::mt19937& random) {
    QByteArray bytes(static_cast<qsizetype>(size), Qt::Uninitialized);
    // Keeps the low 8 bits of each draw; the array starts uninitialised, so every byte must be
    // written.
    for (auto& byte : bytes) byte = static_cast<char>(random());
    return bytes;
}

// 200 bones with 50 keyframes each (about 1 MB of project text); with media,
// also 20 images of 2 MB and a 10 MB clip (about 50 MB of text).
inline void fillLargeProject(Stores& stores, bool withMedia = true) {
    std::mt19937 random(7);
    for (int i = 0; i < 200; ++i) {
        Bone bone;
        bone.name = "bone " + std::to_string(i);
        bone.x = i * 1.5;
        bone.y = -i / 3.0;
        // Bone 0 stays the root; the rest hang in one chain.
        if (i > 0) bone.parentId = i - 1;
        stores.skeleton.addBone(bone);
    }
    enterAnimateMode(stores.skeleton, stores.animation, stores.editor);
    for (int frame = 0; frame < 50; ++frame) {
        stores.animation.setFrame(frame);
        for (int i = 0; i < 200; ++i)
            stores.animation.insertKeyframe(i, Keyframe(BonePose{frame * 0.37, i * 0.11, frame * 7.3, 1, 1.25}));
    }
    for (int i = 0; i < 20; ++i) {
        const Slot slot = stores.slots.addSlot(i * 10, "slot " + std::to_string(i));
        Attachment attachment;
        attachment.name = "image " + std::to_string(i);
        attachment.imagePath = attachment.name + ".png";
        // Without media the images remain, at 64 bytes of noise each.
        attachment.imageData = makeSharedText(bytesToDataUrl(noise(withMedia ? 2 << 20 : 64, random), "image/png"));
        attachment.width = 1024;
        attachment.height = 512;
        stores.slots.addAttachment(slot.id, attachment);
    }
    if (withMedia) {
        stores.animation.setAudioTrack(makeSharedText(bytesToDataUrl(noise(10 << 20, random), "audio/wav")),
                                       std::string("clip.wav"));
    }
}

}  // namespace rigwell::bench
