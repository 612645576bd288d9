#!/usr/bin/env bash
# Compares what two builds of rigwell-cli draw: for each project, the decoded
# frames of export-frames and export-video from both, as ffmpeg's frame
# hashes. Prints one line per project, "same" or "DIFFER" for each export, and
# exits 1 when any differ (their hash lists are left in the work folder named).
#
#   bash bench/frames-before-after.sh <old rigwell-cli> <new rigwell-cli> <project.json>... [-- export options]
set -uo pipefail
old=${1:?usage: bash bench/frames-before-after.sh <old rigwell-cli> <new rigwell-cli> <project.json>... [-- options]}
new=${2:?usage: bash bench/frames-before-after.sh <old rigwell-cli> <new rigwell-cli> <project.json>... [-- options]}
shift 2
projects=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do projects+=("$1"); shift; done
[ "${1:-}" = "--" ] && shift
options=("$@")
work=$(mktemp -d)
differ=0

hashes() {  # hashes CLI PROJECT OUT-FOLDER
    mkdir -p "$3"
    "$1" export-frames "$2" "$3/frames" "${options[@]}" 2>"$3/errors.txt"
    echo "export-frames exit $?" >"$3/exits.txt"
    if compgen -G "$3/frames/frame-*.png" >/dev/null; then
        ffmpeg -v error -i "$3/frames/frame-%05d.png" -f framemd5 - | grep -v '^#' >"$3/png.md5"
    else
        : >"$3/png.md5"
    fi
    "$1" export-video "$2" "$3/video.webm" "${options[@]}" 2>>"$3/errors.txt"
    echo "export-video exit $?" >>"$3/exits.txt"
    if [ -f "$3/video.webm" ]; then
        ffmpeg -v error -i "$3/video.webm" -f framemd5 - | grep -v '^#' >"$3/webm.md5"
    else
        : >"$3/webm.md5"
    fi
    rm -rf "$3/frames" "$3/video.webm"
}

for project in "${projects[@]}"; do
    name=$(basename "$project" .json)
    hashes "$old" "$project" "$work/$name/old"
    hashes "$new" "$project" "$work/$name/new"
    line="$name:"
    for kind in png webm exits; do
        file=$kind.md5
        [ "$kind" = exits ] && file=exits.txt
        if cmp -s "$work/$name/old/$file" "$work/$name/new/$file"; then
            line+=" $kind same"
        else
            line+=" $kind DIFFER"
            differ=1
        fi
    done
    echo "$line ($(wc -l <"$work/$name/new/png.md5") frames)"
done
if [ "$differ" = 1 ]; then
    echo "hash lists kept in $work"
    exit 1
fi
rm -rf "$work"
