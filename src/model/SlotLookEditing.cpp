/*
 * Edits the colours, blend mode and draw order of slots, writing to the setup data or to keys
 * depending on the editor mode. An edit first compares the request with the current value and
 * returns false before any EditScope opens when they agree. For colours and draw order in animate
 * mode that value comes from the pose, and the result is keyed with insertKey; otherwise it goes
 * to the slot store. Moving a slot only works out a new list and leaves the comparison and the
 * write to setDrawOrder.
 */
#include "model/SlotLookEditing.h"

#include <algorithm>

#include "model/SlotDrawOrder.h"
#include "model/Stores.h"
#include "model/TrackKinds.h"

namespace rigwell {

namespace {

bool animating(const Stores& stores) { return stores.editor.state().mode == EditorMode::Animate; }

bool hasTrack(const Stores& stores, TrackKind kind, SlotId slot) {
    return stores.animation.state().tracks.find({kind, slot}) != nullptr;
}

// Keys the posed slot with `look` applied on the tracks that say it.
void keyLook(Stores& stores, SlotId id, const Slot& look, bool alphaChanged, bool colorChanged) {
    // Which tracks get a key depends on what changed. With only an SlotRgb track, an alpha change
    // keys SlotAlpha, and a colour change keys SlotRgb; a tint that changes both keys both.
    TrackKind kind = colorKindFor(stores, id);
    // A track of colour without alpha (or alpha alone) keys what it holds;
    // what it cannot hold goes to a track that can.
    if ((kind == TrackKind::SlotRgb || kind == TrackKind::SlotTwoColorRgb) && alphaChanged) {
        stores.animation.insertKey({TrackKind::SlotAlpha, id},
                                   Key{trackKind(TrackKind::SlotAlpha).valueOf(nullptr, &look)});
        // With alpha alone changed, the colour track gets no key that would pin its colour at this
        // frame.
        if (!colorChanged) return;
    }
    // An alpha track cannot hold a colour, so the key moves to a kind that holds both, and no
    // separate alpha key is made.
    if (kind == TrackKind::SlotAlpha && colorChanged) kind = look.dark ? TrackKind::SlotTwoColor : TrackKind::SlotColor;
    stores.animation.insertKey({kind, id}, Key{trackKind(kind).valueOf(nullptr, &look)});
}

bool sameOrder(const std::vector<SlotId>& ids, const std::vector<double>& other) {
    // The sizes are compared first because std::equal reads as many entries of the second list as
    // the first one has.
    return ids.size() == other.size() && std::equal(ids.begin(), ids.end(), other.begin(),
                                                    [](SlotId a, double b) { return a == static_cast<SlotId>(b); });
}

}  // namespace

TrackKind colorKindFor(const Stores& stores, SlotId slot) {
    // The order is the preference. SlotAlpha comes last, so a slot with both SlotRgb and SlotAlpha
    // tracks yields SlotRgb, and keyLook sends alpha changes to the other track.
    for (const TrackKind kind : {TrackKind::SlotTwoColor, TrackKind::SlotTwoColorRgb, TrackKind::SlotColor,
                                 TrackKind::SlotRgb, TrackKind::SlotAlpha})
        if (hasTrack(stores, kind, slot)) return kind;
    // Without a track the setup slot decides, not the posed one; an id with no slot ends at
    // SlotColor.
    const Slot* setup = stores.slots.findSlot(slot);
    return setup && setup->dark ? TrackKind::SlotTwoColor : TrackKind::SlotColor;
}

bool editSlotTint(Stores& stores, SlotId id, const Rgba& tint) {
    const bool animate = animating(stores);
    const Slot* shown = animate ? stores.pose.findSlot(id) : stores.slots.findSlot(id);
    if (!shown || shown->tint == tint) return false;
    const EditScope edit(stores.history, "Slot Colour", EditKey{kSlotColorEdit, id, 0});
    if (animate) {
        // Starting from a copy of the posed slot, the key takes its other values, such as the dark
        // colour, as they stand at this frame.
        Slot look = *shown;
        const bool alphaChanged = look.tint.a != tint.a;
        const bool colorChanged = look.tint.r != tint.r || look.tint.g != tint.g || look.tint.b != tint.b;
        look.tint = tint;
        keyLook(stores, id, look, alphaChanged, colorChanged);
    } else {
        SlotPatch patch;
        patch.tint = tint;
        stores.slots.updateSlot(id, patch);
    }
    return true;
}

bool editSlotDark(Stores& stores, SlotId id, const std::optional<Rgba>& dark) {
    const bool animate = animating(stores);
    const Slot* shown = animate ? stores.pose.findSlot(id) : stores.slots.findSlot(id);
    if (!shown || shown->dark == dark || (animate && !dark)) return false;
    // The last number is 1 here and 0 for the tint, which keeps edits of the two colours from
    // sharing a key.
    const EditScope edit(stores.history, "Slot Dark Colour", EditKey{kSlotColorEdit, id, 1});
    if (animate) {
        Slot look = *shown;
        look.dark = dark;
        // colorKindFor is not used here because it may return a kind without a dark colour. The
        // key is made from the whole posed look, so it carries the light colour along with the new
        // dark one.
        const TrackKind kind =
            hasTrack(stores, TrackKind::SlotTwoColorRgb, id) ? TrackKind::SlotTwoColorRgb : TrackKind::SlotTwoColor;
        stores.animation.insertKey({kind, id}, Key{trackKind(kind).valueOf(nullptr, &look)});
    } else {
        SlotPatch patch;
        patch.dark = dark;
        stores.slots.updateSlot(id, patch);
    }
    return true;
}

bool editSlotBlend(Stores& stores, SlotId id, BlendMode blend) {
    const Slot* slot = stores.slots.findSlot(id);
    if (!slot || slot->blend == blend) return false;
    const EditScope edit(stores.history, "Slot Blend Mode");
    SlotPatch patch;
    patch.blend = blend;
    stores.slots.updateSlot(id, patch);
    return true;
}

std::vector<SlotId> shownDrawOrder(const Stores& stores) {
    const Pose& pose = stores.pose.pose();
    std::vector<SlotId> ids;
    // Draw-order ids travel as doubles, the form in which a key's number list holds them, and are
    // turned back into slot ids here.
    for (const double id : drawOrderIds(pose.drawOrder, pose.slots)) ids.push_back(static_cast<SlotId>(id));
    return ids;
}

bool moveSlotInDrawOrder(Stores& stores, SlotId slot, int steps) {
    std::vector<SlotId> order = shownDrawOrder(stores);
    const auto at = std::find(order.begin(), order.end(), slot);
    if (at == order.end() || steps == 0) return false;
    const auto from = at - order.begin();
    // Moves past either end stop at it: in a list of four, place 2 moved by 5 gives 7, clamped to
    // 3. A slot already at that end leaves nothing to do.
    const auto to = std::clamp<std::ptrdiff_t>(from + steps, 0, static_cast<std::ptrdiff_t>(order.size()) - 1);
    if (to == from) return false;
    order.erase(order.begin() + from);
    // The target counts as the final place, so it needs no correction after the erase: moving a by
    // 2 in a, b, c, d leaves b, c, d, and inserting at 2 gives b, c, a, d.
    order.insert(order.begin() + to, slot);
    return setDrawOrder(stores, order);
}

bool setDrawOrder(Stores& stores, const std::vector<SlotId>& backToFront) {
    if (backToFront == shownDrawOrder(stores)) return false;
    if (animating(stores)) {
        const EditScope edit(stores.history, "Key Draw Order");
        Key key;
        auto list = std::make_shared<KeyMore>();
        list->numbers.assign(backToFront.begin(), backToFront.end());
        key.value.more = std::move(list);
        // The key holds the order of all the drawn slots, so its track is addressed with 0 rather
        // than with a slot's id.
        stores.animation.insertKey({TrackKind::DrawOrder, 0}, key);
        return true;
    }
    // The bones' order, to tell whether the new one is that rule.
    std::vector<Slot> ruled = stores.slots.state().slots;
    // With every index at -1 hasOwnDrawOrder is false, so the pose computed from this copy shows
    // the bones' order. The stored slots are not touched.
    for (Slot& slot : ruled) slot.drawIndex = -1;
    const Pose rule = computePose(stores.skeleton.state().bones, ruled, nullptr, 0);
    const EditScope edit(stores.history, "Draw Order");
    // An empty list stands for the bones' order. If that order is a, b, c, asking for a, b, c
    // passes the empty list, while b, a, c is passed as given.
    stores.slots.setDrawOrder(sameOrder(backToFront, drawOrderIds(rule.drawOrder, rule.slots)) ? std::vector<SlotId>{}
                                                                                               : backToFront);
    return true;
}

}  // namespace rigwell
