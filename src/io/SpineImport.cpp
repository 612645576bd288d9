#include "io/SpineImport.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <unordered_map>

#include "io/JsonTree.h"
#include "io/SpineImportParts.h"
#include "model/BoneWorld.h"
#include "model/SlotLook.h"
#include "model/TrackKinds.h"

namespace rigwell {

namespace {

using namespace spine_import;

struct SpineAnimation {
    std::string name;
    double end = 0;
    std::vector<SpineTimeline> timelines;
};

class Reader {
public:
    explicit Reader(const SpineImportChoices& choices) : choices_(choices) {}

    SpineSkeletonImport read(const Value& root) {
        expect(root, JsonKind::Object, "skeleton file");
        if (auto header = member(root, "skeleton"); header && !header->isNull()) readHeader(*header);
        const auto bones = member(root, "bones");
        if (!bones) refuse("bones", "the skeleton has no bones");
        readBones(*bones);
        if (auto slots = member(root, "slots")) readSlots(*slots);
        ik_ = readSpineIk(root, bones_, boneIds_, out_.unsupported);
        for (const char* list : {"transform", "path", "physics"}) {
            if (auto constraints = member(root, list)) listConstraints(*constraints, list);
        }
        if (auto skins = member(root, "skins")) readSkins(*skins);
        dropAttachments(attachments_, out_.regions, meshes_.link(attachments_, skins_, out_.unsupported));
        if (auto events = member(root, "events")) {
            expect(*events, JsonKind::Object, "events");
            for (const auto& e : events->members()) note("event", "events." + std::string(e.name));
        }
        if (auto animations = member(root, "animations")) readAnimations(*animations);
        for (const auto& m : root.members())
            if (!among(m.name, {"skeleton", "bones", "slots", "ik", "transform", "path", "physics", "skins", "events",
                                "animations"}))
                note("member", std::string(m.name));
        buildAnimations();
        finishDocument();
        return std::move(out_);
    }

private:
    void note(std::string kind, std::string name) { out_.unsupported.push_back({std::move(kind), std::move(name)}); }

    void readHeader(const Value& header) {
        expect(header, JsonKind::Object, "skeleton");
        if (auto version = text(header, "spine", "skeleton")) {
            if (version->rfind("4.1", 0) != 0 && version->rfind("4.0", 0) != 0)
                refuse("skeleton.spine", "the skeleton is for Spine " + *version + "; this reads Spine 4.1 files");
        }
        if (auto images = text(header, "images", "skeleton")) out_.imagesFolder = *images;
    }

    void readBones(const Value& list) {
        expect(list, JsonKind::Array, "bones");
        for (std::size_t i = 0; i < list.size(); ++i) {
            const Value b = list.element(i);
            const std::string at = "bones[" + std::to_string(i) + "]";
            expect(b, JsonKind::Object, at);
            const auto name = text(b, "name", at);
            if (!name) refuse(at + ".name", "a bone needs a name");
            if (boneIds_.count(*name)) refuse(at + ".name", "a second bone named " + inQuotes(*name));
            Bone bone;
            bone.id = static_cast<BoneId>(i) + 1;
            bone.name = *name;
            if (auto parent = text(b, "parent", at)) {
                const auto it = boneIds_.find(*parent);
                if (it == boneIds_.end())
                    refuse(at + ".parent", "no bone named " + inQuotes(*parent) + " comes before this one");
                bone.parentId = it->second;
            } else if (i > 0) {
                // The runtime takes any bone without a parent as a root.
            }
            // Spine's y points up and its angles run counter-clockwise.
            bone.length = number(b, "length", 0, at);
            bone.x = number(b, "x", 0, at);
            bone.y = -number(b, "y", 0, at);
            bone.rotation = -number(b, "rotation", 0, at);
            bone.scaleX = number(b, "scaleX", 1, at);
            bone.scaleY = number(b, "scaleY", 1, at);
            bone.shearX = -number(b, "shearX", 0, at);
            bone.shearY = -number(b, "shearY", 0, at);
            bone.inherit = Inherit::Normal;
            if (auto word = text(b, "transform", at)) {
                const auto mode = inheritByWord(*word);
                if (!mode || *mode == Inherit::Rigwell)
                    refuse(at + ".transform", inQuotes(*word) +
                                                  " is not a way to inherit (normal, onlyTranslation, "
                                                  "noRotationOrReflection, noScale, noScaleOrReflection)");
                bone.inherit = *mode;
            }
            if (auto skin = member(b, "skin"); skin && skin->kind() == JsonKind::Boolean && skin->boolean())
                note("skin bone", at + " " + inQuotes(*name));
            for (const auto& m : b.members()) {
                if (m.name == "color") note("bone colour", at + " " + inQuotes(*name));
                else if (!among(m.name, {"name", "parent", "length", "x", "y", "rotation", "scaleX", "scaleY",
                                         "shearX", "shearY", "transform", "skin", "inheritScale", "inheritRotation"}))
                    note("bone member", at + "." + std::string(m.name));
            }
            boneIds_.emplace(bone.name, bone.id);
            bones_.push_back(std::move(bone));
        }
        if (bones_.empty()) refuse("bones", "the skeleton has no bones");
    }

