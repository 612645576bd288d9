#!/usr/bin/env bash
# Times `rigwell-cli format` (open and save) of several builds side by side
# on the rig-scale project: its 1.1 form (one animation) and a 1.2 form with
# two animations. Each round runs every build once in turn, so load on the
# machine falls on all of them alike; prints each build's median and its
# ratio to the first build's.
#
#   bash bench/format-side-by-side.sh [-n runs] BUILD...
#
# The projects come from the last build's rigwell-make-rig-project, which
# must know its ANIMATIONS argument; every build gets the same files.
set -euo pipefail
runs=11
if [[ ${1:-} == -n ]]; then runs=$2; shift 2; fi
(($# >= 1)) || { echo "usage: bash bench/format-side-by-side.sh [-n runs] BUILD..." >&2; exit 2; }
builds=("$@")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

source "$(dirname "$0")/timing.sh"

make="${builds[-1]}/bench/rigwell-make-rig-project"
"$make" "$work/rig-1.1.json" >/dev/null 2>&1
"$make" "$work/rig-1.2.json" 16000 1600 2 >/dev/null 2>&1

for form in 1.1 1.2; do
    declare -A times=()
    for ((i = 0; i < runs; i++)); do
        for b in "${!builds[@]}"; do
            times[$b]+="$(seconds "${builds[$b]}/src/rigwell-cli" format "$work/rig-$form.json" "$work/out.json") "
        done
    done
    first=""
    echo "format, $form file:"
    for b in "${!builds[@]}"; do
        m=$(printf '%s\n' ${times[$b]} | median)
        [[ -n $first ]] || first=$m
        printf '  %-40s median %s s  ratio %.2f  (%s)\n' "${builds[$b]}" "$m" "$(awk -v a="$m" -v b="$first" 'BEGIN { print a / b }')" "${times[$b]% }"
    done
    unset times
done
