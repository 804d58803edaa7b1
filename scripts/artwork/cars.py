"""Side views of road vehicles, facing right: the body outline is given over the top
from the rear bottom corner to the front bottom corner, in a frame with x along the
vehicle and y up from the road; the wheel arches are cut in between."""

import math

from mvg import darker, lighter
from scenes import GROUND, W

GLASS = "#22323f"
TYRE = "#17181a"


class Frame:
    def __init__(self, length, ground=GROUND):
        self.x0 = (W - length) / 2
        self.ground = ground

    def p(self, x, y):
        return (self.x0 + x, self.ground - y)

    def pts(self, seq):
        return [self.p(x, y) for x, y in seq]


def arch(wx, r, yb, gap=5, steps=10):
    """Arch points around a wheel from its front to its rear, where the body
    bottom at height yb meets the arch circle."""
    ra = r + gap
    s = max(-1.0, min(1.0, (yb - r) / ra))
    t0 = math.asin(s)
    out = []
    for k in range(steps + 1):
        t = t0 + (math.pi - 2 * t0) * k / steps
        out.append((wx + ra * math.cos(t), r + ra * math.sin(t)))
    return out


def body(c, f, top, wheels, yb, colour, radius=10, gap=5):
    """Draws the body and returns its outline in image coordinates."""
    pts = list(top)
    radii = [radius] * len(pts)
    for wx, r in sorted(wheels, reverse=True):
        a = arch(wx, r, yb, gap)
        pts += a
        radii += [0] + [1] * (len(a) - 2) + [0]
    img = f.pts(pts)
    c.shape(img, radii, fill=colour, stroke=darker(colour, 0.45), width=2)
    # the dark inside of each wheel arch
    for wx, r in wheels:
        a = arch(wx, r, yb, gap)
        c.polygon(f.pts(a), fill="#121314")
    return img


def wheel(c, f, wx, r, rim="#c8ccd2", style="alloy", white_wall=False):
    cx, cy = f.p(wx, r)
    c.circle(cx, cy, r, fill=TYRE, stroke="#000000", width=1)
    if white_wall:
        c.circle(cx, cy, r * 0.78, fill="#ecebe6")
    rr = r * (0.6 if not white_wall else 0.58)
    c.circle(cx, cy, rr, fill=rim, stroke=darker(rim, 0.4), width=1.5)
    if style == "wire":
        for k in range(18):
            a = k * math.pi / 9
            c.line(cx, cy, cx + rr * 0.95 * math.cos(a), cy + rr * 0.95 * math.sin(a),
                   darker(rim, 0.25), 1)
    elif style == "steel":
        c.circle(cx, cy, rr * 0.75, fill=darker(rim, 0.12))
        for k in range(6):
            a = k * math.pi / 3
            c.circle(cx + rr * 0.5 * math.cos(a), cy + rr * 0.5 * math.sin(a), rr * 0.09,
                     fill=darker(rim, 0.5))
    else:
        for k in range(5):
            a = k * 2 * math.pi / 5 - math.pi / 2
            c.line(cx + rr * 0.25 * math.cos(a), cy + rr * 0.25 * math.sin(a),
                   cx + rr * 0.88 * math.cos(a), cy + rr * 0.88 * math.sin(a),
                   darker(rim, 0.45), rr * 0.16)
    c.circle(cx, cy, rr * 0.2, fill=darker(rim, 0.35))


def shadow(c, f, x1, x2):
    a, b = f.p(x1, 0), f.p(x2, 0)
    c.ellipse((a[0] + b[0]) / 2, a[1] + 2, (b[0] - a[0]) / 2 + 10, 9, fill="#000000",
              opacity=0.35)


