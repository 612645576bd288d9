#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "model/Keyframes.h"
#include "base/SharedText.h"
#include "model/Store.h"

namespace rigwell {

class SkeletonStore;
class EditorState;
struct SkeletonFields;

struct AnimationFields {
    KeyframeTable keyframes;
    int frame = 0;
    int duration = 60;
    int fps = 24;
    bool playing = false;
    SharedText audioData;  // data URL, or null for none
    std::optional<std::string> audioName;
    double audioVolume = 0.8;
    int audioOffsetFrames = 0;
};

struct PoseDelta {
    double dx = 0;
    double dy = 0;
    double dRot = 0;
    double dScaleX = 0;
    double dScaleY = 0;
};

// The bits of an AnimationStore notification.
struct AnimationChange {
    enum : ChangeMask {
        Keys = 1 << 0,
        Frame = 1 << 1,
        Timing = 1 << 2,         // duration, fps
        Playing = 1 << 3,
        Audio = 1 << 4,          // the clip and its name
        AudioSettings = 1 << 5,  // volume, offset
    };
    static constexpr ChangeMask kDocument = Keys | Timing | Audio | AudioSettings;
};

// The single animation: keyframes, the current frame, timing, preview audio.
class AnimationStore : public Store<AnimationFields> {
public:
    explicit AnimationStore(SkeletonStore& skeleton) : skeleton_(skeleton) {}

    using Store::reset;

    void insertKeyframe(BoneId bone, const Keyframe& key);
    void deleteKeyframe(BoneId bone, int frame);
    void clearKeyframes(BoneId bone);
    void setFrame(int frame);
    void setDuration(int frames);
    void setFps(int rate);
    void setAudioTrack(SharedText dataUrl, std::optional<std::string> name);
    void clearAudioTrack();
    void setAudioVolume(double volume);
    void setAudioOffsetFrames(double frames);
    void play();
    void stop();
    // Poses every bone of the skeleton for the current frame.
    void applyKeyframes();
    std::vector<int> getKeyframesForBone(BoneId bone) const;
    void shiftKeyframes(const std::map<BoneId, PoseDelta>& deltas);
    // Replaces the whole table.
    void setKeyframes(KeyframeTable table);

private:
    SkeletonStore& skeleton_;
};

// What entering animate mode records: the setup pose taken from the bones,
// and the keyframes of every bone that moved away from its recorded setup
// entry shifted by that difference. Changes nothing.
struct AnimateModeEntry {
    std::map<BoneId, BonePose> setupPose;
    KeyframeTable keyframes;
};
AnimateModeEntry animateModeEntry(const SkeletonFields& skeleton, const KeyframeTable& keyframes);

// The two mode procedures run by the mode keys and the toolbar's mode switch.
// Neither is an undo step: the file holds the same document either way.
void enterAnimateMode(SkeletonStore& skeleton, AnimationStore& animation, EditorState& editor);
void enterSetupMode(SkeletonStore& skeleton, EditorState& editor);

}  // namespace rigwell
