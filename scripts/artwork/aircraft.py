"""Side views of planes and helicopters in flight, nose to the right. y counts up from the
fuselage's centre line (or from the water for the machines that sit on it)."""

import math

from cars import GLASS, TYRE, Frame
from mvg import darker, lighter
from scenes import WATERLINE, water_over

AXIS = 160


def _fuselage(c, f, L, h, colour, nose=40, tail_rise=14, tail_len=110):
    """An elongated body from the tail (x=0) to the nose (x=L), h high."""
    pts = [(0, tail_rise + 6), (0, tail_rise - 6), (tail_len, -h / 2), (L - nose, -h / 2),
           (L - nose * 0.3, -h / 2 + h * 0.15), (L, -h * 0.05), (L - nose * 0.25, h * 0.3),
           (L - nose, h / 2), (tail_len * 0.8, h / 2)]
    c.shape(f.pts(pts), [2, 2, 30, 10, 14, 8, 14, 10, 30], fill=colour,
            stroke=darker(colour, 0.45), width=2)


def _fin(c, f, pts, colour):
    c.shape(f.pts(pts), 6, fill=colour, stroke=darker(colour, 0.45), width=2)


def _prop(c, f, x, y, size):
    px, py = f.p(x, y)
    c.ellipse(px + 3, py, 5, size, fill="#cfd6dc", opacity=0.45)
    c.line(px + 3, py - size * 0.9, px + 3, py + size * 0.9, "#3a3a3a", 3, opacity=0.6)
    c.shape([(px - 10, py - 8), (px + 2, py - 6), (px + 8, py), (px + 2, py + 6),
             (px - 10, py + 8)], 4, fill="#d83a2a")


def airliner(c, colour, o, rng):
    f = Frame(440, ground=AXIS)
    body = "#f3f4f6"
    cargo = o.get("cargo")
    props = o.get("props")
    h = 58 if cargo else 48
    if not cargo and not props:
        _fin(c, f, [(20, 20), (4, 86), (30, 86), (90, 20)], colour)
    wing = [(150, -6), (236, -6), (270, -16), (180, -18)] if not cargo else \
        [(150, h / 2 - 4), (250, h / 2 - 4), (266, h / 2 + 4), (160, h / 2 + 6)]
    _fuselage(c, f, 440, h, body, nose=54, tail_rise=20 if not cargo else 30)
    if cargo or props:
        _fin(c, f, [(24, 26), (6, 98), (34, 98), (96, 28)], colour if not props else darker(body, 0.2))
        c.polyline(f.pts([(60, h / 2 - 8), (420, h / 2 - 8)]), stroke=colour, width=5)
    else:
        c.polyline(f.pts([(90, -6), (400, -6)]), stroke=colour, width=6)
        c.polyline(f.pts([(90, -14), (400, -14)]), stroke=darker(colour, 0.2), width=3)
    for k in range(24 if not cargo else 6):                 # cabin windows
        wx, wy = f.p(120 + k * 11 if not cargo else 330 + k * 10, 8)
        c.rect(wx - 2.5, wy - 4, wx + 2.5, wy + 4, r=2, fill=GLASS)
    c.shape(f.pts([(396, 10), (418, 10), (426, 2), (400, 2)]), 3, fill=GLASS)   # cockpit
    c.shape(f.pts(wing), 4, fill=darker(body, 0.25), stroke=darker(body, 0.5), width=1.5)
    # horizontal stabiliser
    c.shape(f.pts([(10, 24), (60, 24), (66, 20), (12, 18)]), 3, fill=darker(body, 0.2))
    engines = [(170, -26), (230, -30)] if not (cargo or props) else \
        ([(168, h / 2 - 14), (206, h / 2 - 14), (232, h / 2 - 14)] if cargo else
         [(176, -12), (226, -12)])
    for ex, ey in engines:
        if props:
            c.shape(f.pts([(ex - 20, ey - 8), (ex + 26, ey - 8), (ex + 30, ey + 6),
                           (ex - 16, ey + 8)]), 6, fill="#b8bcc2", stroke="#6a6e73", width=1.5)
            _prop(c, f, ex + 32, ey - 1, 24)
        else:
            c.shape(f.pts([(ex - 24, ey - 10), (ex + 30, ey - 10), (ex + 32, ey + 10),
                           (ex - 20, ey + 10)]), 8, fill="#c9ccd1", stroke="#6a6e73", width=1.5)
            ix, iy = f.p(ex + 31, ey)
            c.ellipse(ix, iy, 3, 9, fill="#3a3c40")


