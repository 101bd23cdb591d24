#!/usr/bin/env bash
# The game time of seeded four-seat matches against the computer at each
# speed: how long a match takes (unscaled seconds, the player's taps
# included), the match's own part of it (less the time it waits for those
# taps), and each speed's ratio to 1x, as min, median and max over the seeds.
# Every speed must play the very same matches: it says so, or exits 1.
#   bench/speed.sh [-n SEEDS] [-f FIRST] LUDO
set -euo pipefail
seeds=20 first=1
while getopts n:f: o; do
    case $o in n) seeds=$OPTARG ;; f) first=$OPTARG ;; *) exit 2 ;; esac
done
shift $((OPTIND - 1))
ludo="${1:?usage: bench/speed.sh [-n SEEDS] [-f FIRST] LUDO}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for speed in 1 2 4; do
    for ((s = first; s < first + seeds; ++s)); do
        "$ludo" --headless --autoplay --mode computer --seats 4 --colour blue --seed "$s" --speed "$speed" | grep -v summary
    done > "$work/$speed"
done
python3 - "$work" <<'PY'
import json, statistics, sys
work = sys.argv[1]
runs = {s: [json.loads(l) for l in open(f"{work}/{s}")] for s in (1, 2, 4)}
def spread(xs):
    return f"{min(xs):9.3f} {statistics.median(xs):9.3f} {max(xs):9.3f}"
same = ("finishing_order", "turns", "moves", "captures")
broken = False
print(f"{len(runs[1])} seeded matches, four seats, three computers; min, median and max over the seeds")
print(f"{'speed':>5} {'match s (min med max)':>29} {'own s (min med max)':>29} {'ratio':>29} {'own ratio':>29}")
for s in (1, 2, 4):
    total = [m["unscaled_seconds"] for m in runs[s]]
    own = [m["unscaled_seconds"] - m["player_seconds"] for m in runs[s]]
    ratio = [m["unscaled_seconds"] / b["unscaled_seconds"] for m, b in zip(runs[s], runs[1])]
    own_ratio = [(m["unscaled_seconds"] - m["player_seconds"]) / (b["unscaled_seconds"] - b["player_seconds"])
                 for m, b in zip(runs[s], runs[1])]
    for m, b in zip(runs[s], runs[1]):
        if any(m[k] != b[k] for k in same):
            print(f"speed {s} played another match than 1x: {m} / {b}")
            broken = True
    print(f"{s:>4}x {spread(total)} {spread(own)} {spread(ratio)} {spread(own_ratio)}")
sys.exit(1 if broken else 0)
PY
