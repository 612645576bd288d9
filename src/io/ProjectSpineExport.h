#pragma once

#include <string>

#include "base/Result.h"
#include "io/JsonTree.h"
#include "io/JsonWriter.h"
#include "model/SpineExportSettings.h"

namespace rigwell {

// The project file's "spineExport" member: every setting, in a fixed order.
JsonValue spineExportJson(const SpineExportSettings& settings);

// Reads it back; members left out keep their defaults, unknown ones are
// ignored. Fails naming the member (`where` is the member's own path) when
// one has the wrong type or lies outside its range.
Result<SpineExportSettings> readSpineExportSettings(JsonTree::Value value, const std::string& where);

}  // namespace rigwell
