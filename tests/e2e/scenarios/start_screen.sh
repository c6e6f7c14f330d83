# Up twice on the start screen, then Return, starts a battle against 3 enemy bases: the first
# spawns add 3 own drones (one swarm) and one drone from each of the 3 enemy bases. Quitting
# through the quit menu shows the end screen; Return closes it, status 0, and scene.json keeps the
# chosen count for the next run. The ordinary edition has made its installation identifier.

start_game
wait_window
wait_screen start
key_changes_text Up
key_changes_text Up
key_until Return armed_screen_shown      # start screen: proceed with 3 enemy bases
key_until Return main_menu_screen_shown  # armed screen: take command
screenshot battle.png

key_until q submenu_shown 48   # quit confirmation
key_until Return end_screen_shown
screenshot end-screen.png
close_end_screen

assert_contains "$DATA_DIR/scene.json" '"enemy_bases_count": 3'
assert_contains "$DATA_DIR/scene.json" '"home_bases_count": 1'

shopt -s nullglob
logs=("$DATA_DIR"/logs/*.log)
[ "${#logs[@]}" -eq 1 ] || fail "expected one log file, found ${#logs[@]}"
added="$(grep -c 'Added drone .* to scene BattlefieldScene' "${logs[0]}")"
[ "$added" -eq 6 ] || fail "expected 6 drones from the first spawns, the log has $added"
grep -q 'INFO:Quitting' "${logs[0]}" || fail "the log has no Quitting record"

id="$(cat "$DATA_DIR/uniqid.txt")"
[[ "$id" =~ ^[0-9]{28}$ ]] || fail "uniqid.txt is not 28 digits: ${id:0:100}"
