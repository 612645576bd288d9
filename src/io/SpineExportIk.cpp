/*
 * Writes IK constraints as the skeleton's setup list and as the timelines of one animation. Both
 * go through spineIkConstraints, which drops the constraints that break a rule, so a timeline can
 * only name a constraint that the setup list holds. Key times are frames divided by fps, which
 * must not be zero.
 */
#include "io/SpineExportIk.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "model/TrackKinds.h"

namespace rigwell {

namespace {

// The id must be among `bones`, as the search result is used without a check. The callers pass
// only ids from constraints that ikRuleBroken let through.
const std::string& nameOf(const std::vector<Bone>& bones, BoneId id) {
    return std::find_if(bones.begin(), bones.end(), [id](const Bone& b) { return b.id == id; })->name;
}

// The fourth value of a key holds two flags as a number: 1 is compress, 2 is stretch, 3 is both.
// It is rounded before the bits are tested, so 2 reads as stretch without compress.
int fitOf(const Key& key) { return static_cast<int>(std::lround(key.value[3])); }

}  // namespace

std::vector<const IkConstraint*> spineIkConstraints(const std::vector<Bone>& bones,
                                                    const std::vector<IkConstraint>& constraints) {
    // The pointers refer into `constraints`, so that vector must outlive them and not be resized
    // meanwhile.
    std::vector<const IkConstraint*> kept;
    for (const IkConstraint& c : constraints)
        if (!ikRuleBroken(c, bones)) kept.push_back(&c);
    return kept;
}

JsonValue spineIkJson(const std::vector<Bone>& bones, const std::vector<IkConstraint>& constraints) {
    const std::vector<const IkConstraint*> kept = spineIkConstraints(bones, constraints);
    // With nothing to write the result is a JSON null rather than an empty array.
    if (kept.empty()) return JsonValue(nullptr);
    JsonValue list = JsonValue::array();
    // Counts only the kept constraints, so the numbers have no gaps: if the second of three is
    // dropped, the third gets order 1.
    int order = 0;
    for (const IkConstraint* c : kept) {
        JsonValue chain = JsonValue::array();
        for (const BoneId id : c->bones) chain.push(nameOf(bones, id));
        JsonValue out = JsonValue::object();
        out.add("name", c->name)
            .add("order", order++)
            .add("bones", std::move(chain))
            .add("target", nameOf(bones, c->target))
            .add("mix", c->mix)
            .add("softness", c->softness)
            .add("bendPositive", c->bend > 0)
            .add("compress", c->compress)
            .add("stretch", c->stretch)
            .add("uniform", c->uniform);
        list.push(std::move(out));
    }
    return list;
}

JsonValue spineIkTimelines(const std::vector<Bone>& bones, const std::vector<IkConstraint>& constraints,
                           const Tracks& tracks, int fps) {
    // Stays an empty object when no kept constraint has keys in these tracks.
    JsonValue out = JsonValue::object();
    for (const IkConstraint* c : spineIkConstraints(bones, constraints)) {
        // Keys are found by the constraint's id but written under its name, so renaming a
        // constraint does not lose them.
        const TrackKeys* keys = tracks.find({TrackKind::IkConstraint, c->id});
        if (!keys || keys->empty()) continue;
        JsonValue timeline = JsonValue::array();
        for (auto it = keys->begin(); it != keys->end(); ++it) {
            const auto& [frame, key] = *it;
            const double time = frame / static_cast<double>(fps);
            JsonValue entry = JsonValue::object();
            entry.add("time", time)
                .add("mix", key.value[0])
                .add("softness", key.value[1])
                .add("bendPositive", key.value[2] >= 0)
                .add("compress", (fitOf(key) & 1) != 0)
                .add("stretch", (fitOf(key) & 2) != 0);
            const auto next = std::next(it);
            // Only the first two values, mix and softness, have curves written; the bend direction
            // and the flags are plain values on each key.
            const bool linear = key.curve(0).isLinear() && key.curve(1).isLinear();
            if (next != keys->end() && !linear) {
                if (key.curve(0).kind == KeyCurve::Kind::Stepped) {
                    entry.add("curve", "stepped");
                } else {
                    // Per value the handles in absolute time and value.
                    const double time2 = next->first / static_cast<double>(fps);
                    const double dt = time2 - time;
                    JsonValue handles = JsonValue::array();
                    // Gives eight numbers, the four of mix ahead of the four of softness. A value
                    // without a Bezier of its own takes the default curve, so its four places are
                    // still filled.
                    for (int i = 0; i < 2; ++i) {
                        const KeyCurve curve =
                            key.curve(i).kind == KeyCurve::Kind::Bezier ? key.curve(i) : KeyCurve{};
                        const double from = key.value[i];
                        const double to = next->second.value[i];
                        // With keys at 1 s and 2 s, softness going from 10 to 30 and a first
                        // handle of (0.25, 0.5), this pushes 1.25 and 20.
                        handles.push(time + curve.x1 * dt).push(from + curve.y1 * (to - from));
                        handles.push(time + curve.x2 * dt).push(from + curve.y2 * (to - from));
                    }
                    entry.add("curve", std::move(handles));
                }
            }
            timeline.push(std::move(entry));
        }
        out.add(c->name, std::move(timeline));
    }
    return out;
}

}  // namespace rigwell
