#pragma once

#include <deque>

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

struct HistoryFields {
    std::deque<Snapshot> past;    // oldest first
    std::deque<Snapshot> future;  // next first
    bool isApplying = false;
};

class HistoryStore : public Store<HistoryFields> {
public:
    static constexpr std::size_t kDepth = 100;

    HistoryStore(EditorState& editor, SkeletonStore& skeleton, AnimationStore& animation, SlotStore& slots,
                 CameraStore& camera)
        : editor_(editor), skeleton_(skeleton), animation_(animation), slots_(slots), camera_(camera) {}

    // Records the current state as the newest undo step. Callers about to
    // change the document use UndoStep rather than calling this themselves.
    void captureSnapshot();
    void undo();
    void redo();
    void clearHistory();

    bool canUndo() const { return !state_.past.empty(); }
    bool canRedo() const { return !state_.future.empty(); }

    Snapshot takeSnapshot() const;
    void applySnapshot(const Snapshot& snapshot);

private:
    friend class UndoStep;

    EditorState& editor_;
    SkeletonStore& skeleton_;
    AnimationStore& animation_;
    SlotStore& slots_;
    CameraStore& camera_;
    // UndoSteps alive now: captures inside one are part of its step.
    int openSteps_ = 0;
};

// "Capture, then change": created immediately before an undoable change,
// it records the state as one undo step; whatever the caller changes while it
// lives belongs to that step, also through helpers that would take a step of
// their own (their captures are ignored until it ends).
class UndoStep {
public:
    explicit UndoStep(HistoryStore& history) : history_(history) {
        history_.captureSnapshot();
        ++history_.openSteps_;
    }
    UndoStep(const UndoStep&) = delete;
    UndoStep& operator=(const UndoStep&) = delete;
    ~UndoStep() { --history_.openSteps_; }

private:
    HistoryStore& history_;
};

}  // namespace rigwell
