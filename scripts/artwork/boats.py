"""Side views of boats on the water, bow to the right. y counts up from the waterline."""

from cars import GLASS, Frame
from mvg import darker, lighter
from scenes import WATERLINE, water_over

HULL_BOTTOM = "#7a2626"


def _frame(length):
    return Frame(length, ground=WATERLINE)


def _wake(c, f, x_stern, x_bow):
    sx, sy = f.p(x_stern, 0)
    for k in range(5):
        c.ellipse(sx - 16 - k * 22, sy + 2, 26 - k * 3, 5, fill="#ffffff", opacity=0.55 - k * 0.1)
    bx, by = f.p(x_bow, 0)
    c.ellipse(bx - 30, by, 34, 6, fill="#ffffff", opacity=0.5)


def _hull(c, f, pts, colour, bottom=HULL_BOTTOM, boot=6):
    img = f.pts(pts)
    c.shape(img, 8, fill=colour, stroke=darker(colour, 0.5), width=2)
    # antifouling below a boot stripe
    ys = [p[1] for p in img]
    wl = f.p(0, boot)[1]
    low = [p for p in img if p[1] >= wl - 0.1]
    if len(low) >= 2:
        xs = [p[0] for p in low]
        c.rect(min(xs) + 4, wl, max(xs) - 6, max(ys) - 2, r=4, fill=bottom, opacity=0.85)
    return img


def speedboat(c, colour, o, rng):
    f = _frame(400)
    hull = [(0, -10), (0, 30), (300, 36), (398, 48), (392, 32), (330, -4), (240, -16), (40, -14)]
    _hull(c, f, hull, colour)
    if o.get("stripes"):
        c.polyline(f.pts([(6, 16), (300, 22), (380, 36)]), stroke="#ffffff", width=5)
        c.polyline(f.pts([(6, 6), (300, 12), (366, 22)]), stroke=darker(colour, 0.4), width=3)
    c.shape(f.pts([(200, 34), (236, 66), (268, 64), (284, 38)]), 6, fill=GLASS,
            stroke="#0d1419", width=2, opacity=0.9)                           # windscreen
    c.shape(f.pts([(120, 33), (130, 56), (176, 56), (180, 34)]), 8, fill="#efe6d4",
            stroke="#8d846f", width=1.5)                                      # seats
    c.shape(f.pts([(-22, 10), (-8, 52), (10, 52), (8, 10)]), 4, fill="#2b2d30")  # outboard
    water_over(c, WATERLINE + 2)
    _wake(c, f, 0, 390)


def cruiser_boat(c, colour, o, rng):
    f = _frame(420)
    hull = [(0, -14), (0, 44), (320, 50), (420, 64), (410, 40), (340, -8), (250, -22), (40, -20)]
    _hull(c, f, hull, "#f4f4f2", bottom=colour)
    c.polyline(f.pts([(4, 30), (330, 36), (404, 52)]), stroke=colour, width=6)
    cabin = [(60, 46), (70, 100), (260, 104), (310, 52)]
    c.shape(f.pts(cabin), 10, fill="#f0f0ee", stroke="#8a8a86", width=2)
    for x in (90, 140, 190):
        c.shape(f.pts([(x, 64), (x + 38, 66), (x + 38, 86), (x, 84)]), 6, fill=GLASS)
    c.shape(f.pts([(236, 66), (282, 56), (250, 96)]), 4, fill=GLASS)
    c.polyline(f.pts([(90, 104), (100, 136), (200, 136), (220, 104)]), stroke="#9a9a96", width=3)
    c.shape(f.pts([(110, 104), (116, 130), (190, 130), (196, 104)]), 6, fill=colour,
            opacity=0.9)                                                      # flybridge canopy
    water_over(c, WATERLINE + 2)
    _wake(c, f, 0, 410)


def sailboat(c, colour, o, rng):
    f = _frame(420)
    hull = [(10, 4), (0, 36), (330, 40), (424, 52), (404, 22), (330, -14), (80, -16)]
    _hull(c, f, hull, colour, bottom="#23262a")
    c.shape(f.pts([(110, 38), (120, 62), (260, 62), (280, 40)]), 10, fill="#f2f2ee",
            stroke="#8a8a86", width=2)
    for x in (140, 180, 220):
        c.ellipse(*f.p(x, 52), 10, 4, fill=GLASS)
    mast_x = 230
    mx1, my1 = f.p(mast_x, 62)
    mx2, my2 = f.p(mast_x, 260)
    c.line(mx1, my1, mx2, my2, "#5b5b5b", 4)
    c.polygon(f.pts([(mast_x - 6, 74), (mast_x - 6, 252), (96, 76)]), fill="#fbfbf7",
              stroke="#9a9a94", width=1.5)                                    # main sail
    c.polygon(f.pts([(mast_x + 6, 236), (mast_x + 6, 70), (404, 56)]), fill="#f4f0e4",
              stroke="#9a9a94", width=1.5)                                    # jib
    c.line(*f.p(mast_x, 256), *f.p(420, 52), "#777777", 1)
    water_over(c, WATERLINE + 2)


