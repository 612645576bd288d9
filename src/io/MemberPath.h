#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace rigwell {

// Where a member sits in a JSON text, for messages. A name that reads as an
// identifier follows a dot; any other name is quoted in brackets, so that
// every path reads one way only: bones[3].x, keyframes["1"]["1.5"].
// Links to its parent on the stack; rendered only when a message needs it.
struct MemberPath {
    const MemberPath* parent = nullptr;
    std::string_view name;
    std::ptrdiff_t index = -1;

    MemberPath member(std::string_view child) const { return MemberPath{this, child, -1}; }
    MemberPath element(std::size_t i) const { return MemberPath{this, {}, static_cast<std::ptrdiff_t>(i)}; }

    std::string text() const;
};

}  // namespace rigwell
