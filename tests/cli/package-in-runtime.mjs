// Loads Spine packages in the Spine 4.1 runtime (TextureAtlas,
// AtlasAttachmentLoader, then SkeletonJson or SkeletonBinary by the
// skeleton file's ending) and reports what the tests compare.
//
//   node package-in-runtime.mjs <runtime folder> <request.json>
//
// request.json: {"packages": [{"skeleton": path, "atlas": path, "scale": S, "loaderScale": L}],
//                "poses": {"animations": [<rigwell-cli pose output>, ...]}}
// The poses are in the editor's axes (x right, y down) at scale 1; a package
// of scale S is compared with them times S. Prints one JSON line with, per
// package in order:
//   maxVertex, maxVertexBySlot, regions: the largest gap of a region's world
//       corners (of the whole image, a stripped region's put back by its
//       offsets) from the pose's, and how many were compared; maxVertexVsFirst: the same against
//       the first package's corners (scaled by the ratio of the scales);
//       attachmentMismatches: slots showing another attachment than the pose
//   regionList: every region attachment of every skin: its page and the
//       page's size, the region's size, offsets and whole size, its degrees,
//       and the page coordinates (uvs) of its four corners (bottom-left,
//       top-left, top-right, bottom-right of the image)
//   data: the skeleton data the runtime built, as plain values
// and "sameData": for each pair [i, j] of the request's "compare" list, the
// differences of package j's data from package i's (empty when the runtime
// holds the same skeleton data for both).
import { readFileSync } from "node:fs";
import { loadAtlas, loadRuntime } from "./runtime-atlas.mjs";

const [runtimeDir, requestPath] = process.argv.slice(2);
if (!requestPath) {
    console.error("usage: node package-in-runtime.mjs <runtime folder> <request.json>");
    process.exit(2);
}
const spine = await loadRuntime(runtimeDir);
const request = JSON.parse(readFileSync(requestPath, "utf8"));

// `loaderScale`: the reader's own scale, 1 unless given.
function load(pkg) {
    const atlas = loadAtlas(spine, pkg.atlas);
    const loader = new spine.AtlasAttachmentLoader(atlas);
    const binary = pkg.skeleton.endsWith(".skel");
    const reader = binary ? new spine.SkeletonBinary(loader) : new spine.SkeletonJson(loader);
    reader.scale = pkg.loaderScale ?? 1;
    if (binary) {
        // A copy of its own: the reader views the whole buffer behind the array.
        return reader.readSkeletonData(new Uint8Array(readFileSync(pkg.skeleton)));
    }
    return reader.readSkeletonData(readFileSync(pkg.skeleton, "utf8"));
}

// Plain values of runtime objects: numbers, strings, arrays, and objects of
// their own fields, with references to data objects given by name.
function plain(value, depth = 0) {
    if (value === null || value === undefined) return null;
    if (typeof value === "number" || typeof value === "string" || typeof value === "boolean") return value;
    if (ArrayBuffer.isView(value)) return Array.from(value);
    if (Array.isArray(value)) return value.map((v) => plain(v, depth + 1));
    if (typeof value === "object") {
        if (depth > 0 && value.name !== undefined && !(value instanceof spine.Event) &&
            (value instanceof spine.BoneData || value instanceof spine.SlotData || value instanceof spine.EventData ||
             value instanceof spine.Attachment || value instanceof spine.Skin))
            return { ref: value.name };
        if (value instanceof spine.TextureAtlasRegion) return { region: value.name };
        const out = {};
        for (const [k, v] of Object.entries(value)) {
            if (typeof v === "function") continue;
            out[k] = plain(v, depth + 1);
        }
        return out;
    }
    return null;
}

function attachmentData(attachment) {
    const out = plain(attachment);
    delete out.id;  // a counter of the loading order
    delete out.region;
    // The binary form has no "no edges": a mesh without them reads as none.
    if ("edges" in out && out.edges === null) out.edges = [];
    if (out.sequence) delete out.sequence.id;
    out.type = attachment.constructor.name;
    if (attachment.region) out.regionName = attachment.region.name;
    return out;
}

