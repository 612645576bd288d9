// Plays an exported Spine package in the Spine 4.1 runtime and compares every
// frame with the poses `rigwell-cli pose` prints.
//
//   node pose-in-runtime.mjs <runtime folder> <skeleton.json or .skel> <atlas.atlas> <poses.json>
//
// poses.json: {"animations": [<the output of rigwell-cli pose>, ...]}, in the
// editor's axes (x right, y down). The runtime's bones are turned into those
// axes: (x, y) -> (x, -y), and the matrix [a b; c d] -> [a -b; -c d].
// A pose naming a "skin" is played with that skin set; one with "loops": n
// is played n times over, looping, as a game plays it, and the events the
// runtime fires on each frame are compared with the pose's.
// Prints one JSON line: the frames compared, the largest differences of
// world positions and matrix entries, and the attachment mismatches; where
// the poses give them, the largest differences of slot colours and dark
// colours, mismatched dark colours and blend modes, and mismatched draw orders.
import { readFileSync } from "node:fs";
import { loadAtlas, loadRuntime } from "./runtime-atlas.mjs";

const [runtimeDir, skeletonPath, atlasPath, posesPath] = process.argv.slice(2);
if (!posesPath) {
    console.error("usage: node pose-in-runtime.mjs <runtime folder> <skeleton.json> <atlas.atlas> <poses.json>");
    process.exit(2);
}
const spine = await loadRuntime(runtimeDir);

// Meshes map their uvs into the page by its size: the atlas with page-sized textures.
const atlas = loadAtlas(spine, atlasPath);
// A binary skeleton (.skel) is read by the runtime's binary loader.
const loader = new spine.AtlasAttachmentLoader(atlas);
const data = skeletonPath.endsWith(".skel")
    ? new spine.SkeletonBinary(loader).readSkeletonData(new Uint8Array(readFileSync(skeletonPath)))
    : new spine.SkeletonJson(loader).readSkeletonData(readFileSync(skeletonPath, "utf8"));
const poses = JSON.parse(readFileSync(posesPath, "utf8"));
const skeleton = new spine.Skeleton(data);

