#include "io/SpineExportNames.h"

#include <set>

#include "host/DiagnosticLog.h"

namespace rigwell {

void makeNamesUnique(std::vector<std::string>& names, std::string_view kind) {
    // Every name as given is kept where it first stands; a suffix never takes
    // a name that stands later in the list.
    const std::set<std::string> given(names.begin(), names.end());
    std::set<std::string> taken;
    for (std::string& name : names) {
        if (taken.insert(name).second) continue;
        std::string unique;
        for (int k = 2;; ++k) {
            unique = name + "_" + std::to_string(k);
            if (!given.count(unique) && !taken.count(unique)) break;
        }
        diag::info("Spine export: " + std::string(kind) + " \"" + name + "\" appears more than once; this one is written as \"" +
                   unique + "\"");
        taken.insert(unique);
        name = std::move(unique);
    }
}

}  // namespace rigwell
