#!/usr/bin/env python3
"""Writes every picture of the game as SVG into content/pictures/.

All art is drawn here, by hand-written geometry; run it again after changing
it and commit the result. The rasteriser (nanosvg inside SDL_image) has no
filters, so shadows are layered translucent shapes, and gradients use
percentages or user-space coordinates only.
"""
import math
import os
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "pictures")

def shade(hex_colour, towards, amount):
    """The colour moved `amount` of the way to `towards` (both "#RRGGBB")."""
    a = [int(hex_colour[i:i + 2], 16) for i in (1, 3, 5)]
    b = [int(towards[i:i + 2], 16) for i in (1, 3, 5)]
    return "#" + "".join(f"{round(x + (y - x) * amount):02X}" for x, y in zip(a, b))


# Seat colours: base, light, dark. The bases differ in lightness as much as in
# hue, so that every pair stays apart (CIEDE2000 of 20 or more) under
# simulated protanopia, deuteranopia and tritanopia: tools/colour_check.py.
SEAT_BASES = {"blue": "#0E4DBC", "red": "#DA1B08", "green": "#30B48C", "yellow": "#FBE218"}
COLOURS = {name: (base, shade(base, "#FFFFFF", 0.45), shade(base, "#000000", 0.42)) for name, base in SEAT_BASES.items()}
INK = "#1B2340"
PAPER = "#FFFFFF"
CREAM = "#F6F1E7"
NIGHT = "#0B1022"
GOLD = ("#FFC83D", "#FFE9A3", "#C88A10")
# The board's own surfaces (first colour at the top or the centre, second at the bottom or the edge).
WOOD = ("#FFFDF8", "#EFE6D6")
SQUARE = ("#FFFFFF", "#F1ECE2")
SQUARE_EDGE = "#D8CFBF"
PAD = ("#FFFFFF", "#F4EFE6")
GLOW = "#FFF6C8"


def write(name, width, height, body, defs="", view=None):
    path = os.path.join(ROOT, name + ".svg")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    svg = (f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
           f'viewBox="{view or f"0 0 {width} {height}"}">\n')
    if defs:
        svg += f"<defs>{defs}</defs>\n"
    svg += body + "\n</svg>\n"
    with open(path, "w") as f:
        f.write(svg)


def vgrad(gid, top, bottom):
    return (f'<linearGradient id="{gid}" x1="0%" y1="0%" x2="0%" y2="100%">'
            f'<stop offset="0%" stop-color="{top}"/><stop offset="100%" stop-color="{bottom}"/></linearGradient>')


def rgrad(gid, inner, outer, inner_opacity=1, outer_opacity=1):
    return (f'<radialGradient id="{gid}" cx="50%" cy="50%" r="50%">'
            f'<stop offset="0%" stop-color="{inner}" stop-opacity="{inner_opacity}"/>'
            f'<stop offset="100%" stop-color="{outer}" stop-opacity="{outer_opacity}"/></radialGradient>')


def shadow_rect(x, y, w, h, r, depth=8, steps=4, opacity=0.10):
    """A soft drop shadow: offset rounded rectangles growing and fading."""
    out = []
    for i in range(steps, 0, -1):
        g = i * depth / steps
        out.append(f'<rect x="{x - g / 2:.1f}" y="{y + depth * 0.6 - g / 2 + g:.1f}" width="{w + g:.1f}" '
                   f'height="{h + g:.1f}" rx="{r + g / 2:.1f}" fill="#000" fill-opacity="{opacity / 1.6:.3f}"/>')
    return "".join(out)


def symbol(kind, cx, cy, size, fill, stroke=None, stroke_width=0):
    """The colour's own shape, so seats are told apart without colour vision."""
    s = size / 2
    extra = f' stroke="{stroke}" stroke-width="{stroke_width}" stroke-linejoin="round"' if stroke else ""
    if kind == "blue":  # circle
        return f'<circle cx="{cx:.1f}" cy="{cy:.1f}" r="{s * 0.9:.1f}" fill="{fill}"{extra}/>'
    if kind == "red":  # triangle
        pts = [(cx, cy - s), (cx + s * 0.95, cy + s * 0.75), (cx - s * 0.95, cy + s * 0.75)]
    elif kind == "green":  # square
        k = s * 0.8
        return f'<rect x="{cx - k:.1f}" y="{cy - k:.1f}" width="{2 * k:.1f}" height="{2 * k:.1f}" rx="{k * 0.15:.1f}" fill="{fill}"{extra}/>'
    else:  # yellow: diamond
        pts = [(cx, cy - s), (cx + s * 0.8, cy), (cx, cy + s), (cx - s * 0.8, cy)]
    p = " ".join(f"{x:.1f},{y:.1f}" for x, y in pts)
    return f'<polygon points="{p}" fill="{fill}"{extra}/>'


def star(cx, cy, r_out, r_in, fill, stroke=None, sw=0):
    pts = []
    for i in range(10):
        a = -math.pi / 2 + i * math.pi / 5
        r = r_out if i % 2 == 0 else r_in
        pts.append(f"{cx + r * math.cos(a):.1f},{cy + r * math.sin(a):.1f}")
    extra = f' stroke="{stroke}" stroke-width="{sw}" stroke-linejoin="round"' if stroke else ""
    return f'<polygon points="{" ".join(pts)}" fill="{fill}"{extra}/>'


