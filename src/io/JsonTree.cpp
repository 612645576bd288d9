/*
 * Parses a JSON text into flat arrays and answers questions about its values. The walk chosen for
 * the processor fills the nodes, elements and members; a value is just a node's index, and an
 * array or object node names a run in the elements or members. Each parse replaces all of this, so
 * values and views taken from an earlier one must no longer be used.
 */
#include "io/JsonTree.h"

#include <algorithm>

#include <cmath>
#include <cstring>
#include <new>

#include "io/JsonTreeWalk.h"

namespace rigwell {

// Keeps the walk beside the state it made, so that the same walk deletes it even if the current
// walk was changed meanwhile.
struct JsonTree::Parser {
    const JsonTreeWalk& walk;
    void* state;

    explicit Parser(const JsonTreeWalk& w) : walk(w), state(w.newParser()) {
        if (state == nullptr) throw std::bad_alloc();
    }
    ~Parser() { walk.deleteParser(state); }
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;
};

// Defaulted here, where Parser is a complete type, as the unique_ptr to it requires.
JsonTree::JsonTree() = default;
JsonTree::~JsonTree() = default;

std::optional<std::string> JsonTree::parse(std::string_view text, std::size_t capacity, std::size_t maxDepth) {
    // The capacity counts from the start of the text, so it shrinks by the same three bytes.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        text.remove_prefix(3);
        capacity -= 3;
    }
    // A NUL byte ends the text, as it does for C strings: what follows is not
    // read. No text holding one parses (within a string it is an unescaped
    // control character, elsewhere no part of any token), so the text is
    // searched for it only after it failed.
    auto error = walk(text, capacity, maxDepth);
    // For {"a":1} followed by a NUL and other bytes, the first walk fails and the second, given
    // only the part before the NUL, succeeds. If both fail, the second error is the one returned.
    if (error) {
        if (const void* nul = std::memchr(text.data(), '\0', text.size()))
            error = walk(text.substr(0, static_cast<std::size_t>(static_cast<const char*>(nul) - text.data())),
                         capacity, maxDepth);
    }
    return error;
}

std::optional<std::string> JsonTree::walk(std::string_view text, std::size_t capacity, std::size_t maxDepth) {
    nodes_.clear();
    elements_.clear();
    members_.clear();
    // Frees the old parser's buffers before new ones are made; the nodes pointing into them are
    // already cleared.
    parser_.reset();
    parser_ = std::make_unique<Parser>(currentJsonWalk());
    std::string error;
    switch (parser_->walk.parse(parser_->state, *this, text, capacity, maxDepth, error)) {
        case JsonWalkStatus::Parsed:
            return std::nullopt;
        case JsonWalkStatus::Failed:
            // No partly built tree stays behind a failed parse.
            nodes_.clear();
            return error;
        case JsonWalkStatus::OutOfMemory:
            break;
    }
    nodes_.clear();
    throw std::bad_alloc();
}

std::span<const JsonTree::Member> JsonTree::Value::members() const {
    const Node& node = tree_->nodes_[node_];
    return std::span<const Member>(tree_->members_.data() + node.first, node.size);
}

// In {"b":1,"a":2} the members are stored as a, b, but the value of b has the lower node number,
// so sorting by node gives b, a.
std::vector<JsonTree::Member> JsonTree::Value::membersInTextOrder() const {
    const std::span<const Member> sorted = members();
    std::vector<Member> out(sorted.begin(), sorted.end());
    // The walk numbers each value's node as the text reaches it.
    std::sort(out.begin(), out.end(), [](const Member& a, const Member& b) { return a.value.node_ < b.value.node_; });
    return out;
}

JsonKind JsonTree::Value::kind() const { return tree_->nodes_[node_].kind; }
bool JsonTree::Value::boolean() const { return tree_->nodes_[node_].boolean; }
double JsonTree::Value::number() const {
    const Node& node = tree_->nodes_[node_];
    // An overflowed number keeps its digits in the union in place of a double, so only the sign is
    // read: -1e999 gives minus infinity.
    if (node.kind == JsonKind::Number && node.boolean) return node.text[0] == '-' ? -HUGE_VAL : HUGE_VAL;
    return node.number;
}
std::optional<std::string_view> JsonTree::Value::overflowedNumber() const {
    const Node& node = tree_->nodes_[node_];
    if (node.kind != JsonKind::Number || !node.boolean) return std::nullopt;
    return std::string_view(node.text, node.size);
}
std::string_view JsonTree::Value::text() const {
    const Node& node = tree_->nodes_[node_];
    return std::string_view(node.text, node.size);
}
std::size_t JsonTree::Value::size() const { return tree_->nodes_[node_].size; }
// The index is not checked and must be below size(). The detour through the elements is needed
// because nested values take node numbers in between: in [[1],2] the node of 1 lies between those
// of the two elements.
JsonTree::Value JsonTree::Value::element(std::size_t index) const {
    const Node& node = tree_->nodes_[node_];
    return Value(tree_, tree_->elements_[node.first + index]);
}

}  // namespace rigwell