    void readSlots(const Value& list) {
        expect(list, JsonKind::Array, "slots");
        for (std::size_t i = 0; i < list.size(); ++i) {
            const Value s = list.element(i);
            const std::string at = "slots[" + std::to_string(i) + "]";
            expect(s, JsonKind::Object, at);
            const auto name = text(s, "name", at);
            if (!name) refuse(at + ".name", "a slot needs a name");
            if (slotIds_.count(*name)) refuse(at + ".name", "a second slot named " + inQuotes(*name));
            const auto boneName = text(s, "bone", at);
            if (!boneName) refuse(at + ".bone", "the slot " + inQuotes(*name) + " names no bone");
            const auto bone = boneIds_.find(*boneName);
            if (bone == boneIds_.end()) refuse(at + ".bone", "no bone named " + inQuotes(*boneName));
            Slot slot;
            slot.id = static_cast<SlotId>(i) + 1;
            slot.name = *name;
            slot.boneId = bone->second;
            slot.attachmentName = text(s, "attachment", at);
            slot.drawOrder = static_cast<int>(i);
            // The setup draw order is the slots' order in the file.
            slot.drawIndex = static_cast<int>(i);
            if (auto color = text(s, "color", at)) slot.tint = colorOf(*color, true, at + ".color");
            if (auto dark = text(s, "dark", at)) slot.dark = colorOf(*dark, false, at + ".dark");
            if (auto blend = text(s, "blend", at)) {
                const auto mode = blendByWord(*blend);
                if (!mode) refuse(at + ".blend", inQuotes(*blend) + " is not a blend mode (normal, additive, multiply, screen)");
                slot.blend = *mode;
            }
            for (const auto& m : s.members())
                if (!among(m.name, {"name", "bone", "attachment", "color", "dark", "blend"}))
                    note("slot member", at + "." + std::string(m.name));
            slotIds_.emplace(slot.name, slot.id);
            slots_.push_back(std::move(slot));
        }
    }

    // "rrggbbaa" (or "rrggbb" without alpha) as the runtime reads it.
    static Rgba colorOf(std::string_view hex, bool alpha, const std::string& at) {
        const auto color = hex.size() == 8 || hex.size() == 6 ? parseHexColor(hex) : std::nullopt;
        if (!color || hex[0] == '#' || (!alpha && hex.size() != 6))
            refuse(at, inQuotes(hex) + " is not a colour (" + (alpha ? "8" : "6") + " hexadecimal digits)");
        return *color;
    }

    static bool isWhite(std::string_view rgba) {
        std::string s(rgba);
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s == "ffffffff" || s == "ffffff";
    }

    void listConstraints(const Value& list, const std::string& kind) {
        expect(list, JsonKind::Array, kind);
        static const std::map<std::string, std::string> words = {
            {"ik", "IK constraint"}, {"transform", "transform constraint"}, {"path", "path constraint"},
            {"physics", "physics constraint"}};
        for (std::size_t i = 0; i < list.size(); ++i) {
            const std::string at = kind + "[" + std::to_string(i) + "]";
            expect(list.element(i), JsonKind::Object, at);
            const auto name = text(list.element(i), "name", at);
            note(words.at(kind), at + " " + inQuotes(name.value_or("")));
        }
    }

    void readSkins(const Value& skins) {
        // 4.x writes an array of skins; 3.x an object of them.
        if (skins.kind() == JsonKind::Object) {
            for (const auto& m : skins.members()) readSkin(std::string(m.name), m.value, "skins." + std::string(m.name));
            return;
        }
        expect(skins, JsonKind::Array, "skins");
        for (std::size_t i = 0; i < skins.size(); ++i) {
            const std::string at = "skins[" + std::to_string(i) + "]";
            const Value skin = skins.element(i);
            expect(skin, JsonKind::Object, at);
            const auto name = text(skin, "name", at);
            if (!name) refuse(at + ".name", "a skin needs a name");
            if (*name != "default") {
                note("skin", at + " " + inQuotes(*name));
                continue;
            }
            const auto attachments = member(skin, "attachments");
            for (const auto& m : skin.members())
                if (!among(m.name, {"name", "attachments"})) note("skin member", at + "." + std::string(m.name));
            if (attachments) readSkin(*name, *attachments, at + ".attachments");
        }
    }

