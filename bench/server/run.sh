#!/usr/bin/env bash
# The game server under load: ludo-server on one core, thousands of bots
# (ludo_server_load, on other cores) playing four-seat matches at a human
# pace, then a rush of joins at once. Prints the server's CPU and memory over
# the measured window, the bots' roll → rolled latency, the matches finished
# and the joins' outcome, each beside its goal. With -n N, N server processes
# (a core each) share the rooms through a redis-server of the run's own (a
# core of its own too), the bots going round them, and Redis's CPU is shown.
#   bench/server/run.sh [-n SERVERS] [-r ROOMS] [-s SECONDS] [-R RAMP] [-j JOINS] LUDO_SERVER LUDO_SERVER_LOAD
# e.g. bench/server/run.sh build/release/server/ludo-server build/release/bench/ludo_server_load
# Defaults: one server, 1500 four-seat rooms (6000 connections), a 30 s ramp,
# 60 s measured, 3000 joins. Builds nothing; the only address used is 127.0.0.1.
# A benchmark, not a test: a missed goal fails nothing, but a broken run
# (the server died, event numbers out of order, players dropped) exits 1.
set -euo pipefail
rooms=1500 seconds=60 ramp=30 joins=3000 join_timeout=10 servers=1
while getopts "n:r:s:R:j:" opt; do
    case $opt in n) servers=$OPTARG ;; r) rooms=$OPTARG ;; s) seconds=$OPTARG ;; R) ramp=$OPTARG ;; j) joins=$OPTARG ;; *) exit 2 ;; esac