def glass(c, f, pts, radius=6):
    img = f.pts(pts)
    c.shape(img, radius, fill=GLASS, stroke="#0d1419", width=1.5)
    # a soft reflection across the glass
    xs = [p[0] for p in img]
    ys = [p[1] for p in img]
    x1, x2, y1, y2 = min(xs), max(xs), min(ys), max(ys)
    c.polygon([(x1 + (x2 - x1) * 0.35, y1 + 2), (x1 + (x2 - x1) * 0.55, y1 + 2),
               (x1 + (x2 - x1) * 0.35, y2 - 2), (x1 + (x2 - x1) * 0.15, y2 - 2)],
              fill="#ffffff", opacity=0.12)


def lights(c, f, rear, front, rear_y, front_y, h=8):
    rx, ry = f.p(rear, rear_y)
    c.rect(rx - 1, ry - h / 2, rx + 9, ry + h / 2, r=2, fill="#d12a2a", stroke="#6a1010", width=1)
    fx, fy = f.p(front, front_y)
    c.rect(fx - 12, fy - h / 2, fx + 1, fy + h / 2, r=3, fill="#fff6c8", stroke="#8a8260", width=1)


def door_line(c, f, pts, colour):
    c.polyline(f.pts(pts), stroke=darker(colour, 0.4), width=1.5, opacity=0.8)


def handle(c, f, x, y, colour):
    hx, hy = f.p(x, y)
    c.rect(hx, hy - 2, hx + 14, hy + 2, r=2, fill=darker(colour, 0.35))


def shoulder(c, f, x1, x2, y, colour):
    a, b = f.p(x1, y), f.p(x2, y)
    c.line(a[0], a[1], b[0], b[1], lighter(colour, 0.35), 2.5, opacity=0.8)


def mirror(c, f, x, y, colour):
    mx, my = f.p(x, y)
    c.shape([(mx, my), (mx + 12, my - 2), (mx + 12, my - 10), (mx + 2, my - 10)], 3,
            fill=darker(colour, 0.1), stroke=darker(colour, 0.45), width=1)


def car(c, kind, colour, opts):
    """Cars and light vehicles."""
    draw = CAR_KINDS[kind]
    draw(c, colour, opts)


def _coupe_like(c, colour, opts, L, wheels, yb, top, windows, rad=12, spoiler_at=None,
                light_y=(52, 46), rim="#c8ccd2", rim_style="alloy", white_wall=False):
    f = Frame(L)
    shadow(c, f, 10, L - 10)
    body(c, f, top, wheels, yb, colour, rad)
    if opts.get("stripes"):
        a, b = f.p(6, 48), f.p(L - 14, 48)
        c.rect(a[0], a[1] - 4, b[0], b[1] + 4, fill="#f4f4f4", opacity=0.85)
        c.rect(a[0], a[1] + 7, b[0], b[1] + 10, fill="#f4f4f4", opacity=0.85)
    for w in windows:
        glass(c, f, w)
    shoulder(c, f, 20, L - 40, yb + 42, colour)
    lights(c, f, 4, L - 4, *light_y)
    if spoiler_at and opts.get("spoiler"):
        x, y = spoiler_at
        c.shape(f.pts([(x - 6, y + 14), (x + 56, y + 16), (x + 52, y + 22), (x - 8, y + 21)]), 3,
                fill=darker(colour, 0.2), stroke=darker(colour, 0.5), width=1.5)
        for sx in (x + 12, x + 38):
            a, b = f.p(sx, y), f.p(sx, y + 15)
            c.line(a[0], a[1], b[0], b[1], darker(colour, 0.5), 4)
    if opts.get("number"):
        cx, cy = f.p(wheels[0][0] + (wheels[1][0] - wheels[0][0]) * 0.5, yb + 34)
        c.circle(cx, cy, 20, fill="#ffffff", stroke="#111111", width=2)
        c.text(cx, cy + 8, opts["number"], 22, "#111111", anchor="middle")
    for wx, r in wheels:
        wheel(c, f, wx, r, rim, rim_style, white_wall)
    return f