    void readSkin(const std::string& skinName, const Value& attachments, const std::string& at) {
        expect(attachments, JsonKind::Object, at);
        if (skinName != "default") {
            note("skin", at + " " + inQuotes(skinName));
            return;
        }
        for (const auto& slotEntry : attachments.members()) {
            const std::string slotAt = at + "." + std::string(slotEntry.name);
            const auto slot = slotIds_.find(std::string(slotEntry.name));
            if (slot == slotIds_.end()) refuse(slotAt, "no slot named " + inQuotes(slotEntry.name));
            expect(slotEntry.value, JsonKind::Object, slotAt);
            for (const auto& entry : slotEntry.value.members()) readAttachment(slot->second, entry, slotAt);
        }
    }

    void readAttachment(SlotId slot, const JsonTree::Member& entry, const std::string& slotAt) {
        const std::string at = slotAt + "." + std::string(entry.name);
        const Value a = entry.value;
        expect(a, JsonKind::Object, at);
        const std::string type = text(a, "type", at).value_or("region");
        if (type == "mesh" || type == "linkedmesh") {
            if (auto mesh = meshes_.read(a, at, slot, std::string(entry.name), 0, out_.unsupported)) {
                out_.regions.push_back({attachments_.size(), mesh->imagePath, at});
                attachments_.push_back(std::move(*mesh));
            }
            return;
        }
        if (type != "region") {
            note(type + " attachment", at);
            return;
        }
        Attachment attachment;
        attachment.slotId = slot;
        attachment.name = std::string(entry.name);
        const std::string shownName = text(a, "name", at).value_or(attachment.name);
        const std::string path = text(a, "path", at).value_or(shownName);
        if (shownName != attachment.name) note("attachment named apart from its key", at + " " + inQuotes(shownName));
        attachment.imagePath = path;
        // The bone's frame as the runtime has it, read y down; the editor
        // shows a picture at half its size times its scale.
        attachment.x = number(a, "x", 0, at);
        attachment.y = -number(a, "y", 0, at);
        attachment.rotation = -number(a, "rotation", 0, at);
        attachment.scaleX = 2 * number(a, "scaleX", 1, at);
        attachment.scaleY = 2 * number(a, "scaleY", 1, at);
        attachment.width = number(a, "width", 32, at);
        attachment.height = number(a, "height", 32, at);
        if (auto color = text(a, "color", at); color && !isWhite(*color)) note("attachment colour", at);
        if (member(a, "sequence")) note("sequence", at);
        for (const auto& m : a.members())
            if (!among(m.name, {"type", "name", "path", "x", "y", "rotation", "scaleX", "scaleY", "width", "height",
                                "color", "sequence"}))
                note("attachment member", at + "." + std::string(m.name));
        out_.regions.push_back({attachments_.size(), path, at});
        attachments_.push_back(std::move(attachment));
    }

    void readAnimations(const Value& animations) {
        expect(animations, JsonKind::Object, "animations");
        for (const auto& entry : animations.members()) {
            const std::string at = "animations." + std::string(entry.name);
            expect(entry.value, JsonKind::Object, at);
            SpineAnimation animation;
            animation.name = std::string(entry.name);
            // The runtime's animation lasts until its last key of any timeline.
            animation.end = lastTime(entry.value);
            for (const auto& part : entry.value.members()) {
                const std::string partAt = at + "." + std::string(part.name);
                if (part.name == "bones") readBoneTimelines(part.value, partAt, animation);
                else if (part.name == "slots") readSlotTimelines(part.value, partAt, animation);
                else if (part.name == "drawOrder" && onlySetupOrder(part.value)) continue;  // marks the end only
                else if (part.name == "drawOrder") animation.timelines.push_back(readDrawOrder(part.value, partAt));
                else if (part.name == "ik" || part.name == "attachments") {
                    const std::size_t from = animation.timelines.size();
                    if (part.name == "ik") readSpineIkTimelines(part.value, partAt, ik_, animation.timelines, out_.unsupported);
                    else meshes_.readTimelines(part.value, partAt, attachments_, slotIds_, skins_, animation.timelines,
                                               out_.unsupported, out_.moved);
                    for (std::size_t t = from; t < animation.timelines.size(); ++t) startAtZero(animation.timelines[t]);
                }
                else note(std::string(part.name) + " timeline", partAt);
            }
            animations_.push_back(std::move(animation));
        }
    }

