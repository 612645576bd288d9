#include "model/Pose.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numbers>
#include <unordered_map>

#include "model/BoneWorld.h"
#include "model/IkSolve.h"
#include "model/KeySampler.h"
#include "model/PoseMath.h"
#include "model/Sequences.h"
#include "model/SlotDrawOrder.h"
#include "model/TrackKinds.h"

namespace rigwell {

namespace {

constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

double radians(double degrees) { return degrees * std::numbers::pi / 180; }

// Places by id: a table indexed by id where ids are dense (they come from a
// counter), with a chain through the places of repeated ids.
template <class Item>
void indexById(const std::vector<Item>& items, std::vector<std::size_t>& first, std::vector<std::size_t>& next,
               int& base, bool& sparse) {
    const std::size_t count = items.size();
    next.assign(count, kNone);
    first.clear();
    sparse = false;
    if (count == 0) return;
    int lowest = items[0].id;
    int highest = items[0].id;
    for (const Item& item : items) {
        lowest = std::min(lowest, item.id);
        highest = std::max(highest, item.id);
    }
    const auto range = static_cast<std::size_t>(std::int64_t{highest} - lowest) + 1;
    if (range > 4 * count + 64) {
        sparse = true;
        return;
    }
    base = lowest;
    first.assign(range, kNone);
    for (std::size_t i = count; i-- > 0;) {
        const auto at = static_cast<std::size_t>(std::int64_t{items[i].id} - lowest);
        next[i] = first[at];
        first[at] = i;
    }
}

// Calls `each(place)` for every item with the id.
template <class Item, class Each>
void forEachWithId(const std::vector<Item>& items, const std::vector<std::size_t>& first,
                   const std::vector<std::size_t>& next, int base, bool sparse, int id, Each each) {
    if (sparse) {
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i].id == id) each(i);
        return;
    }
    const std::int64_t at = std::int64_t{id} - base;
    if (at < 0 || static_cast<std::uint64_t>(at) >= first.size()) return;
    for (std::size_t i = first[static_cast<std::size_t>(at)]; i != kNone; i = next[i]) each(i);
}

// Starts the pose from the setup data: copies the lists where their shape
// changed, otherwise only the values tracks animate.
// Says whether any setup bone is sheared (or, where the lists are copied
// whole, in a runtime mode: otherwise the cache knows the modes, which change
// only with the bones' shape). Kept inside the pose function: it walks every
// bone once per frame.
[[gnu::always_inline]] inline bool startFromSetup(const std::vector<Bone>& bones, const std::vector<Slot>& slots, Pose& out, bool sameShape) {
    bool beyond = false;
    if (!sameShape || out.bones.size() != bones.size()) {
        out.bones = bones;
        for (const Bone& bone : bones) beyond = beyond || placedBeyondRigwellRule(bone);
    } else {
        for (std::size_t i = 0; i < bones.size(); ++i) {
            Bone& to = out.bones[i];
            const Bone& from = bones[i];
            to.x = from.x;
            to.y = from.y;
            to.rotation = from.rotation;
            to.length = from.length;
            to.scaleX = from.scaleX;
            to.scaleY = from.scaleY;
            to.shearX = from.shearX;
            to.shearY = from.shearY;
            beyond |= (from.shearX != 0) | (from.shearY != 0);
        }
    }
    if (!sameShape || out.slots.size() != slots.size()) {
        out.slots = slots;
    } else {
        for (std::size_t i = 0; i < slots.size(); ++i) {
            out.slots[i].attachmentName = slots[i].attachmentName;
            out.slots[i].tint = slots[i].tint;
            out.slots[i].dark = slots[i].dark;
            // The document's slots hold no deform: a posed one is only cleared.
            if (out.slots[i].deform) out.slots[i].deform.reset();
        }
    }
    return beyond;
}

