# The map-layers submenu (M) shows a lit box for every layer switched on: all but "history" at
# first. D switches the "rovers" layer off and on and the submenu stays open; with the layer off
# the drones' dots are gone while their vision discs stay (the battle paused meanwhile). The
# switches are saved in map.json when the program ends: here "rovers" off and every other layer at
# its default.


# The switch boxes of the rows, 16 pixels apart, are looked at in their last line but one, below
# the glyphs of their labels: a long label ("vision_circles") reaches across the box.
DRONES_BOX="160 73"    # the box of the "drones" switch, row 1 of the submenu
HISTORY_BOX="160 105"  # the box of the "history" switch, row 3
drones_box() { pixels_match <<<"$DRONES_BOX $1 the drones switch box"; }
map_menu_shown() { submenu_shown 160; }
dots_shown() { [ -n "$(own_dots_away 25)" ]; }

begin_battle
# Zoomed out twice (2.2 pixels per metre) the drones stay on the screen for a while. The battle is
# paused once own drones are drawn away from the home base, so that none is destroyed while the
# layers are switched (their discs are looked for then); if the last ones went in between, it
# goes on until others are drawn.
keys o o
for _ in 1 2 3; do
    wait_until 30 dots_shown || fail "no own drone dots on the map"
    pause_battle
    dots_shown && break
    key_until F9 battle_going_on
done
dots_shown || fail "no own drone dots on the paused map"
key_until m map_menu_shown
screenshot map-submenu.png
dots_shown || fail "no own drone dots on the map under the submenu"
{
    echo "$DRONES_BOX $SWITCH_ON_RGB the drones switch box"
    echo "$HISTORY_BOX $SWITCH_OFF_RGB the history switch box"
    for y in 89 121 137 153 169; do echo "160 $y $SWITCH_ON_RGB the switch box of row $(((y - 57) / 16))"; done
} | assert_pixels

key_until d drones_box "$SWITCH_OFF_RGB"
wait_until 5 map_menu_shown || fail "the map submenu closed after D"
dots_shown && fail "own drone dots are still drawn with the drones layer off: $(own_dots_away 25)"
[ "$(colour_count 1280x1080+640+0 15,15,15)" -gt 1000 ] || fail "the vision discs went with the drones layer"
screenshot drones-hidden.png

key_until d drones_box "$SWITCH_ON_RGB"
key_until d drones_box "$SWITCH_OFF_RGB"
key_until Escape main_menu_screen_shown
dots_shown && fail "own drone dots are drawn after the submenu closed: $(own_dots_away 25)"
quit_normally

assert_content "$DATA_DIR/map.json" '{
    "vision_circles": true,
    "rovers": false,
    "objects": true,
    "entity_names": true,
    "entity_data": true,
    "static_object_names": true,
    "geometry": true,
    "history": false,
    "paths_and_areas": true
}'
