/*
 * Converts bone keys between whole records, which hold the transform values of one frame under one
 * curve, and tracks, which hold one property each. Going to tracks, WholeRecordTracks gathers keys
 * bone by bone and take() then stores them in track order. Going back, forEachWholeBone walks the
 * tracks of all properties side by side and hands on a bone only if its keys can be written as
 * whole records, so tablesFromTracks gives nothing when one bone does not fit. The remaining
 * functions read, write or query the keys of a track set directly, with keyOf and putValue
 * translating between a record and a single property.
 */
#include "model/BoneKeyTables.h"

#include <algorithm>

#include "model/TrackKinds.h"
#include "model/TrackSampler.h"

namespace rigwell {

namespace {

// The order matters twice: the index of a kind is also its place in Added::keys, where length
// takes index 3, and take() stores the tracks in this order.
constexpr TrackKind kTransformKinds[] = {TrackKind::BoneRotate, TrackKind::BoneTranslate, TrackKind::BoneScale};

Key keyOf(TrackKind kind, const Keyframe& record) {
    Key key;
    // A kind without curves gets the default curve, so the record's ease does not end up on a key
    // that cannot use it.
    key.setCurve(trackKind(kind).curved ? record.curve : KeyCurve{});
    switch (kind) {
        case TrackKind::BoneRotate: key.value.numbers = {record.rotation}; break;
        case TrackKind::BoneTranslate: key.value.numbers = {record.x, record.y}; break;
        case TrackKind::BoneScale: key.value.numbers = {record.scaleX, record.scaleY}; break;
        // The fallback of 0 is not reached from the callers here, which ask for a length key only
        // when the record has a length.
        case TrackKind::BoneLength: key.value.numbers = {record.length.value_or(0)}; break;
        case TrackKind::BoneShear:
            if (record.shear) key.value.numbers = {(*record.shear)[0], (*record.shear)[1]};
            break;
        default: break;
    }
    return key;
}

// The reverse of keyOf for one property. It leaves the record's curve alone, so the caller has to
// choose one.
void putValue(Keyframe& record, TrackKind kind, const KeyValue& value) {
    switch (kind) {
        case TrackKind::BoneRotate: record.rotation = value[0]; break;
        case TrackKind::BoneTranslate:
            record.x = value[0];
            record.y = value[1];
            break;
        case TrackKind::BoneScale:
            record.scaleX = value[0];
            record.scaleY = value[1];
            break;
        case TrackKind::BoneLength: record.length = value[0]; break;
        case TrackKind::BoneShear: record.shear = std::array<double, 2>{value[0], value[1]}; break;
        default: break;
    }
}

// One curve for every component of the key.
std::optional<KeyCurve> singleCurve(TrackKind kind, const Key& key) {
    const int components = trackKind(kind).components;
    // Compares the other components with the first: a translate key with different curves for x
    // and y gives nothing. A kind with one component skips the loop and returns its curve.
    for (int i = 1; i < components; ++i)
        if (!(key.curve(i) == key.curve(0))) return std::nullopt;
    return key.curve(0);
}

// Each slot's image swaps, after every bone track.
void addSlotTracks(Tracks& tracks, const SlotKeyTable& slots) {
    for (const auto& [slot, swaps] : slots) {
        TrackKeys keys;
        for (const auto& [frame, name] : swaps) {
            Key key;
            key.value.name = name;
            // There is no value between two names, so a swap holds until the next one.
            key.setCurve(KeyCurve::stepped());
            keys.emplace_hint(keys.end(), frame, std::move(key));
        }
        tracks.set({TrackKind::SlotAttachment, slot}, std::move(keys));
    }
}

}  // namespace

Tracks tracksFromTables(const KeyframeTable& bones, const SlotKeyTable& slots) {
    WholeRecordTracks tracks;
    tracks.reserve(bones.size());
    // A bone with no records is still added, which is how its empty transform tracks come about.
    for (const auto& [bone, records] : bones.entries()) tracks.add(bone, *records);
    // take() can only be called on an rvalue because it moves the gathered keys out.
    return std::move(tracks).take(slots);
}

// The reference points into a vector and is valid only until the next start(), which may
// reallocate. add() is done with it before another bone begins.
WholeRecordTracks::Added& WholeRecordTracks::start(BoneId bone) {
    Added& added = bones_.emplace_back();
    added.bone = bone;
    return added;
}

void WholeRecordTracks::put(Added& added, int frame, const Keyframe& record) {
    // The hint at the end makes ascending frames cheap to insert; other orders still land in the
    // right place. A frame given twice would keep its first record.
    for (std::size_t k = 0; k < std::size(kTransformKinds); ++k)
        added.keys[k].emplace_hint(added.keys[k].end(), frame, keyOf(kTransformKinds[k], record));
    if (record.length) added.keys[3].emplace_hint(added.keys[3].end(), frame, keyOf(TrackKind::BoneLength, record));
}

Tracks WholeRecordTracks::take(const SlotKeyTable& slots) && {
    // Kind by kind, bone by bone in ascending id: the order the tracks are
    // kept in, so each one joins the set at its end.
    std::vector<std::size_t> order(bones_.size());
    // Sorts indices instead of the entries, so the key maps are not moved about. Bones added as 5,
    // 2 give the order 1, 0, and the tracks join as rotate 2, rotate 5, translate 2, translate 5
    // and so on.
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return bones_[a].bone < bones_[b].bone; });
    Tracks tracks;
    for (std::size_t k = 0; k < std::size(kTransformKinds); ++k)
        for (const std::size_t i : order) tracks.set({kTransformKinds[k], bones_[i].bone}, std::move(bones_[i].keys[k]));
    // Unlike the transform tracks, an empty length track is left out, so a bone without lengths
    // counts as not tracked for length.
    for (const std::size_t i : order)
        if (!bones_[i].keys[3].empty()) tracks.set({TrackKind::BoneLength, bones_[i].bone}, std::move(bones_[i].keys[3]));
    bones_.clear();
    addSlotTracks(tracks, slots);
    return tracks;
}

