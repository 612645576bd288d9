#!/usr/bin/env bash
# The Spine import of the binary skeleton against the JSON one, on the 50 MB
# benchmark project (200 bones, 50 keyed frames, 20 pictures of 1024 x 512)
# and on a 40-image rig, each exported with both forms: the medians of the
# skeleton's read alone and of the whole import with its atlas, in process,
# and the median wall time of `rigwell-cli import-spine` of each file.
#
#   bash bench/spine-import-side-by-side.sh <build folder> [runs]
set -euo pipefail
build=${1:?usage: bash bench/spine-import-side-by-side.sh <build folder> [runs]}
runs=${2:-11}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

median_ms() {  # median wall time of "$@" over $runs runs, in ms
    local times=()
    for ((i = 0; i < runs; i++)); do
        local start end
        start=$(date +%s%N)
        "$@" >/dev/null
        end=$(date +%s%N)
        times+=($(((end - start) / 1000)))
    done
    printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {m = NR % 2 ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2; printf "%.1f", m / 1000}'
}

for project in rig large; do
    QT_QPA_PLATFORM=offscreen "$build/bench/rigwell-make-spine-projects" "$project" "$work/$project.json"
    mkdir -p "$work/$project"
    echo "== $project: $(du -k "$work/$project.json" | cut -f1) KB project"
    QT_QPA_PLATFORM=offscreen "$build/src/rigwell-cli" export-spine "$work/$project.json" "$work/$project/both.zip" \
        --format both >/dev/null
    (cd "$work/$project" && unzip -q both.zip)
    QT_QPA_PLATFORM=offscreen "$build/bench/rigwell-spine-import-times" "$work/$project" "$runs"
    for form in json skel; do
        echo "  rigwell-cli import-spine skeleton.$form: median $(median_ms env QT_QPA_PLATFORM=offscreen \
            "$build/src/rigwell-cli" import-spine "$work/$project/skeleton.$form" "$work/$project/out-$form.json") ms"
    done
done
