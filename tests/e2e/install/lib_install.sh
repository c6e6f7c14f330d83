# Checks shared by install_prefix.sh and install_deb.sh, for an installed game.

# Fails unless PREFIX holds every installed file of the game. The program is PREFIX/BINDIR/velmora.
# With SYSTEM_FONT (a build for a system that has the font, as the Debian package) the game brings
# no font of its own and that file must be there instead.
check_layout() {
    local prefix="$1" bindir="$2" system_font="${3:-}" f missing=0 fonts=()
    if [ -n "$system_font" ]; then
        [ -f "$system_font" ] || { echo "FAIL: the system's font $system_font is missing" >&2; missing=1; }
        [ ! -e "$prefix/share/velmora/fonts" ] ||
            { echo "FAIL: $prefix/share/velmora/fonts is installed beside $system_font" >&2; missing=1; }
    else
        fonts=(share/velmora/fonts/DejaVuSansMono.ttf share/velmora/fonts/LICENSE-DejaVu.txt)
    fi
    for f in "$bindir/velmora" \
        share/velmora/snd/spawned_own.flac share/velmora/snd/spawned_enemy.wav share/velmora/snd/detonation.wav \
        "${fonts[@]}" \
        share/applications/velmora.desktop share/icons/hicolor/scalable/apps/velmora.svg \
        share/icons/hicolor/256x256/apps/velmora.png share/man/man6/velmora.6.gz \
        share/metainfo/velmora.metainfo.xml share/doc/velmora/copyright share/doc/velmora/changelog.gz; do
        if [ ! -f "$prefix/$f" ]; then
            echo "FAIL: not installed: $prefix/$f" >&2
            missing=1
        fi
    done
    [ -x "$prefix/$bindir/velmora" ] || { echo "FAIL: $prefix/$bindir/velmora is not executable" >&2; missing=1; }
    # The data is no longer put beside the program.
    for f in snd fonts; do
        [ ! -e "$prefix/$bindir/$f" ] || { echo "FAIL: $prefix/$bindir/$f is installed" >&2; missing=1; }
    done
    # The PNG icon is 256x256 (width and height stand at bytes 16 to 23 of a PNG).
    local size
    size="$(python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print("%dx%d" % struct.unpack(">II", d[16:24]) if d[:8]==b"\x89PNG\r\n\x1a\n" else "no PNG")' \
        "$prefix/share/icons/hicolor/256x256/apps/velmora.png")"
    [ "$size" = 256x256 ] || { echo "FAIL: the PNG icon is $size, not 256x256" >&2; missing=1; }
    if command -v man >/dev/null; then
        local warnings
        warnings="$(MANWIDTH=80 man --warnings -l "$prefix/share/man/man6/velmora.6.gz" 2>&1 >/dev/null)"
        [ -z "$warnings" ] || { echo "FAIL: the manual page has errors: $warnings" >&2; missing=1; }
        MANWIDTH=80 man -l "$prefix/share/man/man6/velmora.6.gz" 2>/dev/null | grep -q "velmora \[-d\]" ||
            { echo "FAIL: the manual page shows no synopsis 'velmora [-d]'" >&2; missing=1; }
    fi
    return "$missing"
}

# Starts PROGRAM off-screen (SDL's dummy drivers) with a fresh HOME and a fontconfig that knows no
# font at all, so only the font of the game's data folder (or the system's file a package build
# names) can serve; stops it with SIGTERM after its start-up and prints its console output.
console_of_start() {
    local program="$1" home
    home="$(mktemp -d "${TMPDIR:-/tmp}/velmora-home.XXXXXX")"
    printf '<?xml version="1.0"?>\n<fontconfig><cachedir>%s/font-cache</cachedir></fontconfig>\n' "$home" \
        >"$home/no-fonts.conf"
    HOME="$home" FONTCONFIG_FILE="$home/no-fonts.conf" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
        https_proxy=http://127.0.0.1:9 HTTPS_PROXY=http://127.0.0.1:9 timeout -s TERM -k 5 4 "$program" 2>&1
    rm -rf "$home"
}