    // The latest "time" of any key below `value`.
    static double lastTime(const Value& value) {
        double last = 0;
        if (value.kind() == JsonKind::Object) {
            for (const auto& m : value.members()) {
                if (m.name == "time" && m.value.kind() == JsonKind::Number && std::isfinite(m.value.number()))
                    last = std::max(last, m.value.number());
                else last = std::max(last, lastTime(m.value));
            }
        } else if (value.kind() == JsonKind::Array) {
            for (std::size_t i = 0; i < value.size(); ++i) last = std::max(last, lastTime(value.element(i)));
        }
        return last;
    }

    // A draw-order timeline whose keys all keep the setup order.
    static bool onlySetupOrder(const Value& keys) {
        if (keys.kind() != JsonKind::Array) return false;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            const Value k = keys.element(i);
            if (k.kind() != JsonKind::Object) return false;
            const auto offsets = member(k, "offsets");
            if (offsets && !offsets->isNull() && !(offsets->kind() == JsonKind::Array && offsets->size() == 0))
                return false;
        }
        return true;
    }

    // Each key's order as the runtime builds it: the slots named move by
    // their offsets, the others keep their order in the gaps.
    SpineTimeline readDrawOrder(const Value& list, const std::string& at) {
        expect(list, JsonKind::Array, at);
        SpineTimeline timeline{TrackKind::DrawOrder, 0, {}, at};
        const std::size_t count = slots_.size();
        for (std::size_t i = 0; i < list.size(); ++i) {
            const std::string keyAt = at + "[" + std::to_string(i) + "]";
            const Value k = list.element(i);
            expect(k, JsonKind::Object, keyAt);
            SpineKey key;
            key.at = keyAt;
            key.time = number(k, "time", 0, keyAt);
            if (!timeline.keys.empty() && key.time < timeline.keys.back().time)
                refuse(keyAt + ".time", "the keys must run in time order");
            std::vector<long> order(count, -1);
            const auto offsets = member(k, "offsets");
            std::vector<long> unchanged;
            std::size_t original = 0;
            if (offsets && !offsets->isNull()) {
                expect(*offsets, JsonKind::Array, keyAt + ".offsets");
                for (std::size_t o = 0; o < offsets->size(); ++o) {
                    const std::string oAt = keyAt + ".offsets[" + std::to_string(o) + "]";
                    const Value entry = offsets->element(o);
                    expect(entry, JsonKind::Object, oAt);
                    const auto slotName = text(entry, "slot", oAt);
                    const auto slot = slotName ? slotIds_.find(*slotName) : slotIds_.end();
                    if (slot == slotIds_.end()) refuse(oAt + ".slot", "no slot named " + inQuotes(slotName.value_or("")));
                    const auto index = static_cast<std::size_t>(slot->second - 1);
                    if (index < original) refuse(oAt + ".slot", "the offsets must name the slots in their setup order");
                    while (original != index) unchanged.push_back(static_cast<long>(original++));
                    const double shift = number(entry, "offset", 0, oAt);
                    const double to = static_cast<double>(original) + shift;
                    if (to < 0 || to >= static_cast<double>(count) || order[static_cast<std::size_t>(to)] != -1)
                        refuse(oAt + ".offset", "moves the slot " + inQuotes(*slotName) + " outside the draw order");
                    order[static_cast<std::size_t>(to)] = static_cast<long>(original++);
                }
            }
            while (original < count) unchanged.push_back(static_cast<long>(original++));
            for (std::size_t d = count; d-- > 0;)
                if (order[d] == -1) {
                    if (unchanged.empty()) refuse(keyAt + ".offsets", "the offsets leave a place of the draw order empty");
                    order[d] = unchanged.back();
                    unchanged.pop_back();
                }
            for (const long index : order) key.order.push_back(static_cast<double>(slots_[static_cast<std::size_t>(index)].id));
            timeline.keys.push_back(std::move(key));
        }
        return timeline;
    }

