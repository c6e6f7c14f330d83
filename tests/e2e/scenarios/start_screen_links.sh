# H on the start screen opens the home page in the default browser and ends the program with
# status 0 without a battle; the count changed on the screen before is not kept.

start_game
wait_window
wait_screen start
key_changes_text Up
tap_until_gone h

assert_file "$OPENED_URLS"
[ "$(wc -l <"$OPENED_URLS")" -eq 1 ] || fail "expected one page opened: $(cat "$OPENED_URLS")"
grep -qx 'https://velmora.invalid/' "$OPENED_URLS" || fail "opened $(cat "$OPENED_URLS"), not the home page"
assert_contains "$DATA_DIR/scene.json" '"enemy_bases_count": 1'
