# e2e-screen: 3840x2160
# e2e-limit: 420
# On a 3840x2160 desktop the game draws the 1920x1080 layout and shows it twice as large by
# default: the main menu, pixel for pixel, is that of a 1920x1080 game (played here in a window of
# that size, where the default scale is 1) with every pixel doubled; and a path drawn with the mouse
# lands under the pointer, the pointer's screen pixels halved (the waypoints of path_waypoints, at
# twice the screen positions).


# A screenshot of the big screen takes seconds on a busy machine.
KEY_LOOK=15

# The main menu's groups "Program" to "Paths" (no graph, no stats, which change from frame to frame).
MENU_REGION=220x342+0+104

# A 1920x1080 game: its main menu.
start_game --window 1920x1080
wait_window
SHOT_WINDOW="$GAME_WID"
wait_screen start
key_until Return armed_screen_shown
enter_main_menu
screenshot menu-1920.png
[ "$(identify -format '%wx%h' "$LAST_SHOT")" = 1920x1080 ] || fail "the window's picture is not 1920x1080"
save_region "$MENU_REGION" "$HOME/menu-1920.png"
quit_normally

# Full screen at 3840x2160: the screenshots are reduced twice (nearest pixel), so the checks of the
# other scenarios hold in the pixels the game drew.
SHOT_WINDOW=root
SHOT_SCALE=2
start_game
wait_window
wait_screen start
key_until Return armed_screen_shown
enter_main_menu
screenshot menu-3840.png
shown="${LAST_SHOT%.png}-shown.png"
[ "$(identify -format '%wx%h' "$shown")" = 3840x2160 ] || fail "the screen is not 3840x2160"
# The region as shown, against the 1920x1080 game's enlarged twice by repeating pixels.
convert "$HOME/menu-1920.png" -sample 200% "$HOME/menu-1920-doubled.png"
differing="$(convert "$shown" -crop 440x684+0+208 +repage "$HOME/menu-1920-doubled.png" -compose difference \
    -composite -colorspace gray -threshold 0 -format "%[fx:round(mean*w*h)]" info:)"
[ "$differing" = 0 ] || fail "$differing pixels of the main menu differ from the 1920x1080 game's enlarged twice"
LAST_SHOT="$shown"
[ "$(lit_pixels 440x684+0+208)" -gt 20000 ] || fail "the enlarged main menu is nearly black"
LAST_SHOT="$ARTIFACTS/menu-3840.png"

# Path definition; the pointer at screen (3000, 600), (3200, 700), (3300, 1000) is at the drawing's
# (1500, 300), (1600, 350), (1650, 500): world (45.43, 50.5), (65.43, 40.5), (75.43, 10.5) m.
path_def_on() { pixels_match <<<"100 436 0,128,0 the Path def switch box"; }
key_until F10 path_def_on
xdotool mousemove 3000 600 mousedown 1 sleep 1 mousemove 3200 700 sleep 1 mousemove 3300 1001 sleep 1 mouseup 1
wait_text "$GAME_OUT" "total 3 waypoints" 10
sleep 1
screenshot path.png
sed -n 's/^Added waypoint at \[\(.*\), \(.*\)\], total [0-9]* waypoints$/\1 \2/p' "$GAME_OUT" |
    paste - <(printf '%s\n' "45.43 50.5" "65.43 40.5" "75.43 10.5") |
    awk -F'[\t ]' 'NF != 4 || ($1 - $3) ^ 2 + ($2 - $4) ^ 2 > 0.01 ^ 2 { bad = 1 } END { exit bad }' ||
    fail "the waypoints are not under the pointer: $(grep 'Added waypoint' "$GAME_OUT" | tr '\n' ';')"
quit_normally
# Saved exactly: the drawing's pixels (1500, 300), (1600, 350), (1650, 500).
sed -n '/"waypoints"/,/\]$/p' "$DATA_DIR/scene.json" | grep -oE -- '-?[0-9]+(\.[0-9]+)?([eE][-+]?[0-9]+)?' |
    paste - - >"$ARTIFACTS/waypoints.txt"
printf '%s\n' "45.43 50.5" "65.43 40.5" "75.43 10.5" | paste "$ARTIFACTS/waypoints.txt" - |
    awk -F'[\t ]' 'NF != 4 { bad = 1 } { d = ($1 - $3) ^ 2 + ($2 - $4) ^ 2; if (d > 1e-6) bad = 1 } END { exit bad }' ||
    fail "scene.json holds waypoints $(tr '\n' ';' <"$ARTIFACTS/waypoints.txt")"
[ "$(wc -l <"$ARTIFACTS/waypoints.txt")" -eq 3 ] || fail "scene.json does not hold three waypoints"
