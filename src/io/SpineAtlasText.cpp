/*
 * Turns the text of a Spine atlas into pages and regions with whole-number positions and sizes.
 * readSpineAtlas cuts the text into lines, walks them with one index and uses entryOf to tell a
 * "key: values" line from a name line; a blank line closes the current page. Each finished region
 * passes checkRegion before it is stored. Faults in the text are thrown as AtlasError by refuse
 * and become a failed Result at the end of readSpineAtlas, so the caller gets no half-read atlas.
 */
#include "io/SpineAtlasText.h"

#include <charconv>
#include <optional>

namespace rigwell {

namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

struct Entry {
    std::string_view key;
    std::vector<std::string_view> values;
};

// "key: a, b, c" as the runtime splits it; none for a line without a colon.
std::optional<Entry> entryOf(std::string_view line) {
    line = trim(line);
    const auto colon = line.find(':');
    // The first colon splits the line, so later colons stay in the values. A blank line or a bare
    // name gives none, which is how the loops in readSpineAtlas notice that a page's or region's
    // entries have ended.
    if (colon == std::string_view::npos) return std::nullopt;
    Entry entry{trim(line.substr(0, colon)), {}};
    std::string_view rest = line.substr(colon + 1);
    // Each comma closes one value: "2, 3" gives two, and "size:" gives a single empty one, so the
    // list holds at least one value.
    while (true) {
        const auto comma = rest.find(',');
        entry.values.push_back(trim(rest.substr(0, comma)));
        if (comma == std::string_view::npos) break;
        rest = rest.substr(comma + 1);
    }
    return entry;
}

struct AtlasError {
    std::string message;
};

[[noreturn]] void refuse(int line, const std::string& what) {
    throw AtlasError{"atlas line " + std::to_string(line) + ": " + what};
}

int integer(const Entry& entry, std::size_t i, int line) {
    if (i >= entry.values.size())
        refuse(line, "\"" + std::string(entry.key) + "\" needs " + std::to_string(i + 1) + " numbers");
    const std::string_view v = entry.values[i];
    int out = 0;
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), out);
    // The end test refuses trailing text such as "12px", of which from_chars would take the 12; ec
    // covers a number too large for int.
    if (ec != std::errc() || end != v.data() + v.size() || v.empty())
        refuse(line, "\"" + std::string(entry.key) + "\" expects whole numbers, found \"" + std::string(v) + "\"");
    return out;
}

// Splits at "\n", "\r" or "\r\n", the pair counting as one break so that line numbers in messages
// stay right. Text that ends in a break yields a last empty line, and empty text yields one empty
// line.
std::vector<std::string_view> linesOf(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        if (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
        start = end + 1;
    }
    return lines;
}

void checkRegion(const SpineAtlas& atlas, const SpineAtlasRegion& r) {
    const SpineAtlasPage& page = atlas.pages[r.page];
    if (r.width < 0 || r.height < 0) refuse(r.line, "region \"" + r.name + "\" has a negative size");
    // A turned region swaps its sides on the page: 30 x 10 at x 110 ends at 120 when turned and
    // fits a page 128 wide, but unturned it would end at 140.
    const int coverW = r.degrees == 90 ? r.height : r.width;
    const int coverH = r.degrees == 90 ? r.width : r.height;
    // A page without a "size" entry keeps 0 x 0, and its far bounds are then not tested.
    if (r.x < 0 || r.y < 0 || (page.width > 0 && r.x + coverW > page.width) ||
        (page.height > 0 && r.y + coverH > page.height))
        refuse(r.line, "region \"" + r.name + "\" lies outside its page \"" + page.name + "\" (" +
                           std::to_string(page.width) + " x " + std::to_string(page.height) + ")");
    // The whole image is not turned, so the offsets are added to the plain width and height here,
    // not to the covered ones.
    if (r.offsetX < 0 || r.offsetY < 0 || r.offsetX + r.width > r.originalWidth ||
        r.offsetY + r.height > r.originalHeight)
        refuse(r.line, "region \"" + r.name + "\": its offsets put it outside its whole image (" +
                           std::to_string(r.originalWidth) + " x " + std::to_string(r.originalHeight) + ")");
}

}  // namespace

// The pointer leads into `regions`, so it holds until that vector changes or the atlas is
// destroyed.
const SpineAtlasRegion* SpineAtlas::find(std::string_view name) const {
    for (const SpineAtlasRegion& region : regions)
        if (region.name == name) return &region;
    return nullptr;
}

