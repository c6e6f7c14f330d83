#!/usr/bin/env bash
# Keeps battles made by this release of the program, for the tests of every later release to
# continue (tests/snapshot/kept/, one folder a release):
#   scripts/make_kept_battles.sh BINARY OUTDIR [SHOTS]
# Plays the real program BINARY twice under Xvfb, each time with a temporary HOME, through the
# end-to-end harness (tests/e2e/run_scenario.sh, which sources this file for each battle):
#   - a battle against 3 enemy bases with 5 own bases (scene.json written first, as the scenarios
#     do), with Peons and Runners launched from the spawn submenu, one drone given MerryGoRound
#     while paused, another steered under direct control, then Q, S ("Suspend"): OUTDIR gets
#     suspended.snapshot;
#   - an Ultra battle with Bobbies launched, whose first swarm is given RoamAndDestroy while paused (F9, which writes a
#     checkpoint), that then goes on for some seconds and is killed with SIGKILL: OUTDIR gets
#     checkpoint.snapshot and, in OUTDIR/replays, the replay it names, as the data folder had them;
#   - OUTDIR/MADE.txt: the program's version, the git commit, the date and what was played.
# OUTDIR must not exist yet (or be empty); it is filled only when both battles were made. The
# screenshots of both runs go to SHOTS (a new temporary folder when not given, printed at the end):
# look at them before committing the folder.
# e2e-limit: 600

# --- Played inside run_scenario.sh (lib.sh sourced, HOME and DISPLAY its own) ---------------------

