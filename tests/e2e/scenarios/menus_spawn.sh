# P opens the spawn submenu at (30, 30) (nine rows for the six classes that come with the game);
# Up raises the swarm size up to 10 and no further; a class's digit launches a swarm of that size
# from the home base and closes the submenu. Every launch is paid from the budget: of 60 Bobbies
# (price 8333) asked for after the first swarms, only as many are launched as the budget of about
# 450000 pays for.


spawn_menu_shown() { submenu_shown 160; }
count_launched() { count_lines "$GAME_OUT" "^$1 #[0-9]+ strategy set to $2\$"; }

begin_battle
wait_text "$GAME_OUT" "Sprinter #3 strategy set to DestroyClosestEnemy"

# Swarm size 3 -> 10: nine presses of Up, the last ones refused at 10 (so one lost tap does no
# harm), then 2 launches ten Sprinters.
key_until p spawn_menu_shown
keys Up Up Up Up Up Up Up Up Up
key_until_out 2 '^Sprinter #[0-9]+ strategy set to DestroyClosestEnemy$' 3
sleep 1
sprinters="$(count_launched Sprinter DestroyClosestEnemy)"
[ "$sprinters" -eq 13 ] || fail "a swarm of size 10 launched $((sprinters - 3)) Sprinters"

# Six swarms of ten Bobbies: the budget after the launches so far (500000 - 13 * 3833, plus a little
# income and the points of any detonation) pays for 54 and some more, not for 60. A launch closes
# the submenu, whether or not the budget paid for any drone.
for _ in 1 2 3 4 5 6; do
    key_until p spawn_menu_shown
    key_until 3 main_menu_screen_shown
done
sleep 1
bobbies="$(count_launched Bobby DestroyEnemyBase)"
[ "$bobbies" -ge 54 ] || fail "only $bobbies Bobbies were launched; the budget pays for 54"
[ "$bobbies" -lt 60 ] || fail "all $bobbies Bobbies were launched: the budget was not charged"
quit_normally

# Drone numbers follow the launches: Sprinters 1 to 3, the enemy's drone 4, then the new swarms.
log="$(log_file)"
for n in 5 14; do
    grep -q "Added drone Sprinter #$n to scene BattlefieldScene" "$log" || fail "no Sprinter #$n in the log"
done
[ "$(count_lines "$log" 'Added drone Bobby #[0-9]+ to scene BattlefieldScene')" -eq "$bobbies" ] ||
    fail "the log and the output disagree on the number of Bobbies"