namespace {

// Whether the kind has a place in the tables: the transform, the length and
// the slots' image swaps.
bool tabled(TrackKind kind) {
    switch (kind) {
        case TrackKind::BoneRotate:
        case TrackKind::BoneTranslate:
        case TrackKind::BoneScale:
        case TrackKind::BoneLength:
        case TrackKind::SlotAttachment: return true;
        // Bone shear ends up here too, so a set with a shear track cannot become tables.
        default: return false;
    }
}

// The bone's keys as whole records: the three transform tracks keyed at the
// same frames, each frame's keys sharing one curve over every component, and
// the lengths keyed on some of those frames.
bool fitsWholeRecords(const WholeBoneTracks& bone) {
    const TrackKeys& rotate = *bone.rotate;
    const TrackKeys& translate = *bone.translate;
    const TrackKeys& scale = *bone.scale;
    // Equal sizes let the loop below advance all three iterators while testing only the end of
    // rotate.
    if (rotate.size() != translate.size() || rotate.size() != scale.size()) return false;
    // Without a length track both iterators are value-initialised and compare equal, so the length
    // checks pass.
    auto l = bone.length ? bone.length->begin() : TrackKeys::const_iterator{};
    const auto lEnd = bone.length ? bone.length->end() : TrackKeys::const_iterator{};
    auto t = translate.begin();
    auto s = scale.begin();
    for (auto r = rotate.begin(); r != rotate.end(); ++r, ++t, ++s) {
        if (r->first != t->first || r->first != s->first) return false;
        const auto curve = singleCurve(TrackKind::BoneRotate, r->second);
        // An empty result from singleCurve differs from a present curve, so this also turns down a
        // key whose own components disagree.
        if (!curve || singleCurve(TrackKind::BoneTranslate, t->second) != curve ||
            singleCurve(TrackKind::BoneScale, s->second) != curve)
            return false;
        // The length iterator waits until rotate reaches its frame. With rotate at 0, 10 and 20, a
        // length at 10 is matched on the second pass, and one at 5 fails there because 5 is
        // already behind.
        if (l != lEnd) {
            if (l->first < r->first) return false;  // a length keyed where the transform is not
            if (l->first == r->first) ++l;
        }
    }
    // A length keyed after the last transform frame was never matched and is still pending here.
    return l == lEnd;
}

}  // namespace

bool forEachWholeBone(const Tracks& tracks, const std::function<void(const WholeBoneTracks&)>& each) {
    // A single track of a kind outside the tables is enough to fail, even an empty one.
    for (const TrackKindInfo& kind : trackKinds())
        if (!tabled(kind.kind) && tracks.beginOf(kind.kind) != tracks.endOf(kind.kind)) return false;
    // One walk over each property's tracks, all ascending by bone.
    auto r = tracks.beginOf(TrackKind::BoneRotate);
    const auto rEnd = tracks.endOf(TrackKind::BoneRotate);
    auto t = tracks.beginOf(TrackKind::BoneTranslate);
    const auto tEnd = tracks.endOf(TrackKind::BoneTranslate);
    auto s = tracks.beginOf(TrackKind::BoneScale);
    const auto sEnd = tracks.endOf(TrackKind::BoneScale);
    auto l = tracks.beginOf(TrackKind::BoneLength);
    const auto lEnd = tracks.endOf(TrackKind::BoneLength);
    // Rotate leads the walk, and the others must stand at the same bone on each pass.
    for (; r != rEnd; ++r, ++t, ++s) {
        const int bone = r->first.target;
        // Each property of a bone, or none, is tracked.
        if (t == tEnd || t->first.target != bone || s == sEnd || s->first.target != bone) return false;
        WholeBoneTracks tracked{bone, r->second.get(), t->second.get(), s->second.get(), nullptr};
        // A length track of a lower bone was passed over, meaning that bone has a length but no
        // rotate track.
        if (l != lEnd && l->first.target < bone) return false;
        if (l != lEnd && l->first.target == bone) tracked.length = (l++)->second.get();
        if (!fitsWholeRecords(tracked)) return false;
        each(tracked);
    }
    // Tracks left over belong to bones with no rotate track: rotate on bones 1 and 2 with
    // translate on 1, 2 and 4 fails here. With no bone tracks at all the result is true.
    return t == tEnd && s == sEnd && l == lEnd;
}

