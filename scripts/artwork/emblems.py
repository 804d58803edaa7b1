"""The program's icon (a steering wheel on a rounded square) and the About animation (a
wheel rolling along a road)."""

import math
import os
import subprocess
import tempfile

from mvg import Canvas, darker, lighter
from svg import SvgCanvas

ICON = 256
# The desktop's name for the program: the desktop file, the AppStream file and the theme
# icons carry it (packaging/CMakeLists.txt names the same).
APP_ID = "io.github.tarvelin.HandlingEditor"


def _steering_wheel(c, cx, cy, r, ring, accent, angle=0.0):
    """A three-spoke wheel; angle turns it (radians, clockwise)."""
    c.circle(cx + 3, cy + 5, r, stroke="#000000", width=r * 0.24, opacity=0.25)   # drop shadow
    for a in (math.pi / 2, math.pi * 7 / 6, -math.pi / 6):                        # spokes
        a += angle
        x = cx + r * math.cos(a)
        y = cy + r * math.sin(a)
        c.line(cx, cy, x, y, ring, r * 0.2)
    c.circle(cx, cy, r, stroke=ring, width=r * 0.22)
    c.circle(cx, cy, r, stroke=lighter(ring, 0.6), width=r * 0.04, opacity=0.7)
    # the marker at the top of the rim
    a1, a2 = -math.pi / 2 - 0.16 + angle, -math.pi / 2 + 0.16 + angle
    c.line(cx + r * math.cos(a1), cy + r * math.sin(a1), cx + r * math.cos(a2),
           cy + r * math.sin(a2), accent, r * 0.22)
    c.circle(cx, cy, r * 0.3, fill=darker(ring, 0.12), stroke=darker(ring, 0.35), width=2)
    c.circle(cx, cy, r * 0.16, fill=accent)


# The ground of the icon: a rounded square with a vertical colour ramp.
GROUND_TOP, GROUND_BOTTOM = "#27407a", "#0f6f86"
GROUND_INSET, GROUND_RADIUS = 8, 44


def _icon_face(c):
    """The wheel and the tachometer ticks, on a Canvas or an SvgCanvas."""
    for k in range(13):
        a = math.pi * (0.8 + 1.4 * k / 12)
        r1, r2 = 104, 114 if k % 3 == 0 else 110
        colour = "#ff8a1e" if k >= 10 else "#9fd6e6"
        c.line(128 + r1 * math.cos(a), 132 + r1 * math.sin(a), 128 + r2 * math.cos(a),
               132 + r2 * math.sin(a), colour, 5 if k % 3 == 0 else 3)
    _steering_wheel(c, 128, 132, 78, "#f3f5f8", "#ff8a1e")


def make_icon(path):
    c = Canvas(ICON, ICON)
    _icon_face(c)
    far = ICON - 1 - GROUND_INSET
    with tempfile.TemporaryDirectory() as tmp:
        mask = os.path.join(tmp, "mask.png")
        subprocess.run(["convert", "-size", f"{ICON}x{ICON}", "xc:none", "-fill", "white",
                        "-draw", f"roundrectangle {GROUND_INSET},{GROUND_INSET} {far},{far} "
                        f"{GROUND_RADIUS},{GROUND_RADIUS}", mask], check=True)
        subprocess.run(["convert", "-size", f"{ICON}x{ICON}", f"gradient:{GROUND_TOP}-{GROUND_BOTTOM}",
                        mask, "-alpha", "off", "-compose", "CopyOpacity", "-composite",
                        "-compose", "Over", "-draw", c.text_mvg(), "-strip", "-depth", "8",
                        "-define", "png:exclude-chunks=date,time", path], check=True)


def make_icon_svg(path):
    """The same icon as a scalable drawing, for the icon theme's scalable folder."""
    c = SvgCanvas(ICON, ICON)
    c.rounded_square_gradient(GROUND_INSET, GROUND_INSET, ICON - 2 * GROUND_INSET, GROUND_RADIUS,
                              GROUND_TOP, GROUND_BOTTOM)
    _icon_face(c)
    with open(path, "w", encoding="utf-8", newline="\n") as out:
        out.write(c.text_svg())


# The sizes the desktop's icon theme (hicolor) is given as bitmaps, besides the drawing.
THEME_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)


