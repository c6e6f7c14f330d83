#!/usr/bin/env bash
# Checks the picture checks of lib.sh on pictures made here, without the game: each must pass what
# the game may draw over the thing it checks (vision discs, labels, lines, wherever the battle's
# drones happen to be) and must still fail when the thing itself is wrong.
#   harness_test.sh
set -uo pipefail

E2E_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/velmora-e2e-harness.XXXXXX")"
trap 'rm -rf "$WORK"' EXIT
export HOME="$WORK/home" ARTIFACTS="$WORK/artifacts"
mkdir -p "$HOME" "$ARTIFACTS"
FONT="$E2E_DIR/../../data/fonts/DejaVuSansMono.ttf"
# shellcheck source=lib.sh
source "$E2E_DIR/lib.sh"
# A check that fails stops with its reason (there is no screen to keep).
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

failures=0
# expect pass|fail WHAT COMMAND...: runs the check in a subshell (a failing check may exit).
expect() {
    local want="$1" what="$2" got
    shift 2
    if ("$@") >"$WORK/out" 2>&1; then got=pass; else got=fail; fi
    if [ "$got" != "$want" ]; then
        echo "WRONG: $what: the check should $want, it did not: $(tr '\n' ' ' <"$WORK/out")"
        failures=$((failures + 1))
    else
        echo "ok: $what"
    fi
}
on() { LAST_SHOT="$WORK/$1.png"; shift; "$@"; }

# The 10 m grid at zoom 5: lines of 30,30,30 every 50 pixels through (1280, 540), here across the
# whole screen; every STEP pixels through (1280 + SHIFT, 540) for the wrong ones.
grid_picture() {
    local name="$1" step="$2" shift="$3" draw="" x y
    for ((x = (1280 + shift) % step; x < 1920; x += step)); do draw+="line $x,0 $x,1079 "; done
    for ((y = 540 % step; y < 1080; y += step)); do draw+="line 0,$y 1919,$y "; done
    convert -size 1920x1080 xc:black -fill "rgb($GRID_RGB)" -draw "$draw" "$WORK/$name.png"
}
grid_picture grid 50 0
grid_picture grid-shifted 50 5
grid_picture grid-dense 25 0
# Three vision discs (drawn over the grid) cover the whole column 1180, a drone's line to its
# target crosses them, and a label lies across a line.
convert "$WORK/grid.png" -fill "rgb(15,15,15)" -draw "circle 1180,200 1180,0" -draw "circle 1180,540 1180,340" \
    -draw "circle 1180,880 1180,680" -fill "rgb(100,100,255)" -draw "line 1000,100 1400,900" \
    -font "$FONT" -pointsize 12 -fill "rgb(0,0,255)" -annotate +1470+545 "Sprinter #2" "$WORK/grid-covered.png"
convert "$WORK/grid.png" -fill black -draw "line 1380,0 1380,1079" "$WORK/grid-gap.png"
expect pass "the grid" on grid grid_lines_shown
expect pass "the grid under vision discs that cover a whole line, a line and a label" on grid-covered grid_lines_shown
expect fail "a grid 5 pixels off" on grid-shifted grid_lines_shown
expect fail "a grid every 25 pixels" on grid-dense grid_lines_shown
expect fail "a grid with a line missing" on grid-gap grid_lines_shown

# The home base: a 20-pixel square of 0,0,255 at (1260, 545), over a vision disc; a drone's label
# in the selected swarm's colour across its lower edge and another in blue across its top, as the
# drones launched from it leave; a drone's dot touching its right side.
convert -size 1920x1080 xc:black -fill "rgb(15,15,15)" -draw "circle 1280,560 1280,360" \
    -fill "rgb(0,0,255)" -draw "rectangle 1260,545 1279,564" "$WORK/base.png"
convert "$WORK/base.png" -font "$FONT" -pointsize 12 -fill "rgb(200,200,255)" -annotate +1252+569 "Sprinter #1" \
    -fill "rgb(0,0,255)" -annotate +1252+551 "[-3, 0; 12°]" -draw "circle 1290,555 1290,545" "$WORK/base-crossed.png"
convert -size 1920x1080 xc:black -fill "rgb(0,0,255)" -draw "rectangle 1261,545 1280,564" "$WORK/base-moved.png"
convert -size 1920x1080 xc:black -fill "rgb(0,0,255)" -draw "rectangle 1260,545 1277,562" "$WORK/base-small.png"
convert -size 1920x1080 xc:black -fill "rgb(0,0,255)" -draw "rectangle 1259,544 1280,565" "$WORK/base-large.png"
expect pass "the base's square" on base square_shown 1260 545 20 "$OWN_RGB" base
expect pass "the base's square with labels across it and a dot beside it" on base-crossed square_shown 1260 545 20 "$OWN_RGB" base
expect fail "a square a pixel to the right" on base-moved square_shown 1260 545 20 "$OWN_RGB" base
expect fail "an 18-pixel square" on base-small square_shown 1260 545 20 "$OWN_RGB" base
expect fail "a 22-pixel square" on base-large square_shown 1260 545 20 "$OWN_RGB" base
expect fail "a square of another colour" on base square_shown 1260 545 20 255,0,0 base

# A menu's outline: "~" takes a line drawn over it for the outline, and nothing else.
convert -size 400x400 xc:black -fill "rgb($FRAME_RGB)" -draw "line 0,100 0,300" "$WORK/frame.png"
convert "$WORK/frame.png" -fill "rgb(100,100,255)" -draw "point 0,136" "$WORK/frame-line.png"
convert "$WORK/frame.png" -fill black -draw "point 0,136" "$WORK/frame-gap.png"
expect pass "an outline" on frame pixels_match <<<"0 136 ~$FRAME_RGB outline"
expect pass "an outline under a drone's line to its target" on frame-line pixels_match <<<"0 136 ~$FRAME_RGB outline"
expect fail "the same, asked for the outline's colour alone" on frame-line pixels_match <<<"0 136 $FRAME_RGB outline"
expect fail "an outline with a gap" on frame-gap pixels_match <<<"0 136 ~$FRAME_RGB outline"

# A check fed by a pipeline stops the scenario when it fails, like any other.
piped_check() {
    LAST_SHOT="$WORK/frame.png"
    echo "0 136 0,0,0 outline" | assert_pixels
    echo "went on after a failed check"
}
expect fail "a failed check fed by a pipeline" piped_check

[ "$failures" -eq 0 ] || { echo "FAIL: $failures checks went wrong"; exit 1; }
echo "PASS: harness"
