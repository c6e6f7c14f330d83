# e2e-screen: 3840x2160
# e2e-limit: 600
# --scale 1 on a 3840x2160 desktop draws at full resolution: the start screen is, pixel for pixel,
# that of a 1920x1080 game in the top-left quarter (small, not enlarged), and the battle is laid
# out on the whole screen: the main menu at the top-left at its own size, the status bar's newest
# line at 2160 - 28.


KEY_LOOK=15  # a screenshot of the big screen takes seconds on a busy machine
START_REGION=1000x700+0+0

start_game --window 1920x1080
wait_window
SHOT_WINDOW="$GAME_WID"
wait_screen start
save_region "$START_REGION" "$HOME/start-1920.png"
enter_armed_screen
tap_until_gone c  # armed screen: stop

SHOT_WINDOW=root
start_game --scale 1
wait_window
wait_screen start
[ "$(identify -format '%wx%h' "$LAST_SHOT")" = 3840x2160 ] || fail "the screen is not 3840x2160"
! region_differs "$START_REGION" "$HOME/start-1920.png" ||
    fail "the start screen at --scale 1 is not the 1920x1080 game's, unscaled"
[ "$(lit_pixels 1800x1000+1900+1100)" -eq 0 ] || fail "something is drawn in the lower right quarter"
enter_armed_screen
enter_main_menu
# Zoomed out, the whole battlefield lies within 293 pixels of the map centre (2560, 1080), far from
# the status bar, wherever the battle's drones are.
zoom_out_fully 2560 1373
screenshot battle.png
[ "$(lit_pixels 500x20+5+2132)" -gt 100 ] || fail "no newest status-bar line at y 2132"
[ "$(lit_pixels 700x4+0+2156)" -eq 0 ] || fail "something is drawn below the newest status-bar line"
quit_normally
