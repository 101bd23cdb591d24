#!/bin/sh
# The server's service units as systemd reads them: copies that start the
# server just built (verify wants ExecStart's program to exist), checked by
# systemd-analyze verify, where any warning fails, and by its offline security
# review, whose exposure (0-100 there) must stay at most 12, what the units score:
# leaving out any hardening setting DynamicUser= does not already imply raises it.
# Skipped, exit 77, without systemd-analyze.
#   verify-units.sh LUDO_SERVER DIST_DIR
set -eu
server="$1"
dist="$2"
fail() { echo "verify-units: $*" >&2; exit 1; }
if ! command -v systemd-analyze >/dev/null; then
    echo "verify-units: skipped: no systemd-analyze here (apt-get install systemd)"
    exit 77
fi
[ -x "$server" ] || fail "no server program at $server"
work="$HOME/units"
mkdir -p "$work"
for unit in ludo-server.service ludo-server@.service; do
    grep -q '^ExecStart=/usr/sbin/ludo-server ' "$dist/$unit" || fail "$unit does not start /usr/sbin/ludo-server"
    sed "s|^ExecStart=/usr/sbin/ludo-server |ExecStart=$server |" "$dist/$unit" >"$work/$unit"
done
# Only the units' own warnings count, not those of the system's units they name;
# the manual page is the package's (tools/check-install.sh looks for it there).
out=$(systemd-analyze verify --man=no --recursive-errors=no "$work/ludo-server.service" "$work/ludo-server@.service" 2>&1) ||
    { echo "$out" >&2; fail "systemd-analyze verify refuses the units"; }
[ -z "$out" ] || { echo "$out" >&2; fail "systemd-analyze verify warns"; }
for unit in ludo-server.service ludo-server@.service; do
    systemd-analyze security --offline=true --threshold=12 "$work/$unit" >"$work/security" 2>&1 ||
        { cat "$work/security" >&2; fail "$unit exposes more than it should: $(tail -1 "$work/security")"; }
done
echo "verify-units: both units verified, $(tail -1 "$work/security" | sed 's/^→ //')"
