#!/usr/bin/env bash
# Installs the game of a build tree into a temporary prefix with `cmake --install`, checks the
# installed files, moves the whole tree elsewhere (nothing may point back at the build or the first
# prefix), and runs the start-up-and-shut-down scenario under Xvfb on the moved program: it must
# find its sounds and font in ../share/velmora.
#   install_prefix.sh BUILD_DIR
set -uo pipefail

if [ $# -ne 1 ]; then
    echo "usage: install_prefix.sh BUILD_DIR" >&2
    exit 2
fi
build="$(realpath "$1")"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=lib_install.sh
source "$here/lib_install.sh"

work="$(mktemp -d "${TMPDIR:-/tmp}/velmora-install.XXXXXX")"
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/prefix" >"$work/install.log" 2>&1 ||
    { cat "$work/install.log" >&2; echo "FAIL: cmake --install" >&2; exit 1; }
bindir="$(sed -n 's/^CMAKE_INSTALL_BINDIR:[A-Z]*=//p' "$build/CMakeCache.txt")"
check_layout "$work/prefix" "${bindir:-bin}" || exit 1

mv "$work/prefix" "$work/moved"
program="$work/moved/${bindir:-bin}/velmora"

# With no system font, the installed game writes its texts in the font of its data folder. The
# same program on its own, without a data folder, warns and plays on: the warnings the scenario
# below must not see.
out="$(console_of_start "$program")"
if grep -E "No data folder found|No usable monospace font|No font loaded" <<<"$out" >&2; then
    echo "FAIL: the installed game does not find its font" >&2
    exit 1
fi
cp "$program" "$work/lonely-velmora"
out="$(console_of_start "$work/lonely-velmora")"
for warning in "No data folder found" "No usable monospace font"; do
    grep -q "$warning" <<<"$out" || { echo "FAIL: no '$warning' without a data folder: $out" >&2; exit 1; }
done

bash "$here/../run_scenario.sh" "$here/installed_startup.sh" "$program"
