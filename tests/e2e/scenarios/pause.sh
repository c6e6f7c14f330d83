# F9 pauses the battle from the main menu: the map shows the yellow banner "PAUSED - press PAUSE or
# F9 to go on" (its box's top at y 60, centred on the map centre at x 1280) and stands still, pixel
# for pixel, for three seconds, the Stats group's time and frame count with it, also while the help
# submenu (which names the pause keys in a sixth row) is open. The Pause key lets the battle go on:
# the banner goes and the drones move again.
# Quitting while paused (Q, Return) shows the end screen and saves the settings as usual, and the
# game's replay, which ends paused, checks out.


PAUSED_TEXT="PAUSED - press PAUSE or F9 to go on"
YELLOW_RGB="255,255,0"
# The map: the right two thirds of the screen, above the status bar, whose 15 lines of up to 20
# pixels rise from y 1052 and may reach into the map panel. The frame-time graph and the Stats
# group are in the left third.
MAP_REGION=1280x770+640+0
# The Stats group: the frame count, the time on the battlefield and the frame rate stand with the
# battle.
STATS_REGION=85x176+225+0

pause_banner_shown() { map_banner_shown "$YELLOW_RGB" 60 "${#PAUSED_TEXT}"; }
# No banner box where the pause banner was: the yellow in its place is at most a drone's label.
pause_banner_gone() { [ "$(colour_count 460x40+1050+58 "$YELLOW_RGB")" -lt 100 ]; }
help_shown() { submenu_shown 96; }
quit_menu_shown() { submenu_shown 64; }

# Fails unless the map stays as saved in FILE on screenshots over SECONDS seconds (the first at
# once, at least three, half a second apart; on a busy machine a screenshot alone can take a
# second): map_stands_still FILE SECONDS WHAT. With a fourth argument STATS_FILE, the Stats group
# stays as saved there too.
map_stands_still() {
    local start=$SECONDS n=0
    while :; do
        screenshot "still-$3-$n.png"
        region_differs "$MAP_REGION" "$1" && fail "the map moved while paused ($3, after $((SECONDS - start)) s)"
        [ -n "${4:-}" ] && region_differs "$STATS_REGION" "$4" &&
            fail "the Stats group changed while paused ($3, after $((SECONDS - start)) s)"
        n=$((n + 1))
        [ $((SECONDS - start)) -ge "$2" ] && [ "$n" -ge 3 ] && break
        sleep 0.5
    done
}

begin_battle
wait_text "$GAME_OUT" "Sprinter #3 strategy set to DestroyClosestEnemy"
# The drones are moving, so a still map can only come from the pause.
screenshot moving.png
save_region "$MAP_REGION" "$HOME/moving.png"
wait_until 10 region_differs "$MAP_REGION" "$HOME/moving.png" || fail "the map does not change before the pause"

key_until F9 pause_banner_shown
screenshot paused.png
save_region "$MAP_REGION" "$HOME/paused.png"
save_region "$STATS_REGION" "$HOME/stats-paused.png"
map_stands_still "$HOME/paused.png" 3 main-menu "$HOME/stats-paused.png"
main_menu_screen_shown || fail "the main menu is not shown while paused: $(cat "$MISMATCH")"

# The help submenu opens while paused, names the pause keys in its last row, and the battle stays
# paused under it.
key_until h help_shown
screenshot help.png
[ "$(lit_pixels 290x14+34+111)" -gt 50 ] || fail "the help submenu's sixth row (the pause keys) is empty"
pause_banner_shown || fail "the banner is gone with the help submenu open: $(cat "$MISMATCH")"
map_stands_still "$HOME/paused.png" 3 help
key_until Escape main_menu_screen_shown
pause_banner_shown || fail "the banner is gone after closing the help submenu: $(cat "$MISMATCH")"

# The Pause key: the banner goes and the drones move on.
key_until Pause pause_banner_gone
screenshot resumed.png
save_region "$MAP_REGION" "$HOME/resumed.png"
save_region "$STATS_REGION" "$HOME/stats-resumed.png"
wait_until 3 region_differs "$MAP_REGION" "$HOME/resumed.png" || fail "the map stands still after the Pause key"
screenshot moving-again.png
region_differs "$STATS_REGION" "$HOME/stats-resumed.png" || fail "the Stats group stands still after the Pause key"
main_menu_screen_shown || fail "the main menu is not shown after the pause: $(cat "$MISMATCH")"

# Paused again, then quit: the end screen comes, and everything is saved after it.
key_until F9 pause_banner_shown
key_until q quit_menu_shown
pause_banner_shown || fail "the banner is gone with the quit submenu open: $(cat "$MISMATCH")"
touch "$HOME/before-quit"
sleep 0.1
key_until Return end_screen_shown
screenshot end-screen.png
close_end_screen

for f in game.json scene.json map.json; do
    assert_file "$DATA_DIR/$f"
    [ "$DATA_DIR/$f" -nt "$HOME/before-quit" ] || fail "$f was not saved at the end of the game"
done
for k in grid_visible highest_score pixels_per_meter; do assert_contains "$DATA_DIR/game.json" "\"$k\""; done
log="$(log_file)"
grep -q 'INFO:Quitting' "$log" || fail "the log has no Quitting record"
# Each key acted once: paused twice, gone on once.
[ "$(count_lines "$log" 'INFO:Battle paused$')" -eq 2 ] || fail "the log does not record two pauses"
[ "$(count_lines "$log" 'INFO:Battle goes on$')" -eq 1 ] || fail "the log does not record one resumption"

# The replay of a game that ended paused checks out.
shopt -s nullglob
replays=("$DATA_DIR"/replays/*.replay)
shopt -u nullglob
[ "${#replays[@]}" -eq 1 ] || fail "expected one replay, found ${#replays[@]}"
"$VELMORA_BIN" --check-replay "${replays[0]}" >"$ARTIFACTS/check.txt" 2>&1 ||
    fail "--check-replay of the paused game failed: $(cat "$ARTIFACTS/check.txt")"
grep -qE '^replay ok: [0-9]+ frames, quit, [0-9]+ frames per second$' "$ARTIFACTS/check.txt" ||
    fail "--check-replay printed: $(cat "$ARTIFACTS/check.txt")"
