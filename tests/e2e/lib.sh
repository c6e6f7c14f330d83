# Functions for the end-to-end scenarios; sourced by run_scenario.sh, which sets VELMORA_BIN,
# ARTIFACTS, HOME and DISPLAY. Keys are held for 0.12 s because the game polls the keyboard once
# a frame, and followed by a pause longer than its 0.2 s key lockout.

# The last command of a pipeline runs in the scenario's own shell, so that a check fed by a
# pipeline ("... | assert_pixels") stops the scenario when it fails, as it does anywhere else
# (in a subshell its exit would end the subshell alone).
shopt -s lastpipe

GAME_PID=""
GAME_WID=""
LAST_SHOT=""
EXIT_STATUS=""
DATA_DIR="$HOME/.velmora"

# Stops the scenario: keeps a screenshot and the game's output, prints the reason.
fail() {
    echo "FAIL: $*" >&2
    timeout 60 import -display "$DISPLAY" -window root "$ARTIFACTS/at-failure.png" 2>/dev/null
    for f in stdout.txt stderr.txt; do
        [ -s "$ARTIFACTS/$f" ] && { echo "--- game $f (last 20 lines)" >&2; tail -n 20 "$ARTIFACTS/$f" >&2; }
    done
    exit 1
}

# A battlefield on which no battle of a minute or two ends by chance: 5 home bases and 3 enemy
# bases (scene.json, written before the game first starts). With the one home base and one enemy
# base of a fresh data folder, the bases may stand close enough for the first blasts to destroy the
# enemy base and win the battle within seconds. Now three Sprinters cannot destroy three enemy bases
# (each needs a blast within 0.7 m), and the few enemy drones of the first minute cannot destroy
# five home bases.
keep_battles_going() {
    mkdir -p "$DATA_DIR"
    printf '{\n    "waypoints": [],\n    "enemy_bases_count": 3,\n    "home_bases_count": 5\n}\n' >"$DATA_DIR/scene.json"
}

# Starts the game in the background with its output in the artifacts directory.
start_game() {
    "$VELMORA_BIN" "$@" >"$ARTIFACTS/stdout.txt" 2>"$ARTIFACTS/stderr.txt" &
    GAME_PID=$!
}

game_running() { [ -n "$GAME_PID" ] && kill -0 "$GAME_PID" 2>/dev/null; }

# The id of the game's newest visible window, or nothing.
find_window() { xdotool search --onlyvisible --class velmora 2>/dev/null | tail -n1; }

# Waits up to 60 s for the game's window and keeps its id in GAME_WID. (A game starting on a
# machine busy with other builds takes many seconds.)
wait_window() {
    local start=$SECONDS
    while [ $((SECONDS - start)) -lt 60 ]; do
        GAME_WID="$(find_window)"
        if [ -n "$GAME_WID" ]; then
            xdotool windowfocus --sync "$GAME_WID" 2>/dev/null
            return 0
        fi
        game_running || fail "the game ended before its window appeared"
        sleep 0.1
    done
    fail "no velmora window within 60 s"
}

# The window's caption.
caption() { xdotool getwindowname "$GAME_WID" 2>/dev/null; }

# Waits up to 5 s for the caption to read TEXT (it can lag an event pass).
wait_caption() {
    local i
    for i in $(seq 50); do
        [ "$(caption)" = "$1" ] && return 0
        GAME_WID="$(find_window)"
        sleep 0.1
    done
    fail "caption is '$(caption)', expected '$1'"
}

# Holds KEY down for SECONDS: hold KEY SECONDS. One xdotool process: separate keydown and keyup
# commands hold the key for as long as it takes to start the second process, which on a busy
# machine outlasts the game's 0.2 s lockout. For the same reason it runs at a raised priority
# where the system allows it: a key-up sent late makes a tap act twice (the game takes a key still
# down after its lockout again), and the second one lands on the next screen.
if nice -n -10 true 2>/dev/null; then XDOTOOL=(nice -n -10 xdotool); else XDOTOOL=(xdotool); fi
hold() { "${XDOTOOL[@]}" keydown "$1" sleep "$2" keyup "$1"; }

# Taps one key (xdotool names: Return, Up, Page_Up, F1, a, space, ...).
key() {
    game_running || fail "the game is not running for key $1"
    hold "$1" 0.12
    sleep 0.3
}

keys() {
    local k
    for k in "$@"; do key "$k"; done
}

# What screenshot takes: the whole screen (root) or the window with the id SHOT_WINDOW, reduced
# SHOT_SCALE times (nearest pixel) so that a picture the game enlarged is checked in the pixels it
# drew.
SHOT_WINDOW=root
SHOT_SCALE=1

