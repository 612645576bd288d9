/*
 * Creates, renames, deletes, reorders and sets the values of IK constraints in the shared stores.
 * An edit first checks its input and leaves early when it is refused or would change nothing; then
 * it opens an EditScope on the history and passes the change to the store. Setting values goes one
 * of two ways: into the constraint itself, or into a key on its track, built from the values shown
 * at that moment.
 */
#include "model/IkEditing.h"

#include <algorithm>
#include <cmath>

#include "model/Stores.h"
#include "model/TrackKinds.h"

namespace rigwell {

namespace {

bool nameTaken(const Stores& stores, const std::string& name, IkId except) {
    const auto& list = stores.skeleton.state().ikConstraints;
    return std::any_of(list.begin(), list.end(), [&](const IkConstraint& c) { return c.id != except && c.name == name; });
}

// Numbering starts at 2: with "arm IK" taken the result is "arm IK 2", then "arm IK 3".
std::string uniqueName(const Stores& stores, const std::string& base) {
    std::string name = base;
    for (int n = 2; nameTaken(stores, name, -1); ++n) name = base + " " + std::to_string(n);
    return name;
}

bool animating(const Stores& stores) { return stores.editor.state().mode == EditorMode::Animate; }

KeyValue keyOf(const IkConstraint& c) {
    KeyValue v;
    // The order here is the key's layout: mix, softness, bend, then compress and stretch packed as
    // flags. uniform has no place in it, so it cannot be keyed.
    v.numbers = {c.mix, c.softness, static_cast<double>(c.bend), static_cast<double>(ikFitFlags(c.compress, c.stretch))};
    return v;
}

}  // namespace

Result<IkId> createIkConstraint(Stores& stores, const std::vector<BoneId>& bones, BoneId target) {
    IkConstraint c;
    c.bones = bones;
    c.target = target;
    // The rules are checked first because the next lines take the chain's last bone and read its
    // name.
    if (auto broken = ikRuleBroken(c, stores.skeleton.state().bones)) return Result<IkId>::failure(*broken);
    const Bone* last = stores.skeleton.findBone(bones.back());
    c.name = uniqueName(stores, last->name + " IK");
    const EditScope edit(stores.history, "Create IK Constraint");
    return Result<IkId>::success(stores.skeleton.addIkConstraint(c).id);
}

Result<IkId> createIkConstraintFromSelection(Stores& stores) {
    const EditorFields& editor = stores.editor.state();
    std::vector<BoneId> selected = editor.selectedBoneIds;
    // The primary bone counts towards the two or three even if the list lacks it: list {4} with
    // primary 7 becomes {4, 7}, giving the chain {4} and the target 7.
    if (editor.selectedBoneId && std::find(selected.begin(), selected.end(), *editor.selectedBoneId) == selected.end())
        selected.push_back(*editor.selectedBoneId);
    if (!editor.selectedBoneId || selected.size() < 2 || selected.size() > 3)
        return Result<IkId>::failure(
            "select the bone to bend (or a parent and its child) and then the target bone, " +
            std::to_string(selected.size()) + " selected");
    const BoneId target = *editor.selectedBoneId;
    std::vector<BoneId> chain;
    for (const BoneId id : selected)
        if (id != target) chain.push_back(id);
    // A parent first, then its child.
    if (chain.size() == 2) {
        // Two bones that are not parent and child keep the order they were found in; the rule
        // check in createIkConstraint decides about them.
        const Bone* second = stores.skeleton.findBone(chain[0]);
        if (second && second->parentId == chain[1]) std::swap(chain[0], chain[1]);
    }
    return createIkConstraint(stores, chain, target);
}

Result<void> renameIkConstraint(Stores& stores, IkId id, const std::string& name) {
    const IkConstraint* found = stores.skeleton.findIkConstraint(id);
    if (!found) return Result<void>::failure("no IK constraint has the id " + std::to_string(id));
    if (name.empty()) return Result<void>::failure("an IK constraint needs a name");
    if (nameTaken(stores, name, id))
        return Result<void>::failure("another IK constraint is called \"" + name + "\"");
    // Keeping the name succeeds without an undo step. nameTaken was given this id, so the
    // constraint's own name did not count as a clash.
    if (found->name == name) return Result<void>::success();
    IkConstraint renamed = *found;
    renamed.name = name;
    const EditScope edit(stores.history, "Rename IK Constraint");
    stores.skeleton.replaceIkConstraint(renamed);
    return Result<void>::success();
}

void deleteIkConstraint(Stores& stores, IkId id) {
    if (!stores.skeleton.findIkConstraint(id)) return;
    const EditScope edit(stores.history, "Delete IK Constraint");
    // Its keys stay, as a deleted bone's do: an undo brings them back with it.
    stores.skeleton.removeIkConstraint(id);
}

void moveIkConstraint(Stores& stores, int from, int to) {
    const int count = static_cast<int>(stores.skeleton.state().ikConstraints.size());
    if (from < 0 || from >= count || to < 0 || to >= count || from == to) return;
    const EditScope edit(stores.history, "Reorder IK Constraints");
    stores.skeleton.moveIkConstraint(from, to);
}

IkConstraint shownIkConstraint(const Stores& stores, IkId id) {
    const IkConstraint* own = stores.skeleton.findIkConstraint(id);
    if (!own) return {};
    for (const IkConstraint& posed : stores.pose.pose().constraints)
        if (posed.id == id) return posed;
    return *own;
}

void setIkValues(Stores& stores, IkId id, const IkValues& values) {
    const IkConstraint* own = stores.skeleton.findIkConstraint(id);
    if (!own) return;
    // Numbers that are not finite are ignored rather than clamped, and a bend of 0 counts as 1.
    const auto apply = [&](IkConstraint& c, bool withUniform) {
        if (values.mix && std::isfinite(*values.mix)) c.mix = std::clamp(*values.mix, 0.0, 1.0);
        if (values.softness && std::isfinite(*values.softness)) c.softness = std::max(0.0, *values.softness);
        if (values.bend) c.bend = *values.bend < 0 ? -1 : 1;
        if (values.compress) c.compress = *values.compress;
        if (values.stretch) c.stretch = *values.stretch;
        if (withUniform && values.uniform) c.uniform = *values.uniform;
    };
    // One bit per field sent, so mix and softness together give 3. As part of the edit key it
    // keeps changes of different fields from merging.
    const int field = (values.mix ? 1 : 0) | (values.softness ? 2 : 0) | (values.bend ? 4 : 0) |
                      (values.compress ? 8 : 0) | (values.stretch ? 16 : 0) | (values.uniform ? 32 : 0);
    const EditKey key{kIkFieldEdit, id, field};
    // A change of uniform alone comes this way in animate mode too, as no key can hold it.
    if (!animating(stores) || (values.uniform && !values.mix && !values.softness && !values.bend && !values.compress &&
                               !values.stretch)) {
        IkConstraint changed = *own;
        apply(changed, true);
        if (changed == *own) return;
        const EditScope edit(stores.history, "Set IK Constraint", key);
        stores.skeleton.replaceIkConstraint(changed);
        return;
    }
    // A key holds the full set of values, so the shown ones are the start: with mix shown as 0.5,
    // setting softness to 10 keys both.
    IkConstraint shown = shownIkConstraint(stores, id);
    const KeyValue before = keyOf(shown);
    apply(shown, false);
    const KeyValue after = keyOf(shown);
    const int frame = stores.animation.state().frame;
    const TrackId track{TrackKind::IkConstraint, id};
    const TrackKeys* existing = stores.animation.state().tracks.find(track);
    const auto at = existing ? existing->find(frame) : TrackKeys::const_iterator{};
    // Unchanged values are dropped only where a key already stands on this frame; without one,
    // sending the same value still makes a key. existing is tested before at, which is a mere
    // placeholder when there is no track.
    if (before.numbers == after.numbers && existing && at != existing->end()) return;
    TrackKeys keys = existing ? *existing : TrackKeys{};
    Key& k = keys[frame];
    k.value = after;
    const EditScope edit(stores.history, "Key IK Constraint", key);
    stores.animation.replaceTracks({{track, std::move(keys)}});
}

}  // namespace rigwell
