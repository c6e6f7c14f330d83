# F10 switches path definition on ("Path def" box lit); holding the left mouse button on the map
# then adds a waypoint where the pointer is, once per position: a drag over three points adds
# three waypoints, announced as "Added waypoint at ..., total N waypoints". Delete clears the
# path; the path drawn after that is saved in scene.json at the end, as world metres (screen
# (x, y) is world ((x - 1280) / 5 + 1.43, (540 - y) / 5 + 2.5) at zoom 5).


path_def_on() { pixels_match <<<"100 436 0,128,0 the Path def switch box"; }

# Holds the left button while the pointer visits the screen points "X,Y" in turn, a second at each.
drag() {
    local args=() point first=1
    for point in "$@"; do
        args+=(mousemove "${point%,*}" "${point#*,}")
        [ "$first" = 1 ] && args+=(mousedown 1) && first=0
        args+=(sleep 1)
    done
    xdotool "${args[@]}" mouseup 1
}

# Waits for the output line announcing waypoint number N of the path.
wait_waypoint() { wait_text "$GAME_OUT" "total $1 waypoints" 10; }

begin_battle
key_until F10 path_def_on

drag 1500,300 1600,350 1650,500
wait_waypoint 3
sleep 1
[ "$(count_lines "$GAME_OUT" '^Added waypoint at .*, total [0-9]+ waypoints$')" -eq 3 ] ||
    fail "a drag over three points did not add exactly three waypoints"
# The announced points are the three pointer positions in world metres (shown with few digits).
sed -n 's/^Added waypoint at \[\(.*\), \(.*\)\], total [0-9]* waypoints$/\1 \2/p' "$GAME_OUT" |
    paste - <(printf '%s\n' "45.43 50.5" "65.43 40.5" "75.43 10.5") |
    awk -F'[\t ]' 'NF != 4 || ($1 - $3) ^ 2 + ($2 - $4) ^ 2 > 0.01 ^ 2 { bad = 1 } END { exit bad }' ||
    fail "the waypoints are not at the pointer's positions: $(grep 'Added waypoint' "$GAME_OUT" | tr '\n' ';')"

key_until_out Delete '^Waypoints cleared$' 0
drag 1400,700 1300,800
wait_text "$GAME_OUT" "total 2 waypoints"
sleep 1
[ "$(count_lines "$GAME_OUT" '^Added waypoint at .*, total 1 waypoints$')" -eq 2 ] ||
    fail "after Delete the next waypoint is not the first of a new path"
quit_normally

# scene.json holds the second path only: (1400, 700) and (1300, 800) on the screen.
assert_contains "$DATA_DIR/scene.json" '"waypoints": ['
sed -n '/"waypoints"/,/\]$/p' "$DATA_DIR/scene.json" | grep -oE -- '-?[0-9]+(\.[0-9]+)?([eE][-+]?[0-9]+)?' |
    paste - - >"$ARTIFACTS/waypoints.txt"
printf '%s\n' "25.43 -29.5" "5.43 -49.5" | paste "$ARTIFACTS/waypoints.txt" - |
    awk -F'[\t ]' 'NF != 4 { bad = 1 } { d = ($1 - $3) ^ 2 + ($2 - $4) ^ 2; if (d > 1e-6) bad = 1 } END { exit bad }' ||
    fail "scene.json holds waypoints $(tr '\n' ';' <"$ARTIFACTS/waypoints.txt"), expected 25.43 -29.5; 5.43 -49.5"
[ "$(wc -l <"$ARTIFACTS/waypoints.txt")" -eq 2 ] ||
    fail "scene.json does not hold two waypoints: $(cat "$DATA_DIR/scene.json")"
