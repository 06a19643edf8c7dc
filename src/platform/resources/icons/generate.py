#!/usr/bin/env python3
"""Writes the program's button pictures (SVG, drawn on a 20 x 20 grid) and
the resource file that names each one by the command or bitmap ids it serves.

Run it after changing a picture or adding one; the SVG files and icons.qrc
it writes are kept in the tree, so the build needs no Python.

One look for the whole set: every outline is INK at STROKE wide, fills come
from the palette below, selections are dashed outlines, drawn shapes are
ACCENT with an outline, image-map hot spots are LIGHT with an ACCENT edge.

A picture serves under several names:
  <id>.svg          a command id or a bitmap id (tool-bar and fly-out buttons)
  <group>-<n>.svg   image n of a group bitmap (fly-out buttons without a
                    picture of their own)
"""

import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))

STROKE = 1.5
INK = "#2e3440"
PAPER = "#ffffff"
ACCENT = "#3277c8"
LIGHT = "#cfe0f6"
WARM = "#e39b2d"
WARM_LIGHT = "#f7dca6"
DASH = "2 1.5"


def svg(body, size=20, defs=""):
    return (
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{size}" height="{size}" viewBox="0 0 {size} {size}" '
        f'fill="none" stroke-linejoin="round" stroke-linecap="round">\n'
        + (f"<defs>{defs}</defs>\n" if defs else "")
        + body
        + "</svg>\n"
    )


def st(fill="none", stroke=INK, dash=False, extra=""):
    a = f'fill="{fill}"'
    if stroke:
        a += f' stroke="{stroke}" stroke-width="{STROKE}"'
    if dash:
        a += f' stroke-dasharray="{DASH}" stroke-linecap="butt"'
    return a + (" " + extra if extra else "")


def path(d, **k):
    return f'<path d="{d}" {st(**k)}/>\n'


def rect(x, y, w, h, rx=0, **k):
    r = f' rx="{rx}"' if rx else ""
    return f'<rect x="{x}" y="{y}" width="{w}" height="{h}"{r} {st(**k)}/>\n'


def circle(cx, cy, r, **k):
    return f'<circle cx="{cx}" cy="{cy}" r="{r}" {st(**k)}/>\n'


def ellipse(cx, cy, rx, ry, **k):
    return f'<ellipse cx="{cx}" cy="{cy}" rx="{rx}" ry="{ry}" {st(**k)}/>\n'


def group(transform, body):
    return f'<g transform="{transform}">\n{body}</g>\n'


def f(v):
    s = f"{v:.2f}".rstrip("0").rstrip(".")
    return "0" if s == "-0" else s


def poly(points):
    return "M" + " L".join(f"{f(x)} {f(y)}" for x, y in points) + " Z"


