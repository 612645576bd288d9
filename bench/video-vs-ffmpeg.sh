#!/usr/bin/env bash
# Times `rigwell-cli export-video` of the benchmark animation (240 frames at
# 24 fps, 50 keyed 256 x 256 pictures over a 1920 x 1080 background) against
# the ffmpeg command-line tool encoding the same frames from raw YUV with the
# same libvpx settings, one run of each in turn, and prints the medians and
# their ratio.
#
#   bash bench/video-vs-ffmpeg.sh build [runs]
set -euo pipefail
build=${1:?usage: bash bench/video-vs-ffmpeg.sh <build folder> [runs]}
runs=${2:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
RIGWELL_BENCH_PROJECT_OUT="$work/animation.json" RIGWELL_BENCH_VIDEO_OUT="$work/reference.webm" \
    "$build/bench/rigwell-bench" --benchmark_filter='^BM_ExportVideo/' >/dev/null
# The frames as the encoder receives them: the reference export decoded.
ffmpeg -v error -y -i "$work/reference.webm" -f rawvideo -pix_fmt yuv420p "$work/frames.yuv"

seconds() {
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s.%N)
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f\n", b - a }' 
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# The export's own settings: realtime, speed step 16, static threshold 1000,
# no look-ahead, 5 Mbit/s; ffmpeg once with its own thread count and once with
# one encoder thread, as the export uses on two processors.
encode() {
    seconds ffmpeg -v error -y -f rawvideo -pix_fmt yuv420p -s 1920x1080 -r 24 -i "$work/frames.yuv" \
        -c:v libvpx -b:v 5M -deadline realtime -cpu-used 16 -static-thresh 1000 -lag-in-frames 0 "$@" \
        -f webm "$work/theirs.webm"
}
ours=() theirs=() single=()
for ((i = 0; i < runs; i++)); do
    ours+=("$(seconds "$build/src/rigwell-cli" export-video "$work/animation.json" "$work/ours.webm")")
    theirs+=("$(encode)")
    single+=("$(encode -threads 1)")
done
a=$(printf '%s\n' "${ours[@]}" | median)
b=$(printf '%s\n' "${theirs[@]}" | median)
c=$(printf '%s\n' "${single[@]}" | median)
echo "rigwell-cli export-video        median $a s  (${ours[*]})"
echo "ffmpeg from raw YUV             median $b s  (${theirs[*]})"
echo "ffmpeg from raw YUV, 1 thread   median $c s  (${single[*]})"
awk -v a="$a" -v b="$b" -v c="$c" 'BEGIN { printf "ratio %.2f (against one thread %.2f)\n", a / b, a / c }'
