#!/usr/bin/env bash
# Every command that makes a build folder (the README's and the scripts') uses
# Ninja for a new folder and works on a folder another command made with
# another generator; the package list brings Ninja.
#   tests/tools/configure-anywhere.sh REPO
set -euo pipefail
cd "${1:?usage: configure-anywhere.sh REPO}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failed=0
unset CMAKE_GENERATOR  # what the files choose, not what this shell has
fail() { echo "configure-anywhere: $*" >&2; failed=1; }

grep -qx ninja-build tools/debian-packages.txt || fail "ninja-build is not in tools/debian-packages.txt"
sources=(README.md tools/play.sh tools/test.sh tools/fuzz.sh)
# A build run by ninja or make itself works only in a folder that generator made.
if grep -nE '(^|[[:space:](`])(ninja|make) +-C' "${sources[@]}"; then fail "a build calls ninja or make itself, not cmake --build"; fi

lines=0
for file in "${sources[@]}"; do
    # What the file exports before it configures (the generator for new folders).
    exports=$(grep -E '^export CMAKE_GENERATOR=' "$file" || true)
    # Each configure command, continuation lines joined, up to its first &&.
    while IFS= read -r line; do
        lines=$((lines + 1))
        folder=$(grep -oE -- '-B [^ ]+' <<<"$line" | cut -c4-)
        for before in "Unix Makefiles" Ninja; do
            made="$work/$lines-${before// /}"
            configure="${line/-B $folder/-B $made}"
            # The folder as another command left it: configured with another generator.
            other=$(sed -E 's/ -G +("[^"]*"|[^ ]+)//g; s/cmake -S/cmake -G "'"$before"'" -S/' <<<"$configure")
            if ! first=$(bash -c "$other" 2>&1); then
                echo "$first" >&2; fail "$file: could not make a $before folder to try: $configure"; continue
            fi
            if ! out=$(bash -c "$exports
$configure" 2>&1); then
                echo "$out" >&2
                fail "$file: fails on a build folder made with $before: $line"
            fi
        done
        # And a new folder is a Ninja one.
        fresh="$work/$lines-new"
        bash -c "$exports
${line/-B $folder/-B $fresh}" >/dev/null 2>&1 || fail "$file: fails on a new folder: $line"
        [ -f "$fresh/build.ninja" ] || fail "$file: a new folder is not a Ninja one: $line"
    done < <(sed -e ':a' -e '/\\$/N; s/\\\n//; ta' "$file" | grep -E '^ *([A-Z_]+=[^ ]+ +)*cmake -S ' | sed -E 's/^ +//; s/ *&&.*//')
done
[ "$lines" -ge 5 ] || fail "found only $lines configure commands; this check no longer reads the files right"
[ "$failed" -eq 0 ] && echo "configure-anywhere: $lines configure commands work on new folders and on folders of either generator"
exit "$failed"