# ---------------------------------------------------------------- board

CELL = 48
BOARD = 15 * CELL
TRIANGLE_INSET = 2  # the home triangles' outer corners, in from the centre square's corners


def track_cells():
    """Grid cells of the cross that carry squares (the track and the home columns)."""
    cells = []
    for r in range(15):
        for c in range(15):
            in_v = 6 <= c <= 8 and (r <= 5 or r >= 9)
            in_h = 6 <= r <= 8 and (c <= 5 or c >= 9)
            if in_v or in_h:
                cells.append((c, r))
    return cells


def board():
    defs = vgrad("wood", *WOOD) + vgrad("cell", *SQUARE)
    parts = [shadow_rect(6, 6, BOARD - 12, BOARD - 12, 28, depth=10, opacity=0.25),
             f'<rect x="4" y="4" width="{BOARD - 8}" height="{BOARD - 8}" rx="26" fill="url(#wood)" stroke="#D9CDB8" stroke-width="3"/>']
    for c, r in track_cells():
        x, y = c * CELL, r * CELL
        parts.append(f'<rect x="{x + 2}" y="{y + 2}" width="{CELL - 4}" height="{CELL - 4}" rx="7" fill="url(#cell)" stroke="{SQUARE_EDGE}" stroke-width="1.5"/>')
    # Star squares 8, 21, 34, 47: safe for everyone.
    for c, r in [(2, 8), (6, 2), (12, 6), (8, 12)]:
        cx, cy = c * CELL + CELL / 2, r * CELL + CELL / 2
        parts.append(star(cx, cy + 1.5, 17, 7.5, "#000").replace('fill="#000"', 'fill="#000" fill-opacity="0.12"'))
        parts.append(star(cx, cy, 17, 7.5, GOLD[0], GOLD[2], 1.5))
    # The centre holds the four seats' triangles (in corner()), which meet
    # edge to edge and cover it whole: nothing drawn here would show but
    # through their seams.
    write("board/board", BOARD, BOARD, "\n".join(parts), defs)


def corner(name):
    """One seat's colours on the board, drawn for the bottom-left seat; the
    screen turns it to the seat's corner."""
    base, light, dark = COLOURS[name]
    defs = vgrad("yard", light, base) + vgrad("col", base, dark) + rgrad("pad", *PAD)
    x0, y0, s = 0, 9 * CELL, 6 * CELL
    parts = [f'<rect x="{x0 + 8}" y="{y0 + 8}" width="{s - 16}" height="{s - 16}" rx="30" fill="url(#yard)" stroke="{dark}" stroke-width="3"/>',
             f'<rect x="{x0 + 52}" y="{y0 + 52}" width="{s - 104}" height="{s - 104}" rx="26" fill="url(#pad)" stroke="{dark}" stroke-opacity="0.35" stroke-width="2"/>']
    # Four spots for the pieces, matching the yard squares.
    for dc in (-1.1, 1.1):
        for dr in (-1.1, 1.1):
            cx, cy = (2.5 + dc) * CELL + CELL / 2, (11.5 + dr) * CELL + CELL / 2
            parts.append(f'<circle cx="{cx:.1f}" cy="{cy + 2:.1f}" r="27" fill="#000" fill-opacity="0.10"/>')
            parts.append(f'<circle cx="{cx:.1f}" cy="{cy:.1f}" r="26" fill="{light}" stroke="{base}" stroke-width="4"/>')
    parts.append(symbol(name, 3 * CELL, 12 * CELL, 40, base).replace("/>", ' fill-opacity="0.30"/>'))
    # Home column (col 7, rows 9..13), start square (col 6, row 13) and the centre triangle.
    for r in range(9, 14):
        parts.append(f'<rect x="{7 * CELL + 2}" y="{r * CELL + 2}" width="{CELL - 4}" height="{CELL - 4}" rx="7" fill="url(#col)"/>')
        parts.append(f'<rect x="{7 * CELL + 9}" y="{r * CELL + 6}" width="{CELL - 18}" height="6" rx="3" fill="#FFFFFF" fill-opacity="0.35"/>')
    sx, sy = 6 * CELL, 13 * CELL
    parts.append(f'<rect x="{sx + 2}" y="{sy + 2}" width="{CELL - 4}" height="{CELL - 4}" rx="7" fill="{base}"/>')
    # Arrow pointing up the start square: the way out of the yard.
    ax, ay = sx + CELL / 2, sy + CELL / 2
    parts.append(f'<polygon points="{ax},{ay - 15} {ax + 12},{ay + 1} {ax + 5},{ay + 1} {ax + 5},{ay + 14} {ax - 5},{ay + 14} {ax - 5},{ay + 1} {ax - 12},{ay + 1}" fill="#FFFFFF" fill-opacity="0.9"/>')
    # The seat's triangle: the centre square's lower quarter, from its two
    # corners to the board's centre (content/data/BoardGeometry.cpp has the
    # same corners, where the finished pieces stand), so that the four meet
    # edge to edge.
    c = 7.5 * CELL
    inset = TRIANGLE_INSET
    parts.append(f'<polygon points="{6 * CELL + inset},{9 * CELL - inset} {9 * CELL - inset},{9 * CELL - inset} {c},{c}" '
                 f'fill="{base}" stroke="{dark}" stroke-width="2" stroke-linejoin="round"/>')
    # Only the quarter that holds paint: the yard, the column, the start square and the triangle.
    write(f"board/corner_{name}", 9 * CELL, 9 * CELL, "\n".join(parts), defs, view=f"0 {6 * CELL} {9 * CELL} {9 * CELL}")


