#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/AnimationStore.h"
#include "model/CameraStore.h"
#include "model/CurrentPose.h"
#include "model/MeshSession.h"
#include "model/EditorState.h"
#include "model/HistoryStore.h"
#include "model/SkeletonStore.h"
#include "model/SlotStore.h"
#include "model/UnsavedChanges.h"

namespace rigwell {

// A whole document as an opened file gives it, ready to replace the stores'.
struct OpenedDocument {
    SkeletonFields skeleton;  // the id counters are worked out from the records
    SlotFields slots;
    // In the user's order; the first is worked on after opening. Empty
    // stands for one empty animation.
    std::vector<Animation> animations;
    int fps = AnimationFields{}.fps;
    SharedText audioData;
    std::optional<std::string> audioName;
    double audioVolume = AnimationFields{}.audioVolume;
    int audioOffsetFrames = AnimationFields{}.audioOffsetFrames;
    std::vector<EventDefinition> events;
    SharedText backgroundImage;
    std::optional<SpineExportSettings> spineExport;
    // True when the file holds no setup pose: the bones' own values become it.
    bool recordSetupPose = false;
};

// Every store of the editor, wired together. Views and io take this.
struct Stores {
    EditorState editor;
    CameraStore camera;
    SkeletonStore skeleton;
    SlotStore slots;
    AnimationStore animation{skeleton};
    HistoryStore history{editor, skeleton, animation, slots, camera};
    UnsavedChanges changes{history};
    // The pose the editor shows, derived from the stores above.
    CurrentPose pose{skeleton, slots, animation, editor};
    // The viewport's mesh editing (not part of the document).
    MeshSession meshSession;

    // Changes whenever the stores start holding another document (reload,
    // open), so that work begun for the old one (a save still writing) does
    // not land on the new one.
    std::uint64_t documentGeneration = 0;

    // Every store back to its defaults (editor reload).
    void resetAll();

    // Opening a project: the document is replaced as a whole, with no undo
    // step; the history starts afresh and what the stores now hold is clean.
    // `path` becomes the current project path.
    void replaceDocument(OpenedDocument document, std::optional<std::string> path);
};

}  // namespace rigwell
