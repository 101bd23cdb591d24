#!/usr/bin/env bash
# The browser build's figures beside the native build's, in one run: the
# page's download, the time to its first complete picture (loopback, and a
# slow phone on a mobile network), headless matches a second under node, and
# the whole browser's CPU while a match waits for the player's roll. Each is
# given as min / median / max over several runs, as a table and as JSON lines.
#   bench/web/run.sh [-r RUNS] [-c CPU_RUNS] [-s SECONDS] [-m MATCHES] NATIVE_LUDO NODE_LUDO_JS PAGE_DIR
# e.g. bench/web/run.sh build/release/app/ludo build/web/app/ludo.js build/web/page
# Needs node, chromium, Xvfb, a C compiler, and puppeteer-core on NODE_PATH
# (e.g. NODE_PATH=/work/main/build/web/npm/node_modules). Everything runs with
# a temporary HOME; the only address used is 127.0.0.1. A benchmark, not a
# test: the goals are printed beside the figures, nothing fails on them.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
runs=5 cpu_runs=3 seconds=10 matches=200
while getopts "r:c:s:m:" opt; do
    case $opt in r) runs=$OPTARG ;; c) cpu_runs=$OPTARG ;; s) seconds=$OPTARG ;; m) matches=$OPTARG ;; *) exit 2 ;; esac
