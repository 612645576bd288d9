/*
 * Places the bones of a pose and bends chains of one or two bones towards their targets.
 * ikUpdateOrder turns the constraints and parent places into a flat list of steps, and
 * placeWithConstraints runs that list over the pose. Bone steps and the solver both write through
 * placeWith, which updates a bone's values, its world matrix and its kept cosine and sine
 * together. The list depends on the chains and targets, so ikOrderFits tells a caller whether a
 * kept one still matches. Local values are set aside before the solver overwrites them, because a
 * bone may be placed again later in the same run.
 */
#include "model/IkSolve.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <limits>
#include <numbers>

namespace rigwell {

namespace {

// Stands for "no place". The parent places passed in must use the same value, as they are compared
// with it before being used as an index.
constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
constexpr double kRadDeg = 180 / std::numbers::pi;
constexpr double kPi = std::numbers::pi;

std::size_t firstPlace(const std::vector<Bone>& bones, BoneId id) {
    for (std::size_t i = 0; i < bones.size(); ++i)
        if (bones[i].id == id) return i;
    return kNone;
}

// Writes the chain length, the chain's ids and the target for each constraint: bones 5 and 6
// reaching for 9 give 2, 5, 6, 9. The length keeps neighbouring constraints apart. ikOrderFits
// reads the same layout, so the two must change together. Mix, bend and the like are left out
// because they do not affect the order.
void recordShape(std::vector<BoneId>& into, const std::vector<IkConstraint>& constraints) {
    into.clear();
    for (const IkConstraint& c : constraints) {
        into.push_back(static_cast<BoneId>(c.bones.size()));
        into.insert(into.end(), c.bones.begin(), c.bones.end());
        into.push_back(c.target);
    }
}

// Skeleton.sortBone, sortReset and updateCache over places.
class Sorter {
public:
    Sorter(const std::vector<std::size_t>& parents, IkUpdateOrder& order)
        : parents_(parents), order_(order), sorted_(parents.size(), 0), children_(parents.size()) {
        for (std::size_t i = 0; i < parents.size(); ++i)
            if (parents[i] != kNone) children_[parents[i]].push_back(i);
    }

    // With bone 2 under 1 under 0 and none placed, this adds steps for 0, 1 and 2; a second call
    // adds nothing.
    void sortBone(std::size_t bone) {
        // Climb to the first ancestor already placed, then place the climbed
        // bones from the top; a parent cycle ends the climb.
        path_.clear();
        for (std::size_t at = bone; at != kNone && !sorted_[at]; at = parents_[at]) {
            if (std::find(path_.begin(), path_.end(), at) != path_.end()) break;
            path_.push_back(at);
        }
        for (auto it = path_.rbegin(); it != path_.rend(); ++it) {
            sorted_[*it] = 1;
            order_.steps.push_back({false, *it});
        }
    }

    void sortReset(std::size_t parent) {
        // Depth first over the children, as the runtime's recursion goes.
        std::vector<std::size_t> pending(children_[parent].rbegin(), children_[parent].rend());
        std::size_t guard = 0;
        // The parent itself keeps its flag; only bones below it are cleared. The count bounds the
        // walk whatever the parent list holds.
        while (!pending.empty() && guard++ < 16 * parents_.size() + 16) {
            const std::size_t bone = pending.back();
            pending.pop_back();
            if (sorted_[bone]) pending.insert(pending.end(), children_[bone].rbegin(), children_[bone].rend());
            sorted_[bone] = 0;
        }
    }

