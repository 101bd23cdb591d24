#!/usr/bin/env python3
"""The server's metrics as Prometheus reads them: the scrape MetricsSample
prints, line by line against the text format's grammar (stricter than the
parser), then through prometheus_client's own parser, which must find every
family, help text, label and value MetricsSample set.

usage: metrics_parse.py METRICS_SAMPLE
"""
import math
import re
import subprocess
import sys

try:
    from prometheus_client.parser import text_string_to_metric_families
except ImportError:
    print("metrics_parse: skipped: no prometheus_client (apt-get install python3-prometheus-client)")
    sys.exit(77)

NAME = r"[a-zA-Z_:][a-zA-Z0-9_:]*"
LABEL = r'[a-zA-Z_][a-zA-Z0-9_]*="(?:[^"\\\n]|\\[\\"n])*"'
VALUE = r"[+-]?(?:Inf|NaN|(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?)"
HELP_LINE = re.compile(rf"# HELP ({NAME}) ((?:[^\\\n]|\\[\\n])*)")
TYPE_LINE = re.compile(rf"# TYPE ({NAME}) (counter|gauge|histogram)")
SAMPLE_LINE = re.compile(rf"({NAME})(?:\{{{LABEL}(?:,{LABEL})*\}})? {VALUE}")
SUFFIXES = {"counter": [""], "gauge": [""], "histogram": ["_bucket", "_sum", "_count"]}

INF = math.inf
# Family, type, help, and its samples as the parser gives them (counters lose _total from the family's name).
EXPECTED = [
    ("ludo_balance", "gauge", "A gauge below zero, with a backslash \\ in its help.", [
        ("ludo_balance", {}, -0.5)]),
    ("ludo_match_minutes", "histogram", "Match length.", [
        ("ludo_match_minutes_bucket", {"mode": "private", "le": "0.5"}, 1),
        ("ludo_match_minutes_bucket", {"mode": "private", "le": "1"}, 3),
        ("ludo_match_minutes_bucket", {"mode": "private", "le": "2.5"}, 3),
        ("ludo_match_minutes_bucket", {"mode": "private", "le": "10"}, 4),
        ("ludo_match_minutes_bucket", {"mode": "private", "le": "+Inf"}, 5),
        ("ludo_match_minutes_sum", {"mode": "private"}, 65.25),
        ("ludo_match_minutes_count", {"mode": "private"}, 5),
        ("ludo_match_minutes_bucket", {"mode": "quick", "le": "0.5"}, 3),
        ("ludo_match_minutes_bucket", {"mode": "quick", "le": "1"}, 3),
        ("ludo_match_minutes_bucket", {"mode": "quick", "le": "2.5"}, 4),
        ("ludo_match_minutes_bucket", {"mode": "quick", "le": "10"}, 4),
        ("ludo_match_minutes_bucket", {"mode": "quick", "le": "+Inf"}, 5),
        ("ludo_match_minutes_sum", {"mode": "quick"}, 32.625),
        ("ludo_match_minutes_count", {"mode": "quick"}, 5)]),
    ("ludo_moves_per_second", "gauge", "Moves per second over 10 s.", [
        ("ludo_moves_per_second", {}, 1.5)]),
    ("ludo_requests", "counter", 'Requests answered, by "route".\nOne line in the scrape.', [
        ("ludo_requests_total", {"route": "/play"}, 41),
        ("ludo_requests_total", {"route": 'C:\\rooms "quoted"\nnext'}, 1),
        ("ludo_requests_total", {"route": "Grün ♟"}, 1e21)]),
    ("ludo_rooms", "gauge", "Rooms held, read at the scrape.", [
        ("ludo_rooms", {"instance": "8081"}, 7)]),
    ("ludo_tiny", "gauge", "A very small gauge.", [
        ("ludo_tiny", {}, 1e-7)]),
    ("ludo_unbounded", "gauge", "Infinities.", [
        ("ludo_unbounded", {"sign": "minus"}, -INF),
        ("ludo_unbounded", {"sign": "plus"}, INF)]),
    ("ludo_unknown", "gauge", "Not a number.", [
        ("ludo_unknown", {}, math.nan)]),
]


def fail(why):
    sys.exit(f"metrics_parse: {why}")


def same(a, b):
    return (math.isnan(a) and math.isnan(b)) or a == b


text = subprocess.run([sys.argv[1]], check=True, capture_output=True, encoding="utf-8").stdout
if not text.endswith("\n"):
    fail("the scrape does not end with a newline")

# The grammar, and each sample under the HELP and TYPE of its own family, each family once.
families, family, kind, helped = [], None, None, None
for number, line in enumerate(text.split("\n")[:-1], 1):
    where = f"line {number}: {line!r}"
    if m := HELP_LINE.fullmatch(line):
        if m.group(1) in families:
            fail(f"{where}: a second HELP for {m.group(1)}")
        helped, family, kind = m.group(1), None, None
    elif m := TYPE_LINE.fullmatch(line):
        if m.group(1) != helped:
            fail(f"{where}: TYPE without its HELP just before")
        family, kind = m.group(1), m.group(2)
        families.append(family)
    elif m := SAMPLE_LINE.fullmatch(line):
        if family is None or m.group(1) not in [family + s for s in SUFFIXES[kind]]:
            fail(f"{where}: a sample outside its family ({family}, {kind})")
    else:
        fail(f"{where}: not in the text format")
if families != sorted(families):
    fail(f"families out of order: {families}")

parsed = [(f.name, f.type, f.documentation, [(s.name, s.labels, s.value) for s in f.samples])
          for f in text_string_to_metric_families(text)]
if [p[:3] for p in parsed] != [e[:3] for e in EXPECTED]:
    fail(f"families differ:\n  parsed   {[p[:3] for p in parsed]}\n  expected {[e[:3] for e in EXPECTED]}")
for (name, _, _, got), (_, _, _, want) in zip(parsed, EXPECTED):
    if len(got) != len(want) or not all(g[:2] == w[:2] and same(g[2], w[2]) for g, w in zip(got, want)):
        fail(f"{name}'s samples differ:\n  parsed   {got}\n  expected {want}")
print(f"metrics_parse: {len(parsed)} families, {sum(len(p[3]) for p in parsed)} samples read as written")