done
shift $((OPTIND - 1))
if [ $# -ne 2 ]; then
    sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//' >&2
    exit 2
fi
server=$(realpath "$1") load=$(realpath "$2")
[ -x "$server" ] || { echo "run.sh: no ludo-server at $1" >&2; exit 2; }
[ -x "$load" ] || { echo "run.sh: no ludo_server_load at $2" >&2; exit 2; }
for tool in taskset jq; do
    command -v "$tool" >/dev/null || { echo "run.sh: needs $tool" >&2; exit 2; }
done

tmp=$(mktemp -d)
server_pid= load_pid= watchdog= redis_pid=
server_pids=()
cleanup() {
    local rc=$?
    [ -n "$watchdog" ] && kill "$watchdog" 2>/dev/null || true
    [ -n "$load_pid" ] && kill "$load_pid" 2>/dev/null || true
    for pid in "${server_pids[@]}"; do
        if kill "$pid" 2>/dev/null; then wait "$pid" 2>/dev/null || true; fi
    done
    if [ -n "$redis_pid" ] && kill "$redis_pid" 2>/dev/null; then wait "$redis_pid" 2>/dev/null || true; fi
    rm -rf "$tmp"
    exit "$rc"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
export HOME="$tmp/home"
mkdir -p "$HOME"
tck=$(getconf CLK_TCK)

# The server gets a core of its own (the last one this shell may use); the
# bots, one thread, may use any of the others.
cpus=()
IFS=, read -ra ranges <<<"$(sed -n 's/^Cpus_allowed_list:\s*//p' /proc/self/status)"
for r in "${ranges[@]}"; do
    if [[ $r == *-* ]]; then cpus+=($(seq "${r%-*}" "${r#*-}")); else cpus+=("$r"); fi
done
# With several servers, Redis takes the last core and each server one before it.
reserved=$servers
[ "$servers" -gt 1 ] && reserved=$((servers + 1))
if [ ${#cpus[@]} -le "$reserved" ]; then
    echo "run.sh: $reserved cores wanted for the servers$([ "$servers" -gt 1 ] && echo " and Redis") and more for the bots, ${#cpus[@]} here" >&2
    exit 2
fi
server_cpus=("${cpus[@]: -$servers}")
[ "$servers" -gt 1 ] && server_cpus=("${cpus[@]: -$((servers + 1)):$servers}") redis_cpu=${cpus[-1]}
server_cpu=$(IFS=,; echo "${server_cpus[*]}")
bot_cpus=$(IFS=,; echo "${cpus[*]:0:${#cpus[@]}-$reserved}")

# The server holds a descriptor for each connection, as the bots do (they
# raise their own limit): thousands, past the usual soft limit of 1024.
ulimit -n "$(ulimit -Hn)"
wanted=$((rooms * 4 + joins + 100))
[ "$(ulimit -n)" = unlimited ] || [ "$(ulimit -n)" -ge "$wanted" ] ||
    echo "run.sh: only $(ulimit -n) open files allowed, $wanted wanted: connections will fail" >&2

shared=()
if [ "$servers" -gt 1 ]; then
    command -v redis-server >/dev/null || { echo "run.sh: needs redis-server" >&2; exit 2; }
    mkdir -p "$tmp/redis"
    # A free loopback port of the system's choosing, for Redis, which cannot be given port 0.
    redis_port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    taskset -c "$redis_cpu" redis-server --bind 127.0.0.1 --port "$redis_port" --save '' --appendonly no \
        --dir "$tmp/redis" --maxclients 10000 >"$tmp/redis.out" 2>&1 &
    redis_pid=$!
    for _ in $(seq 100); do
        redis-cli -p "$redis_port" ping 2>/dev/null | grep -q PONG && break
        kill -0 "$redis_pid" 2>/dev/null || break
        sleep 0.1
    done
    redis-cli -p "$redis_port" ping 2>/dev/null | grep -q PONG || { echo "run.sh: redis-server did not start" >&2; cat "$tmp/redis.out" >&2; exit 1; }
    shared=(--redis "127.0.0.1:$redis_port")
fi
ports=()
for k in $(seq 0 $((servers - 1))); do
    taskset -c "${server_cpus[$k]}" "$server" --listen 127.0.0.1:0 "${shared[@]}" >"$tmp/server$k.out" 2>"$tmp/server$k.err" &
    server_pids+=($!)
    port=
    for _ in $(seq 100); do
        port=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9][0-9]*\).*/\1/p' "$tmp/server$k.out")
        [ -n "$port" ] && break
        kill -0 "${server_pids[$k]}" 2>/dev/null || break
        sleep 0.1
    done
    if [ -z "$port" ]; then
        echo "run.sh: ludo-server did not say where it listens" >&2
        cat "$tmp/server$k.err" >&2
        exit 1
    fi
    ports+=("$port")
done
server_pid=${server_pids[0]}
port=$(IFS=,; echo "${ports[*]}")

# One line of the moment: time (ns), the server's CPU ticks (utime + stime),
# its VmRSS and VmHWM (kB), the bots' CPU ticks.
ticks() {
    local stat rest
    stat=$(<"/proc/$1/stat") || return 1
    rest=${stat##*) }
    read -ra f <<<"$rest"
    echo $((f[11] + f[12]))  # fields 14 and 15 of the whole line
}
status_kb() { sed -n "s/^$2:\s*\([0-9]*\) kB/\1/p" "/proc/$1/status"; }
# The servers' figures are their sums; Redis's ticks come last (0 without it).
sample() {
    local bots=0 cpu=0 rss=0 hwm=0 redis=0 pid
    for pid in "${server_pids[@]}"; do
        [ -d "/proc/$pid" ] || return 0
        cpu=$((cpu + $(ticks "$pid"))) rss=$((rss + $(status_kb "$pid" VmRSS))) hwm=$((hwm + $(status_kb "$pid" VmHWM)))
    done
    [ -n "${load_pid:-}" ] && bots=$(ticks "$load_pid" 2>/dev/null || echo 0)
    [ -n "$redis_pid" ] && redis=$(ticks "$redis_pid" 2>/dev/null || echo 0)
    echo "$(date +%s%N) $cpu $rss $hwm $bots $redis" >"$tmp/at-$1"
}
sleep 0.5
sample start

echo "ludo-server on core $server_cpu, port $port; bots on cores $bot_cpus; $rooms rooms, ${ramp}s ramp, ${seconds}s measured, $joins joins" >&2
mkfifo "$tmp/phases"
# Bounded: the ramp, the window, the joins' bound, and a margin to say so.
limit=$(awk -v a="$ramp" -v b="$seconds" -v c="$join_timeout" 'BEGIN{printf "%d", a + b + c + 60}')
taskset -c "$bot_cpus" "$load" --port "$port" --rooms "$rooms" --seconds "$seconds" --ramp "$ramp" \
    --joins "$joins" --join-timeout "$join_timeout" >"$tmp/load.json" 2>"$tmp/phases" &
load_pid=$!
(
    sleep "$limit" &
    trap 'kill $!; exit' TERM
    wait $!
    touch "$tmp/too-long"
    kill "$load_pid"
) 2>/dev/null &
watchdog=$!
# The bots say when each phase begins; the server is sampled right then.
while IFS= read -r line; do
    echo "$line" >&2
    case $line in
    "ludo_server_load: measuring"*) sample measuring ;;
    "ludo_server_load: measured"*) sample measured ;;
    "ludo_server_load: joined"*) sample joined ;;
    esac
done <"$tmp/phases"
load_rc=0
wait "$load_pid" || load_rc=$?
load_pid=
kill "$watchdog" 2>/dev/null || true
watchdog=