function skeletonData(data) {
    const skins = {};
    for (const skin of data.skins) {
        const entries = {};
        skin.getAttachments().forEach((entry) => {
            entries[`${data.slots[entry.slotIndex].name}/${entry.name}`] = attachmentData(entry.attachment);
        });
        skins[skin.name] = {
            bones: skin.bones.map((b) => b.name), constraints: skin.constraints.map((c) => c.name), attachments: entries
        };
    }
    // A default skin with nothing in it is no default skin.
    const defaultSkin = data.defaultSkin && data.defaultSkin.attachments.some((a) => a && Object.keys(a).length)
        ? data.defaultSkin.name : null;
    if (!defaultSkin) delete skins["default"];
    const animations = {};
    for (const animation of data.animations) {
        animations[animation.name] = {
            duration: animation.duration,
            timelines: animation.timelines.map((t) => {
                const out = plain(t);
                out.type = t.constructor.name;
                if (t.attachment) {
                    out.attachment = t.attachment.name;
                    // They hold the attachment's id, a counter of the loading order.
                    delete out.propertyIds;
                }
                // A key back to the setup order: no order (JSON) or the setup's own (binary).
                if (out.drawOrders)
                    out.drawOrders = out.drawOrders.map((o) => o ?? data.slots.map((_, i) => i));
                return out;
            })
        };
    }
    return {
        x: data.x ?? 0, y: data.y ?? 0, width: data.width ?? 0, height: data.height ?? 0,
        bones: data.bones.map((b) => plain(b)),
        // The dark colour's alpha is the renderer's to set: the JSON reads it as 1, the binary as 0.
        slots: data.slots.map((s) => { const o = plain(s); if (o.darkColor) delete o.darkColor.a; return o; }),
        ik: data.ikConstraints.map((c) => plain(c)),
        transform: data.transformConstraints.map((c) => plain(c)),
        path: data.pathConstraints.map((c) => plain(c)),
        defaultSkin, skins,
        events: data.events.map((e) => plain(e)),
        animations
    };
}

// The differences of two plain values; colours and times are single floats
// in the binary form, so numbers agree to a part in 10^5.
function differences(a, b, path, out) {
    if (out.length >= 20) return out;
    if (typeof a === "number" && typeof b === "number") {
        if (!(Math.abs(a - b) <= 1e-5 * Math.max(1, Math.abs(a))) && !(Number.isNaN(a) && Number.isNaN(b)))
            out.push(`${path}: ${a} vs ${b}`);
        return out;
    }
    if (a === null || b === null || typeof a !== "object" || typeof b !== "object") {
        if (a !== b) out.push(`${path}: ${JSON.stringify(a)} vs ${JSON.stringify(b)}`);
        return out;
    }
    if (Array.isArray(a) !== Array.isArray(b)) {
        out.push(`${path}: an array and an object`);
        return out;
    }
    const keys = new Set([...Object.keys(a), ...Object.keys(b)]);
    for (const k of keys) differences(a[k], b[k], `${path}.${k}`, out);
    return out;
}

// A stripped region's quad covers only the image's opaque part. The whole
// image's corners follow from it and the region's offsets, along the quad's
// own world axes: the quad spans pixels offsetX .. offsetX + width and
// offsetY .. offsetY + height (y up) of the whole image.
function wholeImage(r, c) {
    const [blx, bly, tlx, tly, , , brx, bry] = c;
    const ux = (brx - blx) / r.width, uy = (bry - bly) / r.width;    // one pixel right
    const vx = (tlx - blx) / r.height, vy = (tly - bly) / r.height;  // one pixel up
    const at = (u, v) => [blx + (u - r.offsetX) * ux + (v - r.offsetY) * vx, bly + (u - r.offsetX) * uy + (v - r.offsetY) * vy];
    const W = r.originalWidth, H = r.originalHeight;
    [[0, 0], [0, H], [W, H], [W, 0]].forEach(([u, v], i) => { [c[2 * i], c[2 * i + 1]] = at(u, v); });
}

