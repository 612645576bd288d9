#pragma once

#include <cstdint>

#include "model/Store.h"

namespace rigwell {

class HistoryStore;

struct UnsavedChangesFields {
    bool modified = false;
};

// Whether the document differs from the one last opened or saved: read from
// the history, which stands at the step where that happened or elsewhere.
// Scrubbing, playing, selecting or panning are no steps, so they leave it
// clean; undoing back to the saved step makes it clean again.
class UnsavedChanges : public Store<UnsavedChangesFields> {
public:
    explicit UnsavedChanges(HistoryStore& history);

    // The stores now hold what is on disk (opened, reset, or just saved).
    void markClean();
    // A save wrote the state the history stood at (`position`) when its text
    // was built; edits made while the file was being written stay unsaved.
    void markSaved(std::uint64_t position);
    // The stores hold work that no file has (a recovered copy).
    void markUnsaved();

    bool isModified() const { return state_.modified; }

private:
    void refresh();

    HistoryStore& history_;
    Subscription subscription_;
};

}  // namespace rigwell
