// IK constraints in the model: the runtime's rules checked when one is
// made, every edit one undo step, and the pose they give.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "model/IkEditing.h"
#include "model/BoneEditing.h"
#include "model/EditCommands.h"
#include "model/Pose.h"
#include "model/Stores.h"
#include "model/TrackSampler.h"
#include "model/TrackKinds.h"
#include "support/TestBones.h"

using namespace rigwell;

namespace {

// root -> hip -> thigh -> shin -> foot, and a target under the root.
struct Leg {
    Stores s;
    // The ids are filled in by the constructor, so a test's lambdas take the Leg and read them
    // from it; they can't be captured before a Leg exists.
    BoneId root = 0, hip = 0, thigh = 0, shin = 0, foot = 0, target = 0;

    // Under the Rigwell rule, as a plain bone.
    BoneId add(const char* name, std::optional<BoneId> parent, double x, double y, double rotation, double length) {
        return rigwell::testing::addBone(s, name, parent, x, y, rotation, length, Inherit::Rigwell);
    }

    // Parents are added before their children because `add` takes the parent's id. The thigh's 90
    // degrees point down the screen, so at setup the thigh starts at (100, 100), the shin at (100,
    // 200) and the foot at (100, 300). The root sits unturned at the origin, so the target's x and
    // y are also its world position, which the pose tests rely on when they move it.
    Leg() {
        root = add("root", std::nullopt, 0, 0, 0, 10);
        hip = add("hip", root, 100, 100, 0, 10);
        thigh = add("thigh", hip, 0, 0, 90, 100);
        shin = add("shin", thigh, 100, 0, 0, 100);
        foot = add("foot", shin, 100, 0, 0, 20);
        target = add("target", root, 250, 150, 0, 10);
        // The tests count undo steps from zero, so nothing recorded while building the skeleton
        // may remain.
        s.history.clearHistory();
    }

    const Pose& pose() { return s.pose.pose(); }
    // World position of a bone's origin; `bones` and `world` run in parallel, so one index serves
    // both. The foot's origin doubles as the shin's tip, and the shin's as the knee. An unknown id
    // gives NaN, which fails every near, less-than or greater-than check instead of passing by
    // chance.
    Point at(BoneId id) {
        const Pose& p = pose();
        for (std::size_t i = 0; i < p.bones.size(); ++i)
            if (p.bones[i].id == id) return {p.world[i].x, p.world[i].y};
        return {NAN, NAN};
    }
};

// Chain and target are functions because each case gets a fresh Leg, and the ids are read from
// that one.
struct RuleCase {
    const char* what;
    std::function<std::vector<BoneId>(const Leg&)> chain;
    std::function<BoneId(const Leg&)> target;
    const char* message;  // a part of the refusal
};

TEST(IkConstraintRules, MakingOneThatBreaksARuleSaysWhichAndChangesNothing) {
    // Some cases break two rules, and the expected text then fixes which is reported. The target
    // lies below the root as well, yet both root cases must name the missing parent; the shin lies
    // below the thigh, yet must be reported as being in the chain. The three-bone case is a proper
    // parent-to-child run, so only its length is at fault.
    const RuleCase cases[] = {
        {"a one-bone chain on a root", [](const Leg& l) { return std::vector{l.root}; }, [](const Leg& l) { return l.target; },
         "needs a bone with a parent; \"root\" has none"},
        {"a two-bone chain from a root", [](const Leg& l) { return std::vector{l.root, l.hip}; },
         [](const Leg& l) { return l.target; }, "first bone needs a parent; \"root\" has none"},
        {"a second bone that is a grandchild", [](const Leg& l) { return std::vector{l.thigh, l.foot}; },
         [](const Leg& l) { return l.target; }, "\"foot\" is not a child of \"thigh\""},
        {"the target in the chain", [](const Leg& l) { return std::vector{l.thigh, l.shin}; },
         [](const Leg& l) { return l.shin; }, "\"shin\" is in the chain"},
        {"the target below the chain", [](const Leg& l) { return std::vector{l.thigh, l.shin}; },
         [](const Leg& l) { return l.foot; }, "\"foot\" lies below \"thigh\""},
        {"three bones", [](const Leg& l) { return std::vector{l.hip, l.thigh, l.shin}; },
         [](const Leg& l) { return l.target; }, "one bone or two"},
        {"a bone that is gone", [](const Leg&) { return std::vector<BoneId>{99}; }, [](const Leg& l) { return l.target; },
         "bone 99 does not exist"},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.what);
        Leg leg;
        const auto made = createIkConstraint(leg.s, c.chain(leg), c.target(leg));
        // Fatal, since the error read next exists only when the call was refused.
        ASSERT_FALSE(made);
        EXPECT_NE(made.error().find(c.message), std::string::npos) << made.error();
        EXPECT_TRUE(leg.s.skeleton.state().ikConstraints.empty());
        EXPECT_TRUE(leg.s.history.state().past.empty());
    }
}

