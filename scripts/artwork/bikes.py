"""Side views of two-wheelers, facing right."""

import math

from cars import TYRE, Frame, shadow
from mvg import darker, lighter

CHROME = "#c9cdd3"


def _wheel(c, f, wx, r, rim, spokes=0, knobbly=False, thin=False):
    cx, cy = f.p(wx, r)
    if thin:
        c.circle(cx, cy, r - 2, stroke=TYRE, width=5)
        c.circle(cx, cy, r - 6, stroke="#8d9096", width=1.5)
        for k in range(spokes or 16):
            a = k * 2 * math.pi / (spokes or 16)
            c.line(cx, cy, cx + (r - 6) * math.cos(a), cy + (r - 6) * math.sin(a), "#a3a6ab", 1)
        c.circle(cx, cy, 4, fill="#55585d")
        return
    c.circle(cx, cy, r, fill=TYRE)
    if knobbly:
        for k in range(20):
            a = k * math.pi / 10
            c.line(cx + (r - 2) * math.cos(a), cy + (r - 2) * math.sin(a),
                   cx + (r + 2) * math.cos(a), cy + (r + 2) * math.sin(a), TYRE, 5)
    c.circle(cx, cy, r * 0.68, fill="#2a2c30", stroke=rim, width=3)
    if spokes:
        for k in range(spokes):
            a = k * 2 * math.pi / spokes
            c.line(cx, cy, cx + r * 0.66 * math.cos(a), cy + r * 0.66 * math.sin(a), CHROME, 1.2)
    else:
        for k in range(3):
            a = k * 2 * math.pi / 3 + 0.3
            c.line(cx, cy, cx + r * 0.66 * math.cos(a), cy + r * 0.66 * math.sin(a), rim, 5)
    c.circle(cx, cy, r * 0.2, fill=CHROME, stroke="#55585d", width=1)
    # brake disc
    c.circle(cx, cy, r * 0.38, stroke="#9a9da2", width=2, opacity=0.8)


def _line(c, f, pts, colour, width):
    c.polyline(f.pts(pts), stroke=colour, width=width)


def sportbike(c, colour, o, rng):
    f = Frame(360)
    shadow(c, f, 20, 340)
    rear, front, r = 66, 296, 36
    edge = darker(colour, 0.45)
    _line(c, f, [(front, r), (266, 124)], "#b0b3b8", 8)                    # fork
    _line(c, f, [(rear, r), (156, 56)], "#2b2d30", 10)                     # swing arm
    _line(c, f, [(150, 38), (96, 66), (80, 90)], "#8b8e93", 8)             # exhaust
    _wheel(c, f, rear, r, lighter(colour, 0.2))
    _wheel(c, f, front, r, lighter(colour, 0.2))
    c.shape(f.pts([(132, 30), (226, 30), (236, 78), (142, 86)]), 8, fill="#3a3c40")  # engine
    body = [(34, 114), (62, 112), (150, 104), (176, 118), (232, 124), (262, 132), (300, 104),
            (302, 80), (272, 50), (226, 40), (210, 62), (170, 60), (150, 80), (104, 84),
            (60, 98)]
    c.shape(f.pts(body), [4, 6, 8, 10, 14, 8, 12, 10, 14, 10, 8, 8, 8, 8, 6], fill=colour,
            stroke=edge, width=2)
    c.shape(f.pts([(70, 110), (148, 104), (154, 110), (76, 116)]), 4, fill="#1d1d1f")  # seat
    c.shape(f.pts([(252, 130), (268, 150), (282, 144), (276, 126)]), 4, fill="#2a3a48",
            stroke="#0d1419", width=1.5)                                     # screen
    c.shape(f.pts([(190, 52), (262, 58), (284, 86), (214, 74)]), 6, fill=lighter(colour, 0.3),
            opacity=0.7)                                                     # fairing panel
    hx, hy = f.p(296, 96)
    c.rect(hx - 10, hy - 5, hx + 4, hy + 5, r=3, fill="#fff6c8", stroke="#8a8260", width=1)
    _line(c, f, [(258, 128), (240, 134)], "#2a2a2a", 4)                   # clip-on bar
    if o.get("number"):
        x, y = f.p(252, 84)
        c.circle(x, y, 14, fill="#ffffff", stroke="#111111", width=1.5)
        c.text(x, y + 6, o["number"], 15, "#111111", anchor="middle")


