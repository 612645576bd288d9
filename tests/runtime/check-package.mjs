// Plays an exported Spine package in the Spine 4.1 runtime and compares it
// with the poses the editor gives.
//
//   node check-package.mjs <skeleton.json> <atlas.atlas> <expected.json>
//
// expected.json: {"fps": N, "animations": [{"name": ..., "frames": [{"bones":
// {"<bone>": [worldX, worldY, worldRotation, a, b, c, d]}, "slots": {"<slot>": name|null}}]}]},
// frame k at time k / fps, in the runtime's axes (y up, counter-clockwise);
// a, b, c, d (the linear part of the bone's world matrix) may be left out.
// Prints one JSON line: the largest differences, the attachment mismatches and
// each animation's duration as the runtime reads it.
import { readFileSync } from "node:fs";
import * as spine from "@esotericsoftware/spine-core";

const [skeletonPath, atlasPath, expectedPath] = process.argv.slice(2);
if (!expectedPath) {
    console.error("usage: node check-package.mjs <skeleton.json> <atlas.atlas> <expected.json>");
    process.exit(2);
}

const atlas = new spine.TextureAtlas(readFileSync(atlasPath, "utf8"));
const reader = new spine.SkeletonJson(new spine.AtlasAttachmentLoader(atlas));
const data = reader.readSkeletonData(readFileSync(skeletonPath, "utf8"));
const expected = JSON.parse(readFileSync(expectedPath, "utf8"));
const skeleton = new spine.Skeleton(data);

const angleGap = (a, b) => {
    const d = (((a - b) % 360) + 540) % 360 - 180;
    return Math.abs(d);
};

const result = { animations: [], durations: {}, frames: 0, maxPosition: 0, maxRotation: 0, maxMatrix: 0, attachmentMismatches: [] };
for (const animationExpected of expected.animations) {
    const animation = data.findAnimation(animationExpected.name);
    if (!animation) throw new Error(`the package has no animation "${animationExpected.name}"`);
    result.animations.push(animation.name);
    result.durations[animation.name] = animation.duration;
    animationExpected.frames.forEach((frameExpected, frame) => {
        // The time the runtime itself stores for a key on this frame.
        const time = Math.fround(frame / expected.fps);
        skeleton.setToSetupPose();
        animation.apply(skeleton, time, time, false, null, 1, spine.MixBlend.setup, spine.MixDirection.mixIn);
        skeleton.updateWorldTransform();
        for (const [name, [x, y, rotation, ...matrix]] of Object.entries(frameExpected.bones)) {
            const bone = skeleton.findBone(name);
            if (!bone) throw new Error(`the package has no bone "${name}"`);
            result.maxPosition = Math.max(result.maxPosition, Math.abs(bone.worldX - x), Math.abs(bone.worldY - y));
            result.maxRotation = Math.max(result.maxRotation, angleGap(bone.getWorldRotationX(), rotation));
            if (matrix.length === 4) {
                const [a, b, c, d] = matrix;
                result.maxMatrix = Math.max(result.maxMatrix, Math.abs(bone.a - a), Math.abs(bone.b - b),
                                            Math.abs(bone.c - c), Math.abs(bone.d - d));
            }
        }
        for (const [name, shown] of Object.entries(frameExpected.slots)) {
            const slot = skeleton.findSlot(name);
            if (!slot) throw new Error(`the package has no slot "${name}"`);
            const attachment = slot.getAttachment();
            const actual = attachment ? attachment.name : null;
            if (actual !== shown)
                result.attachmentMismatches.push({ animation: animation.name, frame, slot: name, shown, runtime: actual });
        }
        result.frames++;
    });
}
console.log(JSON.stringify(result));
