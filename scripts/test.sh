#!/usr/bin/env bash
# Builds and runs every test: the Debug build (unit tests, end-to-end tests and the benchmarks,
# which are built but not run; the end-to-end harness starts its own X server), the recorded games
# with the Release build's program, then the unit tests (with a short soak) and the end-to-end tests
# again under AddressSanitizer and UndefinedBehaviorSanitizer, then every fuzz target for a short
# while. Stops at the first failure.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# Besides what the game needs: the formatter, fontconfig's tools for the end-to-end harness and
# two more monospace fonts that the text-checking scenarios run on as well.
bash "$root/scripts/setup.sh" clang-format fontconfig fonts-noto-mono fonts-liberation2

echo "== Formatting"
bash "$root/scripts/check_format.sh"

echo "== Debug build: unit tests, end-to-end tests, benchmarks"
cmake -S "$root" -B "$root/build/debug" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELMORA_BUILD_TESTS=ON \
    -DVELMORA_BUILD_BENCHMARKS=ON -DVELMORA_SANITIZE=OFF
cmake --build "$root/build/debug" -j2
(cd "$root/build/debug" && ctest --output-on-failure -j2)

echo "== Release build: the recorded games"
# The optimised program must play every recorded game as the Debug one does. Only the program is
# built; the tests are configured for the `recorded.*` tests alone (the others stay unbuilt).
cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORA_BUILD_TESTS=ON \
    -DVELMORA_BUILD_BENCHMARKS=OFF -DVELMORA_SANITIZE=OFF
cmake --build "$root/build/release" -j2 --target velmora
(cd "$root/build/release" && ctest --output-on-failure -j2 -R '^recorded\.')

echo "== Sanitizer build: unit tests, a short soak, end-to-end tests"
cmake -S "$root" -B "$root/build/asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELMORA_BUILD_TESTS=ON \
    -DVELMORA_SANITIZE=ON -DVELMORA_BUILD_BENCHMARKS=OFF
cmake --build "$root/build/asan" -j2
(cd "$root/build/asan" && ctest --output-on-failure -j2)

echo "== Fuzz targets, ${VELMORA_FUZZ_SECONDS:-20} s each"
# A short run on a shared machine: an input counts as a hang only after 5 s, so that a stalled
# file system does not fail the stage (scripts/fuzz.sh alone keeps the one-second limit).
VELMORA_FUZZ_TIMEOUT=5 bash "$root/scripts/fuzz.sh" "${VELMORA_FUZZ_SECONDS:-20}"

echo "== All tests passed"
