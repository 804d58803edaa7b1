"""A small writer of ImageMagick drawing commands (MVG) with the shapes the pictures use.

Coordinates are pixels of the final image, y downwards. The text is handed to
`convert -draw` as one argument, so no file needs to be read by ImageMagick itself.
"""

import math

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
FONT_REGULAR = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"


def hex_rgb(colour):
    colour = colour.lstrip("#")
    return tuple(int(colour[i:i + 2], 16) for i in (0, 2, 4))


def rgb_hex(rgb):
    return "#%02x%02x%02x" % tuple(max(0, min(255, round(v))) for v in rgb)


def mix(a, b, t):
    """Colour a moved towards colour b by t (0..1)."""
    ra, rb = hex_rgb(a), hex_rgb(b)
    return rgb_hex(tuple(x + (y - x) * t for x, y in zip(ra, rb)))


def darker(colour, t=0.3):
    return mix(colour, "#000000", t)


def lighter(colour, t=0.3):
    return mix(colour, "#ffffff", t)


def _n(v):
    text = f"{v:.1f}"
    return "0" if text in ("0.0", "-0.0") else text.rstrip("0").rstrip(".")


def rounded_path(points, radius):
    """Closed polygon path with every corner rounded by a quadratic curve. `radius` is
    one number or a list, one per point (0 keeps the corner sharp)."""
    n = len(points)
    radii = radius if isinstance(radius, (list, tuple)) else [radius] * n
    cuts = []
    for i, (px, py) in enumerate(points):
        ax, ay = points[i - 1]
        bx, by = points[(i + 1) % n]
        r = radii[i]
        da = math.hypot(ax - px, ay - py) or 1.0
        db = math.hypot(bx - px, by - py) or 1.0
        ta = min(r / da, 0.5)
        tb = min(r / db, 0.5)
        cuts.append(((px + (ax - px) * ta, py + (ay - py) * ta), (px, py),
                     (px + (bx - px) * tb, py + (by - py) * tb)))
    d = [f"M {_n(cuts[0][2][0])} {_n(cuts[0][2][1])}"]
    for i in list(range(1, n)) + [0]:
        (x1, y1), (cx, cy), (x2, y2) = cuts[i]
        d.append(f"L {_n(x1)} {_n(y1)} Q {_n(cx)} {_n(cy)} {_n(x2)} {_n(y2)}")
    d.append("Z")
    return " ".join(d)


class Canvas:
    def __init__(self, width, height):
        self.width = width
        self.height = height
        self.cmds = [f"viewbox 0 0 {width} {height}", "stroke-linejoin round",
                     "stroke-linecap round"]

    def text_mvg(self):
        return "\n".join(self.cmds) + "\n"

    # state -------------------------------------------------------------------------
    def push(self):
        self.cmds.append("push graphic-context")

    def pop(self):
        self.cmds.append("pop graphic-context")

    def style(self, fill=None, stroke=None, width=None, opacity=None):
        # An opacity given to "none" would turn it into a black paint: only set it for
        # a real colour.
        if opacity is not None and fill:
            self.cmds.append(f"fill-opacity {opacity}")
        if opacity is not None and stroke:
            self.cmds.append(f"stroke-opacity {opacity}")
        self.cmds.append(f"fill '{fill}'" if fill else "fill none")
        self.cmds.append(f"stroke '{stroke}'" if stroke else "stroke none")
        if width is not None:
            self.cmds.append(f"stroke-width {_n(width)}")

    # shapes --------------------------------------------------------------------------
    def path(self, d, **st):
        self.push()
        self.style(**st)
        self.cmds.append(f"path '{d}'")
        self.pop()

    def shape(self, points, radius=0, **st):
        self.path(rounded_path(points, radius), **st)

    def polygon(self, points, **st):
        self.push()
        self.style(**st)
        self.cmds.append("polygon " + " ".join(f"{_n(x)},{_n(y)}" for x, y in points))
        self.pop()

    def polyline(self, points, **st):
        self.push()
        self.style(**st)
        self.cmds.append("polyline " + " ".join(f"{_n(x)},{_n(y)}" for x, y in points))
        self.pop()

    def line(self, x1, y1, x2, y2, colour, width=2, opacity=None):
        self.push()
        self.style(stroke=colour, width=width, opacity=opacity)
        self.cmds.append(f"line {_n(x1)},{_n(y1)} {_n(x2)},{_n(y2)}")
        self.pop()

    def circle(self, cx, cy, r, **st):
        self.push()
        self.style(**st)
        self.cmds.append(f"circle {_n(cx)},{_n(cy)} {_n(cx + r)},{_n(cy)}")
        self.pop()

    def ellipse(self, cx, cy, rx, ry, **st):
        self.push()
        self.style(**st)
        self.cmds.append(f"ellipse {_n(cx)},{_n(cy)} {_n(rx)},{_n(ry)} 0,360")
        self.pop()

    def rect(self, x1, y1, x2, y2, r=0, **st):
        self.push()
        self.style(**st)
        if r:
            self.cmds.append(f"roundrectangle {_n(x1)},{_n(y1)} {_n(x2)},{_n(y2)} {_n(r)},{_n(r)}")
        else:
            self.cmds.append(f"rectangle {_n(x1)},{_n(y1)} {_n(x2)},{_n(y2)}")
        self.pop()

    def text(self, x, y, text, size, colour, font=FONT, anchor="start", opacity=None):
        self.push()
        self.style(fill=colour, opacity=opacity)
        self.cmds.append(f"font '{font}'")
        self.cmds.append(f"font-size {size}")
        self.cmds.append(f"text-anchor {anchor}")
        self.cmds.append(f"text {_n(x)},{_n(y)} '{text}'")
        self.pop()

    def vgradient(self, y1, y2, top, bottom, x1=0, x2=None, steps=48):
        """Vertical colour ramp from `top` at y1 to `bottom` at y2, drawn as bands."""
        x2 = self.width if x2 is None else x2
        h = (y2 - y1) / steps
        for i in range(steps):
            colour = mix(top, bottom, i / (steps - 1))
            self.rect(x1, y1 + i * h, x2, y1 + (i + 1) * h + 0.8, fill=colour)