std::optional<BoneKeyTables> tablesFromTracks(const Tracks& tracks) {
    BoneKeyTables tables;
    // Each bone's records are taken while its keys are at hand from the check.
    const bool fit = forEachWholeBone(tracks, [&](const WholeBoneTracks& bone) {
        BoneKeys records;
        forEachWholeRecord(bone, [&](int frame, const Keyframe& record) {
            records.emplace_hint(records.end(), frame, record);
        });
        tables.bones.set(bone.bone, std::move(records));
    });
    // Earlier bones may already be in the tables when a later one fails, so the partial result is
    // dropped.
    if (!fit) return std::nullopt;
    for (auto it = tracks.beginOf(TrackKind::SlotAttachment); it != tracks.endOf(TrackKind::SlotAttachment); ++it) {
        SlotKeys swaps;
        // Only the name is taken; addSlotTracks gives the key a stepped curve again on the way
        // back.
        for (const auto& [frame, key] : *it->second) swaps.emplace_hint(swaps.end(), frame, key.value.name);
        tables.slots.emplace_hint(tables.slots.end(), it->first.target, std::move(swaps));
    }
    return tables;
}

bool hasSlotTracks(const Tracks& tracks) {
    return tracks.beginOf(TrackKind::SlotAttachment) != tracks.endOf(TrackKind::SlotAttachment);
}

std::optional<Keyframe> wholeBoneKey(const Tracks& tracks, BoneId bone, int frame) {
    std::optional<KeyCurve> curve;
    Keyframe record;
    bool keyed = false;
    // The order of the kinds decides the curve: the first curved property keyed at the frame
    // supplies it from its first component.
    for (const TrackKind kind : bonePropertyKinds()) {
        const TrackKeys* keys = tracks.find({kind, bone});
        if (!keys) continue;
        const auto at = keys->find(frame);
        if (at != keys->end()) {
            keyed = true;
            if (!curve && trackKind(kind).curved) curve = at->second.curve(0);
            putValue(record, kind, at->second.value);
        } else if (kind != TrackKind::BoneLength && !keys->empty()) {
            // Fills in a property that is tracked but not keyed here, so the record shows its
            // value at this frame. Length is not sampled and stays unset, and a property with no
            // track keeps the record's default.
            if (const auto value = sampleTrack(trackKind(kind), *keys, frame)) putValue(record, kind, *value);
        }
    }
    // Sampled values alone do not make a key, so a frame where nothing is keyed gives no record.
    if (!keyed) return std::nullopt;
    record.curve = curve.value_or(KeyCurve{});
    return record;
}

bool setWholeBoneKey(Tracks& tracks, BoneId bone, int frame, const Keyframe& record) {
    bool changed = false;
    const auto put = [&](TrackKind kind) {
        const Key key = keyOf(kind, record);
        const TrackKeys* old = tracks.find({kind, bone});
        if (old) {
            const auto same = old->find(frame);
            // Leaves only this property's step. An equal key keeps its track untouched and does
            // not count as a change.
            if (same != old->end() && jsonEqual(kind, same->second, key)) return;
        }
        // Works on a copy of the track, since find gives read-only access, and then replaces the
        // track as a whole.
        TrackKeys keys = old ? *old : TrackKeys{};
        keys.insert_or_assign(frame, key);
        tracks.set({kind, bone}, std::move(keys));
        changed = true;
    };
    for (const TrackKind kind : kTransformKinds) put(kind);
    // A record without a length or shear leaves those tracks alone, so a key already at this frame
    // stays.
    if (record.length) put(TrackKind::BoneLength);
    if (record.shear) put(TrackKind::BoneShear);
    return changed;
}

std::set<int> boneKeyFrames(const Tracks& tracks, BoneId bone) {
    // The set merges frames shared by several properties: rotate at 0 and 10 with scale at 10 and
    // 20 gives 0, 10, 20.
    std::set<int> frames;
    for (const TrackKind kind : bonePropertyKinds())
        if (const TrackKeys* keys = tracks.find({kind, bone}))
            for (const auto& [frame, key] : *keys) frames.insert(frame);
    return frames;
}

bool hasBoneTracks(const Tracks& tracks, BoneId bone) {
    for (const TrackKind kind : bonePropertyKinds())
        if (tracks.find({kind, bone})) return true;
    return false;
}

const TrackKeys* slotAttachmentKeys(const Tracks& tracks, SlotId slot) {
    return tracks.find({TrackKind::SlotAttachment, slot});
}

bool hasEasedKey(const Tracks& tracks) {
    for (const auto& [id, keys] : tracks.entries()) {
        const TrackKindInfo& kind = trackKind(id.kind);
        // A curve stored on a kind that does not use curves is not counted as an ease. For the
        // others, one component with a non-linear curve is enough.
        if (!kind.curved) continue;
        for (const auto& [frame, key] : *keys)
            for (int i = 0; i < kind.components; ++i)
                if (!key.curve(i).isLinear()) return true;
    }
    return false;
}

}  // namespace rigwell