    // For a bone the solver has just placed itself: it needs no step of its own, while its
    // children, still cleared, get one.
    void markSorted(std::size_t bone) { sorted_[bone] = 1; }

private:
    const std::vector<std::size_t>& parents_;
    IkUpdateOrder& order_;
    std::vector<unsigned char> sorted_;
    std::vector<std::vector<std::size_t>> children_;
    std::vector<std::size_t> path_;
};

// The runtime's Bone.updateWorldTransformWith: the bone takes these values
// and is placed from them under its parent.
void placeWith(Pose& pose, std::size_t i, const std::vector<std::size_t>& parents, std::vector<Placing>& turns,
               double x, double y, double rotation, double scaleX, double scaleY, double shearX, double shearY) {
    Bone& bone = pose.bones[i];
    bone.x = x;
    bone.y = y;
    bone.rotation = rotation;
    bone.scaleX = scaleX;
    bone.scaleY = scaleY;
    bone.shearX = shearX;
    bone.shearY = shearY;
    const std::size_t p = parents[i];
    if (bone.parentId && p != kNone && !placedBeyondRigwellRule(bone) && !placedBeyondRigwellRule(pose.bones[p])) {
        // The Rigwell rule under a parent on it, as placeBone places it, with
        // the cosine and sine the parent's own placing kept of its rotation.
        const Bone& parent = pose.bones[p];
        const double a = parent._wrot * std::numbers::pi / 180;
        AxisTurn& above = turns[p].turn;
        // The kept cosine and sine are reused while the parent's angle has the same bits, which
        // saves work for siblings. The NaN that a fresh entry starts with matches no finite angle,
        // so the first use computes them.
        if (std::bit_cast<std::uint64_t>(a) != std::bit_cast<std::uint64_t>(above.radians)) {
            above.radians = a;
            above.cos = std::cos(a);
            above.sin = std::sin(a);
        }
        // The offset is scaled by the parent and then turned with it. Under a parent at (100, 50)
        // with rotation 90 and scaleX 2, a child at (10, 0) lands at (100, 70).
        const double ax = bone.x * parent.scaleX;
        const double ay = bone.y * parent.scaleY;
        bone._wx = parent._wx + ax * above.cos - ay * above.sin;
        bone._wy = parent._wy + ax * above.sin + ay * above.cos;
        bone._wrot = parent._wrot + bone.rotation;
        pose.world[i] = keptWorldMatrix(bone, turns[i].turn);
        // turns[i] is handed to placeBone when a child of this bone is placed, so it has to be
        // refreshed along with the matrix.
        turns[i].similar = uniformUnsheared(bone);
        turns[i].scale = bone.scaleX;
        return;
    }
    if (!bone.parentId || p != kNone) {
        pose.world[i] = placeBone(bone, bone.parentId ? &pose.bones[p] : nullptr,
                                  bone.parentId ? pose.world[p] : WorldMatrix{}, bone.parentId ? turns[p] : turns[i],
                                  turns[i]);
    } else {
        pose.world[i] = keptWorldMatrix(bone, turns[i].turn);  // its parent is missing: it keeps its values
        turns[i].similar = uniformUnsheared(bone);
        turns[i].scale = bone.scaleX;
    }
}

// The mode the runtime plays the bone in: the export writes a bone on the
// Rigwell rule with a parent as noScale.
Inherit runtimeMode(const Bone& bone) { return bone.inherit == Inherit::Rigwell ? Inherit::NoScale : bone.inherit; }

// Adds or takes off one full turn at most: 270 becomes -90, and an input within 540 either way
// ends within 180.
double wrapped(double degrees) {
    if (degrees > 180) return degrees - 360;
    if (degrees < -180) return degrees + 360;
    return degrees;
}

// Both solving methods use parents[] of the chain's first bone as an index without a check.
// ikUpdateOrder sets acts only for chains where that place exists, and only those get a step.
struct Solver {
    Pose& pose;
    const std::vector<Bone>& setup;
    const std::vector<std::size_t>& parents;
    std::vector<Placing>& turns;