const cornerOrder = [1, 2, 3, 0];  // runtime BL, TL, TR, BR -> pose TL, TR, BR, BL
const result = { packages: [], sameData: [] };
let firstCorners = null;
let firstScale = 1;
request.packages.forEach((pkg, index) => {
    const data = load(pkg);
    const scale = pkg.scale ?? 1;
    const skeleton = new spine.Skeleton(data);
    const report = { maxVertex: 0, maxVertexBySlot: {}, regions: 0, maxVertexVsFirst: 0, attachmentMismatches: [], regionList: [] };
    const corners = new Array(8);
    const all = [];
    for (const pose of request.poses?.animations ?? []) {
        const animation = data.findAnimation(pose.animation);
        if (!animation) throw new Error(`the package has no animation "${pose.animation}"`);
        for (const frame of pose.frames) {
            const time = Math.fround(frame.frame / pose.fps);
            skeleton.setToSetupPose();
            animation.apply(skeleton, time, time, false, null, 1, spine.MixBlend.setup, spine.MixDirection.mixIn);
            skeleton.updateWorldTransform();
            for (const ours of frame.slots) {
                const slot = skeleton.findSlot(ours.name);
                const attachment = slot.getAttachment();
                const actual = attachment ? attachment.name : null;
                if (actual !== ours.attachment)
                    report.attachmentMismatches.push({ frame: frame.frame, slot: ours.name, ours: ours.attachment, runtime: actual });
                if (!(attachment instanceof spine.RegionAttachment) || ours.vertices.length !== 8) continue;
                attachment.computeWorldVertices(slot, corners, 0, 2);
                wholeImage(attachment.region, corners);
                const mine = [];
                let gap = 0;
                cornerOrder.forEach((from, to) => {
                    mine.push(corners[2 * from], -corners[2 * from + 1]);
                    gap = Math.max(gap, Math.abs(corners[2 * from] - scale * ours.vertices[2 * to]),
                                   Math.abs(-corners[2 * from + 1] - scale * ours.vertices[2 * to + 1]));
                });
                report.maxVertex = Math.max(report.maxVertex, gap);
                report.maxVertexBySlot[ours.name] = Math.max(report.maxVertexBySlot[ours.name] ?? 0, gap);
                all.push(mine);
                report.regions++;
            }
        }
    }
    if (index === 0) {
        firstCorners = all;
        firstScale = scale;
    } else {
        const ratio = scale / firstScale;
        all.forEach((mine, i) => mine.forEach((v, k) => {
            report.maxVertexVsFirst = Math.max(report.maxVertexVsFirst, Math.abs(v - ratio * firstCorners[i][k]));
        }));
        if (all.length !== firstCorners.length) report.maxVertexVsFirst = Infinity;
    }
    for (const skin of data.skins) {
        skin.getAttachments().forEach((entry) => {
            const a = entry.attachment;
            if (!(a instanceof spine.RegionAttachment)) return;
            const r = a.region;
            if (!r) return;  // a sequence's regions are its frames'
            report.regionList.push({
                skin: skin.name, slot: data.slots[entry.slotIndex].name, name: a.name, path: a.path,
                page: r.page.name, pageWidth: r.page.width, pageHeight: r.page.height, pma: r.page.pma,
                width: r.width, height: r.height, offsetX: r.offsetX, offsetY: r.offsetY,
                originalWidth: r.originalWidth, originalHeight: r.originalHeight, degrees: r.degrees,
                uvs: Array.from(a.uvs)
            });
        });
    }
    report.data = skeletonData(data);
    result.packages.push(report);
});
for (const [i, j] of request.compare ?? [])
    result.sameData.push({ pair: [i, j], differences: differences(result.packages[i].data, result.packages[j].data, "data", []) });
console.log(JSON.stringify(result));
