#!/usr/bin/env python3
"""Checks that the four seat colours stay apart for every eye, and that the
marker of a movable piece stands out on every square.

Simulates protanopia, deuteranopia and tritanopia (Machado, Oliveira and
Fernandes 2009, severity 1) on the seat colours of tools/make_pictures.py and
prints, for normal vision and each deficiency, the smallest CIEDE2000
difference between two seats. Fails (exit 1) when one is under 20.

The marker blinks between full opacity and the game's kMarkerFaintest
(game/match/GameController.h). At that opacity, laid over each colour of the
board a piece can stand on (make_pictures.board_surfaces), at least one of its
bands must keep a WCAG contrast of 3:1 with that colour, or it fails too.

  tools/colour_check.py                 the palette only
  tools/colour_check.py --board OUT     also renders the board with the game
                                        (LUDO, default build/release/app/ludo)
                                        and writes OUT-normal.png,
                                        OUT-protanopia.png, ... to look at
"""
import math
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from make_pictures import COLOURS, board_surfaces, ring_bands  # noqa: E402  (the one list of colours)

MINIMUM = 20.0
MARKER_CONTRAST = 3.0
# Bands narrower than this (in the ring's picture units) are too thin to count:
# 8 of 124 units is 2 px at 270 x 480.
MARKER_BAND = 8
GAME_CONTROLLER = os.path.join(HERE, "..", "game", "match", "GameController.h")
MACHADO = {
    "protanopia": ((0.152286, 1.052583, -0.204868), (0.114503, 0.786281, 0.099216), (-0.003882, -0.048116, 1.051998)),
    "deuteranopia": ((0.367322, 0.860646, -0.227968), (0.280085, 0.672501, 0.047413), (-0.011820, 0.042940, 0.968881)),
    "tritanopia": ((1.255528, -0.076749, -0.178779), (-0.078411, 0.930809, 0.147602), (0.004733, 0.691367, 0.303900)),
}


def hex_rgb(h):
    h = h.lstrip("#")
    return tuple(int(h[i:i + 2], 16) / 255 for i in (0, 2, 4))


def to_linear(c):
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


def to_srgb(c):
    c = min(1.0, max(0.0, c))
    return 12.92 * c if c <= 0.0031308 else 1.055 * c ** (1 / 2.4) - 0.055


def simulate(rgb, kind):
    if kind == "normal":
        return rgb
    lin = [to_linear(c) for c in rgb]
    m = MACHADO[kind]
    return tuple(to_srgb(sum(m[r][k] * lin[k] for k in range(3))) for r in range(3))


def lab(rgb):
    r, g, b = (to_linear(c) for c in rgb)
    x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047
    y = 0.2126 * r + 0.7152 * g + 0.0722 * b
    z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883

    def f(t):
        return t ** (1 / 3) if t > 216 / 24389 else (24389 / 27 * t + 16) / 116

    fx, fy, fz = f(x), f(y), f(z)
    return 116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)


def ciede2000(lab1, lab2):
    L1, a1, b1 = lab1
    L2, a2, b2 = lab2
    c1, c2 = math.hypot(a1, b1), math.hypot(a2, b2)
    cm = (c1 + c2) / 2
    g = 0.5 * (1 - math.sqrt(cm ** 7 / (cm ** 7 + 25 ** 7)))
    a1p, a2p = (1 + g) * a1, (1 + g) * a2
    c1p, c2p = math.hypot(a1p, b1), math.hypot(a2p, b2)
    h1p = math.degrees(math.atan2(b1, a1p)) % 360
    h2p = math.degrees(math.atan2(b2, a2p)) % 360
    dl, dc = L2 - L1, c2p - c1p
    dh = h2p - h1p
    if c1p * c2p == 0:
        dh = 0
    elif dh > 180:
        dh -= 360
    elif dh < -180:
        dh += 360
    dH = 2 * math.sqrt(c1p * c2p) * math.sin(math.radians(dh / 2))
    lm, cmp_ = (L1 + L2) / 2, (c1p + c2p) / 2
    if c1p * c2p == 0:
        hm = h1p + h2p
    elif abs(h1p - h2p) <= 180:
        hm = (h1p + h2p) / 2
    else:
        hm = (h1p + h2p + 360) / 2 if h1p + h2p < 360 else (h1p + h2p - 360) / 2
    t = (1 - 0.17 * math.cos(math.radians(hm - 30)) + 0.24 * math.cos(math.radians(2 * hm))
         + 0.32 * math.cos(math.radians(3 * hm + 6)) - 0.20 * math.cos(math.radians(4 * hm - 63)))
    sl = 1 + 0.015 * (lm - 50) ** 2 / math.sqrt(20 + (lm - 50) ** 2)
    sc = 1 + 0.045 * cmp_
    sh = 1 + 0.015 * cmp_ * t
    rt = -2 * math.sqrt(cmp_ ** 7 / (cmp_ ** 7 + 25 ** 7)) * math.sin(math.radians(60 * math.exp(-((hm - 275) / 25) ** 2)))
    return math.sqrt((dl / sl) ** 2 + (dc / sc) ** 2 + (dH / sh) ** 2 + rt * (dc / sc) * (dH / sh))