    // IkConstraint.apply1.
    void apply1(std::size_t i, double targetX, double targetY, bool compress, bool stretch, bool uniform,
                double alpha) {
        const Bone& bone = pose.bones[i];
        const WorldMatrix& p = pose.world[parents[i]];
        const WorldMatrix& w = pose.world[i];
        const Inherit mode = runtimeMode(bone);
        double pa = p.a, pb = p.b, pc = p.c, pd = p.d;
        // Collects the turn still missing, in degrees: the current rotation comes off here and the
        // direction to the target is added below. A bone at 30 whose target lies at 90 misses 60,
        // so with alpha 0.5 it ends at 60.
        double rotationIK = -bone.shearX - bone.rotation;
        double tx = 0, ty = 0;
        if (mode == Inherit::OnlyTranslation) {
            tx = targetX - w.x;
            ty = targetY - w.y;
        } else {
            // The parent's y axis is rebuilt at a right angle to its x axis, sized to keep the
            // area but not a reflection. The bone's rotation leaves out the parent's in this mode,
            // so the angle of the parent's x axis is added back.
            if (mode == Inherit::NoRotationOrReflection) {
                const double s = std::abs(pa * pd - pb * pc) / std::max(0.0001, pa * pa + pc * pc);
                const double sa = pa;
                const double sc = pc;
                pb = -sc * s;
                pd = sa * s;
                rotationIK += std::atan2(sc, sa) * kRadDeg;
            }
            const double x = targetX - p.x, y = targetY - p.y;
            const double d = pa * pd - pb * pc;
            // The parent's matrix is inverted to bring the target into its space. With a parent
            // scaled by 2 at the origin, a target at x 20 and the bone at x 4, tx is 10 - 4 = 6. A
            // flattened parent has no inverse; tx and ty then stay 0 and add no angle.
            if (std::abs(d) > 0.0001) {
                tx = (x * pd - y * pb) / d - bone.x;
                ty = (y * pa - x * pc) / d - bone.y;
            }
        }
        rotationIK += std::atan2(ty, tx) * kRadDeg;
        // A negative scaleX makes the bone point backwards, so it is aimed half a turn round.
        if (bone.scaleX < 0) rotationIK += 180;
        rotationIK = wrapped(rotationIK);
        double sx = bone.scaleX, sy = bone.scaleY;
        if (compress || stretch) {
            // In these modes the parent's scale does not reach the bone's length, so the distance
            // is measured in world units instead of the parent's.
            if (mode == Inherit::NoScale || mode == Inherit::NoScaleOrReflection) {
                tx = targetX - w.x;
                ty = targetY - w.y;
            }
            const double b = setup[i].length * sx;
            const double dd = std::sqrt(tx * tx + ty * ty);
            // As the runtime groups it: && binds tighter than ||.
            if ((compress && dd < b) || ((stretch && dd > b) && b > 0.0001)) {
                const double s = (dd / b - 1) * alpha + 1;
                sx *= s;
                if (uniform) sy *= s;
            }
        }
        placeWith(pose, i, parents, turns, bone.x, bone.y, bone.rotation + rotationIK * alpha, sx, sy, bone.shearX,
                  bone.shearY);
    }

