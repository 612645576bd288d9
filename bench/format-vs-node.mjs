#!/usr/bin/env node
// Times `rigwell-cli format` against Node's own JSON.parse + JSON.stringify
// of the same project file, one run of each in turn, and prints the medians
// and their ratio. Both sides are whole processes that read the file and
// write the formatted text.
//
//   node bench/format-vs-node.mjs build/src/rigwell-cli [project.json] [--runs N]
//   node bench/format-vs-node.mjs --write-project project.json
//
// Without a project file, a 50 MB one is generated in a temporary folder:
// 200 bones with 50 keyframes each, 20 images and an audio clip inside.
// --write-project only writes that project, for other scripts to time.
import { spawnSync } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { mkdtempSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const args = process.argv.slice(2);
let runs = 7;
const runsAt = args.indexOf('--runs');
if (runsAt >= 0) {
  runs = Number(args[runsAt + 1]);
  args.splice(runsAt, 2);
}
const writeAt = args.indexOf('--write-project');
const writeTo = writeAt >= 0 ? args[writeAt + 1] : undefined;
const [cli, given] = args;
if (!cli && !writeTo) {
  console.error('usage: node bench/format-vs-node.mjs <rigwell-cli> [project.json] [--runs N] | --write-project <path>');
  process.exit(2);
}

const work = mkdtempSync(join(tmpdir(), 'rigwell-format-'));

function dataUrl(mime, bytes) {
  return `data:${mime};base64,${randomBytes(bytes).toString('base64')}`;
}

function generateProject(path) {
  const bones = [];
  const setupPose = {};
  const keyframes = {};
  for (let i = 0; i < 200; ++i) {
    const pose = { x: i * 1.5, y: -i / 3, rotation: 0, scaleX: 1, scaleY: 1 };
    bones.push({ id: i, name: `bone ${i}`, parentId: i > 0 ? i - 1 : null, x: pose.x, y: pose.y, rotation: 0,
                 length: 50, scaleX: 1, scaleY: 1, skinId: 0, _wx: pose.x, _wy: pose.y, _wrot: 0 });
    setupPose[i] = pose;
    const frames = {};
    for (let f = 0; f < 50; ++f) frames[f] = { x: f * 0.37, y: i * 0.11, rotation: f * 7.3, scaleX: 1, scaleY: 1.25 };
    keyframes[i] = frames;
  }
  const slots = [];
  const attachments = [];
  for (let i = 0; i < 20; ++i) {
    slots.push({ id: i + 1, name: `slot ${i}`, boneId: i * 10, color: '#ffffff', attachmentName: `image ${i}`, drawOrder: i });
    attachments.push({ slotId: i + 1, name: `image ${i}`, type: 'image', imagePath: `image ${i}.png`,
                       imageData: dataUrl('image/png', 1440 * 1024), width: 1024, height: 512, x: 0, y: 0,
                       rotation: 0, scaleX: 1, scaleY: 1 });
  }
  const project = {
    version: '1.1', bones, skins: [{ id: 0, name: 'default', color: '#7c3aed' }], activeSkinId: 0, setupPose,
    slots, attachments, keyframes, duration: 60, fps: 24, backgroundImage: null,
    audioData: dataUrl('audio/wav', 7680 * 1024), audioName: 'clip.wav', audioVolume: 0.8, audioOffsetFrames: 0,
  };
  writeFileSync(path, JSON.stringify(project, null, 2));
}

function seconds(command, commandArgs) {
  const start = process.hrtime.bigint();
  const run = spawnSync(command, commandArgs, { stdio: ['ignore', 'ignore', 'pipe'] });
  const elapsed = Number(process.hrtime.bigint() - start) / 1e9;
  if (run.status !== 0) {
    console.error(`${command} failed (${run.status}): ${run.stderr}`);
    process.exit(1);
  }
  return elapsed;
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};

if (writeTo) {
  generateProject(writeTo);
  rmSync(work, { recursive: true, force: true });
  process.exit(0);
}

try {
  const input = given ?? join(work, 'project.json');
  if (!given) generateProject(input);
  const ours = join(work, 'ours.json');
  const theirs = join(work, 'node.json');
  const nodeFormat =
    "const fs = require('fs');" +
    'fs.writeFileSync(process.argv[2], JSON.stringify(JSON.parse(fs.readFileSync(process.argv[1], "utf8")), null, 2));';

  const cliTimes = [];
  const nodeTimes = [];
  const ratios = [];
  for (let i = 0; i <= runs; ++i) {
    const a = seconds(cli, ['format', input, ours]);
    const b = seconds(process.execPath, ['-e', nodeFormat, input, theirs]);
    if (i === 0) continue;  // warm-up: page cache and binaries
    cliTimes.push(a);
    nodeTimes.push(b);
    ratios.push(a / b);
  }
  const mb = statSync(input).size / 1e6;
  const fmt = (s) => `${(s * 1000).toFixed(0)} ms`;
  console.log(`project: ${mb.toFixed(1)} MB, ${runs} runs of each, in turn`);
  console.log(`rigwell-cli format      median ${fmt(median(cliTimes))}  (min ${fmt(Math.min(...cliTimes))}, max ${fmt(Math.max(...cliTimes))})`);
  console.log(`node parse + stringify  median ${fmt(median(nodeTimes))}  (min ${fmt(Math.min(...nodeTimes))}, max ${fmt(Math.max(...nodeTimes))})`);
  console.log(`ratio rigwell/node: median ${median(ratios).toFixed(2)} (pairwise)`);
} finally {
  rmSync(work, { recursive: true, force: true });
}
