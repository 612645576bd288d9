#!/usr/bin/env bash
# Builds the Debian package from a build folder, lists it, checks that every
# file a desktop install needs is inside, that its dependencies were found,
# and that the packaged rigwell-cli runs and reports the project's version.
#   check-package.sh <build folder> <version> <test data folder>
set -euo pipefail
build="$1"
version="$2"
data="$3"
here="$(cd "$(dirname "$0")" && pwd)"

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 || {
  cat "$scratch/cpack.log" >&2
  exit 1
}
arch="$(dpkg --print-architecture)"
deb="$scratch/out/rigwell_${version}_${arch}.deb"
[ -f "$deb" ] || {
  echo "no package named $(basename "$deb"); cpack made: $(ls "$scratch/out")" >&2
  exit 1
}

dpkg-deb --info "$deb"
dpkg-deb --contents "$deb" | tee "$scratch/contents"
missing=0
for path in \
  usr/bin/rigwell usr/bin/rigwell-cli \
  usr/share/applications/org.rigwell.Rigwell.desktop \
  usr/share/metainfo/org.rigwell.Rigwell.metainfo.xml \
  usr/share/doc/rigwell/copyright \
  usr/share/mime/packages/org.rigwell.Rigwell.xml \
  usr/share/icons/hicolor/scalable/apps/org.rigwell.Rigwell.svg \
  usr/share/icons/hicolor/48x48/apps/org.rigwell.Rigwell.png \
  usr/share/icons/hicolor/128x128/apps/org.rigwell.Rigwell.png \
  usr/share/icons/hicolor/256x256/apps/org.rigwell.Rigwell.png; do
  if ! grep -q " \./$path\$" "$scratch/contents"; then
    echo "the package lacks /$path" >&2
    missing=1
  fi
done
for kernel in westmere haswell icelake; do
  if ! grep -Eq " \./usr/lib/(.*/)?rigwell/json-walk-$kernel\.so\$" "$scratch/contents"; then
    echo "the package lacks the JSON walk for $kernel processors" >&2
    missing=1
  fi
done
[ $missing -eq 0 ] || exit 1

depends="$(dpkg-deb --field "$deb" Depends)"
for library in libqt6widgets6 libavcodec libzip; do
  if [[ "$depends" != *"$library"* ]]; then
    echo "Depends does not name $library: $depends" >&2
    exit 1
  fi
done

dpkg-deb --extract "$deb" "$scratch/root"
reported="$("$scratch/root/usr/bin/rigwell-cli" --version)"
if [ "$reported" != "rigwell-cli $version" ]; then
  echo "the packaged rigwell-cli says \"$reported\", the package is $version" >&2
  exit 1
fi
# The packaged program loads the JSON walk for this processor from the package.
if grep -qw sse4_2 /proc/cpuinfo && grep -qw pclmulqdq /proc/cpuinfo; then
  printf '{"fps":24}' >"$scratch/project.json"
  LD_DEBUG=files "$scratch/root/usr/bin/rigwell-cli" format "$scratch/project.json" "$scratch/formatted.json" \
    2>"$scratch/loading.log"
  if ! grep -q "file=$scratch/root/usr/bin/.*json-walk-.*\.so .*dynamically loaded" "$scratch/loading.log"; then
    echo "the packaged rigwell-cli loads no JSON walk from the package" >&2
    exit 1
  fi
fi
grep -q "version=\"$version\"" "$scratch/root/usr/share/metainfo/org.rigwell.Rigwell.metainfo.xml"
# The licence, GPL-3.0-or-later, in the package's copyright and in the AppStream data.
grep -q "^License: GPL-3.0-or-later$" "$scratch/root/usr/share/doc/rigwell/copyright" || {
  echo "the package's copyright does not say GPL-3.0-or-later" >&2
  exit 1
}
grep -q "<project_license>GPL-3.0-or-later</project_license>" "$scratch/root/usr/share/metainfo/org.rigwell.Rigwell.metainfo.xml" || {
  echo "the AppStream data does not say GPL-3.0-or-later" >&2
  exit 1
}
bash "$here/check-desktop-files.sh" "$scratch/root/usr/share" "$data"
echo "package $(basename "$deb") checked"
