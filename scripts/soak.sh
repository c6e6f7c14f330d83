#!/usr/bin/env bash
# The long soak: an Ultra game simulated for SECONDS seconds (default 10800, three hours) under
# AddressSanitizer and UndefinedBehaviorSanitizer, the battle's rules checked after every frame and
# the memory in use printed every simulated half hour beside the drones launched.
#   bash scripts/soak.sh [SECONDS] [SEED]
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-10800}"
seed="${2:-2026}"
build="$root/build/soak"
# Optimised, so three hours take minutes rather than hours; the sanitizers are on all the same.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_BUILD_TESTS=ON \
    -DVELMORA_SANITIZE=ON -DVELMORA_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j2 --target test_soak
start=$(date +%s)
VELMORA_SOAK_SECONDS="$seconds" VELMORA_SOAK_SEED="$seed" "$build/test_soak"
echo "soak: $seconds simulated seconds, seed $seed, in $(($(date +%s) - start)) s of real time"
