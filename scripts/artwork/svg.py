"""A small SVG writer with the shapes of mvg.Canvas that the program's icon uses, so one
drawing function makes both the bitmap icon and the scalable one.

Coordinates are those of the bitmap, y downwards; the numbers are written as mvg writes
them, so the two drawings agree to a tenth of a pixel.
"""

from mvg import _n


class SvgCanvas:
    def __init__(self, width, height):
        self.width = width
        self.height = height
        self.defs = []
        self.body = []

    def _paint(self, fill=None, stroke=None, width=None, opacity=None):
        attrs = [f'fill="{fill}"' if fill else 'fill="none"']
        if stroke:
            attrs.append(f'stroke="{stroke}"')
        if width is not None and stroke:
            attrs.append(f'stroke-width="{_n(width)}"')
        if opacity is not None:
            attrs.append(f'opacity="{opacity}"')
        return " ".join(attrs)

    def line(self, x1, y1, x2, y2, colour, width=2, opacity=None):
        self.body.append(f'<line x1="{_n(x1)}" y1="{_n(y1)}" x2="{_n(x2)}" y2="{_n(y2)}" '
                         + self._paint(stroke=colour, width=width, opacity=opacity) + "/>")

    def circle(self, cx, cy, r, **st):
        self.body.append(f'<circle cx="{_n(cx)}" cy="{_n(cy)}" r="{_n(r)}" ' + self._paint(**st) + "/>")

    def rounded_square_gradient(self, x, y, size, radius, top, bottom):
        """The icon's ground: a rounded square filled with a vertical colour ramp."""
        self.defs.append(f'<linearGradient id="ground" x1="0" y1="0" x2="0" y2="1">'
                         f'<stop offset="0" stop-color="{top}"/>'
                         f'<stop offset="1" stop-color="{bottom}"/></linearGradient>')
        self.body.append(f'<rect x="{_n(x)}" y="{_n(y)}" width="{_n(size)}" height="{_n(size)}" '
                         f'rx="{_n(radius)}" fill="url(#ground)"/>')

    def text_svg(self):
        head = (f'<svg xmlns="http://www.w3.org/2000/svg" width="{self.width}" height="{self.height}" '
                f'viewBox="0 0 {self.width} {self.height}">')
        group = '<g stroke-linecap="round" stroke-linejoin="round">'
        parts = [head]
        if self.defs:
            parts.append("<defs>" + "".join(self.defs) + "</defs>")
        parts += [group, *self.body, "</g>", "</svg>"]
        return "\n".join(parts) + "\n"