    void readBoneTimelines(const Value& bones, const std::string& at, SpineAnimation& animation) {
        expect(bones, JsonKind::Object, at);
        for (const auto& entry : bones.members()) {
            const std::string boneAt = at + "." + std::string(entry.name);
            const auto bone = boneIds_.find(std::string(entry.name));
            if (bone == boneIds_.end()) refuse(boneAt, "no bone named " + inQuotes(entry.name));
            expect(entry.value, JsonKind::Object, boneAt);
            for (const auto& timeline : entry.value.members()) {
                const std::string tAt = boneAt + "." + std::string(timeline.name);
                static const std::map<std::string_view, std::pair<TrackKind, double>> kinds = {
                    {"rotate", {TrackKind::BoneRotate, 0}},
                    {"translate", {TrackKind::BoneTranslate, 0}},
                    {"scale", {TrackKind::BoneScale, 1}},
                    {"shear", {TrackKind::BoneShear, 0}}};
                const auto kind = kinds.find(timeline.name);
                if (kind == kinds.end()) {
                    note(std::string(timeline.name) + " timeline", tAt);
                    continue;
                }
                const int components = trackKind(kind->second.first).components;
                animation.timelines.push_back(
                    readKeys(timeline.value, tAt, kind->second.first, bone->second, components, kind->second.second));
            }
        }
    }

    void readSlotTimelines(const Value& slots, const std::string& at, SpineAnimation& animation) {
        expect(slots, JsonKind::Object, at);
        for (const auto& entry : slots.members()) {
            const std::string slotAt = at + "." + std::string(entry.name);
            const auto slot = slotIds_.find(std::string(entry.name));
            if (slot == slotIds_.end()) refuse(slotAt, "no slot named " + inQuotes(entry.name));
            expect(entry.value, JsonKind::Object, slotAt);
            for (const auto& timeline : entry.value.members()) {
                const std::string tAt = slotAt + "." + std::string(timeline.name);
                static const std::map<std::string_view, TrackKind> kinds = {
                    {"attachment", TrackKind::SlotAttachment}, {"rgba", TrackKind::SlotColor},
                    {"rgb", TrackKind::SlotRgb},               {"alpha", TrackKind::SlotAlpha},
                    {"rgba2", TrackKind::SlotTwoColor},        {"rgb2", TrackKind::SlotTwoColorRgb}};
                const auto kind = kinds.find(timeline.name);
                if (kind == kinds.end()) {
                    note(std::string(timeline.name) + " timeline", tAt);
                    continue;
                }
                animation.timelines.push_back(readKeys(timeline.value, tAt, kind->second, slot->second,
                                                       trackKind(kind->second).components, 1));
            }
        }
    }

    SpineTimeline readKeys(const Value& list, const std::string& at, TrackKind kind, int target, int components,
                           double fallback) {
        expect(list, JsonKind::Array, at);
        SpineTimeline timeline{kind, target, {}, at};
        const bool named = trackKind(kind).named;
        for (std::size_t i = 0; i < list.size(); ++i) {
            const Value k = list.element(i);
            const std::string keyAt = at + "[" + std::to_string(i) + "]";
            expect(k, JsonKind::Object, keyAt);
            SpineKey key;
            key.at = keyAt;
            key.time = number(k, "time", 0, keyAt);
            if (!timeline.keys.empty() && key.time < timeline.keys.back().time)
                refuse(keyAt + ".time", "the keys must run in time order");
            if (named) {
                key.name = text(k, "name", keyAt);
            } else if (trackKind(kind).target == TrackTarget::Slot) {
                readColorKey(kind, k, keyAt, key);
            } else if (components == 1) {
                key.values[0] = number(k, "value", number(k, "angle", fallback, keyAt), keyAt);
            } else {
                key.values[0] = number(k, "x", fallback, keyAt);
                key.values[1] = number(k, "y", fallback, keyAt);
            }
            if (auto curve = member(k, "curve"); curve && !curve->isNull()) {
                if (curve->kind() == JsonKind::Text) {
                    if (curve->text() != "stepped")
                        refuse(keyAt + ".curve", inQuotes(curve->text()) + " is not a curve (\"stepped\" or numbers)");
                } else {
                    expect(*curve, JsonKind::Array, keyAt + ".curve");
                    if (curve->size() < static_cast<std::size_t>(4 * components))
                        refuse(keyAt + ".curve", "a Bezier needs " + std::to_string(4 * components) + " numbers");
                    for (std::size_t c = 0; c < curve->size(); ++c)
                        expect(curve->element(c), JsonKind::Number, keyAt + ".curve[" + std::to_string(c) + "]");
                }
                key.curve = curve;
            }
            timeline.keys.push_back(std::move(key));
        }
        startAtZero(timeline);
        return timeline;
    }

