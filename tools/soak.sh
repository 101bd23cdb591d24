#!/usr/bin/env bash
# Chaos soak: whole sessions of autoplay with an impatient player besides, for
# both modes and every seat count, over several seeds. Any broken rule, crash
# or wedged match stops it with the command that replays it exactly.
#   tools/soak.sh [-m MATCHES] [-s SEEDS] [-f FIRST_SEED] [-j JOBS] [LUDO]
# CI runs a bounded soak; the defaults are a longer local one.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
matches=250 seeds=8 first=1 jobs=$(nproc)
while getopts "m:s:f:j:" opt; do
    case $opt in m) matches=$OPTARG ;; s) seeds=$OPTARG ;; f) first=$OPTARG ;; j) jobs=$OPTARG ;; *) exit 2 ;; esac
done
shift $((OPTIND - 1))
ludo="${1:-$here/build/release/app/ludo}"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

runs=()
for mode in computer local; do
    for seats in 2 3 4; do
        for ((s = first; s < first + seeds; ++s)); do runs+=("$mode $seats $s"); done
    done
done
export ludo matches out
printf '%s\n' "${runs[@]}" | xargs -P "$jobs" -I{} sh -c '
    set -- {}
    "$ludo" --headless --autoplay --chaos --mode "$1" --seats "$2" --matches "$matches" --seed "$3" \
        >"$out/$1-$2-$3.out" 2>"$out/$1-$2-$3.err"
    echo $? >"$out/$1-$2-$3.rc"' || true

failed=0 played=0 left=0 actions=0
for r in "${runs[@]}"; do
    set -- $r
    f="$out/$1-$2-$3"
    played=$((played + $(grep -c '"mode"' "$f.out" || true)))
    left=$((left + $(grep -c '"left"' "$f.out" || true)))
    actions=$((actions + $(grep -o '"chaos_actions":[0-9]*' "$f.out" | awk -F: '{ n += $2 } END { print n + 0 }')))
    if [ "$(cat "$f.rc" 2>/dev/null)" != 0 ]; then
        failed=$((failed + 1))
        echo "soak: FAILED: $ludo --headless --autoplay --chaos --mode $1 --seats $2 --matches $matches --seed $3" >&2
        grep '"error"' "$f.out" | head -1 >&2 || true
        tail -3 "$f.err" >&2
    fi
done
echo "soak: ${#runs[@]} sessions, $played matches ($left left or restarted), $actions impatient actions, $failed failed"
[ "$failed" = 0 ]
