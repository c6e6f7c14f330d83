# e2e-limit: 400
# Jumping around in a replay (tests/replay/games/ultra_minute.replay, a minute of an Ultra game)
# with --replay, paused: Home goes to the start, Right 30 s on, Left 30 s back, and a jump past the
# end stops at the frame before the game's ending. The screen at 0:30 reached from the start twice
# (once from the first battle, once from a battle set up again after a jump back) is the same pixel
# for pixel, and the end screen that the playback reaches after the jumps is the one of the same
# replay played straight through.

LIGHTBLUE_RGB="173,216,230"
GAME_FILE="$E2E_DIR/../replay/games/ultra_minute.replay"

# The replay's line of this one-minute replay, playing or paused: "REPLAY M:SS / 1:00 at 1x[,
# paused]  ←→: 30 s  HOME: start  1 2 4 8: speed  PAUSE/F9: pause  ESC: end". The battle's time
# is in the cells 7 to 10 ("0:30"), and the digits 3 and 2 of the line's own key list ("30 s",
# "1 2 4 8") give the pixels to compare its digits with (no OCR needed: the font is monospaced).
PREFIX="REPLAY 0:00 / 1:00 at 1x"
HELP="  <>: 30 s  HOME: start  1 2 4 8: speed  PAUSE/F9: pause  ESC: end"
line_shown() {
    local state=""
    [ "${1:-}" = paused ] && state=", paused"
    map_banner_shown "$LIGHTBLUE_RGB" 16 $((${#PREFIX} + ${#state} + ${#HELP}))
}
paused_line_shown() { line_shown paused; }
# The cells of the digits 3 (of "30 s") and 2 (of "1 2 4 8") in the paused line.
THREE_AT=$((${#PREFIX} + 8 + 6))
TWO_AT=$((${#PREFIX} + 8 + 6 + 4 + 13 + 4))
# Paused at the time 0:TU, the digits T and U given as cells of the line: at TENS UNITS.
paused_at() { paused_line_shown && banner_cells_equal 9 "$1" && banner_cells_equal 10 "$2"; }
at_start() { paused_at 7 7; }
at_30() { paused_at "$THREE_AT" 7; }
at_29() { paused_line_shown && banner_cells_equal 9 "$TWO_AT"; }
# Neither at the start nor at 0:30, 0:2x or 0:3x: past them, at 0:59.
at_end() {
    paused_line_shown && ! banner_cells_equal 9 7 && ! banner_cells_equal 9 "$THREE_AT" &&
        ! banner_cells_equal 9 "$TWO_AT"
}

# One tap of KEY, held 0.18 s (shorter than the key lockout, so it cannot jump twice), then up to
# 20 s for CHECK: a jump is taken once or the scenario fails.
jump() {
    local k="$1"
    shift
    tap "$k" 0.18
    wait_until 20 "$@" || fail "key $k did not lead to: $* ($(cat "$MISMATCH" 2>/dev/null))"
}

[ -f "$GAME_FILE" ] || fail "no recorded game at $GAME_FILE"

start_game --replay "$GAME_FILE"
wait_window
wait_until 30 line_shown || fail "no replay line: $(cat "$MISMATCH")"
key_until F9 paused_line_shown
jump Home at_start
jump Right at_30
screenshot seek-30-first.png
jump Right at_end
screenshot seek-end-frame.png
jump Left at_29
jump Home at_start
jump Right at_30
screenshot seek-30-again.png
n="$(compare -metric AE "$ARTIFACTS/seek-30-first.png" "$ARTIFACTS/seek-30-again.png" null: 2>&1)"
[ "$n" = 0 ] || fail "the screen at 0:30 differs between the two ways there ($n pixels)"
jump Right at_end
screenshot seek-end-frame-again.png
n="$(compare -metric AE "$ARTIFACTS/seek-end-frame.png" "$ARTIFACTS/seek-end-frame-again.png" null: 2>&1)"
[ "$n" = 0 ] || fail "the screen at the last frame differs between the two ways there ($n pixels)"
# Played on from there, the last frame ends the game: its end screen.
key F9
wait_until 30 end_screen_shown || fail "no end screen after the last frame"
sleep 0.5
screenshot seek-end.png
close_end_screen

# The same replay played straight through, at 8x.
start_game --replay "$GAME_FILE"
wait_window
wait_until 30 line_shown || fail "no replay line: $(cat "$MISMATCH")"
key 8
wait_until 120 end_screen_shown || fail "the replay played straight did not reach its end screen"
sleep 0.5
screenshot straight-end.png
close_end_screen
n="$(compare -metric AE "$ARTIFACTS/seek-end.png" "$ARTIFACTS/straight-end.png" null: 2>&1)"
[ "$n" = 0 ] || fail "the end screen after the jumps differs from the one played straight ($n pixels)"
