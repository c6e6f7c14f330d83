# The counts chosen on the start screen survive stopping on the armed screen: Up and Page Up,
# Return, then C on the armed screen end the program with status 0 without a battle, and
# scene.json keeps 2 enemy bases and 2 own bases.

# Waits up to about 30 tries for a text screen: "start" fills rows far down the text column,
# "armed" shows four lines at the top and nothing below them (the loading screen has one line).
wait_screen() {
    local i top lower
    for i in $(seq 30); do
        screenshot "$1-screen.png"
        top="$(lit_pixels 600x45+40+68)"
        lower="$(lit_pixels 600x100+40+200)"
        case "$1" in
            start) [ "$lower" -gt 200 ] && return 0 ;;
            armed) [ "$top" -gt 200 ] && [ "$lower" -eq 0 ] && return 0 ;;
        esac
        game_running || fail "the game ended while waiting for the $1 screen"
        sleep 0.3
    done
    fail "the $1 screen did not appear"
}

start_game
wait_window
wait_screen start
keys Up Page_Up
key Return   # start screen: proceed
wait_screen armed   # after the loading screen's 1.6 s
key c        # armed screen: stop
expect_exit 0

assert_contains "$DATA_DIR/scene.json" '"enemy_bases_count": 2'
assert_contains "$DATA_DIR/scene.json" '"home_bases_count": 2'
assert_file "$DATA_DIR/game.json"
shopt -s nullglob
logs=("$DATA_DIR"/logs/*.log)
[ "${#logs[@]}" -eq 1 ] || fail "expected one log file, found ${#logs[@]}"
if grep -q 'Added drone' "${logs[0]}"; then fail "drones were launched although the player stopped"; fi
