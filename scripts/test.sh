#!/usr/bin/env bash
# Builds and runs every test: the Debug build (unit tests, end-to-end tests and the benchmarks,
# which are built but not run; the end-to-end harness starts its own X server), then the unit
# tests again under AddressSanitizer and UndefinedBehaviorSanitizer. Stops at the first failure.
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

echo "== Sanitizer build: unit tests"
cmake -S "$root" -B "$root/build/asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELMORA_BUILD_TESTS=ON \
    -DVELMORA_SANITIZE=ON -DVELMORA_BUILD_BENCHMARKS=OFF
cmake --build "$root/build/asan" -j2
(cd "$root/build/asan" && ctest --output-on-failure -j2 -E '^e2e\.')

echo "== All tests passed"
