# A battle killed (SIGKILL, as a crash or a power cut would end it) 70 s into it comes back at the
# next start. While it runs it keeps checkpoint.snapshot in the data folder; after the kill the start
# screen offers it under its last line in lightgreen ("[C] to continue the battle interrupted at
# ..."); C, then Return on the armed screen, and the battle goes on from its last checkpoint and the
# frames its replay kept after it: the log of the second run tells the time on the battlefield it
# went on at, no more than 2 s short of the time the first battle had run when it was killed (from
# its first drone's log record to the kill). Quitting the continued battle removes the checkpoint,
# and a third start offers nothing to continue.
# e2e-limit: 480

LIGHTGREEN_RGB="144,238,144"
CHECKPOINT="$DATA_DIR/checkpoint.snapshot"

# The wall time (seconds since 1970, with milliseconds) of the first log record in FILE that holds
# TEXT, or nothing; the records begin "YYYY-MM-DD HH:MM:SS,mmm;" in local time.
record_time() {
    local stamp
    stamp="$(grep -m1 -F -- "$2" "$1" | cut -d';' -f1)"
    [ -n "$stamp" ] && printf '%s.%s\n' "$(date -d "${stamp%,*}" +%s)" "${stamp##*,}"
}

# The start screen as lib.sh knows it, but with the offer's longer line: it reaches x 1050 or so.
start_screen_shown() { [ "$(lit_pixels 600x100+40+200)" -gt 200 ] && [ "$(lit_pixels 700x600+1200+450)" -eq 0 ]; }

offer_shown() { [ "$(colour_count 1000x60+0+430 "$LIGHTGREEN_RGB")" -gt 50 ]; }

# --- First run: a battle killed after 70 s on the battlefield.
keep_battles_going
begin_battle
first_log="$(newest_log)"
battle_start="$(record_time "$first_log" "INFO:Added drone")"
[ -n "$battle_start" ] || fail "the log does not tell when the battle began"
# The first checkpoint is written as the battle begins.
for _ in $(seq 100); do [ -f "$CHECKPOINT" ] && break; sleep 0.1; done
assert_file "$CHECKPOINT"
sleep "$(awk -v s="$battle_start" -v now="$(date +%s.%N)" 'BEGIN { w = s + 70 - now; print (w > 0 ? w : 0) }')"
game_running || fail "the game ended before it was killed"
kill -KILL "$GAME_PID"
killed_at="$(date +%s.%N)"
wait "$GAME_PID" 2>/dev/null
GAME_PID=""
run_seconds="$(awk -v a="$battle_start" -v b="$killed_at" 'BEGIN { printf "%.3f", b - a }')"
assert_file "$CHECKPOINT"
grep -q 'INFO:Battle ended after' "$first_log" && fail "the killed battle logged an end"

# --- Second run: the start screen offers the interrupted battle; C continues it.
sleep 1.1  # (a log file of its own: they are named to the second)
start_game
wait_window
wait_screen start
screenshot start-offer.png
offer_shown || fail "the start screen does not offer the interrupted battle in lightgreen"
key_leaving start_screen_shown c armed_screen_shown
enter_main_menu
# The continued battle's own checkpoints replace the interrupted one's in its place.
assert_file "$CHECKPOINT"
ls "$DATA_DIR"/*.continued.snapshot >/dev/null 2>&1 && fail "the interrupted battle was moved aside as it went on"
second_log="$(newest_log)"
[ "$second_log" != "$first_log" ] || fail "the second run has no log file of its own"
grep -q 'WARNING:Continued' "$second_log" && fail "the battle did not go on from its replay: $(grep -m1 'WARNING:Continued' "$second_log")"
continued_at="$(logged_seconds "$second_log" "Battle continued at")"
[ -n "$continued_at" ] || fail "the log does not tell where the battle went on"
echo "killed after $run_seconds s, went on at $continued_at s on the battlefield"
awk -v r="$run_seconds" -v c="$continued_at" 'BEGIN { exit !(c <= r + 0.2 && r - c <= 2) }' ||
    fail "the battle went on at $continued_at s on the battlefield; it was killed after $run_seconds s"
awk -v c="$continued_at" 'BEGIN { exit !(c > 60.5) }' || fail "the battle went on at $continued_at s, no later than its checkpoint"
sleep 2
quit_normally
[ -f "$CHECKPOINT" ] && fail "a checkpoint is left after the battle ended"
ls "$DATA_DIR"/*.snapshot >/dev/null 2>&1 && fail "a kept battle is left after the battle ended: $(ls "$DATA_DIR")"
grep -q 'INFO:Battle ended after' "$second_log" || fail "the log does not tell that the continued battle ended"

# --- Third run: nothing to continue; C does nothing there.
start_game
wait_window
wait_screen start
offer_shown && fail "the start screen offers a battle that was continued already"
key c
screenshot after-c.png
start_screen_shown || fail "C left the start screen with nothing to continue"
tap_until_gone h
