# SIGTERM during a battle ends it like a window-close request: the end screen appears, Return
# closes it, and the program saves everything and ends with status 0. The run's log file is named
# after the UTC start time and every line has the log format.

start_game
wait_window
wait_screen start
key_until Return armed_screen_shown       # start screen, then the loading screen
key_until Return main_menu_screen_shown   # armed screen: take command
sleep 2
screenshot battle.png
# The battle draws the map on the right two thirds of the screen.
[ "$(lit_pixels 1280x1000+640+0)" -gt 1000 ] || fail "no battlefield on the screen"
stop_game_sigterm
sleep 1
game_running || fail "the game ended without showing the end screen"
screenshot end-screen.png
# The end screen is text on black: its lines are on the left, the map is gone.
[ "$(lit_pixels 600x300+40+40)" -gt 200 ] || fail "the end screen shows no text"
[ "$(lit_pixels 1000x600+900+450)" -eq 0 ] || fail "the battlefield is still on the screen"
key Return
expect_exit 0

assert_file "$DATA_DIR/game.json"
assert_file "$DATA_DIR/scene.json"
assert_file "$DATA_DIR/map.json"

shopt -s nullglob
logs=("$DATA_DIR"/logs/*.log)
[ "${#logs[@]}" -eq 1 ] || fail "expected one log file, found ${#logs[@]}"
[[ "$(basename "${logs[0]}")" =~ ^[0-9]{8}-[0-9]{6}\.log$ ]] || fail "bad log file name ${logs[0]}"
[ -s "${logs[0]}" ] || fail "the log file is empty"
bad="$(grep -Evc '^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2},[0-9]{3};game(\.scene)?;(INFO|WARNING|ERROR|DEBUG):' "${logs[0]}")"
[ "$bad" -eq 0 ] || fail "$bad log lines do not have the log format: $(head -n 5 "${logs[0]}")"