void orderSlots(Pose& out) {
    out.drawOrder.clear();
    if (out.slots.empty()) return;
    std::unordered_map<BoneId, std::vector<std::size_t>> slotsByBone;
    for (std::size_t i = 0; i < out.slots.size(); ++i) slotsByBone[out.slots[i].boneId].push_back(i);
    for (std::size_t b = 0; b < out.bones.size(); ++b) {
        const auto found = slotsByBone.find(out.bones[b].id);
        if (found == slotsByBone.end()) continue;
        for (const std::size_t s : found->second) out.drawOrder.push_back({s, b});
    }
    sortBySetupIndex(out.drawOrder, out.slots);
}

}  // namespace

namespace {

// Where each bone's parent stands: the first bone in list order with the
// parent's id, as computeWorldTransforms finds it.
template <class FirstPlace>
void findParents(const std::vector<Bone>& bones, std::vector<std::size_t>& parentPlace, bool& parentsFirst,
                 FirstPlace firstPlace) {
    parentPlace.assign(bones.size(), kNone);
    parentsFirst = true;
    for (std::size_t i = 0; i < bones.size(); ++i) {
        if (!bones[i].parentId) continue;
        parentPlace[i] = firstPlace(*bones[i].parentId);
        if (parentPlace[i] != kNone && parentPlace[i] >= i) parentsFirst = false;
    }
}

}  // namespace

namespace {

constexpr std::size_t kMany = kNone - 1;

// Kinds whose numbers fit a stretch are sampled from flat keys; names,
// lists and the rare wider kinds through a cursor.
bool sampledFlat(const TrackKindInfo& kind) {
    return !kind.named && !kind.listed && kind.components <= kMaxKeyNumbers;
}

// A track's keys laid out flat: read frame after frame, they stay close.
PoseCache::FlatKeys flatten(const TrackKindInfo& kind, const TrackKeys& keys) {
    PoseCache::FlatKeys flat;
    flat.components = kind.components;
    flat.frames.reserve(keys.size());
    flat.numbers.reserve(keys.size() * static_cast<std::size_t>(kind.components));
    flat.linear.reserve(keys.size());
    for (const auto& [frame, key] : keys) {
        flat.frames.push_back(frame);
        bool linear = true;
        for (int i = 0; i < kind.components; ++i) {
            flat.numbers.push_back(key.value[i]);
            linear = linear && key.curve(i).kind == KeyCurve::Kind::Linear;
        }
        flat.linear.push_back(linear ? 1 : 0);
    }
    return flat;
}

// Finds the stretch of frames around `frame` over which the track's value is
// one constant, or follows one segment, exactly as sampleTrack reads it.
void locate(PoseCache::Stretch& s, const TrackKindInfo& kind, const TrackKeys& source, const PoseCache::FlatKeys& keys,
            int frame) {
    using Mode = PoseCache::Stretch::Mode;
    constexpr int kEarliest = std::numeric_limits<int>::min();
    constexpr int kLatest = std::numeric_limits<int>::max();
    const std::size_t count = keys.frames.size();
    const std::size_t components = static_cast<std::size_t>(keys.components);
    const auto copy = [&](std::size_t key) {
        s.mode = Mode::Constant;
        for (std::size_t c = 0; c < components; ++c) s.a[c] = keys.numbers[key * components + c];
    };
    // The first key at or after the frame. Playback moves on a frame at a
    // time: from the stretch before, that key is the one it found or the
    // next but one; further jumps, and going back, search.
    std::size_t next;
    if (s.next != kNone && frame > s.last) {
        next = s.next;
        for (int steps = 0; steps < 2 && next < count && keys.frames[next] < frame; ++steps) ++next;
        if (next < count && keys.frames[next] < frame)
            next = static_cast<std::size_t>(std::lower_bound(keys.frames.begin() + static_cast<std::ptrdiff_t>(next),
                                                             keys.frames.end(), frame) -
                                            keys.frames.begin());
    } else {
        next = static_cast<std::size_t>(std::lower_bound(keys.frames.begin(), keys.frames.end(), frame) -
                                        keys.frames.begin());
    }
    s.next = next;
    if (next == count) {  // at or after the last key: it holds
        copy(count - 1);
        s.first = keys.frames[count - 1];
        s.last = kLatest;
    } else if (keys.frames[next] == frame) {
        copy(next);
        s.first = s.last = frame;
    } else if (next == 0) {  // before the first key
        s.first = kEarliest;
        if (kind.setupBeforeFirstKey) {
            s.mode = Mode::Setup;
            s.last = keys.frames[0] - 1;  // above the frame, so above the lowest int
        } else {
            copy(0);
            s.last = keys.frames[0];
        }
    } else {
        const std::size_t prev = next - 1;
        if (kind.sampling == TrackSampling::Held) {
            copy(prev);
            s.first = keys.frames[prev];
            s.last = keys.frames[next] - 1;
            return;
        }
        s.mode = Mode::Between;
        s.first = keys.frames[prev] + 1;  // below the frame, so below the highest int
        s.last = keys.frames[next] - 1;
        s.from = keys.frames[prev];
        s.span = static_cast<double>(std::int64_t{keys.frames[next]} - keys.frames[prev]);
        s.linear = keys.linear[prev] != 0;
        // Only a curved segment reads its key's curves.
        s.earlier = s.linear ? nullptr : &source.find(keys.frames[prev])->second;
        for (std::size_t c = 0; c < components; ++c) {
            s.a[c] = keys.numbers[prev * components + c];
            s.b[c] = keys.numbers[next * components + c];
        }
        // Components past the curved ones hold the earlier key's value: a
        // segment from it to itself.
        if (kind.curvedComponents > 0)
            for (std::size_t c = static_cast<std::size_t>(kind.curvedComponents); c < components; ++c) s.b[c] = s.a[c];
    }
}

// The track's numbers at `frame` into `out`, as sampleTrack gives them;
// false where it leaves the setup value.
// The progress of a frame through a segment: tracks keyed on the same frames
// (the usual case) share one division.
struct Progress {
    int from = 0;
    double span = 0;
    double t = 0;

