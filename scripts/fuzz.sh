#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang, AddressSanitizer and UndefinedBehaviorSanitizer
# and runs each for SECONDS seconds (default 60), starting from its seed corpus in fuzz/corpus/.
# Prints the runs each target made. Stops with status 1 when a target finds a crash, a leak or an
# input that takes longer than one second (VELMORA_FUZZ_TIMEOUT seconds, if set); the input is kept
# in build/fuzz/artifacts/<target>/.
#   bash scripts/fuzz.sh [SECONDS] [TARGET...]      e.g. bash scripts/fuzz.sh 30 fuzz_game_json
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-60}"
shift || true

# The game's build packages, and clang with its runtime (libFuzzer, the sanitizers) from Debian.
bash "$root/scripts/setup.sh" clang libclang-rt-14-dev

build="$root/build/fuzz"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_FUZZ=ON \
    -DVELMORA_BUILD_BENCHMARKS=OFF >/dev/null
targets=("$@")
if [ "${#targets[@]}" -eq 0 ]; then
    for source in "$root"/fuzz/fuzz_*.cpp; do
        name="$(basename "$source" .cpp)"
        [ "$name" = fuzz_support ] || targets+=("$name")
    done
fi
cmake --build "$build" -j2 --target "${targets[@]}"

# The targets keep their data files in a fresh folder of their own, in memory where there is one.
scratch="$(mktemp -d "$( [ -d /dev/shm ] && echo /dev/shm || echo /tmp)/velmora-fuzz.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT

status=0
for target in "${targets[@]}"; do
    corpus="$root/fuzz/corpus/${target#fuzz_}"
    work="$build/corpus/$target"
    artifacts="$build/artifacts/$target"
    mkdir -p "$work" "$artifacts"
    log="$build/$target.log"
    set +e
    TMPDIR="$scratch" "$build/fuzz/$target" -max_total_time="$seconds" -timeout="${VELMORA_FUZZ_TIMEOUT:-1}" -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$artifacts/" "$work" "$corpus" >"$log" 2>&1
    rc=$?
    set -e
    runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)"
    peak="$(sed -n 's/^stat::peak_rss_mb: *//p' "$log" | tail -1)"
    if [ "$rc" -eq 0 ]; then
        printf '%-22s %10s runs in %ss, peak %s MB, no crash, leak or slow input\n' "$target" "${runs:-?}" "$seconds" "${peak:-?}"
    else
        printf '%-22s FAILED after %s runs (status %s); log %s, inputs in %s\n' "$target" "${runs:-?}" "$rc" "$log" "$artifacts"
        grep -m5 -E 'ERROR|SUMMARY|fuzz check failed|Test unit written' "$log" | sed 's/^/    /' || true
        status=1
    fi
done
exit "$status"
