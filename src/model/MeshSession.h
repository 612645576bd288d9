#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/MeshPose.h"
#include "model/Store.h"

namespace rigwell {

// What the viewport's mesh editing works on; not part of the document.
struct MeshSessionFields {
    enum class Mode { Vertices, Weights };
    // The mesh being edited: its slot and name; none when not editing.
    std::optional<std::pair<SlotId, std::string>> target;
    Mode mode = Mode::Vertices;
    std::vector<int> selected;
    // Weights mode: the brush, on the selected bone.
    WeightBrush brush = WeightBrush::Add;
    double brushRadius = 30;
    double brushStrength = 0.5;
    // Animate mode: how far around a dragged vertex the others follow.
    double falloffRadius = 0;
};

class MeshSession : public Store<MeshSessionFields> {
public:
    void edit(std::optional<std::pair<SlotId, std::string>> target);
    void setMode(MeshSessionFields::Mode mode);
    void select(std::vector<int> vertices);
    void setBrush(WeightBrush brush, double radius, double strength);
    void setFalloff(double radius);
};

}  // namespace rigwell