    double at(int frame, int segmentFrom, double segmentSpan) {
        if (segmentFrom != from || segmentSpan != span) {
            from = segmentFrom;
            span = segmentSpan;
            t = static_cast<double>(std::int64_t{frame} - from) / span;
        }
        return t;
    }
};

bool sampleStretch(PoseCache::Stretch& s, const TrackKindInfo& kind, const TrackKeys& source,
                   const PoseCache::FlatKeys& keys, int frame,
                   std::array<double, kMaxKeyNumbers>& out, Progress& progress) {
    using Mode = PoseCache::Stretch::Mode;
    if (frame < s.first || frame > s.last) locate(s, kind, source, keys, frame);
    const int components = kind.components;
    switch (s.mode) {
        case Mode::Setup: return false;
        case Mode::Constant:
            for (int i = 0; i < components; ++i) out[static_cast<std::size_t>(i)] = s.a[static_cast<std::size_t>(i)];
            return true;
        case Mode::Between: break;
    }
    const double t = progress.at(frame, s.from, s.span);
    // Components mostly share one curve (a colour's channels, x and y): it
    // is eased once for them.
    const KeyCurve* easedCurve = nullptr;
    double eased = t;
    for (int i = 0; i < components; ++i) {
        const auto c = static_cast<std::size_t>(i);
        if (!s.linear && !(easedCurve && s.earlier->curves[c] == *easedCurve)) {
            easedCurve = &s.earlier->curves[c];
            eased = easedProgress(*easedCurve, t);
        }
        // lerp's arithmetic.
        out[c] = s.a[c] + (s.b[c] - s.a[c]) * eased;
    }
    return true;
}

}  // namespace