    // Keys before time 0 never show; the runtime reads from 0 the segment
    // that runs across it. They become one key at 0 holding the value there,
    // with the segment's remainder straight (exact for a straight or stepped
    // segment; a Bezier's remainder is listed).
    void startAtZero(SpineTimeline& timeline) {
        auto& keys = timeline.keys;
        std::size_t firstAtZero = 0;
        while (firstAtZero < keys.size() && keys[firstAtZero].time < 0) ++firstAtZero;
        if (firstAtZero == 0) return;
        SpineKey start = keys[firstAtZero - 1];
        start.time = 0;
        if (firstAtZero < keys.size() && keys[firstAtZero].time > 0) {
            const SpineKey& before = keys[firstAtZero - 1];
            const SpineKey& after = keys[firstAtZero];
            const bool stepped = before.curve && before.curve->kind() == JsonKind::Text;
            if (!stepped) {
                const double f = -before.time / (after.time - before.time);
                // Values past a kind's curved ones hold the key before's.
                const int curved = trackKind(timeline.kind).curvedComponents;
                const std::size_t moving = curved > 0 ? static_cast<std::size_t>(curved) : start.values.size();
                for (std::size_t c = 0; c < moving; ++c)
                    start.values[c] = before.values[c] + f * (after.values[c] - before.values[c]);
                if (!before.list.empty() || !after.list.empty()) {
                    const std::size_t n = std::max(before.list.size(), after.list.size());
                    start.list.assign(n, 0.0);
                    for (std::size_t j = 0; j < n; ++j) {
                        const double from = j < before.list.size() ? before.list[j] : 0;
                        const double to = j < after.list.size() ? after.list[j] : 0;
                        start.list[j] = from + f * (to - from);
                    }
                }
                if (before.curve) {
                    start.editorCurve.reset();
                    out_.moved.push_back({"curve across time 0 made straight from 0", before.at + ".curve"});
                    start.curve.reset();
                }
            }
        } else if (firstAtZero < keys.size()) {
            return void(keys.erase(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(firstAtZero)));
        }
        keys.erase(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(firstAtZero));
        keys.insert(keys.begin(), std::move(start));
    }

    // A colour key's channels in the kind's order: light (r, g, b[, a]) then dark (r, g, b).
    void readColorKey(TrackKind kind, const Value& k, const std::string& at, SpineKey& key) {
        const auto put = [&](const Rgba& c, std::size_t from, bool alpha) {
            key.values[from] = c.r;
            key.values[from + 1] = c.g;
            key.values[from + 2] = c.b;
            if (alpha) key.values[from + 3] = c.a;
        };
        const auto colour = [&](std::string_view name, bool alpha) {
            const auto t = text(k, name, at);
            if (!t) refuse(at + "." + std::string(name), "a colour key needs its colour");
            return colorOf(*t, alpha, at + "." + std::string(name));
        };
        switch (kind) {
            case TrackKind::SlotColor: put(colour("color", true), 0, true); break;
            case TrackKind::SlotRgb: put(colour("color", false), 0, false); break;
            case TrackKind::SlotAlpha: key.values[0] = number(k, "value", 1, at); break;
            case TrackKind::SlotTwoColor:
                put(colour("light", true), 0, true);
                put(colour("dark", false), 4, false);
                break;
            case TrackKind::SlotTwoColorRgb:
                put(colour("light", false), 0, false);
                put(colour("dark", false), 3, false);
                break;
            default: break;
        }
    }

    // The values a key of `kind` holds in the editor's terms, from the
    // runtime's relative ones.
    KeyValue editorValue(TrackKind kind, const SpineKey& key, const Bone& setup) const {
        KeyValue v;
        switch (kind) {
            case TrackKind::BoneRotate: v.numbers[0] = setup.rotation - key.values[0]; break;
            case TrackKind::BoneTranslate:
                v.numbers[0] = setup.x + key.values[0];
                v.numbers[1] = setup.y - key.values[1];
                break;
            case TrackKind::BoneScale:
                v.numbers[0] = setup.scaleX * key.values[0];
                v.numbers[1] = setup.scaleY * key.values[1];
                break;
            case TrackKind::BoneShear:
                v.numbers[0] = setup.shearX - key.values[0];
                v.numbers[1] = setup.shearY - key.values[1];
                break;
            case TrackKind::SlotAttachment: v.name = key.name; break;
            case TrackKind::DrawOrder: v.more = std::make_shared<const KeyMore>(KeyMore{key.order, {}}); break;
            case TrackKind::MeshDeform: v.setList(key.list); break;
            default:
                // Colours are absolute in both.
                for (int c = 0; c < trackKind(kind).components; ++c) v.set(c, key.values[static_cast<std::size_t>(c)]);
                break;
        }
        return v;
    }

