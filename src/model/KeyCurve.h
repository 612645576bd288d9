#pragma once

namespace rigwell {

// How the segment from a key to the bone's next key runs: straight, held at
// the key's pose until the next key, or along a cubic Bezier through (0, 0),
// (x1, y1), (x2, y2), (1, 1) in (time, progress), x1 and x2 within [0, 1].
struct KeyCurve {
    enum class Kind { Linear, Stepped, Bezier };
    Kind kind = Kind::Linear;
    double x1 = 0;
    double y1 = 0;
    double x2 = 1;
    double y2 = 1;

    static KeyCurve linear() { return {}; }
    static KeyCurve stepped() { return {Kind::Stepped}; }
    static KeyCurve bezier(double ax, double ay, double bx, double by) { return {Kind::Bezier, ax, ay, bx, by}; }
    bool isLinear() const { return kind == Kind::Linear; }
    // Equal as their JSON texts would be; handles matter only for a Bezier.
    bool operator==(const KeyCurve& other) const;
};

}  // namespace rigwell
