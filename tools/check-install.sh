#!/usr/bin/env bash
# Installs a build into a temporary prefix and checks it as a desktop would:
# the menu entry and the metainfo validate, the installed program, moved with
# its prefix and run from another folder, finds its own content and renders
# the board; then the Debian package is built, its contents (the server and
# its units too, where the build has the server) and licence checked, and
# lintian finds no error in it.
#   tools/check-install.sh BUILD_DIR
set -euo pipefail
build="$(cd "${1:?usage: check-install.sh BUILD_DIR}" && pwd)"
here="$(cd "$(dirname "$0")/.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "check-install: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$work/first" >/dev/null
mv "$work/first" "$work/prefix"  # wherever the prefix ends up, the program finds its content
prefix="$work/prefix"
desktop-file-validate "$prefix"/share/applications/org.ludostudio.Ludo.desktop
appstreamcli validate --no-net "$prefix"/share/metainfo/org.ludostudio.Ludo.metainfo.xml >/dev/null ||
    fail "the metainfo does not validate: $(appstreamcli validate --no-net "$prefix"/share/metainfo/*.xml)"
[ -f "$prefix/share/icons/hicolor/scalable/apps/org.ludostudio.Ludo.svg" ] || fail "no icon"

mkdir "$work/elsewhere"
(cd "$work/elsewhere" && HOME="$work/home" XDG_DATA_HOME="$work/home/data" XDG_CACHE_HOME="$work/home/cache" \
    "$prefix/bin/ludo" --headless --mode computer --seats 4 --step 3 --size 270x480 --screenshot board.png) \
    2>"$work/log" || { cat "$work/log" >&2; fail "the installed program did not render the board"; }
grep -q "content: $prefix/share/ludo" "$work/log" || { cat "$work/log" >&2; fail "the installed program read content from elsewhere"; }
! grep -q "is missing from\|cannot be read" "$work/log" || { cat "$work/log" >&2; fail "a picture is missing from the installation"; }
[ "$(head -c 8 "$work/elsewhere/board.png" | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] || fail "board.png is no PNG"
# The tutorial's pages show the board positions this build pictured: installed, and found from the prefix.
lessons=$(ls "$prefix"/share/ludo/pictures/lessons/*.png 2>/dev/null | wc -l)
[ "$lessons" -ge 10 ] || fail "the tutorial's pictures are not installed ($lessons in share/ludo/pictures/lessons)"
taps=()
for page in 1 2 3 4 5 6 7 8 9 10 11; do
    (cd "$work/elsewhere" && HOME="$work/home" XDG_DATA_HOME="$work/home/data" XDG_CACHE_HOME="$work/home/cache" \
        "$prefix/bin/ludo" --headless --screen InfoScreen --step 1 --size 270x480 "${taps[@]}" --screenshot "tutorial-$page.png") \
        2>"$work/log" || { cat "$work/log" >&2; fail "the installed program did not render tutorial page $page"; }
    ! grep -q "is missing from\|cannot be read\|lessons:" "$work/log" || { cat "$work/log" >&2; fail "tutorial page $page lacks a picture"; }
    taps+=(--tap NextButton)
done

(cd "$build" && cpack -G DEB -B "$work/deb" >/dev/null) || fail "cpack could not make the package"
deb=$(ls "$work"/deb/ludo_*.deb 2>/dev/null | head -1)
[ -n "$deb" ] || fail "no ludo_*.deb was made"
contents=$(dpkg-deb -c "$deb")
for f in ./usr/games/ludo ./usr/share/applications/org.ludostudio.Ludo.desktop ./usr/share/metainfo/org.ludostudio.Ludo.metainfo.xml \
         ./usr/share/ludo/pictures/board/board.svg ./usr/share/ludo/sounds/dice.ogg ./usr/share/ludo/data/ads.json \
         ./usr/share/ludo/data/lessons.json ./usr/share/ludo/pictures/lessons/capture.png \
         ./usr/share/doc/ludo/copyright ./usr/share/doc/ludo/changelog.gz; do
    grep -q " $f\$" <<<"$contents" || fail "the package lacks $f"
done
# The game's server, where this build has one: its program, manual page,
# units and options file, that file a conffile; the units start the packaged
# program, which runs.
server=""
if [ -x "$build/server/ludo-server" ]; then
    server=", the server and its units"
    [ -x "$prefix/sbin/ludo-server" ] || fail "the installed tree lacks sbin/ludo-server"
    for f in ./usr/sbin/ludo-server ./usr/share/man/man8/ludo-server.8.gz ./usr/lib/systemd/system/ludo-server.service \
             ./usr/lib/systemd/system/ludo-server@.service ./etc/default/ludo-server; do
        grep -q " $f\$" <<<"$contents" || fail "the package lacks $f"
    done
    ! grep -q " ./usr/etc" <<<"$contents" || fail "the package has a usr/etc"
    [ "$(dpkg-deb -I "$deb" conffiles)" = /etc/default/ludo-server ] ||
        fail "the package's conffiles are not /etc/default/ludo-server alone: $(dpkg-deb -I "$deb" conffiles 2>&1)"
fi
dpkg-deb -x "$deb" "$work/unpacked"
if [ -n "$server" ]; then
    for unit in ludo-server.service ludo-server@.service; do
        grep -q '^ExecStart=/usr/sbin/ludo-server ' "$work/unpacked/usr/lib/systemd/system/$unit" ||
            fail "the packaged $unit does not start /usr/sbin/ludo-server"
        grep -q '^EnvironmentFile=-/etc/default/ludo-server$' "$work/unpacked/usr/lib/systemd/system/$unit" ||
            fail "the packaged $unit does not read /etc/default/ludo-server"
    done
    "$work/unpacked/usr/sbin/ludo-server" --version | grep -q "^ludo-server " || fail "the packaged server does not run"
fi
# The packaged program, in usr/games, finds the packaged content too.
(cd "$work/elsewhere" && HOME="$work/home" XDG_DATA_HOME="$work/home/data" XDG_CACHE_HOME="$work/home/cache" \
    "$work/unpacked/usr/games/ludo" --headless --screen GameSelection --step 1 --size 270x480 --screenshot packaged.png) \
    2>"$work/log" || { cat "$work/log" >&2; fail "the packaged program did not render"; }
grep -q "content: $work/unpacked/usr/share/ludo" "$work/log" || { cat "$work/log" >&2; fail "the packaged program read content from elsewhere"; }
# One licence, said alike by LICENSE, the metainfo and the package's copyright file.
licence=$(head -1 "$here/LICENSE" | sed 's/ License$//')
grep -qx "License: $licence" "$work/unpacked/usr/share/doc/ludo/copyright" || fail "the copyright file does not say License: $licence"
grep -q "<project_license>$licence</project_license>" "$work"/unpacked/usr/share/metainfo/*.xml || fail "the metainfo's licence is not $licence"
# Debian's own checks: any error fails (warnings are shown).
command -v lintian >/dev/null || fail "needs lintian (apt-get install lintian)"
lintian --info "$deb" >"$work/lintian" 2>&1 || true
cat "$work/lintian" >&2
! grep -q '^E: ' "$work/lintian" || fail "lintian finds errors in $(basename "$deb")"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libsdl2 libsdl2-image libsdl2-ttf libsdl2-mixer libcurl fonts-noto-core; do
    grep -q "$lib" <<<"$depends" || fail "the package does not depend on $lib: $depends"
done
echo "check-install: $(basename "$deb") ($(du -h "$deb" | cut -f1)), installed tree valid, board and tutorial rendered from $prefix and from the package$server, no lintian error"
