# The map-layers submenu (M) shows a lit box for every layer switched on: all but "history" at
# first. D switches the "rovers" layer off and on and the submenu stays open; with the layer off
# the drones' dots are gone while their vision discs stay. The switches are saved in map.json when
# the program ends: here "rovers" off and every other layer at its default.


DRONES_BOX="160 66"    # the box of the "drones" switch, row 1 of the submenu
HISTORY_BOX="160 98"   # the box of the "history" switch, row 3
ON_RGB="0,128,0"
OFF_RGB="20,20,20"
box_is() { assert_pixels <<<"$DRONES_BOX $1 the drones switch box"; }
drones_box() { pixels_match <<<"$DRONES_BOX $1 the drones switch box"; }
map_menu_shown() { submenu_shown 160; }
dots_shown() { [ -n "$(own_dots_away 25)" ]; }

begin_battle
# Zoomed out twice (2.2 pixels per metre) the drones stay on the screen for a while.
keys o o
key_until m map_menu_shown
wait_until 10 dots_shown || fail "no own drone dots on the map"
screenshot map-submenu.png
{
    echo "$DRONES_BOX $ON_RGB the drones switch box"
    echo "$HISTORY_BOX $OFF_RGB the history switch box"
    for y in 82 114 130 146 162; do echo "160 $y $ON_RGB the switch box of row $(((y - 50) / 16))"; done
} | assert_pixels

key_until d drones_box "$OFF_RGB"
wait_until 5 map_menu_shown || fail "the map submenu closed after D"
dots_shown && fail "own drone dots are still drawn with the drones layer off: $(own_dots_away 25)"
[ "$(colour_count 1280x1080+640+0 15,15,15)" -gt 1000 ] || fail "the vision discs went with the drones layer"
screenshot drones-hidden.png

key_until d drones_box "$ON_RGB"
key_until d drones_box "$OFF_RGB"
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