def supercar(c, colour, o):
    L = 410
    top = [(8, 14), (2, 40), (6, 62), (40, 72), (150, 106), (225, 110), (305, 74), (390, 56),
           (408, 38), (404, 20), (396, 14)]
    wins = [[(158, 100), (220, 103), (286, 76), (140, 76)]]
    f = _coupe_like(c, colour, o, L, [(78, 32), (330, 32)], 14, top, wins, 14, (14, 66),
                    (56, 42), "#3b3e44")
    intake = f.pts([(100, 40), (128, 42), (134, 64), (112, 62)])
    c.shape(intake, 4, fill="#1b1c1f")
    door_line(c, f, [(140, 74), (146, 30), (262, 28), (280, 72)], colour)
    mirror(c, f, 282, 78, colour)


def roadster(c, colour, o):
    L = 400
    top = [(8, 16), (2, 44), (8, 66), (60, 72), (170, 72), (200, 74), (300, 70), (382, 58),
           (400, 40), (396, 22), (388, 16)]
    f = _coupe_like(c, colour, o, L, [(80, 32), (318, 32)], 16, top, [], 14, None, (54, 44))
    # windscreen frame and glass, seats and roll hoops
    c.shape(f.pts([(250, 74), (262, 74), (232, 112), (224, 110)]), 3, fill=GLASS, stroke="#0d1419", width=2)
    c.shape(f.pts([(132, 72), (150, 72), (150, 104), (128, 100)]), 8, fill="#3a2a22", stroke="#1c130f", width=1.5)
    c.shape(f.pts([(178, 72), (196, 72), (196, 100), (176, 98)]), 8, fill="#3a2a22", stroke="#1c130f", width=1.5)
    door_line(c, f, [(150, 70), (156, 30), (250, 28), (262, 68)], colour)
    mirror(c, f, 262, 80, colour)


def coupe(c, colour, o):
    L = 400
    top = [(6, 16), (2, 50), (10, 70), (70, 80), (130, 116), (240, 118), (290, 84), (380, 70),
           (398, 48), (396, 22), (388, 16)]
    wins = [[(140, 110), (190, 112), (190, 86), (112, 86)],
            [(198, 112), (236, 112), (278, 86), (198, 86)]]
    f = _coupe_like(c, colour, o, L, [(80, 31), (318, 31)], 16, top, wins, 12, (10, 76))
    door_line(c, f, [(196, 84), (198, 26), (288, 26), (292, 80)], colour)
    handle(c, f, 206, 72, colour)
    mirror(c, f, 282, 88, colour)


def sedan(c, colour, o):
    L = 410
    top = [(6, 16), (2, 54), (8, 78), (80, 84), (135, 122), (262, 124), (305, 88), (392, 76),
           (408, 54), (406, 24), (398, 16)]
    wins = [[(142, 116), (196, 118), (196, 90), (118, 90)],
            [(204, 118), (258, 118), (292, 90), (204, 90)]]
    old = o.get("old")
    f = _coupe_like(c, colour, o, L, [(82, 31), (322, 31)], 16, top, wins, 22 if old else 12,
                    (14, 80), rim="#d8d8d8" if old else "#c8ccd2",
                    rim_style="steel" if old else "alloy", white_wall=bool(old))
    door_line(c, f, [(118, 86), (126, 24), (300, 24), (298, 86)], colour)
    door_line(c, f, [(200, 88), (202, 24)], colour)
    handle(c, f, 150, 76, colour)
    handle(c, f, 214, 76, colour)
    mirror(c, f, 294, 92, colour)
    if old:
        for x1, x2 in ((0, 30), (380, 412)):
            a, b = f.p(x1, 26), f.p(x2, 20)
            c.rect(a[0], a[1], b[0], b[1], r=3, fill="#dcdcdc", stroke="#8a8a8a", width=1)
    if o.get("taxi"):
        a, b = f.p(180, 136), f.p(234, 124)
        c.rect(a[0], a[1], b[0], b[1], r=3, fill="#fdf6d0", stroke="#6b5a10", width=1.5)
        c.text((a[0] + b[0]) / 2, b[1] - 2, "TAXI", 10, "#222222", anchor="middle")
        for k in range(14):
            x = 40 + k * 24
            a, b = f.p(x, 50), f.p(x + 12, 44)
            c.rect(a[0], a[1], b[0], b[1], fill="#111111")
            a, b = f.p(x + 12, 44), f.p(x + 24, 38)
            c.rect(a[0], a[1], b[0], b[1], fill="#111111")


