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

// The durations the timeline offers, and the reader accepts.
inline constexpr int kMinDuration = 1;
inline constexpr int kMaxDuration = 100'000;

struct AnimationFields {
    // The current animation's tracks and length; the editor works on these.
    Tracks tracks;
    int frame = 0;
    int duration = 60;
    // Every animation in the user's order. The entry at `current` supplies
    // only its name: its keys and length are the fields above.
    std::vector<Animation> animations{Animation{}};
    int current = 0;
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
    double dShearX = 0;
    double dShearY = 0;
};

// The bits of an AnimationStore notification.
struct AnimationChange {
    enum : ChangeMask {
        Keys = 1 << 0,  // bone tracks
        Frame = 1 << 1,
        Timing = 1 << 2,         // duration, fps
        Playing = 1 << 3,
        Audio = 1 << 4,          // the clip and its name
        AudioSettings = 1 << 5,  // volume, offset
        SlotKeys = 1 << 6,  // slot tracks
        Animations = 1 << 7,  // the list, names, which one is current
    };
    static constexpr ChangeMask kDocument = Keys | Timing | Audio | AudioSettings | SlotKeys | Animations;
};

// Every animation of the whole list, the current one's keys and length filled in.
std::vector<Animation> allAnimations(const AnimationFields& fields);
// The current animation, whole.
Animation currentAnimation(const AnimationFields& fields);
// Takes the working fields from the list's entry `index` (which keeps only
// its name) and makes it current: frame 0, stopped.
void makeCurrent(AnimationFields& fields, int index);

// The animations, the current one's keys, the current frame, timing, preview audio.
class AnimationStore : public Store<AnimationFields> {
public:
    explicit AnimationStore(SkeletonStore& skeleton) : skeleton_(skeleton) {}

    using Store::reset;

    // Replaces the whole list and makes `current` the one worked on (clamped
    // into the list; an empty list becomes one empty animation). Frame 0, stopped.
    void setAnimations(std::vector<Animation> animations, int current);
    // Makes another animation the current one: frame 0, stopped.
    void selectAnimation(int index);
    void renameAnimation(int index, std::string name);

    // Keys every transform property of the bone at the current frame with
    // the record's values and curve (and its length when it carries one).
    void insertKeyframe(BoneId bone, const Keyframe& key);
    // Sets the key at the current frame of one track, replacing one there.
    void insertKey(TrackId track, const Key& key);
    // Sets the ease of every key at `frame` of the track; false when there is none.
    bool setKeyCurve(TrackId track, int frame, const KeyCurve& curve);
    // Records the slot's attachment (nothing hides it) at the current frame.
    void insertSlotKey(SlotId slot, std::optional<std::string> attachment);
    // Removes every property key of the bone at `frame`.
    void deleteKeyframe(BoneId bone, int frame);
    // Removes every property track of the bone.
    void clearKeyframes(BoneId bone);
    // Replaces the listed tracks' keys with one notification; a track given
    // no keys (nothing) loses its entry.
    void replaceTracks(std::map<TrackId, std::optional<TrackKeys>> tracks);
    // Replaces the whole set.
    void setTracks(Tracks tracks);
    void setFrame(int frame);
    void setDuration(int frames);
    void setFps(int rate);
    void setAudioTrack(SharedText dataUrl, std::optional<std::string> name);
    void clearAudioTrack();
    void setAudioVolume(double volume);
    void setAudioOffsetFrames(double frames);
    void play();
    void stop();
    // Every frame at which any property of the bone is keyed, ascending.
    std::vector<int> getKeyframesForBone(BoneId bone) const;
    // The skeleton's bones as the current animation poses them at `frame`,
    // with fresh world values; nothing is changed.
    std::vector<Bone> bonesAtFrame(int frame) const;
    // Moves the keys of the bones in every animation.
    void shiftKeyframes(const std::map<BoneId, PoseDelta>& deltas);
private:
    SkeletonStore& skeleton_;
};

// What entering animate mode records: the setup pose taken from the bones,
// and every animation with the keys of each bone that moved away from its
// recorded setup entry shifted by that difference. Changes nothing.
struct AnimateModeEntry {
    std::map<BoneId, BonePose> setupPose;
    std::vector<Animation> animations;
};
AnimateModeEntry animateModeEntry(const SkeletonFields& skeleton, const AnimationFields& animation);

// Whether entering animate mode would shift any key: a bone moved away from
// its recorded setup entry. Without, the entry's animations are the current ones.
bool hasSetupDelta(const SkeletonFields& skeleton);

// The two mode procedures run by the mode keys and the toolbar's mode switch.
// Neither is an undo step: the file holds the same document either way.
void enterAnimateMode(SkeletonStore& skeleton, AnimationStore& animation, EditorState& editor);
void enterSetupMode(SkeletonStore& skeleton, EditorState& editor);

}  // namespace rigwell
