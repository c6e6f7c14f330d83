# e2e-screen: 3840x2160
# e2e-limit: 600
# On a 3840x2160 desktop the game draws the 1920x1080 layout and shows it twice as large by
# default: the main menu, pixel for pixel, is that of a 1920x1080 game (played here in a window of
# that size, where the default scale is 1) with every pixel doubled, both zoomed out; and a path
# drawn with the mouse lands under the pointer, the pointer's screen pixels halved.


# A screenshot of the big screen takes seconds on a busy machine.
KEY_LOOK=15

# The main menu's groups "Program" to "Paths" (no graph, no stats, which change from frame to frame).
MENU_REGION=220x342+0+104

# The map shows through the menu's groups, so both games compare their menus zoomed out as far as
# the map goes, the whole battlefield far right of the menu (the ring of border stones ends at
# (1280, 833)), wherever their bases and drones happen to be. The zoom is kept in game.json: the
# second game starts there.

# A 1920x1080 game: its main menu.
start_game --window 1920x1080
wait_window
SHOT_WINDOW="$GAME_WID"
wait_screen start
enter_armed_screen
enter_main_menu
[ "$(identify -format '%wx%h' "$LAST_SHOT")" = 1920x1080 ] || fail "the window's picture is not 1920x1080"
zoom_out_fully 1280 833
screenshot menu-1920.png
save_region "$MENU_REGION" "$HOME/menu-1920.png"
quit_normally
k="$(sed -n 's/.*"pixels_per_meter": *\([0-9.eE+-]*\).*/\1/p' "$DATA_DIR/game.json")"
awk -v k="$k" 'BEGIN { exit !(k > 0.29 && k < 0.3) }' || fail "the zoom kept is $k, not 5 / 1.5^7"

# Full screen at 3840x2160: the screenshots are reduced twice (nearest pixel), so the checks of the
# other scenarios hold in the pixels the game drew.
SHOT_WINDOW=root
SHOT_SCALE=2
start_game
wait_window
wait_screen start
enter_armed_screen
enter_main_menu
wait_until "$KEY_LOOK" south_stone_at 1280 833 || fail "the second game does not start at the zoom kept"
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

# Path definition; the pointer at screen (2700, 900), (2800, 1000), (2900, 1101) is at the
# drawing's (1350, 450), (1400, 500), (1450, 550): at the zoom k, the world's
# ((X - 1280) / k + 1.43, (540 - Y) / k + 2.5) m.
waypoints_expected() {
    printf '%s\n' "1350 450" "1400 500" "1450 550" |
        awk -v k="$k" '{ printf "%.10f %.10f\n", ($1 - 1280) / k + 1.43, (540 - $2) / k + 2.5 }'
}
path_def_on() { pixels_match <<<"100 436 $SWITCH_ON_RGB the Path def switch box"; }
key_until F10 path_def_on
xdotool mousemove 2700 900 mousedown 1 sleep 1 mousemove 2800 1000 sleep 1 mousemove 2900 1101 sleep 1 mouseup 1
wait_text "$GAME_OUT" "total 3 waypoints" 10
sleep 1
screenshot path.png
sed -n 's/^Added waypoint at \[\(.*\), \(.*\)\], total [0-9]* waypoints$/\1 \2/p' "$GAME_OUT" |
    paste - <(waypoints_expected) |
    awk -F'[\t ]' 'NF != 4 || ($1 - $3) ^ 2 + ($2 - $4) ^ 2 > 1e-6 ^ 2 { bad = 1 } END { exit bad || NR != 3 }' ||
    fail "the waypoints are not under the pointer: $(grep 'Added waypoint' "$GAME_OUT" | tr '\n' ';')"
quit_normally
# Saved exactly.
sed -n '/"waypoints"/,/\]$/p' "$DATA_DIR/scene.json" | grep -oE -- '-?[0-9]+(\.[0-9]+)?([eE][-+]?[0-9]+)?' |
    paste - - >"$ARTIFACTS/waypoints.txt"
waypoints_expected | paste "$ARTIFACTS/waypoints.txt" - |
    awk -F'[\t ]' 'NF != 4 { bad = 1 } { d = ($1 - $3) ^ 2 + ($2 - $4) ^ 2; if (d > 1e-6) bad = 1 } END { exit bad }' ||
    fail "scene.json holds waypoints $(tr '\n' ';' <"$ARTIFACTS/waypoints.txt")"
[ "$(wc -l <"$ARTIFACTS/waypoints.txt")" -eq 3 ] || fail "scene.json does not hold three waypoints"
