// Plays an exported Spine package in the Spine 4.1 runtime and compares every
// frame with the poses `rigwell-cli pose` prints.
//
//   node pose-in-runtime.mjs <runtime folder> <skeleton.json> <atlas.atlas> <poses.json>
//
// poses.json: {"animations": [<the output of rigwell-cli pose>, ...]}, in the
// editor's axes (x right, y down). The runtime's bones are turned into those
// axes: (x, y) -> (x, -y), and the matrix [a b; c d] -> [a -b; -c d].
// Prints one JSON line: the frames compared, the largest differences of
// world positions and matrix entries, and the attachment mismatches.
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { pathToFileURL } from "node:url";

const [runtimeDir, skeletonPath, atlasPath, posesPath] = process.argv.slice(2);
if (!posesPath) {
    console.error("usage: node pose-in-runtime.mjs <runtime folder> <skeleton.json> <atlas.atlas> <poses.json>");
    process.exit(2);
}
const spine = await import(
    pathToFileURL(join(runtimeDir, "node_modules/@esotericsoftware/spine-core/dist/index.js")).href);

const atlas = new spine.TextureAtlas(readFileSync(atlasPath, "utf8"));
// Meshes map their uvs into the page by the loaded texture's size: a texture
// of the page's size stands for the picture, which nothing here draws.
class PageTexture extends spine.Texture {
    setFilters() {}
    setWraps() {}
    dispose() {}
}
for (const page of atlas.pages) page.setTexture(new PageTexture({ width: page.width, height: page.height }));
const reader = new spine.SkeletonJson(new spine.AtlasAttachmentLoader(atlas));
const data = reader.readSkeletonData(readFileSync(skeletonPath, "utf8"));
const poses = JSON.parse(readFileSync(posesPath, "utf8"));
const skeleton = new spine.Skeleton(data);

const result = {
    animations: [], frames: 0, bones: 0, maxPosition: 0, maxMatrix: 0, regions: 0, maxVertex: 0, maxVertexBySlot: {},
    attachmentMismatches: [],
    // Meshes: every world vertex, in vertex order, against the pose's `vertices`.
    meshes: 0, maxMeshVertex: 0, maxMeshVertexBySlot: {}, meshLengthMismatches: []
};
// The runtime's region corners (bottom-left, top-left, top-right,
// bottom-right, y up) in the order the pose lists them (the image's top-left,
// top-right, bottom-right, bottom-left).
const cornerOrder = [1, 2, 3, 0];
const corners = new Array(8);
for (const pose of poses.animations) {
    const animation = data.findAnimation(pose.animation);
    if (!animation) throw new Error(`the package has no animation "${pose.animation}"`);
    result.animations.push(animation.name);
    for (const frame of pose.frames) {
        // The time the runtime itself stores for a key on this frame.
        const time = Math.fround(frame.frame / pose.fps);
        skeleton.setToSetupPose();
        animation.apply(skeleton, time, time, false, null, 1, spine.MixBlend.setup, spine.MixDirection.mixIn);
        skeleton.updateWorldTransform();
        for (const ours of frame.bones) {
            const bone = skeleton.findBone(ours.name);
            if (!bone) throw new Error(`the package has no bone "${ours.name}"`);
            result.maxPosition = Math.max(result.maxPosition, Math.abs(bone.worldX - ours.x),
                                          Math.abs(-bone.worldY - ours.y));
            result.maxMatrix = Math.max(result.maxMatrix, Math.abs(bone.a - ours.a), Math.abs(-bone.b - ours.b),
                                        Math.abs(-bone.c - ours.c), Math.abs(bone.d - ours.d));
            result.bones++;
        }
        for (const ours of frame.slots) {
            const slot = skeleton.findSlot(ours.name);
            if (!slot) throw new Error(`the package has no slot "${ours.name}"`);
            const attachment = slot.getAttachment();
            const actual = attachment ? attachment.name : null;
            if (actual !== ours.attachment)
                result.attachmentMismatches.push(
                    { animation: animation.name, frame: frame.frame, slot: ours.name, ours: ours.attachment, runtime: actual });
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
        result.frames++;
    }
}
console.log(JSON.stringify(result));
