#!/usr/bin/env bash
# Runs one end-to-end scenario against the real game binary:
#   run_scenario.sh SCENARIO BINARY
# Starts a private Xvfb at 1920x1080 (or at the size of a line "# e2e-screen: WIDTHxHEIGHT" in the
# scenario, or of E2E_SCREEN), gives the game a fresh temporary HOME and the dummy audio
# driver, sources lib.sh and then the scenario. Passes when the scenario returns without calling
# fail. The artifacts of a failed run (screenshots, game output, the data directory) are kept in
# ./e2e-artifacts/NAME of the directory the test runs in (the build tree under ctest); with
# E2E_KEEP=1 they are kept after a passing run too.
# The game sees one monospace font and no other, whatever the machine has installed: the font
# shipped with the game, or with E2E_FONTS=noto or E2E_FONTS=liberation that system font (the run
# is skipped, status 77, when it is not installed). Text lands on the same pixels on every machine.
set -uo pipefail

if [ $# -ne 2 ]; then
    echo "usage: run_scenario.sh SCENARIO BINARY" >&2
    exit 2
fi
# A run gets 300 s (E2E_LIMIT), or the longer time of a line "# e2e-limit: SECONDS" in the
# scenario, less than ctest's limit, so that its own clean-up (the EXIT trap below) stops the game
# and Xvfb instead of ctest killing the script and leaving them behind. (Most take a minute; on a
# machine busy with builds, three or four.)
if [ -z "${E2E_TIME_LIMITED:-}" ]; then
    limit="${E2E_LIMIT:-300}"
    own_limit="$(sed -n 's/^# e2e-limit: *\([0-9][0-9]*\) *$/\1/p' "$1" 2>/dev/null | head -n1)"
    [ -n "$own_limit" ] && [ "$own_limit" -gt "$limit" ] && limit="$own_limit"
    E2E_TIME_LIMITED=1 exec timeout --kill-after=10 "$limit" bash "${BASH_SOURCE[0]}" "$@"
fi
SCENARIO="$(realpath "$1")"
VELMORA_BIN="$(realpath "$2")"
SCENARIO_NAME="$(basename "$SCENARIO" .sh)${E2E_FONTS:+.$E2E_FONTS}"
E2E_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

ARTIFACTS="$PWD/e2e-artifacts/$SCENARIO_NAME"
rm -rf "$ARTIFACTS"
mkdir -p "$ARTIFACTS"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/velmora-e2e-$SCENARIO_NAME.XXXXXX")"
export HOME="$WORK/home"
mkdir -p "$HOME"
export SDL_AUDIODRIVER=dummy

case "${E2E_FONTS:-shipped}" in
    shipped) FONT_FILE="$E2E_DIR/../../data/fonts/DejaVuSansMono.ttf" ;;
    noto) FONT_FILE=/usr/share/fonts/truetype/noto/NotoSansMono-Regular.ttf ;;
    liberation) FONT_FILE=/usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf ;;
    *) echo "FAIL: unknown font set E2E_FONTS=$E2E_FONTS" >&2; exit 1 ;;
esac
if [ ! -f "$FONT_FILE" ]; then
    echo "SKIP: $FONT_FILE is not installed"
    rm -rf "$WORK" "$ARTIFACTS"
    exit 77
fi
# A fontconfig set-up of the run's own: one folder holding one font, a cache of its own, none of
# the system's configuration, so "monospace" can only be that font.
mkdir -p "$WORK/fonts" "$WORK/font-cache"
cp "$FONT_FILE" "$WORK/fonts/"
FONT_FILE="$WORK/fonts/$(basename "$FONT_FILE")"
cat >"$WORK/fonts.conf" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>$WORK/fonts</dir>
  <cachedir>$WORK/font-cache</cachedir>
</fontconfig>
CONF
export FONTCONFIG_FILE="$WORK/fonts.conf"
if [ "$(fc-match -f '%{file}' monospace)" != "$FONT_FILE" ]; then
    echo "FAIL: fontconfig answers 'monospace' with $(fc-match -f '%{file}' monospace), not $FONT_FILE" >&2
    exit 1
fi
unset SDL_VIDEODRIVER
# Web pages the game opens land in a file instead of a browser.
mkdir -p "$WORK/bin"
cat >"$WORK/bin/xdg-open" <<STUB
#!/bin/sh
echo "\$@" >>"$WORK/opened-urls.txt"
STUB
chmod +x "$WORK/bin/xdg-open"
export PATH="$WORK/bin:$PATH"
OPENED_URLS="$WORK/opened-urls.txt"
# The update check must not reach the network: every request goes to a closed local port.
export https_proxy=http://127.0.0.1:9 HTTPS_PROXY=http://127.0.0.1:9 http_proxy=http://127.0.0.1:9
unset no_proxy NO_PROXY

GAME_PID=""
XVFB_PID=""
E2E_PASSED=0

finish() {
    local status=$?
    if [ -n "$GAME_PID" ] && kill -0 "$GAME_PID" 2>/dev/null; then
        kill -KILL "$GAME_PID" 2>/dev/null
        wait "$GAME_PID" 2>/dev/null
    fi
    if [ -n "$XVFB_PID" ]; then
        kill -TERM "$XVFB_PID" 2>/dev/null
        wait "$XVFB_PID" 2>/dev/null
    fi
    if [ "$E2E_PASSED" -eq 1 ] && [ "$status" -eq 0 ]; then
        [ "${E2E_KEEP:-0}" = 1 ] || rm -rf "$ARTIFACTS"
        echo "PASS: $SCENARIO_NAME"
    else
        [ -d "$HOME/.velmora" ] && cp -r "$HOME/.velmora" "$ARTIFACTS/data-dir"
        [ -f "$OPENED_URLS" ] && cp "$OPENED_URLS" "$ARTIFACTS/"
        echo "Artifacts of the failed run: $ARTIFACTS" >&2
        [ "$status" -eq 0 ] && status=1
    fi
    rm -rf "$WORK"
    exit "$status"
}
trap finish EXIT
trap 'exit 1' INT TERM

# Xvfb picks a free display number itself and writes it to fd 3; -noreset keeps it from resetting
# when its last client leaves (a game connecting during a reset falls back to no window at all).
SCREEN="${E2E_SCREEN:-$(sed -n 's/^# e2e-screen: *\([0-9]*x[0-9]*\) *$/\1/p' "$SCENARIO" | head -n1)}"
SCREEN="${SCREEN:-1920x1080}"
# The X server runs at a raised priority where the system allows it, as the keys sent to the game
# do (lib.sh): on a machine busy with builds, a key-up that the server passes on late makes a tap
# act twice.
XVFB=(Xvfb)
nice -n -10 true 2>/dev/null && XVFB=(nice -n -10 Xvfb)
"${XVFB[@]}" -displayfd 3 -screen 0 "${SCREEN}x24" -nolisten tcp -noreset 3>"$WORK/display" >"$ARTIFACTS/xvfb.log" 2>&1 &
XVFB_PID=$!
for _ in $(seq 100); do
    [ -s "$WORK/display" ] && break
    sleep 0.1
done
if [ ! -s "$WORK/display" ]; then
    echo "FAIL: Xvfb did not start" >&2
    exit 1
fi
export DISPLAY=":$(head -n1 "$WORK/display")"
for _ in $(seq 50); do
    xdpyinfo >/dev/null 2>&1 && break
    sleep 0.1
done

# shellcheck source=lib.sh
source "$E2E_DIR/lib.sh"
# shellcheck disable=SC1090
source "$SCENARIO"
E2E_PASSED=1
