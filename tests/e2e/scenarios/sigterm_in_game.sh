# SIGTERM during a battle ends it like a window-close request: the end screen appears, Return
# closes it, and the program saves everything and ends with status 0. The run's log file is named
# after the UTC start time and every line has the log format.

start_game
wait_window
wait_screen start
enter_armed_screen  # start screen, then the loading screen
enter_main_menu  # armed screen: take command
sleep 2
screenshot battle.png
# The battle draws the map on the right two thirds of the screen.
[ "$(lit_pixels 1280x1000+640+0)" -gt 1000 ] || fail "no battlefield on the screen"
stop_game_sigterm
# The end screen is text on black: its lines are on the left, the map is gone. (The game ends the
# battle and saves its replay first, which takes a while on a busy machine.)
wait_until 20 end_screen_shown || fail "no end screen after SIGTERM"
screenshot end-screen.png
close_end_screen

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
