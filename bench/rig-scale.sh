#!/usr/bin/env bash
# Times the command-line tool on the rig-scale project (16,000 bones, 1,600
# images, 40 frames): the whole video export and a format, each run several
# times in turn, and prints their medians.
#
#   bash bench/rig-scale.sh build [runs]
set -euo pipefail
build=${1:?usage: bash bench/rig-scale.sh <build folder> [runs]}
runs=${2:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$build/bench/rigwell-make-rig-project" "$work/rig.json"

source "$(dirname "$0")/timing.sh"

video=() format=()
for ((i = 0; i < runs; i++)); do
    video+=("$(seconds "$build/src/rigwell-cli" export-video "$work/rig.json" "$work/rig.webm")")
    format+=("$(seconds "$build/src/rigwell-cli" format "$work/rig.json" "$work/formatted.json")")
done
echo "export-video, 40 frames   median $(printf '%s\n' "${video[@]}" | median) s  (${video[*]})"
echo "format                    median $(printf '%s\n' "${format[@]}" | median) s  (${format[*]})"