// One edit and the test for its effect. `changed` runs twice, after the edit and again after the
// redo, so it must look only at the resulting state. `edit` returns void because gtest's ASSERT
// macros need that.
struct EditCase {
    const char* what;
    bool animate = false;
    std::function<void(Leg&, IkId)> edit;
    // What the edit must have changed.
    std::function<bool(const Leg&, IkId)> changed;
};

TEST(IkConstraintEditing, EveryEditIsOneStepThatUndoesAndRedoes) {
    // Each case starts with two constraints, the thigh and shin one first and the foot one second.
    // A creation therefore makes three, and moving index 1 to 0 pushes `id` to index 1.
    const EditCase cases[] = {
        {"create", false, [](Leg& l, IkId) { ASSERT_TRUE(createIkConstraint(l.s, {l.hip}, l.target)); },
         [](const Leg& l, IkId) { return l.s.skeleton.state().ikConstraints.size() == 3; }},
        {"create from the selection", false,
         [](Leg& l, IkId) {
             // Picked child first on purpose: the chain must still come out as thigh, then shin.
             l.s.editor.selectBones({l.shin, l.thigh, l.target});
             ASSERT_TRUE(createIkConstraintFromSelection(l.s));
         },
         [](const Leg& l, IkId) {
             const auto& list = l.s.skeleton.state().ikConstraints;
             return list.size() == 3 && list[2].bones == std::vector{l.thigh, l.shin} && list[2].target == l.target;
         }},
        {"rename", false, [](Leg& l, IkId id) { ASSERT_TRUE(renameIkConstraint(l.s, id, "left leg")); },
         [](const Leg& l, IkId id) { return l.s.skeleton.findIkConstraint(id)->name == "left leg"; }},
        {"delete", false, [](Leg& l, IkId id) { deleteIkConstraint(l.s, id); },
         [](const Leg& l, IkId id) { return l.s.skeleton.findIkConstraint(id) == nullptr; }},
        {"reorder", false, [](Leg& l, IkId) { moveIkConstraint(l.s, 1, 0); },
         [](const Leg& l, IkId id) { return l.s.skeleton.state().ikConstraints[1].id == id; }},
        {"set mix and bend", false, [](Leg& l, IkId id) { setIkValues(l.s, id, IkValues{.mix = 0.25, .softness = {}, .bend = -1, .compress = {}, .stretch = {}, .uniform = {}}); },
         [](const Leg& l, IkId id) {
             const IkConstraint* c = l.s.skeleton.findIkConstraint(id);
             return c->mix == 0.25 && c->bend == -1;
         }},
        {"set uniform in animate mode (setup only)", true,
         [](Leg& l, IkId id) { setIkValues(l.s, id, IkValues{.mix = {}, .softness = {}, .bend = {}, .compress = {}, .stretch = {}, .uniform = true}); },
         [](const Leg& l, IkId id) { return l.s.skeleton.findIkConstraint(id)->uniform; }},
        {"key mix and stretch in animate mode", true,
         [](Leg& l, IkId id) { setIkValues(l.s, id, IkValues{.mix = 0.5, .softness = {}, .bend = {}, .compress = {}, .stretch = true, .uniform = {}}); },
         [](const Leg& l, IkId id) {
             // The key must land on frame 6, where the loop below puts the playhead. Value 0 is
             // the mix, and value 3 holds 2 when stretch is on. The constraint's own mix must stay
             // at 1, as the edit belongs to the animation and not to the setup.
             const TrackKeys* keys = l.s.animation.state().tracks.find({TrackKind::IkConstraint, id});
             return keys && keys->contains(6) && keys->at(6).value[0] == 0.5 && keys->at(6).value[3] == 2 &&
                    l.s.skeleton.findIkConstraint(id)->mix == 1;
         }},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.what);
        Leg leg;
        const IkId id = createIkConstraint(leg.s, {leg.thigh, leg.shin}, leg.target).value();
        // A second one, so that the order can change.
        ASSERT_TRUE(createIkConstraint(leg.s, {leg.foot}, leg.target));
        if (c.animate) {
            leg.s.editor.setMode(EditorMode::Animate);
            leg.s.animation.setFrame(6);
        }
        // Cleared after the constraints, mode and frame are set, so that the one step counted
        // below is the edit's own.
        leg.s.history.clearHistory();
        // Copies, not references: the edit and the undo both alter the live state.
        const SkeletonFields before = leg.s.skeleton.state();
        const Tracks tracksBefore = leg.s.animation.state().tracks;
        c.edit(leg, id);
        // Checked before undoing, because an edit that did nothing would pass the undo comparison.
        ASSERT_TRUE(c.changed(leg, id));
        EXPECT_EQ(leg.s.history.state().past.size(), 1u);
        const SkeletonFields after = leg.s.skeleton.state();
        leg.s.history.undo();
        // Both stores are compared, since an edit may write to either: keying leaves the
        // constraints alone, so only the tracks can show that it was undone.
        EXPECT_EQ(leg.s.skeleton.state().ikConstraints, before.ikConstraints);
        EXPECT_TRUE(leg.s.animation.state().tracks == tracksBefore);
        leg.s.history.redo();
        EXPECT_EQ(leg.s.skeleton.state().ikConstraints, after.ikConstraints);
        EXPECT_TRUE(c.changed(leg, id));
    }
}