    // The runtime's Bezier of one component, through its two keys' times
    // and values, as the editor's curve of the same shape: both sample it
    // at the same points of the segment.
    KeyCurve curveOf(const SpineKey& key, const SpineKey& next, int component) {
        const Value curve = *key.curve;
        const auto c = static_cast<std::size_t>(4 * component);
        const double cx1 = curve.element(c).number(), cy1 = curve.element(c + 1).number();
        const double cx2 = curve.element(c + 2).number(), cy2 = curve.element(c + 3).number();
        const double t1 = key.time, dt = next.time - key.time;
        const double v1 = key.values[static_cast<std::size_t>(component)];
        const double dv = next.values[static_cast<std::size_t>(component)] - v1;
        if (dt <= 0) return KeyCurve::linear();
        double x1 = (cx1 - t1) / dt, x2 = (cx2 - t1) / dt;
        if (x1 < 0 || x1 > 1 || x2 < 0 || x2 > 1) {
            out_.moved.push_back({"curve handle outside its segment, kept within it", key.at + ".curve"});
            x1 = std::clamp(x1, 0.0, 1.0);
            x2 = std::clamp(x2, 0.0, 1.0);
        }
        if (dv == 0) {
            if (cy1 != v1 || cy2 != v1)
                out_.moved.push_back({"curve between equal values, held flat", key.at + ".curve"});
            return KeyCurve::linear();
        }
        return KeyCurve::bezier(x1, (cy1 - v1) / dv, x2, (cy2 - v1) / dv);
    }

    void buildAnimations() {
        std::vector<double> times;
        for (const SpineAnimation& a : animations_)
            for (const SpineTimeline& t : a.timelines)
                for (const SpineKey& k : t.keys) times.push_back(k.time);
        for (const SpineAnimation& a : animations_) times.push_back(a.end);
        int fps = 30;
        bool fits = true;
        if (choices_.fps) {
            fps = *choices_.fps;
        } else if (auto rate = spineFrameRate(times)) {
            fps = *rate;
        } else {
            fits = false;
        }
        (void)fits;
        out_.fps = fps;
        std::unordered_map<BoneId, const Bone*> boneById;
        for (const Bone& b : bones_) boneById.emplace(b.id, &b);

        for (const SpineAnimation& spine : animations_) {
            Animation animation;
            animation.name = spine.name;
            int last = 0;
            for (const SpineTimeline& timeline : spine.timelines) {
                const TrackKindInfo& info = trackKind(timeline.kind);
                const Bone* setup = info.target == TrackTarget::Bone ? boneById.at(timeline.target) : nullptr;
                TrackKeys keys;
                if (timeline.keys.empty()) continue;
                // Before its first key the runtime shows the setup pose; a
                // track of the editor holds its first key, so a held setup
                // key at frame 0 stands in for that time.
                const int firstFrame = frameOf(timeline.keys.front(), fps);
                if (!info.setupBeforeFirstKey && firstFrame > 0) {
                    Key held;
                    held.value = info.valueOf(setup, nullptr);
                    held.setCurve(KeyCurve::stepped());
                    keys.emplace(0, held);
                }
                for (std::size_t i = 0; i < timeline.keys.size(); ++i) {
                    const SpineKey& spineKey = timeline.keys[i];
                    const int frame = frameOf(spineKey, fps);
                    Key key;
                    key.value = editorValue(timeline.kind, spineKey, setup ? *setup : Bone{});
                    // The runtime shows nothing for a name the slot's skin lacks.
                    if (key.value.name && !hasAttachment(timeline.target, *key.value.name)) {
                        out_.moved.push_back({"attachment not among those imported, shown as none", spineKey.at});
                        key.value.name.reset();
                    }
                    if (spineKey.editorCurve && i + 1 < timeline.keys.size()) {
                        key.setCurve(*spineKey.editorCurve);
                    } else if (spineKey.curve && i + 1 < timeline.keys.size()) {
                        if (spineKey.curve->kind() == JsonKind::Text) {
                            key.setCurve(KeyCurve::stepped());
                        } else {
                            const int curved = info.curvedComponents ? info.curvedComponents : info.components;
                            for (int c = 0; c < curved; ++c)
                                key.setCurve(c, curveOf(spineKey, timeline.keys[i + 1], c));
                        }
                    }
                    if (keys.count(frame) && !(frame == 0 && !info.setupBeforeFirstKey && firstFrame > 0))
                        out_.moved.push_back({"key on the frame of the key before it, the later kept", spineKey.at});
                    keys.insert_or_assign(frame, key);
                    last = std::max(last, frame);
                }
                animation.tracks.set({timeline.kind, timeline.target}, std::move(keys));
            }
            holdSetupAtStart(animation.tracks, ik_.constraints, slots_);
            // The animation's frames run up to its end, the frame of its last key.
            animation.duration = std::max({1, last, static_cast<int>(std::lround(spine.end * fps))});
            animations.push_back(std::move(animation));
        }
    }

