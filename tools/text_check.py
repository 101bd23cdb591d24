#!/usr/bin/env python3
"""Checks every text on every screen for size and contrast, as a player at
360 x 640 sees it, and that the banner ad hides no text and no button.

Renders every screen and overlay as a player finds it, banner included
(tools/render-screens.sh, with the texts, buttons and banners of each picture
written beside it) and, for each text drawn:
  - no banner may stand over it (nor over any button);
  - its font size must be at least 11 px;
  - its contrast with what is behind it must reach WCAG AA: 4.5:1, or 3:1 for
    large text (24 px and more, or 18.66 px and more in bold).
What is behind a text is read from the picture: the pixels along the edge of
the text's box, where the glyphs are not.

  tools/text_check.py [LUDO]     exit 1 and a line per text when one fails
"""
import json
import os
import subprocess
import sys
import tempfile

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
SIZE = "360x640"
MIN_PIXELS = 11.0


def luminance(rgb):
    def lin(c):
        c /= 255
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = rgb[:3]
    return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b)


def contrast(a, b):
    la, lb = luminance(a), luminance(b)
    return (max(la, lb) + 0.05) / (min(la, lb) + 0.05)


def background(pic, box):
    """The colour behind a text: the median along the edge of its box."""
    x, y, w, h = box
    x0, y0 = max(0, int(x)), max(0, int(y))
    x1, y1 = min(pic.width - 1, int(x + w)), min(pic.height - 1, int(y + h))
    if x1 <= x0 or y1 <= y0:
        return None
    px = pic.load()
    edge = [px[i, y0] for i in range(x0, x1 + 1)] + [px[i, y1] for i in range(x0, x1 + 1)]
    edge += [px[x0, j] for j in range(y0, y1 + 1)] + [px[x1, j] for j in range(y0, y1 + 1)]
    edge.sort(key=luminance)
    return edge[len(edge) // 2]


def covered(pic, box, colour):
    """True when something drawn later hides the text (a dimmed layer or a
    panel on top): no pixel in its box is near the text's own colour."""
    x, y, w, h = box
    px = pic.load()
    best = 1e9
    for j in range(max(0, int(y)), min(pic.height, int(y + h) + 1)):
        for i in range(max(0, int(x)), min(pic.width, int(x + w) + 1)):
            p = px[i, j]
            best = min(best, abs(p[0] - colour[0]) + abs(p[1] - colour[1]) + abs(p[2] - colour[2]))
    return best > 90


def check(folder):
    problems, seen, banners = [], 0, 0
    for name in sorted(f[:-5] for f in os.listdir(folder) if f.endswith(".json")):
        pic = Image.open(os.path.join(folder, name + ".png")).convert("RGB")
        with open(os.path.join(folder, name + ".json")) as f:
            drawn = json.load(f)
        banners += len(drawn["banners"])
        for b in drawn["buttons"]:
            if b["underBanner"]:
                problems.append(f"{name}: the button {b['name']} is under the banner")
        for t in drawn["texts"]:
            if t["underBanner"] and t["text"].strip():
                problems.append(f"{name}: \"{t['text']}\" is under the banner")
                continue
            if not t["text"].strip() or t["colour"][3] < 0.99:
                continue  # empty, or fading in or out
            if t.get("covered") or covered(pic, t["box"], t["colour"]):
                continue  # under an overlay: not meant to be read now
            seen += 1
            where = f"{name}: \"{t['text']}\""
            if t["pixels"] < MIN_PIXELS - 0.01:
                problems.append(f"{where} is {t['pixels']:.1f} px (at least {MIN_PIXELS:.0f})")
            behind = background(pic, t["box"])
            if behind is None:
                continue
            large = t["pixels"] >= 24 or (t["bold"] and t["pixels"] >= 18.66)
            need = 3.0 if large else 4.5
            ratio = contrast(t["colour"], behind)
            if ratio < need:
                problems.append(f"{where} has a contrast of {ratio:.2f}:1 on #{behind[0]:02X}{behind[1]:02X}{behind[2]:02X} "
                                f"(at least {need}:1)")
    return seen, banners, problems


def main():
    ludo = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "build", "release", "app", "ludo")
    with tempfile.TemporaryDirectory() as out:
        subprocess.run([os.path.join(HERE, "render-screens.sh"), out, SIZE, ludo], check=True,
                       env=dict(os.environ, TEXTS="1"), stdout=subprocess.DEVNULL)
        seen, banners, problems = check(out)
    if not banners:
        problems.append("no picture shows the banner: the check cannot tell what it covers")
    for p in problems:
        print(p)
    print(f"text_check: {seen} texts on every screen at {SIZE}, {banners} pictures with the banner, "
          f"{len(problems)} below the mark", file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
