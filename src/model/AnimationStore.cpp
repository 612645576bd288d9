#include "model/AnimationStore.h"

#include <cmath>
#include <limits>
#include <utility>

#include "model/EditorState.h"
#include "model/PoseMath.h"
#include "model/SkeletonStore.h"

namespace rigwell {

namespace {

// Nearest integer with halves upwards, never below 0. Out-of-range and NaN
// input must not reach the int conversion, which would be undefined.
int roundOffsetFrames(double value) {
    if (!(value > 0)) return 0;  // also catches NaN
    if (value >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    double whole = std::floor(value);
    if (value - whole >= 0.5) whole += 1;  // exact, unlike floor(value + 0.5)
    return static_cast<int>(whole);
}

// The whole record at a held end, length included when the key carries one.
BonePatch patchFromKey(const Keyframe& key) {
    BonePatch patch = BonePatch::fromPose(key.pose());
    if (key.length) patch.length = *key.length;
    return patch;
}

std::optional<BonePatch> patchForFrame(const BoneKeys* keys, const std::map<BoneId, BonePose>& setupPose,
                                       BoneId bone, int frame) {
    if (!keys || keys->empty()) {
        const auto setup = setupPose.find(bone);
        if (setup == setupPose.end()) return std::nullopt;
        return BonePatch::fromPose(setup->second);
    }
    const auto next = keys->lower_bound(frame);  // smallest key frame >= frame
    const bool onKey = next != keys->end() && next->first == frame;
    // Held ends copy the whole record; a key on the frame itself is not an end.
    if (next == keys->begin() && !onKey) return patchFromKey(next->second);
    if (next == keys->end()) return patchFromKey(std::prev(next)->second);

    const auto prev = onKey ? next : std::prev(next);
    const double t = prev == next ? 1.0 : double(frame - prev->first) / double(next->first - prev->first);
    const Keyframe& a = prev->second;
    const Keyframe& b = next->second;
    BonePatch patch;
    patch.x = lerp(a.x, b.x, t);
    patch.y = lerp(a.y, b.y, t);
    patch.rotation = lerp(a.rotation, b.rotation, t);
    patch.scaleX = lerp(a.scaleX, b.scaleX, t);
    patch.scaleY = lerp(a.scaleY, b.scaleY, t);
    return patch;
}

}  // namespace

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
    const SkeletonFields& sk = skeleton_.state();
    std::vector<std::pair<BoneId, BonePatch>> patches;
    patches.reserve(sk.bones.size());
    for (const Bone& bone : sk.bones) {
        auto patch = patchForFrame(state_.keyframes.find(bone.id), sk.setupPose, bone.id, state_.frame);
        if (patch) patches.emplace_back(bone.id, std::move(*patch));
    }
    skeleton_.updateBones(patches);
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
        if (d.dx != 0 || d.dy != 0 || d.dRot != 0 || d.dScaleX != 0 || d.dScaleY != 0) deltas[bone.id] = d;
    }
    return deltas;
}

}  // namespace

void AnimationStore::shiftKeyframes(const std::map<BoneId, PoseDelta>& deltas) {
    if (deltas.empty()) return;
    shiftKeys(state_.keyframes, deltas);
    notify(AnimationChange::Keys);
}

AnimateModeEntry animateModeEntry(const SkeletonFields& skeleton, const KeyframeTable& keyframes) {
    AnimateModeEntry entry{{}, keyframes};
    shiftKeys(entry.keyframes, setupDeltas(skeleton));
    for (const auto& bone : skeleton.bones) entry.setupPose[bone.id] = bone.pose();
    return entry;
}

void enterAnimateMode(SkeletonStore& skeleton, AnimationStore& animation, EditorState& editor) {
    animation.shiftKeyframes(setupDeltas(skeleton.state()));
    skeleton.saveSetupPose();
    editor.setMode(EditorMode::Animate);
}

void enterSetupMode(SkeletonStore& skeleton, EditorState& editor) {
    skeleton.restoreSetupPose();
    editor.setMode(EditorMode::Setup);
}

}  // namespace rigwell