def cruiser(c, colour, o, rng):
    f = Frame(380)
    shadow(c, f, 10, 370)
    rear, front, r = 70, 318, 34
    edge = darker(colour, 0.45)
    _line(c, f, [(front, r), (262, 124)], CHROME, 7)                      # raked fork
    _line(c, f, [(168, 36), (30, 40)], CHROME, 8)                          # exhausts
    _line(c, f, [(176, 28), (40, 30)], CHROME, 7)
    _line(c, f, [(rear, r), (150, 48), (236, 52), (262, 120), (196, 112), (112, 96), (rear, r)],
          "#2b2d30", 7)                                                      # frame
    _wheel(c, f, rear, r, CHROME, spokes=24)
    _wheel(c, f, front, r, CHROME, spokes=24)
    cx, cy = f.p(196, 54)
    c.circle(cx, cy, 22, fill="#8b8e93", stroke="#4c4f54", width=2)          # crank case
    for lean in (-1, 1):                                                     # V twin
        x, y = f.p(196 + 26 * lean, 90)
        c.shape([(cx - 10, cy - 6), (cx + 10, cy - 6), (x + 12, y), (x - 12, y)], 4,
                fill=CHROME, stroke="#6c6f74", width=1.5)
        for k in range(4):
            yy = cy - 12 - k * 7
            t = (cy - yy) / (cy - y)
            xm = cx + (x - cx) * t
            c.line(xm - 12, yy, xm + 12, yy, "#7d8085", 1.5)
    c.shape(f.pts([(26, 48), (34, 80), (96, 90), (124, 74), (110, 66), (60, 66)]), 14,
            fill=colour, stroke=edge, width=2)                               # rear fender
    c.shape(f.pts([(96, 92), (120, 86), (176, 98), (170, 108), (104, 104)]), 10, fill="#3a2618")
    tank = [(172, 100), (196, 124), (250, 122), (262, 108), (210, 96)]
    c.shape(f.pts(tank), 14, fill=colour, stroke=edge, width=2)
    c.shape(f.pts([(290, 50), (304, 70), (346, 62), (340, 50)]), 10, fill=colour,
            stroke=edge, width=2)                                            # front fender
    _line(c, f, [(262, 124), (246, 152), (224, 154)], CHROME, 5)           # high bars
    hx, hy = f.p(280, 112)
    c.circle(hx, hy, 11, fill="#fff6c8", stroke=CHROME, width=3)


def dirtbike(c, colour, o, rng):
    f = Frame(360)
    shadow(c, f, 20, 340)
    rear, front, r = 66, 290, 38
    edge = darker(colour, 0.45)
    _line(c, f, [(front, r), (254, 150)], "#d4a017", 9)                    # long fork
    _line(c, f, [(rear, r), (164, 70)], "#8b8e93", 8)                      # swing arm
    _line(c, f, [(252, 140), (214, 64), (168, 60), (150, 110), (252, 140)], "#2b2d30", 6)
    _line(c, f, [(130, 80), (112, 124)], "#e0b010", 8)                     # rear shock
    _wheel(c, f, rear, r, "#c0c0c0", spokes=28, knobbly=True)
    _wheel(c, f, front, r, "#c0c0c0", spokes=28, knobbly=True)
    c.shape(f.pts([(160, 56), (212, 52), (218, 92), (166, 96)]), 6, fill="#3a3c40")   # engine
    _line(c, f, [(170, 88), (120, 116), (74, 124)], "#8b8e93", 6)          # high pipe
    body = [(26, 140), (70, 132), (196, 132), (240, 146), (256, 140), (244, 104), (212, 96),
            (190, 116), (130, 116), (70, 122)]
    c.shape(f.pts(body), 8, fill=colour, stroke=edge, width=2)
    c.shape(f.pts([(76, 132), (194, 132), (202, 140), (86, 142)]), 5, fill="#1d1d1f")  # seat
    c.shape(f.pts([(246, 126), (296, 122), (320, 108), (270, 112)]), 4, fill=colour,
            stroke=edge, width=2)                                            # front fender
    c.shape(f.pts([(250, 150), (262, 162), (272, 134), (260, 128)]), 3, fill="#f2f2f2",
            stroke="#555", width=1)                                          # number plate
    _line(c, f, [(254, 154), (236, 164)], "#2a2a2a", 5)


