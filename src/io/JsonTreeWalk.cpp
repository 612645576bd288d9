// The walk from simdjson's on-demand parser to a JsonTree. This file is
// compiled for the baseline processor into the program and, once per
// simdjson kernel, into a module of its own (see JsonTreeWalk.h): everything
// here but the entry point stays private to the binary it is built into.
#include "io/JsonTreeWalk.h"

#include <simdjson.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <new>
#include <type_traits>

namespace rigwell {

namespace ondemand = simdjson::ondemand;

static_assert(JsonTree::kReadAhead >= simdjson::SIMDJSON_PADDING);

namespace {

struct ParseFailure {
    std::string message;
};

bool isJsonSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string_view trimmedToken(std::string_view token) {
    while (!token.empty() && isJsonSpace(token.back())) token.remove_suffix(1);
    return token;
}

// -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
bool isNumberGrammar(std::string_view s) {
    std::size_t i = 0;
    const auto digits = [&] {
        const std::size_t start = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
        return i > start;
    };
    if (i < s.size() && s[i] == '-') ++i;
    if (i < s.size() && s[i] == '0') ++i;
    else if (!digits()) return false;
    if (i < s.size() && s[i] == '.') {
        ++i;
        if (!digits()) return false;
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        if (!digits()) return false;
    }
    return i == s.size();
}

// Whether a well-formed number lies beyond the largest double (rather than
// below the smallest, which reads as zero).
bool isTooLarge(std::string_view digits) {
    double value = 0;
    if (std::from_chars(digits.data(), digits.data() + digits.size(), value).ec != std::errc::result_out_of_range)
        return false;
    // The power of ten of the first significant digit, plus the exponent.
    std::size_t i = digits.front() == '-' ? 1 : 0;
    long scale = 0;
    bool significant = false;
    for (; i < digits.size() && digits[i] >= '0' && digits[i] <= '9'; ++i) {
        if (digits[i] != '0') significant = true;
        if (significant) ++scale;
    }
    if (i < digits.size() && digits[i] == '.') {
        for (++i; i < digits.size() && digits[i] >= '0' && digits[i] <= '9'; ++i) {
            if (digits[i] != '0') significant = true;
            if (!significant) --scale;
        }
    }
    long exponent = 0;
    if (i < digits.size()) {  // e or E
        ++i;
        const bool negative = digits[i] == '-';
        if (digits[i] == '-' || digits[i] == '+') ++i;
        for (; i < digits.size(); ++i) exponent = std::min(exponent * 10 + (digits[i] - '0'), 1L << 40);
        if (negative) exponent = -exponent;
    }
    return significant && scale + exponent > 0;
}

// Line and column (from 1) of a place in the text.
std::string placeOf(std::string_view text, std::size_t offset) {
    const std::string_view before = text.substr(0, offset);
    const std::size_t line = 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
    const std::size_t lineStart = before.rfind('\n');
    const std::size_t column = lineStart == std::string_view::npos ? offset + 1 : offset - lineStart;
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// The first byte that does not belong to valid UTF-8. The validator answers
// for a whole text only, so prefixes are tried; a prefix may end inside a
// character, hence the up to three shorter ones.
std::size_t firstInvalidUtf8(std::string_view text) {
    const auto validUpTo = [&](std::size_t end) {
        for (std::size_t back = 0; back < 4 && back <= end; ++back)
            if (simdjson::validate_utf8(text.data(), end - back)) return true;
        return false;
    };
    std::size_t good = 0, bad = text.size();
    while (bad - good > 1) {
        const std::size_t mid = good + (bad - good) / 2;
        (validUpTo(mid) ? good : bad) = mid;
    }
    // The longest valid prefix ends where the faulty character starts.
    for (std::size_t back = 0; back < 4 && back <= good; ++back)
        if (simdjson::validate_utf8(text.data(), good - back)) return good - back;
    return good;
}

// Where the parser's first pass failed: it reports a fault for the whole
// text, without a place.
std::optional<std::size_t> firstPassFault(std::string_view text, simdjson::error_code error) {
    if (error == simdjson::UTF8_ERROR) return firstInvalidUtf8(text);
    if (error != simdjson::UNCLOSED_STRING && error != simdjson::UNESCAPED_CHARS) return std::nullopt;
    std::optional<std::size_t> open;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (!open) {
            if (c == '"') open = i;
        } else if (c == '\\') {
            ++i;
        } else if (c == '"') {
            open.reset();
        } else if (c < 0x20 && error == simdjson::UNESCAPED_CHARS) {
            return i;
        }
    }
    return open;
}

// The parser's words for a token that is no JSON value at all (-Infinity,
// nan, tru, --1) name a type or an atom; the user needs to hear just that.
bool isNotAValue(simdjson::error_code error) {
    return error == simdjson::INCORRECT_TYPE || error == simdjson::NUMBER_ERROR || error == simdjson::T_ATOM_ERROR ||
           error == simdjson::F_ATOM_ERROR || error == simdjson::N_ATOM_ERROR;
}

struct Builder {
    using Node = JsonTreeAccess::Node;

