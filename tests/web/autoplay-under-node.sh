#!/bin/sh
# The WebAssembly build under node plays the very matches the native build
# plays: for each case below, both print the same lines byte for byte and
# exit alike. Only the summary line may differ, as it holds wall-clock
# figures; those give the rate of each, printed at the end.
#   autoplay-under-node.sh NATIVE_LUDO WEB_LUDO_JS [MATCHES]
# NODE names the node program (default: node from PATH).
set -eu
if [ $# -lt 2 ]; then
    echo "usage: $0 NATIVE_LUDO WEB_LUDO_JS [MATCHES]" >&2
    exit 2
fi
native=$1
web=$2
matches=${3:-20}
node=${NODE:-node}
for f in "$native" "$web"; do
    [ -f "$f" ] || { echo "$0: no program at $f" >&2; exit 2; }
done
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# How the two runs differ, one case per line: what to play and with which seed.
cases=$(
    for seed in 2026 9 77; do
        for mode in computer local; do
            for seats in 2 3 4; do
                echo "autoplay --headless --autoplay --mode $mode --seats $seats --seed $seed"
                echo "simulate --simulate --mode $mode --seats $seats --seed $seed"
            done
        done
    done
    # From the splash screen through the menus, and with an impatient player.
    echo "autoplay --headless --autoplay --session --mode computer --seats 3 --colour GREEN --seed 77"
    echo "autoplay --headless --autoplay --session --mode local --seats 4 --seed 5"
    echo "autoplay --headless --autoplay --chaos --mode local --seats 4 --seed 5"
)

# Nanoseconds now (GNU date).
now() { date +%s%N; }
# Sums the matches and wall seconds of a run's summary line into a total file.
add_summary() {
    sed -n 's/.*"matches":\([0-9]*\).*"wall_seconds":\([0-9.]*\).*/\1 \2/p' "$1" >>"$2"
}

: >"$out/native.rate"; : >"$out/web.rate"; : >"$out/native.sim"; : >"$out/web.sim"; : >"$out/native.ns"; : >"$out/web.ns"
# The loop runs in a subshell of its own (the pipe), so it keeps its results in files.
echo "$cases" | while read -r kind args; do
    # shellcheck disable=SC2086 # the arguments are words on purpose
    set -- $args --matches "$matches"
    t0=$(now)
    nstatus=0; "$native" "$@" >"$out/native.all" 2>"$out/native.err" || nstatus=$?
    t1=$(now)
    wstatus=0; "$node" --no-experimental-fetch --no-liftoff "$web" "$@" >"$out/web.all" 2>"$out/web.err" || wstatus=$?
    t2=$(now)
    echo $((t1 - t0)) >>"$out/native.ns"; echo $((t2 - t1)) >>"$out/web.ns"
    grep -v '^{"summary"' "$out/native.all" >"$out/native" || true
    grep -v '^{"summary"' "$out/web.all" >"$out/web" || true
    lines=$(wc -l <"$out/native")
    if [ "$kind" = autoplay ]; then rate=rate; else rate=sim; fi
    add_summary "$out/native.all" "$out/native.$rate"
    add_summary "$out/web.all" "$out/web.$rate"
    if [ "$nstatus" -ne 0 ] || [ "$lines" -ne "$matches" ]; then
        echo "FAIL native ludo $*: exit $nstatus, $lines match lines of $matches"
        head -3 "$out/native.err"
        echo fail >>"$out/failed"
    elif [ "$wstatus" -ne "$nstatus" ] || ! cmp -s "$out/native" "$out/web"; then
        echo "FAIL ludo.js $*: exit $wstatus (native $nstatus), lines differ:"
        diff "$out/native" "$out/web" | head -6
        head -3 "$out/web.err"
        echo fail >>"$out/failed"
    else
        echo "ok   $*: $lines matches alike"
    fi
done

# Matches per second over all runs of a kind, from the programs' own
# summaries (without node's start-up and the wasm compile).
rate() { awk '{m += $1; s += $2} END {if (s > 0) printf "%.0f", m / s; else print "n/a"}' "$1"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {if (b > 0 && a != "n/a") printf "%.2f", a / b; else print "n/a"}'; }
seconds() { awk '{s += $1} END {printf "%.2f", s / 1e9}' "$1"; }
na=$(rate "$out/native.rate"); wa=$(rate "$out/web.rate")
ns=$(rate "$out/native.sim"); ws=$(rate "$out/web.sim")
echo "headless matches per second: native $na, node $wa ($(ratio "$wa" "$na")x)"
echo "simulated matches per second: native $ns, node $ws ($(ratio "$ws" "$ns")x)"
echo "whole runs, start-up included: native $(seconds "$out/native.ns") s, node $(seconds "$out/web.ns") s"
if [ -e "$out/failed" ]; then
    echo "$(wc -l <"$out/failed") of $(echo "$cases" | wc -l) cases differ"
    exit 1
fi
