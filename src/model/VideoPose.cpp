#include "model/VideoPose.h"

#include "model/KeySampler.h"
#include "model/OrderedLookup.h"

namespace rigwell {

namespace {

void poseBone(Bone& bone, const KeySample& sample) {
    bone.x = sample.pose.x;
    bone.y = sample.pose.y;
    bone.rotation = sample.pose.rotation;
    bone.scaleX = sample.pose.scaleX;
    bone.scaleY = sample.pose.scaleY;
    // On a key or held at an end the whole record is copied, its length too.
    if (sample.wholeKey && sample.wholeKey->length) bone.length = *sample.wholeKey->length;
}

// Calls `pose(bone, place, keys)` for every bone with keys. Bone ids mostly
// ascend down the list, as the table does, so each lookup is one step.
template <class Pose>
void forEachKeyedBone(std::vector<Bone>& bones, const KeyframeTable& keyframes, Pose pose) {
    if (keyframes.empty()) return;
    OrderedLookup lookup(keyframes.entries());
    for (std::size_t i = 0; i < bones.size(); ++i) {
        const auto keys = lookup.find(bones[i].id);
        if (keys != lookup.end() && !keys->second->empty()) pose(bones[i], i, keys->second);
    }
}

}  // namespace

void poseBonesForVideoFrame(std::vector<Bone>& bones, const KeyframeTable& keyframes, int frame) {
    forEachKeyedBone(bones, keyframes, [frame](Bone& bone, std::size_t, const auto& keys) {
        poseBone(bone, sampleBoneKeys(*keys, frame));
    });
}

void poseBonesForVideoFrame(std::vector<Bone>& bones, const KeyframeTable& keyframes, int frame, KeyCursors& cursors) {
    cursors.resize(bones.size());
    forEachKeyedBone(bones, keyframes, [frame, &cursors](Bone& bone, std::size_t place, const auto& keys) {
        poseBone(bone, cursors[place].sample(keys, frame));
    });
}

}  // namespace rigwell