def corner_glow():
    defs = ('<radialGradient id="g" cx="50%" cy="50%" r="50%">'
            '<stop offset="55%" stop-color="#FFFFFF" stop-opacity="0"/>'
            '<stop offset="80%" stop-color="#FFF6C8" stop-opacity="0.95"/>'
            '<stop offset="100%" stop-color="#FFF6C8" stop-opacity="0"/></radialGradient>')
    write("board/corner_glow", 300, 300, '<rect x="0" y="0" width="300" height="300" rx="60" fill="url(#g)"/>', defs)


# ---------------------------------------------------------------- pieces

def piece(name):
    base, light, dark = COLOURS[name]
    defs = ('<linearGradient id="body" x1="0%" y1="0%" x2="100%" y2="0%">'
            f'<stop offset="0%" stop-color="{light}"/><stop offset="55%" stop-color="{base}"/>'
            f'<stop offset="100%" stop-color="{dark}"/></linearGradient>')
    w, h = 88, 112
    parts = [f'<ellipse cx="44" cy="102" rx="34" ry="9" fill="#000" fill-opacity="0.22"/>',
             # base, body and head of a pawn
             f'<path d="M12,96 C12,84 24,80 30,74 C24,66 24,58 30,52 L58,52 C64,58 64,66 58,74 C64,80 76,84 76,96 Z" '
             f'fill="url(#body)" stroke="{dark}" stroke-width="3" stroke-linejoin="round"/>',
             f'<circle cx="44" cy="32" r="24" fill="url(#body)" stroke="{dark}" stroke-width="3"/>',
             f'<rect x="26" y="50" width="36" height="6" rx="3" fill="{dark}" fill-opacity="0.6"/>',
             # The seat's symbol, a third of the piece wide: dark on a white face.
             f'<circle cx="44" cy="32" r="19" fill="#FFFFFF"/>',
             symbol(name, 44, 32, 30, INK)]
    write(f"pieces/{name}", w, h, "\n".join(parts), defs)


RING_SIZE = 124


def ring_bands(name):
    """The marker of a movable piece, outside in: (colour, outer radius, inner
    radius) in its picture of RING_SIZE units. A near-black band and a white one
    side by side: on any square one of them stands out, even at the faintest
    of the blink (tools/colour_check.py); the gold and the seat's colour within."""
    base = COLOURS[name][0]
    return [(NIGHT, 61, 53), (PAPER, 53, 45), (GOLD[0], 45, 39), (base, 39, 35)]


def ring(name):
    light = COLOURS[name][1]
    c = RING_SIZE // 2
    bands = ring_bands(name)
    parts = [f'<circle cx="{c}" cy="{c}" r="{bands[-1][2]}" fill="{light}" fill-opacity="0.55"/>']
    # Each band reaches a unit under the next, so no seam opens between them.
    for k, (colour, outer, inner) in enumerate(bands):
        under = 1 if k + 1 < len(bands) else 0
        parts.append(f'<circle cx="{c}" cy="{c}" r="{(outer + inner - under) / 2}" fill="none" stroke="{colour}" '
                     f'stroke-width="{outer - inner + under}"/>')
    write(f"pieces/ring_{name}", RING_SIZE, RING_SIZE, "\n".join(parts))


def board_surfaces():
    """Every colour of the board that a piece, and the ring round it, can
    stand on: (where, colour). Gradients are given at five points."""
    def along(a, b, where):
        return [(f"{where} {k * 25}%", shade(a, b, k / 4)) for k in range(5)]

    out = along(*WOOD, "board") + along(*SQUARE, "square") + along(*PAD, "yard pad")
    out += [("square edge", SQUARE_EDGE), ("star", GOLD[0]), ("star edge", GOLD[2]), ("turn glow", GLOW)]
    for name, (base, light, dark) in COLOURS.items():
        out += along(light, base, f"{name} yard") + along(base, dark, f"{name} home column")
        out += [(f"{name} yard spot", light), (f"{name} yard symbol", shade(PAD[0], base, 0.30)),
                (f"{name} yard spot shadow", shade(PAD[1], "#000000", 0.10)),
                (f"{name} home column shine", shade(base, PAPER, 0.35)), (f"{name} start arrow", shade(base, PAPER, 0.9)),
                (f"{name} edge", dark)]
    return out


# ---------------------------------------------------------------- dice

