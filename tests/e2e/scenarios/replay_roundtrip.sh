# e2e-limit: 300
# A short game played by keys (a swarm launched, a drone given a strategy, a pause) is recorded
# into the one new file ~/.velmora/replays/YYYYMMDD-HHMMSS.replay. --check-replay checks it without
# a window (status 0, one line "replay ok: ..."). --replay plays it in the window: the framed line
# "REPLAY M:SS / M:SS at Nx ..." at the top of the map (box top at y 16) follows the speed keys, and
# at the end the end screen shows the game's own figures, pixel for pixel; Return ends the program
# with status 0, and nothing in ~/.velmora but the log was written. A replay cut to half its size
# and an empty file are refused with status 1.


LIGHTBLUE_RGB="173,216,230"

# The pause banner "PAUSED - press PAUSE or F9 to go on" (35 characters) in yellow at y 60.
pause_banner_shown() { map_banner_shown 255,255,0 60 35; }
pause_banner_gone() { ! map_banner_shown 255,255,0 60 35; }

# Prints every file and folder under ~/.velmora except the logs, with its size, time of change and
# checksum: what a replay must leave alone.
data_listing() {
    (cd "$DATA_DIR" && find . -path ./logs -prune -o -print | LC_ALL=C sort | while read -r f; do
        if [ -f "$f" ]; then
            printf '%s %s %s\n' "$f" "$(stat -c '%s %y' "$f")" "$(sha256sum <"$f" | cut -d' ' -f1)"
        else
            printf '%s %s\n' "$f" "$(stat -c '%F' "$f")"
        fi
    done)
}

# The replay's line at the speed DIGIT, with a second argument "paused" that of a paused playback:
# "REPLAY M:SS / M:SS at DIGITx[, paused]  ←→: 30 s  HOME: start  1 2 4 8: speed  PAUSE/F9: pause
# ESC: end" (the battle's time against the replay's length; this game is shorter than 10 min), a
# banner of that length whose speed character has the pixels of DIGIT in the key list "1 2 4 8" of
# the same line (no OCR needed: the font is monospaced).
replay_line_shown() {
    local prefix="REPLAY 0:00 / 0:00 at " state="" keys_at line help="  <>: 30 s  HOME: start  "
    [ "${2:-}" = paused ] && state=", paused"
    line="${prefix}$1x$state${help}1 2 4 8: speed  PAUSE/F9: pause  ESC: end"
    map_banner_shown "$LIGHTBLUE_RGB" 16 "${#line}" || return 1
    keys_at=$((${#prefix} + 2 + ${#state} + ${#help}))
    case "$1" in
        2) keys_at=$((keys_at + 2)) ;;
        4) keys_at=$((keys_at + 4)) ;;
        8) keys_at=$((keys_at + 6)) ;;
    esac
    banner_cells_equal "${#prefix}" "$keys_at" && return 0
    echo "the replay's line does not show the speed $1x" >"$MISMATCH"
    return 1
}

# Fails with the end screen's lines (12 lines, 20 pixels apart from y 50) that differ between the
# screenshots A and B, or when anything else on them differs: end_screens_equal A B. Every line is
# compared: none reads the wall clock (the time on the battlefield comes from the recorded times),
# and the record line shows the record of the recorded game.json, which only an Ultra game that
# beats it would change before its end screen; this game is not one.
end_screens_equal() {
    local i differing=() n
    for i in $(seq 0 11); do
        convert "$1" -crop "1920x20+0+$((50 + 20 * i))" +repage "$HOME/line-a.png"
        convert "$2" -crop "1920x20+0+$((50 + 20 * i))" +repage "$HOME/line-b.png"
        n="$(compare -metric AE "$HOME/line-a.png" "$HOME/line-b.png" null: 2>&1)"
        [ "$n" = 0 ] || differing+=("$((i + 1)) ($n pixels)")
    done
    [ "${#differing[@]}" -eq 0 ] || fail "the replay's end screen differs from the game's in line ${differing[*]}"
    n="$(compare -metric AE "$1" "$2" null: 2>&1)"
    [ "$n" = 0 ] || fail "the replay's end screen differs from the game's outside its lines ($n pixels)"
}

# The game: a swarm of Sprinters (P, 2), a pause (F9) in which one drone is switched to
# RoamAndDestroy (F3, Return, R; paused, the battle cannot destroy it meanwhile), the pause's end
# (F9), some seconds of battle, then Q, Return.
begin_battle
wait_text "$GAME_OUT" "Sprinter #3 strategy set to DestroyClosestEnemy"
key_until p submenu_shown 160
key_until_out 2 '^Sprinter #[0-9]+ strategy set to DestroyClosestEnemy$' 3
wait_until 5 main_menu_screen_shown || fail "the spawn submenu stays open after 2"
key_until F9 pause_banner_shown
key_until_out F3 '^Drone switched to Sprinter #[0-9]+$' 0
# (The drone selected last: a tap taken twice switches twice.)
drone="$(sed -n 's/^Drone switched to \(Sprinter #[0-9]*\)$/\1/p' "$GAME_OUT" | tail -n 1)"
key_until Return submenu_shown 160
key_until_out r "^$drone strategy set to RoamAndDestroy\$" 0
wait_until 5 main_menu_screen_shown || fail "the strategy submenu stays open after R"
key_until F9 pause_banner_gone
sleep 10
key_until q submenu_shown 64
end_battle
# The screen is drawn once with all its lines; a second look shows it complete.
sleep 0.5
screenshot game-end.png
close_end_screen

