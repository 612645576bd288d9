#pragma once

#include <cstddef>
#include <string>

namespace rigwell {

// Reserves room for a large text in memory the system may back with huge
// pages. Touching a fresh buffer of tens of megabytes one 4 KB page at a
// time can cost more than filling it; with 2 MB pages that cost all but
// goes. Small texts, and systems without the advice, get a plain reserve.
void reserveLargeText(std::string& text, std::size_t capacity);

}  // namespace rigwell
