# The main menu of a battle stands on the left: the title, the "Loop delta time" graph at (0, 20),
# the groups "Program", unit, "Battlefield" and "Paths" one under another from (0, 104), and the
# narrow "Stats" group at (225, 0), each in its frame with a title strip. Return opens the strategy
# submenu at (30, 30), 300 x 160, and the whole main menu disappears; Escape brings it back.


# Prints the pixel checks of the whole main menu.
main_menu_pixels() {
    local g x y w h
    # x y width height of: the graph, Program, unit, Battlefield, Paths, Stats.
    for g in "0 20 220 80" "0 104 220 64" "0 170 220 144" "0 316 220 80" "0 398 220 48" "225 0 85 176"; do
        read -r x y w h <<<"$g"
        group_frame_pixels "$x" "$y" "$w" "$h"
        # The title strip is 12 pixels high; the frame ends at its width and height.
        echo "$((x + w - 4)) $((y + 13)) !$FRAME_RGB the row below the title strip at ($x, $y)"
        echo "$((x + w)) $((y + h / 2)) !$FRAME_RGB right of the frame at ($x, $y) (width $w)"
        echo "$((x + w / 2)) $((y + h)) !$FRAME_RGB below the frame at ($x, $y) (height $h)"
    done
    # Key caps, outlined in (220, 220, 220), two pixels below the top of their rows: the three
    # triggers of "Program" (rows at 116 + 16 k), the six drawn triggers of the unit group from its
    # third row on, the four rows of "Battlefield" and the two of "Paths".
    for y in 118 134 150 216 232 248 264 280 296 330 346 362 378 412 428; do
        echo "20 $y ~220,220,220 top edge of the key cap at y $y"
        echo "20 $((y + 13)) ~220,220,220 bottom edge of the key cap at y $y"
    done
    # The unit group's first two rows are texts ("Nothing selected" and an empty row): no caps.
    echo "20 184 !220,220,220 the unit group's strategy row"
    echo "20 200 !220,220,220 the unit group's sub-strategy row"
}

begin_battle
screenshot main-menu.png
main_menu_pixels | assert_pixels
[ "$(lit_pixels 150x16+0+0)" -gt 50 ] || fail "no program title at (0, 0)"

# The strategy submenu replaces the whole main menu.
key_until Return submenu_shown 160
screenshot strategy-submenu.png
{
    echo "330 110 !$FRAME_RGB right of the strategy submenu (width 300)"
    echo "180 190 !$FRAME_RGB below the strategy submenu (height 160)"
    # Nine rows with key caps at (32, 44 + 16 k): "Back" on Escape first, "Waypoints" last.
    for k in 0 1 2 3 4 5 6 7 8; do
        echo "50 $((30 + 12 + 16 * k + 2)) ~220,220,220 key cap of row $k of the strategy submenu"
    done
} | assert_pixels
# Neither the title, the graph nor the "Stats" group: no pixel of the main menu's colours (its
# frames and title strips, its texts, the key caps and the graph's bars) in the strips left of and
# above the submenu. The map shows through there, wherever its bases and drones happen to be,
# but in colours of its own.
menu_colour_pixels() {
    local rgb n=0
    for rgb in "$FRAME_RGB" 78,76,58 200,200,170 220,220,220 100,100,85; do
        n=$((n + $(colour_count "$1" "$rgb")))
    done
    echo "$n"
}
[ "$(menu_colour_pixels 29x700+0+0)" -eq 0 ] || fail "something of the main menu is drawn left of the submenu"
[ "$(menu_colour_pixels 320x29+0+0)" -eq 0 ] || fail "the title or the Stats group is drawn above the submenu"

key_until Escape main_menu_screen_shown
screenshot main-menu-again.png
main_menu_pixels | assert_pixels
quit_normally
