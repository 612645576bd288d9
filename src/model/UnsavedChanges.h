#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/SharedText.h"
#include "model/Bone.h"
#include "model/Keyframes.h"
#include "model/Slot.h"
#include "model/Store.h"

namespace rigwell {

class AnimationStore;
class EditorState;
class SkeletonStore;
class SlotStore;

// What the project file keeps of the stores, as comparable values. Images,
// audio and keyframe tables are shared, so taking one copies pointers.
struct DocumentContent {
    // In animate mode the bones as the file writes them: with their setup
    // entries in place of the pose of the current frame.
    std::vector<Bone> bones;
    std::vector<Skin> skins;
    SkinId activeSkinId = 0;
    std::map<BoneId, BonePose> setupPose;
    std::vector<Slot> slots;
    std::vector<Attachment> attachments;
    KeyframeTable keyframes;
    int duration = 0;
    // Every animation, the current one's keys included.
    std::vector<Animation> animations;
    int fps = 0;
    SharedText backgroundImage;
    SharedText audioData;
    std::optional<std::string> audioName;
    double audioVolume = 0;
    int audioOffsetFrames = 0;
};

// Equal when the two would be written as the same file.
bool sameContent(const DocumentContent& a, const DocumentContent& b);

struct UnsavedChangesFields {
    bool modified = false;
};

// Whether the document differs from the one last opened or saved (the clean
// point). Scrubbing, playing, selecting or panning change nothing the file
// keeps, so they leave it clean; undoing back to the clean point makes it clean again.
class UnsavedChanges : public Store<UnsavedChangesFields> {
public:
    UnsavedChanges(EditorState& editor, SkeletonStore& skeleton, SlotStore& slots, AnimationStore& animation);

    DocumentContent currentContent() const;
    // The stores now hold what is on disk (opened, reset, or just saved).
    void markClean();
    // A save wrote `written`, taken when its text was built; edits made while
    // the file was being written stay unsaved.
    void markSaved(DocumentContent written);

    bool isModified() const { return state_.modified; }

    // Compares the stores with the clean point; notifies when the answer flips.
    void refresh();

    // Held while a whole document replaces the stores' content, store by
    // store: the partial steps are not compared with the old clean point
    // (which for a reopened file means comparing every image byte by byte),
    // and the stores are clean when the last holder lets go.
    class Replacing {
    public:
        explicit Replacing(UnsavedChanges& changes) : changes_(changes) { ++changes_.replacing_; }
        Replacing(const Replacing&) = delete;
        Replacing& operator=(const Replacing&) = delete;
        ~Replacing() {
            if (--changes_.replacing_ == 0) changes_.markClean();
        }

    private:
        UnsavedChanges& changes_;
    };

private:
    int replacing_ = 0;
    const EditorState& editor_;
    const SkeletonStore& skeleton_;
    const SlotStore& slots_;
    const AnimationStore& animation_;
    DocumentContent clean_;
    std::vector<Subscription> subscriptions_;
};

}  // namespace rigwell
