#!/usr/bin/env bash
# Synthesises the game's three sounds into src/snd with sox. The results are kept in the
# repository, so this only needs to run again to change a sound.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="$root/src/snd"
mkdir -p "$out"

if ! command -v sox >/dev/null; then
    if [ "$(id -u)" -ne 0 ]; then
        echo "make_sounds.sh: sox is missing; run as root to install it" >&2
        exit 1
    fi
    apt-get update
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends sox libsox-fmt-base
fi

# -R: repeatable output (fixed seeds for the noise), so the files only change when this script does.
fmt=(-R -r 22050 -c 1 -b 16)

# An own drone leaves its home base: a short rising beep.
sox -n "${fmt[@]}" "$out/spawned_own.flac" synth 0.3 sine 520-1040 fade q 0.01 0.3 0.08 vol 0.6

# An enemy base launches: a short low buzz.
sox -n "${fmt[@]}" "$out/spawned_enemy.wav" synth 0.35 square 70 sine 140 vol 0.45 fade q 0.01 0.35 0.1 lowpass 900

# A drone detonates: a noise burst that dies away.
sox -n "${fmt[@]}" "$out/detonation.wav" synth 0.6 brownnoise vol 0.7 fade q 0.003 0.6 0.57 lowpass 2500

ls -l "$out"
