#!/usr/bin/env python3
"""Checks that every text on every screen stays in its place, at the sizes a
player meets: a tall phone (972 x 1728), a landscape window (1600 x 900) and
the smallest window (270 x 480), with the longest names the name fields take.

Renders every screen and overlay as a player finds it (tools/render-screens.sh,
with the texts and shapes of each picture written beside it) and, for each
text shown (not fading, not under an overlay), where its glyphs are:
  - it runs out of no side of the box it was given;
  - it has not shrunk below the game's smallest text (44 reference pixels);
  - it overlaps no other text, and no picture or shape but those it stands on:
    an element drawn before it that holds the whole of it (its background);
    what lies under one of its backgrounds (a panel, an overlay's dimmed
    layer) is out of sight, and does not count. It keeps 8 reference pixels
    of clear space from every element it overlaps no more than that.
A picture counts where its visible pixels are, not its transparent margins.

A finding can be allowed for a while, with a reason, in tools/layout_allow.txt
(a place another change is mending): a line "PICTURE | TEXT | OTHER  # why",
where PICTURE is the picture's name without its size (or *), TEXT the object
that drew the text and OTHER the element's object, "its box" for a text that
runs out of its box or "its size" for one that shrank too far. An allowance
that matches nothing any more fails the check, so the list only shrinks.

  tools/layout_check.py [LUDO]         exit 1 and a line per finding
  tools/layout_check.py --from DIR     check pictures already in DIR (SIZE/NAME.json)
"""
import json
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SIZES = ["972x1728", "1600x900", "270x480"]
ALLOW = os.path.join(HERE, "layout_allow.txt")
SLACK = 0.5  # pixels: rounding of boxes written to one decimal
SHOWN = 0.1  # an element fainter than this is not seen
COVERS = 0.3  # a layer at least this opaque hides what is under it (as for the painter's "covered")
REFERENCE = (1080, 1920)  # the frame every screen is laid out in
MARGIN = 8  # reference pixels of clear space around a text
SMALLEST = 44  # reference pixels: the line height of the smallest text (docs/look.md)


def inside(a, b, slack=SLACK):
    """True when box a lies within box b."""
    return (a[0] >= b[0] - slack and a[1] >= b[1] - slack and
            a[0] + a[2] <= b[0] + b[2] + slack and a[1] + a[3] <= b[1] + b[3] + slack)


def overlap(a, b, slack=SLACK):
    """True when boxes a and b share more than a sliver."""
    w = min(a[0] + a[2], b[0] + b[2]) - max(a[0], b[0])
    h = min(a[1] + a[3], b[1] + b[3]) - max(a[1], b[1])
    return w > slack and h > slack


def shown_texts(drawn):
    return [t for t in drawn["texts"]
            if t["text"].strip() and t["colour"][3] >= 0.99 and not t["covered"]]


def grown(box, by):
    return [box[0] - by, box[1] - by, box[2] + 2 * by, box[3] + 2 * by]


def scale_of(size):
    """Pixels per reference pixel: the reference frame fitted into the picture."""
    w, h = (int(v) for v in size.split("x"))
    return min(w / REFERENCE[0], h / REFERENCE[1])


def findings(drawn, scale):
    """(text object, other element or "its box", words, what) for each fault of one picture."""
    out = []
    texts = shown_texts(drawn)
    shapes = [s for s in drawn["shapes"] if s["alpha"] >= SHOWN]
    margin = MARGIN * scale
    # The smallest text's font size here; a text set in it may be rounded down to whole points.
    exact = SMALLEST * 0.75 * scale
    smallest = min(exact, max(6, round(exact)))
    for t in texts:
        if not inside(t["ink"], t["area"]):
            out.append((t["object"], "its box", t["text"], "runs out of its box"))
        if t["pixels"] < smallest - 0.01:
            out.append((t["object"], "its size", t["text"],
                        f"has shrunk to {t['pixels']:.1f} px, below the smallest text ({smallest:.1f} px here)"))
        # What the text stands on, and from where in the drawing order its
        # backgrounds hide what lies beneath them (an overlay's dimmed layer).
        grounds = [s for s in shapes if s["order"] < t["order"] and inside(t["ink"], s["box"])]
        hidden_below = max((s["order"] for s in grounds if s["alpha"] >= COVERS), default=-1)
        for s in shapes:
            if s["order"] < hidden_below or not overlap(grown(t["ink"], margin), s["box"]):
                continue
            if inside(t["ink"], s["box"]):
                continue  # stands on it, or (drawn later) lies under it whole
            what = s["picture"] or "a filled shape"
            close = "overlaps" if overlap(t["ink"], s["box"]) else f"comes within {MARGIN} of"
            out.append((t["object"], s["object"], t["text"], f"{close} {s['object']} ({what})"))
    for i, a in enumerate(texts):
        for b in texts[i + 1:]:
            if overlap(grown(a["ink"], margin), b["ink"]):
                close = "overlaps" if overlap(a["ink"], b["ink"]) else f"comes within {MARGIN} of"
                out.append((a["object"], b["object"], a["text"], f"{close} the text \"{b['text']}\" of {b['object']}"))
    return out