const result = {
    animations: [], frames: 0, bones: 0, maxPosition: 0, maxMatrix: 0, regions: 0, maxVertex: 0, maxVertexBySlot: {},
    attachmentMismatches: [],
    guides: 0, maxGuide: 0, sequences: 0, sequenceMismatches: [], skinMismatches: [], events: 0, eventMismatches: [],
    colors: 0, maxColor: 0, maxDark: 0, blackDarkForNone: 0, lookMismatches: [], drawOrders: 0, drawOrderMismatches: [],
    ikConstraints: 0, maxIkMix: 0,
    // Meshes: every world vertex, in vertex order, against the pose's `vertices`.
    meshes: 0, maxMeshVertex: 0, maxMeshVertexBySlot: {}, meshLengthMismatches: []
};
// The runtime's blend modes by their index (BlendMode in spine-core).
const blendWords = ["normal", "additive", "multiply", "screen"];
// The runtime's region corners (bottom-left, top-left, top-right,
// bottom-right, y up) in the order the pose lists them (the image's top-left,
// top-right, bottom-right, bottom-left).
const cornerOrder = [1, 2, 3, 0];
const corners = new Array(8);
for (const pose of poses.animations) {
    const animation = data.findAnimation(pose.animation);
    if (!animation) throw new Error(`the package has no animation "${pose.animation}"`);
    result.animations.push(animation.name);
    skeleton.setSkin(pose.skin ? data.findSkin(pose.skin) : null);
    if (pose.skin && !skeleton.skin) throw new Error(`the package has no skin "${pose.skin}"`);
    skeleton.setSlotsToSetupPose();
    const loops = pose.loops ?? 1;
    // The runtime takes an animation's length from its last key; a game
    // looping the editor's animation loops over all of its frames.
    if (loops > 1) animation.duration = pose.frames.length / pose.fps;
    let lastTime = -1;
    for (let loop = 0; loop < loops; loop++) for (const frame of pose.frames) {
        // The time the runtime itself stores for a key on this frame.
        const time = Math.fround(frame.frame / pose.fps);
        skeleton.setToSetupPose();
        const fired = [];
        animation.apply(skeleton, lastTime, time, loops > 1, fired, 1, spine.MixBlend.setup, spine.MixDirection.mixIn);
        lastTime = time;
        skeleton.updateWorldTransform();
        const firedHere = fired.map(e => ({
            name: e.data.name, int: e.intValue, float: Math.fround(e.floatValue), string: e.stringValue,
            ...(e.data.audioPath ? { volume: Math.fround(e.volume), balance: Math.fround(e.balance) } : {})
        }));
        const oursHere = (frame.events ?? []).map(e => ({
            name: e.name, int: e.int, float: Math.fround(e.float), string: e.string,
            ...(e.volume !== undefined ? { volume: Math.fround(e.volume), balance: Math.fround(e.balance) } : {})
        }));
        if (JSON.stringify(firedHere) !== JSON.stringify(oursHere))
            result.eventMismatches.push({ animation: animation.name, loop, frame: frame.frame, ours: oursHere, runtime: firedHere });
        result.events += firedHere.length;
        for (const ours of frame.bones) {
            const bone = skeleton.findBone(ours.name);
            if (!bone) throw new Error(`the package has no bone "${ours.name}"`);
            result.maxPosition = Math.max(result.maxPosition, Math.abs(bone.worldX - ours.x),
                                          Math.abs(-bone.worldY - ours.y));
            result.maxMatrix = Math.max(result.maxMatrix, Math.abs(bone.a - ours.a), Math.abs(-bone.b - ours.b),
                                        Math.abs(-bone.c - ours.c), Math.abs(bone.d - ours.d));
            result.bones++;
        }
        for (const ours of frame.ik ?? []) {
            const constraint = skeleton.findIkConstraint(ours.name);
            if (!constraint) throw new Error(`the package has no IK constraint "${ours.name}"`);
            result.maxIkMix = Math.max(result.maxIkMix, Math.abs(constraint.mix - ours.mix));
            result.ikConstraints++;
        }
        for (const ours of frame.slots) {
            const slot = skeleton.findSlot(ours.name);
            if (!slot) throw new Error(`the package has no slot "${ours.name}"`);
            const attachment = slot.getAttachment();
            const actual = attachment ? attachment.name : null;
            if (actual !== ours.attachment)
                result.attachmentMismatches.push(
                    { animation: animation.name, frame: frame.frame, slot: ours.name, ours: ours.attachment, runtime: actual });
            if (attachment) {
                // Which skin gave the attachment: the skin set, else the default skin.
                const fromSkin = skeleton.skin && skeleton.skin.getAttachment(slot.data.index, attachment.name) === attachment
                    ? skeleton.skin.name : "default";
                if (fromSkin !== ours.attachmentSkin)
                    result.skinMismatches.push(
                        { animation: animation.name, frame: frame.frame, slot: ours.name, ours: ours.attachmentSkin, runtime: fromSkin });
            }
            if (attachment && attachment.sequence) {
                const sequence = attachment.sequence;
                let index = slot.sequenceIndex === -1 ? sequence.setupIndex : slot.sequenceIndex;
                index = Math.min(index, sequence.regions.length - 1);
                if (index !== ours.sequenceIndex)
                    result.sequenceMismatches.push(
                        { animation: animation.name, frame: frame.frame, slot: ours.name, ours: ours.sequenceIndex, runtime: index });
                result.sequences++;
            }
            if (attachment instanceof spine.BoundingBoxAttachment || attachment instanceof spine.PointAttachment) {
                let world;
                if (attachment instanceof spine.PointAttachment) {
                    const p = attachment.computeWorldPosition(slot.bone, new spine.Vector2());
                    world = [p.x, p.y];
                } else {
                    world = new Array(attachment.worldVerticesLength);
                    attachment.computeWorldVertices(slot, 0, attachment.worldVerticesLength, world, 0, 2);
                }
                if (world.length !== ours.vertices.length) throw new Error(`slot "${ours.name}": ${world.length / 2} vertices in the runtime, ${ours.vertices.length / 2} in the pose`);
                for (let i = 0; i < world.length; i += 2)
                    result.maxGuide = Math.max(result.maxGuide, Math.abs(world[i] - ours.vertices[i]),
                                               Math.abs(-world[i + 1] - ours.vertices[i + 1]));
                result.guides++;
            }
            if (ours.color) {
                // Slot colours: each channel from 0 to 1; the dark colour is null without two-colour tint.
                const c = slot.color;
                result.maxColor = Math.max(result.maxColor, Math.abs(c.r - ours.color[0]), Math.abs(c.g - ours.color[1]),
                                           Math.abs(c.b - ours.color[2]), Math.abs(c.a - ours.color[3]));
                // A slot keyed with two colours but without a dark colour of its own is
                // exported with a black one: drawn alike, counted apart.
                const dark = slot.darkColor;
                const blackForNone = ours.dark === null && dark !== null && dark.r === 0 && dark.g === 0 && dark.b === 0;
                if (blackForNone) result.blackDarkForNone++;
                else if ((dark === null) !== (ours.dark === null))
                    result.lookMismatches.push({ animation: animation.name, frame: frame.frame, slot: ours.name,
                                                 ours: ours.dark, runtime: dark && [dark.r, dark.g, dark.b] });
                else if (dark)
                    result.maxDark = Math.max(result.maxDark, Math.abs(dark.r - ours.dark[0]),
                                              Math.abs(dark.g - ours.dark[1]), Math.abs(dark.b - ours.dark[2]));
                if (blendWords[slot.data.blendMode] !== ours.blend)
                    result.lookMismatches.push({ animation: animation.name, frame: frame.frame, slot: ours.name,
                                                 ours: ours.blend, runtime: blendWords[slot.data.blendMode] });
                result.colors++;
            }
            if (attachment instanceof spine.RegionAttachment && ours.vertices.length === 8) {
                attachment.computeWorldVertices(slot, corners, 0, 2);
                let gap = 0;
                cornerOrder.forEach((from, to) => {
                    gap = Math.max(gap, Math.abs(corners[2 * from] - ours.vertices[2 * to]),
                                   Math.abs(-corners[2 * from + 1] - ours.vertices[2 * to + 1]));
                });
                result.maxVertex = Math.max(result.maxVertex, gap);
                result.maxVertexBySlot[ours.name] = Math.max(result.maxVertexBySlot[ours.name] ?? 0, gap);
                result.regions++;
            }
            if (attachment instanceof spine.MeshAttachment) {
                const world = new Array(attachment.worldVerticesLength);
                attachment.computeWorldVertices(slot, 0, attachment.worldVerticesLength, world, 0, 2);
                if (world.length !== ours.vertices.length) {
                    result.meshLengthMismatches.push({ animation: animation.name, frame: frame.frame, slot: ours.name,
                                                       ours: ours.vertices.length, runtime: world.length });
                } else {
                    let gap = 0;
                    for (let i = 0; i < world.length; i += 2)
                        gap = Math.max(gap, Math.abs(world[i] - ours.vertices[i]),
                                       Math.abs(-world[i + 1] - ours.vertices[i + 1]));
                    result.maxMeshVertex = Math.max(result.maxMeshVertex, gap);
                    result.maxMeshVertexBySlot[ours.name] = Math.max(result.maxMeshVertexBySlot[ours.name] ?? 0, gap);
                    result.meshes++;
                }
            }
        }
        if (frame.drawOrder) {
            const runtimeOrder = skeleton.drawOrder.map((slot) => slot.data.name);
            if (JSON.stringify(runtimeOrder) !== JSON.stringify(frame.drawOrder))
                result.drawOrderMismatches.push({ animation: animation.name, frame: frame.frame, ours: frame.drawOrder,
                                                  runtime: runtimeOrder });
            result.drawOrders++;
        }
        result.frames++;
    }
}
console.log(JSON.stringify(result));
