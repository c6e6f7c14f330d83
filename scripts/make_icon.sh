#!/usr/bin/env bash
# Renders the 256x256 PNG of the game's icon from the hand-drawn data/icons/velmora.svg with
# rsvg-convert. The PNG is kept in the repository, so this only needs to run again after a change
# to the SVG.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

if ! command -v rsvg-convert >/dev/null; then
    if [ "$(id -u)" -ne 0 ]; then
        echo "make_icon.sh: rsvg-convert is missing; run as root to install librsvg2-bin" >&2
        exit 1
    fi
    apt-get update
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends librsvg2-bin
fi

rsvg-convert -w 256 -h 256 "$root/data/icons/velmora.svg" -o "$root/data/icons/velmora.png"
ls -l "$root/data/icons/velmora.png"