// The tracks' entries with their kinds and their bones' or slots' places,
// so that a frame walks one list.
void planTracks(PoseCache& c, const Pose& out, const Tracks& tracks) {
    // The only place of the track's bone or slot, kNone for none, or kMany.
    const auto place = [&](const TrackKindInfo& kind, TrackId id, const TrackKeys& keys) {
        std::size_t found = kNone;
        const auto count = [&](std::size_t i) { found = found == kNone ? i : kMany; };
        if (keys.empty()) return found;  // nothing to sample
        if (kind.target == TrackTarget::Mesh) return found;  // sampled for the slots showing the mesh
        if (kind.target == TrackTarget::Skeleton) return out.slots.empty() ? kNone : std::size_t{0};
        if (kind.target == TrackTarget::Bone) {
            forEachWithId(out.bones, c.boneFirst_, c.boneNext_, c.boneBase_, c.boneSparse_, id.target, count);
        } else if (kind.target == TrackTarget::Constraint) {
            for (std::size_t i = 0; i < out.constraints.size(); ++i)
                if (out.constraints[i].id == id.target) count(i);
        } else {
            forEachWithId(out.slots, c.slotFirst_, c.slotNext_, c.slotBase_, c.slotSparse_, id.target, count);
        }
        return found;
    };
    // The same tracks with some keys replaced, as an edit leaves them: only
    // those entries are laid out again, the others keep where they stand.
    if (c.planValid_ && c.planKeys_.size() == tracks.size()) {
        std::size_t i = 0;
        bool same = true;
        for (const auto& [id, keys] : tracks.entries()) {
            PoseCache::PlannedKeys& planned = c.planKeys_[i];
            if (planned.id != id) {
                same = false;
                break;
            }
            if (planned.keys != keys) {
                PoseCache::PlannedTrack& track = c.plan_[i];
                planned.keys = keys;
                if (sampledFlat(*track.kind))
                    planned.flat = std::make_shared<const PoseCache::FlatKeys>(flatten(*track.kind, *keys));
                track.stretch = {};
                track.place = place(*track.kind, id, *keys);
            }
            ++i;
        }
        if (same) {
            c.planStamp_ = tracks.stamp();
            c.planHasSequences_ = tracks.beginOf(TrackKind::SlotSequence) != tracks.endOf(TrackKind::SlotSequence);
            return;
        }
    }
    // The flat keys of tracks the last plan had are kept: an edit replaces
    // only the keys of the tracks it touches.
    std::vector<PoseCache::PlannedKeys> previous = std::move(c.planKeys_);
    std::size_t before = 0;
    c.plan_.clear();
    c.plan_.reserve(tracks.size());
    c.planKeys_.clear();
    c.planKeys_.reserve(tracks.size());
    c.cursors_.resize(tracks.size());
    const TrackKindInfo* kind = nullptr;
    for (const auto& [id, keys] : tracks.entries()) {
        if (!kind || kind->kind != id.kind) kind = &trackKind(id.kind);
        PoseCache::PlannedTrack track;
        track.kind = kind;
        std::shared_ptr<const PoseCache::FlatKeys> flat;
        if (sampledFlat(*kind)) {
            while (before < previous.size() && previous[before].id < id) ++before;
            if (before < previous.size() && previous[before].id == id && previous[before].keys == keys) {
                flat = previous[before].flat;
            } else {
                flat = std::make_shared<const PoseCache::FlatKeys>(flatten(*kind, *keys));
            }
        }
        c.planKeys_.push_back({keys, id, std::move(flat)});
        track.place = place(*kind, id, *keys);
        c.plan_.push_back(std::move(track));
    }
    c.planStamp_ = tracks.stamp();
    c.planValid_ = true;
    c.planHasSequences_ = tracks.beginOf(TrackKind::SlotSequence) != tracks.endOf(TrackKind::SlotSequence);
}

const Bone* Pose::findBone(BoneId id) const {
    const auto it = std::find_if(bones.begin(), bones.end(), [id](const Bone& b) { return b.id == id; });
    return it == bones.end() ? nullptr : &*it;
}