PIPS = {1: [(0, 0)], 2: [(-1, -1), (1, 1)], 3: [(-1, -1), (0, 0), (1, 1)],
        4: [(-1, -1), (1, -1), (-1, 1), (1, 1)], 5: [(-1, -1), (1, -1), (0, 0), (-1, 1), (1, 1)],
        6: [(-1, -1), (1, -1), (-1, 0), (1, 0), (-1, 1), (1, 1)]}


def die_body(name, value, angle=0.0, blur=0.0):
    base, light, dark = COLOURS[name]
    c = 66
    rot = f' transform="rotate({angle:.1f} {c} {c})"' if angle else ""
    parts = [f'<rect x="16" y="22" width="100" height="100" rx="22" fill="#000" fill-opacity="0.22"{rot}/>',
             f'<g{rot}>',
             f'<rect x="16" y="14" width="100" height="100" rx="22" fill="url(#face)" stroke="{dark}" stroke-width="4"/>',
             f'<rect x="24" y="20" width="84" height="14" rx="7" fill="#FFFFFF" fill-opacity="0.55"/>']
    for dx, dy in PIPS[value]:
        x, y = c + dx * 25, 64 + dy * 25
        if blur:
            parts.append(f'<ellipse cx="{x}" cy="{y}" rx="{9 + blur}" ry="9" fill="{dark}" fill-opacity="0.7"/>')
        else:
            parts.append(f'<circle cx="{x}" cy="{y + 1.5}" r="10" fill="#000" fill-opacity="0.15"/>')
            parts.append(f'<circle cx="{x}" cy="{y}" r="10" fill="{dark}"/>')
    parts.append("</g>")
    defs = vgrad("face", "#FFFFFF", light)
    return "\n".join(parts), defs


def dice(name):
    for v in range(1, 7):
        body, defs = die_body(name, v)
        write(f"dice/{name}_{v}", 132, 132, body, defs)
    # The roll: eight tumbling frames, turning and showing passing faces.
    faces = [3, 5, 2, 6, 1, 4, 2, 5]
    for f in range(8):
        angle = (f * 41) % 90 - 45
        body, defs = die_body(name, faces[f], angle, blur=6 if f % 2 == 0 else 3)
        write(f"dice/roll_{name}_{f}", 132, 132, body, defs)


# ---------------------------------------------------------------- seat display

def hud(name):
    base, light, dark = COLOURS[name]
    # The light seats keep their light shade behind ink names; the dark ones
    # darken behind white names.
    top, bottom = (light, base) if name in ("green", "yellow") else (base, shade(base, "#000000", 0.25))
    defs = vgrad("bg", top, bottom) + vgrad("shine", "#FFFFFF", "#FFFFFF")
    w, h = 480, 200
    parts = [shadow_rect(10, 14, w - 20, h - 24, 40, depth=10, opacity=0.35),
             f'<rect x="8" y="8" width="{w - 16}" height="{h - 24}" rx="40" fill="url(#bg)" stroke="{dark}" stroke-width="4"/>',
             f'<rect x="30" y="16" width="{w - 60}" height="26" rx="13" fill="#FFFFFF" fill-opacity="0.22"/>']
    write(f"hud/{name}", w, h, "\n".join(parts), defs)


def hud_window_and_slot():
    """The piece's round window and the die's slot, drawn over any seat's
    display: black at 42 % over the seat's colour is exactly its dark shade."""
    write("hud/window", 94, 94, '<circle cx="47" cy="47" r="44" fill="#FFFFFF" fill-opacity="0.85" '
                                'stroke="#000000" stroke-opacity="0.42" stroke-width="3"/>')
    write("hud/slot", 112, 144, '<rect x="0" y="0" width="112" height="144" rx="30" fill="#000000" fill-opacity="0.126"/>')


def hud_glow():
    """A halo round the seat display: rings fading outwards."""
    parts = []
    for i in range(8):
        g = 4 + i * 3
        parts.append(f'<rect x="{24 - g}" y="{24 - g}" width="{472 + 2 * g}" height="{176 + 2 * g}" rx="{44 + g}" '
                     f'fill="none" stroke="#FFE27A" stroke-width="3.5" stroke-opacity="{0.55 * (1 - i / 8):.3f}"/>')
    write("hud/glow", 520, 224, "".join(parts))


def hud_timer(steps=12):
    """An online turn's time left, as a ring round the piece's window: timer_N
    shows N of `steps` parts, clockwise from the top; the last third is red."""
    size, r, width = 122, 54, 9
    c = size / 2
    for n in range(1, steps + 1):
        colour = "#E53935" if n <= steps // 3 else GOLD[0]
        track = f'<circle cx="{c}" cy="{c}" r="{r}" fill="none" stroke="#000000" stroke-opacity="0.25" stroke-width="{width + 4}"/>'
        if n == steps:
            arc = f'<circle cx="{c}" cy="{c}" r="{r}" fill="none" stroke="{colour}" stroke-width="{width}"/>'
        else:
            a = 2 * math.pi * n / steps
            x, y = c + r * math.sin(a), c - r * math.cos(a)
            large = 1 if n / steps > 0.5 else 0
            arc = (f'<path d="M {c:.2f} {c - r:.2f} A {r} {r} 0 {large} 1 {x:.2f} {y:.2f}" fill="none" '
                   f'stroke="{colour}" stroke-width="{width}" stroke-linecap="round"/>')
        write(f"hud/timer_{n}", size, size, track + arc)


