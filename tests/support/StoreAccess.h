#pragma once

#include <utility>

#include "model/Store.h"

namespace rigwell {

// Setting up a state directly, as tests and benchmarks need to: the editor
// itself changes the document only through the model's named edits.
struct StoreAccess {
    template <class State, class Change>
    static void assign(Store<State>& store, Change&& change) {
        store.assign(std::forward<Change>(change));
    }
};

}  // namespace rigwell