def make_theme_icons(icon_png, theme_dir, name):
    """The icon in the hicolor layout: THEME/NxN/apps/NAME.png made from the 256 pixel
    bitmap, and THEME/scalable/apps/NAME.svg."""
    for size in THEME_SIZES:
        folder = os.path.join(theme_dir, f"{size}x{size}", "apps")
        os.makedirs(folder, exist_ok=True)
        target = os.path.join(folder, name + ".png")
        # Downscaled in linear light, so the thin ticks do not turn dark at small sizes.
        resize = [] if size == ICON else ["-colorspace", "RGB", "-filter", "Lanczos",
                                          "-resize", f"{size}x{size}", "-colorspace", "sRGB"]
        subprocess.run(["convert", icon_png, *resize, "-strip", "-depth", "8",
                        "-define", "png:exclude-chunks=date,time", target], check=True)
    folder = os.path.join(theme_dir, "scalable", "apps")
    os.makedirs(folder, exist_ok=True)
    make_icon_svg(os.path.join(folder, name + ".svg"))


GIF = 300
FRAMES = 24


def _anim_frame(k):
    c = Canvas(GIF, GIF)
    c.vgradient(0, 226, "#1b2540", "#2f5b7a", steps=40)
    for i, (y, length) in enumerate(((70, 60), (110, 90), (150, 70), (190, 50))):
        # speed streaks drift left a little each frame
        shift = (k * 5 + i * 37) % 60
        c.line(8 - shift + 60, y, 8 - shift + 60 + length, y, "#9fd6e6", 4, opacity=0.55)
    c.rect(0, 226, GIF, GIF, fill="#3d4046")
    c.rect(0, 224, GIF, 230, fill="#b9b4a8")
    cx, cy, r = 150, 132, 92
    # lane marks one fifth of the tyre's circumference apart, moved by one period a loop
    # while the wheel turns a fifth of a turn: it rolls without slipping, and loops
    period = 2 * math.pi * r / 5
    off = k * period / FRAMES
    for n in range(-2, 5):
        x = n * period - off
        c.rect(x, 262, x + period / 2, 270, fill="#e8e4d8")
    c.ellipse(cx, cy + r + 2, r * 0.95, 9, fill="#000000", opacity=0.45)
    c.circle(cx, cy, r, fill="#18191b", stroke="#000000", width=2)               # tyre
    turn = k * (2 * math.pi / 5) / FRAMES          # a fifth of a turn per loop
    for j in range(25):                                                            # tread
        a = j * 2 * math.pi / 25 + turn
        c.line(cx + (r - 8) * math.cos(a), cy + (r - 8) * math.sin(a),
               cx + (r - 1) * math.cos(a), cy + (r - 1) * math.sin(a), "#2c2e31", 5)
    rim = 60
    c.circle(cx, cy, rim, fill="#d3d7dc", stroke="#6e7378", width=3)
    c.circle(cx, cy, rim - 8, fill="#2a2c30")
    for s in range(5):
        a = turn + s * 2 * math.pi / 5 - math.pi / 2
        b1, b2 = a - 0.2, a + 0.2
        pts = [(cx + 14 * math.cos(a - 0.6), cy + 14 * math.sin(a - 0.6)),
               (cx + (rim - 8) * math.cos(b1), cy + (rim - 8) * math.sin(b1)),
               (cx + (rim - 8) * math.cos(b2), cy + (rim - 8) * math.sin(b2)),
               (cx + 14 * math.cos(a + 0.6), cy + 14 * math.sin(a + 0.6))]
        c.shape(pts, 4, fill="#c4c8ce", stroke="#6e7378", width=1.5)
    # brake calliper stays put while the wheel turns
    c.shape([(cx + 30, cy - 40), (cx + 46, cy - 26), (cx + 48, cy - 6), (cx + 36, cy - 8),
             (cx + 32, cy - 24), (cx + 22, cy - 32)], 4, fill="#ff8a1e", stroke="#8a4208", width=1.5)
    c.circle(cx, cy, 16, fill="#9ea3a9", stroke="#55595e", width=2)
    c.circle(cx, cy, 7, fill="#ff8a1e")
    c.text(GIF / 2, 292, "TARVELIN", 18, "#f3f5f8", anchor="middle", opacity=0.9)
    return c.text_mvg()


def make_animation(path):
    with tempfile.TemporaryDirectory() as tmp:
        frames = []
        for k in range(FRAMES):
            frame = os.path.join(tmp, f"f{k:02d}.png")
            subprocess.run(["convert", "-size", f"{GIF}x{GIF}", "xc:#1b2540", "-draw",
                            _anim_frame(k), frame], check=True)
            frames.append(frame)
        # one shared palette keeps the colours from flickering between frames
        palette = os.path.join(tmp, "palette.png")
        subprocess.run(["convert", *frames, "+append", "+dither", "-colors", "96",
                        "-unique-colors", palette], check=True)
        subprocess.run(["convert", "-delay", "5", "-loop", "0", *frames, "+dither", "-remap",
                        palette, "-layers", "Optimize", path], check=True)
