#include "model/BoneKeyTables.h"

#include "model/TrackKinds.h"
#include "model/TrackSampler.h"

namespace rigwell {

namespace {

constexpr TrackKind kTransformKinds[] = {TrackKind::BoneRotate, TrackKind::BoneTranslate, TrackKind::BoneScale};

Key keyOf(TrackKind kind, const Keyframe& record) {
    Key key;
    key.setCurve(trackKind(kind).curved ? record.curve : KeyCurve{});
    switch (kind) {
        case TrackKind::BoneRotate: key.value.numbers = {record.rotation}; break;
        case TrackKind::BoneTranslate: key.value.numbers = {record.x, record.y}; break;
        case TrackKind::BoneScale: key.value.numbers = {record.scaleX, record.scaleY}; break;
        case TrackKind::BoneLength: key.value.numbers = {record.length.value_or(0)}; break;
        default: break;
    }
    return key;
}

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
        default: break;
    }
}

// One curve for every component of the key.
std::optional<KeyCurve> singleCurve(TrackKind kind, const Key& key) {
    const int components = trackKind(kind).components;
    for (int i = 1; i < components; ++i)
        if (!(key.curve(i) == key.curve(0))) return std::nullopt;
    return key.curve(0);
}

}  // namespace

Tracks tracksFromTables(const KeyframeTable& bones, const SlotKeyTable& slots) {
    Tracks tracks;
    for (const auto& [bone, records] : bones.entries()) {
        for (const TrackKind kind : kTransformKinds) {
            TrackKeys keys;
            for (const auto& [frame, record] : *records) keys.emplace_hint(keys.end(), frame, keyOf(kind, record));
            tracks.set({kind, bone}, std::move(keys));
        }
        TrackKeys lengths;
        for (const auto& [frame, record] : *records)
            if (record.length) lengths.emplace_hint(lengths.end(), frame, keyOf(TrackKind::BoneLength, record));
        if (!lengths.empty()) tracks.set({TrackKind::BoneLength, bone}, std::move(lengths));
    }
    for (const auto& [slot, swaps] : slots) {
        TrackKeys keys;
        for (const auto& [frame, name] : swaps) {
            Key key;
            key.value.name = name;
            key.setCurve(KeyCurve::stepped());
            keys.emplace_hint(keys.end(), frame, std::move(key));
        }
        tracks.set({TrackKind::SlotAttachment, slot}, std::move(keys));
    }
    return tracks;
}

std::optional<BoneKeyTables> tablesFromTracks(const Tracks& tracks) {
    BoneKeyTables tables;
    // Every bone with any property track, and which of them it has.
    std::map<BoneId, std::map<TrackKind, const TrackKeys*>> byBone;
    for (const auto& [id, keys] : tracks.entries()) {
        if (id.kind == TrackKind::SlotAttachment) {
            SlotKeys swaps;
            for (const auto& [frame, key] : *keys) swaps.emplace_hint(swaps.end(), frame, key.value.name);
            tables.slots.emplace(id.target, std::move(swaps));
        } else if (id.kind == TrackKind::BoneRotate || id.kind == TrackKind::BoneTranslate ||
                   id.kind == TrackKind::BoneScale || id.kind == TrackKind::BoneLength) {
            byBone[id.target][id.kind] = keys.get();
        } else {
            // Whole records hold the transform and the length only.
            return std::nullopt;
        }
    }
    for (const auto& [bone, kinds] : byBone) {
        const TrackKeys* rotate = kinds.contains(TrackKind::BoneRotate) ? kinds.at(TrackKind::BoneRotate) : nullptr;
        const TrackKeys* translate =
            kinds.contains(TrackKind::BoneTranslate) ? kinds.at(TrackKind::BoneTranslate) : nullptr;
        const TrackKeys* scale = kinds.contains(TrackKind::BoneScale) ? kinds.at(TrackKind::BoneScale) : nullptr;
        const TrackKeys* length = kinds.contains(TrackKind::BoneLength) ? kinds.at(TrackKind::BoneLength) : nullptr;
        if (!rotate || !translate || !scale) return std::nullopt;
        if (rotate->size() != translate->size() || rotate->size() != scale->size()) return std::nullopt;
        BoneKeys records;
        auto t = translate->begin();
        auto s = scale->begin();
        for (auto r = rotate->begin(); r != rotate->end(); ++r, ++t, ++s) {
            if (r->first != t->first || r->first != s->first) return std::nullopt;
            const auto curve = singleCurve(TrackKind::BoneRotate, r->second);
            if (!curve || singleCurve(TrackKind::BoneTranslate, t->second) != curve ||
                singleCurve(TrackKind::BoneScale, s->second) != curve)
                return std::nullopt;
            Keyframe record;
            record.curve = *curve;
            putValue(record, TrackKind::BoneRotate, r->second.value);
            putValue(record, TrackKind::BoneTranslate, t->second.value);
            putValue(record, TrackKind::BoneScale, s->second.value);
            records.emplace_hint(records.end(), r->first, record);
        }
        if (length) {
            for (const auto& [frame, key] : *length) {
                const auto record = records.find(frame);
                if (record == records.end()) return std::nullopt;
                record->second.length = key.value[0];
            }
        }
        tables.bones.set(bone, std::move(records));
    }
    return tables;
}

std::optional<Keyframe> wholeBoneKey(const Tracks& tracks, BoneId bone, int frame) {
    std::optional<KeyCurve> curve;
    Keyframe record;
    bool keyed = false;
    for (const TrackKind kind : bonePropertyKinds()) {
        const TrackKeys* keys = tracks.find({kind, bone});
        if (!keys) continue;
        const auto at = keys->find(frame);
        if (at != keys->end()) {
            keyed = true;
            if (!curve && trackKind(kind).curved) curve = at->second.curve(0);
            putValue(record, kind, at->second.value);
        } else if (kind != TrackKind::BoneLength && !keys->empty()) {
            if (const auto value = sampleTrack(trackKind(kind), *keys, frame)) putValue(record, kind, *value);
        }
    }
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
            if (same != old->end() && jsonEqual(kind, same->second, key)) return;
        }
        TrackKeys keys = old ? *old : TrackKeys{};
        keys.insert_or_assign(frame, key);
        tracks.set({kind, bone}, std::move(keys));
        changed = true;
    };
    for (const TrackKind kind : kTransformKinds) put(kind);
    if (record.length) put(TrackKind::BoneLength);
    return changed;
}

std::set<int> boneKeyFrames(const Tracks& tracks, BoneId bone) {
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
        if (!kind.curved) continue;
        for (const auto& [frame, key] : *keys)
            for (int i = 0; i < kind.components; ++i)
                if (!key.curve(i).isLinear()) return true;
    }
    return false;
}

}  // namespace rigwell