def bizjet(c, colour, o, rng):
    f = Frame(400, ground=AXIS)
    body = "#f4f4f2"
    _fin(c, f, [(20, 16), (14, 78), (40, 80), (80, 16)], body)
    c.shape(f.pts([(6, 80), (60, 80), (64, 74), (10, 72)]), 3, fill=darker(body, 0.15))  # T-tail
    _fuselage(c, f, 400, 40, body, nose=70, tail_rise=12)
    c.polyline(f.pts([(60, -4), (380, -4)]), stroke=colour, width=5)
    c.polyline(f.pts([(100, -11), (380, -11)]), stroke=darker(colour, 0.3), width=2)
    for k in range(7):
        wx, wy = f.p(150 + k * 22, 6)
        c.ellipse(wx, wy, 5, 6, fill=GLASS)
    c.shape(f.pts([(344, 10), (372, 8), (380, 0), (348, 0)]), 3, fill=GLASS)
    c.shape(f.pts([(60, 8), (112, 8), (118, 22), (66, 24)]), 8, fill="#c9ccd1",
            stroke="#6a6e73", width=1.5)                                       # rear engine
    c.shape(f.pts([(170, -14), (250, -14), (280, -22), (186, -24)]), 4, fill=darker(body, 0.25))


def fighter(c, colour, o, rng):
    f = Frame(420, ground=AXIS)
    grey = "#8b96a0"
    _fin(c, f, [(30, 14), (16, 80), (40, 80), (110, 14)], darker(grey, 0.1))
    pts = [(0, 12), (0, -14), (80, -18), (300, -14), (380, -6), (420, 0), (380, 8), (330, 20),
           (250, 22), (100, 16)]
    c.shape(f.pts(pts), [2, 2, 10, 10, 20, 2, 20, 14, 10, 10], fill=grey,
            stroke=darker(grey, 0.5), width=2)
    c.shape(f.pts([(270, 18), (300, 40), (340, 34), (356, 14)]), 12, fill=GLASS,
            stroke="#0d1419", width=2, opacity=0.95)                            # canopy
    c.shape(f.pts([(90, -6), (250, -6), (160, -30), (110, -30)]), 4, fill=darker(grey, 0.2),
            stroke=darker(grey, 0.5), width=1.5)                                # delta wing
    c.shape(f.pts([(200, -16), (262, -16), (262, 6), (210, 6)]), 4, fill=darker(grey, 0.3))  # intake
    ex, ey = f.p(0, 0)
    c.ellipse(ex - 6, ey, 10, 12, fill="#ff9a1e", opacity=0.85)
    c.ellipse(ex - 12, ey, 16, 7, fill="#ffd86a", opacity=0.6)
    cx, cy = f.p(150, 2)
    c.circle(cx, cy, 12, fill="#2c4c8c")
    c.circle(cx, cy, 7, fill="#f2f2f2")
    c.circle(cx, cy, 3, fill="#c8141c")


def lightplane(c, colour, o, rng):
    f = Frame(360, ground=AXIS)
    high = o.get("highwing")
    body = "#f2f2f0" if not o.get("warbird") else colour
    _fin(c, f, [(6, 10), (0, 66), (20, 68), (60, 12)], colour)
    _fuselage(c, f, 340, 44, body, nose=60, tail_rise=8, tail_len=150)
    c.polyline(f.pts([(40, 2), (320, 2)]), stroke=colour, width=6)
    c.shape(f.pts([(220, 22), (250, 20), (280, 10), (212, 8)]), 6, fill=GLASS,
            stroke="#0d1419", width=1.5)                                        # cabin glass
    if high:
        c.shape(f.pts([(170, 24), (290, 24), (296, 32), (172, 32)]), 4, fill=darker(body, 0.1),
                stroke=darker(body, 0.5), width=1.5)
        c.line(*f.p(220, 24), *f.p(240, -10), "#888888", 2)
    else:
        c.shape(f.pts([(170, -14), (290, -14), (296, -22), (172, -22)]), 4,
                fill=darker(colour if o.get("warbird") else body, 0.15), stroke=darker(body, 0.5),
                width=1.5)
    if o.get("stunt"):
        for k in range(5):
            x = 60 + k * 30
            c.polygon(f.pts([(x, 18), (x + 14, 18), (x + 30, -18), (x + 16, -18)]),
                      fill="#f2c21b", opacity=0.9)
    if o.get("warbird"):
        cx, cy = f.p(140, 0)
        c.circle(cx, cy, 12, fill="#f2f2f2")
        c.circle(cx, cy, 7, fill="#c8141c")
    # fixed landing gear
    for gx in (250,):
        x1, y1 = f.p(gx, -20)
        x2, y2 = f.p(gx - 8, -46)
        c.line(x1, y1, x2, y2, "#444", 4)
        c.circle(x2, y2, 9, fill=TYRE)
    if o.get("twin"):
        c.shape(f.pts([(210, -12), (262, -12), (262, 4), (214, 4)]), 6, fill="#c9ccd1",
                stroke="#6a6e73", width=1.5)
        _prop(c, f, 268, -4, 24)
    _prop(c, f, 340, -1, 34)