def read_allowances():
    allowed = []
    if not os.path.exists(ALLOW):
        return allowed
    with open(ALLOW) as f:
        for n, line in enumerate(f, 1):
            entry, _, why = line.partition("#")
            if not entry.strip():
                continue
            parts = [p.strip() for p in entry.split("|")]
            if len(parts) != 3 or not why.strip():
                sys.exit(f"{ALLOW}:{n}: write PICTURE | TEXT | OTHER  # why")
            allowed.append({"line": n, "key": tuple(parts), "used": False})
    return allowed


def allowed_by(allowed, picture, text_object, other):
    for a in allowed:
        p, t, o = a["key"]
        if p in ("*", picture) and t == text_object and o == other:
            a["used"] = True
            return True
    return False


def check(root):
    problems, seen = [], 0
    allowed = read_allowances()
    for size in SIZES:
        folder = os.path.join(root, size)
        for name in sorted(f[:-5] for f in os.listdir(folder) if f.endswith(".json")):
            with open(os.path.join(folder, name + ".json")) as f:
                drawn = json.load(f)
            seen += len(shown_texts(drawn))
            reported = set()
            for text_object, other, words, what in findings(drawn, scale_of(size)):
                if (text_object, other) in reported or allowed_by(allowed, name, text_object, other):
                    continue
                reported.add((text_object, other))
                problems.append(f"{name} at {size}: \"{words}\" ({text_object}) {what}")
    for a in allowed:
        if not a["used"]:
            problems.append(f"{ALLOW}:{a['line']}: allows what no picture shows any more: {' | '.join(a['key'])}")
    return seen, problems


def render(root, ludo):
    # The three sizes at once: each is a run of short single-threaded programs.
    env = dict(os.environ, TEXTS="1", LONG_NAMES="1")
    runs = []
    for size in SIZES:
        log = open(os.path.join(root, size + ".log"), "w")
        runs.append((subprocess.Popen([os.path.join(HERE, "render-screens.sh"), os.path.join(root, size), size, ludo],
                                      env=env, stdout=subprocess.DEVNULL, stderr=log), log, size))
    failed = False
    for p, log, size in runs:
        failed |= p.wait() != 0
        log.close()
    if failed:
        for _, log, size in runs:
            with open(log.name) as f:
                sys.stderr.write(f.read())
        sys.exit("layout_check: the pictures could not be made")


def self_test():
    """The check itself on a picture made up for it: it must tell each fault."""
    def text(obj, box, order, area=None, covered=False):
        return {"text": obj, "object": obj, "box": box, "ink": box, "area": area or box, "pixels": 20.0,
                "colour": [0, 0, 0, 1.0], "covered": covered, "order": order}

    def shape(obj, box, order, alpha=1.0):
        return {"object": obj, "picture": obj, "box": box, "alpha": alpha, "order": order}

    drawn = {
        "shapes": [shape("Board", [0, 0, 100, 100], 0), shape("Panel", [10, 10, 80, 40], 1),
                   shape("Window", [12, 12, 10, 10], 2), shape("Dim", [0, 50, 100, 50], 6, alpha=0.7),
                   shape("Card", [20, 60, 60, 30], 7)],
        "texts": [text("OnPanel", [40, 12, 20, 8], 3),             # on the panel, clear of the window
                  text("Touching", [23, 25, 20, 8], 4),            # on the panel, within the margin of the window
                  text("Spilling", [60, 30, 30, 8], 5, area=[60, 30, 20, 8]),
                  text("OverTheDim", [30, 65, 20, 8], 8),          # the board under the dim is out of sight
                  text("Hidden", [5, 95, 4, 2], 5, covered=True)],
    }
    got = {(t, o) for t, o, _, _ in findings(drawn, 0.5)}  # a margin of 4 px, the smallest text 16 px
    want = {("Touching", "Window"), ("Spilling", "its box")}
    if got != want:
        sys.exit(f"layout_check: the check itself is broken: found {sorted(got)}, not {sorted(want)}")


def main():
    self_test()
    args = sys.argv[1:]
    if args[:1] == ["--from"]:
        seen, problems = check(args[1])
    else:
        ludo = args[0] if args else os.path.join(HERE, "..", "build", "release", "app", "ludo")
        with tempfile.TemporaryDirectory() as root:
            render(root, ludo)
            seen, problems = check(root)
    for p in problems:
        print(p)
    print(f"layout_check: {seen} texts on every screen at {', '.join(SIZES)}, {len(problems)} out of place",
          file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
