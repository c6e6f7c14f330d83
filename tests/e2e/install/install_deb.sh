#!/usr/bin/env bash
# Builds the Debian package (scripts/package.sh, a Release build in build/package) unless one is
# given, installs it on this machine with dpkg -i, checks the installed files, runs the
# start-up-and-shut-down scenario under Xvfb on the program the package installed, and removes the
# package again. Skipped (status 77) when not root, or when a velmora package is installed already
# (it is not replaced; remove it with `dpkg -r velmora` to run this test).
#   install_deb.sh [PACKAGE.deb]
set -uo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../../.." && pwd)"
# shellcheck source=lib_install.sh
source "$here/lib_install.sh"

if [ "$(id -u)" -ne 0 ]; then
    echo "SKIP: installing a package needs root"
    exit 77
fi
if dpkg-query -W -f='${Status}' velmora 2>/dev/null | grep -q "ok installed"; then
    echo "SKIP: a velmora package is installed already; it is not replaced"
    exit 77
fi

if [ $# -ge 1 ]; then
    deb="$(realpath "$1")"
else
    log="$(mktemp "${TMPDIR:-/tmp}/velmora-package.XXXXXX.log")"
    bash "$root/scripts/package.sh" >"$log" 2>&1 || { tail -n 40 "$log" >&2; echo "FAIL: scripts/package.sh" >&2; exit 1; }
    grep -E '^[WE]: ' "$log" || true
    deb="$(tail -n1 "$log")"
    rm -f "$log"
fi
[ -f "$deb" ] || { echo "FAIL: no package $deb" >&2; exit 1; }

installed=0
remove() {
    local status=$?
    if [ "$installed" -eq 1 ]; then
        dpkg -r velmora >/dev/null || { echo "FAIL: dpkg -r velmora" >&2; status=1; }
        if dpkg-query -W -f='${Status}' velmora 2>/dev/null | grep -q "ok installed"; then
            echo "FAIL: velmora is still installed" >&2
            status=1
        fi
        [ ! -e /usr/games/velmora ] || { echo "FAIL: /usr/games/velmora is left behind" >&2; status=1; }
    fi
    exit "$status"
}
trap remove EXIT

dpkg -i "$deb" || { echo "FAIL: dpkg -i $deb" >&2; exit 1; }
installed=1
program="$(dpkg -L velmora | grep -E '^/usr/(games|bin)/velmora$' | head -n1)"
[ -n "$program" ] || { echo "FAIL: the package installs no program velmora" >&2; exit 1; }
# The package uses Debian's DejaVu Sans Mono and carries no copy of it.
system_font=/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf
check_layout /usr "$(basename "$(dirname "$program")")" "$system_font" || exit 1
[ "$(dpkg-query -W -f='${Section}' velmora)" = games ] || { echo "FAIL: section is not games" >&2; exit 1; }
dpkg-query -W -f='${Depends}' velmora | tr ',' '\n' | grep -qx ' *fonts-dejavu-core' ||
    { echo "FAIL: the package does not depend on fonts-dejavu-core" >&2; exit 1; }

# With a fontconfig that knows no font, the game still finds the font package's file by its path.
out="$(console_of_start "$program")"
if grep -E "No data folder found|No usable monospace font|No font loaded" <<<"$out" >&2; then
    echo "FAIL: the packaged game does not find its font" >&2
    exit 1
fi

bash "$here/../run_scenario.sh" "$here/installed_startup.sh" "$program"
