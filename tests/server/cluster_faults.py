#!/usr/bin/env python3
"""Online matches under faults, all on 127.0.0.1: the script starts its own
ludo-server processes (and, for scenarios that share rooms, a redis-server),
proxies that drop, delay and cut, and ludo_cluster_bots, and kills all of it
at the end whatever happens. A scenario passes when the bots' summary says
every room ended as the match its seed gives, with no violation, and the
faults it was to inject did happen.

usage: cluster_faults.py SCENARIO LUDO_SERVER LUDO_CLUSTER_BOTS [ROOMS]
(ROOMS: the kill scenarios' room count, 120 by default; 30 a core on fewer
than four cores)
  proxy         40 two-seat rooms through two proxies in front of one server:
                drops (1% of client chunks), delays (0-300 ms), cut frames (5%)
  vanish-forge  rooms of three whose players reset their connections and come
                back, forged and near-miss tokens, a token of an ended room, a
                seated connection's resume, two connections resuming one seat
Scenarios of server processes sharing rooms through a redis-server:
  kill-1-of-2   kill -9 of one of two servers mid-match: its rooms resume on
                the other within the lease and 2 s and end as their seeds give
  kill-3-of-4   the same with three of four servers killed at once
  redis-restart Redis stopped mid-match and started again empty: no match in
                play lost or changed; rooms asked for meanwhile open once it is back
  shared-proxy  the proxy's faults in front of two servers sharing rooms
  shared-forge  vanishing clients and forged or duplicate tokens across two servers
  soak          60 s of rooms over two servers, each killed -9 once and started
                again, every event checked (about 1,000 rooms; 250 a core on
                fewer than four cores)
"""
import ctypes
import urllib.request
import json
import os
import re
import signal
import socket
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fault_proxy  # noqa: E402

REDIS = "/usr/bin/redis-server"
# The cores this run may use (a CI machine's, or what taskset left it).
CORES = len(os.sched_getaffinity(0)) if hasattr(os, "sched_getaffinity") else (os.cpu_count() or 1)
# The longest a player may wait for a room taken over: the lease (5 s) and
# 2 s. A sanitizer build's servers check every access as they restore the
# rooms of a dead process, which is their own cost, not the game's: they get
# 3 s more.
RECOVER_MS = 7000 + (3000 if os.environ.get("LUDO_SANITIZED") else 0)