# ---------------------------------------------------------------- trophies

def cup(fill, light, dark):
    defs = vgrad("metal", light, fill)
    parts = [f'<ellipse cx="60" cy="108" rx="34" ry="7" fill="#000" fill-opacity="0.2"/>',
             f'<path d="M22,18 L98,18 C98,58 80,72 60,74 C40,72 22,58 22,18 Z" fill="url(#metal)" stroke="{dark}" stroke-width="3"/>',
             f'<path d="M22,26 C4,26 6,54 28,56" fill="none" stroke="{dark}" stroke-width="5"/>',
             f'<path d="M98,26 C116,26 114,54 92,56" fill="none" stroke="{dark}" stroke-width="5"/>',
             f'<rect x="52" y="72" width="16" height="18" fill="{fill}" stroke="{dark}" stroke-width="2"/>',
             f'<rect x="34" y="88" width="52" height="16" rx="4" fill="url(#metal)" stroke="{dark}" stroke-width="3"/>']
    return "\n".join(parts), defs


def trophies():
    metals = [("#F2B632", "#FFE9A3", "#A8740C"), ("#B9C2CF", "#F0F4F8", "#6F7A88"), ("#C98752", "#F1C59C", "#7F4A1E")]
    for i, (f, l, d) in enumerate(metals):
        body, defs = cup(f, l, d)
        body += star(60, 42, 14, 6, "#FFFFFF", None).replace('fill="#FFFFFF"', 'fill="#FFFFFF" fill-opacity="0.8"')
        write(f"trophy/rank{i + 1}", 120, 120, body, defs)
    # The last rank: a flag, not a cup.
    write("trophy/rank4", 120, 120,
          '<ellipse cx="60" cy="108" rx="30" ry="6" fill="#000" fill-opacity="0.2"/>'
          '<rect x="34" y="14" width="7" height="92" rx="3" fill="#6F7A88"/>'
          '<path d="M41,18 C60,10 70,28 96,20 L96,60 C70,68 60,50 41,58 Z" fill="#8FA3BF" stroke="#56657A" stroke-width="3"/>')
    for i, (f, l, d) in enumerate(metals + [("#8FA3BF", "#DCE5F0", "#56657A")]):
        defs = vgrad("m", l, f)
        body = (f'<path d="M62,6 L98,6 L80,60 Z" fill="#E5484D"/><path d="M108,6 L72,6 L90,60 Z" fill="#2F7DE1"/>'
                f'<circle cx="85" cy="100" r="58" fill="#000" fill-opacity="0.2"/>'
                f'<circle cx="85" cy="95" r="58" fill="url(#m)" stroke="{d}" stroke-width="6"/>'
                f'<circle cx="85" cy="95" r="44" fill="none" stroke="#FFFFFF" stroke-opacity="0.6" stroke-width="3"/>')
        # The rank as that many stars (the rasteriser draws no text).
        rank = i + 1
        for k in range(rank):
            x = 85 + (k - (rank - 1) / 2) * (26 if rank > 2 else 34)
            body += star(x, 95, 16 if rank > 2 else 22, 7 if rank > 2 else 9, "#FFFFFF", d, 2)
        write(f"trophy/badge{i + 1}", 170, 170, body, defs)


# ---------------------------------------------------------------- interface

def background():
    """The screens' background. Its art goes on past its 1080 x 1920 view box,
    so that a window of another shape shows it to every edge (a backdrop):
    the sky's colours hold beyond its ends, the glow fades out on its own and
    the wallpaper continues."""
    defs = ('<linearGradient id="sky" gradientUnits="userSpaceOnUse" x1="0" y1="0" x2="0" y2="1920">'
            '<stop offset="0%" stop-color="#233566"/><stop offset="55%" stop-color="#172347"/>'
            '<stop offset="100%" stop-color="#0E1630"/></linearGradient>'
            '<radialGradient id="glow" cx="50%" cy="50%" r="50%">'
            '<stop offset="0%" stop-color="#5B7BD6" stop-opacity="0.45"/>'
            '<stop offset="100%" stop-color="#5B7BD6" stop-opacity="0"/></radialGradient>')
    parts = ['<rect x="-20000" y="-20000" width="41080" height="41920" fill="url(#sky)"/>',
             '<ellipse cx="540" cy="960" rx="760" ry="760" fill="url(#glow)"/>']
    # A scatter of faint seat symbols as wallpaper, one screen's worth per
    # tile: the frame's own first, then its neighbours', enough for a window
    # nearly three times as wide as tall, or five times as tall as wide.
    kinds = list(COLOURS)
    tiles = [(0, 0)] + [(i, j) for j in (-1, 0, 1) for i in (-2, -1, 0, 1, 2) if (i, j) != (0, 0)]
    for t, (i, j) in enumerate(tiles):
        for k in range(26):
            n = t * 26 + k
            x = i * 1080 + (n * 397) % 1080
            y = j * 1920 + (n * 733) % 1920
            parts.append(symbol(kinds[n % 4], x, y, 40 + (n % 3) * 14, "#FFFFFF").replace("/>", ' fill-opacity="0.04"/>'))
    write("ui/background", 1080, 1920, "\n".join(parts), defs)


