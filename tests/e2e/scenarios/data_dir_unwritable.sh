# A file where the data directory belongs: the game still starts, plays a battle and ends with
# status 0. The console shows one warning, that nothing will be saved and why, and the file in the
# way is left as it was. (The unit tests check the status bar's line; other warnings share its
# colour, so a screenshot cannot tell it apart.)

printf 'not a directory' >"$DATA_DIR"
begin_battle
sleep 2
screenshot battle.png
quit_normally

warnings="$(grep -c ';WARNING:' "$GAME_OUT")"
[ "$warnings" -eq 1 ] || fail "expected one warning on the console, found $warnings"
assert_contains "$GAME_OUT" ";game;WARNING:Nothing will be saved: cannot write to $DATA_DIR (Not a directory)"
assert_content "$DATA_DIR" 'not a directory'
