#pragma once

#include <cstdint>

#include "model/AnimationStore.h"
#include "model/CameraStore.h"
#include "model/EditorState.h"
#include "model/HistoryStore.h"
#include "model/SkeletonStore.h"
#include "model/SlotStore.h"

namespace rigwell {

// Every store of the editor, wired together. Views and io take this.
struct Stores {
    EditorState editor;
    CameraStore camera;
    SkeletonStore skeleton;
    SlotStore slots;
    AnimationStore animation{skeleton};
    HistoryStore history{editor, skeleton, animation, camera};

    // Changes whenever the stores start holding another document (reload,
    // open), so that work begun for the old one (a save still writing) does
    // not land on the new one.
    std::uint64_t documentGeneration = 0;

    // Every store back to its defaults (editor reload).
    void resetAll() {
        ++documentGeneration;
        history.reset();
        animation.reset();
        slots.reset();
        skeleton.reset();
        camera.assign([](CameraFields& c) {
            // The surface size belongs to the viewport, not the document.
            const double w = c.canvasWidth, h = c.canvasHeight;
            c = CameraFields{};
            c.canvasWidth = w;
            c.canvasHeight = h;
        });
        editor.reset();
    }
};

}  // namespace rigwell