def round_button(name, icon):
    defs = vgrad("b", "#FFFFFF", "#DCE3F2")
    body = ('<circle cx="56" cy="62" r="50" fill="#000" fill-opacity="0.3"/>'
            '<circle cx="56" cy="56" r="50" fill="url(#b)" stroke="#1B2340" stroke-opacity="0.25" stroke-width="3"/>' + icon)
    write(f"ui/{name}", 112, 112, body, defs)


def pill(name, top, bottom, edge):
    defs = vgrad("p", top, bottom)
    w, h = 520, 140
    body = (f'<rect x="8" y="18" width="{w - 16}" height="{h - 24}" rx="{(h - 24) / 2}" fill="#000" fill-opacity="0.25"/>'
            f'<rect x="8" y="8" width="{w - 16}" height="{h - 24}" rx="{(h - 24) / 2}" fill="url(#p)" stroke="{edge}" stroke-width="4"/>'
            f'<rect x="40" y="18" width="{w - 80}" height="22" rx="11" fill="#FFFFFF" fill-opacity="0.30"/>')
    write(f"ui/{name}", w, h, body, defs)


def interface():
    background()
    round_button("pause", '<rect x="40" y="36" width="10" height="40" rx="4" fill="#1B2340"/>'
                          '<rect x="62" y="36" width="10" height="40" rx="4" fill="#1B2340"/>')
    round_button("remove", '<circle cx="48" cy="44" r="12" fill="#1B2340"/>'
                           '<path d="M26,80 C26,62 70,62 70,80 Z" fill="#1B2340"/>'
                           '<rect x="70" y="50" width="22" height="8" rx="4" fill="#E5484D"/>')
    # Dark enough for white labels (4.5:1 or more across the gradient).
    pill("button_green", "#1F7D51", "#0F5534", "#0A3D25")
    pill("button_blue", "#3470D0", "#1D4C9E", "#143772")
    pill("button_red", "#D0383E", "#9C2227", "#731519")
    defs = vgrad("p", "#FFFDF8", CREAM)
    write("ui/panel", 760, 900,
          shadow_rect(16, 16, 728, 868, 56, depth=16, opacity=0.4) +
          f'<rect x="12" y="12" width="736" height="868" rx="56" fill="url(#p)" stroke="#D9CDB8" stroke-width="4"/>', defs)
    write("ui/row", 640, 140,
          '<rect x="6" y="12" width="628" height="122" rx="32" fill="#000" fill-opacity="0.12"/>'
          '<rect x="6" y="6" width="628" height="122" rx="32" fill="#FFFFFF" stroke="#D9CDB8" stroke-width="3"/>')
    defs = vgrad("r", "#FF8A8D", "#C9353B")
    write("ui/ribbon", 900, 220,
          '<polygon points="20,70 130,70 110,130 130,190 20,190 60,130" fill="#9E2328"/>'
          '<polygon points="880,70 770,70 790,130 770,190 880,190 840,130" fill="#9E2328"/>'
          '<rect x="100" y="40" width="700" height="140" rx="24" fill="url(#r)" stroke="#7E1B20" stroke-width="5"/>'
          '<rect x="130" y="52" width="640" height="22" rx="11" fill="#FFFFFF" fill-opacity="0.25"/>', defs)
    for name, colour in [("stat_win", GOLD[0]), ("stat_lose", "#8FA3BF")]:
        write(f"ui/{name}", 340, 340,
              shadow_rect(14, 14, 312, 312, 50, depth=10, opacity=0.3) +
              f'<rect x="10" y="10" width="320" height="320" rx="50" fill="#FFFFFF" stroke="{colour}" stroke-width="8"/>')
    write("ui/icon_win", 120, 120, star(60, 62, 54, 24, GOLD[0], GOLD[2], 4))
    write("ui/icon_lose", 120, 120, '<path d="M26,26 L94,94 M94,26 L26,94" stroke="#56657A" stroke-width="18" stroke-linecap="round"/>')


