#include "views/viewport/ViewportGestures.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_set>
#include <utility>
#include <vector>

#include "model/BoneEditing.h"
#include "model/ParentSpace.h"
#include "model/PoseMath.h"
#include "model/SlotEditing.h"
#include "model/WorldPlacement.h"
#include "model/Stores.h"
#include "views/viewport/ViewportTargets.h"

namespace rigwell {

namespace {

constexpr double kNewBoneLength = 50;
constexpr double kZoomIn = 1.1;
constexpr double kZoomOut = 0.9;

double degrees(double radians) { return radians * 180 / std::numbers::pi; }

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
            const auto toOffset = offsetPerWorldMove(attachment, *target->bone, target->world);
            if (toOffset && hitTestAttachment(at.x, at.y, attachment, *target->bone, target->world, toScreen,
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

    if (editor.tool == Tool::Bone) {
        createBone(world, hit);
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
    for (BoneId id : members) {
        if (const Bone* bone = stores_.pose.findBone(id)) {
            drag.bones.emplace(id, StartRecord{bone->x, bone->y, bone->rotation, bone->scaleX, bone->scaleY, bone->_wx,
                                               bone->_wy, bone->parentId});
        }
    }
    boneDrag_ = std::move(drag);
}

void ViewportGestures::createBone(Point world, std::optional<BoneId> hit) {
    Bone bone;
    bone.name = freeBoneName(stores_.skeleton.state().bones);
    const Bone* parent = hit ? stores_.pose.findBone(*hit) : nullptr;
    if (parent) {
        // On the parent's joint, turned back so that it points along world +x.
        bone.parentId = parent->id;
        bone.x = 0;
        bone.y = 0;
        bone.rotation = std::isfinite(parent->_wrot) ? -parent->_wrot : 0;
    } else {
        bone.x = world.x;
        bone.y = world.y;
        bone.rotation = 0;
    }
    bone.length = kNewBoneLength;
    bone.scaleX = 1;
    bone.scaleY = 1;
    bone.skinId = stores_.skeleton.state().activeSkinId;
    rigwell::createBone(stores_, std::move(bone));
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
            break;  // only when the tool changed mid-drag
    }
}

void ViewportGestures::moveBones(Point at, const std::vector<BoneId>& members) {
    const BoneDrag& drag = *boneDrag_;
    const Point world = screenToWorld(at);
    const double dx = world.x - drag.startWorldX;
    const double dy = world.y - drag.startWorldY;

    // Work on a copy so the whole step reaches the store as one change.
    std::vector<Bone> bones = stores_.pose.bones();
    computeWorldTransforms(bones);
    std::unordered_set<BoneId> moved;
    std::vector<std::pair<BoneId, BonePatch>> patches;

    for (BoneId id : members) {
        const auto record = drag.bones.find(id);
        if (record == drag.bones.end()) continue;
        const Bone* current = findFirst(bones, id);
        if (!current) continue;  // removed meanwhile
        if (!moved.empty() && hasMovedAncestor(bones, *current, moved)) computeWorldTransforms(bones);

        const StartRecord& start = record->second;
        double x = start.wx + dx;
        double y = start.wy + dy;
        if (start.parentId) {
            if (const Bone* parent = findFirst(bones, *start.parentId)) {
                const Point local = worldToParentLocal(*parent, x, y);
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
    std::vector<std::pair<BoneId, BonePatch>> patches;
    for (BoneId id : members) {
        const auto record = drag.bones.find(id);
        if (record == drag.bones.end()) continue;
        BonePatch patch;
        patch.rotation = record->second.rotation + delta;
        patches.emplace_back(id, std::move(patch));
    }
    if (!patches.empty()) rigwell::dragBones(stores_, dragSerial_, patches);
}

void ViewportGestures::scaleBones(Point at, const Bone& anchor, const std::vector<BoneId>& members) {
    const BoneDrag& drag = *boneDrag_;
    const Point c = worldToScreen(anchor._wx, anchor._wy);
    const double d1 = distance(c, at);
    const double d0 = distance(c, {drag.sx, drag.sy});
    if (!(d0 > 0)) return;  // pressed on the joint: no reference distance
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
}

void ViewportGestures::wheel(double amount) { stores_.camera.zoomBy(amount > 0 ? kZoomOut : kZoomIn); }

void ViewportGestures::setHovered(std::optional<BoneId> id) {
    if (id == hovered_) return;
    hovered_ = id;
    if (hoverChanged_) hoverChanged_();
}

}  // namespace rigwell