def estate(c, colour, o):
    L = 420
    top = [(6, 16), (2, 58), (8, 112), (30, 124), (262, 124), (305, 88), (400, 76), (418, 54),
           (416, 24), (408, 16)]
    wins = [[(24, 116), (84, 118), (84, 90), (20, 90)],
            [(92, 118), (196, 118), (196, 90), (92, 90)],
            [(204, 118), (258, 118), (292, 90), (204, 90)]]
    f = _coupe_like(c, colour, o, L, [(84, 31), (330, 31)], 16, top, wins, 12, None, (80, 48))
    door_line(c, f, [(200, 88), (202, 24)], colour)
    door_line(c, f, [(92, 88), (100, 24)], colour)
    handle(c, f, 112, 76, colour)
    handle(c, f, 214, 76, colour)
    mirror(c, f, 296, 92, colour)
    a, b = f.p(40, 130), f.p(240, 126)                      # roof rails
    c.rect(a[0], a[1], b[0], b[1], r=2, fill="#2a2a2a")


def hatch(c, colour, o):
    L = 360
    top = [(6, 16), (2, 60), (12, 108), (60, 124), (190, 126), (250, 94), (340, 80), (358, 56),
           (356, 22), (348, 16)]
    wins = [[(24, 102), (62, 116), (110, 118), (110, 92), (24, 92)],
            [(118, 118), (186, 120), (236, 94), (118, 94)]]
    f = _coupe_like(c, colour, o, L, [(70, 29), (290, 29)], 16, top, wins, 14, None, (78, 50))
    door_line(c, f, [(114, 92), (118, 24), (240, 24), (246, 90)], colour)
    handle(c, f, 126, 80, colour)
    mirror(c, f, 238, 98, colour)


def muscle(c, colour, o):
    L = 420
    top = [(6, 16), (2, 56), (10, 74), (90, 80), (150, 112), (236, 114), (280, 84), (400, 78),
           (418, 58), (416, 24), (408, 16)]
    wins = [[(158, 106), (204, 108), (204, 86), (134, 86)],
            [(210, 108), (232, 108), (268, 86), (210, 86)]]
    f = _coupe_like(c, colour, o, L, [(84, 32), (334, 32)], 16, top, wins, 10, None, (56, 50),
                    rim="#b9bcc2", rim_style="steel")
    door_line(c, f, [(206, 84), (208, 26), (284, 26), (282, 80)], colour)
    hood = f.pts([(300, 80), (350, 80), (352, 88), (304, 88)])
    c.shape(hood, 4, fill=darker(colour, 0.35))             # hood scoop
    for x1, x2 in ((0, 26), (396, 420)):
        a, b = f.p(x1, 26), f.p(x2, 20)
        c.rect(a[0], a[1], b[0], b[1], r=3, fill="#d6d6d6", stroke="#7f7f7f", width=1)


