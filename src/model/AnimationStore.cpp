/*
 * Holds the animations being edited, reports changes by kind, and carries edits of the setup pose
 * over to the keys. The current animation's keys and length live in `tracks` and `duration` beside
 * the list, while its list entry has empty tracks; allAnimations() joins the two and makeCurrent()
 * parts them again, so code that needs the whole list must go through the former. Key edits such
 * as insertKey() build a changed copy of one track, set it and call notify() with a mask from
 * changeOf(). On entering animate mode, keys are shifted by what the bones moved since the setup
 * pose was recorded.
 */
#include "model/AnimationStore.h"

#include <algorithm>
#include <array>
#include <set>
#include <cmath>
#include <limits>
#include <utility>

#include "model/EditorState.h"
#include "model/BoneKeyTables.h"
#include "model/Pose.h"
#include "model/TrackKinds.h"
#include "model/SkeletonStore.h"

namespace rigwell {

namespace {

// Nearest integer with halves upwards, never below 0. Out-of-range and NaN
// input must not reach the int conversion, which would be undefined.
int roundOffsetFrames(double value) {
    if (!(value > 0)) return 0;  // also catches NaN
    if (value >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    double whole = std::floor(value);
    // The largest double below 0.5 shows the difference: here it gives 0, while adding 0.5 first
    // rounds to 1. 2.5 gives 3 and 2.4 gives 2.
    if (value - whole >= 0.5) whole += 1;  // exact, unlike floor(value + 0.5)
    return static_cast<int>(whole);
}

}  // namespace

std::vector<Animation> allAnimations(const AnimationFields& fields) {
    std::vector<Animation> list = fields.animations;
    if (fields.current >= 0 && static_cast<std::size_t>(fields.current) < list.size()) {
        Animation& current = list[static_cast<std::size_t>(fields.current)];
        current.tracks = fields.tracks;
        current.duration = fields.duration;
    }
    return list;
}

Animation currentAnimation(const AnimationFields& fields) {
    Animation animation;
    if (fields.current >= 0 && static_cast<std::size_t>(fields.current) < fields.animations.size())
        animation.name = fields.animations[static_cast<std::size_t>(fields.current)].name;
    animation.tracks = fields.tracks;
    animation.duration = fields.duration;
    return animation;
}

// Takes the entry's tracks out of the list rather than copying them, so the live keys exist once.
// The tracks of the previous current animation are overwritten here; callers first write them back
// or replace the list. `index` must lie within the list, as it is not checked.
void makeCurrent(AnimationFields& a, int index) {
    Animation& entry = a.animations[static_cast<std::size_t>(index)];
    a.tracks = std::move(entry.tracks);
    a.duration = entry.duration;
    entry.tracks = {};
    a.current = index;
    a.frame = 0;
    a.playing = false;
}

void AnimationStore::setAnimations(std::vector<Animation> animations, int current) {
    // An empty list gets one default animation, which also keeps `last` at 0 or above for the
    // clamp. With 3 animations a `current` of 5 becomes 2 and -1 becomes 0.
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
        // Writes the live tracks and duration back into their entry first; without this
        // makeCurrent() would discard the keys of the animation being left.
        a.animations = allAnimations(a);
        makeCurrent(a, index);
    });
}

// Checks neither for an empty name nor for one in use; the renameAnimation() that takes the stores
// does so before calling this.
void AnimationStore::renameAnimation(int index, std::string name) {
    if (index < 0 || static_cast<std::size_t>(index) >= state_.animations.size()) return;
    std::string& current = state_.animations[static_cast<std::size_t>(index)].name;
    if (current == name) return;
    current = std::move(name);
    notify(AnimationChange::Animations);
}

namespace {

ChangeMask changeOf(TrackId track) {
    return trackKind(track.kind).target == TrackTarget::Slot ? AnimationChange::SlotKeys : AnimationChange::Keys;
}

}  // namespace

// Returns whether the key exists, not whether it changed: a kind without curves or an equal curve
// gives true and no notification.
bool AnimationStore::setKeyCurve(TrackId track, int frame, const KeyCurve& curve) {
    const TrackKeys* old = state_.tracks.find(track);
    if (!old) return false;
    const auto key = old->find(frame);
    if (key == old->end()) return false;
    const TrackKindInfo& kind = trackKind(track.kind);
    if (!kind.curved) return true;
    Key eased = key->second;
    eased.setCurve(curve);
    if (jsonEqual(track.kind, eased, key->second)) return true;
    TrackKeys keys = *old;
    keys.insert_or_assign(frame, eased);
    state_.tracks.set(track, std::move(keys));
    notify(changeOf(track));
    return true;
}

