#include "model/HistoryStore.h"

#include <tuple>
#include <utility>

#include "model/FieldEquality.h"

namespace rigwell {

namespace {

// What a snapshot holds, store by store, written once: taking, putting back
// and comparing a snapshot all walk these lists.
constexpr auto kEditorFields =
    std::make_tuple(&EditorFields::mode, &EditorFields::selectedBoneId, &EditorFields::selectedBoneIds);
constexpr auto kSkeletonFields =
    std::make_tuple(&SkeletonFields::bones, &SkeletonFields::skins, &SkeletonFields::activeSkinId,
                    &SkeletonFields::boneIdCounter, &SkeletonFields::skinIdCounter);
constexpr auto kAnimationFields =
    std::make_tuple(&AnimationFields::keyframes, &AnimationFields::slotKeys, &AnimationFields::animations,
                    &AnimationFields::current, &AnimationFields::frame, &AnimationFields::duration,
                    &AnimationFields::fps, &AnimationFields::audioData, &AnimationFields::audioName,
                    &AnimationFields::audioVolume, &AnimationFields::audioOffsetFrames);
constexpr auto kSlotFields = std::make_tuple(&SlotFields::slots, &SlotFields::attachments, &SlotFields::nextSlotId);
constexpr auto kCameraFields = std::make_tuple(&CameraFields::x, &CameraFields::y, &CameraFields::zoom);

template <class Record, class Fields>
void copyFields(Record& to, const Record& from, const Fields& fields) {
    std::apply([&](auto... member) { ((to.*member = from.*member), ...); }, fields);
}

template <class Record, class Fields>
bool equalFields(const Record& a, const Record& b, const Fields& fields) {
    return std::apply([&](auto... member) { return (fieldEqual(a.*member, b.*member) && ...); }, fields);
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
    return equalFields(a.editor, b.editor, kEditorFields) && equalFields(a.skeleton, b.skeleton, kSkeletonFields) &&
           equalFields(a.animation, b.animation, kAnimationFields) && equalFields(a.slots, b.slots, kSlotFields) &&
           equalFields(a.camera, b.camera, kCameraFields);
}

Snapshot HistoryStore::takeSnapshot() const {
    // Keyframe tables and data URLs are shared immutable values: copying them
    // copies pointers, and later edits replace rather than mutate them.
    Snapshot s;
    copyFields(s.editor, editor_.state(), kEditorFields);
    copyFields(s.skeleton, skeleton_.state(), kSkeletonFields);
    copyFields(s.animation, animation_.state(), kAnimationFields);
    copyFields(s.slots, slots_.state(), kSlotFields);
    copyFields(s.camera, camera_.state(), kCameraFields);
    return s;
}

void HistoryStore::applySnapshot(const Snapshot& snapshot) {
    editor_.assign([&](EditorFields& e) { copyFields(e, snapshot.editor, kEditorFields); });
    skeleton_.assign([&](SkeletonFields& sk) { copyFields(sk, snapshot.skeleton, kSkeletonFields); });
    slots_.assign([&](SlotFields& sl) { copyFields(sl, snapshot.slots, kSlotFields); });
    animation_.assign([&](AnimationFields& an) {
        copyFields(an, snapshot.animation, kAnimationFields);
        an.playing = false;
    });
    camera_.assign([&](CameraFields& c) { copyFields(c, snapshot.camera, kCameraFields); });
}

void HistoryStore::captureSnapshot() {
    if (state_.isApplying || openSteps_ > 0) return;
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
