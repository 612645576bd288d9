#pragma once

// What the pieces of the Spine skeleton reader share (io/SpineImport.cpp reads the
// skeleton; SpineImportIk.cpp and SpineImportMeshes.cpp read its IK
// constraints, meshes and their timelines): the JSON helpers that refuse a
// member with its place, and the timelines as read before they become tracks.

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "io/JsonTree.h"
#include "io/SpineImport.h"
#include "model/AttachmentSkins.h"
#include "model/Bone.h"
#include "model/Events.h"
#include "model/IkConstraint.h"
#include "model/KeyCurve.h"
#include "model/Slot.h"
#include "model/Tracks.h"

namespace rigwell::spine_import {

using Value = JsonTree::Value;

struct Refusal {
    std::string message;
};

[[noreturn]] void refuse(const std::string& at, const std::string& what);
const char* kindWord(JsonKind kind);
void expect(const Value& v, JsonKind kind, const std::string& at);
std::optional<Value> member(const Value& object, std::string_view name);
// A member's number, text or true/false, `fallback` (or none) when absent
// or null; refused when of another type.
double number(const Value& object, std::string_view name, double fallback, const std::string& at);
std::optional<std::string> text(const Value& object, std::string_view name, const std::string& at);
bool flag(const Value& object, std::string_view name, bool fallback, const std::string& at);
std::string inQuotes(std::string_view s);

// The members a reader takes from an object; any other is named in the report.
inline bool among(std::string_view name, std::initializer_list<std::string_view> names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// A list member of numbers (whole numbers from 0 when `whole`), each
// refused with its place.
std::vector<double> numbers(const Value& list, const std::string& at, bool whole);

struct SpineKey {
    double time = 0;
    std::array<double, kMaxKindComponents> values{};
    std::optional<std::string> name;
    std::vector<double> order;  // a draw-order key's slot ids, back to front
    // A mesh deform key's offsets, every vertex's (or influence's) x and y
    // in the editor's axes (empty for none).
    std::vector<double> list;
    std::optional<Value> curve;
    // One curve per component, in place of `curve`, for keys made here.
    std::vector<KeyCurve> curves;
    // An event key's event and its own values.
    std::optional<EventKey> event;
    // The segment's curve when the reader has already made it the editor's
    // (one curve for a whole list); else `curve` is read per component.
    std::optional<KeyCurve> editorCurve;
    std::string at;
};

struct SpineTimeline {
    TrackKind kind;
    int target;
    std::vector<SpineKey> keys;
    std::string at;
    // A one-axis bone timeline: the component of `kind` it keys (else -1).
    int axis = -1;
};

// A key's "curve" member checked as the runtime reads it: "stepped", or at
// least `count` numbers (four per curved value); none when absent.
std::optional<Value> keyCurve(const Value& key, const std::string& at, int count);

// The keys' "time" members, each refused when it runs backwards.
double keyTime(const Value& key, const std::string& at, const std::vector<SpineKey>& before);

using NameIds = std::unordered_map<std::string, int>;

// --- IK constraints (SpineImportIk.cpp) ---

struct SpineIk {
    // The constraints imported, in the order the runtime applies them.
    std::vector<IkConstraint> constraints;
    NameIds ids;
    // Constraints of the file left out (and listed), by name.
    std::vector<std::string> left;
};

// The skeleton's "ik" list: each constraint with its bones, target, mix,
// softness, bend and compress/stretch/uniform, ordered by "order" as the
// runtime sorts them among all of the file's constraints. One the runtime
// never applies (its order repeats one or lies past the constraints' count),
// one of a skin, or one the editor's rules refuse is listed with the reason.
// A bone that is not there is refused.
SpineIk readSpineIk(const Value& root, const std::vector<Bone>& bones, const NameIds& boneIds,
                    std::vector<SpineImportNote>& unsupported);

// An animation's "ik" member: per constraint, its mix and softness with
// their curves, bend, compress and stretch.
void readSpineIkTimelines(const Value& ik, const std::string& at, const SpineIk& constraints,
                          std::vector<SpineTimeline>& out, std::vector<SpineImportNote>& unsupported);

// --- meshes, linked meshes and deform timelines (SpineImportMeshes.cpp) ---

class SpineMeshes {
public:
    SpineMeshes(const std::vector<Bone>& bones, const std::vector<Slot>& slots) : bones_(bones), slots_(slots) {}

    // A "mesh" or "linkedmesh" attachment of `skin` under the key `key`
    // (either with a "parent" is a linked mesh, as the runtime reads them);
    // none when it is listed as one the editor cannot hold.
    std::optional<Attachment> read(const Value& a, const std::string& at, SlotId slot,
                                   const std::string& key, AttachmentSkinId skin,
                                   std::vector<SpineImportNote>& unsupported);

    // Once every skin is read: each linked mesh's parent looked up in the
    // skin it names (the default skin when none), refused when the skin or
    // the parent is missing or the parent is not a mesh; the link then names
    // the parent's skin. Returns the places of linked meshes left out
    // (listed): those whose parent is itself a linked mesh.
    std::vector<std::size_t> link(std::vector<Attachment>& attachments, const std::vector<AttachmentSkin>& skins,
                                  std::vector<SpineImportNote>& unsupported);

    // The "deform" keys of `target`, the attachment the skin holds under
    // `name` (null when the skin's attachment is not among those imported):
    // a mesh's, or a linked mesh's with keys of its own. None when listed.
    std::optional<SpineTimeline> readDeformOf(const Attachment* target, std::string_view name, const Value& keys,
                                              const std::string& at, std::vector<SpineImportNote>& unsupported,
                                              std::vector<SpineImportNote>& moved);

private:
    SpineTimeline readDeform(const Value& keys, const std::string& at, const MeshData& mesh, int id,
                             std::vector<SpineImportNote>& moved);

    struct PendingLink {
        SlotId slot;
        std::string name;
        AttachmentSkinId skin;
        std::optional<std::string> parentSkin;
        std::string at;
    };
    const std::vector<Bone>& bones_;
    const std::vector<Slot>& slots_;
    std::vector<PendingLink> links_;
    // Each linked mesh's parent geometry, by slot, name and skin.
    std::map<std::tuple<SlotId, std::string, AttachmentSkinId>, std::shared_ptr<const MeshData>> parents_;
    int nextId_ = 1;
};

// Removes the attachments at `places` (ascending) and renumbers the region
// uses that point past them (dropping those that pointed at them).
void dropAttachments(std::vector<Attachment>& attachments, std::vector<SpineRegionUse>& regions,
                     const std::vector<std::size_t>& places);

}  // namespace rigwell::spine_import