def lowrider(c, colour, o):
    L = 430
    roof = o.get("roof", "mid")
    yb, r = 10, 26
    if roof == "open":
        top = [(6, 12), (2, 50), (12, 66), (120, 68), (300, 68), (410, 64), (428, 46), (426, 18),
               (418, 12)]
        wins = []
    else:
        back = {"long": 90, "short": 150}.get(roof, 115)
        top = [(6, 12), (2, 50), (12, 66), (back - 10, 70), (back + 40, 104), (272, 104),
               (306, 72), (410, 66), (428, 46), (426, 18), (418, 12)]
        wins = [[(back + 44, 98), (208, 100), (208, 74), (back + 18, 74)],
                [(214, 100), (268, 100), (294, 74), (214, 74)]]
    f = _coupe_like(c, colour, o, L, [(86, r), (346, r)], yb, top, wins, 16, None, (50, 44),
                    rim="#e2c35a", rim_style="wire", white_wall=True)
    if roof == "open":
        c.shape(f.pts([(284, 68), (294, 68), (270, 100), (262, 98)]), 3, fill=GLASS,
                stroke="#0d1419", width=2)
        c.shape(f.pts([(150, 66), (230, 66), (226, 84), (156, 84)]), 8, fill="#ece2cc",
                stroke="#8f846c", width=1.5)
    # chrome trim along the flank and the bumpers
    a, b = f.p(14, 40), f.p(420, 40)
    c.line(a[0], a[1], b[0], b[1], "#e6e6e6", 3)
    for x1, x2 in ((0, 24), (406, 432)):
        a, b = f.p(x1, 24), f.p(x2, 16)
        c.rect(a[0], a[1], b[0], b[1], r=3, fill="#e0e0e0", stroke="#7a7a7a", width=1)


def suv(c, colour, o, L=420, wheels=((86, 36), (334, 36)), soft_top=False):
    yb = 22
    top = [(6, yb), (2, 70), (8, 140), (24, 150), (290, 150), (330, 108), (L - 12, 96),
           (L, 70), (L - 2, 30), (L - 10, yb)]
    m = 290 / 3
    wins = [[(20, 140), (m - 6, 142), (m - 6, 110), (20, 110)],
            [(m + 2, 142), (2 * m - 4, 142), (2 * m - 4, 110), (m + 2, 110)],
            [(2 * m + 4, 142), (284, 142), (318, 110), (2 * m + 4, 110)]]
    f = _coupe_like(c, colour, o, L, list(wheels), yb, top, wins, 6 if o.get("boxy") else 14,
                    None, (80, 64), rim="#b5b8bd", rim_style="steel")
    if soft_top:
        c.shape(f.pts([(6, 108), (8, 142), (24, 152), (2 * m, 152), (2 * m, 108)]), 10,
                fill="#b9a57e", stroke="#6d5f45", width=2)
        glass(c, f, [(26, 140), (m + 20, 142), (m + 20, 116), (26, 116)])
    a, b = f.p(30, 158), f.p(270, 152)                      # roof rack
    c.rect(a[0], a[1], b[0], b[1], r=2, fill="#2b2b2b")
    door_line(c, f, [(2 * m, 108), (2 * m + 2, 30)], colour)
    door_line(c, f, [(m - 2, 108), (m, 30)], colour)
    handle(c, f, 2 * m + 14, 96, colour)
    handle(c, f, m + 10, 96, colour)
    mirror(c, f, 320, 112, colour)
    # plastic cladding along the sill
    a, b = f.p(wheels[0][0] + 42, 34), f.p(wheels[1][0] - 42, 24)
    c.rect(a[0], a[1], b[0], b[1], r=3, fill="#2e3033")
    sx, sy = f.p(-8, 74)                                     # spare wheel on the tailgate
    c.rect(sx, sy - 26, sx + 10, sy + 26, r=4, fill=TYRE)


def jeep(c, colour, o):
    suv(c, colour, o, L=370, wheels=((74, 35), (290, 35)), soft_top=True)