def smallest_pairs(colours):
    """For each vision, the closest pair of seat colours and its difference."""
    out = {}
    names = list(colours)
    for kind in ["normal"] + list(MACHADO):
        best = None
        for i in range(len(names)):
            for j in range(i + 1, len(names)):
                d = ciede2000(lab(simulate(colours[names[i]], kind)), lab(simulate(colours[names[j]], kind)))
                if best is None or d < best[0]:
                    best = (d, names[i], names[j])
        out[kind] = best
    return out


def luminance(rgb):
    r, g, b = (to_linear(c) for c in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    la, lb = luminance(a), luminance(b)
    return (max(la, lb) + 0.05) / (min(la, lb) + 0.05)


def over(top, alpha, below):
    """`top` drawn at `alpha` over `below`, blended as the renderer blends (in sRGB)."""
    return tuple(alpha * t + (1 - alpha) * b for t, b in zip(top, below))


def marker_faintest(path=GAME_CONTROLLER):
    """The lowest opacity of the marker's blink, as the game has it."""
    with open(path) as f:
        found = re.search(r"kMarkerFaintest\s*=\s*([0-9.]+)f?\s*;", f.read())
    if not found:
        sys.exit(f"colour_check: no kMarkerFaintest in {path}")
    return float(found.group(1))


def marker_contrasts(alpha):
    """For each seat's marker at `alpha`: the board colour it stands out least
    on, as (contrast, where, colour), taking its best band on each colour."""
    out = {}
    surfaces = board_surfaces()
    for name in COLOURS:
        bands = [hex_rgb(colour) for colour, outer, inner in ring_bands(name) if outer - inner >= MARKER_BAND]
        worst = None
        for where, colour in surfaces:
            below = hex_rgb(colour)
            best = max((contrast(over(band, alpha, below), below) for band in bands), default=1.0)
            if worst is None or best < worst[0]:
                worst = (best, where, colour)
        out[name] = worst
    return out


def render_board(out, ludo):
    from PIL import Image  # only for the pictures to look at

    with tempfile.TemporaryDirectory() as tmp:
        shot = os.path.join(tmp, "board.png")
        subprocess.run([ludo, "--headless", "--mode", "local", "--seats", "4", "--step", "1", "--size", "360x640",
                        "--screenshot", shot], check=True, env=dict(os.environ, XDG_DATA_HOME=tmp),
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        board = Image.open(shot).convert("RGB")
    lut = {}
    for kind in ["normal"] + list(MACHADO):
        pic = board.copy()
        px = pic.load()
        for y in range(pic.height):
            for x in range(pic.width):
                c = px[x, y]
                if c not in lut:
                    lut[c] = {}
                if kind not in lut[c]:
                    s = simulate(tuple(v / 255 for v in c), kind)
                    lut[c][kind] = tuple(int(round(v * 255)) for v in s)
                px[x, y] = lut[c][kind]
        path = f"{out}-{kind}.png"
        pic.save(path)
        print(path)


def main():
    base = {name: hex_rgb(c[0]) for name, c in COLOURS.items()}
    ok = True
    for kind, (d, a, b) in smallest_pairs(base).items():
        flag = "ok" if d >= MINIMUM else "TOO CLOSE"
        ok = ok and d >= MINIMUM
        print(f"{kind:13s} smallest difference {d:5.1f} ({a} and {b}) {flag}")
    faintest = marker_faintest()
    for name, (ratio, where, colour) in marker_contrasts(faintest).items():
        flag = "ok" if ratio >= MARKER_CONTRAST else "TOO FAINT"
        ok = ok and ratio >= MARKER_CONTRAST
        print(f"{name:6s} marker at {faintest:.2f} opacity: least contrast {ratio:4.2f}:1 (on {where}, {colour}) {flag}")
    if "--board" in sys.argv:
        out = sys.argv[sys.argv.index("--board") + 1]
        ludo = os.environ.get("LUDO", os.path.join(HERE, "..", "build", "release", "app", "ludo"))
        render_board(out, ludo)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
