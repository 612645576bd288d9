/*
 * Collects the distinct images of a list of attachments and writes the atlas text that gives each
 * a page filled by a single region. The images are gathered first and the text is made from the
 * finished list, because a later attachment can still replace the size of an earlier image.
 */
#include "io/SpineExportAtlas.h"

#include <unordered_map>

#include "io/JsonWriter.h"
#include "io/SpineExportImages.h"
#include "io/SpineExportRules.h"

namespace rigwell {

namespace {

void appendPixels(std::string& out, double width, double height) {
    appendJsonNumber(out, roundHalfUp(width));
    out += ", ";
    appendJsonNumber(out, roundHalfUp(height));
}

}  // namespace

SpineAtlas buildAtlas(const std::vector<Attachment>& attachments) {
    SpineAtlas atlas;
    std::unordered_map<std::string, std::size_t> position;
    const std::vector<std::string> names = spineImageNames(attachments);
    for (std::size_t i = 0; i < attachments.size(); ++i) {
        const Attachment& attachment = attachments[i];
        // Skipped attachments still use up their index, as `names` has one name for each
        // attachment.
        if (!attachment.imageData || attachment.imageData->empty()) continue;
        SpineImage image{names[i], attachment.imageData, attachment.width, attachment.height};
        // The size before the push is the new image's index. For head at 64, arm, then head at 80,
        // the second head replaces entry 0, giving head at 80 ahead of arm.
        const auto [it, added] = position.try_emplace(image.name, atlas.images.size());
        if (added) {
            atlas.images.push_back(std::move(image));
        } else {
            atlas.images[it->second] = std::move(image);
        }
    }

    std::string text(1, '\n');
    for (const SpineImage& image : atlas.images) {
        // The runtime's reader needs a page line ahead of each page's regions.
        text += "\n";
        text += image.entryName();
        text += "\nsize: ";
        appendPixels(text, image.width, image.height);
        text += "\nfilter: Linear, Linear\n";
        text += image.name;
        text += "\n  rotate: false\n  xy: 0, 0\n  size: ";
        appendPixels(text, image.width, image.height);
        text += "\n  orig: ";
        appendPixels(text, image.width, image.height);
        text += "\n  offset: 0, 0\n  index: -1\n";
    }
    atlas.text = std::move(text);
    return atlas;
}

}  // namespace rigwell