# Saves the whole screen (or SHOT_WINDOW) to FILE (relative names go to the artifacts directory)
# and makes it the last screenshot; prints the reason and returns 1 when it cannot.
take_screenshot() {
    local file="$1"
    [[ "$file" = /* ]] || file="$ARTIFACTS/$file"
    # (A time limit: taking a picture of a window that has just gone can hang.)
    if [ "$SHOT_SCALE" = 1 ]; then
        timeout 60 import -display "$DISPLAY" -window "$SHOT_WINDOW" "$file" || { echo "screenshot $file failed"; return 1; }
    else
        # The picture as shown is kept beside it as FILE-shown.png (lightly compressed: a big screen
        # is slow to save).
        local shown="${file%.png}-shown.png" size
        timeout 60 import -display "$DISPLAY" -window "$SHOT_WINDOW" -quality 10 "$shown" ||
            { echo "screenshot $shown failed"; return 1; }
        size="$(identify -format '%w %h' "$shown")" || { echo "cannot read $shown"; return 1; }
        convert "$shown" -sample "$((${size% *} / SHOT_SCALE))x$((${size#* } / SHOT_SCALE))!" "$file" ||
            { echo "cannot reduce $shown"; return 1; }
    fi
    LAST_SHOT="$file"
}

# Saves the whole screen (or SHOT_WINDOW) to FILE (relative names go to the artifacts directory).
screenshot() { take_screenshot "$1" >"$HOME/screenshot-error.txt" || fail "$(cat "$HOME/screenshot-error.txt")"; }

# Like screenshot, but returns 1 instead of failing when the game has ended (its window gone with
# it) before or while the picture is taken.
screenshot_while_running() {
    game_running || return 1
    if take_screenshot "$1" >/dev/null; then return 0; fi
    game_running && fail "screenshot $1 failed"
    return 1
}

# Prints the colour at X Y of the last screenshot as "R,G,B".
pixel() {
    [ -n "$LAST_SHOT" ] || fail "pixel: no screenshot taken yet"
    convert "$LAST_SHOT" -format "%[fx:round(255*p{$1,$2}.r)],%[fx:round(255*p{$1,$2}.g)],%[fx:round(255*p{$1,$2}.b)]" info:
}

# Counts the pixels of the last screenshot inside the rectangle WxH+X+Y that are not black.
lit_pixels() {
    [ -n "$LAST_SHOT" ] || fail "lit_pixels: no screenshot taken yet"
    convert "$LAST_SHOT" -crop "$1" +repage -colorspace gray -threshold 1% -format "%[fx:round(mean*w*h)]" info:
}

stop_game_sigterm() { kill -TERM "$GAME_PID" 2>/dev/null || fail "cannot signal the game"; }

# Waits up to SECONDS (default 20) for the game to end; sets and returns EXIT_STATUS.
wait_exit() {
    wait_gone "${1:-20}" || fail "the game did not end within ${1:-20} s"
    wait "$GAME_PID"
    EXIT_STATUS=$?
    GAME_PID=""
    return "$EXIT_STATUS"
}

# Waits up to LIMIT seconds for the game to end; returns 1 if it still runs.
wait_gone() {
    local i
    for i in $(seq $(($1 * 10))); do
        game_running || return 0
        sleep 0.1
    done
    return 1
}

# Waits for the game to end and fails unless it ended with status CODE.
expect_exit() {
    wait_exit "${2:-20}"
    [ "$EXIT_STATUS" -eq "$1" ] || fail "exit status $EXIT_STATUS, expected $1"
}

assert_file() { [ -f "$1" ] || fail "missing file $1"; }

assert_contains() {
    assert_file "$1"
    grep -qF -- "$2" "$1" || fail "$1 does not contain '$2'"
}

# Fails unless FILE holds exactly TEXT, byte for byte (no newline added).
assert_content() {
    assert_file "$1"
    printf '%s' "$2" | cmp -s - "$1" || fail "$1 differs: $(head -c 400 "$1")"
}

# The screens and menus of a battle. The game runs at 8 to 25 frames a second on a busy machine,
# so every helper polls the screen, the game's output or its files with a time limit instead of
# sleeping a fixed time.

FRAME_RGB="23,25,19"        # frames and title strips of the menus
GRID_RGB="30,30,30"
STONE_RGB="0,200,10"        # border stones
OWN_RGB="0,0,255"           # home bases and own drones
SWITCH_ON_RGB="0,128,0"     # the box of a switch in the menus, on
SWITCH_OFF_RGB="20,20,20"   # and off
# On the 1920x1080 screen the map centre, world (1.43, 2.5) m at first, is drawn at (1280, 540).
GAME_OUT="$ARTIFACTS/stdout.txt"

# Prints the one log file of the run (fails when there is not exactly one).
log_file() {
    local logs
    shopt -s nullglob
    logs=("$DATA_DIR"/logs/*.log)
    shopt -u nullglob
    [ "${#logs[@]}" -eq 1 ] || fail "expected one log file, found ${#logs[@]}"
    printf '%s\n' "${logs[0]}"
}

MISMATCH="$HOME/pixel-mismatch.txt"   # the temporary home goes with the run

# The lines the battle draws over everything, the menus too: a drone's line to its target and the
# heading line of the drone under direct control. Wherever the drones happen to be, one may cross
# a pixel of a menu that a scenario checks.
OVERLAY_RGBS=" 100,100,255 255,255,224 "

# Compares pixels of the last screenshot with expected colours, all in one pass over the image
# (the machine is slow and scenarios check dozens of pixels). Reads lines "X Y COLOUR WHAT..." from
# standard input, COLOUR being "R,G,B", "!R,G,B" for "any colour but this one", or "~R,G,B" for
# "this colour, or covered by one of the lines drawn over the menus" (a menu's outline, which such
# a line may cross). Returns 1 at the first pixel that does not match and leaves the reason in
# $MISMATCH.
pixels_match() {
    [ -n "$LAST_SHOT" ] || fail "pixels_match: no screenshot taken yet"
    local x y want what fmt="" specs=() got=() i
    while read -r x y want what; do
        [ -n "$x" ] || continue
        specs+=("$x $y $want $what")
        fmt+="%[fx:round(255*p{$x,$y}.r)],%[fx:round(255*p{$x,$y}.g)],%[fx:round(255*p{$x,$y}.b)]\n"
    done
    mapfile -t got < <(convert "$LAST_SHOT" -format "$fmt" info:)
    for i in "${!specs[@]}"; do
        read -r x y want what <<<"${specs[$i]}"
        if [[ "$want" == !* ]]; then
            [ "${got[$i]:-}" != "${want#!}" ] && continue
        elif [[ "$want" == "~"* ]]; then
            [ "${got[$i]:-}" = "${want#"~"}" ] && continue
            [[ "$OVERLAY_RGBS" == *" ${got[$i]:-none} "* ]] && continue
        else
            [ "${got[$i]:-}" = "$want" ] && continue
        fi
        printf '%s: pixel (%s, %s) is %s, expected %s' "$what" "$x" "$y" "${got[$i]:-nothing}" "$want" >"$MISMATCH"
        return 1
    done
    return 0
}

# Like pixels_match, but fails the scenario at the first mismatch.
assert_pixels() { pixels_match || fail "$(cat "$MISMATCH")"; }

# Counts the pixels of exactly the colour "R,G,B" inside the rectangle WxH+X+Y of the last
# screenshot.
colour_count() {
    [ -n "$LAST_SHOT" ] || fail "colour_count: no screenshot taken yet"
    convert "$LAST_SHOT" -crop "$1" +repage -fill black +opaque "rgb($2)" -fill white -opaque "rgb($2)" \
        -colorspace gray -format "%[fx:round(mean*w*h)]" info:
}

# Saves the rectangle WxH+X+Y of the last screenshot to FILE, to compare it later.
save_region() { convert "$LAST_SHOT" -crop "$1" +repage "$2" || fail "cannot crop $LAST_SHOT"; }

# True when the rectangle WxH+X+Y of the last screenshot differs from the saved FILE.
region_differs() {
    local diff
    diff="$(convert "$LAST_SHOT" -crop "$1" +repage "$2" -compose difference -composite \
        -colorspace gray -threshold 0 -format "%[fx:round(mean*w*h)]" info:)"
    [ "${diff:-0}" -gt 0 ]
}

# The one way to wait for what the screen shows: calls the function CHECK (with its arguments) on
# fresh screenshots until it succeeds, for up to LIMIT seconds: wait_until LIMIT CHECK ARGS...
# Returns 1 on time-out (the caller decides).
wait_until() {
    local limit="$1" start=$SECONDS
    shift
    while :; do
        game_running || fail "the game ended while waiting for: $*"
        screenshot wait.png
        "$@" && return 0
        game_running || fail "the game ended while waiting for: $*"
        [ $((SECONDS - start)) -ge "$limit" ] && return 1
        sleep 0.2
    done
}

# Waits up to LIMIT seconds (default 60: the start screen of a game starting on a busy machine
# can take 20 s and more) for one of the game's screens: start, armed, main_menu or end (the
# checks NAME_screen_shown below), and fails when it does not come.
wait_screen() {
    wait_until "${2:-60}" "$1_screen_shown" || fail "the $1 screen did not appear within ${2:-60} s"
    screenshot "$1-screen.png"
}

# Taps KEY, held for HOLD seconds (key of lib.sh holds 0.12 s). A hold below the 0.2 s key lockout
# cannot fire twice; a longer one than a frame cannot be missed, which matters when many drones
# slow the game to 5 frames a second.
tap() {
    game_running || fail "the game is not running for key $1"
    hold "$1" "$2"
    sleep 0.3
}

# The seconds key_until looks for a tap's effect. On a machine busy with other builds one
# screenshot and its check take one to three seconds, and a new screen (the loading screen's 1.6 s
# before the armed screen) more: a shorter look takes a tap that acted for a lost one and taps
# again, into the next screen. A big screen is slower still.
KEY_LOOK=10

# Taps KEY until the function CHECK succeeds on a screenshot, at most four taps, each followed by
# up to KEY_LOOK s of looking: a tap that falls between two slow frames is lost, and an action whose
# effect is not yet drawn is not repeated before that time. CHECK must test the state the key
# leads to, so that a toggle is not pressed again once it has acted. Taps after the first are held
# a little longer.
key_until() {
    local k="$1" try
    shift
    for try in 1 2 3 4; do
        if [ "$try" = 1 ]; then key "$k"; else tap "$k" 0.18; fi
        wait_until "$KEY_LOOK" "$@" && return 0
    done
    fail "key $k did not lead to: $*"
}

# Taps KEY to leave the screen that the function BEFORE recognises for the one CHECK recognises,
# as key_until, but taps again only while a fresh screenshot still shows the screen left: a tap
# that acted, its next screen slow to come, is not repeated into that screen (a second Return
# would close the end screen or open a submenu). Once the screen left is gone, waits up to 30 s
# more for CHECK: key_leaving BEFORE KEY CHECK ARGS...
key_leaving() {
    local before="$1" k="$2" try
    shift 2
    for try in 1 2 3 4; do
        if [ "$try" = 1 ]; then key "$k"; else tap "$k" 0.18; fi
        wait_until "$KEY_LOOK" "$@" && return 0
        screenshot leaving.png
        if ! "$before"; then
            wait_until 30 "$@" && return 0
            fail "after key $k the screen shows neither the screen it left ($before) nor: $*"
        fi
    done
    fail "key $k did not lead to: $*"
}

# Taps KEY until the text column of the screen (the left 1000 x 700 pixels) changes: a counter on
# the start screen goes up or down. A tap lost on a slow frame is repeated; one that acted is not.
key_changes_text() {
    screenshot before-key.png
    save_region 1000x700+0+0 "$HOME/before-key.png"
    key_until "$1" region_differs 1000x700+0+0 "$HOME/before-key.png"
}

# Taps KEY until the game's output has more than COUNT lines matching the extended regular
# expression RE, at most four taps with up to KEY_LOOK s of waiting after each (as key_until):
# key_until_out KEY RE COUNT.
key_until_out() {
    local k="$1" re="$2" count="$3" try start
    for try in 1 2 3 4; do
        if [ "$try" = 1 ]; then key "$k"; else tap "$k" 0.18; fi
        start=$SECONDS
        while [ $((SECONDS - start)) -lt "$KEY_LOOK" ]; do
            [ "$(count_lines "$GAME_OUT" "$re")" -gt "$count" ] && return 0
            sleep 0.2
        done
    done
    fail "key $k did not bring a line matching '$re' to the output"
}

# Waits up to LIMIT seconds (default 10) for FILE to hold the fixed TEXT.
wait_text() {
    local file="$1" text="$2" limit="${3:-10}" start=$SECONDS
    while :; do
        [ -f "$file" ] && grep -qF -- "$text" "$file" && return 0
        [ $((SECONDS - start)) -ge "$limit" ] && fail "$file did not get '$text' within $limit s"
        sleep 0.2
    done
}

# Counts the lines of FILE that match the extended regular expression RE.
count_lines() {
    local n
    n="$(grep -cE -- "$2" "$1" 2>/dev/null)"
    echo "${n:-0}"
}

# Prints the pixel lines for pixels_match that find the frame of a control group of width W and
# height H at X Y: its left and right outline, its bottom line and the end of its title strip
# (away from the title text).
group_frame_pixels() {
    local x="$1" y="$2" w="$3" h="$4"
    echo "$x $((y + h / 2)) ~$FRAME_RGB left outline of the frame at ($x, $y)"
    echo "$((x + w - 1)) $((y + h / 2)) ~$FRAME_RGB right outline of the frame at ($x, $y)"
    echo "$((x + w / 2)) $((y + h - 1)) ~$FRAME_RGB bottom line of the frame at ($x, $y)"
    echo "$((x + w - 4)) $((y + 6)) ~$FRAME_RGB title strip of the frame at ($x, $y)"
}

# The frame of a control group of width W and height H at X Y is on the last screenshot.
group_frame_shown() { group_frame_pixels "$@" | pixels_match; }

# The main menu is drawn: the "Program" group and the "Paths" group at their places.
main_menu_screen_shown() { { group_frame_pixels 0 104 220 64; group_frame_pixels 0 398 220 48; } | pixels_match; }

# Nothing of the main menu's first column is drawn where a submenu does not cover it: the left
# outline of the groups at x 0 (the submenus start at x 30).
main_menu_gone_pixels() {
    local y
    for y in 136 242 356 422; do echo "0 $y !$FRAME_RGB the main menu's outline at x 0"; done
}

# A submenu of height H (300 pixels wide) is drawn at (30, 30) instead of the main menu.
submenu_shown() { { group_frame_pixels 30 30 300 "$1"; main_menu_gone_pixels; } | pixels_match; }

# The start screen has drawn its lines far down the text column, with nothing on the map panel.
start_screen_shown() { [ "$(lit_pixels 600x100+40+200)" -gt 200 ] && [ "$(lit_pixels 1000x600+900+450)" -eq 0 ]; }

# The armed screen is drawn: its four lines at the top and nothing further down, where the start
# screen has its lines (the loading screen has one line).
armed_screen_shown() { [ "$(lit_pixels 600x45+40+68)" -gt 200 ] && [ "$(lit_pixels 600x100+40+200)" -eq 0 ]; }

# The pause banner is a yellow box across the top of the map (its top at y 60, centred on x 1280
# on the 1920x1080 screen); the yellow elsewhere there is at most a drone's label.
battle_paused() { [ "$(colour_count 460x40+1050+58 255,255,0)" -ge 100 ]; }
battle_going_on() { ! battle_paused; }

# Pauses the battle (F9): no drone moves, is destroyed or launched by the battle until it goes on,
# so that what a scenario checks next does not depend on how the battle happens to go. Selecting,
# ordering and the menus go on.
pause_battle() { key_until F9 battle_paused; }

# Zooms the map out as far as it goes (O divides the zoom by 1.5 and the screen refuses 0.2 or
# less: 5 / 1.5^7 = 0.29 pixels per metre after seven presses, and later ones do nothing), until
# the southernmost border stone stands at X Y: from a map centre (CX, CY) on the screen that is
# (CX, CY + 293). The whole battlefield then lies within 293 pixels of the map centre, so that
# nothing of the battle, wherever its drones are, reaches the menus or the status bar.
south_stone_at() { [ "$(colour_count "11x11+$(($1 - 5))+$(($2 - 5))" "$STONE_RGB")" -gt 0 ]; }
zoom_out_fully() {
    local try
    keys o o o o o o o
    for try in 1 2 3 4; do
        wait_until "$KEY_LOOK" south_stone_at "$1" "$2" && return 0
        key o
    done
    fail "zoomed out, the ring of border stones does not end at ($1, $2)"
}

# From the start screen past the loading screen (1.6 s) to the armed screen (Return).
enter_armed_screen() { key_leaving start_screen_shown Return armed_screen_shown; }

# From the start: proceeds through the start, loading (1.6 s) and armed screens into the battle
# and waits for the main menu.
begin_battle() {
    start_game "$@"
    wait_window
    wait_screen start
    enter_armed_screen
    enter_main_menu
}

# From the armed screen into the battle, for a slow game on a busy machine: taps Return until the
# main menu shows, at most four times. A tap whose key-up came late, or one taken again while the
# battle's first frame was still to come, may open the strategy submenu too; Escape then closes it.
enter_main_menu() {
    local try
    for try in 1 2 3 4; do
        screenshot enter.png
        # (The submenu's lines also pass for the armed screen's.)
        if submenu_shown 160; then
            key Escape
        elif armed_screen_shown; then
            key Return
        fi
        wait_until 20 main_menu_screen_shown && return 0
    done
    fail "the main menu did not appear"
}

# The end screen is text on black: lines on the left, the map gone.
end_screen_shown() {
    [ "$(lit_pixels 600x300+40+40)" -gt 200 ] && [ "$(lit_pixels 1000x600+900+450)" -eq 0 ]
}

# The quit confirmation (Q) is a submenu 64 pixels high (Back, Quit, Suspend).
quit_menu_shown() { submenu_shown 64; }

# From the quit confirmation to the end screen (Return).
end_battle() { key_leaving quit_menu_shown Return end_screen_shown; }

# Ends the battle through the quit menu (Q, Return), closes the end screen with Return and
# expects status 0. On a machine busy with builds the Return may come through held past the game's
# lockout and close the end screen at once: the program ends all the same, saving everything, and
# that is taken too (menus_quit and the others that look at the end screen use end_battle).
quit_normally() {
    local try start
    key_until q quit_menu_shown
    for try in 1 2 3 4; do
        if [ "$try" = 1 ]; then key Return; else tap Return 0.18; fi
        start=$SECONDS
        while [ $((SECONDS - start)) -lt "$KEY_LOOK" ]; do
            if ! screenshot_while_running end-screen.png; then
                expect_exit 0 10
                return 0
            fi
            if end_screen_shown; then
                close_end_screen
                return 0
            fi
            sleep 0.2
        done
        screenshot_while_running quitting.png || { expect_exit 0 10; return 0; }
        quit_menu_shown || fail "after Return in the quit menu the screen shows neither the quit menu nor the end screen"
    done
    fail "key Return did not end the battle"
}

# Taps KEY until the program ends, at most three times with up to 10 s of waiting after each (a
# tap between two frames can be lost; one more while the program is ending does no harm), and
# expects status 0.
tap_until_gone() {
    local try
    for try in 1 2 3; do
        game_running || break
        hold "$1" 0.12
        wait_gone 10 && break
    done
    expect_exit 0 10
}

# Taps Return on the end screen until the program ends, and expects status 0.
close_end_screen() { tap_until_gone Return; }

# Prints the blue blobs of the size of an own drone's dot (a disc of radius 10 with its heading
# stroke) on the map panel of the last screenshot that stand at least DISTANCE pixels (default 40)
# from the home base near (1270, 555): one "X Y AREA" a line. The base's own square is 400 pixels
# and is left out by the distance; a dot that overlaps it makes a larger blob.
own_dots_away() {
    convert "$LAST_SHOT" -crop 1280x1080+640+0 +repage -fill black +opaque "rgb($OWN_RGB)" \
        -fill white -opaque "rgb($OWN_RGB)" -colorspace gray \
        -define connected-components:verbose=true -connected-components 8 null: |
        awk -v d="${1:-40}" '/gray\(255\)/ { split($3, c, ","); x = c[1] + 640; y = c[2]
            if ($4 >= 250 && $4 <= 480 && ((x - 1270) ^ 2 + (y - 555) ^ 2) > d ^ 2) printf "%.0f %.0f %d\n", x, y, $4 }'
}

# Fails unless the last screenshot shows a filled square of the colour "R,G,B" with its top-left
# corner at X Y and sides of SIZE pixels: square_shown X Y SIZE RGB WHAT. Whatever the battle draws
# over it (a drone, a label, a line) depends on where its drones happen to be, so it measures from
# what was drawn: no pixel of the square is bare (black, or the grey of a vision disc or of the
# grid, which lie under it), at least half of them have its colour (within 8 a channel: antialiased
# text of the same colour leaves 0,0,253 on 0,0,255), and the row or column just outside it is
# mostly of another colour on at least three sides (a drone of the same colour may touch one).
square_shown() {
    local x="$1" y="$2" size="$3" rgb="$4" what="$5" verdict
    verdict="$(convert "$LAST_SHOT" -crop "$((size + 2))x$((size + 2))+$((x - 1))+$((y - 1))" +repage -depth 8 txt:- |
        awk -F'[,: ()]+' -v n="$size" -v rgb="$rgb" 'BEGIN { split(rgb, want, ",") }
            NR > 1 { c = $1; r = $2
                on = ($3 - want[1]) ^ 2 <= 64 && ($4 - want[2]) ^ 2 <= 64 && ($5 - want[3]) ^ 2 <= 64
                bare = $3 == $4 && $4 == $5 && ($3 == 0 || $3 == 15 || $3 == 30)
                if (c >= 1 && c <= n && r >= 1 && r <= n) { area += on; if (bare) { bares++; at = c - 1 "," r - 1 } }
                if (r >= 1 && r <= n) { if (c == 0) out_left += on; if (c == n + 1) out_right += on }
                if (c >= 1 && c <= n) { if (r == 0) out_top += on; if (r == n + 1) out_bottom += on } }
            END { if (bares) { print bares " of its " n * n " pixels are bare, one at (" at ") inside it"; exit }
                  if (area < 0.5 * n * n) { print "only " area " of its " n * n " pixels have its colour"; exit }
                  wide = (out_top > 0.3 * n) + (out_bottom > 0.3 * n) + (out_left > 0.3 * n) + (out_right > 0.3 * n)
                  if (wide >= 2) { print "larger than " n " pixels"; exit }
                  print "ok" }')"
    [ "$verdict" = ok ] || fail "$what is not a $size-pixel square of $rgb at ($x, $y): $verdict"
}

# The share of the pixels of exactly the colour "R,G,B" in each screen column (AXIS x) or row
# (AXIS y) of the map panel of the last screenshot: "POSITION SHARE" lines.
panel_profile() {
    local scale
    [ "$1" = x ] && scale="1280x1!" || scale="1x1080!"
    # (White where the difference from a picture all of that colour is nil, whatever the colour.)
    convert "$LAST_SHOT" -crop 1280x1080+640+0 +repage \( +clone -fill "rgb($2)" -colorize 100 \) \
        -compose difference -composite -colorspace gray -threshold 0 -negate -scale "$scale" txt:- |
        awk -F'[,: ()]+' -v axis="$1" 'NR > 1 { printf "%d %.4f\n", (axis == "x" ? $1 + 640 : $2), $3 / 255 }'
}

# The 10 m grid of the map panel of the last screenshot along AXIS (x: columns, y: rows), one
# "POSITION SHARE BARE" line for each: the share of its pixels that have the grid's colour, and how
# many are bare black, with nothing drawn on them. Everything else the map draws (vision discs,
# drones, labels, bases) lies over the grid, so a pixel on a grid line is of the grid's colour or
# of another, never bare, wherever the drones happen to be.
grid_profile() {
    local length
    [ "$1" = x ] && length=1080 || length=1280
    paste -d ' ' <(panel_profile "$1" "$GRID_RGB") <(panel_profile "$1" 0,0,0) |
        awk -v n="$length" '{ printf "%d %.4f %d\n", $1, $2, $4 * n + 0.5 }'
}

# Prints the positions of GRID_PROFILE lines (standard input) that break a grid of lines every 50
# pixels through CENTRE: a line's column or row with bare pixels, or one halfway between two lines
# with more of the grid's colour than the crossings give: grid_lines_bad CENTRE.
grid_lines_bad() {
    awk -v centre="$1" '($1 - centre) % 50 == 0 && $3 > 0 { bad = bad " " $1 " (" $3 " bare pixels)" }
        ($1 - centre - 25) % 50 == 0 && $2 > 0.06 { bad = bad " " $1 " (" $2 " of the grid colour)" }
        END { if (bad) { print bad; exit 1 } }'
}

# True when the map panel of the last screenshot shows the 10 m grid at zoom 5: a line every 50
# pixels through the map centre (1280, 540), across and down, wherever the vision discs, drones and
# labels lie over it (they may cover any part of a line, even all of it). Leaves the reason in
# $MISMATCH.
grid_lines_shown() {
    local bad
    grid_profile x >"$HOME/grid-columns.txt"
    grid_profile y >"$HOME/grid-rows.txt"
    if ! bad="$(grid_lines_bad 1280 <"$HOME/grid-columns.txt")"; then
        echo "vertical grid lines are not every 50 pixels through x 1280 (columns$bad)" >"$MISMATCH"
        return 1
    fi
    if ! bad="$(grid_lines_bad 540 <"$HOME/grid-rows.txt")"; then
        echo "horizontal grid lines are not every 50 pixels through y 540 (rows$bad)" >"$MISMATCH"
        return 1
    fi
}

# Prints the row distance, from FIRST to LAST, after which the rows of lit pixels inside the
# rectangle WxH+X+Y of the last screenshot repeat best: the spacing of lines of text, measured
# whatever the font: row_pitch GEOMETRY FIRST LAST.
row_pitch() {
    local height="${1#*x}"
    height="${height%%+*}"
    convert "$LAST_SHOT" -crop "$1" +repage -colorspace gray -threshold 1% -scale "1x$height!" txt:- |
        awk -F'[,: ()]+' -v first="$2" -v last="$3" 'NR > 1 { p[$2] = $3 / 255; rows = $2 + 1 }
            END { for (s = first; s <= last; s++) { sum = 0
                      for (r = 0; r + s < rows; r++) sum += p[r] * p[r + s]
                      sum /= (rows - s); if (best == "" || sum > best_sum) { best = s; best_sum = sum } }
                  print best }'
}

# The framed lines drawn across the map (the pause banner, the replay's line): a box of FRAME_RGB
# with a 2-pixel outline in the text's colour, its top at a given row, centred on the map centre at
# two thirds of the display's width, the text 14 pixels from its sides.

# Prints "W H X Y" of the widest shape of the colour "R,G,B" in the rows TOP - 4 to TOP + 50 of the
# last screenshot (the banner's outline when it is there), or nothing: map_banner_box RGB TOP.
map_banner_box() {
    [ -n "$LAST_SHOT" ] || fail "map_banner_box: no screenshot taken yet"
    local width
    width="$(identify -format %w "$LAST_SHOT")"
    convert "$LAST_SHOT" -crop "${width}x54+0+$(($2 - 4))" +repage -fill black +opaque "rgb($1)" \
        -fill white -opaque "rgb($1)" -colorspace gray -define connected-components:verbose=true \
        -connected-components 8 null: |
        awk -v dy="$(($2 - 4))" '/gray\(255\)/ { split($2, g, /[x+]/)
            if (g[1] > best) { best = g[1]; box = g[1] " " g[2] " " g[3] " " g[4] + dy } }
            END { if (box != "") print box }'
}

# The box of the last map_banner_shown that succeeded ("W H X Y") and its text's advance per
# character (the font is monospaced).
BANNER_BOX=""
BANNER_ADVANCE=0

# True when the last screenshot shows a map banner of LENGTH characters in the colour "R,G,B" with
# its top at TOP: map_banner_shown RGB TOP LENGTH. The width must be that of LENGTH characters of
# one advance, so a line of another length does not pass; leaves the reason in $MISMATCH.
map_banner_shown() {
    local rgb="$1" top="$2" length="$3" box w h x y centre
    box="$(map_banner_box "$rgb" "$top")"
    read -r w h x y <<<"$box"
    if [ -z "$box" ] || [ "$w" -lt 100 ]; then
        echo "no banner of $rgb near y $top" >"$MISMATCH"
        return 1
    fi
    centre=$(($(identify -format %w "$LAST_SHOT") * 2 / 3))
    if [ "$y" -ne "$top" ] || [ $((2 * x + w - 2 * centre)) -lt -2 ] || [ $((2 * x + w - 2 * centre)) -gt 2 ] ||
        [ "$h" -lt 20 ] || [ "$h" -gt 50 ] || [ $(((w - 28) % length)) -ne 0 ]; then
        echo "the banner of $rgb is ${w}x$h at ($x, $y), not at y $top centred on x $centre for $length characters" >"$MISMATCH"
        return 1
    fi
    # The outline on all four sides, the box's own colour inside it, and text in the colour.
    { echo "$((x + w / 2)) $y $rgb top of the banner's outline"
      echo "$((x + w / 2)) $((y + h - 1)) $rgb bottom of the banner's outline"
      echo "$x $((y + h / 2)) $rgb left of the banner's outline"
      echo "$((x + w - 1)) $((y + h / 2)) $rgb right of the banner's outline"
      echo "$((x + 4)) $((y + h / 2)) $FRAME_RGB inside the banner"; } | pixels_match || return 1
    if [ "$(colour_count "$((w - 8))x$((h - 8))+$((x + 4))+$((y + 4))" "$rgb")" -lt $((5 * length)) ]; then
        echo "the banner of $rgb at ($x, $y) has no text" >"$MISMATCH"
        return 1
    fi
    BANNER_BOX="$box"
    BANNER_ADVANCE=$(((w - 28) / length))
}

# Saves the character cell INDEX (from 0) of the banner of the last map_banner_shown to FILE.
save_banner_cell() {
    local w h x y
    read -r w h x y <<<"$BANNER_BOX"
    convert "$LAST_SHOT" -crop "${BANNER_ADVANCE}x$((h - 4))+$((x + 14 + BANNER_ADVANCE * $1))+$((y + 2))" +repage "$2" ||
        fail "cannot crop a banner cell"
}

# True when the character cells A and B of the banner of the last map_banner_shown hold the same
# pixels, not all of the box's colour: the same character at both places.
banner_cells_equal() {
    save_banner_cell "$1" "$HOME/cell-a.png"
    save_banner_cell "$2" "$HOME/cell-b.png"
    [ "$(compare -metric AE "$HOME/cell-a.png" "$HOME/cell-b.png" null: 2>&1)" = 0 ] &&
        [ "$(convert "$HOME/cell-a.png" -fill black -opaque "rgb($FRAME_RGB)" -colorspace gray -threshold 1% \
            -format "%[fx:round(mean*w*h)]" info:)" -gt 5 ]
}

# Kills, and what they leave behind.

# Kills the game with SIGKILL, as a crash or a power cut would end it, and waits until it is gone.
kill_game() {
    game_running || fail "the game ended before it was killed"
    kill -KILL "$GAME_PID" 2>/dev/null
    wait "$GAME_PID" 2>/dev/null
    GAME_PID=""
}

# Prints the names of the snapshot files in the data folder (kept, interrupted, continued and set
# aside battles), one a line, sorted.
snapshot_files() {
    local f
    shopt -s nullglob
    for f in "$DATA_DIR"/*.snapshot; do basename "$f"; done | sort
    shopt -u nullglob
}

# Prints the number of replay files in the replays folder.
replay_count() {
    local files
    shopt -s nullglob
    files=("$DATA_DIR"/replays/*.replay)
    shopt -u nullglob
    echo "${#files[@]}"
}

# Holds KEY down until a battle has begun on it, which the game shows by starting that battle's
# replay (one file more in the replays folder), then lets it go: the key goes up within a few
# milliseconds of the game taking it, as under a quick finger, however fast the game draws. The
# key-up's xdotool is started before the key goes down and sends its key-up as soon as its input
# ends (it reads all of it first), so that the key-up does not wait for a program to start; the
# folder is looked at every 2 ms. Fails when no battle begins within 20 s.
hold_until_battle_begins() {
    local before start=$SECONDS fifo="$HOME/key-up.fifo" up_pid up_fd pause_fd
    before="$(replay_count)"
    game_running || fail "the game is not running for key $1"
    rm -f "$fifo"
    mkfifo "$fifo" || fail "cannot make $fifo"
    "${XDOTOOL[@]}" - <"$fifo" &
    up_pid=$!
    exec {up_fd}>"$fifo"
    # (A pause without a process: a read that times out on a pipe that nothing writes to.)
    exec {pause_fd}<> <(:)
    "${XDOTOOL[@]}" keydown "$1"
    while [ "$(replay_count)" -le "$before" ] && [ $((SECONDS - start)) -lt 20 ] && game_running; do
        read -r -t 0.002 -u "$pause_fd"
    done
    echo "keyup --delay 0 $1" >&"$up_fd"
    exec {up_fd}>&- {pause_fd}<&-
    wait "$up_pid"
    rm -f "$fifo"
    [ "$(replay_count)" -gt "$before" ] || fail "key $1, held down for $((SECONDS - start)) s, did not begin a battle"
}

# Text screens (start, loading, armed, end, closing) draw their line INDEX (from 0) at x 50 and
# y 50 + 20 * INDEX; its glyphs lie in the rows 2 to 21 below that, clear of the next line's.

# Prints the index of the first text line of the last screenshot that holds more than 100 pixels of
# the colour "R,G,B" in its first 1000 columns, or nothing.
text_line_with() {
    [ -n "$LAST_SHOT" ] || fail "text_line_with: no screenshot taken yet"
    local lines=$((($(identify -format %h "$LAST_SHOT") - 52) / 20))
    convert "$LAST_SHOT" -crop "1000x$((20 * lines))+0+52" +repage -fill black +opaque "rgb($1)" \
        -fill white -opaque "rgb($1)" -colorspace gray -depth 16 -scale "1x$lines!" txt:- |
        awk -F'[,: ()]+' 'NR > 1 && $3 / 65535 * 1000 * 20 > 100 { print $2; exit }'
}

# Saves text line INDEX of the last screenshot, across the whole width, to FILE.
save_text_line() {
    convert "$LAST_SHOT" -crop "$(identify -format %w "$LAST_SHOT")x20+0+$((52 + 20 * $1))" +repage "$2" ||
        fail "cannot crop text line $1 of $LAST_SHOT"
}

# True when the pictures A and B have the same size and the same pixels.
same_pixels() { [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = 0 ]; }

# The newest log file (one a run).
newest_log() {
    local log
    log="$(ls -t "$DATA_DIR"/logs/*.log 2>/dev/null | head -n1)"
    [ -n "$log" ] || fail "no log file"
    printf '%s\n' "$log"
}

# The seconds of the log record "INFO:<WHAT> <seconds> s on the battlefield" in FILE, or nothing.
logged_seconds() { sed -n "s/.*;INFO:$2 \([0-9][0-9.]*\) s on the battlefield.*/\1/p" "$1" | tail -n1; }