def pickup(c, colour, o):
    L = 430
    lifted = o.get("lifted")
    r = 40 if lifted else 34
    yb = 30 if lifted else 20
    lift = 10 if lifted else 0
    top = [(6, yb), (2, 78 + lift), (10, 82 + lift), (180, 82 + lift), (186, 140 + lift),
           (262, 142 + lift), (300, 100 + lift), (412, 92 + lift), (428, 70 + lift), (426, 28 + lift),
           (418, yb)]
    wins = [[(194, 134 + lift), (256, 134 + lift), (288, 100 + lift), (194, 100 + lift)]]
    f = _coupe_like(c, colour, o, L, [(84, r), (340, r)], yb, top, wins, 8, None,
                    (70 + lift, 66 + lift), rim="#b5b8bd", rim_style="steel")
    a, b = f.p(10, 84 + lift), f.p(178, 80 + lift)           # bed rail
    c.rect(a[0], a[1], b[0], b[1], fill=darker(colour, 0.3))
    door_line(c, f, [(184, 100 + lift), (188, 30 + lift), (296, 30 + lift), (298, 96 + lift)], colour)
    handle(c, f, 200, 90 + lift, colour)
    mirror(c, f, 294, 104 + lift, colour)
    if lifted:
        a, b = f.p(196, 156), f.p(262, 150)
        c.rect(a[0], a[1], b[0], b[1], r=2, fill="#222222")
        for k in range(4):
            lx, ly = f.p(204 + k * 16, 153)
            c.circle(lx, ly, 3, fill="#fff4b0")


def monster(c, colour, o):
    L = 400
    f = Frame(L)
    shadow(c, f, 0, L)
    r = 60
    wheels = [(92, r), (316, r)]
    lift = 70
    # chassis and springs
    a, b = f.p(60, lift + 4), f.p(350, lift - 8)
    c.rect(a[0], a[1], b[0], b[1], fill="#2a2a2a")
    for wx, _ in wheels:
        for dx in (-22, 22):
            x1, y1 = f.p(wx + dx, r)
            x2, y2 = f.p(wx + dx * 0.6, lift + 6)
            c.line(x1, y1, x2, y2, "#e0b010", 6)
    yb = lift
    top = [(20, yb), (16, yb + 56), (22, yb + 60), (150, yb + 60), (156, yb + 108),
           (226, yb + 110), (258, yb + 74), (364, yb + 68), (378, yb + 50), (376, yb + 12),
           (368, yb)]
    body(c, f, top, [], yb, colour, 8)
    glass(c, f, [(164, yb + 102), (220, yb + 102), (248, yb + 74), (164, yb + 74)])
    lights(c, f, 18, 376, yb + 44, yb + 42)
    # flames along the flank
    fl = [(170, yb + 20), (210, yb + 40), (230, yb + 26), (270, yb + 50), (290, yb + 30),
          (330, yb + 46), (350, yb + 22), (360, yb + 10), (170, yb + 8)]
    c.shape(f.pts(fl), 6, fill="#ffb020", opacity=0.9)
    for wx, rr in wheels:
        cx, cy = f.p(wx, rr)
        c.circle(cx, cy, rr, fill=TYRE)
        for k in range(16):                                   # tread blocks
            a = k * math.pi / 8
            c.line(cx + rr * 0.86 * math.cos(a), cy + rr * 0.86 * math.sin(a),
                   cx + rr * math.cos(a), cy + rr * math.sin(a), "#3a3b3e", 7)
        c.circle(cx, cy, rr * 0.5, fill="#c9cdd3", stroke="#6b6e73", width=2)
        c.circle(cx, cy, rr * 0.15, fill="#55585d")


def buggy(c, colour, o):
    L = 380
    f = Frame(L)
    shadow(c, f, 20, L - 20)
    wheels = [(82, 38), (306, 32)]
    tub = [(40, 30), (30, 70), (120, 74), (250, 64), (350, 50), (360, 30)]
    c.shape(f.pts(tub), 10, fill=colour, stroke=darker(colour, 0.5), width=2)
    # roll cage tubes
    cage = [(60, 72), (110, 150), (220, 150), (280, 66)]
    c.polyline(f.pts(cage), stroke="#2b2d30", width=6)
    c.polyline(f.pts([(110, 150), (150, 72)]), stroke="#2b2d30", width=5)
    c.polyline(f.pts([(40, 70), (10, 96), (60, 110)]), stroke="#2b2d30", width=4)
    # engine at the rear
    c.shape(f.pts([(20, 72), (70, 76), (70, 106), (28, 100)]), 6, fill="#8a8d92",
            stroke="#3c3e42", width=2)
    # seat
    c.shape(f.pts([(150, 72), (180, 72), (172, 120), (150, 118)]), 6, fill="#222")
    for wx, r in wheels:
        wheel(c, f, wx, r, "#d9a21b", "steel")


