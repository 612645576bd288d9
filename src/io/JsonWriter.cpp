/*
 * Builds, searches and prints JSON values held as a variant. push, add and set fill a value; set
 * first looks the name up, through a hash index that larger objects get at the first such lookup
 * and that add and set then keep current. Printing walks the tree recursively and appends to one
 * output string, which is either the result itself or a buffer emptied into a sink piece by piece.
 * Number layout and member order follow JavaScript.
 */
#include "io/JsonWriter.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace rigwell {

// A null pointer is not stored: data_ then keeps its default alternative.
JsonValue::JsonValue(SharedText text) {
    if (text) data_ = std::move(text);
}

// The value must already hold an array: std::get throws std::bad_variant_access otherwise. add and
// set demand an object in the same way.
JsonValue& JsonValue::push(JsonValue element) {
    std::get<Array>(data_).push_back(std::move(element));
    return *this;
}

// Appends without looking for the name, so a repeated name gives two members, and set later
// replaces the value of the first.
JsonValue& JsonValue::add(std::string name, JsonValue value) {
    auto& object = std::get<ObjectData>(data_);
    object.members.push_back(Member{std::move(name), std::move(value)});
    if (object.index) object.indexLast();
    return *this;
}

JsonValue& JsonValue::set(std::string name, JsonValue value) {
    auto& object = std::get<ObjectData>(data_);
    // This lookup may build the index, so the check after the push below also covers an index made
    // in this very call. The name is moved from only once the lookup is done.
    const std::size_t at = object.find(name);
    if (at < object.members.size()) {
        object.members[at].value = std::move(value);
        return *this;
    }
    object.members.push_back(Member{std::move(name), std::move(value)});
    if (object.index) object.indexLast();
    return *this;
}

namespace {

// Objects up to this size are searched member by member, cheaper than hashing.
constexpr std::size_t kIndexFrom = 16;

std::size_t nameHash(std::string_view name) { return std::hash<std::string_view>{}(name); }

}  // namespace

// The index is an open-addressed table of member positions plus one (0 marks
// a free slot), at most half full, probed linearly from the name's hash.
std::size_t JsonValue::ObjectData::find(std::string_view name) {
    if (!index) {
        if (members.size() < kIndexFrom) {
            for (std::size_t i = 0; i < members.size(); ++i) {
                if (members[i].name == name) return i;
            }
            return members.size();
        }
        // The size is a power of two so that a mask can replace the modulo: 16 members give 32
        // slots, 20 give 64.
        rebuildIndex(std::bit_ceil(2 * members.size()));
    }
    const std::size_t mask = index->size() - 1;
    for (std::size_t slot = nameHash(name) & mask;; slot = (slot + 1) & mask) {
        const std::uint32_t entry = (*index)[slot];
        // A free slot proves the name absent, since filling the table would have used that slot.
        // As the table is at most half full, the loop reaches one.
        if (entry == 0) return members.size();
        if (members[entry - 1].name == name) return entry - 1;
    }
}

// The capacity must be a power of two, for the mask, and exceed the number of distinct names, or
// the probing would find no free slot.
void JsonValue::ObjectData::rebuildIndex(std::size_t capacity) {
    index = std::make_unique<std::vector<std::uint32_t>>(capacity, 0);
    const std::size_t count = members.size();
    const std::size_t mask = capacity - 1;
    for (std::size_t i = 0; i < count; ++i) {
        for (std::size_t slot = nameHash(members[i].name) & mask;; slot = (slot + 1) & mask) {
            std::uint32_t& entry = (*index)[slot];
            if (entry == 0) {
                entry = static_cast<std::uint32_t>(i + 1);
                break;
            }
            if (members[entry - 1].name == members[i].name) break;  // the first of a repeated name stays found
        }
    }
}

