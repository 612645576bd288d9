#pragma once

#include <deque>
#include <optional>
#include <vector>

#include "model/AnimationStore.h"
#include "model/Bone.h"
#include "model/CameraStore.h"
#include "model/EditorState.h"
#include "model/SkeletonStore.h"
#include "model/Store.h"

namespace rigwell {

// The undoable part of the state, taken at one moment. Large values (keyframe
// tables, the audio data URL) are shared immutable values, not deep copies.
struct Snapshot {
    struct Editor {
        EditorMode mode = EditorMode::Setup;
        std::optional<BoneId> selectedBoneId;
        std::vector<BoneId> selectedBoneIds;
    } editor;
    struct Skeleton {
        std::vector<Bone> bones;
        std::vector<Skin> skins;
        SkinId activeSkinId = 0;
        BoneId boneIdCounter = 0;
        SkinId skinIdCounter = 1;
    } skeleton;
    struct Animation {
        KeyframeTable keyframes;
        int frame = 0;
        int duration = 60;
        int fps = 24;
        SharedText audioData;
        std::optional<std::string> audioName;
        double audioVolume = 0.8;
        int audioOffsetFrames = 0;
    } animation;
    struct Camera {
        double x = 0;
        double y = 0;
        double zoom = 1;
    } camera;
};

// Equal exactly when their JSON texts would be (non-finite numbers as null).
bool operator==(const Snapshot& a, const Snapshot& b);

struct HistoryFields {
    std::deque<Snapshot> past;    // oldest first
    std::deque<Snapshot> future;  // next first
    bool isApplying = false;
};

class HistoryStore : public Store<HistoryFields> {
public:
    static constexpr std::size_t kDepth = 100;

    HistoryStore(EditorState& editor, SkeletonStore& skeleton, AnimationStore& animation, CameraStore& camera)
        : editor_(editor), skeleton_(skeleton), animation_(animation), camera_(camera) {}

    void captureSnapshot();
    void undo();
    void redo();
    void clearHistory();

    bool canUndo() const { return !state_.past.empty(); }
    bool canRedo() const { return !state_.future.empty(); }

    Snapshot takeSnapshot() const;
    void applySnapshot(const Snapshot& snapshot);

private:
    EditorState& editor_;
    SkeletonStore& skeleton_;
    AnimationStore& animation_;
    CameraStore& camera_;
};

}  // namespace rigwell
