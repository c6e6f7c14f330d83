# The counts chosen on the start screen survive stopping on the armed screen: Up and Page Up,
# Return, then C on the armed screen end the program with status 0 without a battle, and
# scene.json keeps 2 enemy bases and 2 own bases.

start_game
wait_window
wait_screen start
key_changes_text Up
key_changes_text Page_Up
enter_armed_screen  # start screen: proceed, past the loading screen's 1.6 s
tap_until_gone c  # armed screen: stop

assert_contains "$DATA_DIR/scene.json" '"enemy_bases_count": 2'
assert_contains "$DATA_DIR/scene.json" '"home_bases_count": 2'
assert_file "$DATA_DIR/game.json"
shopt -s nullglob
logs=("$DATA_DIR"/logs/*.log)
[ "${#logs[@]}" -eq 1 ] || fail "expected one log file, found ${#logs[@]}"
if grep -q 'Added drone' "${logs[0]}"; then fail "drones were launched although the player stopped"; fi
