# An Ultra game ended through the quit menu sets the personal record, and a kill on its end screen
# (SIGKILL, as a crash or a power cut would end it there) keeps it: by the time the end screen
# shows, game.json holds the record (highest_score, the battle's time on the battlefield as the
# log tells it), replays/ultra-record.txt names the battle's replay, which plays to its end with
# --check-replay, and no checkpoint is left to offer the battle as interrupted. The next start
# screen shows the record in its lightblue line, pixel for pixel as the end screen showed it (and
# not the "not set" of the first start), and offers nothing to continue.

LIGHTBLUE_RGB="173,216,230"
LIGHTGREEN_RGB="144,238,144"

# Saves the record line (the one lightblue line) of the last screenshot to FILE; WHERE names the
# screen for the failure.
save_record_line() {
    local line
    line="$(text_line_with "$LIGHTBLUE_RGB")"
    [ -n "$line" ] || fail "the $2 shows no lightblue record line"
    save_text_line "$line" "$1"
}

# --- First run: the start screen's record is not set; an Ultra game of a few seconds, quit.
start_game
wait_window
wait_screen start
save_record_line "$ARTIFACTS/record-not-set.png" "first start screen"
key_leaving start_screen_shown u armed_screen_shown
battle_wall=$SECONDS
enter_main_menu
first_log="$(newest_log)"
sleep 5
key_until q quit_menu_shown
end_battle
game_running || fail "the game ended on its own before it was killed on the end screen"
screenshot end-screen.png
save_record_line "$ARTIFACTS/record-end-screen.png" "end screen"
played=$((SECONDS - battle_wall))
kill_game
echo "killed on the end screen; the data folder keeps: $(cd "$DATA_DIR" && ls -A | tr '\n' ' ')"

ended_at="$(logged_seconds "$first_log" "Battle ended after")"
[ -n "$ended_at" ] || fail "the log does not tell when the battle ended"
awk -v e="$ended_at" -v w="$played" 'BEGIN { exit !(e >= 4 && e <= w + 1) }' ||
    fail "the battle ended after $ended_at s on the battlefield, played for about $played s after 5 s in it"

# game.json has the new record, the battle's time.
[ -f "$DATA_DIR/game.json" ] || fail "killed on the end screen, the record is lost: there is no game.json"
record="$(sed -n 's/^ *"highest_score": *\([^,}]*\).*/\1/p' "$DATA_DIR/game.json")"
[ -n "$record" ] || fail "game.json has no highest_score: $(head -c 400 "$DATA_DIR/game.json")"
awk -v r="$record" -v e="$ended_at" 'BEGIN {
        exit !(r ~ /^[0-9]+(\.[0-9]+)?([eE][-+]?[0-9]+)?$/ && r > 0 && r - e < 0.01 && e - r < 0.01) }' ||
    fail "killed on the end screen, game.json keeps highest_score $record, not the battle's $ended_at s"

# The record's replay is named and is the battle's own, whole.
marker="$DATA_DIR/replays/ultra-record.txt"
assert_file "$marker"
named="$(head -n1 "$marker")"
[[ "$named" =~ ^[0-9]{8}-[0-9]{6}(-[0-9])?\.replay$ ]] || fail "ultra-record.txt names '$named', not a replay"
assert_file "$DATA_DIR/replays/$named"
[ "$(replay_count)" -eq 1 ] || fail "a fresh data folder has $(replay_count) replays after one game"
"$VELMORA_BIN" --check-replay "$DATA_DIR/replays/$named" >"$ARTIFACTS/check-replay.txt" 2>&1 ||
    fail "the record's replay does not play as recorded: $(tail -n 3 "$ARTIFACTS/check-replay.txt")"
grep -q '^replay ok: ' "$ARTIFACTS/check-replay.txt" || fail "--check-replay said: $(cat "$ARTIFACTS/check-replay.txt")"

# The battle is over: nothing to offer as interrupted.
[ -f "$DATA_DIR/checkpoint.snapshot" ] && fail "a checkpoint is left by a battle killed on its end screen"
[ -z "$(snapshot_files)" ] || fail "snapshots are left after the battle ended: $(snapshot_files | tr '\n' ' ')"

# --- Second run: the start screen shows the record as the end screen did, and no battle to continue.
sleep 1.1  # (a log file of its own: they are named to the second)
start_game
wait_window
wait_screen start
save_record_line "$ARTIFACTS/record-next-start.png" "next start screen"
same_pixels "$ARTIFACTS/record-next-start.png" "$ARTIFACTS/record-end-screen.png" ||
    fail "the next start screen's record line is not the one the end screen showed"
same_pixels "$ARTIFACTS/record-next-start.png" "$ARTIFACTS/record-not-set.png" &&
    fail "the record line of the next start screen is still that of a record not set"
[ "$(colour_count 1920x1080+0+0 "$LIGHTGREEN_RGB")" -eq 0 ] || fail "the next start screen offers a battle to continue"
key c
screenshot after-c.png
start_screen_shown || fail "C left the start screen with no battle to continue"
tap_until_gone h