void AnimationStore::insertKey(TrackId track, const Key& key) {
    const TrackKeys* old = state_.tracks.find(track);
    if (old) {
        const auto same = old->find(state_.frame);
        if (same != old->end() && jsonEqual(track.kind, same->second, key)) return;
    }
    TrackKeys keys = old ? *old : TrackKeys{};
    keys.insert_or_assign(state_.frame, key);
    state_.tracks.set(track, std::move(keys));
    notify(changeOf(track));
}

void AnimationStore::insertSlotKey(SlotId slot, std::optional<std::string> attachment) {
    Key key;
    key.value.name = std::move(attachment);
    key.setCurve(KeyCurve::stepped());
    insertKey({TrackKind::SlotAttachment, slot}, key);
}

void AnimationStore::insertKeyframe(BoneId bone, const Keyframe& key) {
    // Only the bone's own tracks are touched: keying every bone of a large
    // rig must not copy the whole set once per bone.
    if (setWholeBoneKey(state_.tracks, bone, state_.frame, key)) notify(AnimationChange::Keys);
}

void AnimationStore::deleteKeyframe(BoneId bone, int frame) {
    // The edits are gathered first so that replaceTracks() reports them in one notification;
    // nullopt stands for removing the track. With rotate keys at 0 and 10 and a translate key at
    // 10, deleting 10 leaves rotate with 0 and erases translate.
    std::map<TrackId, std::optional<TrackKeys>> edits;
    for (const TrackKind kind : bonePropertyKinds()) {
        const TrackKeys* old = state_.tracks.find({kind, bone});
        if (!old || !old->contains(frame)) continue;
        TrackKeys keys = *old;
        keys.erase(frame);
        // No track keeps an empty entry after losing its last key.
        edits.emplace(TrackId{kind, bone}, keys.empty() ? std::nullopt : std::optional(std::move(keys)));
    }
    replaceTracks(std::move(edits));
}

void AnimationStore::clearKeyframes(BoneId bone) {
    std::map<TrackId, std::optional<TrackKeys>> edits;
    for (const TrackKind kind : bonePropertyKinds())
        if (state_.tracks.find({kind, bone})) edits.emplace(TrackId{kind, bone}, std::nullopt);
    replaceTracks(std::move(edits));
}

void AnimationStore::setTracks(Tracks tracks) {
    if (tracks == state_.tracks) return;
    state_.tracks = std::move(tracks);
    notify(AnimationChange::Keys | AnimationChange::SlotKeys);
}

void AnimationStore::replaceTracks(std::map<TrackId, std::optional<TrackKeys>> tracks) {
    if (tracks.empty()) return;
    ChangeMask changed = 0;
    for (auto& [track, keys] : tracks) {
        // An empty set of keys is treated like nullopt, so that no track without keys is stored.
        if (keys && !keys->empty()) {
            state_.tracks.set(track, std::move(*keys));
        } else {
            state_.tracks.erase(track);
        }
        changed |= changeOf(track);
    }
    notify(changed);
}

void AnimationStore::setFrame(int frame) {
    if (state_.frame == frame) return;
    state_.frame = frame;
    notify(AnimationChange::Frame);
}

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
    // NaN differs from itself, so without the second test setting NaN again would notify each
    // time.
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

std::vector<Bone> AnimationStore::bonesAtFrame(int frame) const {
    return computePose(skeleton_.state().bones, {}, &state_.tracks, frame).bones;
}

std::vector<int> AnimationStore::getKeyframesForBone(BoneId bone) const {
    // The set leaves each frame once and in ascending order, even where several properties are
    // keyed at it.
    const std::set<int> frames = boneKeyFrames(state_.tracks, bone);
    return {frames.begin(), frames.end()};
}

