#!/usr/bin/env bash
# The packed Spine package side by side with the one image per page export it
# replaces, on the 50 MB benchmark project (with real pictures: painted parts
# inside transparent borders, see spine/make-spine-projects.cpp) and on a
# 40-image rig: pages and bytes of each, the medians of their build times in
# process (opening the project left out), the builds taken in turns, and the
# binary skeleton against the JSON: sizes and the median time spine-core 4.1
# takes to read each. Then FFmpeg's PNG encoder on the 50 MB project's pages
# under every row filter at a few deflate levels, which is how the pages'
# settings were chosen.
#
# With a second build folder, both builds' packages are timed in turn, three
# times each, for before and after figures (the pictures come from the first).
#
#   bash bench/spine-package-side-by-side.sh <build folder> [runs] [other build folder]
set -euo pipefail
build=${1:?usage: bash bench/spine-package-side-by-side.sh <build folder> [runs] [other build folder]}
runs=${2:-11}
other=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
runtime=$here/../tests/runtime
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for project in rig large; do
    QT_QPA_PLATFORM=offscreen "$build/bench/rigwell-make-spine-projects" "$project" "$work/$project.json"
    mkdir -p "$work/$project"
    echo "== $project: $(du -k "$work/$project.json" | cut -f1) KB project"
    if [ -n "$other" ]; then
        for round in 1 2 3; do
            for b in "$build" "$other"; do
                echo "-- $b (round $round)"
                QT_QPA_PLATFORM=offscreen "$b/bench/rigwell-spine-package-times" "$work/$project.json" "$runs" "$work/$project" 2>/dev/null
            done
        done
        continue
    fi
    QT_QPA_PLATFORM=offscreen "$build/bench/rigwell-spine-package-times" "$work/$project.json" "$runs" "$work/$project" 2>/dev/null
    mkdir -p "$work/$project/both"
    (cd "$work/$project/both" && unzip -q ../both.zip)
    node "$here/spine/read-skeleton-times.mjs" "$runtime" "$work/$project/both" 41
done
if [ -z "$other" ]; then
    echo "== the 50 MB project's pages under FFmpeg's PNG encoder settings"
    QT_QPA_PLATFORM=offscreen "$build/bench/rigwell-page-png-settings" "$work/large/packed.zip" 5 1,2,4,6 2>/dev/null
fi
