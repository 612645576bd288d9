#pragma once

#include <cstdint>

#include "model/AnimationStore.h"
#include "model/CameraStore.h"
#include "model/EditorState.h"
#include "model/HistoryStore.h"
#include "model/SkeletonStore.h"
#include "model/SlotStore.h"
#include "model/UnsavedChanges.h"

namespace rigwell {

// Every store of the editor, wired together. Views and io take this.
struct Stores {
    EditorState editor;
    CameraStore camera;
    SkeletonStore skeleton;
    SlotStore slots;
    AnimationStore animation{skeleton};
    HistoryStore history{editor, skeleton, animation, slots, camera};
    UnsavedChanges changes{editor, skeleton, slots, animation};

    // Changes whenever the stores start holding another document (reload,
    // open), so that work begun for the old one (a save still writing) does
    // not land on the new one.
    std::uint64_t documentGeneration = 0;

    // Every store back to its defaults (editor reload).
    void resetAll() {
        ++documentGeneration;
        const UnsavedChanges::Replacing replacing(changes);
        history.reset();
        animation.reset();
        slots.reset();
        skeleton.reset();
        camera.reset();
        editor.reset();
    }
};

}  // namespace rigwell