    // IkConstraint.apply2; `bendDir` in the editor's axes.
    void apply2(std::size_t pi, std::size_t ci, double targetX, double targetY, int bendDir, bool stretch, bool uniform,
                double softness, double alpha) {
        const Bone& parent = pose.bones[pi];
        const Bone& child = pose.bones[ci];
        const double px = parent.x, py = parent.y;
        double psx = parent.scaleX, psy = parent.scaleY, sx = psx, sy = psy, csx = child.scaleX;
        double os1 = 0, os2 = 0, s2 = 0;
        // The triangle is solved with positive scales. A sign taken off here comes back at the
        // end: os1 and os2 as half turns, and s2 as the direction in which the child's angle
        // counts, which flips for one negative parent scale and flips back for two.
        if (psx < 0) {
            psx = -psx;
            os1 = 180;
            s2 = -1;
        } else {
            os1 = 0;
            s2 = 1;
        }
        if (psy < 0) {
            psy = -psy;
            s2 = -s2;
        }
        if (csx < 0) {
            csx = -csx;
            os2 = 180;
        } else {
            os2 = 0;
        }
        const WorldMatrix& pw = pose.world[pi];
        double cx = child.x, cy = 0, cwx = 0, cwy = 0, a = pw.a, b = pw.b, c = pw.c, d = pw.d;
        // With an even parent scale the child's tip runs on a circle and the law of cosines
        // applies; otherwise solveUneven is needed.
        const bool u = std::abs(psx - psy) <= 0.0001;
        // Here the child is moved onto the parent's x axis. cy is also what the child is placed
        // with at the end, so its y becomes 0 in the pose.
        if (!u || stretch) {
            cy = 0;
            cwx = a * cx + pw.x;
            cwy = c * cx + pw.y;
        } else {
            cy = child.y;
            cwx = a * cx + b * cy + pw.x;
            cwy = c * cx + d * cy + pw.y;
        }
        // From here on a to d are the matrix above the chain. The joint and the target are both
        // brought into that space, measured from the parent bone's origin.
        const WorldMatrix& pp = pose.world[parents[pi]];
        a = pp.a;
        b = pp.b;
        c = pp.c;
        d = pp.d;
        double id = a * d - b * c, x = cwx - pp.x, y = cwy - pp.y;
        id = std::abs(id) <= 0.0001 ? 0 : 1 / id;
        const double dx = (x * d - y * b) * id - px, dy = (y * a - x * c) * id - py;
        const double l1 = std::sqrt(dx * dx + dy * dy);
        double l2 = setup[ci].length * csx, a1 = 0, a2 = 0;
        // The child sits on its parent's origin, so there is no triangle to solve. The parent
        // alone is aimed, and the child goes straight along it with rotation 0.
        if (l1 < 0.0001) {
            apply1(pi, targetX, targetY, false, stretch, false, alpha);
            const Bone& kept = pose.bones[ci];
            placeWith(pose, ci, parents, turns, cx, cy, 0, kept.scaleX, kept.scaleY, kept.shearX, kept.shearY);
            return;
        }
        x = targetX - pp.x;
        y = targetY - pp.y;
        double tx = (x * d - y * b) * id - px, ty = (y * a - x * c) * id - py;
        double dd = tx * tx + ty * ty;
        if (softness != 0) {
            softness *= psx * (csx + 1) * 0.5;
            // Eases the chain out before it is straight by pulling the target closer. With l1 and
            // l2 at 100, scales of 1 and softness 20, a target at 190 gives sd 10 and is treated
            // as 188.75. From 220 on it is treated as 200, the full reach.
            const double td = std::sqrt(dd), sd = td - l1 - l2 * psx + softness;
            if (sd > 0) {
                double q = std::min(1.0, sd / (softness * 2)) - 1;
                q = (sd - softness * (1 - q * q)) / td;
                tx -= q * tx;
                ty -= q * ty;
                dd = tx * tx + ty * ty;
            }
        }
        if (u) {
            l2 *= psx;
            // The law of cosines gives the child's angle: with both lengths 100 and dd 20000 the
            // cosine is 0, a right angle. Below -1 the target is too near and the chain folds;
            // above 1 it is too far and the chain lies straight.
            double cos = (dd - l1 * l1 - l2 * l2) / (2 * l1 * l2);
            if (cos < -1) {
                cos = -1;
                a2 = kPi * bendDir;
            } else if (cos > 1) {
                cos = 1;
                a2 = 0;
                if (stretch) {
                    // A reach of 200 and a target at 300 give 1.5 at full alpha. The factor goes
                    // to the parent alone.
                    a = (std::sqrt(dd) / (l1 + l2) - 1) * alpha + 1;
                    sx *= a;
                    if (uniform) sy *= a;
                }
            } else {
                a2 = std::acos(cos) * bendDir;
            }
            // a and b are reused for the chain's tip as it would lie with the parent along the x
            // axis. a1 is the angle from that tip's direction to the target's.
            a = l1 + l2 * cos;
            b = l2 * std::sin(a2);
            a1 = std::atan2(ty * a - tx * b, tx * a + ty * b);
        } else {
            solveUneven(psx, psy, l1, l2, tx, ty, dd, bendDir, a1, a2);
        }
        // The angle of the child's offset from the parent's x axis. It is taken off the parent's
        // turn and added to the child's, so the joint still lands where the triangle wants it.
        const double os = std::atan2(cy, cx) * s2;
        double rotation = parent.rotation;
        a1 = wrapped((a1 - os) * kRadDeg + os1 - rotation);
        // The parent must be placed before the child, whose world values are worked out from it.
        // The two zeros clear the parent's shear.
        placeWith(pose, pi, parents, turns, px, py, rotation + a1 * alpha, sx, sy, 0, 0);
        const Bone& placedChild = pose.bones[ci];
        rotation = placedChild.rotation;
        a2 = wrapped(((a2 + os) * kRadDeg - placedChild.shearX) * s2 + os2 - rotation);
        placeWith(pose, ci, parents, turns, cx, cy, rotation + a2 * alpha, placedChild.scaleX, placedChild.scaleY,
                  placedChild.shearX, placedChild.shearY);
    }

