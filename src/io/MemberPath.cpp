/*
 * Turns a chain of path steps into message text, recursing to the root first and appending one
 * step per level on the way back.
 */
#include "io/MemberPath.h"

#include "io/JsonWriter.h"

namespace rigwell {

namespace {

bool isIdentifier(std::string_view name) {
    if (name.empty()) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$';
        if (!letter && !(i > 0 && c >= '0' && c <= '9')) return false;
    }
    return true;
}

}  // namespace

std::string MemberPath::text() const {
    std::string out = parent ? parent->text() : std::string();
    if (index >= 0) {
        out += '[' + std::to_string(index) + ']';
    } else if (parent) {
        if (isIdentifier(name)) {
            // The root renders as empty text, so a first-level name gets no dot: version, but
            // bones[3].x.
            if (!out.empty()) out += '.';
            out += name;
        } else {
            out += '[';
            appendJsonString(out, name);
            out += ']';
        }
    }
    return out;
}

}  // namespace rigwell
