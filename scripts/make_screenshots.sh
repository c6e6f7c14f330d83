#!/usr/bin/env bash
# Makes the pictures at the top of the README (docs/screenshots/): builds velmora_screenshots in
# build/debug (the tests' configuration), which draws seeded scenes off-screen through the game's
# SDL canvas at 1920x1080 with the font shipped in data/fonts, then shrinks the PNG files
# losslessly with zopflipng (a few minutes). The pictures are the same on every machine, so run
# this after every change to the look of the game and commit the new pictures with it; look at
# them first.
#   scripts/make_screenshots.sh
# Installs what it needs with apt-get when it is missing (as root, or through sudo).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build/debug"
out="$root/docs/screenshots"

bash "$root/scripts/setup.sh" zopfli

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELMORA_BUILD_TESTS=ON \
    -DVELMORA_BUILD_BENCHMARKS=ON -DVELMORA_SANITIZE=OFF >/dev/null
cmake --build "$build" -j2 --target velmora_screenshots

work="$(mktemp -d "${TMPDIR:-/tmp}/velmora-screenshots.XXXXXX")"
trap 'rm -rf "$work"' EXIT
"$build/velmora_screenshots" "$work" >/dev/null
mkdir -p "$out"
total=0
for file in "$work"/*.png; do
    # Lossless: the same pixels in fewer bytes (about 7 % fewer than zlib's best alone).
    zopflipng -y "$file" "$out/$(basename "$file")" >/dev/null
    size="$(stat -c %s "$out/$(basename "$file")")"
    total=$((total + size))
    printf '%8d  %s\n' "$size" "docs/screenshots/$(basename "$file")"
done
printf '%8d  together\n' "$total"
# The README's pictures must stay small.
[ "$total" -lt 1000000 ] || { echo "make_screenshots: the pictures take $total bytes, 1 MB at most" >&2; exit 1; }