def biplane(c, colour, o, rng):
    f = Frame(340, ground=AXIS)
    _fin(c, f, [(4, 8), (0, 56), (20, 58), (52, 10)], colour)
    _fuselage(c, f, 320, 40, colour, nose=44, tail_rise=6, tail_len=140)
    for y in (34, -24):
        c.shape(f.pts([(170, y), (290, y), (294, y + 8), (172, y + 8)]), 4, fill="#e8d9a6",
                stroke="#8a7c4a", width=1.5)
    for x in (190, 270):
        c.line(*f.p(x, 32), *f.p(x + 6, -16), "#5a4a2a", 3)
    x1, y1 = f.p(250, -20)
    c.line(x1, y1, x1 - 6, y1 + 24, "#444", 4)
    c.circle(x1 - 6, y1 + 28, 10, fill=TYRE)
    cx, cy = f.p(300, 0)
    c.circle(cx, cy, 18, fill="#5a5d62", stroke="#2a2c30", width=2)              # radial engine
    c.ellipse(*f.p(210, 26), 14, 8, fill="#3a2618")                              # open cockpit
    _prop(c, f, 322, 0, 34)


def seaplane(c, colour, o, rng):
    f = Frame(360, ground=WATERLINE)
    lift = 70
    body = "#f2f2f0"
    _fin(c, f, [(6, lift + 10), (0, lift + 64), (20, lift + 66), (60, lift + 12)], colour)
    pts = [(0, lift + 14), (0, lift + 4), (150, lift - 20), (300, lift - 20), (340, lift),
           (300, lift + 22), (150, lift + 24)]
    c.shape(f.pts(pts), [2, 2, 20, 10, 20, 10, 20], fill=body, stroke=darker(body, 0.45), width=2)
    c.polyline(f.pts([(40, lift + 4), (320, lift + 2)]), stroke=colour, width=6)
    c.shape(f.pts([(220, lift + 20), (260, lift + 18), (286, lift + 8), (212, lift + 6)]), 6,
            fill=GLASS)
    c.shape(f.pts([(160, lift + 24), (290, lift + 24), (296, lift + 32), (164, lift + 32)]), 4,
            fill=darker(body, 0.1), stroke=darker(body, 0.5), width=1.5)
    for x in (190, 270):                                                          # float struts
        c.line(*f.p(x, lift - 20), *f.p(x - 10, 12), "#666", 4)
    c.shape(f.pts([(120, 0), (120, 14), (300, 16), (330, 26), (326, 8), (300, -4)]), 6,
            fill=colour, stroke=darker(colour, 0.5), width=2)                     # float
    _prop(c, f, 340, lift, 30)
    water_over(c, WATERLINE + 3)


def _rotor(c, f, x, y, span):
    cx, cy = f.p(x, y)
    c.line(cx, cy + 14, cx, cy, "#3a3a3a", 5)
    c.ellipse(cx, cy, span, 5, fill="#40464c", opacity=0.35)
    c.line(cx - span, cy - 1, cx + span, cy + 1, "#2a2a2a", 3, opacity=0.8)


def _tail_rotor(c, f, x, y, r):
    cx, cy = f.p(x, y)
    c.circle(cx, cy, r, fill="#40464c", opacity=0.3)
    c.line(cx - r * 0.7, cy + r * 0.7, cx + r * 0.7, cy - r * 0.7, "#2a2a2a", 2.5)