// Call it right after a member is appended, and only while an index exists.
void JsonValue::ObjectData::indexLast() {
    // With 32 slots the 17th member makes 34 > 32, so the table grows to 64. The rebuild enters
    // the new member too, hence the return.
    if (2 * members.size() > index->size()) {
        rebuildIndex(2 * index->size());
        return;
    }
    const std::size_t i = members.size() - 1;
    const std::size_t mask = index->size() - 1;
    for (std::size_t slot = nameHash(members[i].name) & mask;; slot = (slot + 1) & mask) {
        std::uint32_t& entry = (*index)[slot];
        if (entry == 0) {
            entry = static_cast<std::uint32_t>(i + 1);
            return;
        }
        if (members[entry - 1].name == members[i].name) return;
    }
}

bool JsonValue::isNull() const { return std::holds_alternative<std::nullptr_t>(data_); }

std::optional<double> JsonValue::number() const {
    if (const double* n = std::get_if<double>(&data_)) return *n;
    return std::nullopt;
}

std::optional<bool> JsonValue::boolean() const {
    if (const bool* b = std::get_if<bool>(&data_)) return *b;
    return std::nullopt;
}

std::optional<std::string_view> JsonValue::text() const {
    if (const std::string* t = std::get_if<std::string>(&data_)) return std::string_view(*t);
    // A null shared text reads as no text, just as the printer writes it as null.
    if (const SharedText* t = std::get_if<SharedText>(&data_); t && *t) return std::string_view(**t);
    return std::nullopt;
}

// Scans the members in order whatever their number, neither using nor building the index. Of a
// repeated name it returns the first, as the index does. Null means either no such member or not
// an object.
const JsonValue* JsonValue::find(std::string_view name) const {
    const ObjectData* object = std::get_if<ObjectData>(&data_);
    if (!object) return nullptr;
    for (const Member& member : object->members)
        if (member.name == name) return &member.value;
    return nullptr;
}

JsonValue* JsonValue::find(std::string_view name) {
    return const_cast<JsonValue*>(static_cast<const JsonValue&>(*this).find(name));
}

// Accepts the canonical decimal form of 0 to 4294967294: "0" and "42" pass, "007", "-1" and
// "4294967295" do not. The limit of ten characters also keeps the sum far from overflowing 64
// bits.
bool isArrayIndexName(std::string_view name) {
    if (name.empty() || name.size() > 10) return false;
    if (name.size() > 1 && name[0] == '0') return false;
    std::uint64_t value = 0;
    for (char c : name) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    return value < 0xFFFFFFFFull;  // 2^32 - 1 is not an index
}

void appendJsonNumber(std::string& out, double number) {
    if (!std::isfinite(number)) {
        out += "null";
        return;
    }
    if (number == 0) {  // -0 too
        out += '0';
        return;
    }
    // The longest output, such as -1.7976931348623157e+308, takes 24 characters, so the to_chars
    // results need no error check.
    char buf[40];
    // Whole numbers below 2^53 are exact as integers: the common case, and cheap.
    if (std::abs(number) < 9007199254740992.0 && number == std::trunc(number)) {
        auto result = std::to_chars(buf, buf + sizeof buf, static_cast<std::int64_t>(number));
        out.append(buf, result.ptr);
        return;
    }
    // Shortest round-trip digits, then JavaScript's Number::toString layout.
    const auto result = std::to_chars(buf, buf + sizeof buf, number, std::chars_format::scientific);
    std::string_view sci(buf, static_cast<std::size_t>(result.ptr - buf));
    if (sci.front() == '-') {
        out += '-';
        sci.remove_prefix(1);
    }
    const auto e = sci.find('e');
    std::string digits;
    for (char c : sci.substr(0, e))
        if (c != '.') digits += c;
    int exponent = 0;
    std::string_view expText = sci.substr(e + 1);
    // std::from_chars accepts a leading minus but no plus.
    if (expText.front() == '+') expText.remove_prefix(1);
    std::from_chars(expText.data(), expText.data() + expText.size(), exponent);

    // For 123.45 the scientific text is 1.2345e+02: digits is "12345", k is 5, the exponent 2 and
    // n 3, so the second branch writes "123", the point and "45".
    const int k = static_cast<int>(digits.size());
    const int n = exponent + 1;  // value = 0.digits × 10^n
    // 1e20 has n = 21 and is written out with twenty zeros; 1e21 has n = 22 and falls through to
    // the exponent form.
    if (k <= n && n <= 21) {
        out += digits;
        out.append(static_cast<std::size_t>(n - k), '0');
    } else if (0 < n && n <= 21) {
        out.append(digits, 0, static_cast<std::size_t>(n));
        out += '.';
        out.append(digits, static_cast<std::size_t>(n));
    } else if (-6 < n && n <= 0) {
        // 0.00015 has digits "15" and n = -3, which puts three zeros after the point. 1e-6 (n =
        // -5) still takes this branch, while 1e-7 (n = -6) is written as 1e-7.
        out += "0.";
        out.append(static_cast<std::size_t>(-n), '0');
        out += digits;
    } else {
        out += digits[0];
        if (k > 1) {
            out += '.';
            out.append(digits, 1);
        }
        out += 'e';
        out += n - 1 >= 0 ? '+' : '-';
        // buf may be overwritten here, because digits holds its own copy.
        auto r = std::to_chars(buf, buf + sizeof buf, std::abs(n - 1));
        out.append(buf, r.ptr);
    }
}