const Slot* Pose::findSlot(SlotId id) const {
    const auto it = std::find_if(slots.begin(), slots.end(), [id](const Slot& s) { return s.id == id; });
    return it == slots.end() ? nullptr : &*it;
}

WorldMatrix worldMatrix(const Bone& bone) {
    AxisTurn turn{std::numeric_limits<double>::quiet_NaN(), 0, 0};
    return keptWorldMatrix(bone, turn);
}

void computePose(const std::vector<Bone>& bones, const std::vector<Slot>& slots, const Tracks* tracks, int frame,
                 Pose& out, PoseCache* cache, const std::vector<IkConstraint>* constraints) {
    PoseCache local;
    PoseCache& c = cache ? *cache : local;
    const bool sameShape = c.placesValid_;
    // Whether any bone may need the arithmetic for every mode: one in a
    // runtime mode or sheared in the setup, or a shear track to apply.
    bool beyond = startFromSetup(bones, slots, out, sameShape);
    // The constraints are few: their values are copied whole.
    if (constraints) {
        out.constraints = *constraints;
    } else {
        out.constraints.clear();
    }
    if (!c.placesValid_) {
        c.anyRuntimeMode_ = std::any_of(bones.begin(), bones.end(),
                                        [](const Bone& b) { return b.inherit != Inherit::Rigwell; });
        indexById(out.bones, c.boneFirst_, c.boneNext_, c.boneBase_, c.boneSparse_);
        indexById(out.slots, c.slotFirst_, c.slotNext_, c.slotBase_, c.slotSparse_);
        findParents(out.bones, c.parentPlace_, c.parentsFirst_, [&](BoneId id) {
            std::size_t first = kNone;
            forEachWithId(out.bones, c.boneFirst_, c.boneNext_, c.boneBase_, c.boneSparse_, id,
                          [&](std::size_t i) { first = std::min(first, i); });
            return first;
        });
        orderSlots(out);
        c.drawOrder_ = out.drawOrder;
        c.placesValid_ = true;
    }
    // Each slot's place in the setup order; draw-order keys move them.
    if (!out.slots.empty()) numberDrawOrder(c.drawOrder_, out.slots);
    if (tracks && !tracks->empty()) {
        if (!c.planValid_ || c.planStamp_ != tracks->stamp()) planTracks(c, out, *tracks);
        beyond = beyond || tracks->beginOf(TrackKind::BoneShear) != tracks->endOf(TrackKind::BoneShear);
        PoseTargets targets{out.bones, out.slots, &out.constraints};
        // Numbers are sampled into one value kept for every track.
        KeyValue numbers;
        // Named values too, kept out of the walk: a value made and dropped
        // for every track costs the tracks of numbers their speed.
        std::optional<KeyValue> named;
        Progress progress;  // span 0 matches no segment
        for (std::size_t t = 0; t < c.plan_.size(); ++t) {
            PoseCache::PlannedTrack& track = c.plan_[t];
            if (track.place == kNone) continue;
            const TrackKindInfo& kind = *track.kind;
            const auto applyValue = [&](const KeyValue& value) {
                if (track.place != kMany) {
                    kind.apply(targets, track.place, value);
                    return;
                }
                const auto apply = [&](std::size_t i) { kind.apply(targets, i, value); };
                if (kind.target == TrackTarget::Bone) {
                    forEachWithId(out.bones, c.boneFirst_, c.boneNext_, c.boneBase_, c.boneSparse_,
                                  c.planKeys_[t].id.target, apply);
                } else if (kind.target == TrackTarget::Constraint) {
                    for (std::size_t i = 0; i < out.constraints.size(); ++i)
                        if (out.constraints[i].id == c.planKeys_[t].id.target) apply(i);
                } else {
                    forEachWithId(out.slots, c.slotFirst_, c.slotNext_, c.slotBase_, c.slotSparse_,
                                  c.planKeys_[t].id.target, apply);
                }
            };
            // The sampled value of a cursor lives only in its own branch: a
            // value made for every track would be cleared for every track.
            if (!sampledFlat(kind)) {
                if (const std::optional<KeyValue> sampled = c.cursors_[t].sample(kind, c.planKeys_[t].keys, frame))
                    applyValue(*sampled);
                continue;
            }
            if (!sampleStretch(track.stretch, kind, *c.planKeys_[t].keys, *c.planKeys_[t].flat, frame, numbers.numbers,
                               progress))
                continue;
            applyValue(numbers);
        }
    }
    beyond = beyond || c.anyRuntimeMode_;
    const std::size_t count = out.bones.size();
    out.world.resize(count);
    if (!out.constraints.empty()) {
        // The runtime's order around the constraints (model/IkSolve.h).
        if (!c.ik_) c.ik_ = std::make_shared<IkWork>();
        IkWork& work = *c.ik_;
        if (!work.valid || !ikOrderFits(work.order, out.constraints)) {
            work.order = ikUpdateOrder(out.bones, c.parentPlace_, out.constraints);
            work.valid = true;
        }
        placeWithConstraints(out, bones, c.parentPlace_, work);
        c.turnsValid_ = false;
    } else if (c.parentsFirst_) {
        // Every parent before its children: one walk places each bone from its
        // parent's final values, with the arithmetic of computeWorldTransforms
        // and worldMatrix, and turns each world rotation into its cosine and
        // sine once, for the bone's matrix and its children alike.
        if (!c.turnsValid_ || c.turnedBy_.size() != count) {
            c.cos_.assign(count, 1);
            c.sin_.assign(count, 0);
            c.turnedBy_.assign(count, 0);  // radians(0): cos 1, sin 0
            c.turnsValid_ = true;
        }
        if (beyond) c.similarScale_.resize(count);
        for (std::size_t i = 0; i < count; ++i) {
            Bone& bone = out.bones[i];
            const std::size_t p = c.parentPlace_[i];
            // A bone in a runtime mode or sheared, or one on the Rigwell rule
            // under such a parent, is placed by the arithmetic for every mode
            // (model/BoneWorld.h); the others below, as every bone once was.
            if (beyond) {
                const Bone* parent = p != kNone ? &out.bones[p] : nullptr;
                const bool parentBeyond = parent && placedBeyondRigwellRule(*parent);
                if (placedBeyondRigwellRule(bone) || parentBeyond) {
                    // A normal-mode bone of uniform scale under a parent whose
                    // matrix is a turn times a uniform scale, the usual case,
                    // in place.
                    if (parent && bone.inherit == Inherit::Normal && uniformUnsheared(bone)) {
                        const double k = parentBeyond ? c.similarScale_[p]
                                                      : (uniformUnsheared(*parent) ? parent->scaleX : 0.0);
                        if (k > 0) {
                            out.world[i] = placeUniformNormal(bone, *parent, c.cos_[p], c.sin_[p], k, c.turnedBy_[i],
                                                              c.cos_[i], c.sin_[i]);
                            c.similarScale_[i] = k * bone.scaleX;
                            continue;
                        }
                    }
                    Placing placing{AxisTurn{c.turnedBy_[i], c.cos_[i], c.sin_[i]}};
                    if (parent) {
                        // A parent placed below has a turn by _wrot times its
                        // own scale, uniform or not.
                        const Placing above =
                            parentBeyond ? Placing{AxisTurn{c.turnedBy_[p], c.cos_[p], c.sin_[p]},
                                                   c.similarScale_[p] > 0, c.similarScale_[p]}
                                         : Placing{AxisTurn{c.turnedBy_[p], c.cos_[p], c.sin_[p]},
                                                   uniformUnsheared(*parent), parent->scaleX};
                        out.world[i] = placeBone(bone, parent, out.world[p], above, placing);
                    } else if (!bone.parentId) {
                        out.world[i] = placeBone(bone, nullptr, WorldMatrix{}, placing, placing);
                    } else {
                        out.world[i] = keptWorldMatrix(bone, placing.turn);
                        placing.similar = uniformUnsheared(bone);
                        placing.scale = bone.scaleX;
                    }
                    c.similarScale_[i] = placing.similar ? placing.scale : 0;
                    c.turnedBy_[i] = placing.turn.radians;
                    c.cos_[i] = placing.turn.cos;
                    c.sin_[i] = placing.turn.sin;
                    continue;
                }
            }
            if (!bone.parentId) {
                bone._wx = bone.x;
                bone._wy = bone.y;
                bone._wrot = bone.rotation;
            } else if (p != kNone) {
                const Bone& parent = out.bones[p];
                const double cosP = c.cos_[p];
                const double sinP = c.sin_[p];
                const double ax = bone.x * parent.scaleX;
                const double ay = bone.y * parent.scaleY;
                bone._wx = parent._wx + ax * cosP - ay * sinP;
                bone._wy = parent._wy + ax * sinP + ay * cosP;
                bone._wrot = parent._wrot + bone.rotation;
            }  // a bone whose parent is missing keeps its values
            const double r = radians(bone._wrot);
            if (std::bit_cast<std::uint64_t>(r) != std::bit_cast<std::uint64_t>(c.turnedBy_[i])) {
                c.turnedBy_[i] = r;
                c.cos_[i] = std::cos(r);
                c.sin_[i] = std::sin(r);
            }
            const double cosR = c.cos_[i];
            const double sinR = c.sin_[i];
            out.world[i] = {cosR * bone.scaleX, -sinR * bone.scaleY, sinR * bone.scaleX, cosR * bone.scaleY,
                            bone._wx, bone._wy};
        }
    } else {
        computeWorldTransforms(out.bones, out.world);
    }
    out.drawOrder = c.drawOrder_;
    if (tracks && tracks->beginOf(TrackKind::DrawOrder) != tracks->endOf(TrackKind::DrawOrder))
        sortByDrawIndex(out.drawOrder, out.slots);
    // Sequence tracks, which the plan tells apart once per set of tracks.
    if (tracks && !tracks->empty() && c.planHasSequences_) {
        applySequenceTracks(*tracks, frame, out);
    } else if (out.sequencesSet) {
        static const Tracks none;
        applySequenceTracks(none, frame, out);
    }
}

