#pragma once

#include <optional>

#include "model/BoneKeyTables.h"

namespace rigwell::testing {

// The bone keys of tracks that key every property together, as whole
// records; empty when they do not, so that an assertion on them fails.
inline KeyframeTable wholeKeys(const Tracks& tracks) {
    const auto tables = tablesFromTracks(tracks);
    return tables ? tables->bones : KeyframeTable{};
}

// One bone's whole records, a copy; nothing when it has none.
inline std::optional<BoneKeys> wholeKeysOf(const Tracks& tracks, BoneId bone) {
    const KeyframeTable table = wholeKeys(tracks);
    if (const BoneKeys* keys = table.find(bone)) return *keys;
    return std::nullopt;
}

}  // namespace rigwell::testing
