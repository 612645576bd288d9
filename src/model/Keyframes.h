#pragma once

#include <array>
#include <map>
#include <memory>
#include <optional>

#include <string>
#include <vector>

#include "model/Bone.h"
#include "model/KeyCurve.h"
#include "model/Slot.h"
#include "model/Tracks.h"

namespace rigwell {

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
    // The shear (x, y) keyed with the rest where the project keys shear
    // (model/ShearKeying.h); never part of a whole record of a file.
    std::optional<std::array<double, 2>> shear;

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

// One named animation: its length in frames and its tracks.
struct Animation {
    std::string name = "animation";
    int duration = 60;
    Tracks tracks;

    bool operator==(const Animation&) const = default;
};

// Whether any key of the table carries an ease other than linear.
bool hasEasedKey(const KeyframeTable& table);

}  // namespace rigwell