# The one replay of the game, named after the battle's start (UTC), between the program's start
# (the log's name) and now.
shopt -s nullglob
replays=("$DATA_DIR"/replays/*)
shopt -u nullglob
[ "${#replays[@]}" -eq 1 ] || fail "expected one file in the replays folder, found ${#replays[@]}"
REPLAY="${replays[0]}"
REPLAY_NAME="$(basename "$REPLAY")"
[[ "$REPLAY_NAME" =~ ^[0-9]{8}-[0-9]{6}\.replay$ ]] || fail "bad replay file name $REPLAY_NAME"
log_name="$(basename "$(log_file)" .log)"
[[ ! "${REPLAY_NAME%.replay}" < "$log_name" ]] || fail "the replay $REPLAY_NAME is older than the run's log $log_name"
[[ ! "${REPLAY_NAME%.replay}" > "$(date -u +%Y%m%d-%H%M%S)" ]] || fail "the replay $REPLAY_NAME is named after a later time"

# Checked without a window: one line on standard output, nothing on standard error.
"$VELMORA_BIN" --check-replay "$REPLAY" >"$ARTIFACTS/check-out.txt" 2>"$ARTIFACTS/check-err.txt"
status=$?
[ "$status" -eq 0 ] || fail "--check-replay ended with status $status: $(cat "$ARTIFACTS/check-err.txt")"
[ "$(wc -l <"$ARTIFACTS/check-out.txt")" -eq 1 ] || fail "--check-replay printed: $(cat "$ARTIFACTS/check-out.txt")"
grep -qE '^replay ok: [0-9]+ frames, quit, [0-9]+ frames per second$' "$ARTIFACTS/check-out.txt" ||
    fail "--check-replay printed: $(cat "$ARTIFACTS/check-out.txt")"
[ -s "$ARTIFACTS/check-err.txt" ] && fail "--check-replay wrote to standard error: $(cat "$ARTIFACTS/check-err.txt")"

# A replay cut to half its size is checked as far as it goes and refused; an empty file cannot be
# read at all. Both give one line on standard error and status 1.
size="$(stat -c %s "$REPLAY")"
head -c $((size / 2)) "$REPLAY" >"$HOME/half.replay"
: >"$HOME/empty.replay"
for bad in half empty; do
    "$VELMORA_BIN" --check-replay "$HOME/$bad.replay" >"$ARTIFACTS/$bad-out.txt" 2>"$ARTIFACTS/$bad-err.txt"
    status=$?
    [ "$status" -eq 1 ] || fail "--check-replay of the $bad file ended with status $status"
    [ "$(wc -l <"$ARTIFACTS/$bad-err.txt")" -eq 1 ] ||
        fail "--check-replay of the $bad file wrote to standard error: $(cat "$ARTIFACTS/$bad-err.txt")"
    grep -q '^replay ok' "$ARTIFACTS/$bad-out.txt" && fail "--check-replay passed the $bad file"
done
grep -qE "^velmora: (replay ends at frame [0-9]+ before the game's end|cannot replay $HOME/half.replay: .+)\$" \
    "$ARTIFACTS/half-err.txt" || fail "--check-replay of the half file said: $(cat "$ARTIFACTS/half-err.txt")"
grep -qE "^velmora: cannot replay $HOME/empty.replay: .+\$" "$ARTIFACTS/empty-err.txt" ||
    fail "--check-replay of the empty file said: $(cat "$ARTIFACTS/empty-err.txt")"

# Played back in the window: first at 1x, then at 8x, to the end screen.
data_listing >"$ARTIFACTS/data-before-replay.txt"
logs_before="$(find "$DATA_DIR/logs" -type f | wc -l)"
start_game --replay "$REPLAY"
wait_window
wait_until 20 replay_line_shown 1 || fail "no replay line at 1x: $(cat "$MISMATCH")"
screenshot replay-1x.png
[ "$(lit_pixels 1280x900+640+100)" -gt 1000 ] || fail "no battlefield under the replay's line"
# Paused, the playback stands still and takes the speed key; at 8x the rest of this short game
# passes in a few seconds, too fast to look at the line while it plays.
key_until F9 replay_line_shown 1 paused
# The map below the line, above the status bar.
save_region 1280x720+640+50 "$HOME/replay-paused.png"
key_until 8 replay_line_shown 8 paused
cp "$LAST_SHOT" "$ARTIFACTS/replay-8x-paused.png"
region_differs 1280x720+640+50 "$HOME/replay-paused.png" && fail "the map moved while the playback was paused"
playing_or_ended() { end_screen_shown || replay_line_shown 8; }
key_until F9 playing_or_ended
wait_until 120 end_screen_shown || fail "the replay did not reach its end screen within 120 s"
sleep 0.5
screenshot replay-end.png
end_screens_equal "$ARTIFACTS/game-end.png" "$ARTIFACTS/replay-end.png"
close_end_screen

data_listing >"$ARTIFACTS/data-after-replay.txt"
diff "$ARTIFACTS/data-before-replay.txt" "$ARTIFACTS/data-after-replay.txt" >"$ARTIFACTS/data-diff.txt" ||
    fail "--replay changed ~/.velmora: $(cat "$ARTIFACTS/data-diff.txt")"
[ "$(find "$DATA_DIR/logs" -type f | wc -l)" -eq $((logs_before + 1)) ] || fail "--replay kept no log of its own"
