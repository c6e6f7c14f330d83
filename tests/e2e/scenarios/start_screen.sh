# Up twice on the start screen, then Return, starts a battle against 3 enemy bases: the first
# spawns add 3 own drones (one swarm) and one drone from each of the 3 enemy bases. Quitting
# through the quit menu shows the end screen; Return closes it, status 0, and scene.json keeps the
# chosen count for the next run. The ordinary edition has made its installation identifier.

start_game
wait_window
wait_screen start
key_changes_text Up
key_changes_text Up
enter_armed_screen  # start screen: proceed with 3 enemy bases
enter_main_menu  # armed screen: take command
screenshot battle.png

key_until q submenu_shown 64   # quit confirmation
end_battle
screenshot end-screen.png
close_end_screen

assert_contains "$DATA_DIR/scene.json" '"enemy_bases_count": 3'
assert_contains "$DATA_DIR/scene.json" '"home_bases_count": 1'

shopt -s nullglob
logs=("$DATA_DIR"/logs/*.log)
[ "${#logs[@]}" -eq 1 ] || fail "expected one log file, found ${#logs[@]}"
# The first spawns, all in the battle's first frame: Sprinters 1 to 3, then one drone from each of
# the 3 enemy bases, numbered 4 to 6. A later launch can only be an enemy base's next one, 40 s on
# (a slow run may last that long), not a fourth base's first.
grep -E ';INFO:Added drone [A-Za-z]+ #[0-9]+ to scene BattlefieldScene$' "${logs[0]}" >"$ARTIFACTS/launches.txt"
awk '{ split($2, t, /[:,]/); s = t[1] * 3600 + t[2] * 60 + t[3] + t[4] / 1000
       if (NR == 1) first = s
       if (s < first) s += 86400
       match($0, /Added drone [A-Za-z]+ #[0-9]+/); split(substr($0, RSTART + 12, RLENGTH - 12), d, " #")
       if (NR <= 6 && (d[2] != NR || s - first > 2)) bad = "launch " NR " is " d[1] " #" d[2] ", " s - first " s after the first"
       else if (NR <= 3 && d[1] != "Sprinter") bad = "launch " NR " is a " d[1] ", not a Sprinter"
       else if (NR > 3 && NR <= 6 && d[1] !~ /^(Viper|Piggy|Tango)$/) bad = "launch " NR " is a " d[1] ", not an enemy drone"
       else if (NR > 6 && s - first < 30) bad = "launch " NR " (" d[1] " #" d[2] ") came " s - first " s after the first" }
     END { if (NR < 6) bad = "the log has " NR " launches"; if (bad) { print bad; exit 1 } }' \
    "$ARTIFACTS/launches.txt" >"$HOME/bad" || fail "the first spawns are not 3 Sprinters and 3 enemy drones: $(cat "$HOME/bad")"
grep -q 'INFO:Quitting' "${logs[0]}" || fail "the log has no Quitting record"

id="$(cat "$DATA_DIR/uniqid.txt")"
[[ "$id" =~ ^[0-9]{28}$ ]] || fail "uniqid.txt is not 28 digits: ${id:0:100}"
