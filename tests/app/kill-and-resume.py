#!/usr/bin/env python3
"""Kills autoplayed matches with SIGKILL at random moments, resumes them from
what the game kept, and checks that each ends exactly as the same match never
killed: the same finishing order and the same numbers of turns, moves and
captures.

    kill-and-resume.py LUDO [KILLS] [WORKERS]

KILLS (default 1000) is how many kills to make over all modes and seat
counts; WORKERS (default: twice the cores) runs trials side by side, which
mostly wait. Every run gets a data folder of its own under a temporary
folder, removed at the end."""
import json
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
from concurrent.futures import ThreadPoolExecutor

LUDO = sys.argv[1]
KILLS = int(sys.argv[2]) if len(sys.argv) > 2 else 1000
WORKERS = int(sys.argv[3]) if len(sys.argv) > 3 else 2 * (os.cpu_count() or 2)
CONFIGS = [(mode, seats) for mode in ("computer", "local") for seats in (2, 3, 4)]
KILLS_PER_MATCH = 3
PACED_SECONDS = 0.3  # how long a paced match lasts, so that kills fall inside it
COMPARED = ("finishing_order", "turns", "moves", "captures", "mode", "seats")

root = tempfile.mkdtemp(prefix="ludo-kill-")
lock = threading.Lock()
totals = {"kills": 0, "resumed": 0, "trials": 0}
failures = []


def command(folder, seed, mode, seats, pace=None):
    line = [LUDO, "--headless", "--autoplay", "--resume", "--data-folder", folder,
            "--seed", str(seed), "--mode", mode, "--seats", str(seats)]
    return line + (["--pace", str(pace)] if pace else [])


def match_line(out):
    for line in out.splitlines():
        if line.startswith("{") and '"summary"' not in line:
            return json.loads(line)
    return None


def run_to_end(folder, seed, mode, seats):
    done = subprocess.run(command(folder, seed, mode, seats), capture_output=True, text=True, timeout=120)
    if done.returncode != 0:
        raise RuntimeError(f"exit {done.returncode}: {done.stderr.strip()[-400:]}")
    return match_line(done.stdout)


def trial(n):
    mode, seats = CONFIGS[n % len(CONFIGS)]
    seed = 1000 + n
    rng = random.Random(n)
    started = time.monotonic()
    reference = run_to_end(os.path.join(root, f"ref{n}"), seed, mode, seats)
    # A start takes about what the unpaced run took (its match is quick): the
    # kills fall anywhere from the start to the paced match's end, however
    # loaded the machine is.
    start_up = time.monotonic() - started
    pace = max(1.0, reference["game_seconds"] / PACED_SECONDS)
    folder = os.path.join(root, f"run{n}")
    os.makedirs(folder)
    kills = resumed = 0
    ended = None
    for _ in range(KILLS_PER_MATCH):
        p = subprocess.Popen(command(folder, seed, mode, seats, pace), stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        time.sleep(rng.uniform(0, start_up + PACED_SECONDS))
        p.send_signal(signal.SIGKILL)
        out, _ = p.communicate(timeout=60)
        line = match_line(out)
        if p.returncode == -signal.SIGKILL:
            kills += 1
        if line:  # it ended before the kill
            ended = line
            break
    if ended is None:
        ended = run_to_end(folder, seed, mode, seats)
    resumed = 1 if ended.get("resumed_at_turn", 0) > 0 else 0
    with lock:
        totals["kills"] += kills
        totals["resumed"] += resumed
        totals["trials"] += 1
        diff = {k: (reference.get(k), ended.get(k)) for k in COMPARED if reference.get(k) != ended.get(k)}
        if diff:
            failures.append(f"--seed {seed} --mode {mode} --seats {seats}: {diff}")
    return kills


def main():
    try:
        # Rounds of trials until enough kills are made; each trial kills up to three times.
        n = 0
        with ThreadPoolExecutor(WORKERS) as pool:
            while totals["kills"] < KILLS and not failures:
                batch = max(WORKERS, (KILLS - totals["kills"]) // KILLS_PER_MATCH + 1)
                list(pool.map(trial, range(n, n + batch)))
                n += batch
    finally:
        shutil.rmtree(root, ignore_errors=True)
    print(f"{totals['kills']} kills over {totals['trials']} matches; {totals['resumed']} ended in a run that resumed a kept match")
    for f in failures:
        print("differs from the match never killed:", f)
    if failures:
        return 1
    # The kills must reach into matches, not only their start-up.
    if totals["resumed"] < totals["trials"] // 2:
        print("too few kills fell inside a match for the test to mean anything")
        return 1
    return 0


sys.exit(main())