def van(c, colour, o):
    L = 420
    low = o.get("lowered")
    yb, r = (10, 28) if low else (20, 33)
    top = [(6, yb), (2, 160), (12, 170), (300, 170), (345, 110), (410, 96), (420, 70),
           (418, 30), (410, yb)]
    wins = [[(304, 160), (338, 112), (304, 112)]]
    if low:
        wins.append([(220, 160), (290, 160), (290, 118), (220, 118)])
    f = _coupe_like(c, colour, o, L, [(80, r), (340, r)], yb, top, wins, 12, None, (90, 70),
                    rim="#cfd2d6" if not low else "#e2c35a",
                    rim_style="steel" if not low else "wire", white_wall=bool(low))
    door_line(c, f, [(298, 168), (298, 30)], colour)
    door_line(c, f, [(150, 166), (150, 30)], colour)
    handle(c, f, 282, 100, colour)
    mirror(c, f, 340, 118, colour)
    if o.get("ambulance"):
        a, b = f.p(10, 84), f.p(410, 72)
        c.rect(a[0], a[1], b[0], b[1], fill="#d22b2b")
        cx, cy = f.p(200, 124)
        c.rect(cx - 20, cy - 7, cx + 20, cy + 7, fill="#d22b2b")
        c.rect(cx - 7, cy - 20, cx + 7, cy + 20, fill="#d22b2b")
        a, b = f.p(250, 180), f.p(296, 171)
        c.rect(a[0], a[1], b[0], b[1], r=2, fill="#2a5bd7")
    elif not low:
        c.text(f.p(40, 110)[0], f.p(40, 110)[1], "DELIVERY", 26, darker(colour, 0.5))


def bus(c, colour, o):
    L = 450
    f = Frame(L)
    shadow(c, f, 0, L)
    yb = 22
    wheels = [(80, 34), (370, 34)]
    top = [(6, yb), (2, 190), (14, 200), (436, 200), (448, 186), (450, 30), (444, yb)]
    body(c, f, top, wheels, yb, colour, 10)
    a, b = f.p(4, 120), f.p(448, 110)
    c.rect(a[0], a[1], b[0], b[1], fill=darker(colour, 0.25))
    for k in range(6):
        x = 20 + k * 58
        glass(c, f, [(x, 186), (x + 50, 186), (x + 50, 130), (x, 130)], 4)
    glass(c, f, [(384, 186), (440, 186), (440, 128), (384, 128)], 4)   # door and windscreen
    a, b = f.p(390, 122), f.p(430, 30)
    c.rect(a[0], a[1], b[0], b[1], r=3, fill=GLASS, stroke="#0d1419", width=1.5)
    a, b = f.p(140, 198), f.p(300, 188)
    c.rect(a[0], a[1], b[0], b[1], r=2, fill="#111")
    c.text((a[0] + b[0]) / 2, b[1] - 1, "CENTRO 12", 10, "#ffb000", anchor="middle")
    lights(c, f, 4, 448, 60, 56)
    for wx, r in wheels:
        wheel(c, f, wx, r, "#c8ccd2", "steel")