def front_end():
    """Pictures of the screens before the match: the logo, icons, marks and dots."""
    parts = [shadow_rect(20, 20, 360, 360, 70, depth=14, opacity=0.45),
             '<rect x="16" y="16" width="368" height="368" rx="70" fill="#FFFFFF"/>']
    quads = [("red", 36, 36), ("green", 208, 36), ("blue", 36, 208), ("yellow", 208, 208)]
    for name, x, y in quads:
        base, light, dark = COLOURS[name]
        parts.append(f'<rect x="{x}" y="{y}" width="156" height="156" rx="36" fill="{base}" stroke="{dark}" stroke-width="4"/>')
        parts.append(f'<circle cx="{x + 78}" cy="{y + 78}" r="34" fill="{light}" stroke="{dark}" stroke-width="4"/>')
    parts.append('<rect x="150" y="150" width="100" height="100" rx="22" fill="#FFFFFF" stroke="#1B2340" stroke-width="6"/>')
    for cx, cy in [(175, 175), (225, 225), (200, 200)]:
        parts.append(f'<circle cx="{cx}" cy="{cy}" r="9" fill="#1B2340"/>')
    write("ui/logo", 400, 400, "".join(parts))
    ink = "#1B2340"
    round_button("sound", f'<path d="M30,46 L44,46 L62,30 L62,82 L44,66 L30,66 Z" fill="{ink}"/>'
                          f'<path d="M70,42 Q80,56 70,70" stroke="{ink}" stroke-width="6" fill="none" stroke-linecap="round"/>'
                          f'<path d="M78,34 Q94,56 78,78" stroke="{ink}" stroke-width="6" fill="none" stroke-linecap="round"/>')
    round_button("music", f'<path d="M44,30 L80,24 L80,70" stroke="{ink}" stroke-width="8" fill="none" stroke-linejoin="round"/>'
                          f'<path d="M44,30 L44,78" stroke="{ink}" stroke-width="8"/>'
                          f'<ellipse cx="36" cy="78" rx="12" ry="9" fill="{ink}"/><ellipse cx="72" cy="70" rx="12" ry="9" fill="{ink}"/>')
    gear = "".join(f'<rect x="50" y="20" width="12" height="20" rx="3" fill="{ink}" transform="rotate({a} 56 56)"/>'
                   for a in range(0, 360, 45))
    round_button("settings", gear + f'<circle cx="56" cy="56" r="22" fill="{ink}"/><circle cx="56" cy="56" r="9" fill="#FFFFFF"/>')
    # Three bars of a chart: the statistics.
    round_button("stats", f'<rect x="30" y="58" width="15" height="26" rx="3" fill="{ink}"/>'
                          f'<rect x="49" y="32" width="15" height="52" rx="3" fill="{ink}"/>'
                          f'<rect x="68" y="46" width="15" height="38" rx="3" fill="{ink}"/>')
    round_button("speed", "")  # its label is the speed, drawn over it
    round_button("info", f'<circle cx="56" cy="34" r="7" fill="{ink}"/><rect x="49" y="48" width="14" height="36" rx="5" fill="{ink}"/>')
    round_button("exit", f'<path d="M38,38 L74,74 M74,38 L38,74" stroke="{ink}" stroke-width="10" stroke-linecap="round"/>')
    round_button("back", f'<path d="M66,30 L40,56 L66,82" stroke="{ink}" stroke-width="10" fill="none" stroke-linecap="round" stroke-linejoin="round"/>')
    round_button("like", f'<path d="M56,84 C20,60 26,30 44,30 C52,30 56,38 56,40 C56,38 60,30 68,30 C86,30 92,60 56,84 Z" fill="#E5484D"/>')
    round_button("share", f'<circle cx="36" cy="56" r="11" fill="{ink}"/><circle cx="76" cy="32" r="11" fill="{ink}"/>'
                          f'<circle cx="76" cy="80" r="11" fill="{ink}"/>'
                          f'<path d="M36,56 L76,32 M36,56 L76,80" stroke="{ink}" stroke-width="7"/>')
    write("ui/stick", 112, 112, '<path d="M22,90 L90,22" stroke="#E5484D" stroke-width="12" stroke-linecap="round"/>')
    write("ui/tick", 80, 80, '<circle cx="40" cy="40" r="36" fill="#23A26D" stroke="#136343" stroke-width="4"/>'
                             '<path d="M22,42 L35,55 L59,28" stroke="#FFFFFF" stroke-width="9" fill="none" stroke-linecap="round" stroke-linejoin="round"/>')
    write("ui/dot_on", 40, 40, '<circle cx="20" cy="20" r="15" fill="#FFC83D" stroke="#C88A10" stroke-width="3"/>')
    write("ui/dot_off", 40, 40, '<circle cx="20" cy="20" r="11" fill="#FFFFFF" fill-opacity="0.45"/>')
    write("ui/field", 560, 110, '<rect x="4" y="4" width="552" height="102" rx="24" fill="#FFFFFF" stroke="#B9C2D6" stroke-width="4"/>')
    # Over a field being edited: a ring in the caret's blue and a faint wash of it.
    write("ui/field_editing", 560, 110, '<rect x="4" y="4" width="552" height="102" rx="24" fill="#1D4C9E" fill-opacity="0.05" '
                                        'stroke="#1D4C9E" stroke-width="6"/>')
    write("ui/card", 900, 240, shadow_rect(12, 12, 876, 216, 48, depth=10, opacity=0.35) +
          '<rect x="8" y="8" width="884" height="224" rx="48" fill="#FFFDF8" stroke="#D9CDB8" stroke-width="4"/>')
    write("ui/count", 150, 150, '<rect x="6" y="10" width="138" height="134" rx="34" fill="#000" fill-opacity="0.15"/>'
                                '<rect x="6" y="6" width="138" height="134" rx="34" fill="#FFFFFF" stroke="#B9C2D6" stroke-width="4"/>')
    # A wide tile of the count buttons' kind, for a word (the computer's levels).
    write("ui/level", 330, 130, '<rect x="6" y="10" width="318" height="114" rx="34" fill="#000" fill-opacity="0.15"/>'
                                '<rect x="6" y="6" width="318" height="114" rx="34" fill="#FFFFFF" stroke="#B9C2D6" stroke-width="4"/>')
    # The chosen colour's mark: an ink ring round its swatch, a gap of the panel between them.
    write("ui/swatch_ring", 180, 180, f'<rect x="6" y="6" width="168" height="168" rx="46" fill="none" stroke="{ink}" stroke-width="8"/>')
    for name, (base, light, dark) in COLOURS.items():
        write(f"ui/swatch_{name}", 150, 150, f'<rect x="6" y="6" width="138" height="138" rx="34" fill="{base}" stroke="{dark}" stroke-width="5"/>'
                                            f'<circle cx="75" cy="75" r="34" fill="{light}"/>')


