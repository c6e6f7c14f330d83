#!/usr/bin/env bash
# Builds velmora (Release, in build/release) and starts it; arguments go to the game (-d: debug
# output on the console).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/setup.sh"
cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DVELMORA_BUILD_TESTS=OFF -DVELMORA_BUILD_BENCHMARKS=OFF
cmake --build "$root/build/release" -j2 --target velmora
exec "$root/build/release/velmora" "$@"