TEST(IkConstraintEditing, ANameMustBeUniqueAndNotEmpty) {
    Leg leg;
    const IkId first = createIkConstraint(leg.s, {leg.thigh, leg.shin}, leg.target).value();
    const IkId second = createIkConstraint(leg.s, {leg.foot}, leg.target).value();
    // The default name comes from the shin, the last bone of the chain; the clash tested below
    // depends on it.
    EXPECT_EQ(leg.s.skeleton.findIkConstraint(first)->name, "shin IK");
    leg.s.history.clearHistory();
    EXPECT_EQ(renameIkConstraint(leg.s, second, "shin IK").error(), "another IK constraint is called \"shin IK\"");
    EXPECT_EQ(renameIkConstraint(leg.s, second, "").error(), "an IK constraint needs a name");
    EXPECT_TRUE(leg.s.history.state().past.empty());
}

TEST(IkConstraintEditing, DeletingABoneOfTheChainDropsTheConstraintUntilUndone) {
    Leg leg;
    ASSERT_TRUE(createIkConstraint(leg.s, {leg.thigh, leg.shin}, leg.target));
    // The bone deleted here is the target, which the constraint refers to just as it does to its
    // chain.
    leg.s.editor.selectBone(leg.target);
    deleteSelectedBones(leg.s);
    EXPECT_TRUE(leg.s.skeleton.state().ikConstraints.empty());
    // A single undo must bring the constraint back, so its removal belongs to the same step as the
    // bone's.
    leg.s.history.undo();
    EXPECT_EQ(leg.s.skeleton.state().ikConstraints.size(), 1u);
}

// The three targets lie about 158, 160 and 82 from the hip, all under the 200 the two bones span
// when straight.
TEST(IkPose, TheChainReachesTheTargetAndFollowsItWhenItMoves) {
    Leg leg;
    ASSERT_TRUE(createIkConstraint(leg.s, {leg.thigh, leg.shin}, leg.target));
    // Both bones 100 long from the hip at (100, 100): the target at
    // (250, 150) lies within reach, so the shin's tip lands on it.
    for (const Point target : {Point{250, 150}, Point{100, 260}, Point{20, 120}}) {
        BonePatch moved;
        moved.x = target.x;
        moved.y = target.y;
        leg.s.skeleton.updateBone(leg.target, moved);
        const Point foot = leg.at(leg.foot);
        EXPECT_NEAR(foot.x, target.x, 1e-6);
        EXPECT_NEAR(foot.y, target.y, 1e-6);
        // The knee staying 100 from the hip shows that the bones turned to reach the target and
        // did not stretch.
        const Point knee = leg.at(leg.shin);
        EXPECT_NEAR(std::hypot(knee.x - 100, knee.y - 100), 100, 1e-6);
    }
}

