# A suspended battle survives a kill (SIGKILL, as a crash or a power cut would end the game) at any
# moment around its continuing. The battle is suspended (Q, S) after a swarm is launched; then, in
# turn, the game is started, C pressed on the start screen and the game killed: during the loading
# screen, on the armed screen, 0, 20, 50, 100 and 300 ms after Return on the armed screen goes up,
# and two seconds into the continued battle. After each kill the data folder holds the battle,
# suspended.snapshot or checkpoint.snapshot, nothing of it is set aside as unreadable, and the next
# start screen offers it in lightgreen (each start continues what the last one left, no earlier on
# the battlefield), with no *.continued.snapshot left once that screen shows. Last, the battle is
# continued once more and quit: nothing is kept, nothing is offered.
# e2e-limit: 420

LIGHTGREEN_RGB="144,238,144"

# The start screen as lib.sh knows it, but with the interrupted battle's longer offer: it reaches
# x 1050 or so.
start_screen_shown() { [ "$(lit_pixels 600x100+40+200)" -gt 200 ] && [ "$(lit_pixels 700x600+1200+450)" -eq 0 ]; }

# The offer: lightgreen text in the two rows under the start screen's last line.
offer_shown() { [ "$(colour_count 1000x60+0+430 "$LIGHTGREEN_RGB")" -gt 50 ]; }

# The continued snapshots in the data folder, on one line.
continued_files() { snapshot_files | grep -F .continued. | tr '\n' ' '; }

RUN_LOG=""
LAST_CONTINUED_AT=0
CONTINUED_SEEN=""

# Starts the game after WHAT ("the kill ...") and checks that it offers the battle kept on disk: a
# suspended or an interrupted battle, none set aside as unreadable, the offer on the start screen,
# and no continued snapshot left once that screen shows. Leaves the game on its start screen and its
# log file in RUN_LOG.
expect_offer_after() {
    local what="$1" files previous_log="$RUN_LOG"
    files="$(snapshot_files | tr '\n' ' ')"
    echo "after $what the data folder keeps: ${files:-no snapshot}"
    [ -f "$DATA_DIR/suspended.snapshot" ] || [ -f "$DATA_DIR/checkpoint.snapshot" ] ||
        fail "after $what the battle is lost: neither suspended.snapshot nor checkpoint.snapshot, only: ${files:-nothing}"
    start_game
    wait_window
    wait_screen start
    screenshot "start-after-${what// /-}.png"
    snapshot_files | grep -qF .unreadable && fail "after $what the battle was set aside as unreadable: $files"
    offer_shown || fail "after $what the next start screen offers no battle to continue (the data folder keeps: $files)"
    [ -z "$(continued_files)" ] ||
        fail "after $what the next start screen shows with $(continued_files)left in the data folder"
    RUN_LOG="$(newest_log)"
    [ "$RUN_LOG" != "$previous_log" ] || fail "the run after $what has no log file of its own"
}

# C on the start screen: the battle is restored, goes on no earlier on the battlefield than it was
# last continued at (the log tells where), and the loading screen begins; CONTINUED_SEEN is the wall
# time at which the log record was seen. Taps C again only while nothing is in the log (a C taken
# while the loading screen is up does nothing).
continue_battle() {
    local try start at
    for try in 1 2 3 4; do
        if [ "$try" = 1 ]; then key c; else tap c 0.18; fi
        start=$SECONDS
        while [ $((SECONDS - start)) -lt "$KEY_LOOK" ]; do
            if grep -q ';INFO:Battle continued at ' "$RUN_LOG"; then
                CONTINUED_SEEN=$EPOCHREALTIME
                break 2
            fi
            game_running || fail "the game ended after C on the start screen"
            sleep 0.02
        done
    done
    at="$(logged_seconds "$RUN_LOG" "Battle continued at")"
    [ -n "$at" ] || fail "C on the start screen did not continue the battle"
    awk -v a="$at" -v l="$LAST_CONTINUED_AT" 'BEGIN { exit !(a >= l) }' ||
        fail "the battle went on at $at s on the battlefield, earlier than the $LAST_CONTINUED_AT s it went on at before"
    LAST_CONTINUED_AT="$at"
    echo "the battle went on at $at s on the battlefield"
}

# --- A battle of a few seconds with a swarm launched, suspended.
keep_battles_going
begin_battle
wait_text "$GAME_OUT" "Sprinter #3 strategy set to DestroyClosestEnemy"
key_until p submenu_shown 160
key_until_out 4 '^Falcon #[0-9]+ strategy set to FindEnemyBase$' 0
sleep 2
key_until q quit_menu_shown
key_leaving quit_menu_shown s end_screen_shown
close_end_screen
assert_file "$DATA_DIR/suspended.snapshot"
expect_offer_after "suspending"

# --- Killed during the loading screen (1.6 s from the log record of the continued battle).
continue_battle
sleep 0.3
kill_game
awk -v a="$CONTINUED_SEEN" -v b="$EPOCHREALTIME" 'BEGIN { exit !(b - a < 1.2) }' ||
    fail "the kill meant for the loading screen came more than 1.2 s after the battle was continued"
expect_offer_after "the kill on the loading screen"

# --- Killed on the armed screen.
continue_battle
wait_screen armed
kill_game
expect_offer_after "the kill on the armed screen"

# --- Killed right after Return on the armed screen: the key goes up as soon as the battle has begun.
for ms in 0 20 50 100 300; do
    continue_battle
    wait_screen armed
    hold_until_battle_begins Return
    [ "$ms" = 0 ] || sleep "0.$(printf '%03d' "$ms")"
    kill_game
    expect_offer_after "the kill $ms ms after Return"
done

# --- Killed two seconds into the continued battle.
continue_battle
wait_screen armed
enter_main_menu
sleep 2
kill_game
expect_offer_after "the kill 2 s into the battle"

# --- Continued once more and quit: the battle is over, nothing is kept.
continue_battle
wait_screen armed
enter_main_menu
sleep 1
quit_normally
[ -z "$(snapshot_files)" ] || fail "the battle was quit, and the data folder keeps: $(snapshot_files | tr '\n' ' ')"
start_game
wait_window
wait_screen start
offer_shown && fail "the start screen offers a battle after it was quit"
tap_until_gone h
