#include "model/Pose.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <unordered_map>

#include "model/PoseMath.h"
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
void startFromSetup(const std::vector<Bone>& bones, const std::vector<Slot>& slots, Pose& out, bool sameShape) {
    if (!sameShape || out.bones.size() != bones.size()) {
        out.bones = bones;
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
        }
    }
    if (!sameShape || out.slots.size() != slots.size()) {
        out.slots = slots;
    } else {
        for (std::size_t i = 0; i < slots.size(); ++i) out.slots[i].attachmentName = slots[i].attachmentName;
    }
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
}

}  // namespace

const Bone* Pose::findBone(BoneId id) const {
    const auto it = std::find_if(bones.begin(), bones.end(), [id](const Bone& b) { return b.id == id; });
    return it == bones.end() ? nullptr : &*it;
}

const Slot* Pose::findSlot(SlotId id) const {
    const auto it = std::find_if(slots.begin(), slots.end(), [id](const Slot& s) { return s.id == id; });
    return it == slots.end() ? nullptr : &*it;
}

WorldMatrix worldMatrix(const Bone& bone) {
    const double r = radians(bone._wrot);
    const double cosR = std::cos(r);
    const double sinR = std::sin(r);
    return {cosR * bone.scaleX, -sinR * bone.scaleY, sinR * bone.scaleX, cosR * bone.scaleY, bone._wx, bone._wy};
}

void computePose(const std::vector<Bone>& bones, const std::vector<Slot>& slots, const Tracks* tracks, int frame,
                 Pose& out, PoseCache* cache) {
    PoseCache local;
    PoseCache& c = cache ? *cache : local;
    const bool sameShape = c.placesValid_;
    startFromSetup(bones, slots, out, sameShape);
    if (!c.placesValid_) {
        indexById(out.bones, c.boneFirst_, c.boneNext_, c.boneBase_, c.boneSparse_);
        indexById(out.slots, c.slotFirst_, c.slotNext_, c.slotBase_, c.slotSparse_);
        c.placesValid_ = true;
    }
    if (tracks && !tracks->empty()) {
        PoseTargets targets{out.bones, out.slots};
        c.cursors_.resize(tracks->size());
        std::size_t place = 0;
        for (const auto& [id, keys] : tracks->entries()) {
            TrackCursor& cursor = c.cursors_[place++];
            if (keys->empty()) continue;
            const TrackKindInfo& kind = trackKind(id.kind);
            const std::optional<KeyValue> value = cursor.sample(kind, keys, frame);
            if (!value) continue;
            const auto apply = [&](std::size_t i) { kind.apply(targets, i, *value); };
            if (kind.target == TrackTarget::Bone) {
                forEachWithId(out.bones, c.boneFirst_, c.boneNext_, c.boneBase_, c.boneSparse_, id.target, apply);
            } else {
                forEachWithId(out.slots, c.slotFirst_, c.slotNext_, c.slotBase_, c.slotSparse_, id.target, apply);
            }
        }
    }
    computeWorldTransforms(out.bones);
    out.world.resize(out.bones.size());
    for (std::size_t i = 0; i < out.bones.size(); ++i) out.world[i] = worldMatrix(out.bones[i]);
    orderSlots(out);
}

Pose computePose(const std::vector<Bone>& bones, const std::vector<Slot>& slots, const Tracks* tracks, int frame) {
    Pose pose;
    computePose(bones, slots, tracks, frame, pose);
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
