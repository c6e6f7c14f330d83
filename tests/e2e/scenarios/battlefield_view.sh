# What a started battle shows: the home base as a blue 20-pixel square at (-0.5, -0.5) m, the
# "Loop delta time" graph at (0, 20), the status bar with its newest line at y 1080 - 28, no grid
# until R shows the 10 m grid through the centre of the map panel, and, zoomed out with O, the 60
# border stones on the 1000 m ring, one every 6 degrees. The zoom and the grid switch are saved.


# Prints the stone-coloured blobs of the map panel of the last screenshot, one "X Y AREA" a line
# (centre in screen pixels).
stone_blobs() {
    convert "$LAST_SHOT" -crop 1280x1080+640+0 +repage -fill black +opaque "rgb($STONE_RGB)" \
        -fill white -opaque "rgb($STONE_RGB)" -colorspace gray \
        -define connected-components:verbose=true -connected-components 8 null: |
        awk '/gray\(255\)/ { split($3, c, ","); printf "%.2f %.2f %d\n", c[1] + 640, c[2], $4 }'
}

grid_shown() { [ "$(colour_count 1280x1080+640+0 "$GRID_RGB")" -gt 10000 ]; }

begin_battle
screenshot battle.png
group_frame_pixels 0 20 220 80 | assert_pixels
# The home base at (-0.5, -0.5) m: a 20-pixel square from (1280 + (-0.5 - 1.43) * 5 - 10,
# 540 - (-0.5 - 2.5) * 5 - 10). The labels of the drones launched from it may cross it.
square_shown 1260 545 20 "$OWN_RGB" "the home base"
[ "$(colour_count 218x66+1+33 100,100,85)" -gt 0 ] || fail "the graph shows no bars"
# (The edges of antialiased grey map labels can have the grid's colour, a few pixels each.)
[ "$(colour_count 1280x1080+640+0 "$GRID_RGB")" -lt 1000 ] || fail "the grid is shown before R"

# R shows the grid: at zoom 5 a line every 50 pixels through the panel's centre (1280, 540).
key_until r grid_shown
screenshot grid.png
grid_lines_shown || fail "$(cat "$MISMATCH")"

# O divides the zoom by 1.5; after six presses (5 / 1.5^6 = 0.44 pixels per metre) the whole
# ring is on the screen, and the screen refuses a zoom of 0.2 or less, so further presses after
# a lost one do no harm.
keys o o o o o o
stones=0
for try in 1 2 3 4 5 6; do
    screenshot zoomed.png
    stones="$(stone_blobs | wc -l)"
    [ "$stones" -eq 60 ] && break
    key o
done
[ "$stones" -eq 60 ] || fail "zoomed out, the map shows $stones border stones, expected 60"
stone_blobs >"$ARTIFACTS/stones.txt"
# The status bar, checked on the zoomed-out map, where its lines stand far outside the battlefield's
# ring and nothing of the battle lies under them: the newest line stands in the 20 rows from
# y 1052, the line above it in the 20 rows above, and nothing is drawn below the newest line's box.
# Where glyphs start and end inside a line depends on the font, so the spacing is measured from the
# rows themselves: the profile of lit pixels per row over the status bar repeats best after 20 rows.
[ "$(lit_pixels 500x20+5+1052)" -gt 100 ] || fail "no newest status-bar line at y 1052"
[ "$(lit_pixels 500x20+5+1032)" -gt 100 ] || fail "no second status-bar line at y 1032"
[ "$(lit_pixels 700x4+0+1076)" -eq 0 ] || fail "something is drawn below the newest status-bar line"
pitch="$(row_pitch 700x330+0+750 14 26)"
[ "$pitch" = 20 ] || fail "the status-bar lines are not 20 pixels apart (their rows repeat after $pitch)"
# Its text is in one of the three colours of the status bar: darkgreen, yellow, darkred.
coloured=0
for rgb in 0,100,0 255,255,0 139,0,0; do
    coloured=$((coloured + $(colour_count 500x20+5+1052 "$rgb")))
done
[ "$coloured" -gt 50 ] || fail "the newest status-bar line is not in a status-bar colour"
quit_normally

assert_contains "$DATA_DIR/game.json" '"grid_visible": true'
k="$(sed -n 's/.*"pixels_per_meter": *\([0-9.eE+-]*\).*/\1/p' "$DATA_DIR/game.json")"
[ -n "$k" ] || fail "game.json holds no pixels_per_meter: $(cat "$DATA_DIR/game.json")"
awk -v k="$k" 'BEGIN { exit !(k > 0.2 && k < 0.5) }' || fail "zoom $k after zooming out, expected 0.29 or 0.44"

# Every stone lies on the 1000 m ring at a multiple of 6 degrees, each multiple once: screen back
# to world with the map centre (1.43, 2.5) m at (1280, 540).
awk -v k="$k" '
    { x = ($1 - 1280) / k + 1.43; y = (540 - $2) / k + 2.5
      r = sqrt(x * x + y * y); a = atan2(y, x) * 180 / 3.14159265358979; if (a < 0) a += 360
      n = int(a / 6 + 0.5) % 60
      if (r < 1000 - 2 / k || r > 1000 + 2 / k) { print "stone at " $1 ", " $2 " is " r " m out"; bad = 1 }
      if ((a - 6 * n + 360) % 360 > 0.5 && (6 * n - a + 360) % 360 > 0.5) { print "stone at angle " a; bad = 1 }
      seen[n]++ }
    END { for (n = 0; n < 60; n++) if (seen[n] != 1) { print "angle " 6 * n " has " seen[n] + 0 " stones"; bad = 1 }
          exit bad }' "$ARTIFACTS/stones.txt" >"$HOME/bad" ||
    fail "border stones off the ring: $(head -n 3 "$HOME/bad")"

# And the stones at 0, 90, 180 and 270 degrees are where the screen transform puts them.
LAST_SHOT="$ARTIFACTS/zoomed.png"
for angle in 0 90 180 270; do
    awk -v k="$k" -v a="$angle" -v rgb="$STONE_RGB" 'BEGIN { x = 1000 * cos(a * 3.14159265358979 / 180)
        y = 1000 * sin(a * 3.14159265358979 / 180)
        printf "%d %d %s stone at %d degrees\n", 1280 + (x - 1.43) * k + 0.5, 540 - (y - 2.5) * k + 0.5, rgb, a }'
done | assert_pixels
