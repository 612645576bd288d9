#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "model/Bone.h"
#include "model/CameraStore.h"
#include "model/Pose.h"
#include "model/Slot.h"

namespace rigwell {

struct Stores;

// The viewport's pointer tools, free of any widget: the view turns its
// pointer events into these calls. Points are surface pixels.
class ViewportGestures {
public:
    enum class Button { Primary, Right };

    explicit ViewportGestures(Stores& stores);

    void press(Button button, Point at);
    void move(Point at);
    void release();
    // `amount` > 0 scrolls towards the user and zooms out.
    void wheel(double amount);

    std::optional<BoneId> hoveredBone() const { return hovered_; }
    bool isPanning() const { return panning_; }
    bool isDraggingBone() const { return boneDrag_.has_value(); }
    bool isDraggingAttachment() const { return attachmentDrag_.has_value(); }
    bool isDrawingBone() const { return newBone_.has_value(); }

    // The size of the surface the points are on; the camera centres its view in it.
    void setSurface(SurfaceSize surface) { surface_ = surface; }
    SurfaceSize surface() const { return surface_; }

    // Called when the hovered bone changes, which is a redraw input.
    void setHoverChanged(std::function<void()> callback) { hoverChanged_ = std::move(callback); }

private:
    struct StartRecord {
        double x, y, rotation, scaleX, scaleY, wx, wy;
        std::optional<BoneId> parentId;
    };
    struct BoneDrag {
        double startWorldX, startWorldY, sx, sy;
        BoneId anchorBoneId;
        std::map<BoneId, StartRecord> bones;
        bool ikTarget = false;  // an IK target, which the bone tool drags too
    };
    struct AttachmentDrag {
        SlotId slotId;
        std::string attachmentName;
        double initialX, initialY, startSx, startSy;
        WorldMatrix toOffset;  // a move in the world -> the offset's move
    };

    Point worldToScreen(double wx, double wy) const;
    Point screenToWorld(Point at) const;
    void createBone(Point at, Point world, std::optional<BoneId> hit);
    void stretchNewBone(Point at);
    void dragBones(Point at);
    void moveBones(Point at, const std::vector<BoneId>& members);
    void turnBones(Point at, const Bone& anchor, const std::vector<BoneId>& members);
    void scaleBones(Point at, const Bone& anchor, const std::vector<BoneId>& members);
    void dragAttachment(Point at);
    void setHovered(std::optional<BoneId> id);

    Stores& stores_;
    SurfaceSize surface_;
    std::optional<BoneId> hovered_;
    // Numbers the drags, so that each press..release is one undo step.
    std::int64_t dragSerial_ = 0;
    bool panning_ = false;
    Point lastPan_;
    std::optional<AttachmentDrag> attachmentDrag_;
    std::optional<BoneDrag> boneDrag_;
    // The bone the bone tool's press created, drawn out while the button is held.
    struct NewBone {
        BoneId id;
        Point pressScreen, pressWorld;
        double parentRotation;  // the parent's world rotation at the press, 0 for a root
        bool drawn = false;     // moved far enough to be a drag, not a click
    };
    std::optional<NewBone> newBone_;
    std::function<void()> hoverChanged_;
};

}  // namespace rigwell