Result<SpineAtlas> readSpineAtlas(std::string_view text) {
    if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    const std::vector<std::string_view> lines = linesOf(text);
    SpineAtlas atlas;
    try {
        std::size_t i = 0;
        const auto blank = [&](std::size_t at) { return trim(lines[at]).empty(); };
        while (i < lines.size() && blank(i)) ++i;
        // Header entries (a first line with a colon), skipped as the runtime does.
        while (i < lines.size() && !blank(i) && entryOf(lines[i])) ++i;
        bool inPage = false;
        while (i < lines.size()) {
            if (blank(i)) {
                inPage = false;
                ++i;
                continue;
            }
            const int lineNo = static_cast<int>(i) + 1;
            // The first name after the header or a blank line is a page; the names after it, up to
            // the next blank line, are its regions.
            if (!inPage) {
                SpineAtlasPage page{std::string(trim(lines[i])), 0, 0, lineNo};
                ++i;
                for (; i < lines.size(); ++i) {
                    auto entry = entryOf(lines[i]);
                    if (!entry) break;
                    if (entry->key == "size") {
                        page.width = integer(*entry, 0, static_cast<int>(i) + 1);
                        page.height = integer(*entry, 1, static_cast<int>(i) + 1);
                    }
                }
                atlas.pages.push_back(std::move(page));
                inPage = true;
                continue;
            }
            SpineAtlasRegion region;
            region.name = std::string(trim(lines[i]));
            region.page = atlas.pages.size() - 1;
            region.line = lineNo;
            ++i;
            bool hasOriginal = false;
            // Entries may come in any order and a repeated key overwrites the earlier value, so
            // the checks wait until the region's last entry is read.
            for (; i < lines.size(); ++i) {
                auto entry = entryOf(lines[i]);
                if (!entry) break;
                const int at = static_cast<int>(i) + 1;
                const std::string_view key = entry->key;
                if (key == "xy") {
                    region.x = integer(*entry, 0, at);
                    region.y = integer(*entry, 1, at);
                } else if (key == "size") {
                    region.width = integer(*entry, 0, at);
                    region.height = integer(*entry, 1, at);
                } else if (key == "bounds") {
                    region.x = integer(*entry, 0, at);
                    region.y = integer(*entry, 1, at);
                    region.width = integer(*entry, 2, at);
                    region.height = integer(*entry, 3, at);
                } else if (key == "offset") {
                    region.offsetX = integer(*entry, 0, at);
                    region.offsetY = integer(*entry, 1, at);
                } else if (key == "orig") {
                    region.originalWidth = integer(*entry, 0, at);
                    region.originalHeight = integer(*entry, 1, at);
                    hasOriginal = true;
                } else if (key == "offsets") {
                    region.offsetX = integer(*entry, 0, at);
                    region.offsetY = integer(*entry, 1, at);
                    region.originalWidth = integer(*entry, 2, at);
                    region.originalHeight = integer(*entry, 3, at);
                    hasOriginal = true;
                } else if (key == "rotate") {
                    const std::string_view v = entry->values.empty() ? std::string_view() : entry->values[0];
                    if (v == "true") region.degrees = 90;
                    else if (v == "false") region.degrees = 0;
                    else region.degrees = integer(*entry, 0, at);
                    if (region.degrees != 0 && region.degrees != 90)
                        refuse(at, "region \"" + region.name + "\" is turned by " + std::to_string(region.degrees) +
                                       " degrees; only 0 and 90 are read");
                } else if (key == "index") {
                    region.index = integer(*entry, 0, at);
                }
            }
            // Without a whole size, the packed part is the whole image: "bounds: 0, 0, 32, 16"
            // alone gives 32 x 16. An "offset" other than zero without an "orig" is then refused
            // by checkRegion, as 2 + 32 exceeds 32.
            if (!hasOriginal || (region.originalWidth == 0 && region.originalHeight == 0)) {
                region.originalWidth = region.width;
                region.originalHeight = region.height;
            }
            checkRegion(atlas, region);
            atlas.regions.push_back(std::move(region));
        }
    } catch (const AtlasError& error) {
        return Result<SpineAtlas>::failure(error.message);
    }
    return Result<SpineAtlas>::success(std::move(atlas));
}

}  // namespace rigwell
