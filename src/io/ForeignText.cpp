/*
 * Sorts a refused text by its opening bytes: a first non-blank "{" or "[" gives none even if the
 * head holds control bytes, then binary, empty and non-ASCII starts are told apart, and a start
 * that is left over is quoted in the answer.
 */
#include "io/ForeignText.h"

#include <algorithm>

namespace rigwell {

std::optional<std::string> notAProject(std::string_view text) {
    std::string why = "not a Rigwell project: a project is JSON text starting with \"{\"";
    // Bytes from 0x80 up do not count as binary, so UTF-8 text passes, and a control byte beyond
    // the first 512 goes unnoticed.
    const std::string_view head = text.substr(0, 512);
    const bool binary = std::any_of(head.begin(), head.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte == 0 || (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r' && byte != '\f');
    });
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first != std::string_view::npos && (text[first] == '{' || text[first] == '[')) return std::nullopt;
    if (binary) {
        why.append(", and this file holds binary data");
    } else if (first == std::string_view::npos) {
        why.append(", and this file is empty");
    } else if (static_cast<unsigned char>(text[first]) >= 0x80) {
        return std::nullopt;  // a text whose encoding is wrong, as the parser's message tells
    } else {
        // Its first words, up to the line's end or a character beyond ASCII.
        std::string_view start = text.substr(first, 24);
        // Ending before the first byte from 0x80 keeps the 24-byte limit from quoting half of a
        // multi-byte character.
        const auto end = std::find_if(start.begin(), start.end(), [](char c) {
            return c == '\r' || c == '\n' || static_cast<unsigned char>(c) >= 0x80;
        });
        start = start.substr(0, static_cast<std::size_t>(end - start.begin()));
        why.append(", and this text starts with \"");
        why.append(start);
        why.append("\"");
    }
    return why;
}

}  // namespace rigwell