# Copies the run's screenshots to the folder the caller keeps them in.
keep_shots() {
    mkdir -p "$KEPT_SHOTS/$KEPT_BATTLE"
    cp "$ARTIFACTS"/*.png "$KEPT_SHOTS/$KEPT_BATTLE/" 2>/dev/null || true
}

# Appends a line to MADE.txt's notes on what was played.
note() { printf '%s\n' "$*" >>"$KEPT_NOTES"; }

spawn_menu_shown() { submenu_shown 160; }
strategy_menu_shown() { submenu_shown 160; }

# Launches a swarm of the class with the spawn key KEY (P, then KEY) and waits for its first drone
# to say its strategy: launch KEY CLASS STRATEGY.
launch() {
    local before
    before="$(count_lines "$GAME_OUT" "^$2 #[0-9]+ strategy set to $3\$")"
    key_until p spawn_menu_shown
    key_until_out "$1" "^$2 #[0-9]+ strategy set to $3\$" "$before"
    wait_until 5 main_menu_screen_shown || fail "the spawn submenu stays open after $1"
}

# Selects the next drone (F3) and leaves its name ("Peon #5") in DRONE.
next_drone() {
    local before
    before="$(count_lines "$GAME_OUT" '^Drone switched to ')"
    key_until_out F3 '^Drone switched to [A-Za-z]+ #[0-9]+$' "$before"
    DRONE="$(sed -n 's/^Drone switched to \([A-Za-z]* #[0-9]*\)$/\1/p' "$GAME_OUT" | tail -n 1)"
}

# The seconds of the log record "INFO:<WHAT> <seconds> s on the battlefield", or nothing.
logged_seconds() { sed -n "s/.*;INFO:$1 \([0-9][0-9.]*\) s on the battlefield.*/\1/p" "$(log_file)" | tail -n1; }

play_suspended() {
    keep_battles_going
    begin_battle
    wait_text "$GAME_OUT" "Sprinter #3 strategy set to DestroyClosestEnemy"
    launch 1 Peon RoamAndDestroy
    launch 5 Runner RoamAndDestroy
    # While paused a strategy waits for the battle to go on; so does the time on the battlefield.
    pause_battle
    local circling steered
    next_drone
    circling="$DRONE"
    key_until Return strategy_menu_shown
    key_until_out o "^$circling strategy set to MerryGoRound\$" 0
    wait_until 5 main_menu_screen_shown || fail "the strategy submenu stays open after O"
    screenshot paused.png
    key_until F9 battle_going_on
    next_drone
    steered="$DRONE"
    [ "$steered" != "$circling" ] || fail "F3 selected $circling again"
    keys Up Up Left Left
    sleep 8
    screenshot battle.png
    key_until q quit_menu_shown
    key_leaving quit_menu_shown s end_screen_shown
    screenshot suspended-screen.png
    local kept_at
    kept_at="$(logged_seconds "Battle suspended at")"
    [ -n "$kept_at" ] || fail "the log does not tell when the battle was suspended"
    close_end_screen
    assert_file "$DATA_DIR/suspended.snapshot"
    cp "$DATA_DIR/suspended.snapshot" "$KEPT_OUT/"
    note "suspended.snapshot: 3 enemy bases, 5 own bases (scene.json written before the start);"
    note "  Peons (P, 1) and Runners (P, 5) launched after the first Sprinters; paused (F9), $circling"
    note "  given MerryGoRound (F3, Return, O), gone on (F9), $steered under direct control (F3, then"
    note "  Up Up Left Left); suspended (Q, S) after $kept_at s on the battlefield."
    keep_shots
}

play_interrupted() {
    local checkpoint="$DATA_DIR/checkpoint.snapshot" started
    start_game
    wait_window
    wait_screen start
    key_leaving start_screen_shown u armed_screen_shown
    enter_main_menu
    started=$SECONDS
    wait_text "$GAME_OUT" "Sprinter #3 strategy set to DestroyClosestEnemy"
    launch 3 Bobby DestroyEnemyBase
    # The checkpoint of the first frame, then the one F9 writes.
    for _ in $(seq 100); do [ -f "$checkpoint" ] && break; sleep 0.1; done
    assert_file "$checkpoint"
    sleep 3
    touch "$HOME/before-pause"
    sleep 1.1  # (file times may count whole seconds)
    pause_battle
    local paused_after=$((SECONDS - started))
    for _ in $(seq 200); do [ "$checkpoint" -nt "$HOME/before-pause" ] && break; sleep 0.1; done
    [ "$checkpoint" -nt "$HOME/before-pause" ] || fail "no checkpoint was written at the pause"
    local swarm roaming
    key_until_out F2 '^Swarm switched to Swarm of [0-9]+ [A-Za-z]+$' 0
    swarm="$(sed -n 's/^Swarm switched to \(Swarm of [0-9]* [A-Za-z]*\)$/\1/p' "$GAME_OUT" | tail -n 1)"
    roaming="$(count_lines "$GAME_OUT" '^[A-Za-z]+ #[0-9]+ strategy set to RoamAndDestroy$')"
    key_until Return strategy_menu_shown
    key_until_out r '^[A-Za-z]+ #[0-9]+ strategy set to RoamAndDestroy$' "$roaming"
    wait_until 5 main_menu_screen_shown || fail "the strategy submenu stays open after R"
    screenshot paused.png
    key_until F9 battle_going_on
    # The replay is written out at least once a second: its frames after the checkpoint are kept.
    sleep 6
    screenshot going-on.png
    game_running || fail "the game ended before it was killed"
    local killed_after=$((SECONDS - started))
    kill -KILL "$GAME_PID"
    wait "$GAME_PID" 2>/dev/null
    GAME_PID=""
    assert_file "$checkpoint"
    local replay
    replay="$(ls -t "$DATA_DIR"/replays/*.replay 2>/dev/null | head -n1)"
    [ -n "$replay" ] || fail "no replay in $DATA_DIR/replays"
    grep -q 'INFO:Battle ended after' "$(log_file)" && fail "the killed battle logged an end"
    cp "$checkpoint" "$KEPT_OUT/"
    mkdir -p "$KEPT_OUT/replays"
    cp "$replay" "$KEPT_OUT/replays/"
    note "checkpoint.snapshot and replays/$(basename "$replay"): an Ultra battle (U on the start screen);"
    note "  Bobbies (P, 3) launched after the first Sprinters; paused (F9) about $paused_after s of wall time"
    note "  after the main menu appeared, which wrote the checkpoint; while paused the first swarm"
    note "  ($swarm) given RoamAndDestroy (F2, Return, R); gone on (F9) and killed (SIGKILL)"
    note "  about $killed_after s after the main menu appeared. The checkpoint holds the battle as it was paused."
    keep_shots
}

# --- Run by hand --------------------------------------------------------------------------------

make_kept_battles() {
    set -euo pipefail
    if [ $# -lt 2 ] || [ $# -gt 3 ]; then
        echo "usage: make_kept_battles.sh BINARY OUTDIR [SHOTS]" >&2
        exit 2
    fi
    local root binary out shots work battle
    root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
    [ -f "$1" ] && [ -x "$1" ] || { echo "$1 is not a program" >&2; exit 2; }
    binary="$(realpath "$1")"
    out="$2"
    if [ -e "$out" ] && [ -n "$(ls -A "$out")" ]; then
        echo "$out is not empty: a kept folder is made once, never over an earlier one" >&2
        exit 2
    fi
    shots="${3:-$(mktemp -d "${TMPDIR:-/tmp}/velmora-kept-shots.XXXXXX")}"
    mkdir -p "$shots"
    shots="$(realpath "$shots")"
    work="$(mktemp -d "${TMPDIR:-/tmp}/velmora-kept.XXXXXX")"
    mkdir -p "$work/out" "$work/run"
    : >"$work/notes.txt"
    for battle in suspended interrupted; do
        # (From a folder of its own: a failed run leaves its artifacts in e2e-artifacts there.)
        if ! (cd "$work/run" && KEPT_BATTLE="$battle" KEPT_OUT="$work/out" KEPT_NOTES="$work/notes.txt" \
            KEPT_SHOTS="$shots" bash "$root/tests/e2e/run_scenario.sh" "$root/scripts/make_kept_battles.sh" "$binary"); then
            echo "the $battle battle could not be made; what the run left: $work/run/e2e-artifacts" >&2
            exit 1
        fi
    done
    local commit
    commit="$(git -C "$root" rev-parse HEAD 2>/dev/null || echo unknown)"
    [ -z "$(git -C "$root" status --porcelain --untracked-files=no -- src 2>/dev/null)" ] ||
        commit="$commit (src/ with changes not committed)"
    {
        echo "Kept battles made by scripts/make_kept_battles.sh, for the tests of later releases to continue."
        echo "program: $("$binary" --version)"
        echo "battle rules version: $(sed -n 's/.*BATTLE_RULES_VERSION = \([0-9]*\);.*/\1/p' "$root/src/replay/recording.h")"
        echo "git commit: $commit"
        echo "made: $(date -u +%Y-%m-%dT%H:%M:%SZ), under Xvfb at 1920x1080, keys sent with xdotool"
        echo
        cat "$work/notes.txt"
    } >"$work/out/MADE.txt"
    mkdir -p "$out"
    cp -r "$work/out/." "$out/"
    rm -rf "$work"
    echo "kept battles in $out:"
    (cd "$out" && find . -type f | sort | sed 's/^\.\//  /')
    echo "screenshots of the runs in $shots"
}

if [ -n "${KEPT_BATTLE:-}" ]; then
    case "$KEPT_BATTLE" in
        suspended) play_suspended ;;
        interrupted) play_interrupted ;;
        *) fail "unknown battle '$KEPT_BATTLE'" ;;
    esac
else
    make_kept_battles "$@"
fi
