// Times the Spine 4.1 runtime for the web (npm @esotericsoftware/spine-core)
// posing an exported skeleton frame after frame, as a game does each frame:
// setToSetupPose, the animation applied at the frame's time, then
// updateWorldTransform. Prints one JSON line: bones, frames, and the median
// over rounds of nanoseconds per frame and per bone.
//
//   node bench/pose-vs-spine-core.mjs <runtime folder> <skeleton.json> <atlas.atlas> <fps> <frames> [rounds]
//
// Frame k is posed at time k / fps, for k from 0 to frames - 1.
//
// The runtime folder holds node_modules/@esotericsoftware/spine-core
// (tests/runtime after scripts/setup).
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { pathToFileURL } from "node:url";

const [runtimeDir, skeletonPath, atlasPath, fpsText, framesText, roundsText] = process.argv.slice(2);
if (!framesText) {
    console.error("usage: node bench/pose-vs-spine-core.mjs <runtime folder> <skeleton.json> <atlas.atlas> <fps> <frames> [rounds]");
    process.exit(2);
}
const spine = await import(
    pathToFileURL(join(runtimeDir, "node_modules/@esotericsoftware/spine-core/dist/index.js")).href);
const rounds = Number(roundsText ?? 15);

const atlas = new spine.TextureAtlas(readFileSync(atlasPath, "utf8"));
const reader = new spine.SkeletonJson(new spine.AtlasAttachmentLoader(atlas));
const data = reader.readSkeletonData(readFileSync(skeletonPath, "utf8"));
const skeleton = new spine.Skeleton(data);
const animation = data.animations[0];
const fps = Number(fpsText);
const frames = Number(framesText);

function poseEveryFrame() {
    for (let k = 0; k < frames; k++) {
        const time = k / fps;
        skeleton.setToSetupPose();
        animation.apply(skeleton, time, time, false, null, 1, spine.MixBlend.setup, spine.MixDirection.mixIn);
        skeleton.updateWorldTransform();
    }
}

// Warm up until the compiler has settled, then time whole passes.
const warmUntil = process.hrtime.bigint() + 1_000_000_000n;
while (process.hrtime.bigint() < warmUntil) poseEveryFrame();
const perFrame = [];
for (let r = 0; r < rounds; r++) {
    let passes = 0;
    const start = process.hrtime.bigint();
    let now = start;
    while (now - start < 200_000_000n) {
        poseEveryFrame();
        passes++;
        now = process.hrtime.bigint();
    }
    perFrame.push(Number(now - start) / (passes * frames));
}
perFrame.sort((a, b) => a - b);
const median = perFrame[Math.floor(perFrame.length / 2)];
console.log(JSON.stringify({
    bones: skeleton.bones.length, frames, rounds, nsPerFrame: median, nsPerBone: median / skeleton.bones.length
}));