def heli(c, colour, o, rng):
    f = Frame(400, ground=AXIS)
    bubble = o.get("bubble")
    # tail boom and fin
    c.shape(f.pts([(10, 8), (170, 20), (170, -4), (20, 0)]), 4, fill=colour,
            stroke=darker(colour, 0.45), width=2)
    _fin(c, f, [(0, 4), (10, 52), (30, 50), (40, 6)], colour)
    _tail_rotor(c, f, 16, 26, 26)
    if bubble:
        cab = [(150, -10), (150, 30), (220, 50), (310, 40), (340, 0), (300, -28), (180, -28)]
        c.shape(f.pts(cab), 26, fill=GLASS, stroke="#0d1419", width=2, opacity=0.9)
        c.shape(f.pts([(150, -10), (150, 20), (220, 24), (230, -20), (180, -28)]), 12,
                fill=colour, stroke=darker(colour, 0.45), width=2)
    else:
        cab = [(140, -14), (140, 26), (200, 44), (300, 40), (350, 0), (330, -24), (170, -28)]
        c.shape(f.pts(cab), 22, fill=colour, stroke=darker(colour, 0.45), width=2)
        c.shape(f.pts([(286, 34), (304, 36), (344, 2), (300, 2)]), 8, fill=GLASS)
        c.shape(f.pts([(210, 30), (260, 30), (260, 4), (210, 4)]), 6, fill=GLASS)
        if o.get("police"):
            c.polyline(f.pts([(150, -6), (330, -6)]), stroke="#f2f2f2", width=6)
            c.text(*f.p(180, -22), "POLICIA", 12, "#f2f2f2")
        else:
            c.polyline(f.pts([(20, 6), (150, -4), (340, -4)]), stroke=lighter(colour, 0.5), width=4)
    if o.get("floats"):
        c.shape(f.pts([(150, -40), (160, -26), (320, -26), (340, -44)]), 10, fill="#f2f2f2",
                stroke="#7a7a7a", width=2)
    else:
        for sx in (190, 290):                                                     # skids
            c.line(*f.p(sx, -26), *f.p(sx - 6, -44), "#333", 4)
        c.polyline(f.pts([(160, -44), (320, -44), (330, -38)]), stroke="#333", width=5)
    _rotor(c, f, 240, 56, 175)


def heli_big(c, colour, o, rng):
    f = Frame(430, ground=AXIS)
    c.shape(f.pts([(10, 10), (200, 30), (200, -6), (20, 2)]), 4, fill=colour,
            stroke=darker(colour, 0.45), width=2)
    _fin(c, f, [(0, 6), (6, 64), (30, 62), (44, 8)], colour)
    _tail_rotor(c, f, 16, 34, 30)
    cab = [(160, -34), (160, 34), (350, 40), (410, 20), (426, -8), (400, -34)]
    c.shape(f.pts(cab), 18, fill=colour, stroke=darker(colour, 0.45), width=2)
    for k in range(4):
        x = 200 + k * 36
        c.rect(*f.p(x, 20), *f.p(x + 22, 6), r=4, fill=GLASS)
    c.shape(f.pts([(372, 28), (396, 24), (420, -2), (380, -2)]), 6, fill=GLASS)
    c.shape(f.pts([(220, 40), (240, 56), (330, 56), (340, 40)]), 8, fill=darker(colour, 0.15),
            stroke=darker(colour, 0.45), width=2)                                # engine housing
    for wx in (220, 380):
        x, y = f.p(wx, -34)
        c.line(x, y, x, y + 12, "#333", 4)
        c.circle(x, y + 18, 9, fill=TYRE)
    c.polyline(f.pts([(170, -16), (400, -16)]), stroke=lighter(colour, 0.45), width=5)
    _rotor(c, f, 270, 66, 190)