    // The runtime's branch for a parent scaled unevenly: the child's tip
    // runs on an ellipse.
    static void solveUneven(double psx, double psy, double l1, double l2, double tx, double ty, double dd, int bendDir,
                            double& a1, double& a2) {
        // a and b are the half axes of the ellipse, centred at (l1, 0). Putting y * y = dd - r * r
        // into its equation gives a quadratic in r, the x of a point on it as far away as the
        // target, with c2, c1 and c as coefficients.
        const double a = psx * l2, b = psy * l2;
        const double aa = a * a, bb = b * b, ta = std::atan2(ty, tx);
        double c = bb * l1 * l1 + aa * dd - aa * bb;
        const double c1 = -2 * bb * l1, c2 = bb - aa;
        double d = c1 * c1 - 4 * c2 * c;
        if (d >= 0) {
            double q = std::sqrt(d);
            // q takes the sign of c1 so that the sum below adds two like-signed numbers and loses
            // no precision. Both roots then follow from q, and the one nearer 0 is tried.
            if (c1 < 0) q = -q;
            q = -(c1 + q) * 0.5;
            const double r0 = q / c2, r1 = c / q;
            const double r = std::abs(r0) < std::abs(r1) ? r0 : r1;
            if (r * r <= dd) {
                const double y = std::sqrt(dd - r * r) * bendDir;
                a1 = ta - std::atan2(y, r);
                // Dividing by the scales turns the point on the ellipse back into the child's own
                // angle.
                a2 = std::atan2(y / psy, (r - l1) / psx);
                return;
            }
        }
        // No point fits, so the nearest and farthest points of the ellipse are sought, beginning
        // with its two ends on the x axis.
        double minAngle = kPi, minX = l1 - a, minDist = minX * minX, minY = 0;
        double maxAngle = 0, maxX = l1 + a, maxDist = maxX * maxX, maxY = 0;
        // Where the distance along the ellipse stops changing away from those ends; this is the
        // cosine of that point's angle, so it exists only within -1 to 1.
        c = -a * l1 / (aa - bb);
        if (c >= -1 && c <= 1) {
            c = std::acos(c);
            const double x = a * std::cos(c) + l1;
            const double y = b * std::sin(c);
            d = x * x + y * y;
            if (d < minDist) {
                minAngle = c;
                minDist = d;
                minX = x;
                minY = y;
            }
            if (d > maxDist) {
                maxAngle = c;
                maxDist = d;
                maxX = x;
                maxY = y;
            }
        }
        // The target's squared distance is compared with the midpoint of the two extremes, to fold
        // the chain or extend it.
        if (dd <= (minDist + maxDist) * 0.5) {
            a1 = ta - std::atan2(minY * bendDir, minX);
            a2 = minAngle * bendDir;
        } else {
            a1 = ta - std::atan2(maxY * bendDir, maxX);
            a2 = maxAngle * bendDir;
        }
    }
};

}  // namespace

IkDriven drivenByIk(const Pose& pose, BoneId bone) {
    IkDriven driven;
    for (const IkConstraint& c : pose.constraints) {
        // Just a mix of exactly 1 counts: at 0.9 a tenth of the bone's own rotation still shows
        // through.
        if (c.mix != 1 || std::find(c.bones.begin(), c.bones.end(), bone) == c.bones.end()) continue;
        if (ikRuleBroken(c, pose.bones)) continue;
        driven.rotation = true;
        // A two-bone chain stretches its parent only.
        if ((c.compress && c.bones.size() == 1) || (c.stretch && c.bones.front() == bone)) driven.scale = true;
    }
    return driven;
}

bool ikOrderFits(const IkUpdateOrder& order, const std::vector<IkConstraint>& constraints) {
    std::size_t at = 0;
    const std::vector<BoneId>& made = order.madeFor;
    for (const IkConstraint& c : constraints) {
        if (at >= made.size() || made[at] != static_cast<BoneId>(c.bones.size())) return false;
        ++at;
        for (const BoneId id : c.bones)
            if (at >= made.size() || made[at++] != id) return false;
        if (at >= made.size() || made[at++] != c.target) return false;
    }
    // Leftover entries mean that constraints were removed from the end of the list.
    return at == made.size();
}

IkUpdateOrder ikUpdateOrder(const std::vector<Bone>& bones, const std::vector<std::size_t>& parentPlace,
                            const std::vector<IkConstraint>& constraints) {
    IkUpdateOrder order;
    recordShape(order.madeFor, constraints);
    // One entry per constraint, so the indices agree. Those skipped below keep acts false and get
    // no step.
    order.chains.resize(constraints.size());
    Sorter sorter(parentPlace, order);
    for (std::size_t k = 0; k < constraints.size(); ++k) {
        const IkConstraint& c = constraints[k];
        if (ikRuleBroken(c, bones)) continue;  // the runtime refuses to load it
        IkUpdateOrder::Chain& chain = order.chains[k];
        chain.first = firstPlace(bones, c.bones.front());
        chain.target = firstPlace(bones, c.target);
        chain.two = c.bones.size() == 2;
        // A single bone stands in both places, so callers can save first and second without asking
        // which kind of chain it is.
        chain.second = chain.two ? firstPlace(bones, c.bones.back()) : chain.first;
        // A chain whose parents stand nowhere in the list cannot be placed.
        if (parentPlace[chain.first] == kNone || (chain.two && parentPlace[chain.second] != chain.first)) continue;
        chain.acts = true;
        // The target goes first, as the solver reads its world position. For bones 0 > 1 > 2 with
        // a chain on 1 and a separate root 3 as target, the steps are 3, 0, 1, the constraint,
        // then 2.
        sorter.sortBone(chain.target);
        sorter.sortBone(chain.first);
        if (!chain.two) {
            order.steps.push_back({true, k});
            sorter.sortReset(chain.first);
        } else {
            sorter.sortBone(chain.second);
            order.steps.push_back({true, k});
            // The reset clears the second bone too, so it is marked again only afterwards; the
            // other order would place it anew and undo the solve.
            sorter.sortReset(chain.first);
            sorter.markSorted(chain.second);
        }
    }
    for (std::size_t i = 0; i < bones.size(); ++i) sorter.sortBone(i);
    return order;
}

// work.order must have been made for these bones and constraints, because its steps index straight
// into both lists.
void placeWithConstraints(Pose& pose, const std::vector<Bone>& setup, const std::vector<std::size_t>& parentPlace,
                          IkWork& work) {
    const std::size_t count = pose.bones.size();
    pose.world.resize(count);
    std::vector<Placing>& turns = work.turns;
    if (turns.size() != count) turns.assign(count, Placing{AxisTurn{std::numeric_limits<double>::quiet_NaN(), 0, 0}});
    if (work.saved.size() != count) {
        work.saved.assign(count, 0);
        work.local.resize(count);
        work.savedList.clear();
    }
    // The bones' values are their local values until a constraint changes
    // them: only those are kept aside, to place them again from their own.
    const auto save = [&](std::size_t i) {
        if (work.saved[i]) return;
        work.saved[i] = 1;
        work.local[i] = pose.bones[i].pose();
        work.savedList.push_back(i);
    };
    Solver solver{pose, setup, parentPlace, turns};
    for (const IkUpdateOrder::Step& step : work.order.steps) {
        const std::size_t i = step.place;
        if (!step.constraint) {
            // A constraint earlier in the run changed this bone, so it starts again from its local
            // values rather than from the solved ones.
            if (work.saved[i]) {
                const BonePose& l = work.local[i];
                placeWith(pose, i, parentPlace, turns, l.x, l.y, l.rotation, l.scaleX, l.scaleY, l.shearX, l.shearY);
            } else {
                const Bone& b = pose.bones[i];
                placeWith(pose, i, parentPlace, turns, b.x, b.y, b.rotation, b.scaleX, b.scaleY, b.shearX, b.shearY);
            }
            continue;
        }
        const IkConstraint& c = pose.constraints[i];
        const IkUpdateOrder::Chain& chain = work.order.chains[i];
        if (c.mix == 0) continue;
        save(chain.first);
        save(chain.second);
        const WorldMatrix& target = pose.world[chain.target];
        if (!chain.two) {
            solver.apply1(chain.first, target.x, target.y, c.compress, c.stretch, c.uniform, c.mix);
        } else {
            // The editor's y runs down: a bend the runtime makes one way
            // round turns the other way in these axes.
            solver.apply2(chain.first, chain.second, target.x, target.y, -c.bend, c.stretch, c.uniform, c.softness,
                          c.mix);
        }
    }
    // The flags must be 0 when the next call begins. Going through the list clears the ones that
    // were set without a pass over all bones.
    for (const std::size_t i : work.savedList) work.saved[i] = 0;
    work.savedList.clear();
}

}  // namespace rigwell
