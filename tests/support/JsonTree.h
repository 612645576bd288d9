#pragma once

// A parsed JSON text (nlohmann::json or nlohmann::ordered_json) as the
// export's JsonValue tree, members in the order the parsed value holds them.

#include <string>

#include "io/JsonWriter.h"

namespace rigwell::testing {

template <class Json>
JsonValue jsonTree(const Json& value) {
    if (value.is_object()) {
        JsonValue out = JsonValue::object();
        for (const auto& [name, member] : value.items()) out.add(name, jsonTree(member));
        return out;
    }
    if (value.is_array()) {
        JsonValue out = JsonValue::array();
        for (const auto& element : value) out.push(jsonTree(element));
        return out;
    }
    if (value.is_string()) return JsonValue(value.template get<std::string>());
    if (value.is_boolean()) return JsonValue(value.template get<bool>());
    if (value.is_number()) return JsonValue(value.template get<double>());
    return JsonValue(nullptr);
}

}  // namespace rigwell::testing
