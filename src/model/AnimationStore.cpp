/*
 * Keeps the animation state and turns keys into bone poses. The current animation's keys, slot
 * keys and duration live in the top-level fields, while the key tables of its list entry are
 * emptied; allAnimations joins the two and makeCurrent splits them again, so the list is joined
 * before another entry is selected. Most setters compare with the old value first, then change the
 * state and notify. Poses go from the key tables through posesForFrame into the skeleton or into a
 * copy of its bones. On entering animate mode the keys follow the edits made to the setup pose.
 */
#include "model/AnimationStore.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "model/EditorState.h"
#include "model/KeySampler.h"
#include "model/OrderedLookup.h"
#include "model/PoseMath.h"
#include "model/SkeletonStore.h"

namespace rigwell {

namespace {

// Nearest integer with halves upwards, never below 0. Out-of-range and NaN
// input must not reach the int conversion, which would be undefined.
int roundOffsetFrames(double value) {
    if (!(value > 0)) return 0;  // also catches NaN
    if (value >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    // Adding 0.5 first would turn 0.49999999999999994 into 1; here floor gives 0 and the rest is
    // below 0.5, so it stays 0. An input of 2.5 gives 3.
    double whole = std::floor(value);
    if (value - whole >= 0.5) whole += 1;  // exact, unlike floor(value + 0.5)
    return static_cast<int>(whole);
}

FramePose framePose(const KeySample& sample) {
    FramePose pose{sample.pose, std::nullopt};
    // Held ends copy the whole record; a key on the frame itself is not an end.
    if (sample.outside && sample.wholeKey->length) pose.length = *sample.wholeKey->length;
    return pose;
}

// Every bone's values at `frame`, parallel to the bone list: from its keys,
// or its setup pose when it has none; nothing when it has neither. Bone ids
// mostly ascend down the list, as the tables do, so each bone's lookup is one
// step. With `cursors` (one per bone, kept between calls) each bone's keys
// are sampled from where the last call left them.
std::vector<std::optional<FramePose>> posesForFrame(const SkeletonFields& sk, const KeyframeTable& keyframes, int frame,
                                                    KeyCursors* cursors) {
    std::vector<std::optional<FramePose>> poses(sk.bones.size());
    if (cursors) cursors->resize(sk.bones.size());
    OrderedLookup keyLookup(keyframes.entries());
    OrderedLookup setupLookup(sk.setupPose);
    for (std::size_t i = 0; i < sk.bones.size(); ++i) {
        const BoneId id = sk.bones[i].id;
        const auto keys = keyLookup.find(id);
        // An entry with no keys counts as none, and the bone falls back to its setup pose.
        if (keys != keyLookup.end() && !keys->second->empty()) {
            poses[i] = framePose(cursors ? (*cursors)[i].sample(keys->second, frame)
                                         : sampleBoneKeys(*keys->second, frame));
        } else if (const auto setup = setupLookup.find(id); setup != setupLookup.end()) {
            poses[i] = FramePose{setup->second, std::nullopt};
        }
    }
    return poses;
}

}  // namespace

// Gives the list as it would be with the live fields written back; the state itself is not
// changed. With `current` out of range the list is returned as stored.
std::vector<Animation> allAnimations(const AnimationFields& fields) {
    std::vector<Animation> list = fields.animations;
    if (fields.current >= 0 && static_cast<std::size_t>(fields.current) < list.size()) {
        Animation& current = list[static_cast<std::size_t>(fields.current)];
        current.keyframes = fields.keyframes;
        current.slotKeys = fields.slotKeys;
        current.duration = fields.duration;
    }
    return list;
}

Animation currentAnimation(const AnimationFields& fields) {
    Animation animation;
    if (fields.current >= 0 && static_cast<std::size_t>(fields.current) < fields.animations.size())
        animation.name = fields.animations[static_cast<std::size_t>(fields.current)].name;
    animation.keyframes = fields.keyframes;
    animation.slotKeys = fields.slotKeys;
    animation.duration = fields.duration;
    return animation;
}

// Moves one entry's keys into the live fields, overwriting what they hold, so keys that are to
// survive must be in the list already. `index` must be valid; it is not checked here.
void makeCurrent(AnimationFields& a, int index) {
    Animation& entry = a.animations[static_cast<std::size_t>(index)];
    a.keyframes = std::move(entry.keyframes);
    a.slotKeys = std::move(entry.slotKeys);
    a.duration = entry.duration;
    // A moved-from table has no specified content, so both are emptied explicitly.
    entry.keyframes = {};
    entry.slotKeys = {};
    a.current = index;
    a.frame = 0;
    a.playing = false;
}

void AnimationStore::setAnimations(std::vector<Animation> animations, int current) {
    // One default entry keeps the list from being empty, which also gives the clamp a valid range:
    // with 3 entries, 5 becomes 2 and -1 becomes 0.
    if (animations.empty()) animations.emplace_back();
    const int last = static_cast<int>(animations.size()) - 1;
    assign([&](AnimationFields& a) {
        a.animations = std::move(animations);
        makeCurrent(a, std::clamp(current, 0, last));
    });
}

void AnimationStore::selectAnimation(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= state_.animations.size()) return;
    assign([&](AnimationFields& a) {
        // The live keys go back into the list first, or makeCurrent would overwrite them.
        // Selecting the current index again therefore brings back the same keys, at frame 0.
        a.animations = allAnimations(a);
        makeCurrent(a, index);
    });
}

void AnimationStore::renameAnimation(int index, std::string name) {
    if (index < 0 || static_cast<std::size_t>(index) >= state_.animations.size()) return;
    // `current` is the present name of the entry at `index`, which need not be the current
    // animation.
    std::string& current = state_.animations[static_cast<std::size_t>(index)].name;
    if (current == name) return;
    current = std::move(name);
    notify(AnimationChange::Animations);
}

// Returns whether the bone has a key at `frame`, also when the curve was equal already and nothing
// is notified.
bool AnimationStore::setKeyCurve(BoneId bone, int frame, const KeyCurve& curve) {
    const BoneKeys* old = state_.keyframes.find(bone);
    if (!old) return false;
    const auto key = old->find(frame);
    if (key == old->end()) return false;
    if (key->second.curve == curve) return true;
    // The table hands out its keys as const, so the change is made on a copy and put back with
    // set().
    BoneKeys keys = *old;
    keys.at(frame).curve = curve;
    state_.keyframes.set(bone, std::move(keys));
    notify(AnimationChange::Keys);
    return true;
}

void AnimationStore::insertSlotKey(SlotId slot, std::optional<std::string> attachment) {
    const auto keys = state_.slotKeys.find(slot);
    if (keys != state_.slotKeys.end()) {
        // A key holding nullopt hides the slot's image and differs from no key at all, so both the
        // frame and the value are checked.
        const auto same = keys->second.find(state_.frame);
        if (same != keys->second.end() && same->second == attachment) return;
    }
    state_.slotKeys[slot].insert_or_assign(state_.frame, std::move(attachment));
    notify(AnimationChange::SlotKeys);
}

void AnimationStore::deleteSlotKey(SlotId slot, int frame) {
    const auto keys = state_.slotKeys.find(slot);
    if (keys == state_.slotKeys.end() || !keys->second.contains(frame)) return;
    SlotKeys& entry = state_.slotKeys[slot];
    entry.erase(frame);
    if (entry.empty()) state_.slotKeys.erase(slot);
    notify(AnimationChange::SlotKeys);
}

// Replaces the whole tables of the slots named in `keys` and leaves other slots alone. An empty
// table removes its slot's entry, and one notification covers all of it.
void AnimationStore::replaceSlotKeys(std::map<SlotId, SlotKeys> keys) {
    if (keys.empty()) return;
    for (auto& [slot, entry] : keys) {
        if (entry.empty()) {
            state_.slotKeys.erase(slot);
        } else {
            state_.slotKeys[slot] = std::move(entry);
        }
    }
    notify(AnimationChange::SlotKeys);
}

void AnimationStore::insertKeyframe(BoneId bone, const Keyframe& key) {
    const BoneKeys* old = state_.keyframes.find(bone);
    if (old) {
        const auto same = old->find(state_.frame);
        if (same != old->end() && jsonEqual(same->second, key)) return;
    }
    BoneKeys keys = old ? *old : BoneKeys{};
    keys.insert_or_assign(state_.frame, key);
    state_.keyframes.set(bone, std::move(keys));
    notify(AnimationChange::Keys);
}

void AnimationStore::deleteKeyframe(BoneId bone, int frame) {
    const BoneKeys* old = state_.keyframes.find(bone);
    if (!old || !old->contains(frame)) return;
    BoneKeys keys = *old;
    keys.erase(frame);
    if (keys.empty()) {
        state_.keyframes.erase(bone);  // no bone keeps an empty entry after deleting its last key
    } else {
        state_.keyframes.set(bone, std::move(keys));
    }
    notify(AnimationChange::Keys);
}

void AnimationStore::clearKeyframes(BoneId bone) {
    if (!state_.keyframes.find(bone)) return;
    state_.keyframes.erase(bone);
    notify(AnimationChange::Keys);
}

void AnimationStore::setKeyframes(KeyframeTable table) {
    if (table == state_.keyframes) return;
    state_.keyframes = std::move(table);
    notify(AnimationChange::Keys);
}

void AnimationStore::replaceKeys(std::map<BoneId, BoneKeys> keys) {
    if (keys.empty()) return;
    for (auto& [bone, boneKeys] : keys) {
        if (boneKeys.empty()) {
            state_.keyframes.erase(bone);
        } else {
            state_.keyframes.set(bone, std::move(boneKeys));
        }
    }
    notify(AnimationChange::Keys);
}

// Only stores the number; the bones take the frame's pose when applyKeyframes is called
// afterwards.
void AnimationStore::setFrame(int frame) {
    if (state_.frame == frame) return;
    state_.frame = frame;
    notify(AnimationChange::Frame);
}

// Changes the live duration; the list entry keeps its old one until the two are joined again.
void AnimationStore::setDuration(int frames) {
    if (state_.duration == frames) return;
    state_.duration = frames;
    notify(AnimationChange::Timing);
}

void AnimationStore::setFps(int rate) {
    if (state_.fps == rate) return;
    state_.fps = rate;
    notify(AnimationChange::Timing);
}

void AnimationStore::setAudioTrack(SharedText dataUrl, std::optional<std::string> name) {
    // The mask is built while the old values are still there. Setting the same track again at
    // offset 12 reports AudioSettings alone, since just the offset goes back to 0.
    ChangeMask changed = 0;
    if (!sameText(state_.audioData, dataUrl) || state_.audioName != name) changed |= AnimationChange::Audio;
    if (state_.audioOffsetFrames != 0) changed |= AnimationChange::AudioSettings;
    state_.audioData = std::move(dataUrl);
    state_.audioName = std::move(name);
    state_.audioOffsetFrames = 0;
    notify(changed);
}

void AnimationStore::clearAudioTrack() { setAudioTrack(nullptr, std::nullopt); }

void AnimationStore::setAudioVolume(double volume) {
    // NaN is unequal to itself, so the second test is what stops a repeated NaN from notifying
    // each time.
    if (state_.audioVolume == volume || (volume != volume && state_.audioVolume != state_.audioVolume)) return;
    state_.audioVolume = volume;
    notify(AnimationChange::AudioSettings);
}

void AnimationStore::setAudioOffsetFrames(double frames) {
    const int offset = roundOffsetFrames(frames);
    if (state_.audioOffsetFrames == offset) return;
    state_.audioOffsetFrames = offset;
    notify(AnimationChange::AudioSettings);
}

void AnimationStore::play() {
    if (state_.playing) return;
    state_.playing = true;
    notify(AnimationChange::Playing);
}

void AnimationStore::stop() {
    if (!state_.playing) return;
    state_.playing = false;
    notify(AnimationChange::Playing);
}

void AnimationStore::applyKeyframes() {
    skeleton_.setFramePoses(posesForFrame(skeleton_.state(), state_.keyframes, state_.frame, &cursors_));
}

std::vector<Bone> AnimationStore::bonesAtFrame(int frame) const {
    const SkeletonFields& sk = skeleton_.state();
    // Other frames than the current one: the cursors stay where playback needs them.
    const auto poses = posesForFrame(sk, state_.keyframes, frame, nullptr);
    std::vector<Bone> bones = sk.bones;
    for (std::size_t i = 0; i < bones.size(); ++i) {
        if (!poses[i]) continue;
        Bone& bone = bones[i];
        const BonePose& pose = poses[i]->pose;
        bone.x = pose.x;
        bone.y = pose.y;
        bone.rotation = pose.rotation;
        bone.scaleX = pose.scaleX;
        bone.scaleY = pose.scaleY;
        if (poses[i]->length) bone.length = *poses[i]->length;
    }
    // The copied world transforms still belong to the skeleton's present pose, so they are worked
    // out again once the local values are set.
    computeWorldTransforms(bones);
    return bones;
}

std::vector<int> AnimationStore::getKeyframesForBone(BoneId bone) const {
    std::vector<int> frames;
    if (const BoneKeys* keys = state_.keyframes.find(bone)) {
        frames.reserve(keys->size());
        for (const auto& [frame, key] : *keys) frames.push_back(frame);
    }
    return frames;
}

namespace {

// Adds each bone's delta to its keys, so their distance from the setup pose stays. If setup x went
// from 10 to 14, a key at 12 becomes 16, still 2 away. Bones without keys are skipped.
void shiftKeys(KeyframeTable& table, const std::map<BoneId, PoseDelta>& deltas) {
    for (const auto& [bone, d] : deltas) {
        const BoneKeys* old = table.find(bone);
        if (!old) continue;
        BoneKeys keys = *old;
        // Only the five pose values move; a key's written length is kept.
        for (auto& [frame, key] : keys) {
            key.x += d.dx;
            key.y += d.dy;
            key.rotation += d.dRot;
            key.scaleX += d.dScaleX;
            key.scaleY += d.dScaleY;
        }
        table.set(bone, std::move(keys));
    }
}

std::map<BoneId, PoseDelta> setupDeltas(const SkeletonFields& sk) {
    std::map<BoneId, PoseDelta> deltas;
    if (sk.setupPose.empty()) return deltas;
    for (const Bone& bone : sk.bones) {
        const auto setup = sk.setupPose.find(bone.id);
        if (setup == sk.setupPose.end()) continue;
        const BonePose& s = setup->second;
        const PoseDelta d{bone.x - s.x, bone.y - s.y, bone.rotation - s.rotation, bone.scaleX - s.scaleX,
                          bone.scaleY - s.scaleY};
        // Bones that did not move are left out, so shiftKeys does not copy their keys for nothing.
        if (d.dx != 0 || d.dy != 0 || d.dRot != 0 || d.dScaleX != 0 || d.dScaleY != 0) deltas[bone.id] = d;
    }
    return deltas;
}

}  // namespace

void AnimationStore::shiftKeyframes(const std::map<BoneId, PoseDelta>& deltas) {
    if (deltas.empty()) return;
    shiftKeys(state_.keyframes, deltas);
    // The current entry is skipped: its keys are the live ones shifted above.
    for (std::size_t i = 0; i < state_.animations.size(); ++i)
        if (static_cast<int>(i) != state_.current) shiftKeys(state_.animations[i].keyframes, deltas);
    notify(AnimationChange::Keys | AnimationChange::Animations);
}

// Works out what enterAnimateMode leads to without touching the stores. The joined list holds the
// live keys too, so one loop shifts them all.
AnimateModeEntry animateModeEntry(const SkeletonFields& skeleton, const AnimationFields& animation) {
    AnimateModeEntry entry{{}, allAnimations(animation)};
    const auto deltas = setupDeltas(skeleton);
    for (Animation& each : entry.animations) shiftKeys(each.keyframes, deltas);
    for (const auto& bone : skeleton.bones) entry.setupPose[bone.id] = bone.pose();
    return entry;
}

void enterAnimateMode(SkeletonStore& skeleton, AnimationStore& animation, EditorState& editor) {
    // The shift must come before the save: setupDeltas measures against the old saved pose, and
    // once that is replaced by the present one the edits could no longer be seen. The bones must
    // hold the setup pose here, not a frame's pose.
    animation.shiftKeyframes(setupDeltas(skeleton.state()));
    skeleton.saveSetupPose();
    editor.setMode(EditorMode::Animate);
}

void enterSetupMode(SkeletonStore& skeleton, EditorState& editor) {
    // Takes the bones out of the animated pose first; otherwise the next enterAnimateMode would
    // read that pose as a setup edit and shift the keys by it.
    skeleton.restoreSetupPose();
    editor.setMode(EditorMode::Setup);
}

}  // namespace rigwell
