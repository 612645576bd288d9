#!/usr/bin/env bash
# Times the editor program from its start to the rig-scale project (16,000
# bones, 1,600 images) open in its window: the wall time until the window's
# title names the project, which it does once the project has been taken in
# and the window is drawn with it. Uses the display in DISPLAY, or starts a
# virtual one.
#
#   bash bench/editor-open.sh build [runs]
set -euo pipefail
build=${1:?usage: bash bench/editor-open.sh <build folder> [runs]}
runs=${2:-5}
work=$(mktemp -d)
xvfb=
cleanup() {
    pkill -x rigwell 2>/dev/null || true
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

if [ -z "${DISPLAY:-}" ]; then
    export DISPLAY=:93
    Xvfb "$DISPLAY" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb=$!
    for ((i = 0; i < 100; i++)); do
        xwininfo -root >/dev/null 2>&1 && break
        sleep 0.05
    done
    xwininfo -root >/dev/null 2>&1 || { echo "the virtual display did not start" >&2; exit 1; }
fi
# A settings folder of its own: no recent files, no recovery question.
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data

QT_QPA_PLATFORM=offscreen "$build/bench/rigwell-make-rig-project" "$work/rig.json" >/dev/null
source "$(dirname "$0")/timing.sh"

opened() { xwininfo -root -tree 2>/dev/null | grep -q 'rig\.json'; }
times=()
for ((i = 0; i < runs; i++)); do
    start=$(date +%s.%N)
    "$build/src/rigwell" -qwindowgeometry 1600x1000+0+0 "$work/rig.json" >/dev/null 2>&1 &
    editor=$!
    until opened; do
        kill -0 "$editor" 2>/dev/null || { echo "the editor ended before opening the project" >&2; exit 1; }
        sleep 0.01
    done
    end=$(date +%s.%N)
    times+=("$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f\n", b - a }')")
    kill "$editor"
    wait "$editor" 2>/dev/null || true
done
echo "start to the project drawn   median $(printf '%s\n' "${times[@]}" | median) s  (${times[*]})"
