// Opening and saving at the scale of the largest rigs: 16,000 bones in
// chains, 1,600 slots, every bone keyed on three of 40 frames. The 1.1
// layout holds one plain animation; the 1.2 layout two, the second eased,
// stepped in places and swapping images. Pictures are left out, so the
// figures are the skeleton's and the keys' alone.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "io/ProjectFile.h"
#include "model/BoneKeyTables.h"
#include "model/PoseMath.h"
#include "model/Stores.h"
#include "support/StoreAccess.h"

namespace {

using namespace rigwell;

// Builds one synthetic rig in a Stores object and times three jobs on it: reading and loading the
// project text, producing that text, and building the document alone. Each benchmark calls fillRig
// once before its timed loop, so making the rig stays out of the figures. The benchmark argument
// picks the content, 2 for two animations and 1 for one. Slots refer to bones by id and keys refer
// to both, so fillRig makes bones first, then slots, then keys.
constexpr int kBones = 16000;
constexpr int kSlots = 1600;
constexpr int kDuration = 40;

void fillRig(Stores& stores, bool twoAnimations) {
    // Set in one go: adding the bones one by one places every bone again each time.
    std::vector<Bone> bones;
    bones.reserve(kBones);
    for (int i = 0; i < kBones; ++i) {
        // A figure is 100 bones. Bone 137 is number 37 of figure 1 and hangs from 136, while bone
        // 130 starts a chain, so it hangs from root 100 and gets rotation 3 * 36 = 108.
        const int figure = i / 100, inFigure = i % 100;
        Bone bone;
        bone.name = "figure " + std::to_string(figure) + " bone " + std::to_string(inFigure);
        bone.length = 30;
        if (inFigure == 0) {
            // Sixteen figures to a row: figure 37 is in column 5 of row 2, so x is (5 - 8) * 240 =
            // -720 and y is (2 - 5) * 220 = -660.
            bone.x = (figure % 16 - 8) * 240.0;
            bone.y = (figure / 16 - 5) * 220.0;
        } else if (inFigure % 10 == 0) {
            bone.parentId = i - inFigure;
            bone.rotation = inFigure / 10 * 36.0;
            bone.x = 10;
        } else {
            bone.parentId = i - 1;
            bone.x = 30;
            bone.rotation = 4;
        }
        // addBone is bypassed, so ids are given by hand. They equal the position in the vector,
        // which the parent ids above count on.
        bone.id = i;
        bones.push_back(std::move(bone));
    }
    computeWorldTransforms(bones);
    StoreAccess::assign(stores.skeleton, [&](SkeletonFields& skeleton) {
        skeleton.bones = std::move(bones);
        // Ids 0 to 15999 are taken, so the counter moves to 16000 together with the bones.
        skeleton.boneIdCounter = kBones;
    });
    for (int i = 0; i < kSlots; ++i) {
        // The step is 16000 / 1600 = 10: slot 25 goes on bone 250, so images sit on roots and on
        // first bones of chains.
        const Slot slot = stores.slots.addSlot(i * (kBones / kSlots), "slot " + std::to_string(i));
        Attachment attachment;
        attachment.name = "image " + std::to_string(i);
        attachment.imagePath = attachment.name + ".png";
        attachment.width = 96;
        attachment.height = 96;
        stores.slots.addAttachment(slot.id, attachment);
        // The swap keys below read attachmentName back from the store, so it has to be set by
        // then.
        stores.slots.setSlotAttachment(slot.id, attachment.name);
    }
    stores.skeleton.saveSetupPose();
    KeyframeTable plain, eased;
    for (const Bone& bone : stores.skeleton.state().bones) {
        BoneKeys keys;
        Keyframe middle(bone.pose()), end(bone.pose());
        middle.rotation += 12 * std::sin(bone.id * 0.7);
        end.rotation -= 8 * std::cos(bone.id * 0.3);
        keys[0] = Keyframe(bone.pose());
        keys[kDuration / 2] = middle;
        // Frames count from 0, so the keys sit on 0, 20 and 39.
        keys[kDuration - 1] = end;
        plain.set(bone.id, keys);
        for (auto& [frame, key] : keys) {
            key.rotation += 5 * std::sin(bone.id * 0.11 + frame);
            // The test for 3 comes first: bone 21 is eased although 7 divides it too, and bone 7
            // is stepped.
            if (bone.id % 3 == 0) key.curve = KeyCurve::bezier(0.25, 0.1, 0.25, 1);
            else if (bone.id % 7 == 0) key.curve = KeyCurve::stepped();
        }
        eased.set(bone.id, keys);
    }
    std::vector<Animation> animations(1);
    animations[0].duration = kDuration;
    animations[0].tracks = tracksFromTables(plain);
    if (twoAnimations) {
        animations[0].name = "walk";
        SlotKeyTable swaps;
        for (const Slot& slot : stores.slots.state().slots)
            if (slot.id % 4 == 0) swaps[slot.id] = {{0, slot.attachmentName}, {20, std::nullopt}, {30, slot.attachmentName}};
        Animation wave;
        wave.name = "wave";
        wave.duration = kDuration;
        wave.tracks = tracksFromTables(eased, swaps);
        animations.push_back(std::move(wave));
    }
    stores.animation.setAnimations(std::move(animations), 0);
}

// Open: read the text, check it, replace the stores' document.
void BM_OpenRig(benchmark::State& state) {
    Stores stores;
    fillRig(stores, state.range(0) == 2);
    const std::string text = projectText(stores);
    for (auto _ : state) {
        // The read takes the string over, so each round needs a fresh copy, made while the clock
        // is stopped.
        state.PauseTiming();
        std::string opened;
        opened.reserve(text.size() + 64);
        opened = text;
        state.ResumeTiming();
        auto document = readProjectText(std::move(opened));
        if (!document.ok()) return state.SkipWithError("read failed");
        // The same stores are loaded every round, so replacing a full document is part of the
        // time.
        loadProjectDocument(stores, std::move(document).value(), std::nullopt);
    }
    state.SetLabel(state.range(0) == 2 ? "1.2, two animations" : "1.1");
}
BENCHMARK(BM_OpenRig)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// Save: the document the file holds, and its text.
void BM_SaveRig(benchmark::State& state) {
    Stores stores;
    fillRig(stores, state.range(0) == 2);
    std::size_t size = 0;
    for (auto _ : state) {
        const std::string text = projectText(stores);
        // Kept outside the loop for the label; the stores don't change between rounds.
        size = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetLabel((state.range(0) == 2 ? "1.2, two animations, " : "1.1, ") + std::to_string(size) + " bytes");
}
BENCHMARK(BM_SaveRig)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The document alone, without printing it.
void BM_BuildRigDocument(benchmark::State& state) {
    Stores stores;
    fillRig(stores, state.range(0) == 2);
    for (auto _ : state) {
        ProjectDocument document = buildProjectDocument(stores);
        benchmark::DoNotOptimize(document.bones->data());
    }
    state.SetLabel(state.range(0) == 2 ? "1.2, two animations" : "1.1");
}
BENCHMARK(BM_BuildRigDocument)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
