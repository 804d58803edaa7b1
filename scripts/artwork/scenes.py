"""Backgrounds for the vehicle pictures: a road, open water, or the sky."""

from mvg import darker, lighter, mix

W, H = 480, 300

# (sky top, sky bottom, hills, road) for a few times of day
LIGHTS = [
    ("#5b8fd6", "#cfe3f5", "#7fa56a", "#4a4d52"),   # clear day
    ("#6f88b8", "#f3c99a", "#8a8f6a", "#4d4a4c"),   # late afternoon
    ("#7c93a8", "#dfe6ea", "#6f8f7a", "#505357"),   # overcast
    ("#3f6fb8", "#a9cdf0", "#5e8d5b", "#45484d"),   # high summer
]

GROUND = 262          # where the tyres of land vehicles touch the road
WATERLINE = 222       # where hulls meet the water


def _hills(c, rng, colour, base, height):
    pts = [(0, H), (0, base)]
    x = 0
    while x < W:
        x += rng.randint(50, 110)
        pts.append((x, base - rng.randint(height // 3, height)))
    pts += [(W, base), (W, H)]
    c.shape(pts, 30, fill=colour)


def road(c, rng):
    sky_top, sky_bottom, hills, asphalt = rng.choice(LIGHTS)
    c.vgradient(0, 232, sky_top, sky_bottom)
    if rng.random() < 0.5:
        _cloud(c, rng.randint(40, 200), rng.randint(30, 70), rng.uniform(0.6, 1.0))
    _hills(c, rng, mix(hills, sky_bottom, 0.45), 232, 50)
    _hills(c, rng, hills, 234, 22)
    c.rect(0, 230, W, 238, fill="#b9b4a8")                  # kerb
    c.vgradient(238, H, lighter(asphalt, 0.12), darker(asphalt, 0.25), steps=16)
    for x in range(-20, W, 70):                             # lane marks
        c.rect(x, 281, x + 38, 286, fill="#e8e4d8", opacity=0.85)


def _cloud(c, x, y, s):
    for dx, dy, r in ((0, 0, 18), (20, -10, 22), (44, -2, 20), (64, 4, 14), (30, 6, 18)):
        c.circle(x + dx * s, y + dy * s, r * s, fill="#ffffff", opacity=0.85)


def water(c, rng):
    sky_top, sky_bottom, hills, _ = rng.choice(LIGHTS)
    c.vgradient(0, 190, sky_top, sky_bottom)
    _cloud(c, rng.randint(30, 300), rng.randint(25, 60), rng.uniform(0.6, 1.1))
    _hills(c, rng, mix(hills, sky_bottom, 0.55), 192, 26)
    sea_top = rng.choice(["#3d7fa8", "#2f7091", "#3a86a0"])
    c.vgradient(190, H, lighter(sea_top, 0.2), darker(sea_top, 0.35), steps=24)
    for i in range(9):                                      # swell
        y = 200 + i * 12
        x0 = rng.randint(-40, 0)
        pts = []
        for k in range(0, 14):
            pts.append((x0 + k * 40, y + (3 if k % 2 else -2)))
        c.polyline(pts, stroke=lighter(sea_top, 0.35), width=1.5, opacity=0.45)


def water_over(c, y_from, colour="#2f6f95"):
    """The part of a hull below the waterline, seen through the water."""
    c.rect(0, y_from, W, H, fill=colour, opacity=0.55)
    for i in range(4):
        y = y_from + 6 + i * 14
        c.line(0, y, W, y, "#9fd0e6", 1, opacity=0.25)


def sky(c, rng, ground=True):
    sky_top, sky_bottom, hills, _ = rng.choice(LIGHTS)
    c.vgradient(0, H, sky_top, sky_bottom)
    for _ in range(rng.randint(2, 3)):
        _cloud(c, rng.randint(-20, 420), rng.randint(20, 230), rng.uniform(0.7, 1.4))
    if ground:
        _hills(c, rng, mix(hills, sky_bottom, 0.6), 300, 26)


def label(c, ident):
    """The identifier, small, in the lower right corner."""
    w = 12 + 9.8 * len(ident)
    c.rect(W - w - 10, H - 28, W - 8, H - 8, r=6, fill="#101418", opacity=0.6)
    c.text(W - 14, H - 13, ident, 13, "#ffffff", anchor="end")