def star_points(cx, cy, r1, r2, n, start=-90):
    pts = []
    for i in range(2 * n):
        r = r1 if i % 2 == 0 else r2
        a = math.radians(start + i * 180 / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


# ---- the twenty parametric shapes, as path data in the 20 x 20 box

def shape_paths():
    p = {}
    p["rectangle"] = "M4.75 4.25 H15.25 A2 2 0 0 1 17.25 6.25 V13.75 A2 2 0 0 1 15.25 15.75 H4.75 A2 2 0 0 1 2.75 13.75 V6.25 A2 2 0 0 1 4.75 4.25 Z"
    p["ellipse"] = "M2.25 10 A7.75 6 0 1 0 17.75 10 A7.75 6 0 1 0 2.25 10 Z"
    a0, a1 = math.radians(-35), math.radians(35)
    p["pie"] = (f"M10 10 L{f(10 + 7.75 * math.cos(a1))} {f(10 + 6 * math.sin(a1))} "
                f"A7.75 6 0 1 1 {f(10 + 7.75 * math.cos(a0))} {f(10 + 6 * math.sin(a0))} Z")
    p["star"] = poly(star_points(10, 10.75, 8.5, 3.6, 5))
    p["donut"] = ("M1.75 10 A8.25 8.25 0 1 0 18.25 10 A8.25 8.25 0 1 0 1.75 10 Z "
                  "M6.5 10 A3.5 3.5 0 1 1 13.5 10 A3.5 3.5 0 1 1 6.5 10 Z")
    p["polygon"] = poly([(10 + 8.25 * math.cos(math.radians(30 + 60 * i)),
                          10 + 8.25 * math.sin(math.radians(30 + 60 * i))) for i in range(6)])
    p["arrow"] = poly([(2, 7), (10.5, 7), (10.5, 3), (18, 10), (10.5, 17), (10.5, 13), (2, 13)])
    p["double-arrow"] = poly([(1.75, 10), (6.75, 4), (6.75, 7.25), (13.25, 7.25), (13.25, 4), (18.25, 10),
                              (13.25, 16), (13.25, 12.75), (6.75, 12.75), (6.75, 16)])
    p["chevron"] = poly([(2.25, 4), (12, 4), (17.75, 10), (12, 16), (2.25, 16), (8, 10)])
    p["moon"] = "M12.5 2.25 A8 8 0 1 0 17.75 14 A6.5 6.5 0 0 1 12.5 2.25 Z"
    p["tear"] = "M17.75 2.25 V10 A7.75 7.75 0 1 1 10 2.25 Z"
    p["badge"] = "M3 3.25 Q10 5.25 17 3.25 V10 C17 14.25 13.5 16.5 10 18 C6.5 16.5 3 14.25 3 10 Z"
    p["heart"] = ("M10 17.5 C6 14.5 1.75 11.5 1.75 7 A4.25 4.25 0 0 1 10 5.25 "
                  "A4.25 4.25 0 0 1 18.25 7 C18.25 11.5 14 14.5 10 17.5 Z")
    # A spiral band: out along one edge, back in along the other.
    outer, inner = [], []
    turns, steps = 1.6, 60
    for i in range(steps + 1):
        t = i / steps
        a = math.radians(-90) + t * turns * 2 * math.pi
        r = 1.5 + 6.5 * t
        w = 0.9 + 1.4 * t
        outer.append((10 + (r + w) * math.cos(a), 10 + (r + w) * math.sin(a)))
        inner.append((10 + (r - w) * math.cos(a), 10 + (r - w) * math.sin(a)))
    p["spiral"] = poly(outer + inner[::-1])
    petals = 6
    d = ""
    for i in range(petals):
        a = math.radians(-90 + i * 360 / petals)
        b = math.radians(-90 + (i + 1) * 360 / petals)
        m = (a + b) / 2
        pa = (10 + 3.5 * math.cos(a), 10 + 3.5 * math.sin(a))
        pb = (10 + 3.5 * math.cos(b), 10 + 3.5 * math.sin(b))
        c1 = (10 + 10.5 * math.cos(m - 0.42), 10 + 10.5 * math.sin(m - 0.42))
        c2 = (10 + 10.5 * math.cos(m + 0.42), 10 + 10.5 * math.sin(m + 0.42))
        if i == 0:
            d += f"M{f(pa[0])} {f(pa[1])} "
        d += f"C{f(c1[0])} {f(c1[1])} {f(c2[0])} {f(c2[1])} {f(pb[0])} {f(pb[1])} "
    p["petal"] = d + "Z"
    top = [(2, 8.25), (6, 4), (10, 8.25), (14, 4), (18, 8.25)]
    p["zigzag"] = poly(top + [(x, y + 5.5) for x, y in reversed(top)])
    p["wave"] = ("M2 7.5 C4.5 3 7.5 3 10 7.5 C12.5 12 15.5 12 18 7.5 V12.5 "
                 "C15.5 17 12.5 17 10 12.5 C7.5 8 4.5 8 2 12.5 Z")
    p["grill"] = ("M2.75 3.75 H17.25 V16.25 H2.75 Z "
                  "M5.25 6.25 V13.75 H7.25 V6.25 Z M9 6.25 V13.75 H11 V6.25 Z M12.75 6.25 V13.75 H14.75 V6.25 Z")
    p["speech"] = ("M4.25 2.75 H15.75 A2 2 0 0 1 17.75 4.75 V11 A2 2 0 0 1 15.75 13 H9 L4.75 17.25 V13 "
                   "H4.25 A2 2 0 0 1 2.25 11 V4.75 A2 2 0 0 1 4.25 2.75 Z")
    p["thought"] = ("M5 11.75 A2.75 2.75 0 0 1 4.5 6.25 A3.25 3.25 0 0 1 10 3.75 A3.25 3.25 0 0 1 15.75 5.5 "
                    "A3 3 0 0 1 15.25 11.75 A3 3 0 0 1 10 12.5 A3 3 0 0 1 5 11.75 Z "
                    "M4.75 14.5 A1.4 1.4 0 1 0 4.76 14.5 Z M2.5 17.5 A0.9 0.9 0 1 0 2.51 17.5 Z")
    p["corner"] = ("M5.25 2.75 H17.25 V8 H10 A2 2 0 0 0 8 10 V17.25 H2.75 V5.25 "
                   "A2.5 2.5 0 0 1 5.25 2.75 Z")
    return p


SHAPES = shape_paths()
# The library's shape order: the Shape tool's commands and the shape
# selection's commands, index for index.
SHAPE_ORDER = ["rectangle", "ellipse", "star", "donut", "polygon", "arrow", "double-arrow", "chevron", "moon",
               "tear", "badge", "heart", "spiral", "petal", "zigzag", "wave", "grill", "speech", "thought",
               "corner"]
SHAPE_COMMANDS = [446, 447, 328, 329, 343, 344, 345, 346, 174, 175, 176, 177, 178, 179, 180, 181, 546, 547, 548, 549]
SEL_SHAPE_COMMANDS = [61310] + list(range(61291, 61310))
SEL_SHAPE_ORDER = ["rectangle", "pie"] + SHAPE_ORDER[2:]


def drawn_shape(name):
    return svg(path(SHAPES[name], fill=ACCENT, extra='fill-rule="evenodd"'))


def selected_shape(name):
    return svg(path(SHAPES[name], fill=PAPER, dash=True, extra='fill-rule="evenodd"'))


def hotspot(body):
    return svg(body)


# ---- the pictures

T_GLYPH = ("M3.75 2.75 H16.25 V6.75 H15 Q14.5 4.75 12.5 4.75 H11.25 V15.5 Q11.25 16.5 12.5 16.5 H13.25 V17.5 "
           "H6.75 V16.5 H7.5 Q8.75 16.5 8.75 15.5 V4.75 H7.5 Q5.5 4.75 5 6.75 H3.75 Z")
LASSO_LOOP = ("M10 2.75 C14.75 2.75 17.5 4.75 17.25 7.75 C17 10.75 13.5 12.25 9.75 12.25 "
              "C5.5 12.25 2.75 10.5 2.75 7.75 C2.75 4.75 5.75 2.75 10 2.75 Z")
POINTER = "M5.25 2.75 V16.25 L8.5 13.25 L10.75 18 L12.75 17 L10.5 12.5 H14.75 Z"


def pictures():
    pics = {}
    # Standard bar
    pics["document-new"] = svg(
        path("M4.75 1.75 H11.5 L15.25 5.5 V18.25 H4.75 Z", fill=PAPER)
        + path("M11.25 1.75 V5.75 H15.25")
        + path("M7.5 9.25 H12.5 M7.5 12.25 H12.5 M7.5 15.25 H10.5", stroke=ACCENT))
    pics["document-open"] = svg(
        path("M1.75 4.25 H7 L8.75 6 H15.75 V9", fill=WARM_LIGHT)
        + path("M1.75 4.25 V16.25 H15.75 L18.25 9 H4.5 L1.75 16.25", fill=WARM))
    pics["document-save"] = svg(
        path("M2.75 2.75 H14.25 L17.25 5.75 V17.25 H2.75 Z", fill=ACCENT)
        + path("M5.75 2.75 V7.25 H12.75 V2.75", fill=PAPER)
        + rect(5.75, 10.75, 8.5, 6.5, fill=PAPER))
    pics["document-print"] = svg(
        rect(5.75, 1.75, 8.5, 5, fill=PAPER)
        + rect(1.75, 6.75, 16.5, 7.5, rx=1.5, fill=LIGHT)
        + rect(5.75, 11.75, 8.5, 6.5, fill=PAPER)
        + path("M7.75 14.75 H12.25", stroke=ACCENT)
        + circle(15.25, 9.25, 0.9, fill=ACCENT, stroke=None))
    pics["edit-copy"] = svg(
        rect(2.75, 1.75, 9.5, 11.5, fill=PAPER)
        + rect(7.75, 6.75, 9.5, 11.5, fill=PAPER)
        + path("M10.25 10.25 H14.75 M10.25 13 H14.75 M10.25 15.75 H12.75", stroke=ACCENT))
    pics["edit-paste"] = svg(
        rect(2.75, 3.25, 12.5, 14.5, rx=1, fill=WARM_LIGHT)
        + rect(6.25, 1.75, 5.5, 3, rx=0.75, fill=PAPER)
        + rect(8.75, 8.25, 8.5, 10, fill=PAPER)
        + path("M11 11.5 H15 M11 14.25 H15", stroke=ACCENT))
    undo = (path("M5.5 7.75 H12 A4.75 4.75 0 0 1 12 17.25 H8.25", stroke=ACCENT)
            + path("M8.75 4.25 L5.25 7.75 L8.75 11.25", stroke=ACCENT))
    pics["edit-undo"] = svg(undo)
    pics["edit-redo"] = svg(group("matrix(-1 0 0 1 20 0)", undo))
    pics["help-contextual"] = svg(
        path("M2.75 2.75 V14.75 L5.75 12 L7.75 16.5 L9.5 15.75 L7.5 11.25 H11.5 Z", fill=PAPER)
        + path("M12.75 4.75 A2.75 2.75 0 1 1 16.5 7.25 C15.5 7.75 15.25 8.5 15.25 10", stroke=ACCENT)
        + circle(15.25, 13, 1, fill=ACCENT, stroke=None))

    # Tools bar
    pics["zoom"] = svg(
        path(poly([(12.1, 13.9), (13.9, 12.1), (18.4, 16.6), (16.6, 18.4)]), fill=INK)
        + circle(8.5, 8.5, 6, fill=LIGHT)
        + path("M8.5 5.75 V11.25 M5.75 8.5 H11.25", stroke=ACCENT))
    pics["pan"] = svg(path(
        "M5.25 11.5 V5.5 A1.25 1.25 0 0 1 7.75 5.5 V9.5 V3.5 A1.25 1.25 0 0 1 10.25 3.5 V9.5 V4.25 "
        "A1.25 1.25 0 0 1 12.75 4.25 V9.75 V6.25 A1.25 1.25 0 0 1 15.25 6.25 V12.25 C15.25 15.5 13.25 18.25 "
        "10 18.25 H9.25 C7 18.25 6 17.25 4.75 15.5 L2.25 11.75 A1.3 1.3 0 0 1 4.25 10.25 Z", fill=PAPER))
    pics["crop"] = svg(
        rect(5.25, 5.25, 9.5, 9.5, fill=LIGHT, stroke=None)
        + path("M5.25 1.75 V14.75 H18.25 M1.75 5.25 H14.75 V18.25"))
    pics["move"] = svg(
        path("M10 2.5 V17.5 M2.5 10 H17.5")
        + path("M7.75 4.75 L10 2.5 L12.25 4.75 M7.75 15.25 L10 17.5 L12.25 15.25 "
               "M4.75 7.75 L2.5 10 L4.75 12.25 M15.25 7.75 L17.5 10 L15.25 12.25", stroke=ACCENT))
    pics["deform"] = svg(
        path("M3.5 3.5 Q10 6 16.5 3.5 Q14.5 10 16.5 16.5 Q10 14 3.5 16.5 Q5.5 10 3.5 3.5 Z", fill=LIGHT)
        + "".join(rect(x - 1.5, y - 1.5, 3, 3, fill=ACCENT, stroke=None)
                  for x, y in [(3.5, 3.5), (16.5, 3.5), (16.5, 16.5), (3.5, 16.5)]))
    pics["lasso"] = svg(path(LASSO_LOOP, dash=True) + path("M6.25 11.75 C5 13.75 7.75 15.5 5.5 18.25"))
    pics["magic-wand"] = svg(
        path(poly([(2.1, 16.1), (3.9, 17.9), (12.4, 9.4), (10.6, 7.6)]), fill=INK)
        + path(poly([(10.6, 7.6), (12.4, 9.4), (13.65, 8.15), (11.85, 6.35)]), fill=PAPER)
        + path(poly(star_points(15, 5, 4, 1.2, 4)), fill=WARM, stroke=None)
        + path(poly(star_points(8, 3, 2.25, 0.7, 4)), fill=WARM, stroke=None)
        + path(poly(star_points(17, 12, 2.25, 0.7, 4)), fill=WARM, stroke=None))
    pics["dropper"] = svg(group("rotate(45 10 10)",
        rect(7.5, 0.75, 5, 6, rx=2.5, fill=ACCENT)
        + rect(6.25, 6.75, 7.5, 2, rx=0.5, fill=PAPER)
        + path("M8.5 8.75 V14.75 L10 18.5 L11.5 14.75 V8.75", fill=LIGHT)))
    pics["paintbrush"] = svg(group("rotate(45 10 10)",
        rect(8.75, 0.5, 2.5, 8.5, rx=1.25, fill=WARM)
        + rect(8, 9, 4, 2.75, fill=PAPER)
        + path("M8 11.75 H12 V14.25 Q12 17.5 8.75 19 Q8 17 8 14.25 Z", fill=ACCENT)))
    pics["clone"] = svg(
        circle(10, 4.25, 2.5, fill=WARM_LIGHT)
        + path("M8.75 6.5 V10.5 M11.25 6.5 V10.5")
        + rect(3.25, 10.5, 13.5, 3.5, rx=1, fill=WARM_LIGHT)
        + rect(4.25, 14, 11.5, 1.75, fill=INK)
        + path("M3 18.25 H17", stroke=ACCENT))
    pics["smudge"] = svg(
        path("M1.75 17.5 C4.5 14.75 8.5 16 11.25 14 C10 17.25 5.5 19 1.75 17.5 Z", fill=ACCENT, stroke=None)
        + group("translate(11.25 13) rotate(-145)",
                rect(-2.75, -2.75, 5.5, 14.5, rx=2.75, fill=WARM_LIGHT)
                + rect(-1.5, -1.25, 3, 3.25, rx=1, fill=PAPER)
                + path("M-2.75 7.25 H-0.75")))
    pics["eraser"] = svg(
        group("rotate(-40 10 10)",
              path("M3.25 6.5 H9 V13.5 H4.25 A1 1 0 0 1 3.25 12.5 Z", fill=PAPER)
              + path("M9 6.5 H15.75 A1 1 0 0 1 16.75 7.5 V12.5 A1 1 0 0 1 15.75 13.5 H9 Z", fill=ACCENT))
        + path("M2.75 18.25 H17.25"))
    pics["airbrush"] = svg(
        rect(2.75, 8.25, 8.5, 10, rx=1.5, fill=LIGHT)
        + rect(4.5, 5, 5, 3.25, fill=PAPER)
        + rect(9.5, 5.75, 1.75, 1.75, fill=INK, stroke=None)
        + "".join(circle(x, y, 0.85, fill=ACCENT, stroke=None)
                  for x, y in [(13.25, 6.5), (15.5, 4.25), (15.75, 7), (15.25, 9.75), (18, 2.5),
                               (18.25, 5.5), (18.25, 8.75), (17.75, 11.75)]))
    pics["fill"] = svg(
        path("M9.5 2 L16.75 9.25 L10.25 15.75 L3 8.5 Z", fill=PAPER)
        + path("M3 8.5 L16.75 9.25 L10.25 15.75 Z", fill=ACCENT)
        + path("M16.75 9.25 C18 11 18.75 12.5 18.75 14 A1.6 1.6 0 0 1 15.55 14 C15.55 12.5 16.25 11 16.75 9.25 Z",
               fill=ACCENT, stroke=None)
        + path("M7.5 4 L5.5 2"))
    pics["gradient"] = svg(
        rect(2.75, 3.75, 14.5, 12.5, fill="url(#g)"),
        defs=f'<linearGradient id="g" x1="0" y1="0" x2="1" y2="0">'
             f'<stop offset="0" stop-color="{ACCENT}"/><stop offset="1" stop-color="{PAPER}"/></linearGradient>')
    pics["text"] = svg(path(T_GLYPH, fill=INK, stroke=None))
    pics["text-selection"] = svg(rect(1.75, 1.75, 16.5, 16.5, dash=True)
                                 + group("translate(4.5 4.5) scale(0.55)", path(T_GLYPH, fill=INK, stroke=None)))
    pics["shape"] = svg(rect(2.75, 7.75, 9.5, 9.5, fill=LIGHT) + circle(12.75, 7.25, 5, fill=ACCENT))
    pics["line"] = svg(path("M4.25 15.75 L15.75 4.25") + circle(4, 16, 1.75, fill=ACCENT, stroke=None)
                       + circle(16, 4, 1.75, fill=ACCENT, stroke=None))
    pics["slice"] = svg(
        path("M1.75 13.5 H8 M12 13.5 H18.25 M10 1.75 V6", stroke=ACCENT, dash=True)
        + group("rotate(35 10 10)",
                rect(8.5, 0.75, 3, 7, rx=1, fill=INK)
                + path("M8.25 7.75 H11.75 V12.5 L8.25 18.75 Z", fill=PAPER)))
    pics["image-map"] = svg(
        rect(1.75, 2.75, 16.5, 12.5, fill=PAPER)
        + rect(4.25, 5.25, 7, 5.5, fill=LIGHT, stroke=ACCENT)
        + path("M11.75 9.5 V18 L13.75 16 L15.25 19 L16.5 18.4 L15.1 15.5 H17.75 Z", fill=PAPER))
    pics["colours"] = svg(rect(7.25, 7.25, 10.5, 10.5, fill=PAPER) + rect(2.25, 2.25, 10.5, 10.5, fill=INK))
    pics["swap-colours"] = svg(
        path("M3.75 11.5 V8.25 A4.5 4.5 0 0 1 8.25 3.75 H11.5", stroke=ACCENT)
        + path("M9.5 1.5 L11.75 3.75 L9.5 6 M1.5 9.5 L3.75 11.75 L6 9.5", stroke=ACCENT)
        + rect(12.25, 12.25, 5.5, 5.5, fill=PAPER) + rect(9.25, 9.25, 5.5, 5.5, fill=INK))

    # Fly-out entries
    pics["select-rectangle"] = svg(rect(2.75, 3.75, 14.5, 12.5, dash=True))
    pics["select-ellipse"] = svg(ellipse(10, 10, 7.5, 6.25, dash=True))
    pics["select-freehand"] = svg(path(
        "M9.5 3 C14 2.25 17.75 4.5 17 8 C16.5 10.25 13.25 10.5 13.5 13 C13.75 16 9.5 17.75 6.5 16.5 "
        "C3 15 2.25 11 3.25 8 C4.25 5 6.5 3.5 9.5 3 Z", dash=True))
    pics["select-polygon"] = svg(path(poly([(2.75, 6.5), (11, 2.75), (17.25, 8), (14, 17.25), (4.5, 14.5)]),
                                      dash=True))
    pics["map-select"] = svg(path(POINTER, fill=PAPER))
    pics["map-rectangle"] = hotspot(rect(2.75, 4.75, 14.5, 10.5, fill=LIGHT, stroke=ACCENT))
    pics["map-circle"] = hotspot(circle(10, 10, 7.25, fill=LIGHT, stroke=ACCENT))
    pics["map-polygon"] = hotspot(path(poly([(2.75, 7.5), (9, 2.75), (17.25, 6.5), (15, 17.25), (5.75, 15.25)]),
                                       fill=LIGHT, stroke=ACCENT))
    for name in SHAPE_ORDER:
        pics["shape-" + name] = drawn_shape(name)
    for name in SEL_SHAPE_ORDER:
        pics["select-shape-" + name] = selected_shape(name)
    return pics


def app_icon():
    # The program's own icon, scalable (64-unit grid): a layered picture.
    return (
        '<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">\n'
        f'<rect x="16" y="4" width="44" height="38" rx="6" fill="{LIGHT}" stroke="{ACCENT}" stroke-width="3"/>\n'
        f'<rect x="10" y="12" width="44" height="38" rx="6" fill="{WARM_LIGHT}" stroke="{WARM}" stroke-width="3"/>\n'
        f'<rect x="4" y="20" width="44" height="38" rx="6" fill="{ACCENT}" stroke="{INK}" stroke-width="3"/>\n'
        f'<circle cx="36" cy="31" r="4.5" fill="{WARM}"/>\n'
        f'<path d="M6 53 L18 37 L27 47 L33 41 L46 55 Q46 56.5 44 56.5 H10 Q6 56.5 6 53 Z" fill="{PAPER}"/>\n'
        f'<rect x="4" y="20" width="44" height="38" rx="6" fill="none" stroke="{INK}" stroke-width="3"/>\n'
        "</svg>\n")


# Which ids each picture serves. Tools that have no button of their own
# (gradient fill, the four image-map tools) share their fly-out entry's.
IDS = {
    "document-new": [57600],
    "document-open": [57601],
    "document-save": [57603],
    "document-print": [57607],
    "edit-copy": [57634],
    "edit-paste": [32909],
    "edit-undo": [57643],
    "edit-redo": [57644],
    "help-contextual": [32933],
    "zoom": [32823],
    "pan": [32822],
    "crop": [32888],
    "move": [32837],
    "deform": [32972],
    "lasso": [32838],
    "magic-wand": [32825],
    "dropper": [32826],
    "paintbrush": [32824],
    "clone": [32829],
    "smudge": [32819],
    "eraser": [32836],
    "airbrush": [32828],
    "fill": [32827, 521],
    "gradient": [522, 32995],
    "text": [32821, 351, "351-0"],
    "text-selection": [352, "351-1"],
    "shape": [269],
    "line": [32908],
    "slice": [32915],
    "image-map": [32925],
    "colours": [32916],
    "swap-colours": [32917],
    "select-rectangle": [186],
    "select-ellipse": [187],
    "select-freehand": [182],
    "select-polygon": [183],
    "map-select": [340, 32926],
    "map-rectangle": [341, 32927],
    "map-circle": [359, 32964],
    "map-polygon": [342, 32928],
    "select-shape-star": [32897],
}
for i, (name, cmd) in enumerate(zip(SHAPE_ORDER, SHAPE_COMMANDS)):
    IDS.setdefault("shape-" + name, []).extend([cmd, f"318-{i}"])
for name, cmd in zip(SEL_SHAPE_ORDER, SEL_SHAPE_COMMANDS):
    IDS.setdefault("select-shape-" + name, []).append(cmd)


def main():
    pics = pictures()
    for name, text in pics.items():
        with open(os.path.join(HERE, name + ".svg"), "w") as out:
            out.write(text)
    with open(os.path.join(HERE, "lumarbo.svg"), "w") as out:
        out.write(app_icon())
    missing = set(IDS) - set(pics)
    assert not missing, missing
    lines = ['<!DOCTYPE RCC>', '<!-- Written by icons/generate.py: each picture under the ids it serves. -->',
             '<RCC version="1.0">', '<qresource prefix="/icons">', '    <file alias="lumarbo.svg">icons/lumarbo.svg</file>']
    seen = set()
    for name in pics:
        for key in IDS.get(name, []):
            assert key not in seen, key
            seen.add(key)
            lines.append(f'    <file alias="{key}.svg">icons/{name}.svg</file>')
    lines += ['</qresource>', '</RCC>']
    with open(os.path.join(HERE, "..", "icons.qrc"), "w") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
