/*
 * Mirrors the history's clean state in a flag that subscribers can watch. The mark calls only go
 * to the history; the flag follows when the history reports a clean change.
 */
#include "model/UnsavedChanges.h"

#include "model/HistoryStore.h"

namespace rigwell {

UnsavedChanges::UnsavedChanges(HistoryStore& history) : history_(history) {
    state_.modified = !history.isClean();
    subscription_ = history.subscribe([this](ChangeMask changed) {
        if (changed & HistoryChange::Clean) refresh();
    });
}

void UnsavedChanges::markClean() { history_.markClean(); }

void UnsavedChanges::markSaved(std::uint64_t position) { history_.markSavedAt(position); }

void UnsavedChanges::markUnsaved() { history_.markUnsaved(); }

void UnsavedChanges::refresh() {
    const bool modified = !history_.isClean();
    // Subscribers hear only of real flips.
    if (modified == state_.modified) return;
    state_.modified = modified;
    notify();
}

}  // namespace rigwell
