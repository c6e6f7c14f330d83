# Q opens the quit confirmation "Quit program?" (three rows, 64 pixels high) at (30, 30); Escape
# returns to the main menu and the battle goes on. Q then Return ends the battle: the end screen
# shows its twelve lines at x 50 from y 50, 20 pixels apart ("[ABORT] signal received." first,
# the record line in lightblue, the closing line in lightgreen, empty lines 7 and 9), Return ends
# the program with status 0 and the log records "Quitting".


quit_menu_shown() {
    { group_frame_pixels 30 30 300 64; main_menu_gone_pixels
      echo "50 44 ~220,220,220 the key cap of Back"; echo "50 60 ~220,220,220 the key cap of Quit"
      echo "50 76 ~220,220,220 the key cap of Suspend"
      echo "180 94 !$FRAME_RGB below the quit submenu (height 64)"; } | pixels_match
}

# Prints, for the 12 text lines of the end screen (each 20 pixels high from y 50, x 0 to 700; the
# glyphs of a line fill its rows 5 to 20, so the bands start 2 pixels lower),
# the number of pixels of the colour RGB in each line.
line_profile() {
    convert "$LAST_SHOT" -crop 700x240+0+52 +repage -fill black +opaque "rgb($1)" -fill white -opaque "rgb($1)" \
        -colorspace gray -scale '1x12!' txt:- | awk -F'[,: ()]+' 'NR > 1 { printf "%d ", $3 / 255 * 700 * 20 + 0.5 }'
}

begin_battle
key_until q quit_menu_shown
screenshot quit-submenu.png
key_until Escape main_menu_screen_shown
sleep 1
game_running || fail "Escape in the quit submenu ended the game"
screenshot after-escape.png
main_menu_screen_shown || fail "the main menu is not back after Escape: $(cat "$MISMATCH")"

key_until q quit_menu_shown
end_battle
screenshot end-screen.png
# Text only in the column from x 50 and in the twelve lines from y 50.
[ "$(lit_pixels 49x300+0+40)" -eq 0 ] || fail "end screen text left of x 50"
[ "$(lit_pixels 1920x770+0+300)" -eq 0 ] || fail "end screen text below the twelfth line"
[ "$(lit_pixels 1920x10+0+40)" -eq 0 ] || fail "end screen text above y 50"
read -r -a white <<<"$(line_profile 255,255,255)"
read -r -a blue <<<"$(line_profile 173,216,230)"
read -r -a green <<<"$(line_profile 144,238,144)"
for i in 0 1 2 3 4 5 10 11; do
    [ "${white[$i]}" -gt 10 ] || fail "end screen line $((i + 1)) is not white text: ${white[*]}"
done
[ "${blue[7]}" -gt 10 ] || fail "the record line (8) is not lightblue: ${blue[*]}"
[ "${green[9]}" -gt 10 ] || fail "the closing line (10) is not lightgreen: ${green[*]}"
for i in 6 8; do
    [ "$(lit_pixels 700x18+0+$((54 + 20 * i)))" -eq 0 ] || fail "end screen line $((i + 1)) is not empty"
done
close_end_screen
grep -q 'INFO:Quitting' "$(log_file)" || fail "the log has no Quitting record"
