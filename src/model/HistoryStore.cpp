#include "model/HistoryStore.h"

#include <utility>

#include "base/JsonNumber.h"

namespace rigwell {

namespace {

bool jsonEqual(const Bone& a, const Bone& b) {
    return a.id == b.id && a.name == b.name && a.parentId == b.parentId && rigwell::jsonEqual(a.x, b.x) &&
           rigwell::jsonEqual(a.y, b.y) && rigwell::jsonEqual(a.rotation, b.rotation) &&
           rigwell::jsonEqual(a.length, b.length) && rigwell::jsonEqual(a.scaleX, b.scaleX) &&
           rigwell::jsonEqual(a.scaleY, b.scaleY) && a.skinId == b.skinId && rigwell::jsonEqual(a._wx, b._wx) &&
           rigwell::jsonEqual(a._wy, b._wy) && rigwell::jsonEqual(a._wrot, b._wrot);
}

bool bonesEqual(const std::vector<Bone>& a, const std::vector<Bone>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!jsonEqual(a[i], b[i])) return false;
    return true;
}

// Clears the guard even if putting a snapshot back throws part way.
class ApplyingGuard {
public:
    explicit ApplyingGuard(bool& flag) : flag_(flag) { flag_ = true; }
    ApplyingGuard(const ApplyingGuard&) = delete;
    ApplyingGuard& operator=(const ApplyingGuard&) = delete;
    ~ApplyingGuard() { flag_ = false; }

private:
    bool& flag_;
};

}  // namespace

bool operator==(const Snapshot& a, const Snapshot& b) {
    const auto& ea = a.editor;
    const auto& eb = b.editor;
    if (ea.mode != eb.mode || ea.selectedBoneId != eb.selectedBoneId || ea.selectedBoneIds != eb.selectedBoneIds)
        return false;

    const auto& sa = a.skeleton;
    const auto& sb = b.skeleton;
    if (sa.activeSkinId != sb.activeSkinId || sa.boneIdCounter != sb.boneIdCounter ||
        sa.skinIdCounter != sb.skinIdCounter || sa.skins != sb.skins || !bonesEqual(sa.bones, sb.bones))
        return false;

    const auto& aa = a.animation;
    const auto& ab = b.animation;
    if (aa.frame != ab.frame || aa.duration != ab.duration || aa.fps != ab.fps ||
        aa.audioOffsetFrames != ab.audioOffsetFrames || !jsonEqual(aa.audioVolume, ab.audioVolume) ||
        aa.audioName != ab.audioName || !sameText(aa.audioData, ab.audioData) || !(aa.keyframes == ab.keyframes))
        return false;

    const auto& ca = a.camera;
    const auto& cb = b.camera;
    return jsonEqual(ca.x, cb.x) && jsonEqual(ca.y, cb.y) && jsonEqual(ca.zoom, cb.zoom);
}

Snapshot HistoryStore::takeSnapshot() const {
    Snapshot s;
    const EditorFields& e = editor_.state();
    s.editor.mode = e.mode;
    s.editor.selectedBoneId = e.selectedBoneId;
    s.editor.selectedBoneIds = e.selectedBoneIds;

    const SkeletonFields& sk = skeleton_.state();
    s.skeleton.bones = sk.bones;
    s.skeleton.skins = sk.skins;
    s.skeleton.activeSkinId = sk.activeSkinId;
    s.skeleton.boneIdCounter = sk.boneIdCounter;
    s.skeleton.skinIdCounter = sk.skinIdCounter;

    // The table and the audio text are shared immutable values: copying them
    // copies pointers, and later edits replace rather than mutate them.
    const AnimationFields& an = animation_.state();
    s.animation.keyframes = an.keyframes;
    s.animation.frame = an.frame;
    s.animation.duration = an.duration;
    s.animation.fps = an.fps;
    s.animation.audioData = an.audioData;
    s.animation.audioName = an.audioName;
    s.animation.audioVolume = an.audioVolume;
    s.animation.audioOffsetFrames = an.audioOffsetFrames;

    const CameraFields& c = camera_.state();
    s.camera.x = c.x;
    s.camera.y = c.y;
    s.camera.zoom = c.zoom;
    return s;
}

void HistoryStore::applySnapshot(const Snapshot& snapshot) {
    editor_.assign([&](EditorFields& e) {
        e.mode = snapshot.editor.mode;
        e.selectedBoneId = snapshot.editor.selectedBoneId;
        e.selectedBoneIds = snapshot.editor.selectedBoneIds;
    });
    skeleton_.assign([&](SkeletonFields& sk) {
        sk.bones = snapshot.skeleton.bones;
        sk.skins = snapshot.skeleton.skins;
        sk.activeSkinId = snapshot.skeleton.activeSkinId;
        sk.boneIdCounter = snapshot.skeleton.boneIdCounter;
        sk.skinIdCounter = snapshot.skeleton.skinIdCounter;
    });
    animation_.assign([&](AnimationFields& an) {
        an.keyframes = snapshot.animation.keyframes;
        an.frame = snapshot.animation.frame;
        an.duration = snapshot.animation.duration;
        an.fps = snapshot.animation.fps;
        an.audioData = snapshot.animation.audioData;
        an.audioName = snapshot.animation.audioName;
        an.audioVolume = snapshot.animation.audioVolume;
        an.audioOffsetFrames = snapshot.animation.audioOffsetFrames;
        an.playing = false;
    });
    camera_.assign([&](CameraFields& c) {
        c.x = snapshot.camera.x;
        c.y = snapshot.camera.y;
        c.zoom = snapshot.camera.zoom;
    });
}

void HistoryStore::captureSnapshot() {
    if (state_.isApplying) return;
    Snapshot s = takeSnapshot();
    // An unchanged state is no new step, and must not cost the redo list.
    if (!state_.past.empty() && state_.past.back() == s) return;
    assign([&](HistoryFields& h) {
        h.past.push_back(std::move(s));
        while (h.past.size() > kDepth) h.past.pop_front();
        h.future.clear();
    });
}

void HistoryStore::undo() {
    // A listener reacting to a restore must not start another one.
    if (state_.isApplying || state_.past.empty()) return;
    const Snapshot target = state_.past.back();
    Snapshot current = takeSnapshot();
    {
        ApplyingGuard guard(mutableState().isApplying);
        applySnapshot(target);
    }
    assign([&](HistoryFields& h) {
        if (!h.past.empty()) h.past.pop_back();
        h.future.push_front(std::move(current));
        while (h.future.size() > kDepth) h.future.pop_back();
    });
}

void HistoryStore::redo() {
    if (state_.isApplying || state_.future.empty()) return;
    const Snapshot target = state_.future.front();
    Snapshot current = takeSnapshot();
    {
        ApplyingGuard guard(mutableState().isApplying);
        applySnapshot(target);
    }
    assign([&](HistoryFields& h) {
        h.past.push_back(std::move(current));
        while (h.past.size() > kDepth) h.past.pop_front();
        if (!h.future.empty()) h.future.pop_front();
    });
}

void HistoryStore::clearHistory() {
    assign([](HistoryFields& h) {
        h.past.clear();
        h.future.clear();
    });
}

}  // namespace rigwell
