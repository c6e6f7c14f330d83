# The game starts with its window captioned "velmora" on the start screen; Return goes on to the
# loading screen, and C on the armed screen stops the program, which saves its settings and ends
# with status 0.

start_game
wait_window
wait_caption "velmora"
wait_screen start
screenshot start-screen.png

enter_armed_screen  # start screen: proceed; the loading screen passes after 1.6 s
screenshot armed-screen.png
tap_until_gone c  # armed screen: stop

assert_content "$DATA_DIR/game.json" $'{\n    "grid_visible": false,\n    "highest_score": null,\n    "pixels_per_meter": 5\n}'
assert_file "$DATA_DIR/scene.json"
assert_file "$DATA_DIR/map.json"
