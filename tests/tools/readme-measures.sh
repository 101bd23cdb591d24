#!/usr/bin/env bash
# The README's memory commands and benchmark flags, run as written there (with
# its build/release replaced by BUILD): each memory command prints its one
# peak figure, and the flags give every figure the text promises for several
# runs.
#   tests/tools/readme-measures.sh REPO BUILD
set -euo pipefail
repo="$(cd "${1:?usage: readme-measures.sh REPO BUILD}" && pwd)"
build="$(cd "${2:?usage: readme-measures.sh REPO BUILD}" && pwd)"
readme="$repo/README.md"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
failed=0
fail() { echo "readme-measures: $*" >&2; failed=1; }

# The command in the backticks of the benchmark table's row that starts with $1.
row() { grep -F "| $1" "$readme" | sed -E 's/^[^`]*`//; s/`[^`]*$//; s/\\\|/|/g'; }

for what in "Peak memory of 50 headless matches" "Peak memory of the window"; do
    command=$(row "$what")
    [ -n "$command" ] || { fail "no row \"$what\" in the README"; continue; }
    case "$command" in xvfb-run*) command -v xvfb-run >/dev/null || continue ;; esac
    if ! out=$(bash -o pipefail -c "${command//build\/release/$build}"); then
        fail "$what: failed: $command"$'\n'"$out"
    elif ! grep -qxE '[[:space:]]*Maximum resident set size \(kbytes\): [0-9]+' <<<"$out" || [ "$(wc -l <<<"$out")" -ne 1 ]; then
        fail "$what: printed more or other than the peak: $command"$'\n'"$out"
    fi
done

flags=$(grep -oE 'Add `--benchmark[^`]*`' "$readme" | sed -E 's/^Add `//; s/`$//')
promised=$(grep -oE 'report several runs \([a-z, ]+\)' "$readme" | sed -E 's/.*\(//; s/\)//; s/,/ /g' | tr -s ' ')
[ -n "$flags" ] || fail "the README names no benchmark flags for several runs"
[ -n "$promised" ] || fail "the README promises no figures for several runs"
# shellcheck disable=SC2086  # the flags are words
out=$("$build/bench/ludo_bench" --benchmark_filter='BM_ComputerMatch/2$' $flags --benchmark_min_time=0.01 2>&1) ||
    fail "ludo_bench $flags failed:"$'\n'"$out"
for figure in $promised; do
    grep -qE "^BM_ComputerMatch/2_$figure " <<<"$out" || fail "$flags gives no $figure, which the README promises:"$'\n'"$out"
done
[ "$failed" -eq 0 ] && echo "readme-measures: both memory commands print their peak; $flags gives $promised"
exit "$failed"
