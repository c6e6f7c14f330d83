# The command line of the real program: --help and -h print the usage on standard output and exit
# 0; --version prints "velmora VERSION"; an unknown option or a refused value prints one line
# "velmora: ..." and the usage line on standard error and exits 2, as does a window larger than the
# desktop (1920x1080) or a scale that leaves less than 800x600 to draw on. None of them opens a
# window or writes to the data directory. The manual page and the README list every option of the
# usage.


SOURCE_DIR="$E2E_DIR/../.."

# Runs the program with ARGS; keeps its output in out.txt and err.txt and its status in STATUS.
run() {
    "$VELMORA_BIN" "$@" >"$ARTIFACTS/out.txt" 2>"$ARTIFACTS/err.txt"
    STATUS=$?
}

run --help
[ "$STATUS" -eq 0 ] || fail "--help ended with status $STATUS"
[ -s "$ARTIFACTS/err.txt" ] && fail "--help wrote to standard error: $(cat "$ARTIFACTS/err.txt")"
cp "$ARTIFACTS/out.txt" "$ARTIFACTS/help.txt"
USAGE_LINE="$(head -n1 "$ARTIFACTS/help.txt")"
[[ "$USAGE_LINE" == "usage: velmora "* ]] || fail "--help does not start with the usage line: $USAGE_LINE"
# The options of the help: those that start its indented lines. Each of the usage line's has one.
mapfile -t OPTIONS < <(grep -E '^ +-' "$ARTIFACTS/help.txt" | sed -E 's/^ +((-[a-z], )?-[-a-z]+).*/\1/' |
    tr ',' '\n' | tr -d ' ' | sort -u)
[ "${#OPTIONS[@]}" -eq 8 ] || fail "the help lists ${#OPTIONS[@]} options, expected 8: ${OPTIONS[*]}"
for option in $(grep -oE -- '-(-[a-z][a-z-]*|[a-z])\b' <<<"$USAGE_LINE"); do
    printf '%s\n' "${OPTIONS[@]}" | grep -qxF -- "$option" || fail "the help has no line for $option"
done
run -h
[ "$STATUS" -eq 0 ] && cmp -s "$ARTIFACTS/out.txt" "$ARTIFACTS/help.txt" || fail "-h is not --help"

run --version
[ "$STATUS" -eq 0 ] || fail "--version ended with status $STATUS"
assert_content "$ARTIFACTS/out.txt" "velmora 0.1.41
"

# Refused: the reason, the usage line and a hint, all on standard error, and status 2.
refused() {
    local reason="$1"
    shift
    run "$@"
    [ "$STATUS" -eq 2 ] || fail "'$*' ended with status $STATUS, expected 2"
    [ -s "$ARTIFACTS/out.txt" ] && fail "'$*' wrote to standard output: $(cat "$ARTIFACTS/out.txt")"
    assert_content "$ARTIFACTS/err.txt" "velmora: $reason
$USAGE_LINE
Try 'velmora --help' for more information.
"
}
refused "unknown option '--bogus'" --bogus
refused "unknown option '-x'" -dx
refused "option '--help' takes no value" --help=1
refused "--window wants WIDTHxHEIGHT in whole pixels, such as 1280x720, not '1280'" --window 1280
refused "--window 640x480 is smaller than 800x600" --window=640x480
refused "option '--window' wants a value" --window
refused "--scale wants 1, 2 or 3, not '4'" --scale 4
refused "--replay and --check-replay cannot be given together" --replay a --check-replay b
# Known only once the display is up.
refused "--window 2000x1000 is larger than the desktop (1920x1080)" --window 2000x1000
refused "--scale 2 leaves 960x540 of the desktop's 1920x1080 to draw on, less than 800x600" --scale 2
[ -e "$DATA_DIR" ] && fail "a refused command line made the data directory"
[ -z "$(find_window)" ] || fail "a refused command line left a window"

# The manual page and the README name every option of the usage line.
for option in "${OPTIONS[@]}"; do
    # An item of the OPTIONS section (".TP" and then the option), its escapes removed.
    sed -n '/^\.SH OPTIONS/,/^\.SH /p' "$SOURCE_DIR/data/velmora.6" | sed 's/\\//g' |
        grep -A1 '^\.TP' | tr -d '"' | grep -qE -- "^\.B[IR]? (.* )?$option\b" || fail "the manual page does not list $option"
    grep -qF -- "\`$option" "$SOURCE_DIR/README.md" || fail "the README does not list $option"
done
true
