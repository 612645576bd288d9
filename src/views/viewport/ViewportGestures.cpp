#include "views/viewport/ViewportGestures.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_set>
#include <utility>
#include <vector>

#include "model/AttachmentKinds.h"
#include "model/BoneEditing.h"
#include "model/MeshPicking.h"
#include "model/ParentSpace.h"
#include "model/PoseMath.h"
#include "model/SlotEditing.h"
#include "model/WorldPlacement.h"
#include "model/Stores.h"
#include "views/viewport/ViewportScene.h"
#include "views/viewport/ViewportTargets.h"

namespace rigwell {

namespace {

constexpr double kNewBoneLength = 50;
// A press that moves less than this many pixels before the release is a click.
constexpr double kClickSlop = 4;
constexpr double kZoomIn = 1.1;
constexpr double kZoomOut = 0.9;

double degrees(double radians) { return radians * 180 / std::numbers::pi; }

// Should ids repeat, the first bone wins. The pointer leads into the vector and holds only until
// that is resized.
Bone* findFirst(std::vector<Bone>& bones, BoneId id) {
    for (Bone& bone : bones)
        if (bone.id == id) return &bone;
    return nullptr;
}

// Whether a bone already moved in this step sits above `bone`, so the world
// values its new local position is measured against have changed.
bool hasMovedAncestor(std::vector<Bone>& bones, const Bone& bone, const std::unordered_set<BoneId>& moved) {
    std::optional<BoneId> next = bone.parentId;
    // A parent cycle must not hang us: a chain is never longer than the list.
    for (std::size_t steps = 0; next && steps < bones.size(); ++steps) {
        if (moved.contains(*next)) return true;
        const Bone* parent = findFirst(bones, *next);
        if (!parent) return false;
        next = parent->parentId;
    }
    return false;
}

// Every updateBone of the step applied to our copy, so the next bone of the
// step sees it, as it would between separate store calls.
void applyToCopy(std::vector<Bone>& bones, BoneId id, const BonePatch& patch) {
    // Only the local position changes; world fields stay stale until computeWorldTransforms runs
    // again.
    for (Bone& bone : bones) {
        if (bone.id != id) continue;
        if (patch.x) bone.x = *patch.x;
        if (patch.y) bone.y = *patch.y;
    }
}

}  // namespace

ViewportGestures::ViewportGestures(Stores& stores) : stores_(stores) {}

Point ViewportGestures::worldToScreen(double wx, double wy) const {
    return stores_.camera.worldToScreen(wx, wy, surface_);
}

Point ViewportGestures::screenToWorld(Point at) const { return stores_.camera.screenToWorld(at.x, at.y, surface_); }

void ViewportGestures::press(Button button, Point at) {
    if (button == Button::Right) {
        panning_ = true;
        lastPan_ = at;
        return;
    }
    const WorldToScreen toScreen = [this](double wx, double wy) { return worldToScreen(wx, wy); };
    const Point world = screenToWorld(at);
    const auto& bones = stores_.pose.bones();
    std::optional<BoneId> hit;
    if (const auto index = hitTestBone(at, bones, stores_.pose.pose().world, toScreen)) hit = bones[*index].id;

    // The attachment grab wins over every tool.
    const EditorFields& editor = stores_.editor.state();
    if (editor.attachmentDragEnabled && editor.selectedBoneId) {
        if (const auto target = findDraggableAttachment(stores_)) {
            const Attachment& attachment = *target->attachment;
            // A slot that shows nothing (alpha 0) is not there to grab.
            const Slot* shown = stores_.pose.findSlot(target->slot->id);
            const bool visible = !shown || colorByte(shown->tint.a) > 0;
            // A mesh's vertices place it; its offset does nothing to drag.
            const bool offsetPlaced = kindOf(attachment) == AttachmentKind::Region;
            const auto toOffset = offsetPerWorldMove(attachment, *target->bone, target->world);
            if (visible && offsetPlaced && toOffset &&
                hitTestAttachment(at.x, at.y, attachment, *target->bone, target->world, toScreen,
                                  stores_.camera.state().zoom)) {
                AttachmentDrag drag{target->slot->id, attachment.name, attachment.x, attachment.y, at.x, at.y,
                                    *toOffset};
                // The whole drag is one step: its moves share one edit key.
                ++dragSerial_;
                attachmentDrag_ = std::move(drag);
                return;
            }
        }
    }

    // Off every bone, a press on a mesh picks the bone of its slot, as if
    // that bone were pressed: a weighted mesh may lie far from it.
    if (!hit && editor.tool != Tool::Bone) {
        if (const auto slotId = meshSlotAt(at, stores_.pose.pose(), shownAttachments(stores_), toScreen)) {
            if (const Slot* slot = stores_.pose.findSlot(*slotId); slot && stores_.pose.findBone(slot->boneId))
                hit = slot->boneId;
        }
    }

    // The bone tool drags an IK target, as the pose and move tools do, so the
    // chain can be tried while it is built; elsewhere it makes a bone.
    const auto& constraints = stores_.skeleton.state().ikConstraints;
    const bool ikTarget = hit && std::any_of(constraints.begin(), constraints.end(),
                                             [&](const IkConstraint& c) { return c.target == *hit; });
    if (editor.tool == Tool::Bone && !ikTarget) {
        createBone(at, world, hit);
        return;
    }

    std::optional<BoneId> target = hit;
    if (!target && editor.tool != Tool::Pose && editor.selectedBoneId && stores_.pose.findBone(*editor.selectedBoneId))
        target = editor.selectedBoneId;
    if (!target) {
        stores_.editor.selectBone(std::nullopt);
        return;
    }
    ++dragSerial_;  // the drag's moves and its release are one step
    // A pressed bone outside the selection becomes the selection and is
    // dragged at once; one inside it drags the whole selection.
    if (hit) {
        const std::vector<BoneId>& selected = stores_.editor.state().selectedBoneIds;
        if (std::find(selected.begin(), selected.end(), *hit) == selected.end()) stores_.editor.selectBone(hit);
    }
    const std::vector<BoneId> members = topLevelSelection(stores_.editor.state(), stores_.pose.bones());

    BoneDrag drag{world.x, world.y, at.x, at.y, *target, {}};
    drag.ikTarget = ikTarget;
    for (BoneId id : members) {
        if (const Bone* bone = stores_.pose.findBone(id)) {
            drag.bones.emplace(id, StartRecord{bone->x, bone->y, bone->rotation, bone->scaleX, bone->scaleY, bone->_wx,
                                               bone->_wy, bone->parentId});
        }
    }
    boneDrag_ = std::move(drag);
}

void ViewportGestures::createBone(Point at, Point world, std::optional<BoneId> hit) {
    Bone bone;
    bone.name = freeBoneName(stores_.skeleton.state().bones);
    const Bone* parent = hit ? stores_.pose.findBone(*hit) : nullptr;
    double parentRotation = 0;
    bone.x = world.x;
    bone.y = world.y;
    if (parent) {
        // Where the press was, in the parent's frame, turned back so that it
        // points along world +x until it is drawn out.
        bone.parentId = parent->id;
        parentRotation = std::isfinite(parent->_wrot) ? parent->_wrot : 0;
        const Point local = worldToParentLocal(*parent, world.x, world.y);
        // A parent scaled to nothing has no inverse: its joint then.
        bone.x = std::isfinite(local.x) ? local.x : 0;
        bone.y = std::isfinite(local.y) ? local.y : 0;
    }
    bone.rotation = -parentRotation;
    bone.length = kNewBoneLength;
    bone.scaleX = 1;
    bone.scaleY = 1;
    bone.skinId = stores_.skeleton.state().activeSkinId;
    ++dragSerial_;
    const Bone created = rigwell::createBone(stores_, std::move(bone), dragSerial_);
    newBone_ = NewBone{created.id, at, world, parentRotation};
}

void ViewportGestures::stretchNewBone(Point at) {
    NewBone& drawing = *newBone_;
    if (!drawing.drawn && distance(at, drawing.pressScreen) < kClickSlop) return;
    drawing.drawn = true;
    const Point world = screenToWorld(at);
    const double dx = world.x - drawing.pressWorld.x;
    const double dy = world.y - drawing.pressWorld.y;
    const double length = std::hypot(dx, dy);
    if (!std::isfinite(length)) return;
    // Back over the press point: no direction to take, the turn stays.
    const Bone* now = stores_.skeleton.findBone(drawing.id);
    if (!now) return;
    const double rotation = length > 0 ? degrees(std::atan2(dy, dx)) - drawing.parentRotation : now->rotation;
    rigwell::stretchNewBone(stores_, dragSerial_, drawing.id, length, rotation);
}

void ViewportGestures::move(Point at) {
    if (panning_) {
        stores_.camera.pan(at.x - lastPan_.x, at.y - lastPan_.y);
        lastPan_ = at;
        return;
    }
    if (attachmentDrag_) {
        dragAttachment(at);
        return;
    }
    if (newBone_) {
        stretchNewBone(at);
        return;
    }
    if (boneDrag_) {
        dragBones(at);
        return;
    }
    const WorldToScreen toScreen = [this](double wx, double wy) { return worldToScreen(wx, wy); };
    const auto& bones = stores_.pose.bones();
    const auto index = hitTestBone(at, bones, stores_.pose.pose().world, toScreen);
    setHovered(index ? std::optional<BoneId>(bones[*index].id) : std::nullopt);
}

void ViewportGestures::dragAttachment(Point at) {
    const AttachmentDrag& drag = *attachmentDrag_;
    const double zoom = stores_.camera.state().zoom;
    const double dx = at.x - drag.startSx;
    const double dy = at.y - drag.startSy;
    const WorldMatrix& m = drag.toOffset;
    const double lx = (m.a * dx + m.b * dy) / zoom;
    const double ly = (m.c * dx + m.d * dy) / zoom;
    if (!std::isfinite(lx) || !std::isfinite(ly)) return;
    rigwell::dragAttachment(stores_, dragSerial_, drag.slotId, drag.attachmentName, drag.initialX + lx,
                            drag.initialY + ly);
}

void ViewportGestures::dragBones(Point at) {
    const std::vector<BoneId> members = topLevelSelection(stores_.editor.state(), stores_.pose.bones());
    const Bone* anchor = stores_.pose.findBone(boneDrag_->anchorBoneId);
    if (!anchor || members.empty()) return;
    switch (stores_.editor.state().tool) {
        case Tool::Move:
        case Tool::Pose:
            moveBones(at, members);
            break;
        case Tool::Rotate:
            turnBones(at, *anchor, members);
            break;
        case Tool::Scale:
            scaleBones(at, *anchor, members);
            break;
        case Tool::Bone:
            // An IK target pressed with the bone tool.
            if (boneDrag_->ikTarget) moveBones(at, members);
            break;
    }
}

void ViewportGestures::moveBones(Point at, const std::vector<BoneId>& members) {
    const BoneDrag& drag = *boneDrag_;
    const Point world = screenToWorld(at);
    const double dx = world.x - drag.startWorldX;
    const double dy = world.y - drag.startWorldY;

    // Work on a copy so the whole step reaches the store as one change.
    std::vector<Bone> bones = stores_.pose.bones();
    std::vector<WorldMatrix> placed;
    computeWorldTransforms(bones, placed);
    std::unordered_set<BoneId> moved;
    std::vector<std::pair<BoneId, BonePatch>> patches;

    for (BoneId id : members) {
        const auto record = drag.bones.find(id);
        if (record == drag.bones.end()) continue;
        const Bone* current = findFirst(bones, id);
        if (!current) continue;  // removed meanwhile
        if (!moved.empty() && hasMovedAncestor(bones, *current, moved)) computeWorldTransforms(bones, placed);

        const StartRecord& start = record->second;
        double x = start.wx + dx;
        double y = start.wy + dy;
        if (start.parentId) {
            if (const Bone* parent = findFirst(bones, *start.parentId)) {
                const auto index = static_cast<std::size_t>(parent - bones.data());
                const Point local = worldToParentSpace(*current, *parent, placed[index], x, y);
                x = local.x;
                y = local.y;
            }
        }
        // A zero (or broken) parent scale has no inverse: keep that axis as it is.
        BonePatch patch;
        if (std::isfinite(x)) patch.x = x;
        if (std::isfinite(y)) patch.y = y;
        if (!patch.x && !patch.y) continue;
        applyToCopy(bones, id, patch);
        moved.insert(id);
        patches.emplace_back(id, std::move(patch));
    }
    if (!patches.empty()) rigwell::dragBones(stores_, dragSerial_, patches);
}

void ViewportGestures::turnBones(Point at, const Bone& anchor, const std::vector<BoneId>& members) {
    const BoneDrag& drag = *boneDrag_;
    const Point c = worldToScreen(anchor._wx, anchor._wy);
    // Not wrapped: crossing the ray to the left of the joint jumps by 360.
    const double delta = degrees(std::atan2(at.y - c.y, at.x - c.x) - std::atan2(drag.sy - c.y, drag.sx - c.x));
    if (!std::isfinite(delta)) return;
    // A bone in one of the runtime's modes under a parent: its world x axis
    // turns by the pointer's turn, its rotation is whatever does that under
    // the parent's whole matrix (uneven or negative scale, shear).
    std::vector<Bone> bones;
    std::vector<WorldMatrix> world;
    std::vector<std::pair<BoneId, BonePatch>> patches;
    for (BoneId id : members) {
        const auto record = drag.bones.find(id);
        if (record == drag.bones.end()) continue;
        const StartRecord& start = record->second;
        BonePatch patch;
        patch.rotation = start.rotation + delta;
        const Bone* posed = stores_.pose.findBone(id);
        if (posed && posed->inherit != Inherit::Rigwell && start.parentId) {
            if (bones.empty()) {
                bones = stores_.pose.bones();
                computeWorldTransforms(bones, world);
            }
            if (const Bone* parent = findFirst(bones, *start.parentId)) {
                const WorldMatrix& above = world[static_cast<std::size_t>(parent - bones.data())];
                Bone begun = *posed;
                begun.rotation = start.rotation;
                const double aim = worldAxisAngle(placedWithRotation(begun, parent, above, start.rotation)) + delta;
                patch.rotation = rotationForWorldAngle(begun, parent, above, aim, start.rotation + delta);
            }
        }
        patches.emplace_back(id, std::move(patch));
    }
    if (!patches.empty()) rigwell::dragBones(stores_, dragSerial_, patches);
}

void ViewportGestures::scaleBones(Point at, const Bone& anchor, const std::vector<BoneId>& members) {
    const BoneDrag& drag = *boneDrag_;
    const Point c = worldToScreen(anchor._wx, anchor._wy);
    const double d1 = distance(c, at);
    const double d0 = distance(c, {drag.sx, drag.sy});
    // Written as a negation so that a distance that is not a number is turned away too.
    if (!(d0 > 0)) return;  // pressed on the joint: no reference distance
    // Pressed 50 pixels from the joint and now 75 away gives 1.5, which takes a starting scale of
    // 2 to 3 on either axis.
    const double factor = d1 / d0;
    if (!std::isfinite(factor)) return;
    std::vector<std::pair<BoneId, BonePatch>> patches;
    for (BoneId id : members) {
        const auto record = drag.bones.find(id);
        if (record == drag.bones.end()) continue;
        BonePatch patch;
        patch.scaleX = record->second.scaleX * factor;
        patch.scaleY = record->second.scaleY * factor;
        patches.emplace_back(id, std::move(patch));
    }
    if (!patches.empty()) rigwell::dragBones(stores_, dragSerial_, patches);
}

void ViewportGestures::release() {
    panning_ = false;
    if (boneDrag_) finishBoneDrag(stores_, dragSerial_);
    attachmentDrag_.reset();
    boneDrag_.reset();
    newBone_.reset();
}

// Only the sign of `amount` counts: a large turn reported in one event is still a single zoom
// step.
void ViewportGestures::wheel(double amount) { stores_.camera.zoomBy(amount > 0 ? kZoomOut : kZoomIn); }

void ViewportGestures::setHovered(std::optional<BoneId> id) {
    // Pointer moves come far more often than the hovered bone changes, so the callback, which
    // redraws the view, is kept for real changes.
    if (id == hovered_) return;
    hovered_ = id;
    if (hoverChanged_) hoverChanged_();
}

}  // namespace rigwell
