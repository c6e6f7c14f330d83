# A battle suspended and continued in the next run. Q then S ("Suspend", the quit submenu's third
# row) ends the battle to keep it: a closing screen says so (its fifth line, how to continue, in
# lightblue), Return closes it with status 0, suspended.snapshot is in the data folder and the log
# tells the time on the battlefield it was kept at. The next start screen offers it under its last
# line in lightgreen ("[C] to continue: ...", the line after it in yellow says a new battle abandons
# it); C, then Return on the armed screen, and the battle goes on from that time on the battlefield
# (the log of the second run says where it went on and where it ended, no earlier than it was
# kept and no later than the wall time since). It goes once the continued battle's first checkpoint
# is on disk: a third start offers nothing to continue.
# e2e-limit: 420

LIGHTBLUE_RGB="173,216,230"
LIGHTGREEN_RGB="144,238,144"
YELLOW_RGB="255,255,0"
KEPT="$DATA_DIR/suspended.snapshot"

# Pixels of the colour RGB in text line INDEX (0 = the first, at y 50) of a text screen.
line_colour_count() { colour_count "1000x18+0+$((54 + 20 * $1))" "$2"; }

# The start screen's offer: lightgreen text in the two rows under its last line (the line's index
# depends on the news shown), and the abandon warning in yellow in the line after it.
offer_shown() { [ "$(colour_count 1000x60+0+430 "$LIGHTGREEN_RGB")" -gt 50 ]; }

# --- First run: a battle of a few seconds, suspended.
keep_battles_going
begin_battle
wait_text "$GAME_OUT" "Sprinter #3 strategy set to DestroyClosestEnemy"
sleep 3
key_until q quit_menu_shown
key_leaving quit_menu_shown s end_screen_shown
screenshot suspended-screen.png
sleep 0.5
screenshot suspended-screen.png
[ "$(line_colour_count 4 "$LIGHTBLUE_RGB")" -gt 10 ] || fail "the closing screen's fifth line is not lightblue text"
[ "$(lit_pixels 1000x18+0+$((54 + 20 * 3)))" -eq 0 ] || fail "the closing screen's fourth line is not empty"
assert_file "$KEPT"
first_log="$(newest_log)"
grep -q 'INFO:Suspending' "$first_log" || fail "the log has no Suspending record"
kept_at="$(logged_seconds "$first_log" "Battle suspended at")"
[ -n "$kept_at" ] || fail "the log does not tell when the battle was suspended"
awk -v s="$kept_at" 'BEGIN { exit !(s >= 3) }' || fail "suspended after $kept_at s on the battlefield, expected 3 or more"
grep -q 'INFO:Battle ended after' "$first_log" && fail "a suspended battle is not over"
close_end_screen
grep -q '"highest_score": null' "$DATA_DIR/game.json" || fail "game.json has a record after a suspended battle"

# --- Second run: the start screen offers the kept battle; C continues it.
sleep 1.1  # (a log file of its own: they are named to the second)
start_game
wait_window
wait_screen start
screenshot start-offer.png
offer_shown || fail "the start screen does not offer the kept battle in lightgreen"
[ "$(colour_count 1000x80+0+430 "$YELLOW_RGB")" -gt 50 ] || fail "the start screen does not warn in yellow of abandoning it"
key_leaving start_screen_shown c armed_screen_shown
continued_wall=$SECONDS
enter_main_menu
# The kept battle stays in its place until the continued battle's first checkpoint is on disk.
kept_gone() { [ ! -e "$KEPT" ] && [ -f "$DATA_DIR/checkpoint.snapshot" ]; }
wait_until 20 kept_gone || fail "the kept battle is still in its place, or no checkpoint took it over"
ls "$DATA_DIR"/*.continued.snapshot >/dev/null 2>&1 && fail "a kept battle was moved aside as it went on"
second_log="$(newest_log)"
[ "$second_log" != "$first_log" ] || fail "the second run has no log file of its own"
continued_at="$(logged_seconds "$second_log" "Battle continued at")"
[ "$continued_at" = "$kept_at" ] || fail "the battle went on at ${continued_at:-no time} s, it was kept at $kept_at s"
sleep 3
quit_normally
ended_at="$(logged_seconds "$second_log" "Battle ended after")"
[ -n "$ended_at" ] || fail "the log does not tell when the battle ended"
elapsed=$((SECONDS - continued_wall + 2))
awk -v a="$kept_at" -v e="$ended_at" -v w="$elapsed" 'BEGIN { exit !(e >= a + 2 && e <= a + w) }' ||
    fail "ended after $ended_at s on the battlefield: kept at $kept_at s, then played at most $elapsed s"
[ -f "$KEPT" ] && fail "a kept battle after quitting the continued one"
[ -f "$DATA_DIR/checkpoint.snapshot" ] && fail "the continued battle's checkpoint is left after it ended"

# --- Third run: nothing to continue; C does nothing there.
start_game
wait_window
wait_screen start
offer_shown && fail "the start screen offers a battle that was continued already"
key c
screenshot after-c.png
start_screen_shown || fail "C left the start screen with nothing to continue"
tap_until_gone h
