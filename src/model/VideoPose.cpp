#include "model/VideoPose.h"

#include "model/KeySampler.h"

namespace rigwell {

namespace {

void poseBone(Bone& bone, const BoneKeys& keys, int frame) {
    const KeySample sample = sampleBoneKeys(keys, frame);
    bone.x = sample.pose.x;
    bone.y = sample.pose.y;
    bone.rotation = sample.pose.rotation;
    bone.scaleX = sample.pose.scaleX;
    bone.scaleY = sample.pose.scaleY;
    // On a key or held at an end the whole record is copied, its length too.
    if (sample.wholeKey && sample.wholeKey->length) bone.length = *sample.wholeKey->length;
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
