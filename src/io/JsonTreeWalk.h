#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "io/JsonTree.h"

namespace rigwell {

// The walk that builds a JsonTree from simdjson's on-demand parser. Its code
// is compiled once for every x86-64 processor (the program's own copy) and
// once more per simdjson kernel into a loadable module, each compiled for
// that kernel's instruction set. The program loads a module only on a
// processor that runs it; the table below is all that crosses the module's
// boundary, and errors cross it as values.

enum class JsonWalkStatus : int { Parsed, Failed, OutOfMemory };

struct JsonTreeWalk {
    // Checked when a module is loaded: a module built from other sources of
    // this program is refused.
    std::uint32_t layout;
    // simdjson's name for the kernel the walk was compiled for: "fallback"
    // for the program's own copy, else "westmere", "haswell" or "icelake".
    const char* kernel;
    // The parser that owns the texts unescaped by a parse; null when memory
    // ran out.
    void* (*newParser)() noexcept;
    void (*deleteParser)(void* parser) noexcept;
    // Fills the cleared tree from the text, whose byte-order mark is already
    // dropped. On Failed, `error` holds the message for the user.
    JsonWalkStatus (*parse)(void* parser, JsonTree& tree, std::string_view text, std::size_t capacity,
                            std::size_t maxDepth, std::string& error) noexcept;
};

// The walk the program holds itself, which runs on every processor.
const JsonTreeWalk& baselineJsonWalk();

// The walk compiled for one of simdjson's kernels ("westmere", "haswell",
// "icelake"); null when this processor does not run that kernel or its
// module is missing or does not load. Looked up once per kernel.
const JsonTreeWalk* kernelJsonWalk(std::string_view kernel);

// The best walk this processor runs: the module of the best kernel it
// supports among those that load, else the baseline.
const JsonTreeWalk& bestJsonWalk();

// The walk JsonTree::parse uses: the best one, unless the environment sets
// RIGWELL_JSON_WALK=baseline. Tests and benchmarks may switch it.
const JsonTreeWalk& currentJsonWalk();
void setCurrentJsonWalk(const JsonTreeWalk& walk);

// The tree's storage, as the walk fills it.
struct JsonTreeAccess {
    using Node = JsonTree::Node;
    static std::vector<Node>& nodes(JsonTree& tree) { return tree.nodes_; }
    static std::vector<std::uint32_t>& elements(JsonTree& tree) { return tree.elements_; }
    static std::vector<JsonTree::Member>& members(JsonTree& tree) { return tree.members_; }
    static JsonTree::Value value(const JsonTree& tree, std::uint32_t node) { return JsonTree::Value(&tree, node); }
    static std::uint32_t node(JsonTree::Value value) { return value.node_; }

    // Changes whenever the storage's shape does.
    static constexpr std::uint32_t kLayout =
        0x5257'0000u + static_cast<std::uint32_t>(sizeof(Node) * 16 + sizeof(JsonTree::Member) + sizeof(std::string));
};

}  // namespace rigwell