namespace {

// Adds each bone's delta to its transform keys; a recorded length is kept.
void shiftKeys(Tracks& tracks, const std::map<BoneId, PoseDelta>& deltas) {
    // Scale is shifted by adding too: a delta of 0.5 turns a key of 1.2 into 1.7. Rotation uses
    // the first number alone, so its second is shifted by 0. Tracks that a bone lacks are not
    // created.
    for (const auto& [bone, d] : deltas) {
        const std::pair<TrackKind, std::array<double, 2>> moves[] = {
            {TrackKind::BoneRotate, {d.dRot, 0}},
            {TrackKind::BoneTranslate, {d.dx, d.dy}},
            {TrackKind::BoneScale, {d.dScaleX, d.dScaleY}},
            {TrackKind::BoneShear, {d.dShearX, d.dShearY}},
        };
        for (const auto& [kind, by] : moves) {
            const TrackKeys* old = tracks.find({kind, bone});
            if (!old) continue;
            TrackKeys keys = *old;
            for (auto& [frame, key] : keys) {
                key.value.numbers[0] += by[0];
                key.value.numbers[1] += by[1];
            }
            tracks.set({kind, bone}, std::move(keys));
        }
    }
}

// Measures how far each bone now stands from the recorded setup pose: x recorded as 10 and now 15
// gives dx 5. Bones without a record are skipped, and so are those with all differences 0; an
// empty map therefore means there is nothing to carry, which hasSetupDelta() and shiftKeyframes()
// rely on.
std::map<BoneId, PoseDelta> setupDeltas(const SkeletonFields& sk) {
    std::map<BoneId, PoseDelta> deltas;
    if (sk.setupPose.empty()) return deltas;
    for (const Bone& bone : sk.bones) {
        const auto setup = sk.setupPose.find(bone.id);
        if (setup == sk.setupPose.end()) continue;
        const BonePose& s = setup->second;
        // A value that is not a finite number (written as null) has no difference to carry.
        const auto by = [](double now, double recorded) {
            const double d = now - recorded;
            return std::isfinite(d) ? d : 0.0;
        };
        const PoseDelta d{by(bone.x, s.x),           by(bone.y, s.y),           by(bone.rotation, s.rotation),
                          by(bone.scaleX, s.scaleX), by(bone.scaleY, s.scaleY), by(bone.shearX, s.shearX),
                          by(bone.shearY, s.shearY)};
        if (d.dx != 0 || d.dy != 0 || d.dRot != 0 || d.dScaleX != 0 || d.dScaleY != 0 || d.dShearX != 0 ||
            d.dShearY != 0)
            deltas[bone.id] = d;
    }
    return deltas;
}

}  // namespace

void AnimationStore::shiftKeyframes(const std::map<BoneId, PoseDelta>& deltas) {
    if (deltas.empty()) return;
    shiftKeys(state_.tracks, deltas);
    // The current entry is skipped because its keys are in state_.tracks, shifted just above.
    for (std::size_t i = 0; i < state_.animations.size(); ++i)
        if (static_cast<int>(i) != state_.current) shiftKeys(state_.animations[i].tracks, deltas);
    notify(AnimationChange::Keys | AnimationChange::Animations);
}

bool hasSetupDelta(const SkeletonFields& skeleton) { return !setupDeltas(skeleton).empty(); }

AnimateModeEntry animateModeEntry(const SkeletonFields& skeleton, const AnimationFields& animation) {
    // Works out what entering animate mode would give without touching the stores: allAnimations()
    // returns a copy that includes the live tracks, so one loop shifts them all.
    AnimateModeEntry entry{{}, allAnimations(animation)};
    const auto deltas = setupDeltas(skeleton);
    for (Animation& each : entry.animations) shiftKeys(each.tracks, deltas);
    // Bones lie in ascending id as a rule: each entry then joins at the end.
    for (const auto& bone : skeleton.bones) {
        // lower_bound finds where the id belongs, also for bones out of order, and serves as the
        // insertion hint. If an id occurs twice, the later bone's pose stands.
        const auto at = entry.setupPose.lower_bound(bone.id);
        if (at != entry.setupPose.end() && at->first == bone.id) at->second = bone.pose();
        else entry.setupPose.emplace_hint(at, bone.id, bone.pose());
    }
    return entry;
}

void enterAnimateMode(SkeletonStore& skeleton, AnimationStore& animation, EditorState& editor) {
    // The deltas have to be taken before saveSetupPose() records the bones anew; afterwards bones
    // and record would agree and the keys would stay behind.
    animation.shiftKeyframes(setupDeltas(skeleton.state()));
    skeleton.saveSetupPose();
    editor.setMode(EditorMode::Animate);
}

void enterSetupMode(SkeletonStore& skeleton, EditorState& editor) {
    // No keys are shifted on the way back; bones edited in setup mode reach the keys on the next
    // enterAnimateMode().
    skeleton.restoreSetupPose();
    editor.setMode(EditorMode::Setup);
}

}  // namespace rigwell
