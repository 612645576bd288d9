#!/usr/bin/env bash
# How steady opening and formatting a large project are from run to run:
# BM_OpenProject (the 50 MB benchmark project read, parsed and taken into the
# stores) and `rigwell-cli format` of the 50 MB project bench/format-vs-node.mjs
# generates, beside Node's JSON.parse + JSON.stringify of the same file. Each
# round runs every command once, in turn; the two commands of further build
# folders join the rounds. Prints min, median and max of each, and the
# format's median against Node's.
#
#   bash bench/open-format-steadiness.sh build [runs] [other build...]
set -euo pipefail
build=${1:?usage: bash bench/open-format-steadiness.sh <build folder> [runs] [other build folder...]}
runs=${2:-10}
here=$(dirname "$0")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

node "$here/format-vs-node.mjs" --write-project "$work/project.json"
source "$here/timing.sh"

builds=("$build" "${@:3}")
# MB/s of one run of BM_OpenProject.
open_rate() {
    "$1/bench/rigwell-bench" --benchmark_filter='^BM_OpenProject/' --benchmark_format=csv 2>/dev/null |
        awk -F, '/^"BM_OpenProject\// { printf "%.0f\n", $6 / 1e6 }'
}
node_format="const fs = require('fs');"
node_format+='fs.writeFileSync(process.argv[2], JSON.stringify(JSON.parse(fs.readFileSync(process.argv[1], "utf8")), null, 2));'
declare -A open format
nodes=()
# One round first to fill the page cache; not counted.
for b in "${!builds[@]}"; do seconds "${builds[$b]}/src/rigwell-cli" format "$work/project.json" "$work/out.json" >/dev/null; done
for ((i = 0; i < runs; i++)); do
    for b in "${!builds[@]}"; do
        open[$b]+=" $(open_rate "${builds[$b]}")"
        format[$b]+=" $(seconds "${builds[$b]}/src/rigwell-cli" format "$work/project.json" "$work/out.json")"
    done
    nodes+=("$(seconds node -e "$node_format" "$work/project.json" "$work/node.json")")
done
spread() { sort -g | awk '{ v[NR] = $1 } END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "min %s  median %s  max %s", v[1], m, v[NR] }'; }
n=$(printf '%s\n' "${nodes[@]}" | median)
for b in "${!builds[@]}"; do
    f=$(printf '%s\n' ${format[$b]} | median)
    echo "${builds[$b]}:"
    echo "  BM_OpenProject MB/s    $(printf '%s\n' ${open[$b]} | spread)  (${open[$b]# })"
    echo "  rigwell-cli format s   $(printf '%s\n' ${format[$b]} | spread)  (${format[$b]# })"
    awk -v a="$f" -v b="$n" 'BEGIN { printf "  format / Node (median)  %.2f\n", a / b }'
done
echo "node parse + stringify s $(printf '%s\n' "${nodes[@]}" | spread)"