def scooter(c, colour, o, rng):
    f = Frame(320)
    shadow(c, f, 20, 300)
    rear, front, r = 72, 262, 24
    _wheel(c, f, rear, r, "#c0c0c0")
    _wheel(c, f, front, r, "#c0c0c0")
    _line(c, f, [(front, r), (236, 130)], "#8b8e93", 6)
    cowl = [(26, 56), (40, 96), (150, 100), (170, 80), (150, 40), (90, 30), (40, 34)]
    c.shape(f.pts(cowl), 18, fill=colour, stroke=darker(colour, 0.45), width=2)
    c.shape(f.pts([(150, 36), (220, 32), (226, 44), (150, 48)]), 6, fill=darker(colour, 0.2))
    shield = [(214, 34), (232, 128), (250, 130), (262, 100), (244, 40)]
    c.shape(f.pts(shield), 10, fill=colour, stroke=darker(colour, 0.45), width=2)
    c.shape(f.pts([(70, 100), (148, 100), (150, 112), (76, 114)]), 6, fill="#2a2020")
    _line(c, f, [(236, 134), (214, 140)], "#2a2a2a", 5)
    hx, hy = f.p(248, 126)
    c.circle(hx, hy, 7, fill="#fff6c8", stroke=darker(colour, 0.4), width=2)
    c.shape(f.pts([(230, 52), (280, 54), (284, 34), (250, 30)]), 12, fill=colour,
            stroke=darker(colour, 0.45), width=2)                            # front mudguard


def bicycle(c, colour, o, rng):
    chopper = o.get("chopper")
    small = o.get("small")
    r = 32 if small else 44
    rear = 80
    front = 310 if chopper else (260 if small else 290)
    f = Frame(380 if chopper else 360)
    shadow(c, f, rear - r, front + r)
    _wheel(c, f, rear, r, "#aaa", thin=True)
    _wheel(c, f, front, r, "#aaa", thin=True)
    bb = (rear + 86, r - 4)                                  # bottom bracket
    seat = (rear + 66, r + (70 if small else 86))
    head = (front - (80 if chopper else 34), r + (90 if small else 92))
    head_low = (head[0] + 8, head[1] - 26)
    frame = [(rear, r), bb, head_low, head, seat, (rear, r)]
    _line(c, f, frame, colour, 6)
    _line(c, f, [bb, seat], colour, 6)
    _line(c, f, [head, (front, r)], darker(colour, 0.2) if not chopper else CHROME, 5)
    bar_top = (head[0] - (24 if chopper else 6), head[1] + (50 if chopper else 14))
    _line(c, f, [head, bar_top, (bar_top[0] - 20, bar_top[1] + 2)], "#2a2a2a", 4)
    if chopper:
        c.shape(f.pts([(seat[0] - 50, seat[1] + 4), (seat[0] + 16, seat[1] + 2),
                       (seat[0] + 10, seat[1] + 12), (seat[0] - 46, seat[1] + 14)]), 6,
                fill="#1f1f1f")
        _line(c, f, [(seat[0] - 50, seat[1] + 10), (seat[0] - 58, seat[1] + 50)], CHROME, 4)
    else:
        c.shape(f.pts([(seat[0] - 20, seat[1] + 4), (seat[0] + 18, seat[1] + 6),
                       (seat[0] + 14, seat[1] + 12), (seat[0] - 22, seat[1] + 10)]), 4,
                fill="#1f1f1f")
    cx, cy = f.p(*bb)                                        # chain ring and crank
    c.circle(cx, cy, 12, stroke="#55585d", width=3)
    c.line(cx, cy, cx + 14, cy + 16, "#3b3d40", 4)
    rx, ry = f.p(rear, r)
    c.line(cx, cy - 10, rx, ry - 6, "#55585d", 1.5)
    c.line(cx, cy + 10, rx, ry + 6, "#55585d", 1.5)
    if o.get("city"):
        bx, by = f.p(front + 6, r + 70)
        c.rect(bx - 26, by - 10, bx + 14, by + 18, r=4, fill="#8a5a2b", stroke="#4a2d12", width=2)
        for wx in (rear, front):                             # mudguards
            cx, cy = f.p(wx, r)
            c.path(f"M {cx - r - 2} {cy} A {r + 2} {r + 2} 0 0 1 {cx + r + 2} {cy}",
                   stroke=darker(colour, 0.1), width=4)


KINDS = {"sportbike": sportbike, "cruiser": cruiser, "dirtbike": dirtbike, "scooter": scooter,
         "bicycle": bicycle}
