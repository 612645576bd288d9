#include "model/VideoPose.h"

#include <iterator>

#include "model/PoseMath.h"

namespace rigwell {

namespace {

void copyWholeKey(Bone& bone, const Keyframe& key) {
    bone.x = key.x;
    bone.y = key.y;
    bone.rotation = key.rotation;
    bone.scaleX = key.scaleX;
    bone.scaleY = key.scaleY;
    if (key.length) bone.length = *key.length;
}

void poseBone(Bone& bone, const BoneKeys& keys, int frame) {
    // Greatest key <= frame and smallest key >= frame; clamped to the ends.
    auto next = keys.lower_bound(frame);
    if (next == keys.end()) return copyWholeKey(bone, std::prev(next)->second);
    if (next->first == frame || next == keys.begin()) return copyWholeKey(bone, next->second);
    const auto prev = std::prev(next);
    const double t = static_cast<double>(frame - prev->first) / static_cast<double>(next->first - prev->first);
    const Keyframe& a = prev->second;
    const Keyframe& b = next->second;
    bone.x = lerp(a.x, b.x, t);
    bone.y = lerp(a.y, b.y, t);
    bone.rotation = lerp(a.rotation, b.rotation, t);
    bone.scaleX = lerp(a.scaleX, b.scaleX, t);
    bone.scaleY = lerp(a.scaleY, b.scaleY, t);
}

}  // namespace

void poseBonesForVideoFrame(std::vector<Bone>& bones, const KeyframeTable& keyframes, int frame) {
    if (keyframes.empty()) return;
    for (Bone& bone : bones) {
        const BoneKeys* keys = keyframes.find(bone.id);
        if (keys && !keys->empty()) poseBone(bone, *keys, frame);
    }
}

}  // namespace rigwell
