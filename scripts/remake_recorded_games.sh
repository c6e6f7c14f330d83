#!/usr/bin/env bash
# Plays the scripted short battles again and keeps their replays in tests/replay/games, which the
# tests check with `velmora --check-replay`. Remaking them is a decision, not a fix: do it only when a
# change is meant to alter how a battle plays, and raise BATTLE_RULES_VERSION in
# src/replay/recording.h with it, so that older replays are refused instead of failing their check.
# The snapshot fuzz target's seeds (fuzz/corpus/snapshot) carry the rules' version too and are made
# again with them.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/setup.sh"
cmake -S "$root" -B "$root/build/debug" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELMORA_BUILD_TESTS=ON
cmake --build "$root/build/debug" -j2 --target test_replay test_snapshot velmora
"$root/build/debug/test_replay" --gtest_also_run_disabled_tests --gtest_filter='RecordedGames.DISABLED_Remake'
"$root/build/debug/test_snapshot" --gtest_also_run_disabled_tests --gtest_filter='SnapshotCorpus.DISABLED_Remake'
# The replay fuzz target's seeds carry the rules version, and some are made from the games above.
VELMORA_REMAKE_REPLAY_CORPUS="$root/fuzz/corpus/replay" "$root/build/debug/test_replay" --gtest_filter='ReplayCorpus.*'
for game in "$root"/tests/replay/games/*.replay; do
    "$root/build/debug/velmora" --check-replay "$game"
done