namespace {

// Whether any of the eight bytes in `word` must be escaped: a control
// character, a quotation mark or a backslash.
bool needsEscape(std::uint64_t word) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHigh = 0x8080808080808080ull;
    // Subtracting one sets the top bit of a zero byte, and ~v drops bytes whose top bit was set
    // already. A borrow can wrongly flag the byte above a zero one, which does no harm: the caller
    // asks only whether the word has a match at all.
    const auto hasZeroByte = [](std::uint64_t v) { return (v - kOnes) & ~v & kHigh; };
    // The same trick with 0x20: 0x0A becomes 0xEA and is flagged, 0x41 becomes 0x21 and is not.
    // UTF-8 bytes from 0x80 up are masked out by ~word.
    const std::uint64_t control = (word - kOnes * 0x20) & ~word & kHigh;
    return (control | hasZeroByte(word ^ (kOnes * '"')) | hasZeroByte(word ^ (kOnes * '\\'))) != 0;
}

// Expects a byte that must be escaped. Control characters without a short form reach the default:
// 0x1F gives the hex digits 1 and f.
void appendEscaped(std::string& out, unsigned char c) {
    static constexpr char kHex[] = "0123456789abcdef";
    switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            out += "\\u00";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
    }
}

}  // namespace

namespace {

// Escape-free runs at least this long skip the buffer when printing to a sink.
constexpr std::size_t kDirectRun = 64 * 1024;
// A sink gets the buffered text once it is this long.
constexpr std::size_t kPieceSize = 1 << 20;

// `sink` may be null: everything then goes to `out`.
void printJsonString(std::string& out, std::string_view text, const JsonTextSink* sink) {
    out += '"';
    const auto copyRun = [&](const char* run, std::size_t length) {
        // The buffered text has to reach the sink before the run, or the output would be out of
        // order. The run itself is passed on uncopied.
        if (sink && length >= kDirectRun) {
            (*sink)(out);
            out.clear();
            (*sink)(std::string_view(run, length));
        } else {
            out.append(run, length);
        }
    };
    // Runs that need no escape (all of a data URL) are found eight bytes at a
    // time and copied whole.
    const char* data = text.data();
    const std::size_t size = text.size();
    std::size_t runStart = 0;
    std::size_t i = 0;
    while (i < size) {
        std::uint64_t word;
        while (i + 8 <= size) {
            std::memcpy(&word, data + i, 8);
            if (needsEscape(word)) break;
            i += 8;
        }
        // Goes byte by byte through the flagged word, or through the last fewer than eight bytes,
        // then returns to whole words. A 20-byte text without escapes takes two words and four
        // single bytes.
        for (const std::size_t stop = std::min(size, i + 8); i < stop; ++i) {
            const auto c = static_cast<unsigned char>(data[i]);
            if (c >= 0x20 && c != '"' && c != '\\') continue;
            copyRun(data + runStart, i - runStart);
            appendEscaped(out, c);
            // The next run starts after the escaped byte; two escapes in a row leave an empty run
            // between them.
            runStart = i + 1;
        }
    }
    copyRun(data + runStart, size - runStart);
    out += '"';
}

}  // namespace

