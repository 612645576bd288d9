// Plays an exported skeleton by the Spine 4.1 runtime's rules and checks it
// against the editor's own posing: keys added to (translate, rotate) or
// multiplied with (scale) the setup pose, linear between keys, the setup
// pose before a timeline's first key and the last key after it, parents
// found only among earlier bones, "noScale" inheritance, y up.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <map>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "io/SpineExportSkeleton.h"
#include "model/PoseMath.h"
#include "model/Stores.h"

using namespace rigwell;
using nlohmann::json;

namespace {

double cosDeg(double d) { return std::cos(d * std::numbers::pi / 180); }
double sinDeg(double d) { return std::sin(d * std::numbers::pi / 180); }

struct Key {
    double time, a, b;
};

struct RuntimeBone {
    std::string name;
    int parent = -1;
    double x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
    bool noScale = false;
    std::vector<Key> translate, rotate, scale;
    // World transform.
    double a = 1, b = 0, c = 0, d = 1, worldX = 0, worldY = 0;
};

std::vector<Key> readTimeline(const json& timelines, const char* name, const char* first, const char* second) {
    std::vector<Key> keys;
    if (!timelines.contains(name)) return keys;
    for (const json& k : timelines[name]) {
        keys.push_back({k.value("time", 0.0), k.value(first, 0.0), second ? k.value(second, 0.0) : 0.0});
    }
    return keys;
}

// The skeleton as the runtime reads it; a parent not listed earlier is an error.
std::vector<RuntimeBone> loadRuntime(const json& doc) {
    std::vector<RuntimeBone> bones;
    for (const json& jb : doc["bones"]) {
        RuntimeBone rb;
        rb.name = jb["name"];
        if (jb.contains("parent")) {
            for (std::size_t i = 0; i < bones.size(); ++i) {
                if (bones[i].name == jb["parent"]) {
                    rb.parent = static_cast<int>(i);
                    break;
                }
            }
            EXPECT_GE(rb.parent, 0) << "parent of " << rb.name << " not listed before it";
        }
        rb.x = jb.value("x", 0.0);
        rb.y = jb.value("y", 0.0);
        rb.rotation = jb.value("rotation", 0.0);
        rb.scaleX = jb.value("scaleX", 1.0);
        rb.scaleY = jb.value("scaleY", 1.0);
        rb.noScale = jb.value("transform", std::string("normal")) == "noScale";
        const json& animated = doc["animations"]["animation"]["bones"];
        if (animated.contains(rb.name)) {
            const json& t = animated[rb.name];
            rb.translate = readTimeline(t, "translate", "x", "y");
            rb.rotate = readTimeline(t, "rotate", "value", nullptr);
            rb.scale = readTimeline(t, "scale", "x", "y");
            EXPECT_FALSE(t.dump().find("curve") != std::string::npos) << "linear is the runtime's default";
        }
        bones.push_back(rb);
    }
    return bones;
}

// None before the first key: the bone shows its setup value.
std::optional<Key> sample(const std::vector<Key>& keys, double time) {
    if (keys.empty() || time < keys.front().time) return std::nullopt;
    for (std::size_t i = 0; i + 1 < keys.size(); ++i) {
        if (time < keys[i + 1].time) {
            const double t = (time - keys[i].time) / (keys[i + 1].time - keys[i].time);
            return Key{time, keys[i].a + (keys[i + 1].a - keys[i].a) * t, keys[i].b + (keys[i + 1].b - keys[i].b) * t};
        }
    }
    return keys.back();
}

// Bone.updateWorldTransform of the 4.1 runtime, skeleton at scale 1 and no shear.
void pose(std::vector<RuntimeBone>& bones, double time) {
    for (RuntimeBone& bone : bones) {
        double x = bone.x, y = bone.y, rotation = bone.rotation, sx = bone.scaleX, sy = bone.scaleY;
        if (auto k = sample(bone.translate, time)) x += k->a, y += k->b;
        if (auto k = sample(bone.rotate, time)) rotation += k->a;
        if (auto k = sample(bone.scale, time)) sx *= k->a, sy *= k->b;

        const double la = cosDeg(rotation) * sx, lb = cosDeg(rotation + 90) * sy;
        const double lc = sinDeg(rotation) * sx, ld = sinDeg(rotation + 90) * sy;
        if (bone.parent < 0) {
            bone.a = la, bone.b = lb, bone.c = lc, bone.d = ld;
            bone.worldX = x, bone.worldY = y;
            continue;
        }
        const RuntimeBone& p = bones[static_cast<std::size_t>(bone.parent)];
        bone.worldX = p.a * x + p.b * y + p.worldX;
        bone.worldY = p.c * x + p.d * y + p.worldY;
        if (!bone.noScale) {
            bone.a = p.a * la + p.b * lc, bone.b = p.a * lb + p.b * ld;
            bone.c = p.c * la + p.d * lc, bone.d = p.c * lb + p.d * ld;
            continue;
        }
        double za = p.a * cosDeg(rotation) + p.b * sinDeg(rotation);
        double zc = p.c * cosDeg(rotation) + p.d * sinDeg(rotation);
        double s = std::sqrt(za * za + zc * zc);
        if (s > 0.00001) s = 1 / s;
        za *= s, zc *= s;
        s = std::sqrt(za * za + zc * zc);
        if (p.a * p.d - p.b * p.c < 0) s = -s;
        const double r = std::numbers::pi / 2 + std::atan2(zc, za);
        const double zb = std::cos(r) * s, zd = std::sin(r) * s;
        const double na = sx, nb = 0, nc = 0, nd = sy;  // local scale without rotation or shear
        bone.a = za * na + zb * nc, bone.b = za * nb + zb * nd;
        bone.c = zc * na + zd * nc, bone.d = zc * nb + zd * nd;
    }
}

double angleGap(double a, double b) {
    const double gap = std::fmod(std::fabs(a - b), 360.0);
    return std::min(gap, 360 - gap);
}

Bone makeBone(BoneId id, std::string name, std::optional<BoneId> parent, BonePose held) {
    Bone b;
    b.id = id;
    b.name = std::move(name);
    b.parentId = parent;
    b.x = held.x, b.y = held.y, b.rotation = held.rotation, b.scaleX = held.scaleX, b.scaleY = held.scaleY;
    return b;
}

constexpr int kFps = 25;  // frame times fall on whole hundredths of a second
constexpr int kLastFrame = 22;

// Uniform positive scales. Children listed before parents; "hand" and
// "free" have no setup entry; "still" has no keys; "arm" starts late; the
// bones hold a posed frame that the export must not take for the setup.
void buildRig(Stores& stores) {
    stores.skeleton.assign([](SkeletonFields& s) {
        s.bones = {makeBone(3, "hand", 2, {41, 1, 11, 1, 1}),     makeBone(2, "forearm", 1, {1, 2, 3, 4, 4}),
                   makeBone(1, "arm", 0, {9, 9, 9, 9, 9}),        makeBone(0, "root", std::nullopt, {0, 0, 0, 1, 1}),
                   makeBone(4, "free", 0, {-20, 15, 90, 1, 1}),   makeBone(5, "still", 1, {7, 7, 7, 7, 7})};
        s.setupPose[0] = {100, 200, 15, 2, 2};
        s.setupPose[1] = {30, -10, 45, 0.5, 0.5};
        s.setupPose[2] = {60, 5, -20, 2, 2};
        s.setupPose[5] = {10, 10, 0, 1, 1};
    });
    stores.animation.assign([](AnimationFields& a) {
        a.fps = kFps;
        a.keyframes.set(0, {{0, Keyframe({100, 200, 15, 2, 2})}, {10, Keyframe({120, 180, 60, 1, 1})},
                            {20, Keyframe({90, 210, -30, 2.5, 2.5})}});
        a.keyframes.set(1, {{5, Keyframe({32, -8, 50, 1, 1})}, {15, Keyframe({35, 0, 120, 1, 1})}});
        a.keyframes.set(2, {{8, Keyframe({62, 5, -10, 3, 3})}, {12, Keyframe({50, 10, 200, 3, 3})},
                            {20, Keyframe({60, 0, -90, 1, 1})}});
        a.keyframes.set(3, {{0, Keyframe({40, 0, 10, 1, 1})}, {20, Keyframe({45, 5, -60, 3, 3})}});
        a.keyframes.set(4, {{3, Keyframe({-20, 15, 90, 1, 1})}, {18, Keyframe({0, 0, 0, 1, 1})}});
    });
}

// The largest distance, in world units or degrees, between the runtime's and
// the editor's bones over frames 0 to kLastFrame.
double largestGap(Stores& stores, const json& doc) {
    std::vector<RuntimeBone> runtime = loadRuntime(doc);
    double worst = 0;
    for (int frame = 0; frame <= kLastFrame; ++frame) {
        stores.animation.setFrame(frame);
        stores.animation.applyKeyframes();
        std::vector<Bone> editor = stores.skeleton.state().bones;
        computeWorldTransforms(editor);
        pose(runtime, frame / static_cast<double>(kFps));
        for (const Bone& e : editor) {
            const auto r = std::find_if(runtime.begin(), runtime.end(), [&](const RuntimeBone& b) { return b.name == e.name; });
            if (r == runtime.end()) {
                ADD_FAILURE() << e.name << " missing from the export";
                continue;
            }
            const double rotation = std::atan2(r->c, r->a) * 180 / std::numbers::pi;
            const double gap = std::max({std::fabs(r->worldX - e._wx), std::fabs(r->worldY + e._wy),
                                         angleGap(rotation, -e._wrot)});
            EXPECT_LE(gap, 1e9) << e.name;  // NaN guard: a NaN gap fails here
            worst = std::max(worst, gap);
        }
    }
    return worst;
}

json exportedSkeleton(const Stores& stores) {
    const auto& s = stores.skeleton.state();
    return json::parse(buildSkeletonJson(s.bones, s.setupPose, {}, {}, stores.animation.state().keyframes, kFps));
}

}  // namespace

TEST(SpineExportRuntime, UniformlyScaledRigPlaysWhereTheEditorPutsIt) {
    Stores stores;
    buildRig(stores);
    const json doc = exportedSkeleton(stores);
    EXPECT_LT(largestGap(stores, doc), 0.01);
}

TEST(SpineExportRuntime, TheEvaluatorSeesAMissingNoScale) {
    // Without "noScale" the runtime would scale children by every ancestor:
    // the comparison above must be able to notice that.
    Stores stores;
    buildRig(stores);
    json doc = exportedSkeleton(stores);
    for (json& b : doc["bones"]) b.erase("transform");
    EXPECT_GT(largestGap(stores, doc), 1.0);
}
