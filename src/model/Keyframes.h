#pragma once

#include <map>
#include <memory>
#include <optional>

#include <string>
#include <vector>

#include "model/Bone.h"
#include "model/Slot.h"

namespace rigwell {

// How the segment from a key to the bone's next key runs: straight, held at
// the key's pose until the next key, or along a cubic Bezier through (0, 0),
// (x1, y1), (x2, y2), (1, 1) in (time, progress), x1 and x2 within [0, 1].
struct KeyCurve {
    enum class Kind { Linear, Stepped, Bezier };
    Kind kind = Kind::Linear;
    double x1 = 0;
    double y1 = 0;
    double x2 = 1;
    double y2 = 1;

    static KeyCurve linear() { return {}; }
    static KeyCurve stepped() { return {Kind::Stepped}; }
    static KeyCurve bezier(double ax, double ay, double bx, double by) { return {Kind::Bezier, ax, ay, bx, by}; }
    bool isLinear() const { return kind == Kind::Linear; }
    // Equal as their JSON texts would be; handles matter only for a Bezier.
    bool operator==(const KeyCurve& other) const;
};

// One keyframe: the five pose values and, when a Length edit in animate mode
// wrote it, the bone's length; and the ease of the segment it starts.
struct Keyframe {
    double x = 0;
    double y = 0;
    double rotation = 0;
    double scaleX = 1;
    double scaleY = 1;
    std::optional<double> length;
    KeyCurve curve;

    Keyframe() = default;
    Keyframe(const BonePose& p, std::optional<double> len = std::nullopt, KeyCurve c = {})
        : x(p.x), y(p.y), rotation(p.rotation), scaleX(p.scaleX), scaleY(p.scaleY), length(len), curve(c) {}

    BonePose pose() const { return {x, y, rotation, scaleX, scaleY}; }
};

// Frame number -> keyframe, ascending by frame.
using BoneKeys = std::map<int, Keyframe>;

// Bone id -> that bone's keyframes. The editor's own edits never leave a bone
// with an empty entry (deleting its last key removes the entry); a project
// file may hold one, and it is kept so that it is saved again. Each bone's keys are an immutable shared value, so a
// copy of the table (a history snapshot) costs one pointer per bone, and an
// edit replaces only the keys of the bone it touches.
class KeyframeTable {
public:
    using Entries = std::map<BoneId, std::shared_ptr<const BoneKeys>>;

    // The bone's keys, or null when it has none.
    const BoneKeys* find(BoneId bone) const;
    bool empty() const { return entries_.empty(); }
    std::size_t size() const { return entries_.size(); }

    // Replaces the bone's keys, also with an empty map.
    void set(BoneId bone, BoneKeys keys);
    void erase(BoneId bone);

    // Ascending by bone id; each value is never null.
    const Entries& entries() const { return entries_; }

    // Equal as their JSON texts would be; shared keys compare by identity first.
    bool operator==(const KeyframeTable& other) const;

private:
    Entries entries_;
};

bool jsonEqual(const Keyframe& a, const Keyframe& b);

// A slot's image swaps: frame -> the name of the attachment shown from that
// frame on, or nothing to hide the slot. Ascending by frame.
using SlotKeys = std::map<int, std::optional<std::string>>;
// Slot id -> that slot's swaps.
using SlotKeyTable = std::map<SlotId, SlotKeys>;

// One named animation: its length in frames, bone keys and slot keys.
struct Animation {
    std::string name = "animation";
    int duration = 60;
    KeyframeTable keyframes;
    SlotKeyTable slotKeys;

    bool operator==(const Animation&) const = default;
};

// Whether any key of the table carries an ease other than linear.
bool hasEasedKey(const KeyframeTable& table);

}  // namespace rigwell
