#!/usr/bin/env bash
# Checks the desktop integration files with the desktop's own tools: the menu
# entry, the software-centre description, and that the project file type is
# recognised by content (a project is, plain JSON is not).
#   check-desktop-files.sh <folder holding the installed share/ tree> <test data folder>
set -euo pipefail
share="$1"
data="$2"
id=org.rigwell.Rigwell

desktop-file-validate "$share/applications/$id.desktop"
grep -qx 'Exec=rigwell %f' "$share/applications/$id.desktop"
appstreamcli validate --no-net "$share/metainfo/$id.metainfo.xml"

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/data/mime/packages"
cp "$share/mime/packages/$id.xml" "$scratch/data/mime/packages/"
update-mime-database "$scratch/data/mime"

cp "$data/project/rig.json" "$scratch/project.json"
printf '{"version":"1.1","bones":[]}' >"$scratch/compact.json"
printf '{"bones":[],"version":"1.1"}' >"$scratch/other-order.json"
printf '{"name":"not a project","list":[1,2,3]}\n' >"$scratch/plain.json"

status=0
expect() {
  local file="$1" want="$2" got
  got="$(XDG_DATA_HOME="$scratch/data" XDG_DATA_DIRS=/usr/share gio info -a standard::content-type "$scratch/$file" |
    sed -n 's/^ *standard::content-type: //p')"
  if [ "$got" != "$want" ]; then
    echo "$file: expected $want, the desktop says $got" >&2
    status=1
  fi
}
expect project.json application/x-rigwell-project
expect compact.json application/x-rigwell-project
expect other-order.json application/json
expect plain.json application/json
exit $status
