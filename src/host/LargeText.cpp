#include "host/LargeText.h"

#include "base/HugePages.h"

namespace rigwell {

void reserveLargeText(std::string& text, std::size_t capacity) {
    text.reserve(capacity);
    if (capacity >= kHugePageBytes) adviseHugePages(text.data(), text.capacity());
}

}  // namespace rigwell
