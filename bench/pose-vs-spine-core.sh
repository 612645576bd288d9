#!/usr/bin/env bash
# Times posing the same rig in Rigwell and in the Spine 4.1 runtime for the
# web (spine-core in Node): the rig-scale project (chains of ten bones, every
# bone keyed at three frames of 40) is written, exported as a Spine package
# by rigwell-cli, and posed frame after frame by both: Rigwell's computePose
# (BM_PoseProjectFrames) and spine-core's setToSetupPose, animation apply and
# updateWorldTransform. Prints nanoseconds per bone for both and their ratio,
# the medians of alternating runs.
#
#   bash bench/pose-vs-spine-core.sh <build folder> [bones] [runs]
set -euo pipefail
build=${1:?usage: bash bench/pose-vs-spine-core.sh <build folder> [bones] [runs]}
bones=${2:-1000}
runs=${3:-5}
here=$(cd "$(dirname "$0")" && pwd)
runtime="$here/../tests/runtime"
if [ ! -d "$runtime/node_modules/@esotericsoftware/spine-core" ]; then
    echo "the Spine runtime is not installed in tests/runtime: run scripts/setup" >&2
    exit 1
fi
work=$(mktemp -d)
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$work}  # Qt asks for one
trap 'rm -rf "$work"' EXIT

"$build/bench/rigwell-make-rig-project" "$work/rig.json" "$bones" $((bones / 10)) >/dev/null
"$build/src/rigwell-cli" export-spine "$work/rig.json" "$work/rig.zip"
(cd "$work" && unzip -q rig.zip skeleton.json atlas.atlas)
summary=$("$build/src/rigwell-cli" check "$work/rig.json" 2>/dev/null | head -1)
frames=$(sed -E 's/.*, ([0-9]+) frames at ([0-9]+) fps$/\1/' <<<"$summary")
fps=$(sed -E 's/.*, ([0-9]+) frames at ([0-9]+) fps$/\2/' <<<"$summary")

source "$here/timing.sh"
ours=() theirs=()
for ((i = 0; i < runs; i++)); do
    ours+=("$(RIGWELL_BENCH_POSE_PROJECT="$work/rig.json" "$build/bench/rigwell-bench" \
        --benchmark_filter='^BM_PoseProjectFrames$' --benchmark_min_time=0.5 --benchmark_format=json 2>/dev/null |
        node -e 'let s="";process.stdin.on("data",d=>s+=d).on("end",()=>{
            const b=JSON.parse(s).benchmarks[0]; console.log(b.ns_per_bone.toFixed(2))})')")
    theirs+=("$(node "$here/pose-vs-spine-core.mjs" "$runtime" "$work/skeleton.json" "$work/atlas.atlas" "$fps" "$frames" 9 |
        node -e 'let s="";process.stdin.on("data",d=>s+=d).on("end",()=>console.log(JSON.parse(s).nsPerBone.toFixed(2)))')")
done
ourMedian=$(printf '%s\n' "${ours[@]}" | median)
theirMedian=$(printf '%s\n' "${theirs[@]}" | median)
echo "$bones bones, $frames frames at $fps fps, $runs runs of each in turn"
echo "Rigwell computePose      median $ourMedian ns per bone  (${ours[*]})"
echo "spine-core 4.1 in Node   median $theirMedian ns per bone  (${theirs[*]})"
awk -v a="$ourMedian" -v b="$theirMedian" 'BEGIN { printf "spine-core / Rigwell    %.2fx\n", b / a }'