    JsonTree& tree;
    std::string_view text;
    std::size_t maxDepth;
    std::vector<std::uint32_t> pendingElements;
    std::vector<JsonTree::Member> pendingMembers;
    bool rootTaken = false;  // the whole text was read without the parser
    std::string_view overflowed;  // the digits of the last number too large for a double

    [[noreturn]] void fail(const char* at, std::string_view what) const {
        std::string message = "parse error";
        if (at >= text.data() && at <= text.data() + text.size())
            message += " at " + placeOf(text, static_cast<std::size_t>(at - text.data()));
        message += ": ";
        message += what;
        throw ParseFailure{std::move(message)};
    }
    [[noreturn]] void fail(const char* at, simdjson::error_code error) const {
        if (isNotAValue(error)) notAValue(at);
        fail(at, simdjson::error_message(error));
    }
    [[noreturn]] void notAValue(const char* at) const {
        std::string_view token;
        if (at >= text.data() && at < text.data() + text.size()) {
            token = text.substr(static_cast<std::size_t>(at - text.data()));
            token = token.substr(0, std::min<std::size_t>(token.find_first_of(",]}: \t\r\n"), 24));
        }
        fail(at, token.empty() ? std::string("not a JSON value") : "not a JSON value: " + std::string(token));
    }

    template <class T>
    T take(simdjson::simdjson_result<T>&& result, const char* at) const {
        T value;
        if (const auto error = std::move(result).get(value)) fail(at, error);
        return value;
    }

    // A value's own token, with the spaces after it. (A document answers it
    // as a result that may hold an error, a value as a plain view.)
    template <class V>
    std::string_view token(V& value, const char* at) const {
        return take(simdjson::simdjson_result<std::string_view>(value.raw_json_token()), at);
    }

    std::uint32_t newNode(JsonKind kind) {
        Node node{};
        node.kind = kind;
        std::vector<Node>& nodes = JsonTreeAccess::nodes(tree);
        nodes.push_back(node);
        return static_cast<std::uint32_t>(nodes.size() - 1);
    }

    // The text of a string, unescaped. Without a backslash the text is the
    // input itself; the parser then only consumes the token.
    template <class V>
    std::string_view stringText(V& value) {
        const std::string_view raw = token(value, nullptr);
        const char* at = raw.data();
        const std::string_view token = trimmedToken(raw);
        if (token.size() < 2 || token.back() != '"') fail(at, "invalid string");
        const std::string_view inner = token.substr(1, token.size() - 2);
        if (std::memchr(inner.data(), '\\', inner.size()) == nullptr) {
            take(value.get_raw_json_string(), at);
            return inner;
        }
        return take(value.get_string(), at);
    }

    std::string_view keyText(ondemand::field& field) {
        const char* raw = reinterpret_cast<const char*>(field.key().raw());
        const std::size_t left = static_cast<std::size_t>(text.data() + text.size() - raw);
        const char* quote = static_cast<const char*>(std::memchr(raw, '"', left));
        if (quote == nullptr) fail(raw, "invalid string");
        if (std::memchr(raw, '\\', static_cast<std::size_t>(quote - raw)) == nullptr)
            return std::string_view(raw, static_cast<std::size_t>(quote - raw));
        return take(field.unescaped_key(), raw);
    }