class Cluster:
    """Everything a scenario starts, stopped by close() in any case."""

    def __init__(self, server, bots, folder):
        self.server_program, self.bots_program, self.folder = server, bots, folder
        self.processes, self.proxies, self.servers = [], [], []

    def start_redis(self):
        """A redis-server of the test's own, on a free port; returns the port."""
        port = free_port()
        data = os.path.join(self.folder, f"redis-{port}")
        os.mkdir(data)
        p = self._spawn([REDIS, "--bind", "127.0.0.1", "--port", str(port), "--save", "", "--appendonly", "no",
                         "--dir", data], stdout=subprocess.DEVNULL)
        until(lambda: p.poll() is not None or answers(port, b"PING\r\n", b"+PONG"), 10, "redis-server to answer")
        if p.poll() is not None:
            fail(f"redis-server stopped at once (exit {p.returncode})")
        return port

    def start_servers(self, count, *extra):
        """`count` ludo-servers, each with `extra` arguments (--redis 127.0.0.1:P, say); returns their ports."""
        ports = []
        for _ in range(count):
            p = self._spawn([self.server_program, "--listen", "127.0.0.1:0", *extra], stdout=subprocess.PIPE, text=True)
            line = read_line(p, 10)
            found = re.search(r"listening on 127\.0\.0\.1:(\d+)", line or "")
            if not found:
                fail(f"ludo-server did not say where it listens: {line!r}")
            self.servers.append(p)
            ports.append(int(found.group(1)))
        return ports

    def kill9(self, index):
        """Kills server `index` (in the order started) at once, as a crash would."""
        p = self.servers[index]
        p.send_signal(signal.SIGKILL)
        p.wait(10)

    def proxy(self, to_port, **faults):
        proxy = fault_proxy.ProxyThread(f"127.0.0.1:{to_port}", **faults)
        self.proxies.append(proxy)
        return proxy

    def run_bots(self, ports, *args, seconds):
        """The bots against `ports` for at most `seconds`; returns their summary and exit code."""
        return self.wait_bots(self.start_bots(ports, *args, seconds=seconds))

    def start_bots(self, ports, *args, seconds):
        """The bots, started; wait_bots() waits for their end."""
        out = os.path.join(self.folder, f"bots-{len(self.processes)}.json")
        servers = ",".join(f"127.0.0.1:{p}" for p in ports)
        p = self._spawn([self.bots_program, "--servers", servers, "--seconds", str(seconds), "--out", out, *args],
                        stdout=subprocess.DEVNULL)
        return p, out, seconds

    def wait_bots(self, bots):
        p, out, seconds = bots
        try:
            code = p.wait(seconds + 30)
        except subprocess.TimeoutExpired:
            fail(f"ludo_cluster_bots did not stop within {seconds + 30} s")
        if not os.path.exists(out):
            fail(f"ludo_cluster_bots wrote no summary (exit {code})")
        with open(out) as f:
            return json.load(f), code

    def shared(self, count):
        """A redis-server and `count` servers sharing rooms through it; returns Redis's port and theirs."""
        redis = self.start_redis()
        return redis, self.start_servers(count, "--redis", f"127.0.0.1:{redis}")

    def restart_server(self, index, port, redis):
        """Server `index`, killed, started again on its port."""
        p = self._spawn([self.server_program, "--listen", f"127.0.0.1:{port}", "--redis", f"127.0.0.1:{redis}"],
                        stdout=subprocess.PIPE, text=True)
        if not re.search(r"listening on", read_line(p, 10) or ""):
            fail(f"ludo-server did not start again on {port}")
        self.servers[index] = p

    def stop_redis(self, port):
        """Redis stopped as an operator stops it (SIGTERM), its data gone with it."""
        for p in self.processes:
            if p.args[0] == REDIS and str(port) in p.args and p.poll() is None:
                p.terminate()
                p.wait(10)

    def restart_redis(self, port):
        """Redis again on `port`, empty."""
        data = os.path.join(self.folder, f"redis-{port}-again")
        os.mkdir(data)
        p = self._spawn([REDIS, "--bind", "127.0.0.1", "--port", str(port), "--save", "", "--appendonly", "no",
                         "--dir", data], stdout=subprocess.DEVNULL)
        until(lambda: p.poll() is not None or answers(port, b"PING\r\n", b"+PONG"), 10, "redis-server to answer again")

    def _spawn(self, command, **kw):
        p = subprocess.Popen(command, preexec_fn=die_with_parent, **kw)
        self.processes.append(p)
        return p

    def close(self):
        for proxy in self.proxies:
            proxy.stop()
        for p in self.processes:
            if p.poll() is None:
                p.kill()
            p.wait(10)
            if p.stdout:
                p.stdout.close()


def die_with_parent():
    """In the child: killed with SIGKILL when this script ends, however it ends."""
    libc = ctypes.CDLL(None, use_errno=True)
    libc.prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG


def fail(why):
    raise SystemExit(f"cluster_faults: {why}")


def until(condition, seconds, what):
    end = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > end:
            fail(f"waited {seconds} s for {what}")
        time.sleep(0.05)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def answers(port, ask, expect):
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=1) as s:
            s.sendall(ask)
            return s.recv(64).startswith(expect)
    except OSError:
        return False


def read_line(process, seconds):
    """The process's first line of output, waited for no longer than `seconds`."""
    import selectors
    with selectors.DefaultSelector() as sel:
        sel.register(process.stdout, selectors.EVENT_READ)
        if not sel.select(seconds):
            return None
    return process.stdout.readline()


def check(summary, code, expect, gaps=False, allowed=()):
    """The bots' verdict, and that the faults the scenario was for happened.
    A gap in event numbers is no violation to the bots (they ask for a
    snapshot, as the game does), but on one server over TCP there is none to
    excuse it: `gaps` allows them."""
    shown = {k: summary.get(k) for k in ("seconds", "rooms", "finished", "identical", "violations", "gaps", "reconnections",
                                          "recovery_ms", "roll_to_rolled_ms", "vanished", "computer_moves_seen", "forge", "rewinds",
                                          "matches")}
    print(json.dumps(shown))
    problems = []
    # Violations of kinds the scenario's fault explains, in matches that still all ended as their seeds give.
    excused = (set(summary.get("violations") or {}) <= set(allowed) and not summary.get("mismatches")
               and not summary.get("unfinished") and summary.get("identical") == summary.get("rooms"))
    if (code != 0 or not summary.get("ok")) and not excused:
        problems.append(f"the bots failed (exit {code}): mismatches {summary.get('mismatches')}, "
                        f"unfinished {summary.get('unfinished')}, violations {summary.get('violation_samples')}")
    if not gaps and summary.get("gaps"):
        problems.append(f"{summary['gaps']} gaps in the event numbers of one connection")
    for what, holds in expect:
        if not holds:
            problems.append(what)
    if problems:
        fail("; ".join(problems))


