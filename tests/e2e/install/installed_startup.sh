# The start-up-and-shut-down scenario on an installed game. Run by install_prefix.sh and
# install_deb.sh through run_scenario.sh. Besides what that scenario checks, the game must have
# found its data folder: no word of a missing data folder, sound or font on its console output or
# in its log file.

source "$E2E_DIR/scenarios/startup_shutdown.sh"

logs=("$DATA_DIR"/logs/*.log)
assert_file "${logs[0]}"
for f in "$ARTIFACTS/stdout.txt" "$ARTIFACTS/stderr.txt" "${logs[@]}"; do
    [ -f "$f" ] || continue
    if grep -E "No data folder found|Cannot play sound|No usable monospace font" "$f" >&2; then
        fail "$(basename "$f") reports missing game data"
    fi
done
