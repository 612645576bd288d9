#include "io/SpineExportNames.h"

#include <unordered_map>
#include <unordered_set>

#include "host/DiagnosticLog.h"

namespace rigwell {

namespace {

// Each rename is logged up to this many per list; the rest are counted.
constexpr std::size_t kLoggedRenames = 20;

}  // namespace

void makeNamesUnique(std::vector<std::string>& names, std::string_view kind) {
    // Every name as given is kept where it first stands; a suffix never takes
    // a name that stands later in the list.
    const std::unordered_set<std::string> given(names.begin(), names.end());
    std::unordered_set<std::string> taken;
    // Per name, the suffix to try next: those below it are taken or given
    // and stay so, so each repeat goes on from there.
    std::unordered_map<std::string, int> nextSuffix;
    std::size_t renamed = 0;
    for (std::string& name : names) {
        if (taken.insert(name).second) continue;
        int& k = nextSuffix.try_emplace(name, 2).first->second;
        std::string unique;
        for (;; ++k) {
            unique = name + "_" + std::to_string(k);
            if (!given.contains(unique) && !taken.contains(unique)) break;
        }
        ++k;
        if (++renamed <= kLoggedRenames) {
            diag::info("Spine export: " + std::string(kind) + " \"" + name +
                       "\" appears more than once; this one is written as \"" + unique + "\"");
        }
        taken.insert(unique);
        name = std::move(unique);
    }
    if (renamed > kLoggedRenames) {
        diag::info("Spine export: " + std::to_string(renamed - kLoggedRenames) + " more repeated " + std::string(kind) +
                   " names are written with a suffix");
    }
}

}  // namespace rigwell