    template <class V>
    double numberValue(V& value, const char* at) {
        double number = 0;
        if (const auto error = value.get_double().get(number)) {
            // The parser also refuses some well-formed numbers (an exponent of
            // twenty digits, a value past the largest double): those are read
            // here, and one too large for a double is told apart.
            const std::string_view raw = token(value, at);
            const std::string_view digits = trimmedToken(raw);
            const char* after = raw.data() + raw.size();
            const bool delimited = after == text.data() + text.size() || *after == ',' || *after == ']' || *after == '}';
            if (!delimited || !isNumberGrammar(digits)) fail(at, error);
            const auto read = std::from_chars(digits.data(), digits.data() + digits.size(), number);
            if (read.ec == std::errc::result_out_of_range) {
                // Kept as its digits: the reader names the member that holds it.
                if (isTooLarge(digits)) {
                    overflowed = digits;
                    number = digits.front() == '-' ? -HUGE_VAL : HUGE_VAL;
                } else {
                    number = digits.front() == '-' ? -0.0 : 0.0;
                }
            } else if (read.ec != std::errc()) {
                fail(at, error);
            }
            if constexpr (std::is_same_v<V, ondemand::document>) rootTaken = true;
        }
        // A whole number reads as an integer: "-0" is 0.
        if (number == 0 && std::signbit(number)) {
            if (token(value, at).find_first_of(".eE") == std::string_view::npos) number = 0;
        }
        return number;
    }

    // One value of any kind, its node allocated before its children so that
    // node numbers follow the text.
    template <class V>
    std::uint32_t value(V& value, std::size_t depth) {
        const char* at = token(value, nullptr).data();
        const ondemand::json_type type = take(value.type(), at);
        switch (type) {
            case ondemand::json_type::object: {
                if (depth >= maxDepth) depthExceeded();
                const std::uint32_t node = newNode(JsonKind::Object);
                ondemand::object object = take(value.get_object(), at);
                const std::size_t mark = pendingMembers.size();
                for (auto entry : object) {
                    ondemand::field field = take(std::move(entry), at);
                    const std::string_view name = keyText(field);
                    const std::uint32_t child = this->value(field.value(), depth + 1);
                    pendingMembers.push_back(JsonTree::Member{name, JsonTreeAccess::value(tree, child)});
                }
                // Node numbers follow the text: they keep repeated names in text order.
                std::sort(pendingMembers.begin() + static_cast<std::ptrdiff_t>(mark), pendingMembers.end(),
                          [](const JsonTree::Member& a, const JsonTree::Member& b) {
                              return a.name != b.name ? a.name < b.name
                                                      : JsonTreeAccess::node(a.value) < JsonTreeAccess::node(b.value);
                          });
                close(node, pendingMembers, JsonTreeAccess::members(tree), mark);
                return node;
            }
            case ondemand::json_type::array: {
                if (depth >= maxDepth) depthExceeded();
                const std::uint32_t node = newNode(JsonKind::Array);
                ondemand::array array = take(value.get_array(), at);
                const std::size_t mark = pendingElements.size();
                for (auto entry : array) {
                    ondemand::value element = take(std::move(entry), at);
                    const std::uint32_t child = this->value(element, depth + 1);
                    pendingElements.push_back(child);
                }
                close(node, pendingElements, JsonTreeAccess::elements(tree), mark);
                return node;
            }
            case ondemand::json_type::number: {
                overflowed = {};
                const double number = numberValue(value, at);
                const std::uint32_t node = newNode(JsonKind::Number);
                if (overflowed.empty()) {
                    JsonTreeAccess::nodes(tree)[node].number = number;
                } else {
                    JsonTreeAccess::nodes(tree)[node].boolean = true;
                    JsonTreeAccess::nodes(tree)[node].text = overflowed.data();
                    JsonTreeAccess::nodes(tree)[node].size = static_cast<std::uint32_t>(overflowed.size());
                }
                return node;
            }
            case ondemand::json_type::string: {
                const std::string_view text = stringText(value);
                const std::uint32_t node = newNode(JsonKind::Text);
                JsonTreeAccess::nodes(tree)[node].text = text.data();
                JsonTreeAccess::nodes(tree)[node].size = static_cast<std::uint32_t>(text.size());
                return node;
            }
            case ondemand::json_type::boolean: {
                bool b;
                if constexpr (std::is_same_v<V, ondemand::document>) b = rootLiteral(at) == "true";
                else b = take(value.get_bool(), at);
                const std::uint32_t node = newNode(JsonKind::Boolean);
                JsonTreeAccess::nodes(tree)[node].boolean = b;
                return node;
            }
            case ondemand::json_type::null:
                if constexpr (std::is_same_v<V, ondemand::document>) rootLiteral(at);
                else if (!take(value.is_null(), at)) notAValue(at);
                return newNode(JsonKind::Null);
        }
        notAValue(at);
    }

