#!/usr/bin/env bash
# Times `rigwell-cli export-spine` of the rig-scale project at 4,000 bones
# (400 images) and at 16,000 bones (1,600 images), one run of each in turn,
# and prints the medians and how many times longer the large rig takes: 4
# when the export grows linearly. With a second build folder its command-line
# tool runs alternately with the first on the same two projects, and the
# medians of both are printed side by side.
#
#   bash bench/spine-export-scale.sh build [runs] [other build]
set -euo pipefail
build=${1:?usage: bash bench/spine-export-scale.sh <build folder> [runs] [other build folder]}
runs=${2:-7}
other=${3:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

QT_QPA_PLATFORM=offscreen "$build/bench/rigwell-make-rig-project" "$work/small.json" 4000 400 >/dev/null
QT_QPA_PLATFORM=offscreen "$build/bench/rigwell-make-rig-project" "$work/large.json" 16000 1600 >/dev/null
source "$(dirname "$0")/timing.sh"

builds=("$build")
[ -n "$other" ] && builds+=("$other")
declare -A small large
for ((i = 0; i < runs; i++)); do
    for b in "${!builds[@]}"; do
        cli=${builds[$b]}/src/rigwell-cli
        small[$b]+=" $(seconds "$cli" export-spine "$work/small.json" "$work/small-$b.zip")"
        large[$b]+=" $(seconds "$cli" export-spine "$work/large.json" "$work/large-$b.zip")"
    done
done
for b in "${!builds[@]}"; do
    s=$(printf '%s\n' ${small[$b]} | median)
    l=$(printf '%s\n' ${large[$b]} | median)
    echo "${builds[$b]}:"
    echo "  export-spine  4,000 bones   median $s s  (${small[$b]# })"
    echo "  export-spine 16,000 bones   median $l s  (${large[$b]# })"
    awk -v a="$l" -v b="$s" 'BEGIN { printf "  16,000 / 4,000 bones  %.2f\n", a / b }'
done