def heli_attack(c, colour, o, rng):
    f = Frame(420, ground=AXIS)
    green = "#4f5b3a"
    c.shape(f.pts([(10, 8), (190, 16), (190, -8), (20, 0)]), 4, fill=green,
            stroke=darker(green, 0.45), width=2)
    _fin(c, f, [(0, 4), (12, 56), (32, 54), (44, 6)], green)
    _tail_rotor(c, f, 18, 30, 24)
    body = [(170, -22), (170, 24), (260, 36), (330, 30), (400, -2), (380, -22)]
    c.shape(f.pts(body), 16, fill=green, stroke=darker(green, 0.45), width=2)
    c.shape(f.pts([(270, 30), (300, 46), (330, 40), (350, 22)]), 10, fill=GLASS)   # tandem canopy
    c.shape(f.pts([(330, 24), (360, 30), (384, 8), (356, 8)]), 8, fill=GLASS)
    c.shape(f.pts([(200, -10), (280, -10), (284, -2), (204, -2)]), 3, fill=darker(green, 0.2))
    c.shape(f.pts([(214, -24), (262, -24), (266, -12), (214, -12)]), 6, fill="#3a3c40")  # pod
    x, y = f.p(380, -22)
    c.line(x, y, x + 24, y + 8, "#2a2a2a", 4)                                    # chin gun
    for wx in (200, 360):
        wx_, wy = f.p(wx, -22)
        c.line(wx_, wy, wx_, wy + 14, "#333", 3)
        c.circle(wx_, wy + 18, 7, fill=TYRE)
    _rotor(c, f, 250, 52, 175)


def heli_tandem(c, colour, o, rng):
    f = Frame(440, ground=AXIS)
    green = "#5d6b4a" if colour not in ("#5e6b3d",) else colour
    body = [(0, -20), (0, 40), (40, 52), (380, 46), (430, 20), (440, -6), (420, -30), (30, -30)]
    c.shape(f.pts(body), 16, fill=green, stroke=darker(green, 0.45), width=2)
    c.shape(f.pts([(0, 40), (20, 90), (70, 92), (90, 46)]), 12, fill=green,
            stroke=darker(green, 0.45), width=2)                                  # rear pylon
    for k in range(6):
        c.circle(*f.p(110 + k * 40, 14), 8, fill=GLASS)
    c.shape(f.pts([(392, 34), (412, 30), (434, 0), (396, 0)]), 6, fill=GLASS)
    for wx in (60, 140, 360):
        x, y = f.p(wx, -30)
        c.line(x, y, x, y + 10, "#333", 4)
        c.circle(x, y + 16, 9, fill=TYRE)
    _rotor(c, f, 44, 104, 150)
    _rotor(c, f, 380, 58, 150)


def hovercraft(c, colour, o, rng):
    f = Frame(400, ground=WATERLINE)
    c.shape(f.pts([(0, -6), (0, 24), (400, 24), (400, -6)]), 14, fill="#1d1e20")  # skirt
    hull = [(6, 22), (10, 52), (330, 56), (392, 40), (396, 22)]
    c.shape(f.pts(hull), 10, fill=colour, stroke=darker(colour, 0.45), width=2)
    c.shape(f.pts([(190, 54), (200, 96), (300, 96), (340, 56)]), 12, fill=lighter(colour, 0.2),
            stroke=darker(colour, 0.45), width=2)
    c.shape(f.pts([(290, 90), (306, 90), (336, 60), (300, 60)]), 6, fill=GLASS)
    c.shape(f.pts([(210, 90), (270, 90), (270, 66), (210, 66)]), 6, fill=GLASS)
    cx, cy = f.p(80, 96)                                                          # fan duct
    c.line(cx, cy + 40, cx, cy + 74, "#2a2c30", 8)
    c.ellipse(cx, cy, 16, 42, fill=darker(colour, 0.2), stroke="#2a2c30", width=4)
    for k in range(3):
        a = k * 2 * math.pi / 3 + 0.4
        c.line(cx, cy, cx + 10 * math.cos(a), cy + 38 * math.sin(a), "#2a2a2a", 3)
    c.shape([(cx - 40, cy - 30), (cx - 28, cy - 30), (cx - 28, cy + 30), (cx - 44, cy + 30)], 4,
            fill=darker(colour, 0.3), stroke="#2a2c30", width=2)              # rudder
    water_over(c, WATERLINE + 8)
    sx, sy = f.p(0, 0)
    for k in range(4):
        c.ellipse(sx - 10 - k * 24, sy + 4, 26, 8, fill="#ffffff", opacity=0.6 - 0.12 * k)


KINDS = {"airliner": airliner, "bizjet": bizjet, "fighter": fighter, "lightplane": lightplane,
         "biplane": biplane, "seaplane": seaplane, "heli": heli, "heli_big": heli_big,
         "heli_attack": heli_attack, "heli_tandem": heli_tandem, "hovercraft": hovercraft}
