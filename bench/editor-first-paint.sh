#!/usr/bin/env bash
# Times the editor from its start to its first painted frame, against a bare
# Qt Widgets window (rigwell-bare-window) started the same way, one run of
# each in turn, and prints the medians and their ratio. "Painted" is read off
# the screen itself: the script starts a virtual display that keeps its frame
# buffer in a file (Xvfb -fbdir) on a black root window, and a run ends when
# pixels inside the window are no longer black. With a second build folder its
# editor joins the turns and its median is printed beside the first's.
#
#   bash bench/editor-first-paint.sh build [runs] [other build]
set -euo pipefail
build=${1:?usage: bash bench/editor-first-paint.sh <build folder> [runs] [other build folder]}
runs=${2:-10}
other=${3:-}
work=$(mktemp -d)
xvfb=
program=
cleanup() {
    [ -n "$program" ] && kill "$program" 2>/dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# A display of its own, on the first free number from 140.
display=140
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
mkdir "$work/screen"
Xvfb ":$display" -screen 0 1600x1000x24 -br -nolisten tcp -fbdir "$work/screen" >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=:$display
for ((i = 0; i < 100; i++)); do
    xwininfo -root >/dev/null 2>&1 && break
    sleep 0.05
done
xwininfo -root >/dev/null 2>&1 || { echo "the virtual display did not start" >&2; exit 1; }
# A settings folder of its own: no recent files, no recovery question.
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
unset QT_QPA_PLATFORM

# The screen file is an XWD image: a header, a colour map, then rows of
# 32-bit pixels. The probe is 256 pixels of row 300 from x 300, inside both
# windows.
screen=$work/screen/Xvfb_screen0
read -r header width bytesPerLine colours < <(od -An -tu4 --endian=big -N 80 "$screen" |
    tr -s ' \n' ' ' | awk '{ print $1, $5, $13, $20 }')
probe=$((header + colours * 12 + 300 * bytesPerLine + 300 * 4))
lit() { [ -n "$(dd if="$screen" bs=1024 count=1 iflag=skip_bytes skip="$probe" 2>/dev/null | tr -d '\0')" ]; }

source "$(dirname "$0")/timing.sh"

# Seconds from the start of `program...` (on processors 0 and 1) to its
# first painted pixels; the program is then ended and its window gone.
first_paint() {
    local start end
    start=$(date +%s.%N)
    taskset -c 0,1 "$@" -qwindowgeometry 1600x1000+0+0 >/dev/null 2>&1 &
    program=$!
    until lit; do
        kill -0 "$program" 2>/dev/null || { echo "$1 ended before painting" >&2; exit 1; }
    done
    end=$(date +%s.%N)
    kill "$program"
    wait "$program" 2>/dev/null || true
    program=
    while lit; do sleep 0.01; done
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f\n", b - a }'
}

ours=() others=() bare=()
first_paint "$build/bench/rigwell-bare-window" >/dev/null  # warm-up: page cache
first_paint "$build/src/rigwell" >/dev/null
for ((i = 0; i < runs; i++)); do
    ours+=("$(first_paint "$build/src/rigwell")")
    [ -n "$other" ] && others+=("$(first_paint "$other/src/rigwell")")
    bare+=("$(first_paint "$build/bench/rigwell-bare-window")")
done
a=$(printf '%s\n' "${ours[@]}" | median)
c=$(printf '%s\n' "${bare[@]}" | median)
echo "editor ($build) to first paint      median $a s  (${ours[*]})"
if [ -n "$other" ]; then
    b=$(printf '%s\n' "${others[@]}" | median)
    echo "editor ($other) to first paint      median $b s  (${others[*]})"
fi
echo "bare Qt Widgets window to first paint   median $c s  (${bare[*]})"
awk -v a="$a" -v c="$c" 'BEGIN { printf "ratio %.2f\n", a / c }'
[ -n "$other" ] && awk -v b="$b" -v c="$c" 'BEGIN { printf "ratio of the other build %.2f\n", b / c }'
exit 0