def truck(c, colour, o):
    L = 450
    f = Frame(L)
    shadow(c, f, 0, L)
    wheels = [(70, 36), (150, 36), (380, 36)]
    a, b = f.p(10, 52), f.p(440, 36)
    c.rect(a[0], a[1], b[0], b[1], fill="#2a2a2a")          # chassis
    cargo = o.get("cargo", "box")
    if cargo == "tarp":
        box = [(6, 52), (4, 170), (20, 196), (280, 196), (300, 170), (300, 52)]
        c.shape(f.pts(box), 16, fill="#7b7a52", stroke="#3c3b28", width=2)
        for x in (60, 120, 180, 240):
            p1, p2 = f.p(x, 58), f.p(x, 192)
            c.line(p1[0], p1[1], p2[0], p2[1], "#5d5c3d", 2)
    else:
        box = [(6, 52), (6, 206), (300, 206), (300, 52)]
        c.shape(f.pts(box), 4, fill="#e9e9e4", stroke="#6a6a66", width=2)
        c.text(f.p(150, 120)[0], f.p(150, 120)[1], "CARGA", 34, darker(colour, 0.1),
               anchor="middle")
    cab = [(310, 52), (310, 176), (322, 186), (400, 186), (430, 130), (446, 120), (450, 60),
           (444, 52)]
    c.shape(f.pts(cab), 10, fill=colour, stroke=darker(colour, 0.45), width=2)
    glass(c, f, [(382, 176), (402, 176), (426, 130), (382, 130)])
    glass(c, f, [(324, 176), (372, 176), (372, 130), (324, 130)])
    lights(c, f, 8, 450, 62, 74)
    for wx, r in wheels:
        c.polygon(f.pts(arch(wx, r, 52, 4)), fill="#121314")
        wheel(c, f, wx, r, "#c8ccd2", "steel")


def towtruck(c, colour, o):
    L = 430
    f = Frame(L)
    shadow(c, f, 0, L)
    wheels = [(80, 34), (340, 34)]
    a, b = f.p(0, 60), f.p(250, 44)
    c.rect(a[0], a[1], b[0], b[1], fill="#333")
    c.polyline(f.pts([(60, 60), (20, 150), (0, 130), (-6, 80)]), stroke="#e0b010", width=7)
    cab = [(250, 44), (250, 160), (262, 170), (330, 170), (360, 120), (420, 110), (430, 70),
           (424, 44)]
    c.shape(f.pts(cab), 10, fill=colour, stroke=darker(colour, 0.45), width=2)
    glass(c, f, [(262, 160), (326, 160), (352, 122), (262, 122)])
    a, b = f.p(270, 182), f.p(320, 172)
    c.rect(a[0], a[1], b[0], b[1], r=2, fill="#ff9c1a")
    for wx, r in wheels:
        wheel(c, f, wx, r, "#c8ccd2", "steel")


def quad(c, colour, o):
    L = 340
    f = Frame(L)
    shadow(c, f, 20, L - 20)
    wheels = [(80, 32), (262, 32)]
    c.shape(f.pts([(130, 22), (212, 22), (212, 54), (130, 54)]), 6, fill="#34363a")  # engine
    top = [(34, 50), (26, 84), (40, 96), (130, 96), (204, 94), (300, 98), (318, 82),
           (316, 56), (306, 50)]
    body(c, f, top, wheels, 50, colour, 12, gap=6)
    c.shape(f.pts([(96, 96), (196, 96), (190, 112), (104, 112)]), 6, fill="#1f1f1f")   # seat
    c.polyline(f.pts([(226, 98), (214, 134), (194, 140)]), stroke="#2a2a2a", width=5)  # bars
    c.polyline(f.pts([(30, 98), (24, 118), (110, 118), (110, 98)]), stroke="#3a3a3a", width=3)
    c.polyline(f.pts([(240, 100), (236, 114), (306, 114), (306, 100)]), stroke="#3a3a3a",
               width=3)                                                       # front rack
    hx, hy = f.p(316, 76)
    c.rect(hx - 10, hy - 5, hx + 2, hy + 5, r=3, fill="#fff6c8")
    for wx, r in wheels:
        wheel(c, f, wx, r, "#d0d0d0", "steel")


CAR_KINDS = {
    "supercar": supercar, "roadster": roadster, "coupe": coupe, "sedan": sedan,
    "estate": estate, "hatch": hatch, "muscle": muscle, "lowrider": lowrider, "suv": suv,
    "jeep": jeep, "pickup": pickup, "monster": monster, "buggy": buggy, "van": van,
    "bus": bus, "truck": truck, "towtruck": towtruck, "quad": quad,
}