Pose computePose(const std::vector<Bone>& bones, const std::vector<Slot>& slots, const Tracks* tracks, int frame,
                 const std::vector<IkConstraint>* constraints) {
    Pose pose;
    computePose(bones, slots, tracks, frame, pose, nullptr, constraints);
    return pose;
}

std::array<Point, 4> regionCorners(const Attachment& a, const Bone& bone) {
    const double kx = a.scaleX * bone.scaleX;
    const double ky = a.scaleY * bone.scaleY;
    const double w = a.width * std::abs(kx) * 0.5;
    const double h = a.height * std::abs(ky) * 0.5;
    const double r = radians(bone._wrot + a.rotation);
    const double cosR = std::cos(r);
    const double sinR = std::sin(r);
    // The image's frame: turned by the bone's and the attachment's rotation,
    // mirrored where the combined scale is negative.
    const double mx = kx < 0 ? -1 : 1;
    const double my = ky < 0 ? -1 : 1;
    const auto place = [&](double u, double v) {
        const double px = u * mx;
        const double py = v * my;
        return Point{bone._wx + cosR * px - sinR * py, bone._wy + sinR * px + cosR * py};
    };
    const double left = a.x - w / 2;
    const double top = a.y - h / 2;
    return {place(left, top), place(left + w, top), place(left + w, top + h), place(left, top + h)};
}

}  // namespace rigwell