def proxy_scenario(cluster):
    (port,) = cluster.start_servers(1)
    faults = dict(drop=0.01, delay=(0, 300), delay_share=0.05, cut=0.05)
    proxies = [cluster.proxy(port, seed=seed, **faults) for seed in (1, 2)]
    summary, code = cluster.run_bots([p.port for p in proxies], "--rooms", "40", "--seats", "2", "--pace", "20,60",
                                     "--seed", "7", seconds=55)
    counts = [p.counts.as_dict() for p in proxies]
    print(json.dumps({"proxies": counts}))
    total = {k: sum(c[k] for c in counts) for k in counts[0]}
    check(summary, code, [
        ("no connection was dropped", total["dropped"] > 0),
        ("no frame was cut", total["cut"] > 0),
        ("no chunk was delayed", total["delayed"] > 0),
        ("the bots never came back from a drop", summary.get("reconnections", 0) > 0),
        ("the server's computer never played a dropped seat", summary.get("computer_moves_seen", 0) > 0),
        ("the server stopped", cluster.servers[0].poll() is None),
    ])


def vanish_forge_scenario(cluster):
    (port,) = cluster.start_servers(1)
    summary, code = cluster.run_bots([port], "--rooms", "12", "--seats", "3", "--pace", "5,20", "--vanish-share", "0.25",
                                     "--forge", "--seed", "11", seconds=150)
    forge = summary.get("forge", {})
    check(summary, code, [
        ("no bot vanished", summary.get("vanished", 0) >= 5),
        ("not every vanished bot came back", summary.get("reconnections", 0) >= summary.get("vanished", 0)),
        ("the server's computer never played a vanished seat", summary.get("computer_moves_seen", 0) > 0),
        ("random tokens were not all refused", forge.get("random_refused") == forge.get("random_tried") == 3),
        ("near-miss tokens were not all refused", forge.get("near_miss_refused") == forge.get("near_miss_tried") == 2),
        ("an ended room's tokens were not refused", forge.get("ended_room_refused") == forge.get("ended_room_tried") == 2),
        ("a seated connection's resume was not refused", forge.get("seated_refused") == forge.get("seated_tried") == 2),
        ("a contested seat did not end with one holder",
         forge.get("duplicate_single_holder") == forge.get("duplicate_contests") == 2),
        ("the server stopped", cluster.servers[0].poll() is None),
    ])


def metric(port, name):
    """One value of a server's /metrics, summed over its series."""
    with urllib.request.urlopen(f"http://127.0.0.1:{port}/metrics", timeout=5) as r:
        text = r.read().decode()
    return sum(float(line.split()[-1]) for line in text.splitlines()
               if line.startswith(name) and not line.startswith("#") and line[len(name)] in " {")


def killed(summary, rooms):
    """What every takeover scenario asks of the bots' summary."""
    recovery = summary.get("recovery_ms") or {}
    return [
        (f"not all {rooms} rooms were played", summary.get("rooms") == rooms),
        ("no player came back from a killed server", summary.get("reconnections", 0) > 0),
        (f"a room took {recovery.get('max')} ms to come back, more than {RECOVER_MS} ms",
         (recovery.get("max") or 0) <= RECOVER_MS),
    ]


def kill_scenario(cluster, servers, kills, rooms):
    _, ports = cluster.shared(servers)
    bots = cluster.start_bots(ports, "--rooms", str(rooms), "--seats", "2", "--pace", "30,90", "--seed", "5",
                              "--recover-limit", str(RECOVER_MS), seconds=150)
    time.sleep(8)  # every room in play
    for index in range(kills):
        cluster.kill9(index)
    summary, code = cluster.wait_bots(bots)
    survivors = ports[kills:]
    takeovers = sum(metric(p, "ludo_takeovers_total") for p in survivors)
    print(json.dumps({"takeovers": takeovers}))
    check(summary, code, killed(summary, rooms) + [
        ("no room was taken over", takeovers > 0),
        ("a survivor stopped", all(cluster.servers[i].poll() is None for i in range(kills, servers))),
    ])


def redis_restart_scenario(cluster):
    redis, ports = cluster.shared(2)
    bots = cluster.start_bots(ports, "--rooms", "60", "--seats", "2", "--pace", "30,90", "--seed", "9", seconds=150)
    time.sleep(8)
    cluster.stop_redis(redis)
    # Rooms asked for while Redis is away wait for it, then open.
    late = cluster.start_bots(ports, "--rooms", "4", "--seats", "2", "--pace", "30,90", "--seed", "10", seconds=150)
    time.sleep(4)
    cluster.restart_redis(redis)
    summary, code = cluster.wait_bots(bots)
    late_summary, late_code = cluster.wait_bots(late)
    # A player forwarded to another process hears nothing while Redis is
    # away, and what it sends is lost: gaps then a snapshot are its way back,
    # and the turns it answered meanwhile are the computer's, as on a bad line.
    outage = ("answer-ignored",)
    check(summary, code, [("the servers stopped", all(p.poll() is None for p in cluster.servers)),
                          ("the outage went unnoticed", summary.get("gaps", 0) > 0)], gaps=True, allowed=outage)
    check(late_summary, late_code, [("the rooms asked for meanwhile did not all open", late_summary.get("rooms") == 4)],
          gaps=True, allowed=outage)