done
shift $((OPTIND - 1))
if [ $# -ne 3 ]; then
    sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//' >&2
    exit 2
fi
native=$(realpath "$1") nodejs=$(realpath "$2") page=$(realpath "$3")
[ -x "$native" ] || { echo "run.sh: no native ludo at $1" >&2; exit 2; }
[ -f "$nodejs" ] || { echo "run.sh: no ludo.js at $2" >&2; exit 2; }
[ -f "$page/index.html" ] || { echo "run.sh: no index.html in $3" >&2; exit 2; }
for tool in node Xvfb cc gzip; do
    command -v "$tool" >/dev/null || { echo "run.sh: needs $tool" >&2; exit 2; }
done

tmp=$(mktemp -d)
xvfb=
trap '[ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null; rm -rf "$tmp"' EXIT
# Nothing of the user's: the browser's profile, the game's settings and
# caches all go to a home made for this run.
export HOME="$tmp/home" XDG_DATA_HOME="$tmp/home/.local/share" XDG_CONFIG_HOME="$tmp/home/.config" \
    XDG_CACHE_HOME="$tmp/home/.cache" TMPDIR="$tmp"
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"
# The native game's services answer nowhere (nothing listens on port 9 of
# loopback), so a window run talks to no server but finds none, at once.
export LUDO_SERVER_URL=http://127.0.0.1:9/ LUDO_STORE_URL=http://127.0.0.1:9/store LUDO_PING_ADDRESS=127.0.0.1
export CLK_TCK
CLK_TCK=$(getconf CLK_TCK)
out="$tmp/figures.jsonl"
: >"$out"
emit() { echo "$1" >>"$out"; }

# 1. Download: what a server sending gzip -9 sends, file by file and in all.
echo "download sizes..." >&2
total=0
for f in "$page"/*; do
    [ -f "$f" ] || continue
    raw=$(stat -c %s "$f") gz=$(gzip -9c "$f" | wc -c)
    total=$((total + gz))
    emit "{\"figure\":\"download_kb\",\"file\":\"$(basename "$f")\",\"run\":1,\"value\":$(awk -v b="$gz" 'BEGIN{printf "%.1f", b/1000}'),\"raw_kb\":$(awk -v b="$raw" 'BEGIN{printf "%.1f", b/1000}')}"
done
emit "{\"figure\":\"download_kb\",\"file\":\"all\",\"run\":1,\"value\":$(awk -v b="$total" 'BEGIN{printf "%.1f", b/1000}')}"

# 2. First complete picture: the page in chromium (page.js), and the native
# window under a virtual X server drawing in software as chromium does, at
# the page's pixel size (360x640 at twice the density).
echo "first picture in the browser..." >&2
node "$here/page.js" first-picture "$page" "$runs" >>"$out"

echo "first picture of the native window..." >&2
cc -shared -fPIC -O2 -o "$tmp/first-present.so" "$here/first-present.c" -ldl
exec 3<>"$tmp/display"
Xvfb -displayfd 3 -screen 0 1080x1920x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 50); do [ -s "$tmp/display" ] && break; sleep 0.1; done
display=":$(head -1 "$tmp/display")"
window() {
    env DISPLAY="$display" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 \
        "$@"
}
for run in $(seq 0 "$runs"); do  # run 0 warms the disk cache, as the browser's first run does
    rm -f "$tmp/present"
    t0=$(date +%s%N)
    window env LUDO_FIRST_PRESENT="$tmp/present" LD_PRELOAD="$tmp/first-present.so" "$native" --size 720x1280 \
        >/dev/null 2>"$tmp/native.log" || true
    [ -s "$tmp/present" ] || { echo "run.sh: the native window drew nothing:" >&2; cat "$tmp/native.log" >&2; exit 1; }
    [ "$run" = 0 ] && continue
    emit "{\"figure\":\"first_picture_ms\",\"network\":\"native window\",\"run\":$run,\"value\":$(awk -v a="$t0" -v b="$(cat "$tmp/present")" 'BEGIN{printf "%.1f", (b-a)/1e6}')}"
done

# 3. Headless matches a second, the same matches by both, in turns; from
# each program's own summary (its start-up and node's wasm compile left out).
# node as a batch of matches is best run: V8 first runs WebAssembly through
# its quick baseline compiler and optimises hot functions later, and over a
# run of seconds much of the time goes by in the baseline code; --no-liftoff
# optimises every function up front (here 0.56 of native instead of 0.45).
echo "headless matches..." >&2
args=(--headless --autoplay --mode computer --seats 4 --matches "$matches")
rate() { sed -n 's/.*"matches":\([0-9]*\).*"wall_seconds":\([0-9.]*\).*/\1 \2/p' | awk '{printf "%.1f", $1 / $2}'; }
for run in $(seq "$runs"); do
    seed=$((1000 + run))
    n=$("$native" "${args[@]}" --seed $seed | rate)
    w=$(node --no-experimental-fetch --no-liftoff "$nodejs" "${args[@]}" --seed $seed | rate)
    emit "{\"figure\":\"matches_per_second\",\"program\":\"native\",\"run\":$run,\"value\":$n}"
    emit "{\"figure\":\"matches_per_second\",\"program\":\"node\",\"run\":$run,\"value\":$w}"
    emit "{\"figure\":\"node_to_native\",\"run\":$run,\"value\":$(awk -v a="$w" -v b="$n" 'BEGIN{printf "%.3f", a/b}')}"
done

# 4. CPU while the player thinks over a roll: the whole browser, and the
# native window for comparison, both drawing in software at 720x1280.
echo "CPU while waiting for a roll, browser..." >&2
node "$here/page.js" cpu "$page" "$cpu_runs" "$seconds" --mode computer --seats 4 >>"$out"
echo "CPU while waiting for a roll, native window..." >&2
cpu_of() { awk '{print $14 + $15}' "/proc/$1/stat"; }
for run in $(seq "$cpu_runs"); do
    # Not through window(): a function in the background is a shell of its own, and $! would be its pid.
    env DISPLAY="$display" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 \
        "$native" --size 720x1280 --mode computer --seats 4 --quit-after $((seconds + 6)) >/dev/null 2>"$tmp/native.log" &
    pid=$!
    sleep 3
    a=$(cpu_of $pid) t0=$(date +%s%N)
    sleep "$seconds"
    b=$(cpu_of $pid) t1=$(date +%s%N)
    wait $pid || true
    emit "{\"figure\":\"cpu_percent\",\"program\":\"native window\",\"run\":$run,\"value\":$(awk -v d=$((b - a)) -v t="$CLK_TCK" -v s=$((t1 - t0)) 'BEGIN{printf "%.2f", 100 * d / t / (s / 1e9)}')}"
done

node "$here/table.js" "$out"
