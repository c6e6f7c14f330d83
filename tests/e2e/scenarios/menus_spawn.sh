# e2e-limit: 400
# P opens the spawn submenu at (30, 30) (nine rows for the six classes that come with the game);
# Up raises the swarm size up to 10 and no further; a class's digit launches a swarm of that size
# from the home base and closes the submenu. Every launch is paid from the budget: swarms of ten
# Falcons (price 5633) are asked for until one comes out short, and the budget, followed line by
# line through the output (500000 at the start, less the price of each own drone launched, plus the
# points of every detonation, "... was damaged by N"), paid for every Falcon launched and no longer
# paid for one when the swarm came out short. The income of one a base every 40 frames (at most
# 25 frames a second) is the only part not on the output, and is allowed for.
# Falcons look for the enemy base and stop there: they never attack it, so the battle cannot be won
# (and end) while the swarms are launched, however near the enemy base happens to be.


spawn_menu_shown() { submenu_shown 160; }
count_launched() { count_lines "$GAME_OUT" "^$1 #[0-9]+ strategy set to $2\$"; }
falcons_launched() { count_launched Falcon FindEnemyBase; }

# Asks for a swarm (P, 4) and leaves the number of Falcons it launched in LAUNCHED. The keys are
# tapped once and the output looked at; only when no Falcon comes is each key checked on the
# screen, since a lost key and a budget that pays for none look alike on the output. (A swarm is
# launched in one frame; its lines are all out a moment later.)
ask_swarm() {
    local before after
    before="$(falcons_launched)"
    key p
    key 4
    for _ in $(seq 25); do
        after="$(falcons_launched)"
        [ "$after" -gt "$before" ] && break
        sleep 0.2
    done
    if [ "$after" -eq "$before" ]; then
        screenshot asked.png
        spawn_menu_shown || key_until p spawn_menu_shown
        key_until 4 main_menu_screen_shown
    fi
    sleep 1
    LAUNCHED=$(($(falcons_launched) - before))
}

started=$SECONDS
begin_battle
wait_text "$GAME_OUT" "Sprinter #3 strategy set to DestroyClosestEnemy"

# Swarm size 3 -> 10: nine presses of Up, the last ones refused at 10 (so one lost tap does no
# harm), then 4 launches ten Falcons.
key_until p spawn_menu_shown
keys Up Up Up Up Up Up Up Up Up
key_until_out 4 '^Falcon #[0-9]+ strategy set to FindEnemyBase$' 0
sleep 1
falcons="$(falcons_launched)"
[ "$falcons" -eq 10 ] || fail "a swarm of size 10 launched $falcons Falcons"

# Swarms of ten until one comes out short: the budget pays for about 76 more after the launches so
# far, more when detonations have earned points. A launch closes the submenu, whether or not the
# budget paid for any drone.
swarms=0
short=""
while [ "$swarms" -lt 12 ]; do
    ask_swarm
    swarms=$((swarms + 1))
    [ "$LAUNCHED" -le 10 ] || fail "swarm $swarms of size 10 launched $LAUNCHED Falcons"
    if [ "$LAUNCHED" -lt 10 ]; then
        short="$LAUNCHED"
        break
    fi
done
[ -n "$short" ] || fail "all $((10 * swarms)) Falcons asked for were launched: the budget was not charged"
income_limit=$(((SECONDS - started + 1) * 25 / 40 + 1))
quit_normally
falcons="$(falcons_launched)"

# The budget followed through the output: never below a Falcon's price before a launch (give or
# take the income, which only adds), and below it after the last one, when the short swarm was
# refused the rest (nothing but income and points came in between).
bases="$(sed -n 's/.*"enemy_bases_count": *\([0-9]*\).*/\1/p' "$DATA_DIR/scene.json")"
[ -n "$bases" ] || fail "scene.json holds no enemy_bases_count"
awk -v slack="$((income_limit * bases))" -v falcons="$falcons" '
    BEGIN { budget = 500000 }
    /^Sprinter #[0-9]+ strategy set to DestroyClosestEnemy$/ { budget -= 3833 }
    /^Falcon #[0-9]+ strategy set to FindEnemyBase$/ {
        if (budget + slack < 5633) { printf "Falcon %d of %d was launched with a budget of %d", ++n, falcons, budget; bad = 1; exit }
        budget -= 5633; if (++n == falcons) after_last = budget }
    /^Dron .* was damaged by [0-9]+$/ { budget += $NF }
    END { if (bad) exit 1
          if (n != falcons) { printf "%d Falcons on the output, not %d", n, falcons; exit 1 }
          if (after_last >= 5633) { printf "a swarm came out short with a budget of %d after the last Falcon", after_last; exit 1 } }' \
    "$GAME_OUT" >"$HOME/bad" || fail "the budget does not follow the launches: $(cat "$HOME/bad")"
echo "$falcons Falcons, $swarms swarms after the first, the last one $short" >"$ARTIFACTS/falcons.txt"

# Drone numbers follow the launches: Sprinters 1 to 3 and the enemy's first drone, then the swarm
# of ten Falcons with ten numbers in a row (an enemy base may launch another drone before it, every
# 40 s).
log="$(log_file)"
grep -oE 'Added drone (Sprinter|Falcon) #[0-9]+ to scene BattlefieldScene' "$log" | head -n 13 |
    awk '{ sub(/#/, "", $4); print $3, $4 }' >"$HOME/launches"
awk 'NR <= 3 && ($1 != "Sprinter" || $2 != NR) { bad = 1 } NR == 4 { first = $2; if (first < 5) bad = 1 }
    NR > 3 && ($1 != "Falcon" || $2 != first + NR - 4) { bad = 1 } END { exit bad || NR != 13 }' "$HOME/launches" ||
    fail "the launches are not Sprinters 1 to 3 and then ten Falcons in a row: $(tr '\n' ' ' <"$HOME/launches")"
[ "$(count_lines "$log" 'Added drone Falcon #[0-9]+ to scene BattlefieldScene')" -eq "$falcons" ] ||
    fail "the log and the output disagree on the number of Falcons"