broken=()
for pid in "${server_pids[@]}"; do
    kill -0 "$pid" 2>/dev/null && continue
    server_rc=0
    wait "$pid" || server_rc=$?
    if [ "$server_rc" -gt 128 ]; then how="killed by signal $((server_rc - 128))"; else how="exit status $server_rc"; fi
    broken+=("ludo-server $pid died during the run ($how)")
done
[ -n "$redis_pid" ] && ! kill -0 "$redis_pid" 2>/dev/null && broken+=("redis-server died during the run")
if [ -f "$tmp/too-long" ]; then broken+=("the bots did not finish within ${limit}s")
elif [ "$load_rc" -ne 0 ]; then broken+=("ludo_server_load exited with $load_rc"); fi
if [ ${#broken[@]} -gt 0 ] || ! jq -e . "$tmp/load.json" >/dev/null 2>&1 || [ ! -f "$tmp/at-measured" ]; then
    jq -e . "$tmp/load.json" >/dev/null 2>&1 || broken+=("no figures from the bots")
    printf 'BROKEN: %s\n' "${broken[@]}"
    if jq -e . "$tmp/load.json" >/dev/null 2>&1; then
        echo "the bots saw: errors $(jq -c .errors "$tmp/load.json"), order violations $(jq -c .order_violations "$tmp/load.json")"
    fi
    for f in "$tmp"/server*.err; do [ -s "$f" ] && { echo "ludo-server's stderr ($f), last lines:"; tail -20 "$f"; }; done
    exit 1
fi
j() { jq -r "$1" "$tmp/load.json"; }

read -r t0 c0 rss0 _ b0 r0 <"$tmp/at-measuring"
read -r t1 c1 rss1 hwm1 b1 r1 <"$tmp/at-measured"
read -r _ _ rss_base _ _ _ <"$tmp/at-start"
hwm_end=$hwm1 c2=$c1
[ -f "$tmp/at-joined" ] && read -r _ c2 _ hwm_end _ _ <"$tmp/at-joined"
connections=$(j .connections_open_at_window_end)
p50=$(j '.roll_to_rolled_ms.p50 // "-"') p99=$(j '.roll_to_rolled_ms.p99 // "-"') max=$(j '.roll_to_rolled_ms.max // "-"')
calc() { awk "BEGIN{printf \"$1\", ($2)}"; }
wall=$(calc %.3f "($t1 - $t0) / 1e9")
cpu=$(calc %.1f "($c1 - $c0) / $tck / $wall * 100")
bots_cpu=$(calc %.1f "($b1 - $b0) / $tck / $wall * 100")
redis_cpu_share=$(calc %.1f "($r1 - $r0) / $tck / $wall * 100")
cpu_each=$(calc %.1f "$cpu / $servers")
per_conn=$(calc %.1f "$connections > 0 ? ($rss1 - $rss_base) / $connections : 0")
per_room=$(calc %.0f "$cpu > 0 ? $rooms / ($cpu / 100) : 0")
violations=$(j .order_violations)
play_errors=$(j '[.errors[]] | add // 0')

echo
echo "rooms                        $rooms four-seat ($(j .rooms_by_code) by code, $(j .rooms_by_quick) through quick)"
echo "connections                  $connections open at the window's end (peak $(j .connections_peak), $(j .connections_made) made in all)"
echo "measured window              ${wall}s after a ${ramp}s ramp"
if [ "$servers" -gt 1 ]; then
    echo "server CPU                   ${cpu}% of a core in all, ${cpu_each}% each ($servers processes on cores $server_cpu, sharing rooms)"
    echo "Redis CPU                    ${redis_cpu_share}% of a core (core $redis_cpu; a snapshot written after every event)"
else
    echo "server CPU                   ${cpu}% of a core (core $server_cpu)"
fi
echo "roll -> rolled               p50 ${p50} ms, p90 $(j .roll_to_rolled_ms.p90) ms, p99 ${p99} ms, max ${max} ms ($(j .roll_to_rolled_ms.count) rolls, $(j .rolls_per_s)/s)"
echo "server memory                VmRSS ${rss_base} kB idle, ${rss1} kB at the window's end: ${per_conn} kB per connection (VmHWM ${hwm_end} kB at the end)"
echo "matches                      $(j .matches_finished) finished ($(j .matches_finished_in_window) in the window), $(j .matches_started) started"
echo "messages                     $(j .messages.received_per_s_in_window)/s to the bots, $(j .messages.sent_per_s_in_window)/s from them"
echo "order violations             $violations $(j '.order_violation_kinds | tojson')"
echo "connection errors in play    $play_errors $(j '.errors | tojson')"
echo "rejections                   $(j '.rejections | tojson')"
echo "anomalies                    $(j '.anomalies | tojson')"
[ "$(j '.rolls_over_50ms_by_second | length')" != 0 ] &&
    echo "rolls over 50 ms             by second of the window: $(j '.rolls_over_50ms_by_second | map("\(.[0])s: \(.[1])") | join(", ")')"
echo "bots                         ${bots_cpu}% of a core, their timers late by p99 $(j .bot_timer_lag_ms.p99) ms (max $(j .bot_timer_lag_ms.max))"
if [ "$joins" -gt 0 ]; then
    echo "joins at once                $(j .joins.welcomed) of $joins welcomed, $(j .joins.failed) failed, $(j .joins.timed_out) timed out (${join_timeout}s bound); connect -> welcome p50 $(j .joins.connect_to_welcome_ms.p50) ms, p99 $(j .joins.connect_to_welcome_ms.p99) ms, max $(j .joins.connect_to_welcome_ms.max) ms"
    echo "                             the server's CPU over the $(j .joins.phase_s) s of the rush: $(calc %.2f "($c2 - $c1) / $tck") s, the rooms' play included ($(calc %.2f "$joins > 0 ? ($c2 - $c1) / $tck * 1000 / $joins : 0") ms a join at most)"
    echo "                             the rooms meanwhile (rush + 3 s): roll -> rolled p50 $(j '.joins.roll_to_rolled_ms_meanwhile.p50 // "-"') ms, p99 $(j '.joins.roll_to_rolled_ms_meanwhile.p99 // "-"') ms, max $(j '.joins.roll_to_rolled_ms_meanwhile.max // "-"') ms"
    [ "$(j .joins.failed)" != 0 ] && echo "                             failed: $(j '.joins.failed_by_why | tojson')"
    [ "$(j .joins.timed_out)" != 0 ] && echo "                             timed out: $(j '.joins.timed_out_by_stage | tojson')"
fi
if awk "BEGIN{exit !($bots_cpu > 80)}" || awk "BEGIN{exit !($(j '.bot_timer_lag_ms.p99 // 0') > 10)}"; then
    echo "note: the bots were busy themselves; their latencies include their own delay"
fi

verdict() { if awk "BEGIN{exit !($1)}"; then echo met; else echo MISSED; fi; }
echo
echo "goal                                         measured                               "
printf '%-44s %-40s %s\n' ">= 1500 four-seat rooms per core" "$per_room rooms per core ($rooms at ${cpu}%)" "$(verdict "$per_room >= 1500")"
[ "$servers" -gt 1 ] && printf '%-44s %-40s %s\n' "Redis under 10% of a core" "${redis_cpu_share}%" "$(verdict "$redis_cpu_share < 10")"
# The latency goal holds at a given load: below or above it, say so rather than judge.
if awk "BEGIN{exit !($cpu_each >= 40 && $cpu_each <= 60)}"; then
    latency_verdict=$(verdict "$(j '.roll_to_rolled_ms.p99 // 1e9') <= 50")
else
    latency_verdict="not shown: the servers were not at about half a core (try -r $(calc %.0f "$cpu_each > 0 ? $rooms * 50 / $cpu_each : $rooms"))"
fi
printf '%-44s %-40s %s\n' "p99 roll -> rolled <= 50 ms at ~half a core" "p99 ${p99} ms at ${cpu_each}% a server" "$latency_verdict"
printf '%-44s %-40s %s\n' "<= 50 KB server memory per connection" "${per_conn} kB" "$(verdict "$per_conn <= 50")"
if [ "$joins" -gt 0 ]; then
    printf '%-44s %-40s %s\n' "$joins joins at once, none failed" "$(j .joins.welcomed) welcomed, $(j .joins.failed) failed, $(j .joins.timed_out) timed out" \
        "$(verdict "$(j .joins.welcomed) == $joins")"
fi

[ "$violations" != 0 ] && broken+=("$violations event-order violations, e.g. $(j '.order_violation_examples[0:3] | tojson')")
[ "$play_errors" != 0 ] && broken+=("$play_errors players lost their connection mid-run")
[ "$(j .roll_to_rolled_ms.count)" = 0 ] && broken+=("no roll was answered in the window")
if [ ${#broken[@]} -gt 0 ]; then
    echo
    printf 'BROKEN: %s\n' "${broken[@]}"
    for f in "$tmp"/server*.err; do [ -s "$f" ] && { echo "ludo-server's stderr ($f), last lines:"; tail -20 "$f"; }; done
    exit 1
fi
