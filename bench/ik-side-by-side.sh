#!/usr/bin/env bash
# The pose of one frame of the 1000-bone rig, side by side: this build's
# benchmark binary without constraints and with ten two-bone IK
# constraints, and (given) another build's binary without them, so that the
# frame without constraints can be seen to cost what it did.
#
#   bench/ik-side-by-side.sh <this rigwell-bench> [<other rigwell-bench>] [repetitions]
set -euo pipefail
this=${1:?usage: $0 <this rigwell-bench> [<other rigwell-bench>] [repetitions]}
other=${2:-}
reps=${3:-15}
median() {
    "$1" --benchmark_filter="^$2\$" --benchmark_repetitions="$reps" --benchmark_report_aggregates_only=true \
        --benchmark_format=csv 2>/dev/null | awk -F, '/_median"/ { print $3 }'
}
printf '%-36s %12s\n' "frame of the 1000-bone rig" "median (µs)"
# Interleaved, so that a busy machine weighs on both alike.
for round in 1 2; do
    if [[ -n "$other" ]]; then printf '%-36s %12s\n' "other build, no constraints" "$(median "$other" BM_ApplyKeyframes)"; fi
    printf '%-36s %12s\n' "this build, no constraints" "$(median "$this" BM_ApplyKeyframes)"
    printf '%-36s %12s\n' "this build, 10 two-bone constraints" "$(median "$this" BM_ApplyKeyframesIk)"
done
