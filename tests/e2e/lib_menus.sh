# Helpers for the scenarios that play a battle through its menus; sourced by the scenarios after
# lib.sh. The game runs at 8 to 25 frames a second on a busy machine, so every helper polls the
# screen, the game's output or its files with a time limit instead of sleeping a fixed time.

FRAME_RGB="23,25,19"        # frames and title strips of the menus
GRID_RGB="30,30,30"
STONE_RGB="0,200,10"        # border stones
OWN_RGB="0,0,255"           # home bases and own drones
STATUS_Y=1052               # top of the newest status-bar line (1080 - 28)
MAP_CX=1280                 # the map centre is drawn at two thirds of the width ...
MAP_CY=540                  # ... and half the height of the 1920x1080 screen

# Prints the one log file of the run (fails when there is not exactly one).
log_file() {
    local logs
    shopt -s nullglob
    logs=("$DATA_DIR"/logs/*.log)
    shopt -u nullglob
    [ "${#logs[@]}" -eq 1 ] || fail "expected one log file, found ${#logs[@]}"
    printf '%s\n' "${logs[0]}"
}

# True when the pixel at X Y of the last screenshot has the colour "R,G,B".
pixel_is() { [ "$(pixel "$1" "$2")" = "$3" ]; }

# Fails unless the pixel at X Y of the last screenshot has the colour "R,G,B"; WHAT names it.
assert_pixel() {
    local got
    got="$(pixel "$1" "$2")"
    [ "$got" = "$3" ] || fail "$4: pixel ($1, $2) is $got, expected $3"
}

# Counts the pixels of exactly the colour "R,G,B" inside the rectangle WxH+X+Y of the last
# screenshot.
colour_count() {
    [ -n "$LAST_SHOT" ] || fail "colour_count: no screenshot taken yet"
    convert "$LAST_SHOT" -crop "$1" +repage -fill black +opaque "rgb($2)" -fill white -opaque "rgb($2)" \
        -colorspace gray -format "%[fx:round(mean*w*h)]" info:
}

# Calls the function CHECK (with its arguments) on fresh screenshots until it succeeds, for up to
# LIMIT seconds: wait_screen_state LIMIT CHECK ARGS... Returns 1 on time-out (the caller decides).
wait_screen_state() {
    local limit="$1" start=$SECONDS
    shift
    while :; do
        screenshot wait.png
        "$@" && return 0
        game_running || fail "the game ended while waiting for: $*"
        [ $((SECONDS - start)) -ge "$limit" ] && return 1
        sleep 0.2
    done
}

# Taps KEY until the function CHECK succeeds on a screenshot, at most three taps, each followed by
# up to 4 s of looking: a tap that falls between two slow frames is lost, and an action whose
# effect is not yet drawn is not repeated before that time. CHECK must test the state the key
# leads to, so that a toggle is never pressed twice once it has acted.
key_until() {
    local k="$1" try
    shift
    for try in 1 2 3; do
        key "$k"
        wait_screen_state 4 "$@" && return 0
    done
    fail "key $k did not lead to: $*"
}

# Waits up to LIMIT seconds (default 10) for FILE to hold the fixed TEXT.
wait_text() {
    local file="$1" text="$2" limit="${3:-10}" start=$SECONDS
    while :; do
        [ -f "$file" ] && grep -qF -- "$text" "$file" && return 0
        [ $((SECONDS - start)) -ge "$limit" ] && fail "$file did not get '$text' within $limit s"
        game_running || { [ -f "$file" ] && grep -qF -- "$text" "$file" && return 0; \
            fail "the game ended before $file got '$text'"; }
        sleep 0.2
    done
}

# Counts the lines of FILE that match the extended regular expression RE.
count_lines() { grep -cE -- "$2" "$1" 2>/dev/null || true; }

# The frame of a control group of width W and height H at X Y is on the last screenshot: its left
# and right outline, its bottom line and the end of its title strip (away from the title text).
group_frame_shown() {
    local x="$1" y="$2" w="$3" h="$4"
    pixel_is "$x" $((y + h / 2)) "$FRAME_RGB" &&
        pixel_is $((x + w - 1)) $((y + h / 2)) "$FRAME_RGB" &&
        pixel_is $((x + w / 2)) $((y + h - 1)) "$FRAME_RGB" &&
        pixel_is $((x + w - 4)) $((y + 6)) "$FRAME_RGB"
}

# The main menu is drawn: the "Program" group and the "Paths" group at their places.
main_menu_shown() { group_frame_shown 0 104 220 64 && group_frame_shown 0 398 220 48; }

# Nothing of the main menu's first column is drawn where a submenu does not cover it: the left
# outline of the groups at x 0 (the submenus start at x 30).
main_menu_gone() {
    local y
    for y in 136 242 356 422; do
        pixel_is 0 "$y" "$FRAME_RGB" && return 1
    done
    return 0
}

# A submenu of height H (300 pixels wide) is drawn at (30, 30) instead of the main menu.
submenu_shown() { group_frame_shown 30 30 300 "$1" && main_menu_gone; }

# From the start: proceeds through the start, loading and armed screens into the battle and waits
# for the main menu.
begin_battle() {
    start_game "$@"
    wait_window
    wait_start_screen
    key Return           # start screen: proceed
    wait_armed_screen    # the loading screen passes by itself
    key_until Return main_menu_shown    # armed screen: take command
}

# The end screen is text on black: lines on the left, the map gone.
end_screen_shown() {
    [ "$(lit_pixels 600x300+40+40)" -gt 200 ] && [ "$(lit_pixels 1000x600+900+450)" -eq 0 ]
}

# Ends the battle through the quit menu (Q, Return), closes the end screen with Return and
# expects status 0.
quit_normally() {
    key_until q submenu_shown 48
    key_until Return end_screen_shown
    screenshot end-screen.png
    key Return
    expect_exit 0 30
}
