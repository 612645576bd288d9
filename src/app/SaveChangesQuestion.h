#pragma once

#include <functional>
#include <optional>
#include <string>

namespace rigwell {

struct Stores;
class HostServices;

// "Save changes to <name>?": the project file's name, or the default name
// while the document has never been saved.
std::string saveChangesQuestion(const std::optional<std::string>& projectPath);

// Runs before the document is replaced or the window closes, and answers
// whether that may go ahead. Without unsaved changes it answers yes at once.
// Otherwise the person is asked: Save runs the normal save and answers yes
// only once it wrote the file; Discard answers yes; Cancel (or a cancelled or
// failed save) answers no, and nothing is lost.
void confirmDiscardingChanges(Stores& stores, HostServices& host, std::function<void(bool mayDiscard)> then);

}  // namespace rigwell
