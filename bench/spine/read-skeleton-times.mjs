// Times spine-core 4.1 reading a package's skeleton.json and skeleton.skel
// (SkeletonJson from the text, SkeletonBinary from the bytes, each with the
// package's atlas): prints the file sizes and the median read time of RUNS
// reads of each, after a few unmeasured ones.
//
//   node read-skeleton-times.mjs <runtime folder> <unzipped package folder> [RUNS]
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { pathToFileURL } from "node:url";

const [runtimeDir, folder, runsText] = process.argv.slice(2);
const runs = Number(runsText ?? 21);
const spine = await import(pathToFileURL(join(runtimeDir, "node_modules/@esotericsoftware/spine-core/dist/index.js")).href);
const atlasText = readFileSync(join(folder, "atlas.atlas"), "utf8");
const jsonText = readFileSync(join(folder, "skeleton.json"), "utf8");
const bytes = new Uint8Array(readFileSync(join(folder, "skeleton.skel")));

const median = (values) => {
    const s = [...values].sort((a, b) => a - b);
    return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
function time(read) {
    for (let i = 0; i < 3; i++) read();
    const times = [];
    for (let i = 0; i < runs; i++) {
        const start = process.hrtime.bigint();
        read();
        times.push(Number(process.hrtime.bigint() - start) / 1e6);
    }
    return median(times);
}
const loader = () => new spine.AtlasAttachmentLoader(new spine.TextureAtlas(atlasText));
// The JSON reader is given the text, as a game loads it: parsing is part of reading.
const jsonMs = time(() => new spine.SkeletonJson(loader()).readSkeletonData(jsonText));
const binaryMs = time(() => new spine.SkeletonBinary(loader()).readSkeletonData(bytes));
console.log(`  skeleton.json ${jsonText.length} bytes, read in ${jsonMs.toFixed(3)} ms (median of ${runs})`);
console.log(`  skeleton.skel ${bytes.length} bytes, read in ${binaryMs.toFixed(3)} ms (median of ${runs})`);
console.log(`  binary / JSON: ${(bytes.length / jsonText.length).toFixed(3)} x the size, ${(binaryMs / jsonMs).toFixed(3)} x the read time`);