void appendJsonString(std::string& out, std::string_view text) { printJsonString(out, text, nullptr); }

// Prints one value tree: print picks the overload for the alternative held, and arrays and objects
// call print again one level deeper, so nesting uses the call stack. Without a sink, out simply
// grows.
struct JsonPrinter {
    std::string& out;
    bool indented;
    const JsonTextSink* sink = nullptr;

    // Between values, the buffered text goes to the sink once there is enough.
    void handOver() {
        // Called after an element or member is complete, so a piece may run past kPieceSize but
        // the buffer is not checked in the middle of a name or number.
        if (!sink || out.size() < kPieceSize) return;
        (*sink)(out);
        out.clear();
    }

    void newline(int depth) {
        if (!indented) return;
        out += '\n';
        out.append(static_cast<std::size_t>(depth) * 2, ' ');
    }

    void print(const JsonValue& value, int depth) {
        std::visit([&](const auto& v) { printAlternative(v, depth); }, value.data_);
    }

    void printAlternative(std::nullptr_t, int) { out += "null"; }
    void printAlternative(bool b, int) { out += b ? "true" : "false"; }
    void printAlternative(double d, int) { appendJsonNumber(out, d); }
    void printAlternative(const std::string& s, int) { printJsonString(out, s, sink); }
    void printAlternative(const SharedText& s, int) {
        if (s) printJsonString(out, *s, sink);
        else out += "null";
    }

    void printAlternative(const JsonValue::Array& elements, int depth) {
        if (elements.empty()) {
            out += "[]";
            return;
        }
        out += '[';
        bool first = true;
        for (const auto& element : elements) {
            if (!first) out += ',';
            first = false;
            newline(depth + 1);
            print(element, depth + 1);
            handOver();
        }
        newline(depth);
        out += ']';
    }

    void printAlternative(const JsonValue::ObjectData& object, int depth) {
        const JsonValue::Object& members = object.members;
        if (members.empty()) {
            out += "{}";
            return;
        }
        out += '{';
        bool first = true;
        const auto printMember = [&](const JsonValue::Member& member) {
            if (!first) out += ',';
            first = false;
            newline(depth + 1);
            appendJsonString(out, member.name);
            out += indented ? ": " : ":";
            print(member.value, depth + 1);
            handOver();
        };
        // Index-named members come first, ascending, as in a JavaScript object.
        std::vector<std::pair<std::uint32_t, const JsonValue::Member*>> indexed;
        // Members named b, 10, a, 2 are printed as 2, 10, b, a. The name check guarantees that the
        // converted number fits 32 bits.
        for (const auto& member : members) {
            if (isArrayIndexName(member.name))
                indexed.emplace_back(static_cast<std::uint32_t>(std::strtoul(member.name.c_str(), nullptr, 10)),
                                     &member);
        }
        if (!indexed.empty()) {
            // Stable, so that a repeated index name keeps its insertion order.
            std::stable_sort(indexed.begin(), indexed.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            for (const auto& entry : indexed) printMember(*entry.second);
        }
        for (const auto& member : members) {
            // Without index names the first test spares checking every name again.
            if (indexed.empty() || !isArrayIndexName(member.name)) printMember(member);
        }
        newline(depth);
        out += '}';
    }
};

void appendJsonText(std::string& out, const JsonValue& value, JsonStyle style) {
    JsonPrinter{out, style == JsonStyle::Indented}.print(value, 0);
}

void writeJsonText(const JsonValue& value, const JsonTextSink& sink, JsonStyle style) {
    std::string buffer;
    // Room for twice the piece size lets the text overshoot the hand-over mark without an early
    // reallocation.
    buffer.reserve(2 * kPieceSize);
    JsonPrinter{buffer, style == JsonStyle::Indented, &sink}.print(value, 0);
    // Closing brackets are appended after the last hand-over, so the end of the text is still in
    // the buffer here.
    if (!buffer.empty()) sink(buffer);
}

std::string toJsonText(const JsonValue& value, JsonStyle style) {
    std::string out;
    appendJsonText(out, value, style);
    return out;
}

}  // namespace rigwell
