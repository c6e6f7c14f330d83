# The strategy submenu acts on the selected unit. F3 selects a single drone ("Drone switched to
# Sprinter #N", caption "Sprinter #N @ velmora"); Return then R gives it RoamAndDestroy and closes
# the submenu. F2 selects the first swarm (caption "velmora"); Return then D gives each member
# DestroyEnemyBase. W in the strategy submenu puts the "Follow waypoints" dialog (220 x 64) at
# (30, 30); Escape there returns to the main menu, not to the strategy submenu. All of it in a
# paused battle.


begin_battle
wait_text "$GAME_OUT" "Sprinter #3 strategy set to DestroyClosestEnemy"
# The battle is paused first: an enemy drone may come and destroy the drone selected here, or a
# member of the swarm, before its strategy is set.
pause_battle

key_until_out F3 '^Drone switched to Sprinter #[0-9]+$' 0
drone="$(sed -n 's/^Drone switched to \(Sprinter #[0-9]*\)$/\1/p' "$GAME_OUT" | tail -n 1)"
wait_caption "$drone @ velmora"
key_until Return submenu_shown 160
key_until_out r "^$drone strategy set to RoamAndDestroy\$" 0
wait_until 5 main_menu_screen_shown || fail "the strategy submenu stays open after R"

key_until_out F2 '^Swarm switched to Swarm of [0-9]+ Sprinters$' 0
wait_caption "velmora"
members="$(sed -n 's/^Swarm switched to Swarm of \([0-9]*\) Sprinters$/\1/p' "$GAME_OUT" | tail -n 1)"
key_until Return submenu_shown 160
key_until_out d '^Sprinter #[0-9]+ strategy set to DestroyEnemyBase$' 0
wait_until 5 main_menu_screen_shown || fail "the strategy submenu stays open after D"
sleep 0.5
set_to_base="$(count_lines "$GAME_OUT" '^Sprinter #[0-9]+ strategy set to DestroyEnemyBase$')"
[ "$set_to_base" -eq "$members" ] || fail "$set_to_base drones of a swarm of $members got DestroyEnemyBase"

# The waypoints dialog replaces the strategy submenu; Escape closes both.
dialog_shown() { { group_frame_pixels 30 30 220 64; main_menu_gone_pixels
    echo "180 110 !$FRAME_RGB the strategy submenu's outline under the dialog"; } | pixels_match; }
key_until Return submenu_shown 160
key_until w dialog_shown
screenshot waypoints-dialog.png
key_until Escape main_menu_screen_shown
wait_until 2 submenu_shown 160 && fail "Escape in the dialog went back to the strategy submenu"
quit_normally

log="$(log_file)"
grep -q "INFO:Drone switched to $drone\$" "$log" || fail "the drone switch is not logged"
grep -qE "INFO:Swarm switched to Swarm of $members Sprinters\$" "$log" || fail "the swarm switch is not logged"
