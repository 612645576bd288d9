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
import { join } from "node:path";
import { pathToFileURL } from "node:url";

const [runtimeDir, skeletonPath, atlasPath] = process.argv.slice(2);
if (!atlasPath) {
    console.error("usage: node mesh-uvs-in-runtime.mjs <runtime folder> <skeleton.json> <atlas.atlas>");
    process.exit(2);
}
const spine = await import(
    pathToFileURL(join(runtimeDir, "node_modules/@esotericsoftware/spine-core/dist/index.js")).href);
const atlas = new spine.TextureAtlas(readFileSync(atlasPath, "utf8"));
// The uvs are fractions of the loaded texture's size: a texture of the page's size.
class PageTexture extends spine.Texture {
    setFilters() {}
    setWraps() {}
    dispose() {}
}
for (const page of atlas.pages) page.setTexture(new PageTexture({ width: page.width, height: page.height }));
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
