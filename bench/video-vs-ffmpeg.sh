#!/usr/bin/env bash
# Times `rigwell-cli export-video` of the benchmark animation (240 frames at
# 24 fps, 50 keyed 256 x 256 pictures over a 1920 x 1080 background) against
# the ffmpeg command-line tool encoding the same frames from raw YUV with
# libvpx at 5 Mbit/s, realtime, speed step 16, one thread and libvpx's own
# static threshold, one run of each in turn, and prints the medians and their
# ratio. The export's quality (PSNR of decoded against drawn frames, and the
# largest error where no picture stands) comes first, from rigwell-bench.
# With a second build folder its command-line tool runs in the same turns,
# and its median and ratio are printed too.
#
#   bash bench/video-vs-ffmpeg.sh build [runs] [other build]
set -euo pipefail
build=${1:?usage: bash bench/video-vs-ffmpeg.sh <build folder> [runs] [other build folder]}
runs=${2:-5}
other=${3:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
RIGWELL_BENCH_PROJECT_OUT="$work/animation.json" RIGWELL_BENCH_VIDEO_OUT="$work/reference.webm" \
    "$build/bench/rigwell-bench" --benchmark_filter='^BM_ExportVideo/' --benchmark_counters_tabular=true
# The frames as the encoder receives them: the reference export decoded.
ffmpeg -v error -y -i "$work/reference.webm" -f rawvideo -pix_fmt yuv420p "$work/frames.yuv"

source "$(dirname "$0")/timing.sh"

# The reference: the same frames, the same bit rate and speed step, one
# encoder thread, nothing of the export's own tuning.
encode() {
    seconds ffmpeg -v error -y -f rawvideo -pix_fmt yuv420p -s 1920x1080 -r 24 -i "$work/frames.yuv" \
        -c:v libvpx -b:v 5M -deadline realtime -cpu-used 16 -threads 1 "$@" -f webm "$work/theirs.webm"
}
ours=() others=() theirs=()
for ((i = 0; i < runs; i++)); do
    ours+=("$(seconds "$build/src/rigwell-cli" export-video "$work/animation.json" "$work/ours.webm")")
    [ -n "$other" ] && others+=("$(seconds "$other/src/rigwell-cli" export-video "$work/animation.json" "$work/other.webm")")
    theirs+=("$(encode)")
done
a=$(printf '%s\n' "${ours[@]}" | median)
b=$(printf '%s\n' "${theirs[@]}" | median)
echo "rigwell-cli export-video            median $a s  (${ours[*]})"
echo "ffmpeg from raw YUV, 1 thread       median $b s  (${theirs[*]})"
awk -v a="$a" -v b="$b" 'BEGIN { printf "ratio %.2f\n", a / b }'
if [ -n "$other" ]; then
    c=$(printf '%s\n' "${others[@]}" | median)
    echo "$other: rigwell-cli export-video  median $c s  (${others[*]})"
    awk -v c="$c" -v b="$b" 'BEGIN { printf "ratio of the other build %.2f\n", c / b }'
fi
