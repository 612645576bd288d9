#!/usr/bin/env bash
# Times `rigwell-cli export-frames` of the benchmark animation (240 frames of
# 1920 x 1080, 50 keyed 256 x 256 pictures over a background) against the
# ffmpeg command-line tool writing the same frames as PNG files from raw RGB
# with its default PNG settings, one run of each in turn, and prints the
# medians, their ratio and the bytes each writes. With a second build folder
# its command-line tool runs in the same turns, and its median and bytes are
# printed beside the first's.
#
#   bash bench/frames-vs-ffmpeg.sh build [runs] [other build]
set -euo pipefail
build=${1:?usage: bash bench/frames-vs-ffmpeg.sh <build folder> [runs] [other build folder]}
runs=${2:-5}
other=${3:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
RIGWELL_BENCH_PROJECT_OUT="$work/animation.json" \
    "$build/bench/rigwell-bench" --benchmark_filter='^BM_ExportVideo/' >/dev/null
source "$(dirname "$0")/timing.sh"

# The frames as drawn, for ffmpeg to write again.
"$build/src/rigwell-cli" export-frames "$work/animation.json" "$work/drawn" >/dev/null
ffmpeg -v error -y -i "$work/drawn/frame-%05d.png" -f rawvideo -pix_fmt rgb24 "$work/frames.rgb"
size=$(ffprobe -v error -select_streams v:0 -show_entries stream=width,height -of csv=s=x:p=0 \
    "$work/drawn/frame-00000.png")

theirs_run() {
    rm -rf "$work/theirs" && mkdir "$work/theirs"
    seconds ffmpeg -v error -y -f rawvideo -pix_fmt rgb24 -s "$size" -i "$work/frames.rgb" \
        -f image2 "$work/theirs/frame-%05d.png"
}
ours_run() {
    rm -rf "$work/ours-$2"
    seconds "$1/src/rigwell-cli" export-frames "$work/animation.json" "$work/ours-$2"
}
ours=() others=() theirs=()
for ((i = 0; i < runs; i++)); do
    ours+=("$(ours_run "$build" a)")
    [ -n "$other" ] && others+=("$(ours_run "$other" b)")
    theirs+=("$(theirs_run)")
done
bytes() { du -sb "$1" | cut -f1; }
a=$(printf '%s\n' "${ours[@]}" | median)
c=$(printf '%s\n' "${theirs[@]}" | median)
echo "rigwell-cli export-frames ($build)  median $a s  (${ours[*]})  $(bytes "$work/ours-a") bytes"
if [ -n "$other" ]; then
    b=$(printf '%s\n' "${others[@]}" | median)
    echo "rigwell-cli export-frames ($other)  median $b s  (${others[*]})  $(bytes "$work/ours-b") bytes"
fi
echo "ffmpeg writing PNG from raw RGB   median $c s  (${theirs[*]})  $(bytes "$work/theirs") bytes"
awk -v a="$a" -v c="$c" 'BEGIN { printf "ratio %.2f\n", a / c }'
if [ -n "$other" ]; then
    awk -v a="$a" -v b="$b" -v x="$(bytes "$work/ours-a")" -v y="$(bytes "$work/ours-b")" \
        'BEGIN { printf "against the other build: time %.2f, bytes %.3f\n", a / b, x / y }'
fi
