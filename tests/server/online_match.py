#!/usr/bin/env python3
"""Whole online matches between real game programs through a real ludo-server,
all on 127.0.0.1: a private room by its code, and a quick match. Each player
is `ludo --headless --online`, which taps its die and pieces through the match
screen; both must end with the same ranking and history, and the dice verified.

usage: online_match.py LUDO LUDO_SERVER
"""
import json
import os
import re
import subprocess
import sys
import tempfile
import time

LUDO, SERVER = sys.argv[1], sys.argv[2]
PACE = "16"         # the game's clock runs sixteen times as fast as the server's
LIMIT = 300         # seconds any one match may take


def start_server():
    server = subprocess.Popen([SERVER, "--listen", "127.0.0.1:0"], stdout=subprocess.PIPE, text=True)
    line = server.stdout.readline()
    found = re.search(r"listening on 127\.0\.0\.1:(\d+)", line)
    if not found:
        server.kill()
        sys.exit(f"ludo-server did not say where it listens: {line!r}")
    return server, found.group(1)


def player(port, room, name, seats, home):
    env = dict(os.environ, LUDO_GAME_SERVER=f"ws://127.0.0.1:{port}", LUDO_SERVER_URL=f"http://127.0.0.1:{port}/games/android/fourpawns/",
               LUDO_PING_ADDRESS="127.0.0.1", HOME=home, XDG_DATA_HOME=os.path.join(home, "data"),
               XDG_CONFIG_HOME=os.path.join(home, "config"))
    return subprocess.Popen([LUDO, "--headless", "--online", room, "--seats", str(seats), "--name", name, "--pace", PACE],
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, env=env)


def lines_of(process):
    try:
        out, _ = process.communicate(timeout=LIMIT)
    except subprocess.TimeoutExpired:
        process.kill()
        sys.exit("a player did not finish its match in time")
    return [json.loads(l) for l in out.splitlines() if l.startswith("{")], process.returncode


def check(results, seats):
    ends = [next((l for l in lines if "online" in l), None) for lines, _ in results]
    for (lines, code), end in zip(results, ends):
        if end is None or end.get("online") != "over":
            sys.exit(f"a player's match did not end: {lines[-1:] if lines else 'no output'}")
        if end["dice"] != "dice verified" or code != 0:
            sys.exit(f"the dice did not verify: {end['dice']} (exit {code})")
    if len({json.dumps(e["ranking"]) for e in ends}) != 1 or len({e["history"] for e in ends}) != 1:
        sys.exit(f"the players saw different matches: {[e['ranking'] for e in ends]}")
    if len(ends[0]["ranking"]) != seats or sorted({e["seat"] for e in ends}) != list(range(seats)):
        sys.exit(f"the seats or the ranking are wrong: {ends}")
    return ends[0]


def main():
    server, port = start_server()
    try:
        with tempfile.TemporaryDirectory() as home:
            t0 = time.monotonic()
            creator = player(port, "create", "Ann", 2, os.path.join(home, "a"))
            first = json.loads(creator.stdout.readline())
            code = first["room"]
            if not (len(code) == 5 and code.isdigit()) or first["seat"] != 0:
                sys.exit(f"the room's creator got no code or seat 0: {first}")
            guest = player(port, code, "Bob", 2, os.path.join(home, "b"))
            results = [lines_of(creator), lines_of(guest)]
            results[0][0].insert(0, first)
            end = check(results, 2)
            print(f"room {code}: {end['turns']} turns, ranking {end['ranking']}, {time.monotonic() - t0:.1f} s")

            t0 = time.monotonic()
            quick = [player(port, "quick", name, 3, os.path.join(home, name)) for name in ("Cem", "Dee", "Eve")]
            end = check([lines_of(p) for p in quick], 3)
            print(f"quick match: {end['turns']} turns, ranking {end['ranking']}, {time.monotonic() - t0:.1f} s")
    finally:
        server.terminate()
        server.wait(timeout=10)


main()
