/*
 * Turns a skeleton's IK constraint list into the project's constraints, then reads IK timelines
 * against them. The list is read in file order, arranged by each constraint's order and filtered:
 * what passes gets an id, and what is dropped leaves its name behind. The timeline reader looks
 * names up in both sets, so it can run only on a finished constraint result. Content that cannot
 * be held is added to the caller's list of notes, while malformed content is refused; the code
 * after each refusal relies on control not coming back.
 */
#include <map>

#include "io/SpineImportReading.h"

namespace rigwell::spine_import {

namespace {

struct ReadConstraint {
    IkConstraint constraint;
    // Kept as a double so that a fraction can be told from a whole place; as an integer, 1.5 would
    // pass for 1.
    double order = 0;
    std::string at;
    bool skin = false;
};

// A missing member or one that is not an array counts as 0 instead of being refused, since only
// the length matters here.
std::size_t listSize(const Value& root, std::string_view name) {
    const auto list = member(root, name);
    return list && list->kind() == JsonKind::Array ? list->size() : 0;
}

}  // namespace

SpineIk readSpineIk(const Value& root, const std::vector<Bone>& bones, const NameIds& boneIds,
                    std::vector<SpineImportNote>& unsupported) {
    SpineIk out;
    const auto list = member(root, "ik");
    // With no list both name sets stay empty, so a timeline naming any constraint is refused
    // later.
    if (!list || list->isNull()) return out;
    expect(*list, JsonKind::Array, "ik");
    std::vector<ReadConstraint> read;
    NameIds names;
    for (std::size_t i = 0; i < list->size(); ++i) {
        const std::string at = "ik[" + std::to_string(i) + "]";
        const Value c = list->element(i);
        expect(c, JsonKind::Object, at);
        ReadConstraint r;
        r.at = at;
        IkConstraint& ik = r.constraint;
        const auto name = text(c, "name", at);
        if (!name || name->empty()) refuse(at + ".name", "an IK constraint needs a name");
        // Timelines find a constraint by name alone, so a repeated name would be ambiguous. The
        // map serves as a set here; its 0 is never read.
        if (names.count(*name)) refuse(at + ".name", "a second IK constraint named " + inQuotes(*name));
        names.emplace(*name, 0);
        ik.name = *name;
        const auto chain = member(c, "bones");
        if (!chain) refuse(at + ".bones", "the IK constraint " + inQuotes(*name) + " names no bones");
        expect(*chain, JsonKind::Array, at + ".bones");
        for (std::size_t b = 0; b < chain->size(); ++b) {
            const std::string place = at + ".bones[" + std::to_string(b) + "]";
            expect(chain->element(b), JsonKind::Text, place);
            const auto bone = boneIds.find(std::string(chain->element(b).text()));
            if (bone == boneIds.end()) refuse(place, "no bone named " + inQuotes(chain->element(b).text()));
            ik.bones.push_back(bone->second);
        }
        const auto target = text(c, "target", at);
        if (!target) refuse(at + ".target", "the IK constraint " + inQuotes(*name) + " names no target");
        const auto targetBone = boneIds.find(*target);
        if (targetBone == boneIds.end()) refuse(at + ".target", "no bone named " + inQuotes(*target));
        ik.target = targetBone->second;
        ik.mix = number(c, "mix", 1, at);
        ik.softness = number(c, "softness", 0, at);
        ik.bend = flag(c, "bendPositive", true, at) ? 1 : -1;
        ik.compress = flag(c, "compress", false, at);
        ik.stretch = flag(c, "stretch", false, at);
        ik.uniform = flag(c, "uniform", false, at);
        r.order = number(c, "order", 0, at);
        r.skin = flag(c, "skin", false, at);
        for (const auto& m : c.members())
            if (!among(m.name, {"name", "order", "skin", "bones", "target", "mix", "softness", "bendPositive",
                                "compress", "stretch", "uniform"}))
                unsupported.push_back({"IK constraint member", at + "." + std::string(m.name)});
        read.push_back(std::move(r));
    }

    // The runtime applies, for each place 0, 1, ... up to the count of all
    // its constraints, the first IK constraint of that order (IK before
    // transform and path constraints of the same order).
    const std::size_t count = list->size() + listSize(root, "transform") + listSize(root, "path");
    // Sorted by order, so the second loop meets the constraints as the runtime applies them,
    // whatever their place in the file.
    std::map<double, std::size_t> byOrder;
    for (std::size_t i = 0; i < read.size(); ++i) {
        ReadConstraint& r = read[i];
        const std::string label = r.at + " " + inQuotes(r.constraint.name);
        // With two IK and one transform constraint the count is 3: orders 0, 1 and 2 are placed, 3
        // and 1.5 are not.
        const bool placed = r.order == std::trunc(r.order) && r.order >= 0 && r.order < static_cast<double>(count);
        // The first in the file keeps a repeated order. An absent order reads as 0, so of two
        // constraints without one the second is left out.
        if (!placed || byOrder.count(r.order)) {
            unsupported.push_back({"IK constraint the runtime never applies (its order " +
                                       std::to_string(static_cast<long long>(r.order)) +
                                       (placed ? " repeats another's" : " lies past the constraints") + ")",
                                   label});
            out.left.push_back(r.constraint.name);
            continue;
        }
        byOrder.emplace(r.order, i);
    }
    IkId next = 1;
    for (const auto& [order, i] : byOrder) {
        ReadConstraint& r = read[i];
        const std::string label = r.at + " " + inQuotes(r.constraint.name);
        // Tested only after the orders are settled: a skin's constraint still holds its place, and
        // another of the same order is dropped as a repeat.
        if (r.skin) {
            unsupported.push_back({"IK constraint of a skin", label});
            out.left.push_back(r.constraint.name);
            continue;
        }
        if (auto broken = ikRuleBroken(r.constraint, bones)) {
            unsupported.push_back({"IK constraint the editor cannot hold (" + *broken + ")", label});
            out.left.push_back(r.constraint.name);
            continue;
        }
        // Only kept constraints use up an id: if orders 0, 1 and 2 are present and 1 belongs to a
        // skin, the others get ids 1 and 2.
        r.constraint.id = next++;
        // The name and id must be copied before the next line moves the constraint away.
        out.ids.emplace(r.constraint.name, r.constraint.id);
        out.constraints.push_back(std::move(r.constraint));
    }
    return out;
}

void readSpineIkTimelines(const Value& ik, const std::string& at, const SpineIk& constraints,
                          std::vector<SpineTimeline>& out, std::vector<SpineImportNote>& unsupported) {
    expect(ik, JsonKind::Object, at);
    for (const auto& entry : ik.members()) {
        const std::string name(entry.name);
        const std::string tAt = at + "." + name;
        const auto id = constraints.ids.find(name);
        if (id == constraints.ids.end()) {
            // A name dropped on import is valid in the file, so its timeline is only noted and its
            // keys go unread; a name found in neither set is an error.
            if (std::find(constraints.left.begin(), constraints.left.end(), name) == constraints.left.end())
                refuse(tAt, "no IK constraint named " + inQuotes(name));
            unsupported.push_back({"ik timeline of a constraint left out", tAt});
            continue;
        }
        expect(entry.value, JsonKind::Array, tAt);
        SpineTimeline timeline{TrackKind::IkConstraint, id->second, {}, tAt};
        for (std::size_t i = 0; i < entry.value.size(); ++i) {
            const Value k = entry.value.element(i);
            const std::string keyAt = tAt + "[" + std::to_string(i) + "]";
            expect(k, JsonKind::Object, keyAt);
            SpineKey key;
            key.at = keyAt;
            key.time = keyTime(k, keyAt, timeline.keys);
            // An absent member takes its default, not the previous key's value: a key with only a
            // mix of 0.5 gets softness 0 and a positive bend.
            key.values[0] = number(k, "mix", 1, keyAt);
            key.values[1] = number(k, "softness", 0, keyAt);
            key.values[2] = flag(k, "bendPositive", true, keyAt) ? 1 : -1;
            // The two flags share one slot of the key, next to the bend's sign.
            key.values[3] = ikFitFlags(flag(k, "compress", false, keyAt), flag(k, "stretch", false, keyAt));
            // Mix and softness have a Bezier each.
            key.curve = keyCurve(k, keyAt, 8);
            for (const auto& m : k.members())
                if (!among(m.name, {"time", "mix", "softness", "bendPositive", "compress", "stretch", "curve"}))
                    unsupported.push_back({"ik key member", keyAt + "." + std::string(m.name)});
            timeline.keys.push_back(std::move(key));
        }
        out.push_back(std::move(timeline));
    }
}

}  // namespace rigwell::spine_import