def shared_proxy_scenario(cluster):
    _, ports = cluster.shared(2)
    faults = dict(drop=0.01, delay=(0, 300), delay_share=0.05, cut=0.05)
    proxies = [cluster.proxy(port, seed=seed, **faults) for seed, port in zip((3, 4), ports)]
    summary, code = cluster.run_bots([p.port for p in proxies], "--rooms", "40", "--seats", "2", "--pace", "20,60",
                                     "--seed", "8", seconds=90)
    total = {k: sum(p.counts.as_dict()[k] for p in proxies) for k in proxies[0].counts.as_dict()}
    print(json.dumps({"proxies": total}))
    check(summary, code, [
        ("no connection was dropped", total["dropped"] > 0),
        ("no frame was cut", total["cut"] > 0),
        ("the bots never came back from a drop", summary.get("reconnections", 0) > 0),
    ])


def shared_forge_scenario(cluster):
    _, ports = cluster.shared(2)
    summary, code = cluster.run_bots(ports, "--rooms", "12", "--seats", "3", "--pace", "5,20", "--vanish-share", "0.25",
                                     "--forge", "--seed", "12", seconds=60)
    forge = summary.get("forge", {})
    check(summary, code, [
        ("no bot vanished", summary.get("vanished", 0) >= 5),
        ("random tokens were not all refused", forge.get("random_refused") == forge.get("random_tried") == 3),
        ("near-miss tokens were not all refused", forge.get("near_miss_refused") == forge.get("near_miss_tried") == 2),
        ("an ended room's tokens were not refused", forge.get("ended_room_refused") == forge.get("ended_room_tried") == 2),
        ("a contested seat did not end with one holder",
         forge.get("duplicate_single_holder") == forge.get("duplicate_contests") == 2),
    ])


def soak_scenario(cluster):
    # About 1,000 rooms over the minute where the machine has the cores for
    # them; fewer on a small machine, whose bots would otherwise only wait.
    rooms = 1000 if CORES >= 4 else 250 * CORES
    redis, ports = cluster.shared(2)
    bots = cluster.start_bots(ports, "--rooms", str(rooms), "--seats", "2", "--pace", "40,120", "--seed", "21",
                              "--recover-limit", str(RECOVER_MS), seconds=150)
    t0 = time.monotonic()
    # Each server is killed once in the minute and started again on its port: takeovers forced.
    for index, at in ((0, 12), (1, 27)):
        time.sleep(max(0, t0 + at - time.monotonic()))
        cluster.kill9(index)
        time.sleep(1)
        cluster.restart_server(index, ports[index], redis)
    summary, code = cluster.wait_bots(bots)
    print(json.dumps({"soak_rooms": rooms, "soak_seconds": round(time.monotonic() - t0, 1)}))
    check(summary, code, killed(summary, rooms))


SCENARIOS = {
    "proxy": proxy_scenario,
    "vanish-forge": vanish_forge_scenario,
    # A small machine's survivor takes over fewer rooms at once.
    "kill-1-of-2": lambda c, rooms=120 if CORES >= 4 else 30 * CORES: kill_scenario(c, 2, 1, rooms),
    "kill-3-of-4": lambda c, rooms=120 if CORES >= 4 else 30 * CORES: kill_scenario(c, 4, 3, rooms),
    "redis-restart": redis_restart_scenario,
    "shared-proxy": shared_proxy_scenario,
    "shared-forge": shared_forge_scenario,
    "soak": soak_scenario,
}


def main():
    if len(sys.argv) not in (4, 5) or sys.argv[1] not in SCENARIOS:
        sys.exit(__doc__)
    scenario, server, bots = sys.argv[1:4]
    sized = [int(sys.argv[4])] if len(sys.argv) == 5 and sys.argv[1].startswith("kill-") else []
    # A ctest timeout's SIGTERM still runs the clean-up below.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    t0 = time.monotonic()
    with tempfile.TemporaryDirectory() as folder:
        cluster = Cluster(server, bots, folder)
        try:
            SCENARIOS[scenario](cluster, *sized)
        finally:
            cluster.close()
    print(f"{scenario}: passed in {time.monotonic() - t0:.1f} s")


if __name__ == "__main__":
    main()
