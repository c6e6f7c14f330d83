#!/usr/bin/env bash
# Builds the Debian package of velmora: a Release build of the game in build/package (or the
# folder given) for /usr/games, `cpack -G DEB` there, then the checks a Debian game must pass: lintian without
# errors and warnings, desktop-file-validate on the menu entry and appstreamcli on the AppStream metadata.
# Prints the path of velmora_<version>_amd64.deb on its last line.
#   scripts/package.sh [BUILD_DIR]
# Installs what it needs with apt-get when it is missing (as root, or through sudo).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(realpath -m "${1:-$root/build/package}")"

# The game's own build packages, and the tools that make and check a package.
bash "$root/scripts/setup.sh" dpkg-dev file lintian desktop-file-utils appstream

# A Debian game's program lives in /usr/games; its data stays in /usr/share/velmora, which is
# ../share/velmora from there as from /usr/bin. The font is Debian's own (fonts-dejavu-core, which
# the package depends on), not a copy of it.
system_font=/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORA_BUILD_TESTS=OFF \
    -DVELMORA_BUILD_BENCHMARKS=OFF -DVELMORA_SANITIZE=OFF -DCMAKE_INSTALL_BINDIR=games \
    -DVELMORA_SYSTEM_FONT="$system_font"
cmake --build "$build" -j2 --target velmora
rm -f "$build"/velmora_*.deb
(cd "$build" && cpack -G DEB)
debs=("$build"/velmora_*_amd64.deb)
[ -f "${debs[0]}" ] || { echo "package: cpack made no velmora_*_amd64.deb in $build" >&2; exit 1; }
deb="${debs[0]}"
version="$(dpkg-deb -f "$deb" Version)"
[ "$(basename "$deb")" = "velmora_${version}_amd64.deb" ] || { echo "package: unexpected name $deb" >&2; exit 1; }

echo "== Checks of $deb"
# The texts that carry the version by hand must follow the game's version.
grep -q "<release version=\"$version\"" "$root/data/velmora.metainfo.xml" ||
    { echo "package: data/velmora.metainfo.xml has no release $version" >&2; exit 1; }
head -n1 "$root/data/changelog" | grep -qF "velmora ($version)" ||
    { echo "package: data/changelog does not start with version $version" >&2; exit 1; }
grep -qF "\"velmora $version\"" "$root/data/velmora.6" ||
    { echo "package: data/velmora.6 does not name version $version" >&2; exit 1; }

# The font comes from the font package, and the package carries none of its own.
dpkg-deb -f "$deb" Depends | tr ',' '\n' | grep -qx ' *fonts-dejavu-core' ||
    { echo "package: $deb does not depend on fonts-dejavu-core" >&2; exit 1; }
if dpkg-deb -c "$deb" | grep -E '\.(ttf|otf)$' >&2; then
    echo "package: $deb carries a font file of its own" >&2
    exit 1
fi

desktop-file-validate "$root/data/velmora.desktop"
appstreamcli validate --no-net "$root/data/velmora.metainfo.xml"
# Errors and warnings fail; the rest is shown.
lintian --fail-on error,warning --display-info "$deb"
echo "package: $deb passes lintian, desktop-file-validate and appstreamcli"
echo "$deb"
