#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rigwell {

enum class JsonKind : std::uint8_t { Null, Boolean, Number, Text, Array, Object };

// A JSON text parsed and checked whole, kept as a small tree of views: a
// text value points into the input itself, or into the parser's own buffer
// when it held escapes. Nothing large is copied, so a reader takes each big
// string out with one bulk copy.
//
//   JsonTree tree;
//   if (auto error = tree.parse(text, capacity, 64)) ...;
//   for (const JsonTree::Member& m : tree.root().members()) ...
//
// The input must stay alive and unchanged while the tree is used.
struct JsonTreeMember;
struct JsonTreeAccess;

class JsonTree {
public:
    // Spare bytes the input buffer must hold past its end: the parser reads
    // ahead in whole blocks.
    static constexpr std::size_t kReadAhead = 64;

    // A value of the tree; cheap to copy, valid while the tree lives.
    class Value {
    public:
        JsonKind kind() const;
        bool isNull() const { return kind() == JsonKind::Null; }
        bool boolean() const;
        // A number too large for a double reads as an infinity; its digits
        // are kept for the message that refuses it.
        double number() const;
        std::optional<std::string_view> overflowedNumber() const;
        std::string_view text() const;
        // Arrays: the elements in text order.
        std::size_t size() const;
        Value element(std::size_t index) const;
        // Objects: the members ordered by name (bytewise), as a sorted map
        // holds them; a repeated name stands in each of its places, in text
        // order.
        std::span<const struct JsonTreeMember> members() const;
        // Objects: the members in the order the text gives them.
        std::vector<struct JsonTreeMember> membersInTextOrder() const;

    private:
        friend class JsonTree;
        friend struct JsonTreeAccess;
        Value(const JsonTree* tree, std::uint32_t node) : tree_(tree), node_(node) {}
        const JsonTree* tree_;
        std::uint32_t node_;
    };

    using Member = JsonTreeMember;

    JsonTree();
    ~JsonTree();
    JsonTree(const JsonTree&) = delete;
    JsonTree& operator=(const JsonTree&) = delete;

    // Parses `text`, whose buffer holds `capacity` bytes (at least
    // text.size() + kReadAhead). Answers the error, with its line and
    // column, when the text is not JSON or nests deeper than `maxDepth`
    // arrays and objects; a leading byte-order mark is skipped.
    std::optional<std::string> parse(std::string_view text, std::size_t capacity, std::size_t maxDepth);

    // Only after a successful parse.
    Value root() const { return Value(this, 0); }

private:
    friend struct JsonTreeAccess;
    std::optional<std::string> walk(std::string_view text, std::size_t capacity, std::size_t maxDepth);

    struct Node {
        JsonKind kind;
        bool boolean;  // for a number: too large for a double, `text` holding its digits
        std::uint32_t size;  // text length, element or member count
        union {
            double number;
            const char* text;
            std::uint32_t first;  // into elements_ or members_
        };
    };
    std::vector<Node> nodes_;
    std::vector<std::uint32_t> elements_;
    std::vector<Member> members_;
    struct Parser;
    std::unique_ptr<Parser> parser_;  // owns the texts that held escapes
};

struct JsonTreeMember {
    std::string_view name;
    JsonTree::Value value;
};

}  // namespace rigwell
