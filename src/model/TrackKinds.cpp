/*
 * Gathers the track kinds, each defined elsewhere as a constant, into one table and looks them up
 * by enum value or by target and word. The table is built on first use and never changed
 * afterwards, so the spans, references and pointers handed out stay valid until the program's
 * static objects are destroyed.
 */
#include "model/TrackKinds.h"

#include <algorithm>

namespace rigwell {

// A const at namespace scope is private to its file by default; extern makes these names refer to
// the shared definitions.
extern const TrackKindInfo kBoneRotateKind;
extern const TrackKindInfo kBoneTranslateKind;
extern const TrackKindInfo kBoneScaleKind;
extern const TrackKindInfo kBoneLengthKind;
extern const TrackKindInfo kBoneShearKind;
extern const TrackKindInfo kSlotAttachmentKind;
extern const TrackKindInfo kSlotColorKind;
extern const TrackKindInfo kSlotRgbKind;
extern const TrackKindInfo kSlotAlphaKind;
extern const TrackKindInfo kSlotTwoColorKind;
extern const TrackKindInfo kSlotTwoColorRgbKind;
extern const TrackKindInfo kDrawOrderKind;
extern const TrackKindInfo kEventKind;
extern const TrackKindInfo kSlotSequenceKind;
extern const TrackKindInfo kIkConstraintKind;
extern const TrackKindInfo kMeshDeformKind;

namespace {

// The table: one line per kind, in TrackKind order.
const std::array<const TrackKindInfo*, 16> kKinds{
    &kBoneRotateKind,
    &kBoneTranslateKind,
    &kBoneScaleKind,
    &kBoneLengthKind,
    &kBoneShearKind,
    &kSlotAttachmentKind,
    &kSlotColorKind,
    &kSlotRgbKind,
    &kSlotAlphaKind,
    &kSlotTwoColorKind,
    &kSlotTwoColorRgbKind,
    &kDrawOrderKind,
    &kEventKind,
    &kSlotSequenceKind,
    &kIkConstraintKind,
    &kMeshDeformKind,
};

struct Table {
    std::vector<TrackKindInfo> kinds;
    std::vector<TrackKind> boneProperties;

    Table() {
        // Every entry is dereferenced, so the size of kKinds must match its lines: a spare place
        // would hold a null pointer.
        for (const TrackKindInfo* info : kKinds) {
            kinds.push_back(*info);
            if (info->boneProperty) boneProperties.push_back(info->kind);
        }
    }
};

const Table& table() {
    // Copying waits for the first call because the order in which constants of different files are
    // initialised is not fixed.
    static const Table instance;
    return instance;
}

}  // namespace

std::span<const TrackKindInfo> trackKinds() { return table().kinds; }

// The enum value is the index, unchecked, so a line out of TrackKind order would return another
// kind's entry.
const TrackKindInfo& trackKind(TrackKind kind) { return table().kinds[static_cast<std::size_t>(kind)]; }

const TrackKindInfo* trackKindByWord(TrackTarget target, std::string_view word) {
    const auto& kinds = table().kinds;
    const auto found = std::find_if(kinds.begin(), kinds.end(),
                                    [&](const TrackKindInfo& info) { return info.target == target && info.word == word; });
    return found == kinds.end() ? nullptr : &*found;
}

std::span<const TrackKind> bonePropertyKinds() { return table().boneProperties; }

}  // namespace rigwell
