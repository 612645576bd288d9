#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rigwell {

// The runtime finds bones, slots and animations by name, so two of a kind
// with one name would bind keys and images to the wrong one. Each repeat of
// a name gets the first free suffix ("arm", "arm_2", "arm_3"), and the
// rename is written to the diagnostic log; `kind` names the list there.
void makeNamesUnique(std::vector<std::string>& names, std::string_view kind);

// The same for records with a `name`, in place.
template <class Named>
void makeRecordNamesUnique(std::vector<Named>& records, std::string_view kind) {
    std::vector<std::string> names;
    names.reserve(records.size());
    for (const Named& record : records) names.push_back(record.name);
    makeNamesUnique(names, kind);
    for (std::size_t i = 0; i < records.size(); ++i) records[i].name = std::move(names[i]);
}

}  // namespace rigwell
