// Loads an exported Spine package in the Spine 4.1 runtime and tells, for
// every slot in the setup pose, the atlas page (the image file) its
// attachment is drawn from.
//
//   node slot-pictures.mjs <skeleton.json> <atlas.atlas>
//
// Prints one JSON line: {"<slot>": "<page file>" or null}.
import { readFileSync } from "node:fs";
import * as spine from "@esotericsoftware/spine-core";

const [skeletonPath, atlasPath] = process.argv.slice(2);
if (!atlasPath) {
    console.error("usage: node slot-pictures.mjs <skeleton.json> <atlas.atlas>");
    process.exit(2);
}
const atlas = new spine.TextureAtlas(readFileSync(atlasPath, "utf8"));
const reader = new spine.SkeletonJson(new spine.AtlasAttachmentLoader(atlas));
const skeleton = new spine.Skeleton(reader.readSkeletonData(readFileSync(skeletonPath, "utf8")));
skeleton.setToSetupPose();
const pages = {};
for (const slot of skeleton.slots) {
    const attachment = slot.getAttachment();
    pages[slot.data.name] = attachment && attachment.region ? attachment.region.page.name : null;
}
console.log(JSON.stringify(pages));
