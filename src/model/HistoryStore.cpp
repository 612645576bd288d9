/*
 * Keeps undo and redo as whole-state snapshots and tells from step serials whether the document is
 * saved. beginEdit takes the state before an edit, the stores' notifications reach noteChange, and
 * endEdit then pushes a step, joins the edit to the newest one or drops it. undo and redo exchange
 * the stores' present state with the one a step holds and move the step between the two lists.
 * beginEdit and endEdit must pair up, as editDepth_ decides which scope is the outermost.
 */
#include "model/HistoryStore.h"

#include <tuple>
#include <optional>
#include <utility>

#include "model/FieldEquality.h"

namespace rigwell {

namespace {

// What a snapshot holds, store by store, written once: taking, putting back
// and comparing a snapshot all walk these lists.
constexpr auto kEditorFields = std::make_tuple(&EditorFields::mode, &EditorFields::selectedBoneId,
                                               &EditorFields::selectedBoneIds, &EditorFields::backgroundImage);
constexpr auto kSkeletonFields =
    std::make_tuple(&SkeletonFields::bones, &SkeletonFields::skins, &SkeletonFields::activeSkinId,
                    &SkeletonFields::boneIdCounter, &SkeletonFields::skinIdCounter, &SkeletonFields::ikConstraints,
                    &SkeletonFields::ikIdCounter);
constexpr auto kAnimationFields =
    std::make_tuple(&AnimationFields::tracks, &AnimationFields::animations,
                    &AnimationFields::current, &AnimationFields::frame, &AnimationFields::duration,
                    &AnimationFields::fps, &AnimationFields::audioData, &AnimationFields::audioName,
                    &AnimationFields::audioVolume, &AnimationFields::audioOffsetFrames, &AnimationFields::events,
                    &AnimationFields::nextEventId);
// shownSkin is left out, so undo leaves the skin on view as it is unless that skin is gone.
constexpr auto kSlotFields = std::make_tuple(&SlotFields::slots, &SlotFields::attachments, &SlotFields::nextSlotId,
                                             &SlotFields::attachmentSkins, &SlotFields::nextAttachmentSkinId);
constexpr auto kCameraFields = std::make_tuple(&CameraFields::x, &CameraFields::y, &CameraFields::zoom);

template <class Record, class Fields>
void copyFields(Record& to, const Record& from, const Fields& fields) {
    std::apply([&](auto... member) { ((to.*member = from.*member), ...); }, fields);
}

// The fold stops at the first unequal field. Using fieldEqual rather than == lets two NaN numbers
// count as equal.
template <class Record, class Fields>
bool equalFields(const Record& a, const Record& b, const Fields& fields) {
    return std::apply([&](auto... member) { return (fieldEqual(a.*member, b.*member) && ...); }, fields);
}

// Clears the guard even if putting a snapshot back throws part way.
class ApplyingGuard {
public:
    // The destructor sets the flag to false, not to its earlier value, so guards must not nest;
    // undo and redo return early while one is up.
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

// Does not raise isApplying itself; undo and redo hold the guard around it. Without the guard,
// edits that listeners start during the restore would be recorded as steps.
void HistoryStore::applySnapshot(const Snapshot& snapshot) {
    editor_.assign([&](EditorFields& e) { copyFields(e, snapshot.editor, kEditorFields); },
                   EditorChange::Mode | EditorChange::Selection | EditorChange::Background);
    skeleton_.assign([&](SkeletonFields& sk) { copyFields(sk, snapshot.skeleton, kSkeletonFields); },
                     SkeletonChange::Bones | SkeletonChange::Pose | SkeletonChange::Skins | SkeletonChange::Constraints);
    slots_.assign(
        [&](SlotFields& sl) {
            copyFields(sl, snapshot.slots, kSlotFields);
            // A skin the step takes away is no longer shown.
            if (!findAttachmentSkin(sl.attachmentSkins, sl.shownSkin)) sl.shownSkin = 0;
        },
        SlotChange::Slots | SlotChange::Attachments | SlotChange::Skins | SlotChange::ShownSkin);
    animation_.assign(
        [&](AnimationFields& an) {
            // playing is not among the copied fields, so it is set separately and a restore leaves
            // playback stopped.
            copyFields(an, snapshot.animation, kAnimationFields);
            an.playing = false;
        },
        kAllFields);
    camera_.assign([&](CameraFields& c) { copyFields(c, snapshot.camera, kCameraFields); });
}

HistoryStore::HistoryStore(EditorState& editor, SkeletonStore& skeleton, AnimationStore& animation, SlotStore& slots,
                           CameraStore& camera)
    : editor_(editor), skeleton_(skeleton), animation_(animation), slots_(slots), camera_(camera) {
    // An edit learns from the stores' own notifications whether it changed the document.
    subscriptions_.push_back(editor.subscribe([this](ChangeMask c) { noteChange(c, EditorChange::kDocument); }));
    subscriptions_.push_back(skeleton.subscribe([this](ChangeMask c) { noteChange(c, SkeletonChange::kDocument); }));
    subscriptions_.push_back(animation.subscribe([this](ChangeMask c) { noteChange(c, AnimationChange::kDocument); }));
    // The camera has no subscription: its values travel with a snapshot, but moving it alone makes
    // no step.
    subscriptions_.push_back(slots.subscribe([this](ChangeMask c) { noteChange(c, SlotChange::kDocument); }));
}

void HistoryStore::noteChange(ChangeMask changed, ChangeMask document) {
    if (editDepth_ > 0 && (changed & document)) editChanged_ = true;
}

void HistoryStore::beginEdit(std::string_view name, const EditKey& key) {
    // A nested scope just deepens the count; its name and key are dropped in favour of the
    // outermost scope's.
    if (editDepth_++ > 0) return;
    editIgnored_ = state_.isApplying;
    editChanged_ = false;
    editName_ = name;
    editKey_ = key;
    // Joining the newest step keeps that step's own "before": no snapshot now.
    editMerges_ = key.kind != 0 && mergeOpen_ && key == mergeKey_ && !state_.past.empty();
    // By endEdit the old values are gone, so they are taken now; endEdit relies on this being set
    // whenever it pushes a step.
    if (!editIgnored_ && !editMerges_) editBefore_ = takeSnapshot();
}

void HistoryStore::endEdit() {
    if (--editDepth_ > 0) return;
    std::optional<Snapshot> before = std::exchange(editBefore_, std::nullopt);
    if (editIgnored_ || !editChanged_) return;  // nothing changed: no step, Redo kept
    const bool wasClean = isClean();
    if (editMerges_) {
        // The step now leads elsewhere: a save of its earlier end is no longer this state.
        state_.past.back().serial = ++serial_;
    } else {
        state_.past.push_back(HistoryStep{std::move(*before), editName_, ++serial_});
        // The dropped step's serial names the state before the next one, which is as far back as
        // undo now reaches. With serials 1 to 101, step 1 goes and base_ becomes 1, the position
        // once the other 100 are undone.
        while (state_.past.size() > kDepth) {
            base_ = state_.past.front().serial;
            state_.past.pop_front();
        }
    }
    state_.future.clear();
    mergeKey_ = editKey_;
    mergeOpen_ = editKey_.kind != 0;
    notifySteps(wasClean);
}

// wasClean must be read before the lists, the serials or the clean mark change, or a flip goes
// unreported.
void HistoryStore::notifySteps(bool wasClean) {
    notify(HistoryChange::Steps | (wasClean != isClean() ? ChangeMask{HistoryChange::Clean} : ChangeMask{0}));
}

// The step moves to future with its name and serial, its state exchanged for the present one. With
// past serials 1 and 2, undo leaves position 1, so a document saved at 1 is clean again.
void HistoryStore::undo() {
    // A listener reacting to a restore must not start another one.
    if (state_.isApplying || state_.past.empty() || editDepth_ > 0) return;
    const bool wasClean = isClean();
    // An edit after this must not join the step that is now the newest, even with the same key.
    mergeOpen_ = false;
    HistoryStep step = std::move(state_.past.back());
    state_.past.pop_back();
    Snapshot current = takeSnapshot();
    {
        ApplyingGuard guard(mutableState().isApplying);
        applySnapshot(step.state);
    }
    step.state = std::move(current);
    state_.future.push_front(std::move(step));
    while (state_.future.size() > kDepth) state_.future.pop_back();
    notifySteps(wasClean);
}

// The mirror of undo: the front of future returns to past under its old serial, so a document
// saved at 2, undone to 1 and redone is clean again.
void HistoryStore::redo() {
    if (state_.isApplying || state_.future.empty() || editDepth_ > 0) return;
    const bool wasClean = isClean();
    mergeOpen_ = false;
    HistoryStep step = std::move(state_.future.front());
    state_.future.pop_front();
    Snapshot current = takeSnapshot();
    {
        ApplyingGuard guard(mutableState().isApplying);
        applySnapshot(step.state);
    }
    step.state = std::move(current);
    state_.past.push_back(std::move(step));
    while (state_.past.size() > kDepth) {
        base_ = state_.past.front().serial;
        state_.past.pop_front();
    }
    notifySteps(wasClean);
}

void HistoryStore::clearHistory() {
    const bool wasClean = isClean();
    state_.past.clear();
    state_.future.clear();
    mergeOpen_ = false;
    // A fresh start: no state from before can be the clean one any more.
    base_ = ++serial_;
    notifySteps(wasClean);
}

// The position may be older than the present one. If the text was built at 5 and a new step took
// serial 6 during the write, the document stays unsaved, and undoing that step makes it clean.
void HistoryStore::markSavedAt(std::uint64_t position) {
    const bool wasClean = isClean();
    clean_ = position;
    if (position == this->position()) mergeOpen_ = false;  // more typing is a new step after the saved one
    if (wasClean != isClean()) notify(HistoryChange::Clean);
}

}  // namespace rigwell
