# --window 1280x720 on a 1920x1080 desktop: a normal window of exactly that size, and everything
# placed by the window's size instead of the desktop's: the screens, the main menu at the window's
# top-left, the map's centre at two thirds of its width and half its height (the home base's
# square; and zoomed out, the ring of border stones around it), the status bar's newest line at
# 720 - 28. A window larger than the desktop is refused.


start_game --window 1280x720
wait_window
xwininfo -id "$GAME_WID" >"$ARTIFACTS/xwininfo.txt" || fail "xwininfo cannot read the window"
size="$(awk '/^ *Width:/ { w = $2 } /^ *Height:/ { h = $2 } END { print w "x" h }' "$ARTIFACTS/xwininfo.txt")"
[ "$size" = 1280x720 ] || fail "the window is $size, expected 1280x720"
screenshot desktop.png
[ "$(identify -format '%wx%h' "$LAST_SHOT")" = 1920x1080 ] || fail "the desktop is not 1920x1080"

# From here on the screenshots are of the window alone, in its own pixels.
SHOT_WINDOW="$GAME_WID"
wait_screen start
[ "$(identify -format '%wx%h' "$LAST_SHOT")" = 1280x720 ] || fail "the window's picture is not 1280x720"
enter_armed_screen
enter_main_menu
screenshot battle.png
# The whole main menu column, as on the full screen.
{
    group_frame_pixels 0 20 220 80
    group_frame_pixels 0 170 220 144
    group_frame_pixels 0 316 220 80
    group_frame_pixels 225 0 85 176
} | assert_pixels
# The home base at (-0.5, -0.5) m around the map's centre (1280 * 2 / 3, 360), world (1.43, 2.5) m:
# a 20-pixel square from (853.3 + (-0.5 - 1.43) * 5 - 10, 360 - (-0.5 - 2.5) * 5 - 10).
square_shown 834 365 20 "$OWN_RGB" "the home base"
# The status bar is checked with the whole battlefield zoomed out above it, so that nothing of the
# battle (a vision disc, a base) lies in its rows: the ring of border stones then ends at
# (853, 653).
zoom_out_fully 853 653
screenshot zoomed.png
# The status bar's newest line in the 20 rows from y 692, one above it, nothing below.
[ "$(lit_pixels 500x20+5+692)" -gt 100 ] || fail "no newest status-bar line at y 692"
[ "$(lit_pixels 500x20+5+672)" -gt 100 ] || fail "no second status-bar line at y 672"
[ "$(lit_pixels 700x4+0+716)" -eq 0 ] || fail "something is drawn below the newest status-bar line"
quit_normally

# On a 1920x1080 desktop a larger window is refused before any window opens.
"$VELMORA_BIN" --window 1921x1080 >"$ARTIFACTS/large-stdout.txt" 2>"$ARTIFACTS/large-stderr.txt"
status=$?
[ "$status" -eq 2 ] || fail "--window 1921x1080 ended with status $status, expected 2"
assert_content "$ARTIFACTS/large-stderr.txt" "velmora: --window 1921x1080 is larger than the desktop (1920x1080)
$("$VELMORA_BIN" --help | head -n1)
Try 'velmora --help' for more information.
"
[ -d "$DATA_DIR/logs" ] && [ "$(ls "$DATA_DIR/logs" | wc -l)" -gt 1 ] && fail "the refused run started a log"
true
