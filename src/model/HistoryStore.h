#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/AnimationStore.h"
#include "model/CameraStore.h"
#include "model/EditorState.h"
#include "model/SkeletonStore.h"
#include "model/SlotStore.h"
#include "model/Store.h"

namespace rigwell {

// The undoable part of the state, taken at one moment: the fields listed in
// HistoryStore.cpp, held in records shaped like the stores' own. Members not
// listed keep their defaults and play no part. Large values (keyframe tables,
// image and audio data URLs) are shared immutable values, not deep copies.
struct Snapshot {
    EditorFields editor;
    SkeletonFields skeleton;
    AnimationFields animation;
    SlotFields slots;
    CameraFields camera;
};

// Equal exactly when their JSON texts would be (non-finite numbers as null).
// The bones' cached world values are derived from the rest and take no part.
bool operator==(const Snapshot& a, const Snapshot& b);

// Which consecutive edits merge into one step: the same kind of change to the
// same field of the same object (typing a number, arrow clicks, one drag).
// Kind 0 never merges.
struct EditKey {
    int kind = 0;
    std::int64_t object = 0;
    int field = 0;
    bool operator==(const EditKey&) const = default;
};

// The kinds of edit that merge.
enum EditKind : int {
    kBoneNumberEdit = 1,
    kBoneNameEdit,
    kBoneDragEdit,
    kAttachmentFieldEdit,
    kAttachmentDragEdit,
    kFpsEdit,
    kDurationEdit,
    kAudioVolumeEdit,
    kAudioOffsetEdit,
    kCurveDragEdit,
};

// One undo step. In `past` the state before the edit, in `future` the state
// after it. The serial names the document state the step leads to.
struct HistoryStep {
    Snapshot state;
    std::string name;
    std::uint64_t serial = 0;
};

struct HistoryFields {
    std::deque<HistoryStep> past;    // oldest first
    std::deque<HistoryStep> future;  // next first
    bool isApplying = false;
};

// The bits of a HistoryStore notification.
struct HistoryChange {
    enum : ChangeMask {
        Steps = 1 << 0,
        Clean = 1 << 1,
    };
};

// Undo and redo. Steps are opened only by the model's named edits (EditScope);
// a step holds the whole snapshot from before its edit. Whether the document
// is saved is where the history stands against the step it was last saved or
// opened at, so it costs nothing to know.
class HistoryStore : public Store<HistoryFields> {
public:
    static constexpr std::size_t kDepth = 100;

    HistoryStore(EditorState& editor, SkeletonStore& skeleton, AnimationStore& animation, SlotStore& slots,
                 CameraStore& camera);

    void undo();
    void redo();
    void clearHistory();

    bool canUndo() const { return !state_.past.empty(); }
    bool canRedo() const { return !state_.future.empty(); }
    std::string_view undoName() const { return canUndo() ? std::string_view(state_.past.back().name) : ""; }
    std::string_view redoName() const { return canRedo() ? std::string_view(state_.future.front().name) : ""; }

    // The document state the history stands at now.
    std::uint64_t position() const { return state_.past.empty() ? base_ : state_.past.back().serial; }
    bool isClean() const { return position() == clean_; }
    // What the stores hold now is what is on disk (opened, reset, just saved).
    void markClean() { markSavedAt(position()); }
    // A save wrote the state at `position`, taken when its text was built;
    // edits made while the file was being written stay unsaved.
    void markSavedAt(std::uint64_t position);
    // What the stores hold is on disk nowhere (a recovered copy): no state
    // the history can reach is clean.
    void markUnsaved() { markSavedAt(++serial_); }

    // The next edit starts a step of its own even when its key matches.
    void closeMerging() { mergeOpen_ = false; }

    Snapshot takeSnapshot() const;
    void applySnapshot(const Snapshot& snapshot);

private:
    friend class EditScope;

    void beginEdit(std::string_view name, const EditKey& key);
    void endEdit();
    void noteChange(ChangeMask changed, ChangeMask document);
    void notifySteps(bool wasClean);

    EditorState& editor_;
    SkeletonStore& skeleton_;
    AnimationStore& animation_;
    SlotStore& slots_;
    CameraStore& camera_;
    std::vector<Subscription> subscriptions_;

    std::uint64_t serial_ = 0;  // the last serial handed out
    std::uint64_t base_ = 0;    // the state before the oldest step kept
    std::uint64_t clean_ = 0;

    // The edit under way: nested scopes belong to the outermost one.
    int editDepth_ = 0;
    bool editIgnored_ = false;  // begun while a snapshot was being put back
    bool editChanged_ = false;
    bool editMerges_ = false;
    std::string editName_;
    EditKey editKey_;
    std::optional<Snapshot> editBefore_;

    EditKey mergeKey_;
    bool mergeOpen_ = false;
};

// The boundary of one undo step, opened by a named edit in the model and by
// nothing else. Whatever the stores' document fields take while it lives is
// one step; nested scopes join the outer one. An edit that changes no
// document field takes no step and leaves Redo as it was; one whose key
// matches the newest step's, with nothing else in between, joins that step.
class EditScope {
public:
    EditScope(HistoryStore& history, std::string_view name, const EditKey& key = {}) : history_(history) {
        history_.beginEdit(name, key);
    }
    EditScope(const EditScope&) = delete;
    EditScope& operator=(const EditScope&) = delete;
    ~EditScope() { history_.endEdit(); }

private:
    HistoryStore& history_;
};

}  // namespace rigwell
