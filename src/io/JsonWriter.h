#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "base/SharedText.h"

namespace rigwell {

// A JSON value to be written. Every JSON text the editor writes is built as
// one of these and printed by toJsonText, so all files share one form.
//
//   JsonValue doc = JsonValue::object();
//   doc.add("version", "1.1");
//   JsonValue list = JsonValue::array();
//   list.push(12).push(0.5).push(nullptr);
//   doc.add("values", std::move(list));
//   std::string text = toJsonText(doc);
//
// Large texts (data URLs) can be held as SharedText, so building the value
// copies nothing big; a null SharedText is written as null.
class JsonValue {
public:
    struct Member;
    using Array = std::vector<JsonValue>;
    // Members in the order they were added; names are unique (see set()).
    using Object = std::vector<Member>;

    JsonValue();
    JsonValue(std::nullptr_t);
    JsonValue(bool b);
    template <class N>
        requires(std::is_arithmetic_v<N> && !std::is_same_v<N, bool>)
    JsonValue(N number);
    JsonValue(std::string text);
    JsonValue(std::string_view text);
    JsonValue(const char* text);
    JsonValue(SharedText text);

    static JsonValue array();
    static JsonValue object();

    // Arrays: appends an element. Returns *this for chaining.
    JsonValue& push(JsonValue element);
    // Objects: appends a member; the caller guarantees the name is new.
    JsonValue& add(std::string name, JsonValue value);
    // Objects: replaces the member of that name in place, or appends it
    // (a JavaScript object's assignment). Large objects find the name
    // through a hash index, so building one by set() stays linear.
    JsonValue& set(std::string name, JsonValue value);

    bool isNull() const;
    bool isArray() const;
    bool isObject() const;
    const Array& elements() const;
    const Object& members() const;

    // Reading a built value back, for writers that turn the tree into
    // another form: none when the value is of another kind.
    std::optional<double> number() const;
    std::optional<bool> boolean() const;
    std::optional<std::string_view> text() const;
    // Objects: the first member of that name, or none.
    const JsonValue* find(std::string_view name) const;
    // Arrays: the elements, to change in place.
    Array& elements();
    // Objects: a member's value, to change in place (names stay as they are).
    JsonValue* find(std::string_view name);

private:
    friend struct JsonPrinter;
    explicit JsonValue(Array a);
    explicit JsonValue(Object o);

    // An object's members and, once set() has looked a name up in a large
    // one, a hash index of their positions, kept up by add() and set(). A copy
    // leaves the index behind; the next set() builds it again.
    struct ObjectData {
        Object members;
        std::unique_ptr<std::vector<std::uint32_t>> index;

        ObjectData() = default;
        explicit ObjectData(Object m) : members(std::move(m)) {}
        ObjectData(const ObjectData& other) : members(other.members) {}
        ObjectData(ObjectData&&) noexcept = default;
        ObjectData& operator=(const ObjectData& other) {
            if (this != &other) {
                members = other.members;
                index.reset();
            }
            return *this;
        }
        ObjectData& operator=(ObjectData&&) noexcept = default;

        // The position of the first member of that name, or members.size().
        std::size_t find(std::string_view name);
        void indexLast();
        void rebuildIndex(std::size_t capacity);
    };

    std::variant<std::nullptr_t, bool, double, std::string, SharedText, Array, ObjectData> data_;
};

struct JsonValue::Member {
    std::string name;
    JsonValue value;
};

// Defined here, where Member is complete.
inline JsonValue::JsonValue() : data_(nullptr) {}
inline JsonValue::JsonValue(std::nullptr_t) : data_(nullptr) {}
inline JsonValue::JsonValue(bool b) : data_(b) {}
template <class N>
    requires(std::is_arithmetic_v<N> && !std::is_same_v<N, bool>)
inline JsonValue::JsonValue(N number) : data_(static_cast<double>(number)) {}
inline JsonValue::JsonValue(std::string text) : data_(std::move(text)) {}
inline JsonValue::JsonValue(std::string_view text) : data_(std::string(text)) {}
inline JsonValue::JsonValue(const char* text) : data_(std::string(text)) {}
inline JsonValue::JsonValue(Array a) : data_(std::move(a)) {}
inline JsonValue::JsonValue(Object o) : data_(ObjectData(std::move(o))) {}
inline JsonValue JsonValue::array() { return JsonValue(Array{}); }
inline JsonValue JsonValue::object() { return JsonValue(Object{}); }
inline bool JsonValue::isArray() const { return std::holds_alternative<Array>(data_); }
inline bool JsonValue::isObject() const { return std::holds_alternative<ObjectData>(data_); }
inline const JsonValue::Array& JsonValue::elements() const { return std::get<Array>(data_); }
inline const JsonValue::Object& JsonValue::members() const { return std::get<ObjectData>(data_).members; }
inline JsonValue::Array& JsonValue::elements() { return std::get<Array>(data_); }

enum class JsonStyle {
    Indented,  // JSON.stringify(value, null, 2)
    Compact,   // JSON.stringify(value)
};

// The text JavaScript's JSON.stringify prints for the same value: members
// whose names are array indices ("0", "17"; no sign, no leading zero, below
// 2^32 - 1) first in ascending order, then the others in their order;
// shortest round-trip numbers, with an exponent only below 1e-6 and from
// 1e21 ("1e-7", "1e+21"); -0 as 0; non-finite numbers as null; only the
// quotation mark, backslash and control characters escaped; {} and [] for
// empty containers; no line break at the end.
std::string toJsonText(const JsonValue& value, JsonStyle style = JsonStyle::Indented);
void appendJsonText(std::string& out, const JsonValue& value, JsonStyle style = JsonStyle::Indented);

// Receives a printed text piece by piece, in order.
using JsonTextSink = std::function<void(std::string_view)>;
// The same text as appendJsonText, handed to `sink` in pieces of about a
// megabyte as it is printed. The long escape-free runs of big texts (data
// URLs) go to the sink as they lie in the value, uncopied.
void writeJsonText(const JsonValue& value, const JsonTextSink& sink, JsonStyle style = JsonStyle::Indented);

// The pieces, for writers that stream their own layout.
void appendJsonNumber(std::string& out, double number);
void appendJsonString(std::string& out, std::string_view text);

// Whether JavaScript orders a member of this name before the others.
bool isArrayIndexName(std::string_view name);

}  // namespace rigwell
