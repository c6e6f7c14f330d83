# The drone gallery (G) opens at (30, 30) on the first class, Peon, with read-only values (ten
# rows). C clones it into a player-made class: its file appears at once in drones/ with the spawn
# key a (97) and Peon's values, and the gallery shows the clone with its setters (eleven rows).
# A raises the clone's warhead by 1000; the file gets the new value when the program ends.


WARHEAD_ROW=300x16+30+154   # row 7 of the gallery: "Warhead strength" of a player-made class

clone_files() {
    shopt -s nullglob
    local files=("$DATA_DIR"/drones/*.json)
    shopt -u nullglob
    printf '%s\n' "${files[@]}"
}

begin_battle
[ -z "$(clone_files)" ] || fail "player-made classes before any clone: $(clone_files)"
# The map shows through the gallery: zoomed out, the whole battlefield stands right of it, and a row
# of the gallery changes only when the gallery changes it.
zoom_out_fully 1280 833

key_until g submenu_shown 176
screenshot gallery-peon.png
# The gallery's frame and title strip at (30, 30).
assert_pixels <<<"30 30 ~$FRAME_RGB top-left corner of the gallery at (30, 30)"

# C clones Peon; its file is written at once. (Pressed again only when no file came within 10 s:
# the file is synced to the disk, slow on a busy machine.)
for try in 1 2 3; do
    key c
    for i in $(seq 50); do
        [ -n "$(clone_files)" ] && break 2
        sleep 0.2
    done
done
[ "$(clone_files | wc -l)" -eq 1 ] || fail "expected one class file after C, found: $(clone_files)"
file="$(clone_files)"
name="$(basename "$file" .json)"
wait_until 10 submenu_shown 192 || fail "the gallery does not show the clone's eleven rows"
expected() {
    printf '{\n    "chassis_class": "SimpleChassis",\n    "class_name": "%s",\n    "detect_distance": 20,\n' "$name"
    printf '    "detonation_damage": %s,\n    "max_damage": 1000,\n    "spawn_key": 97,\n' "$1"
    printf '    "strategy_after_spawn": "RoamAndDestroy"\n}'
}
assert_content "$file" "$(expected 50000)"

# A raises the warhead strength of the clone shown: its row changes.
screenshot gallery-clone.png
save_region "$WARHEAD_ROW" "$HOME/warhead-before.png"
key_until a region_differs "$WARHEAD_ROW" "$HOME/warhead-before.png"
screenshot gallery-warhead.png
assert_content "$file" "$(expected 50000)"   # nothing is written on an edit

key_until Escape main_menu_screen_shown
quit_normally
[ "$(clone_files | wc -l)" -eq 1 ] || fail "class files after the end: $(clone_files)"
assert_content "$file" "$(expected 51000)"
