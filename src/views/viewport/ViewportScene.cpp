#include "views/viewport/ViewportScene.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_set>

#include <QPainter>
#include <QSizeF>
#include <QTransform>

#include "model/SkinLookup.h"
#include "model/Stores.h"
#include "render/BoneIndicator.h"
#include "render/CoverImage.h"
#include "render/Grid.h"
#include "views/viewport/ViewportTargets.h"

namespace rigwell {

namespace {
constexpr double kBackgroundOpacity = 0.3;
}  // namespace

ViewportSceneBase prepareViewportSceneBase(const Stores& stores, SurfaceSize surface, qreal devicePixelRatio,
                                           const QImage* background, const ImageReadyCallback& onImageReady) {
    const WorldToScreen toScreen = [&stores, surface](double wx, double wy) {
        return stores.camera.worldToScreen(wx, wy, surface);
    };
    // The transforms a painter on the surface starts with.
    const QTransform world;
    const QTransform device = QTransform::fromScale(devicePixelRatio, devicePixelRatio);
    const double zoom = stores.camera.state().zoom;
    // The pose shown: each bone and slot as the current frame poses it in
    // animate mode, the setup pose in setup mode.
    const Pose& pose = stores.pose.pose();
    ViewportSceneBase scene{surface, background, {}};
    scene.pictures = placeSlotAttachments(world, device, pose.slots, stores.slots.state().attachments, pose.bones,
                                          pose.world, toScreen, zoom, onImageReady);
    return scene;
}

// Paints from back to front, so the order of the calls is the stacking order. The grid and cross
// read the camera now, while the pictures were placed with the camera as it was at preparation; a
// camera move in between calls for a newly prepared scene.
void drawViewportSceneBase(QPainter& painter, const Stores& stores, const ViewportSceneBase& scene,
                           const std::function<void(QPainter&, const WorldToScreen&)>& underPose) {
    const CameraFields& camera = stores.camera.state();
    const SurfaceSize surface = scene.surface;
    const WorldToScreen toScreen = [&stores, surface](double wx, double wy) {
        return stores.camera.worldToScreen(wx, wy, surface);
    };

    if (scene.background)
        drawCoverImage(painter, *scene.background, QSizeF(surface.width, surface.height), kBackgroundOpacity);
    drawGrid(painter, camera.x, camera.y, camera.zoom, surface.width, surface.height);
    drawOriginCross(painter, toScreen);
    // Calling an empty std::function throws, so the default argument has to be tested for. The
    // callback gets the same mapping as the grid, which keeps what it draws aligned.
    if (underPose) underPose(painter, toScreen);
    drawPlacedPictures(painter, scene.pictures);
}

void drawViewportOverlay(QPainter& painter, const Stores& stores, SurfaceSize surface,
                         std::optional<BoneId> hoveredBone) {
    const CameraFields& camera = stores.camera.state();
    const WorldToScreen toScreen = [&stores, surface](double wx, double wy) {
        return stores.camera.worldToScreen(wx, wy, surface);
    };
    const auto& bones = stores.pose.bones();

    const EditorFields& editor = stores.editor.state();
    if (editor.attachmentDragEnabled && editor.selectedBoneId) {
        if (const auto target = findDraggableAttachment(stores))
            drawAttachmentOutline(painter, *target->attachment, *target->bone, target->world, toScreen, camera.zoom);
    }

    if (!editor.showBoneIndicators) return;
    const auto& skins = stores.skeleton.state().skins;
    const auto& animation = stores.animation.state();
    const bool animating = editor.mode == EditorMode::Animate;
    const std::unordered_set<BoneId> selected(editor.selectedBoneIds.begin(), editor.selectedBoneIds.end());
    // Markers far off the surface are skipped before any drawing: a large rig mostly out of view costs only the
    // bones in view.
    const bool rotating = editor.tool == Tool::Rotate;
    const std::vector<WorldMatrix>& world = stores.pose.pose().world;
    Bone turned;
    for (std::size_t i = 0; i < bones.size(); ++i) {
        const Bone& bone = bones[i];
        const bool isSelected = selected.contains(bone.id);
        const bool isHovered = hoveredBone == bone.id;
        const Point at = toScreen(bone._wx, bone._wy);
        if (!boneIndicatorReaches(at.x, at.y, surface.width, surface.height, bone.name, isSelected || isHovered,
                                  rotating && isSelected)) {
            continue;
        }
        const bool keyed = animating && !boneKeysAt(stores.animation, bone.id, animation.frame).empty();
        // A bone in one of the runtime's modes points where its matrix takes
        // its x axis, towards its tip, which its shear and a mirroring turn
        // away from its world rotation: the rotate arc follows that.
        const Bone* shown = &bone;
        if (rotating && isSelected && bone.inherit != Inherit::Rigwell && i < world.size() &&
            (world[i].a != 0 || world[i].c != 0)) {
            turned = bone;
            turned._wrot = std::atan2(world[i].c, world[i].a) * 180 / std::numbers::pi;
            shown = &turned;
        }
        drawBoneIndicator(painter, *shown, findSkin(skins, bone.skinId), isSelected, isHovered, editor.tool,
                          editor.mode, keyed, toScreen);
    }
}

}  // namespace rigwell