    // A whole text that is one literal. Checked here: the parser refuses
    // such a text when spaces follow the literal.
    std::string_view rootLiteral(const char* at) {
        const std::string_view literal =
            trimmedToken(text.substr(static_cast<std::size_t>(at - text.data())));
        if (literal != "true" && literal != "false" && literal != "null") notAValue(at);
        rootTaken = true;
        return literal;
    }

    template <class Pending, class Store>
    void close(std::uint32_t node, Pending& pending, Store& store, std::size_t mark) {
        JsonTreeAccess::nodes(tree)[node].first = static_cast<std::uint32_t>(store.size());
        JsonTreeAccess::nodes(tree)[node].size = static_cast<std::uint32_t>(pending.size() - mark);
        store.insert(store.end(), pending.begin() + static_cast<std::ptrdiff_t>(mark), pending.end());
        pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(mark), pending.end());
    }

    [[noreturn]] void depthExceeded() const {
        throw ParseFailure{"the text nests deeper than " + std::to_string(maxDepth) + " levels"};
    }
};

#define RIGWELL_JSON_KERNEL_NAME_(kernel) #kernel
#define RIGWELL_JSON_KERNEL_NAME(kernel) RIGWELL_JSON_KERNEL_NAME_(kernel)

void* newParser() noexcept { return new (std::nothrow) ondemand::parser; }
void deleteParser(void* parser) noexcept { delete static_cast<ondemand::parser*>(parser); }

JsonWalkStatus parse(void* state, JsonTree& tree, std::string_view text, std::size_t capacity, std::size_t maxDepth,
                     std::string& error) noexcept try {
    ondemand::parser& parser = *static_cast<ondemand::parser*>(state);
    ondemand::document document;
    if (const auto code = parser.iterate(text.data(), text.size(), capacity).get(document)) {
        const auto fault = firstPassFault(text, code);
        error = std::string("parse error") + (fault ? " at " + placeOf(text, *fault) : std::string()) + ": " +
                simdjson::error_message(code);
        return JsonWalkStatus::Failed;
    }
    Builder builder{tree, text, maxDepth, {}, {}, false, {}};
    try {
        builder.value(document, 0);
        // Anything left after the value is an error.
        const char* rest = nullptr;
        if (!builder.rootTaken && !document.current_location().get(rest))
            builder.fail(rest, "unexpected text after the value");
    } catch (const ParseFailure& failure) {
        error = failure.message;
        return JsonWalkStatus::Failed;
    }
    return JsonWalkStatus::Parsed;
} catch (const std::bad_alloc&) {
    return JsonWalkStatus::OutOfMemory;
}

constexpr JsonTreeWalk walk{JsonTreeAccess::kLayout, RIGWELL_JSON_KERNEL_NAME(SIMDJSON_BUILTIN_IMPLEMENTATION),
                            newParser, deleteParser, parse};

}  // namespace

#ifdef RIGWELL_JSON_WALK_MODULE
// The module's one exported symbol.
extern "C" __attribute__((visibility("default"))) const JsonTreeWalk* rigwell_json_walk() { return &walk; }
#else
const JsonTreeWalk& baselineJsonWalk() { return walk; }
#endif

}  // namespace rigwell