TEST(IkPose, BendDirectionPicksTheKneeSideAndMixBlendsTheTurn) {
    Leg leg;
    const IkId id = createIkConstraint(leg.s, {leg.thigh, leg.shin}, leg.target).value();
    BonePatch moved;
    moved.x = 100;
    moved.y = 250;  // straight below the hip, within reach
    leg.s.skeleton.updateBone(leg.target, moved);
    // On screen (y down) bend +1 turns the knee clockwise of the hip-target
    // line as the runtime's bendPositive does with y up: here to the left.
    const double positive = leg.at(leg.shin).x;
    // Fields left as {} keep their value. Were the mix reset to 0 here, the knee would stay at x =
    // 100 and the check on `negative` would fail.
    setIkValues(leg.s, id, IkValues{.mix = {}, .softness = {}, .bend = -1, .compress = {}, .stretch = {}, .uniform = {}});
    const double negative = leg.at(leg.shin).x;
    EXPECT_LT(positive, 100);
    EXPECT_GT(negative, 100);
    // Two bones of 100 over a distance of 150 put the knee sqrt(100² - 75²), about 66.1, off the
    // line: x is near 33.9 one way and 166.1 the other, mirror images about 100.
    EXPECT_NEAR(positive - 100, 100 - negative, 1e-9);
    // Mix 0 leaves the setup pose.
    setIkValues(leg.s, id, IkValues{.mix = 0.0, .softness = {}, .bend = {}, .compress = {}, .stretch = {}, .uniform = {}});
    EXPECT_NEAR(leg.at(leg.foot).x, 100, 1e-9);
    EXPECT_NEAR(leg.at(leg.foot).y, 300, 1e-9);
}

TEST(IkPose, BendAndStretchHoldFromKeyToKeyWhileMixFollowsItsCurve) {
    Leg leg;
    const IkId id = createIkConstraint(leg.s, {leg.thigh, leg.shin}, leg.target).value();
    Key a;
    // The numbers are mix, softness, bend and the stretch value, in that order.
    a.value.numbers = {0, 0, 1, 0};
    a.setCurve(KeyCurve::bezier(0.42, 0, 0.58, 1));
    Key b;
    b.value.numbers = {1, 30, -1, 2};
    Tracks tracks;
    tracks.set({TrackKind::IkConstraint, id}, {{0, a}, {10, b}});
    const auto& kind = trackKind(TrackKind::IkConstraint);
    PoseCache cache;
    Pose pose;
    for (int frame = 0; frame <= 10; ++frame) {
        SCOPED_TRACE(frame);
        // Called directly with local tracks, past the stores. The same pose and cache serve all
        // eleven frames, so a value left over from an earlier frame would show up below.
        computePose(leg.s.skeleton.state().bones, {}, &tracks, frame, pose, &cache,
                    &leg.s.skeleton.state().ikConstraints);
        const auto sampled = sampleTrack(kind, *tracks.find({TrackKind::IkConstraint, id}), frame);
        ASSERT_TRUE(sampled);
        const IkConstraint& c = pose.constraints.front();
        EXPECT_DOUBLE_EQ(c.mix, (*sampled)[0]);
        EXPECT_DOUBLE_EQ(c.softness, (*sampled)[1]);
        // Bend doesn't blend from 1 to -1: frame 9 still has the first key's value, and the change
        // comes on frame 10 itself.
        EXPECT_EQ(c.bend, frame < 10 ? 1 : -1);
        EXPECT_EQ(c.stretch, frame == 10);
        EXPECT_EQ((*sampled)[2], frame < 10 ? 1 : -1);
        // A mix held like the bend would stay at 0 on these frames, so being strictly between the
        // keys proves that it moves.
        if (frame > 0 && frame < 10) {
            EXPECT_GT(c.mix, 0);
            EXPECT_LT(c.mix, 1);
        }
    }
}

}  // namespace
