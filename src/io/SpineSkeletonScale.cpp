/*
 * Resizes a Spine skeleton in its JSON form by multiplying lengths in place and leaving angles,
 * weights, times and shares as they are. scaleSpineSkeleton hands the tree to scaleTree, which
 * goes through bones, constraints, skins and animations and passes values to helpers that skip
 * whatever is missing or not a number. Path constraints come before the animations because their
 * modes decide whether the path timelines hold lengths. An attachment of unknown type throws the
 * local Refusal, which the entry function turns into a failed Result.
 */
#include "io/SpineSkeletonScale.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace rigwell {

namespace {

struct Refusal {
    std::string text;
};

// An absent member stays absent and a member that is not a number keeps its value.
void scaleMember(JsonValue& object, std::string_view name, double scale) {
    JsonValue* value = object.find(name);
    if (!value) return;
    if (const auto n = value->number()) *value = JsonValue(*n * scale);
}

void scaleMembers(JsonValue& object, std::initializer_list<std::string_view> names, double scale) {
    for (std::string_view name : names) scaleMember(object, name, scale);
}

// Takes a pointer so that the result of find can be passed on directly, null included.
void scaleArray(JsonValue* array, double scale) {
    if (!array || !array->isArray()) return;
    for (JsonValue& v : array->elements())
        if (const auto n = v.number()) v = JsonValue(*n * scale);
}

// The names are copied out so that callers can look up and change each value by name. Anything but
// an object gives an empty list, and the callers' loops then do nothing.
std::vector<std::string> memberNames(const JsonValue& object) {
    std::vector<std::string> names;
    if (object.isObject())
        for (const auto& m : object.members()) names.push_back(m.name);
    return names;
}

// An attachment without a "type" is a region in the Spine format.
std::string_view typeOf(const JsonValue& map) {
    const JsonValue* type = map.find("type");
    return type && type->text() ? *type->text() : std::string_view("region");
}

// Positions in `vertices`: every number when unweighted (as many as
// 2 * vertexCount), else each influence's x and y.
void scaleVertices(JsonValue& map, std::size_t unweightedLength, double scale) {
    JsonValue* vertices = map.find("vertices");
    if (!vertices || !vertices->isArray()) return;
    auto& v = vertices->elements();
    // A weighted list has at least 5 numbers per vertex against 2 for a plain one, so equal length
    // means plain positions.
    if (v.size() == unweightedLength) {
        scaleArray(vertices, scale);
        return;
    }
    // Each vertex is a bone count followed by four numbers per bone: index, x, y, weight. At scale
    // 2, [1, 0, 10, 20, 1] becomes [1, 0, 20, 40, 1]; scaling the index or the weight would break
    // the binding.
    for (std::size_t i = 0; i < v.size();) {
        const auto count = static_cast<std::size_t>(v[i++].number().value_or(0));
        for (std::size_t b = 0; b < count && i + 3 < v.size() + 1; ++b, i += 4) {
            for (std::size_t k = i + 1; k <= i + 2 && k < v.size(); ++k)
                if (const auto n = v[k].number()) v[k] = JsonValue(*n * scale);
        }
    }
}

void scaleAttachment(JsonValue& map, const std::string& path, double scale) {
    const std::string_view type = typeOf(map);
    const std::size_t vertexCount = static_cast<std::size_t>(map.find("vertexCount") && map.find("vertexCount")->number()
                                                                 ? *map.find("vertexCount")->number()
                                                                 : 0);
    if (type == "region" || type == "point") {
        scaleMembers(map, {"x", "y", "width", "height"}, scale);
    } else if (type == "mesh" || type == "linkedmesh") {
        scaleMembers(map, {"width", "height"}, scale);
        const JsonValue* uvs = map.find("uvs");
        // A mesh has no vertex count of its own, but its uvs hold two numbers per vertex, just as
        // plain positions do. A linked mesh without uvs has only its size scaled.
        if (uvs && uvs->isArray()) scaleVertices(map, uvs->elements().size(), scale);
    } else if (type == "boundingbox" || type == "clipping") {
        scaleVertices(map, vertexCount * 2, scale);
    } else if (type == "path") {
        scaleVertices(map, vertexCount * 2, scale);
        // The stored curve lengths must grow with the vertices, or they would no longer match the
        // path.
        scaleArray(map.find("lengths"), scale);
    } else {
        // Without knowing the type there is no telling which members are lengths, so the scaling
        // stops here.
        throw Refusal{path + ": no Spine 4.1 attachment is of type \"" + std::string(type) + "\""};
    }
}

// A timeline's values and the value handles of its curves: `scaled` lists,
// per value the timeline holds, whether it is a length.
void scaleKeys(JsonValue* keys, std::initializer_list<std::string_view> members, std::vector<bool> scaled, double scale) {
    // `members` and `scaled` run in parallel, and the same position also picks a value's handles
    // in the curve. A "stepped" curve is text and has no handles to scale.
    if (!keys || !keys->isArray()) return;
    for (JsonValue& key : keys->elements()) {
        if (!key.isObject()) continue;
        std::size_t i = 0;
        for (std::string_view member : members) {
            if (i < scaled.size() && scaled[i]) scaleMember(key, member, scale);
            ++i;
        }
        JsonValue* curve = key.find("curve");
        if (!curve || !curve->isArray()) continue;
        auto& handles = curve->elements();
        for (std::size_t v = 0; v < scaled.size(); ++v) {
            if (!scaled[v]) continue;
            // Each value owns four curve numbers: time, value, time, value. For softness, the
            // second value of an IK key, v = 1 picks 5 and 7, while the times at 4 and 6 stay.
            for (std::size_t k : {4 * v + 1, 4 * v + 3})
                if (k < handles.size())
                    if (const auto n = handles[k].number()) handles[k] = JsonValue(*n * scale);
        }
    }
}

// Raising the first letter lets "fixed" and "Fixed" both match. The fallback stands in when the
// member is absent or not text.
bool isMode(const JsonValue& constraint, std::string_view member, std::string_view fallback,
            std::initializer_list<std::string_view> modes) {
    const JsonValue* value = constraint.find(member);
    std::string word(value && value->text() ? *value->text() : fallback);
    if (!word.empty() && word[0] >= 'a' && word[0] <= 'z') word[0] = static_cast<char>(word[0] - 'a' + 'A');
    for (std::string_view mode : modes)
        if (word == mode) return true;
    return false;
}

void scaleTree(JsonValue& root, double scale) {
    // A bone's rotation, scale and shear are independent of size and are left out.
    if (JsonValue* bones = root.find("bones"); bones && bones->isArray())
        for (JsonValue& bone : bones->elements()) scaleMembers(bone, {"x", "y", "length"}, scale);
    if (JsonValue* ik = root.find("ik"); ik && ik->isArray())
        for (JsonValue& c : ik->elements()) scaleMember(c, "softness", scale);
    if (JsonValue* transform = root.find("transform"); transform && transform->isArray())
        for (JsonValue& c : transform->elements()) scaleMembers(c, {"x", "y"}, scale);
    // Which path constraints hold lengths, by name, for their timelines too.
    std::vector<std::pair<std::string, std::pair<bool, bool>>> paths;
    if (JsonValue* path = root.find("path"); path && path->isArray()) {
        for (JsonValue& c : path->elements()) {
            // A position is a length only in Fixed mode and otherwise a share of the path; a
            // spacing is a length in Length and Fixed modes.
            const bool position = isMode(c, "positionMode", "Percent", {"Fixed"});
            const bool spacing = isMode(c, "spacingMode", "Length", {"Length", "Fixed"});
            if (position) scaleMember(c, "position", scale);
            if (spacing) scaleMember(c, "spacing", scale);
            const JsonValue* name = c.find("name");
            // Timelines refer to a constraint by name, so one without a name need not be
            // remembered.
            if (name && name->text()) paths.push_back({std::string(*name->text()), {position, spacing}});
        }
    }
    if (JsonValue* skins = root.find("skins"); skins && skins->isArray()) {
        for (JsonValue& skin : skins->elements()) {
            JsonValue* attachments = skin.find("attachments");
            if (!attachments) continue;
            for (const std::string& slot : memberNames(*attachments)) {
                // The name was just taken from this same object, so find cannot come back empty.
                JsonValue& entries = *attachments->find(slot);
                for (const std::string& entry : memberNames(entries))
                    scaleAttachment(*entries.find(entry), "skins." + slot + "." + entry, scale);
            }
        }
    }
    JsonValue* animations = root.find("animations");
    if (!animations) return;
    for (const std::string& name : memberNames(*animations)) {
        JsonValue& animation = *animations->find(name);
        if (JsonValue* bones = animation.find("bones")) {
            for (const std::string& bone : memberNames(*bones)) {
                JsonValue& timelines = *bones->find(bone);
                // Of a bone's timelines only the translations hold lengths.
                scaleKeys(timelines.find("translate"), {"x", "y"}, {true, true}, scale);
                scaleKeys(timelines.find("translatex"), {"value"}, {true}, scale);
                scaleKeys(timelines.find("translatey"), {"value"}, {true}, scale);
            }
        }
        if (JsonValue* ik = animation.find("ik"))
            for (const std::string& c : memberNames(*ik)) scaleKeys(ik->find(c), {"mix", "softness"}, {false, true}, scale);
        if (JsonValue* path = animation.find("path")) {
            for (const std::string& c : memberNames(*path)) {
                // Used for a constraint that is not in the list; it matches the fallbacks given to
                // isMode, Percent for position and Length for spacing. If a name is repeated, the
                // last one counts.
                std::pair<bool, bool> modes{false, true};
                for (const auto& [n, m] : paths)
                    if (n == c) modes = m;
                JsonValue& timelines = *path->find(c);
                if (modes.first) scaleKeys(timelines.find("position"), {"value"}, {true}, scale);
                if (modes.second) scaleKeys(timelines.find("spacing"), {"value"}, {true}, scale);
            }
        }
        if (JsonValue* attachments = animation.find("attachments")) {
            for (const std::string& skin : memberNames(*attachments)) {
                JsonValue& slotList = *attachments->find(skin);
                for (const std::string& slot : memberNames(slotList)) {
                    JsonValue& entries = *slotList.find(slot);
                    for (const std::string& entry : memberNames(entries)) {
                        JsonValue* deform = entries.find(entry)->find("deform");
                        if (!deform || !deform->isArray()) continue;
                        // Only the offsets are lengths. A key's "offset" is an index and its
                        // curve's values are shares of the way to the next key, so both stay as
                        // they are.
                        for (JsonValue& key : deform->elements()) scaleArray(key.find("vertices"), scale);
                    }
                }
            }
        }
    }
}

}  // namespace

// A scale of exactly 1 returns at once, without walking the tree or checking attachment types. The
// tree is changed in place, so after a failure the parts visited before the refused attachment are
// already scaled.
Result<void> scaleSpineSkeleton(JsonValue& skeleton, double scale) {
    if (scale == 1) return Result<void>::success();
    try {
        scaleTree(skeleton, scale);
    } catch (const Refusal& refusal) {
        return Result<void>::failure("the skeleton cannot be scaled: " + refusal.text);
    }
    return Result<void>::success();
}

}  // namespace rigwell
