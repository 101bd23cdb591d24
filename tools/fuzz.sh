#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (build/fuzz) and runs each one,
# starting from its seed corpus and every regression case in fuzz/.
#   tools/fuzz.sh [-t SECONDS] [-r RUNS] [TARGET...]
# -t bounds each target's time (CI), -r its number of executions (a long local run).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=10 runs=
while getopts "t:r:" opt; do
    case $opt in t) seconds=$OPTARG ;; r) runs=$OPTARG ;; *) exit 2 ;; esac
done
shift $((OPTIND - 1))
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(settings_file_fuzz configuration_fuzz button_name_fuzz room_code_fuzz)
command -v clang++ >/dev/null || { echo "fuzz: needs clang (apt-get install clang)" >&2; exit 2; }

# Ninja for a new build folder; one made earlier keeps the generator it has.
export CMAKE_GENERATOR="${CMAKE_GENERATOR:-Ninja}"
CC=clang CXX=clang++ cmake -S . -B build/fuzz -DLUDO_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/fuzz >/dev/null
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for t in "${targets[@]}"; do
    mkdir -p "$work/$t"
    cp fuzz/corpus/"$t"/* "$work/$t"/
    # Crashes found earlier stay fixed.
    if [ -d "fuzz/regressions/$t" ]; then build/fuzz/fuzz/"$t" fuzz/regressions/"$t"/* >/dev/null 2>&1 ||
        { echo "fuzz: $t fails a regression case again" >&2; build/fuzz/fuzz/"$t" fuzz/regressions/"$t"/*; exit 1; }; fi
    limit=(-max_total_time="$seconds")
    [ -z "$runs" ] || limit=(-runs="$runs")
    log="$work/$t.log"
    if ! build/fuzz/fuzz/"$t" "${limit[@]}" -max_len=70000 -artifact_prefix="$work/" "$work/$t" >"$log" 2>&1; then
        tail -40 "$log" >&2
        echo "fuzz: $t found a crash; the input is kept in fuzz/regressions/$t" >&2
        mkdir -p fuzz/regressions/"$t"
        cp "$work"/crash-* "$work"/leak-* "$work"/timeout-* fuzz/regressions/"$t"/ 2>/dev/null || true
        exit 1
    fi
    echo "fuzz: $t: $(grep -o 'Done [0-9]* runs in [0-9]* second(s)' "$log" | tail -1)"
done