def effects():
    """A capture's burst, and the flash of a piece reaching home in its seat's colour."""
    rays = []
    for i in range(12):
        a = math.radians(i * 30)
        r0, r1 = 22, 58 if i % 2 == 0 else 44
        rays.append(f'<path d="M{60 + r0 * math.cos(a):.1f},{60 + r0 * math.sin(a):.1f} L{60 + r1 * math.cos(a):.1f},{60 + r1 * math.sin(a):.1f}" '
                    f'stroke="#FFFFFF" stroke-width="8" stroke-linecap="round"/>')
    write("fx/burst", 120, 120, f'<circle cx="60" cy="60" r="20" fill="{GOLD[1]}" stroke="{GOLD[2]}" stroke-width="4"/>' + "".join(rays)
          .replace('stroke="#FFFFFF"', f'stroke="{GOLD[0]}"', 6))
    for name, (base, light, _) in COLOURS.items():
        defs = rgrad("f", light, base, 0.9, 0)
        write(f"fx/flash_{name}", 120, 120, f'<circle cx="60" cy="60" r="58" fill="url(#f)"/>'
              f'<circle cx="60" cy="60" r="40" fill="none" stroke="#FFFFFF" stroke-width="6" stroke-opacity="0.9"/>', defs)


def house_ads():
    """The game's own advertisements: a 320 x 50 banner (at three pixels a point) and a full-screen card."""
    def quads(x, y, size):
        out = []
        half = size / 2
        for i, name in enumerate(["red", "green", "blue", "yellow"]):
            base, light, dark = COLOURS[name]
            qx, qy = x + (i % 2) * half, y + (i // 2) * half
            out.append(f'<rect x="{qx + 3:.1f}" y="{qy + 3:.1f}" width="{half - 6:.1f}" height="{half - 6:.1f}" rx="{half / 5:.1f}" '
                       f'fill="{base}" stroke="{dark}" stroke-width="3"/>')
            out.append(f'<circle cx="{qx + half / 2:.1f}" cy="{qy + half / 2:.1f}" r="{half / 5:.1f}" fill="{light}"/>')
        return "".join(out)

    def play(cx, cy, r):
        return (f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="#23A26D" stroke="#136343" stroke-width="5"/>'
                f'<path d="M{cx - r * 0.3:.1f},{cy - r * 0.45:.1f} L{cx + r * 0.5:.1f},{cy} L{cx - r * 0.3:.1f},{cy + r * 0.45:.1f} Z" fill="#FFFFFF"/>')

    defs = vgrad("g", "#2B3F7A", "#131C3C")
    pieces = "".join(symbol(name, 300 + i * 140, 75, 60, COLOURS[name][0], COLOURS[name][2], 4)
                     for i, name in enumerate(COLOURS))
    write("ads/banner", 960, 150, '<rect width="960" height="150" fill="url(#g)"/>'
          '<rect x="2" y="2" width="956" height="146" fill="none" stroke="#FFC83D" stroke-width="4"/>' +
          quads(30, 15, 120) + pieces + play(880, 75, 50), defs)
    defs = vgrad("c", "#2B3F7A", "#0E1630")
    stars = "".join(star(120 + (i * 173) % 700, 140 + (i * 251) % 1000, 18, 8, "#FFFFFF").replace("/>", ' fill-opacity="0.10"/>')
                    for i in range(12))
    row = "".join(symbol(name, 200 + i * 176, 880, 110, COLOURS[name][0], COLOURS[name][2], 6)
                  for i, name in enumerate(COLOURS))
    write("ads/card", 928, 1344, '<rect width="928" height="1344" rx="60" fill="url(#c)" stroke="#FFC83D" stroke-width="8"/>' +
          stars + quads(214, 190, 500) + row + play(464, 1120, 110), defs)
    round_button("../ads/close", '<path d="M38,38 L74,74 M74,38 L38,74" stroke="#1B2340" stroke-width="10" stroke-linecap="round"/>')


def main():
    front_end()
    effects()
    house_ads()
    board()
    corner_glow()
    for name in COLOURS:
        corner(name)
        piece(name)
        ring(name)
        dice(name)
        hud(name)
    hud_window_and_slot()
    hud_glow()
    hud_timer()
    trophies()
    interface()
    count = sum(len(files) for _, _, files in os.walk(ROOT))
    print(f"wrote {count} pictures to {os.path.relpath(ROOT)}", file=sys.stderr)


if __name__ == "__main__":
    main()
