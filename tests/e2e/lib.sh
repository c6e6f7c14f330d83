# Functions for the end-to-end scenarios; sourced by run_scenario.sh, which sets VELMORA_BIN,
# ARTIFACTS, HOME and DISPLAY. Keys are held for 0.12 s because the game polls the keyboard once
# a frame, and followed by a pause longer than its 0.2 s key lockout.

GAME_PID=""
GAME_WID=""
LAST_SHOT=""
EXIT_STATUS=""
DATA_DIR="$HOME/.velmora"

# Stops the scenario: keeps a screenshot and the game's output, prints the reason.
fail() {
    echo "FAIL: $*" >&2
    import -display "$DISPLAY" -window root "$ARTIFACTS/at-failure.png" 2>/dev/null
    for f in stdout.txt stderr.txt; do
        [ -s "$ARTIFACTS/$f" ] && { echo "--- game $f (last 20 lines)" >&2; tail -n 20 "$ARTIFACTS/$f" >&2; }
    done
    exit 1
}

# Starts the game in the background with its output in the artifacts directory.
start_game() {
    "$VELMORA_BIN" "$@" >"$ARTIFACTS/stdout.txt" 2>"$ARTIFACTS/stderr.txt" &
    GAME_PID=$!
}

game_running() { [ -n "$GAME_PID" ] && kill -0 "$GAME_PID" 2>/dev/null; }

# The id of the game's newest visible window, or nothing.
find_window() { xdotool search --onlyvisible --class velmora 2>/dev/null | tail -n1; }

# Waits up to 20 s for the game's window and keeps its id in GAME_WID.
wait_window() {
    local i
    for i in $(seq 200); do
        GAME_WID="$(find_window)"
        if [ -n "$GAME_WID" ]; then
            xdotool windowfocus --sync "$GAME_WID" 2>/dev/null
            return 0
        fi
        game_running || fail "the game ended before its window appeared"
        sleep 0.1
    done
    fail "no velmora window within 20 s"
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

# Taps one key (xdotool names: Return, Up, Page_Up, F1, a, space, ...).
key() {
    game_running || fail "the game is not running for key $1"
    # One xdotool process: separate keydown and keyup commands hold the key for as long as it
    # takes to start the second process, which on a busy machine outlasts the 0.2 s lockout.
    xdotool keydown "$1" sleep 0.12 keyup "$1"
    sleep 0.3
}

keys() {
    local k
    for k in "$@"; do key "$k"; done
}

# Saves the whole screen to FILE (relative names go to the artifacts directory).
screenshot() {
    local file="$1"
    [[ "$file" = /* ]] || file="$ARTIFACTS/$file"
    import -display "$DISPLAY" -window root "$file" || fail "screenshot $file failed"
    LAST_SHOT="$file"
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

# Waits up to SECONDS (default 20) until at least MIN pixels inside the rectangle WxH+X+Y of the
# screen are lit: the way to know that a screen has been drawn before pressing its keys (a key
# pressed and released before the screen reads the keyboard is lost).
wait_lit() {
    local geometry="$1" min="${2:-1}" limit="${3:-20}" start=$SECONDS
    while [ $((SECONDS - start)) -lt "$limit" ]; do
        screenshot wait.png
        [ "$(lit_pixels "$geometry")" -ge "$min" ] && return 0
        game_running || fail "the game ended while waiting for $geometry to light up"
        sleep 0.2
    done
    fail "nothing drawn in $geometry within $limit s"
}

# The start screen has drawn its lines (the loading and armed screens have at most four).
wait_start_screen() { wait_lit 400x60+45+225 300; }

# The armed screen shows its third line, "All systems armed." (the loading screen has one line).
wait_armed_screen() { wait_lit 300x16+45+90 50; }

stop_game_sigterm() { kill -TERM "$GAME_PID" 2>/dev/null || fail "cannot signal the game"; }

# Waits up to SECONDS (default 20) for the game to end; sets and returns EXIT_STATUS.
wait_exit() {
    local limit="${1:-20}" i
    for i in $(seq $((limit * 10))); do
        game_running || break
        sleep 0.1
    done
    game_running && fail "the game did not end within $limit s"
    wait "$GAME_PID"
    EXIT_STATUS=$?
    GAME_PID=""
    return "$EXIT_STATUS"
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

# Waits up to about 30 tries for a text screen: "start" fills rows far down the text column,
# "armed" shows four lines at the top and nothing below them (the loading screen has one line).
wait_screen() {
    local i top lower
    for i in $(seq 30); do
        screenshot "$1-screen.png"
        top="$(lit_pixels 600x45+40+68)"
        lower="$(lit_pixels 600x100+40+200)"
        case "$1" in
            start) [ "$lower" -gt 200 ] && return 0 ;;
            armed) [ "$top" -gt 200 ] && [ "$lower" -eq 0 ] && return 0 ;;
        esac
        game_running || fail "the game ended while waiting for the $1 screen"
        sleep 0.3
    done
    fail "the $1 screen did not appear"
}
