#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "model/Bone.h"
#include "model/EditorState.h"
#include "model/Pose.h"
#include "model/PoseMath.h"
#include "render/OnionSkin.h"

class QPainter;

namespace rigwell {

struct Stores;

// The viewport's onion skin: the poses of the frames around the current one,
// drawn as tinted ghosts in animate mode while it is on. The poses are worked
// out once and kept while the skeleton, the keys, the frame and the settings
// stay the same, so panning, zooming and hovering only draw them.
class ViewportOnionSkin {
public:
    explicit ViewportOnionSkin(const Stores& stores) : stores_(stores) {}

    // Whether ghosts are drawn now.
    bool shown() const;
    // Changes whenever what draw() would draw changes, the camera aside.
    std::uint64_t stamp();
    // Draws with `ghosts`' scratch layer, so that painters of separate bands
    // may draw at once; stamp() must have been called since the stores changed.
    void draw(QPainter& painter, const WorldToScreen& worldToScreen, OnionGhostPainter& ghosts) const;

    // The frames of the ghosts now, each with its distance in steps (negative
    // before the current frame), farthest first.
    std::vector<std::pair<int, int>> ghostFrames() const;

private:
    struct Key {
        std::uint64_t skeletonRevision = 0;
        std::uint64_t animationRevision = 0;
        OnionSkin settings;
        bool operator==(const Key&) const = default;
    };
    void refresh();

    const Stores& stores_;
    std::optional<Key> key_;
    std::uint64_t stamp_ = 0;
    std::vector<std::pair<int, Pose>> ghosts_;  // distance, pose of the frame
};

}  // namespace rigwell
