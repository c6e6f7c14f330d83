#!/usr/bin/env bash
# The README's picture program: it writes the three pictures as 1920x1080 PNG files, and a second
# run writes the same bytes (seeded scenes, the shipped font, nothing of the machine or the time).
#   screenshots_test.sh PATH/TO/velmora_screenshots
set -uo pipefail

program="$1"
work="$(mktemp -d "${TMPDIR:-/tmp}/velmora-screenshots.XXXXXX")"
trap 'rm -rf "$work"' EXIT

for run in first second; do
    "$program" "$work/$run" >"$work/$run.log" 2>&1 || { cat "$work/$run.log" >&2; echo "FAIL: $run run" >&2; exit 1; }
done

status=0
expected="battle.png gallery.png start_screen.png"
written="$(cd "$work/first" && ls | tr '\n' ' ' | sed 's/ $//')"
[ "$written" = "$expected" ] || { echo "FAIL: wrote '$written', not '$expected'" >&2; status=1; }
for name in $expected; do
    file="$work/first/$name"
    [ -f "$file" ] || continue
    # A PNG: its signature, then the width and the height at bytes 16 to 23.
    signature="$(od -An -tx1 -N8 "$file" | tr -d ' \n')"
    size="$(od -An -tu1 -j16 -N8 "$file" | awk '{ printf "%dx%d", $1*16777216 + $2*65536 + $3*256 + $4, $5*16777216 + $6*65536 + $7*256 + $8 }')"
    [ "$signature" = 89504e470d0a1a0a ] || { echo "FAIL: $name is no PNG" >&2; status=1; }
    [ "$size" = 1920x1080 ] || { echo "FAIL: $name is $size, not 1920x1080" >&2; status=1; }
    cmp -s "$file" "$work/second/$name" || { echo "FAIL: $name differs between two runs" >&2; status=1; }
done
[ "$status" -eq 0 ] && echo "PASS: three pictures of 1920x1080, the same in two runs"
exit "$status"
