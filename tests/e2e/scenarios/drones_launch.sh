# The first spawns of a battle against 2 enemy bases: the home base launches a swarm of three
# Sprinters, numbered 1 to 3, each announcing its strategy DestroyClosestEnemy, and each enemy base
# launches one drone (Viper, Piggy or Tango, each with its class's strategy), numbered on from 4.
# Every launch is logged as "Added drone ... to scene BattlefieldScene". A few seconds later the
# own drones are drawn as blue dots away from the home base.


some_own_dot_away() { [ -n "$(own_dots_away)" ]; }

start_game
wait_window
wait_screen start
# Up on the start screen: 2 enemy bases; the screen's lines change with the count.
screenshot start-screen.png
save_region 1000x700+0+0 "$HOME/start-lines.png"
key_until Up region_differs 1000x700+0+0 "$HOME/start-lines.png"
enter_armed_screen
enter_main_menu

log="$(log_file)"
for n in 1 2 3; do
    wait_text "$log" "Added drone Sprinter #$n to scene BattlefieldScene"
    wait_text "$GAME_OUT" "Sprinter #$n strategy set to DestroyClosestEnemy"
done
grep -q "Spawning some drones" "$GAME_OUT" || fail "no 'Spawning some drones' on the output"

wait_until 20 some_own_dot_away || fail "no own drone is drawn away from the home base"
screenshot drones-away.png
own_dots_away >"$ARTIFACTS/own-dots.txt"
quit_normally

# The enemy launches follow the own swarm, one per enemy base, numbered on.
bases="$(sed -n 's/.*"enemy_bases_count": *\([0-9]*\).*/\1/p' "$DATA_DIR/scene.json")"
[ "$bases" = 2 ] || fail "scene.json keeps $bases enemy bases, expected 2 (was Up lost?)"
grep -o 'Added drone [A-Za-z]* #[0-9]* to scene BattlefieldScene' "$log" | head -n 5 >"$ARTIFACTS/first-launches.txt"
expected="$(for n in 1 2 3; do echo "Added drone Sprinter #$n to scene BattlefieldScene"; done)"
[ "$(head -n 3 "$ARTIFACTS/first-launches.txt")" = "$expected" ] ||
    fail "the first launches are not Sprinters 1 to 3: $(cat "$ARTIFACTS/first-launches.txt")"
for n in 4 5; do
    line="$(sed -n "${n}p" "$ARTIFACTS/first-launches.txt")"
    class="$(sed -n "s/^Added drone \(Viper\|Piggy\|Tango\) #$n to scene BattlefieldScene$/\1/p" <<<"$line")"
    [ -n "$class" ] || fail "launch $n is not an enemy drone numbered $n: '$line'"
    case "$class" in
        Viper) strategy=DestroyClosestEnemy ;;
        Piggy) strategy=DestroyEnemyBase ;;
        Tango) strategy=RoamAndDestroy ;;
    esac
    assert_contains "$GAME_OUT" "$class #$n strategy set to $strategy"
done
# Sprinters 1 to 3 announce their strategy in launch order, after "Spawning some drones".
grep -E '^(Spawning some drones|Sprinter #[123] strategy set to DestroyClosestEnemy)$' "$GAME_OUT" |
    head -n 4 >"$HOME/order"
expected="$(echo "Spawning some drones"
    for n in 1 2 3; do echo "Sprinter #$n strategy set to DestroyClosestEnemy"; done)"
[ "$(cat "$HOME/order")" = "$expected" ] ||
    fail "the first spawns are announced out of order: $(cat "$HOME/order")"
