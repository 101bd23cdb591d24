#!/usr/bin/env python3
"""Online matches under faults, all on 127.0.0.1: the script starts its own
ludo-server processes (and, for scenarios that share rooms, a redis-server),
proxies that drop, delay and cut, and ludo_cluster_bots, and kills all of it
at the end whatever happens. A scenario passes when the bots' summary says
every room ended as the match its seed gives, with no violation, and the
faults it was to inject did happen.

usage: cluster_faults.py SCENARIO LUDO_SERVER LUDO_CLUSTER_BOTS
  proxy         40 two-seat rooms through two proxies in front of one server:
                drops (1% of client chunks), delays (0-300 ms), cut frames (5%)
  vanish-forge  rooms of three whose players reset their connections and come
                back, forged and near-miss tokens, a token of an ended room, a
                seated connection's resume, two connections resuming one seat
"""
import ctypes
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
        out = os.path.join(self.folder, f"bots-{len(self.processes)}.json")
        servers = ",".join(f"127.0.0.1:{p}" for p in ports)
        p = self._spawn([self.bots_program, "--servers", servers, "--seconds", str(seconds), "--out", out, *args],
                        stdout=subprocess.DEVNULL)
        try:
            code = p.wait(seconds + 30)
        except subprocess.TimeoutExpired:
            fail(f"ludo_cluster_bots did not stop within {seconds + 30} s")
        if not os.path.exists(out):
            fail(f"ludo_cluster_bots wrote no summary (exit {code})")
        with open(out) as f:
            return json.load(f), code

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


def check(summary, code, expect, gaps=False):
    """The bots' verdict, and that the faults the scenario was for happened.
    A gap in event numbers is no violation to the bots (they ask for a
    snapshot, as the game does), but on one server over TCP there is none to
    excuse it: `gaps` allows them."""
    shown = {k: summary.get(k) for k in ("seconds", "rooms", "finished", "identical", "violations", "gaps", "reconnections",
                                          "recovery_ms", "roll_to_rolled_ms", "vanished", "computer_moves_seen", "forge",
                                          "matches")}
    print(json.dumps(shown))
    problems = []
    if code != 0 or not summary.get("ok"):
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
                                     "--forge", "--seed", "11", seconds=50)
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


SCENARIOS = {"proxy": proxy_scenario, "vanish-forge": vanish_forge_scenario}


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in SCENARIOS:
        sys.exit(__doc__)
    scenario, server, bots = sys.argv[1:]
    # A ctest timeout's SIGTERM still runs the clean-up below.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    t0 = time.monotonic()
    with tempfile.TemporaryDirectory() as folder:
        cluster = Cluster(server, bots, folder)
        try:
            SCENARIOS[scenario](cluster)
        finally:
            cluster.close()
    print(f"{scenario}: passed in {time.monotonic() - t0:.1f} s")


if __name__ == "__main__":
    main()
