# H on the start screen opens the home page in the default browser and ends the program with
# status 0 without a battle; the count changed on the screen before is not kept.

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
key Up
key h
expect_exit 0

assert_file "$OPENED_URLS"
[ "$(wc -l <"$OPENED_URLS")" -eq 1 ] || fail "expected one page opened: $(cat "$OPENED_URLS")"
grep -qx 'https://velmora.invalid/' "$OPENED_URLS" || fail "opened $(cat "$OPENED_URLS"), not the home page"
assert_contains "$DATA_DIR/scene.json" '"enemy_bases_count": 1'
