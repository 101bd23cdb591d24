#!/usr/bin/env bash
# Measures how much of one core the game uses while a screen waits, in a real
# window under a virtual X server, from /proc.
#   tools/cpu-idle.sh [-r RUNS] [-s SECONDS] [-w SETTLE] [-l LUDO] -- [game options]
# e.g. tools/cpu-idle.sh -- --mode computer --seats 4      (waiting for your roll)
#      tools/cpu-idle.sh -- --screen GameSelection          (a still screen)
# Prints each run and the min, median and max, in % of one core.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
runs=5 seconds=5 settle=3
ludo="$here/build/release/app/ludo"
while getopts "r:s:w:l:" opt; do
    case $opt in r) runs=$OPTARG ;; s) seconds=$OPTARG ;; w) settle=$OPTARG ;; l) ludo=$OPTARG ;; *) exit 2 ;; esac
done
shift $((OPTIND - 1))
command -v Xvfb >/dev/null || { echo "cpu-idle: needs Xvfb (apt-get install xvfb)" >&2; exit 2; }
ticks=$(getconf CLK_TCK)
data="$(mktemp -d)"
trap 'rm -rf "$data"; [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true' EXIT

# One virtual display for all runs, at a phone-shaped size.
exec 3<> "$data/display"
Xvfb -displayfd 3 -screen 0 1080x1920x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 50); do [ -s "$data/display" ] && break; sleep 0.1; done
display=":$(head -1 "$data/display")"

cpu_of() { awk '{print $14 + $15}' "/proc/$1/stat"; }
results=()
for run in $(seq "$runs"); do
    DISPLAY=$display XDG_DATA_HOME="$data/xdg" XDG_CACHE_HOME="$data/xdg" \
        "$ludo" --quit-after $((settle + seconds + 2)) "$@" >/dev/null 2>"$data/log" &
    pid=$!
    sleep "$settle"
    a=$(cpu_of "$pid")
    sleep "$seconds"
    b=$(cpu_of "$pid")
    wait "$pid" || { echo "cpu-idle: the game stopped:" >&2; cat "$data/log" >&2; }
    pct=$(awk -v d=$((b - a)) -v t="$ticks" -v s="$seconds" 'BEGIN { printf "%.1f", 100 * d / (t * s) }')
    echo "run $run: $pct %"
    results+=("$pct")
done
printf '%s\n' "${results[@]}" | sort -g | awk '{ v[NR] = $1 } END { printf "min %s %%, median %s %%, max %s %% of one core (%d runs)\n", v[1], v[int((NR + 1) / 2)], v[NR], NR }'
