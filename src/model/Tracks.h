#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/KeyCurve.h"

namespace rigwell {

// What a track animates. Each kind is described once, in the kind table
// (model/TrackKinds.h); nothing else names a kind's particulars.
enum class TrackKind : std::uint8_t {
    BoneRotate,
    BoneTranslate,
    BoneScale,
    BoneLength,
    BoneShear,
    SlotAttachment,
    SlotColor,
    SlotRgb,
    SlotAlpha,
    SlotTwoColor,
    SlotTwoColorRgb,
    DrawOrder,
    // Skins, events and sequences.
    Event,
    SlotSequence,
    IkConstraint,
    MeshDeform,
};

// Which object a track's kind applies to.
// Skeleton tracks (one per animation) have target id 0.
// A constraint's target id is the constraint's id; mesh tracks name
// their mesh attachment's id.
enum class TrackTarget : std::uint8_t { Bone, Slot, Skeleton, Constraint, Mesh };

// One track of an animation: a kind and the id of the bone or slot it moves.
// Ordered by kind, then target, so one kind's tracks lie together.
struct TrackId {
    TrackKind kind = TrackKind::BoneRotate;
    int target = 0;

    auto operator<=>(const TrackId&) const = default;
};

// The numbers one key holds in place; a kind that needs more (two-colour
// tint) keeps the rest in KeyValue::more.
inline constexpr int kMaxKeyNumbers = 4;
// The most numbers a key of any kind holds.
inline constexpr int kMaxKindComponents = 7;

// What a key holds beyond its first kMaxKeyNumbers numbers, shared and never
// changed once made: the further numbers with their curves, or a kind's list
// (a draw order's slot ids, back to front). Rare, so the common key stays small.
struct KeyMore {
    std::vector<double> numbers;
    std::vector<KeyCurve> curves;
    // The numbers are a kind's list: the key's first curve serves them all.
    bool listed = false;
};

// What one key sets: up to kMaxKindComponents numbers (a kind uses its first
// `components`), a name (nothing for none) for kinds that pick by name, or a
// list for kinds that hold one.
struct KeyValue {
    std::array<double, kMaxKeyNumbers> numbers{};
    std::optional<std::string> name;
    std::shared_ptr<const KeyMore> more{};

    double operator[](int i) const {
        if (i < kMaxKeyNumbers) return numbers[static_cast<std::size_t>(i)];
        const auto at = static_cast<std::size_t>(i - kMaxKeyNumbers);
        return more && at < more->numbers.size() ? more->numbers[at] : 0.0;
    }
    // Sets number i; numbers past the first few go into a fresh `more`.
    void set(int i, double value);
    // The list of a kind that holds one (empty for none: a mesh deform's
    // offsets then read as zeros).
    const std::vector<double>& list() const;
    // Replaces the list with a fresh shared one (none when empty).
    void setList(std::vector<double> list);
    // The list as a value shared with this key's copies (null for none).
    std::shared_ptr<const std::vector<double>> sharedList() const {
        if (!more || more->numbers.empty()) return nullptr;
        return {more, &more->numbers};
    }
};

// A key: its value and the curves of the segment it starts, one per number
// component. A stepped segment has every component stepped.
struct Key {
    KeyValue value;
    std::array<KeyCurve, kMaxKeyNumbers> curves{};

    const KeyCurve& curve(int component = 0) const {
        if (component < kMaxKeyNumbers) return curves[static_cast<std::size_t>(component)];
        const auto at = static_cast<std::size_t>(component - kMaxKeyNumbers);
        static const KeyCurve linear{};
        return value.more && at < value.more->curves.size() ? value.more->curves[at] : linear;
    }
    // Sets every component's curve.
    void setCurve(const KeyCurve& c);
    void setCurve(int component, const KeyCurve& c);
};

// Frame -> key, ascending by frame.
using TrackKeys = std::map<int, Key>;

// Equal as their JSON texts would be, over the components `kind` uses.
bool jsonEqual(TrackKind kind, const Key& a, const Key& b);
bool jsonEqual(TrackKind kind, const TrackKeys& a, const TrackKeys& b);

// The tracks of one animation. Each track's keys are an immutable shared
// value, so a copy of the set (a history snapshot) costs a pointer per track,
// and an edit replaces only the keys of the tracks it touches. A track may be
// empty (a file can hold one; it is kept so that it is written again).
class Tracks {
public:
    using Entries = std::map<TrackId, std::shared_ptr<const TrackKeys>>;

    Tracks() = default;
    Tracks(const Tracks&) = default;
    Tracks& operator=(const Tracks&) = default;
    // A set moved from is left empty.
    Tracks(Tracks&& other) noexcept;
    Tracks& operator=(Tracks&& other) noexcept;

    const TrackKeys* find(TrackId track) const;
    const std::shared_ptr<const TrackKeys>* findShared(TrackId track) const;
    bool empty() const { return entries_.empty(); }
    std::size_t size() const { return entries_.size(); }

    // Replaces the track's keys, also with an empty map.
    void set(TrackId track, TrackKeys keys);
    void setShared(TrackId track, std::shared_ptr<const TrackKeys> keys);
    void erase(TrackId track);

    // Ascending by kind, then target; each value is never null.
    const Entries& entries() const { return entries_; }

    // The tracks of one kind, ascending by target.
    Entries::const_iterator beginOf(TrackKind kind) const { return entries_.lower_bound(TrackId{kind, INT32_MIN}); }
    Entries::const_iterator endOf(TrackKind kind) const {
        return entries_.lower_bound(TrackId{static_cast<TrackKind>(static_cast<int>(kind) + 1), INT32_MIN});
    }

    // Equal as their JSON texts would be; shared keys compare by identity first.
    bool operator==(const Tracks& other) const;

    // Equal stamps mean the same tracks: every edit gives the set a stamp no
    // other set has had, a copy takes its original's, a new set has 0. For
    // caches that must know cheaply whether the tracks changed.
    std::uint64_t stamp() const { return stamp_; }

private:
    void stampEdit();

    Entries entries_;
    std::uint64_t stamp_ = 0;
};

// One key of an animation: a track and a frame.
struct KeyRef {
    TrackId track;
    int frame = 0;

    auto operator<=>(const KeyRef&) const = default;
};

}  // namespace rigwell