    int frameOf(const SpineKey& key, int fps) {
        const double exact = key.time * fps;
        const double frame = std::round(exact);
        if (std::abs(frame - exact) / fps > kSpineFrameTolerance)
            out_.moved.push_back({"key between frames, placed on frame " + std::to_string(static_cast<long>(frame)) +
                                      " at " + std::to_string(fps) + " fps",
                                  key.at});
        if (frame > 1e8) refuse(key.at + ".time", "the key lies too far from the start");
        return static_cast<int>(frame);
    }

    bool hasAttachment(SlotId slot, const std::string& name) const {
        return std::any_of(attachments_.begin(), attachments_.end(),
                           [&](const Attachment& a) { return a.slotId == slot && a.name == name; });
    }

    void finishDocument() {
        for (std::size_t i = 0; i < slots_.size(); ++i) {
            Slot& slot = slots_[i];
            if (slot.attachmentName && !hasAttachment(slot.id, *slot.attachmentName)) {
                out_.moved.push_back({"setup attachment not among those imported, shown as none",
                                      "slots[" + std::to_string(i) + "].attachment " + inQuotes(*slot.attachmentName)});
                slot.attachmentName.reset();
            }
        }
        ProjectDocument& d = out_.document;
        d.version = kProjectVersionTracks;
        std::map<BoneId, BonePose> setup;
        for (const Bone& b : bones_) setup.emplace(b.id, b.pose());
        d.bones = bones_;
        d.setupPose = std::move(setup);
        d.slots = slots_;
        d.attachments = attachments_;
        if (!ik_.constraints.empty()) d.ik = ik_.constraints;
        if (animations.empty()) {
            Animation empty;
            empty.duration = 1;
            animations.push_back(std::move(empty));
        }
        d.animations = std::move(animations);
        d.fps = out_.fps;
    }

    const SpineImportChoices& choices_;
    SpineSkeletonImport out_;
    std::vector<Bone> bones_;
    std::vector<Slot> slots_;
    std::vector<Attachment> attachments_;
    std::vector<SpineAnimation> animations_;
    std::vector<Animation> animations;
    std::unordered_map<std::string, BoneId> boneIds_;
    std::unordered_map<std::string, SlotId> slotIds_;
    std::vector<AttachmentSkin> skins_;
    SpineIk ik_;
    SpineMeshes meshes_{bones_, slots_};
};

constexpr std::size_t kMaxNesting = 64;

}  // namespace

std::optional<int> spineFrameRate(const std::vector<double>& times) {
    for (const int rate : kSpineImportRates) {
        const bool all = std::all_of(times.begin(), times.end(), [&](double t) {
            return std::abs(std::round(t * rate) - t * rate) / rate <= kSpineFrameTolerance;
        });
        if (all) return rate;
    }
    return std::nullopt;
}

Result<SpineSkeletonImport> readSpineSkeletonJson(std::string_view text, const SpineImportChoices& choices) {
    std::string copy;
    copy.reserve(text.size() + JsonTree::kReadAhead);
    copy.append(text);
    JsonTree tree;
    if (auto error = tree.parse(copy, copy.capacity(), kMaxNesting))
        return Result<SpineSkeletonImport>::failure("skeleton file: " + *error);
    try {
        return Result<SpineSkeletonImport>::success(Reader(choices).read(tree.root()));
    } catch (const Refusal& refusal) {
        return Result<SpineSkeletonImport>::failure(refusal.message);
    }
}

std::string spineImportNotesText(const std::vector<SpineImportNote>& notes) {
    std::string out;
    for (const SpineImportNote& n : notes) out += "  " + n.kind + ": " + n.name + "\n";
    return out;
}

}  // namespace rigwell
