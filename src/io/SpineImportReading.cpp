/*
 * Takes typed values out of a JSON tree and throws a Refusal naming the exact place when one has
 * the wrong kind or range. The typed member readers go through member and treat absent and null
 * alike, so only a value that is present can be refused. Callers pass the path of the object in
 * `at`, and the readers extend it to the member or element at fault. keyTime and keyCurve apply
 * the same checks to the members that animation keys share.
 */
#include "io/SpineImportReading.h"


namespace rigwell::spine_import {

// Refusal is a plain struct and not a std::exception, so a handler must name it to catch it.
[[noreturn]] void refuse(const std::string& at, const std::string& what) { throw Refusal{at + ": " + what}; }

const char* kindWord(JsonKind kind) {
    switch (kind) {
        case JsonKind::Null: return "null";
        case JsonKind::Boolean: return "true or false";
        case JsonKind::Number: return "a number";
        case JsonKind::Text: return "text";
        case JsonKind::Array: return "an array";
        case JsonKind::Object: return "an object";
    }
    return "a value";
}

void expect(const Value& v, JsonKind kind, const std::string& at) {
    if (v.kind() != kind) refuse(at, std::string("expected ") + kindWord(kind) + ", found " + kindWord(v.kind()));
}

// When a name is repeated, the first member counts.
std::optional<Value> member(const Value& object, std::string_view name) {
    for (const JsonTree::Member& m : object.members())
        if (m.name == name) return m.value;
    return std::nullopt;
}

double number(const Value& object, std::string_view name, double fallback, const std::string& at) {
    const auto v = member(object, name);
    if (!v || v->isNull()) return fallback;
    const std::string path = at + "." + std::string(name);
    expect(*v, JsonKind::Number, path);
    // Comparisons with NaN are false, so a range test such as `size < 0` would let it pass;
    // refusing it here lets callers test the range alone.
    if (!std::isfinite(v->number())) refuse(path, "the number is too large");
    return v->number();
}

std::optional<std::string> text(const Value& object, std::string_view name, const std::string& at) {
    const auto v = member(object, name);
    if (!v || v->isNull()) return std::nullopt;
    expect(*v, JsonKind::Text, at + "." + std::string(name));
    return std::string(v->text());
}

bool flag(const Value& object, std::string_view name, bool fallback, const std::string& at) {
    const auto v = member(object, name);
    if (!v || v->isNull()) return fallback;
    expect(*v, JsonKind::Boolean, at + "." + std::string(name));
    return v->boolean();
}

std::string inQuotes(std::string_view s) { return "\"" + std::string(s) + "\""; }


std::vector<double> numbers(const Value& list, const std::string& at, bool whole) {
    expect(list, JsonKind::Array, at);
    std::vector<double> out;
    out.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Value v = list.element(i);
        const std::string place = at + "[" + std::to_string(i) + "]";
        expect(v, JsonKind::Number, place);
        const double n = v.number();
        if (!std::isfinite(n)) refuse(place, "the number is too large");
        // The upper limit of 1e9 lets callers cast the numbers to int.
        if (whole && (n != std::trunc(n) || n < 0 || n > 1e9)) refuse(place, "expected a whole number from 0");
        out.push_back(n);
    }
    return out;
}

std::optional<Value> keyCurve(const Value& key, const std::string& at, int count) {
    auto curve = member(key, "curve");
    if (!curve || curve->isNull()) return std::nullopt;
    const std::string place = at + ".curve";
    if (curve->kind() == JsonKind::Text) {
        if (curve->text() != "stepped") refuse(place, inQuotes(curve->text()) + " is not a curve (\"stepped\" or numbers)");
        return curve;
    }
    expect(*curve, JsonKind::Array, place);
    // More numbers than `count` are accepted, fewer are not.
    if (curve->size() < static_cast<std::size_t>(count))
        refuse(place, "a Bezier needs " + std::to_string(count) + " numbers");
    // Called only for its refusals; the result is dropped. Callers may then read elements as
    // finite numbers without checks of their own.
    numbers(*curve, place, false);
    return curve;
}

double keyTime(const Value& key, const std::string& at, const std::vector<SpineKey>& before) {
    const double time = number(key, "time", 0, at);
    // Equal times pass. A missing time counts as 0, so it is refused after a key at 0.5.
    if (!before.empty() && time < before.back().time) refuse(at + ".time", "the keys must run in time order");
    return time;
}

}  // namespace rigwell::spine_import