def workboat(c, colour, o, rng):
    f = _frame(400)
    hull = [(0, -14), (0, 46), (300, 50), (400, 80), (396, 50), (340, -8), (260, -20), (40, -20)]
    _hull(c, f, hull, colour, bottom="#2c2c2c")
    house = [(210, 48), (214, 120), (300, 122), (304, 48)]
    c.shape(f.pts(house), 6, fill="#ececea", stroke="#7a7a76", width=2)
    for x in (226, 262):
        c.shape(f.pts([(x, 92), (x + 26, 92), (x + 26, 110), (x, 110)]), 4, fill=GLASS)
    c.line(*f.p(150, 50), *f.p(150, 190), "#5a5a5a", 5)                     # mast and boom
    c.line(*f.p(150, 180), *f.p(30, 70), "#5a5a5a", 3)
    c.line(*f.p(30, 70), *f.p(30, 50), "#7a7a7a", 2)
    c.shape(f.pts([(40, 48), (46, 66), (120, 66), (124, 48)]), 6, fill="#d98c1a",
            stroke="#7a4d0c", width=1.5)                                      # fish boxes
    water_over(c, WATERLINE + 2)
    _wake(c, f, 0, 392)


def patrolboat(c, colour, o, rng):
    f = _frame(420)
    hull = [(0, -12), (0, 40), (320, 44), (420, 58), (412, 36), (340, -6), (250, -20), (40, -18)]
    white = colour.lower() in ("#f2f2f2", "#f4f4f4")
    _hull(c, f, hull, colour, bottom="#2c2c2c" if not white else "#b02020")
    stripe = "#d0301c" if white else "#f2f2f2"
    c.polygon(f.pts([(300, 40), (320, 40), (372, 6), (352, 6)]), fill=stripe)
    c.polygon(f.pts([(280, 40), (292, 40), (344, 6), (332, 6)]), fill="#2456a8" if white else "#f2b01e")
    cabin = [(140, 42), (150, 104), (270, 104), (310, 46)]
    c.shape(f.pts(cabin), 8, fill=lighter(colour, 0.15), stroke=darker(colour, 0.5), width=2)
    for x in (170, 210):
        c.shape(f.pts([(x, 78), (x + 32, 78), (x + 32, 94), (x, 94)]), 4, fill=GLASS)
    c.shape(f.pts([(248, 94), (292, 54), (256, 54), (248, 70)]), 3, fill=GLASS)
    c.line(*f.p(200, 104), *f.p(200, 150), "#3a3a3a", 4)                    # radar mast
    c.rect(*f.p(180, 156), *f.p(222, 150), r=2, fill="#3a3a3a")
    lx, ly = f.p(168, 110)
    c.rect(lx, ly - 4, lx + 28, ly + 4, r=2, fill="#2a5bd7")
    water_over(c, WATERLINE + 2)
    _wake(c, f, 0, 412)


def dinghy(c, colour, o, rng):
    f = _frame(320)
    tube = [(0, 6), (0, 40), (290, 44), (330, 54), (320, 20), (280, 0), (20, -6)]
    c.shape(f.pts(tube), 22, fill=colour, stroke=darker(colour, 0.45), width=2)
    c.polyline(f.pts([(10, 24), (300, 30)]), stroke=darker(colour, 0.3), width=2)
    c.shape(f.pts([(-26, 10), (-10, 66), (16, 66), (12, 10)]), 5, fill="#2b2d30")   # outboard
    c.shape(f.pts([(130, 42), (136, 74), (170, 74), (176, 42)]), 5, fill="#3a3c40")  # console
    c.line(*f.p(152, 74), *f.p(146, 88), "#222222", 4)
    water_over(c, WATERLINE + 4)
    _wake(c, f, 0, 320)


KINDS = {"speedboat": speedboat, "cruiser_boat": cruiser_boat, "sailboat": sailboat,
         "workboat": workboat, "patrolboat": patrolboat, "dinghy": dinghy}
