#!/bin/sh
# The same matches two ways: through the screens (--autoplay) and on the rules
# alone (--simulate). For each mode and seat count, MATCHES matches (each with
# dice of its own, the generator going on from one to the next) must agree
# line for line but for what only animation has (frames and game time).
# With MODE:SEATS:LEVELS arguments, those set-ups are compared instead, every
# seat played by its level (--levels LEVELS).
#   simulate-vs-autoplay.sh LUDO [MATCHES] [SEED] [MODE:SEATS:LEVELS ...]
set -eu
ludo=$1
matches=${2:-300}
seed=${3:-11}
shift $(($# < 3 ? $# : 3))
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
status=0
compare() {  # mode seats [levels]
    set -- "$1" "$2" ${3:+--levels "$3"}
    mode=$1 seats=$2
    shift 2
    "$ludo" --headless --autoplay --mode $mode --seats $seats "$@" --seed "$seed" --matches "$matches" |
        grep -v '"summary"' | sed 's/,"frames":[0-9]*,"game_seconds":[0-9.]*//' >"$out/animated"
    "$ludo" --simulate --mode $mode --seats $seats "$@" --seed "$seed" --matches "$matches" | grep -v '"summary"' >"$out/rules"
    if [ "$(wc -l <"$out/rules")" -ne "$matches" ] || ! cmp -s "$out/animated" "$out/rules"; then
        echo "$mode, $seats seats${*:+ $*}: the simulated matches differ from the animated ones:"
        diff "$out/animated" "$out/rules" | head -6
        status=1
    else
        echo "$mode, $seats seats${*:+ $*}: $matches matches alike"
    fi
}
if [ $# -eq 0 ]; then
    for mode in computer local; do
        for seats in 2 3 4; do compare $mode $seats; done
    done
else
    for setup in "$@"; do
        IFS=: read -r mode seats levels <<EOS
$setup
EOS
        compare "$mode" "$seats" "$levels"
    done
fi
exit $status
