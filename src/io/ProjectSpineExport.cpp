/*
 * Turns the Spine export settings into a JSON object and reads such an object back. The reader
 * starts from default settings, overwrites them member by member with a type check on each, and
 * stops at the first mismatch. Ranges are checked once at the end, on the finished settings.
 */
#include "io/ProjectSpineExport.h"

#include <cmath>

namespace rigwell {

JsonValue spineExportJson(const SpineExportSettings& settings) {
    JsonValue out = JsonValue::object();
    // These names must match the ones the reader compares against: a name changed only here would
    // be skipped on reading, and its setting would silently return to the default.
    out.add("maxPageSize", settings.maxPageSize)
        .add("padding", settings.padding)
        .add("powerOfTwo", settings.powerOfTwo)
        .add("stripWhitespace", settings.stripWhitespace)
        .add("rotate", settings.rotate)
        .add("premultipliedAlpha", settings.premultipliedAlpha)
        .add("scale", settings.scale)
        .add("format", std::string(toString(settings.format)));
    return out;
}

Result<SpineExportSettings> readSpineExportSettings(JsonTree::Value value, const std::string& where) {
    using R = Result<SpineExportSettings>;
    if (value.kind() != JsonKind::Object) return R::failure(where + ": expected an object");
    SpineExportSettings settings;
    for (const JsonTree::Member& member : value.members()) {
        const std::string at = where + "." + std::string(member.name);
        const JsonTree::Value v = member.value;
        const auto whole = [&](int& out) -> bool {
            // The floor test rejects 2.5 and NaN; the 1e9 bound rejects infinity and keeps the
            // cast within a 32-bit int.
            if (v.kind() != JsonKind::Number || std::floor(v.number()) != v.number() || std::abs(v.number()) > 1e9)
                return false;
            out = static_cast<int>(v.number());
            return true;
        };
        const auto flag = [&](bool& out) -> bool {
            if (v.kind() != JsonKind::Boolean) return false;
            out = v.boolean();
            return true;
        };
        // Stays true when no name below matches, which is how unknown members pass.
        bool ok = true;
        const std::string_view name = member.name;
        if (name == "maxPageSize") ok = whole(settings.maxPageSize);
        else if (name == "padding") ok = whole(settings.padding);
        else if (name == "powerOfTwo") ok = flag(settings.powerOfTwo);
        else if (name == "stripWhitespace") ok = flag(settings.stripWhitespace);
        else if (name == "rotate") ok = flag(settings.rotate);
        else if (name == "premultipliedAlpha") ok = flag(settings.premultipliedAlpha);
        else if (name == "scale") {
            ok = v.kind() == JsonKind::Number;
            if (ok) settings.scale = v.number();
        } else if (name == "format") {
            // A value that is not text becomes nullopt, so it gets the same message as an unknown
            // word.
            const auto format = v.kind() == JsonKind::Text ? spineSkeletonFormatFromString(v.text()) : std::nullopt;
            if (!format) return R::failure(at + ": expected \"json\", \"binary\" or \"both\"");
            settings.format = *format;
        }
        if (!ok) {
            const bool isFlag = name == "powerOfTwo" || name == "stripWhitespace" || name == "rotate" ||
                                name == "premultipliedAlpha";
            // With where "spineExport", a padding of 2.5 gives "spineExport.padding: expected a
            // whole number".
            return R::failure(at + (isFlag ? ": expected true or false" : name == "scale" ? ": expected a number"
                                                                                           : ": expected a whole number"));
        }
    }
    if (auto problem = checkSpineExportSettings(settings)) return R::failure(where + ": " + *problem);
    return R::success(settings);
}

}  // namespace rigwell
