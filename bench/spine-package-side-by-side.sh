#!/usr/bin/env bash
# The packed Spine package side by side with the one image per page export it
# replaces, on the 50 MB benchmark project (with real pictures: noise inside
# transparent borders) and on a 40-image rig: pages and bytes of each, the
# medians of their build times in process (opening the project left out),
# and the binary skeleton against the JSON: sizes and the median time
# spine-core 4.1 takes to read each.
#
#   bash bench/spine-package-side-by-side.sh <build folder> [runs]
set -euo pipefail
build=${1:?usage: bash bench/spine-package-side-by-side.sh <build folder> [runs]}
runs=${2:-11}
here=$(cd "$(dirname "$0")" && pwd)
runtime=$here/../tests/runtime
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for project in rig large; do
    QT_QPA_PLATFORM=offscreen "$build/bench/rigwell-make-spine-projects" "$project" "$work/$project.json"
    mkdir -p "$work/$project"
    echo "== $project: $(du -k "$work/$project.json" | cut -f1) KB project"
    QT_QPA_PLATFORM=offscreen "$build/bench/rigwell-spine-package-times" "$work/$project.json" "$runs" "$work/$project" 2>/dev/null
    mkdir -p "$work/$project/both"
    (cd "$work/$project/both" && unzip -q ../both.zip)
    node "$here/spine/read-skeleton-times.mjs" "$runtime" "$work/$project/both" 41
done
