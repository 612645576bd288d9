#!/usr/bin/env bash
# Times the editor window on the rig-scale project (16,000 bones, 1,600
# images): opening it until it is drawn, paging through the bone list and the
# timeline, and stepping a frame in animate mode.
#
#   bash bench/editor-scale.sh build [repetitions]
set -euo pipefail
build=${1:?usage: bash bench/editor-scale.sh <build folder> [repetitions]}
repetitions=${2:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

QT_QPA_PLATFORM=offscreen "$build/bench/rigwell-make-rig-project" "$work/rig.json"
QT_QPA_PLATFORM=offscreen RIGWELL_RIG_PROJECT="$work/rig.json" "$build/bench/rigwell-bench" \
    --benchmark_filter='^BM_Editor' --benchmark_repetitions="$repetitions" \
    --benchmark_report_aggregates_only=true 2> >(grep -v propagateSizeHints >&2)
