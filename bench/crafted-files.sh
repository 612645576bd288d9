#!/usr/bin/env bash
# Peak memory and wall time of the command-line tool on crafted projects:
# sixteen 5600 x 5600 PNGs of a few kilobytes each (export-gif), eight of
# them (within the pictures' memory budget), and 20,000 bones of one name
# (export-spine). Each runs several times; medians printed.
#
#   bash bench/crafted-files.sh <build folder> [runs]
set -euo pipefail
build=${1:?usage: bash bench/crafted-files.sh <build folder> [runs]}
runs=${2:-5}
cli="$build/src/rigwell-cli"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$work" <<'PY'
import base64, json, struct, sys, zlib
work = sys.argv[1]

def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

def bomb(side, tag):
    header = struct.pack(">IIBBBBB", side, side, 1, 0, 0, 0, 0)
    rows = b"\0" * ((1 + (side + 7) // 8) * side)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"tEXt", b"Comment\0" + tag.encode())
            + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))

def bone(i, name, parent=None):
    return {"id": i, "name": name, "parentId": parent, "x": 0, "y": 0, "rotation": 0, "length": 10,
            "scaleX": 1, "scaleY": 1, "skinId": 0, "_wx": 0, "_wy": 0, "_wrot": 0}

slots, attachments = [], []
for i in range(16):
    slots.append({"id": i + 1, "name": f"s{i}", "boneId": 0, "color": "#ffffff", "attachmentName": f"bomb{i}", "drawOrder": i})
    attachments.append({"slotId": i + 1, "name": f"bomb{i}", "type": "image", "imagePath": f"bomb{i}.png",
                        "imageData": "data:image/png;base64," + base64.b64encode(bomb(5600, str(i))).decode(),
                        "width": 5600, "height": 5600, "x": 0, "y": 0, "rotation": 0, "scaleX": 1, "scaleY": 1})
for count in (16, 8):
    with open(f"{work}/bombs{count}.json", "w") as f:
        json.dump({"bones": [bone(0, "root")], "slots": slots[:count], "attachments": attachments[:count],
                   "keyframes": {}, "duration": 2, "fps": 12}, f)
with open(f"{work}/names.json", "w") as f:
    json.dump({"bones": [bone(i, "arm") for i in range(20000)], "slots": [], "attachments": [], "keyframes": {}}, f)
PY
echo "bombs16.json: $(stat -c %s "$work/bombs16.json") bytes, names.json: $(stat -c %s "$work/names.json") bytes"

source "$(dirname "$0")/timing.sh"

# `measure CMD...`: one line "<seconds> <peak kB>" of one run (exit status ignored).
measure() {
    /usr/bin/time -f "%e %M" -o "$work/time" "$@" >/dev/null 2>&1 || true
    tail -n 1 "$work/time"
}

for job in "export-gif bombs16.json out.gif" "export-gif bombs8.json out.gif" "export-spine names.json out.zip"; do
    read -r command input output <<<"$job"
    times=() peaks=()
    for ((i = 0; i < runs; i++)); do
        read -r t m <<<"$(measure "$cli" "$command" "$work/$input" "$work/$output")"
        times+=("$t") peaks+=("$m")
    done
    "$cli" "$command" "$work/$input" "$work/$output" >/dev/null 2>"$work/err" && status=0 || status=$?
    echo "$command $input: exit $status, median $(printf '%s\n' "${times[@]}" | median) s," \
         "peak memory median $(printf '%s\n' "${peaks[@]}" | median) kB  (${times[*]} s)"
    head -c 300 "$work/err"; echo
done
