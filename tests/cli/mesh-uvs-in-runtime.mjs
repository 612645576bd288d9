// Loads a Spine skeleton and its atlas in the Spine 4.1 runtime and prints,
// for every mesh attachment of every skin, where its vertices sample the
// atlas page: the page's name and size and the runtime's page uvs
// (MeshAttachment.updateRegion), beside the mesh's own uvs over its image.
//
//   node mesh-uvs-in-runtime.mjs <runtime folder> <skeleton.json> <atlas.atlas>
//
// Prints one JSON line: {"meshes": [{"skin", "slot", "name", "page", "pageWidth",
// "pageHeight", "uvs": [...], "regionUVs": [...]}, ...]}.
import { readFileSync } from "node:fs";
import { loadAtlas, loadRuntime } from "./runtime-atlas.mjs";

const [runtimeDir, skeletonPath, atlasPath] = process.argv.slice(2);
if (!atlasPath) {
    console.error("usage: node mesh-uvs-in-runtime.mjs <runtime folder> <skeleton.json> <atlas.atlas>");
    process.exit(2);
}
const spine = await loadRuntime(runtimeDir);
const atlas = loadAtlas(spine, atlasPath);
const data = new spine.SkeletonJson(new spine.AtlasAttachmentLoader(atlas)).readSkeletonData(readFileSync(skeletonPath, "utf8"));
const meshes = [];
for (const skin of data.skins)
    for (const entry of skin.getAttachments()) {
        const a = entry.attachment;
        if (!(a instanceof spine.MeshAttachment)) continue;
        meshes.push({ skin: skin.name, slot: data.slots[entry.slotIndex].name, name: entry.name, page: a.region.page.name,
                      pageWidth: a.region.page.width, pageHeight: a.region.page.height, uvs: Array.from(a.uvs),
                      regionUVs: Array.from(a.regionUVs) });
    }
console.log(JSON.stringify({ meshes }));
