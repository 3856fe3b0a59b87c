#!/usr/bin/env python3
"""Draws the 16 x 16 toolbar icons as PNG files (standard library only),
and each again at twice the size (NAME@2x.png) for screens of twice the
pixel density.

Run from this folder: python3 make_icons.py. The six icons decoded into
image slots keep their form: the arrows RGBA with a transparent background,
selector, mover, histogram and palette RGB on the toolbar's grey. The
others (files, clipboard, crop, count colors, help) are RGBA.
"""
import math
import struct
import zlib

SIZE = 16
SS = 4  # supersampling per axis
GREY = (239, 239, 239)


def write_png(path, pixels, alpha):
    """pixels: rows of (r, g, b, a) tuples, as many as there are columns."""
    colour_type = 6 if alpha else 2
    raw = bytearray()
    for row in pixels:
        raw.append(0)
        for r, g, b, a in row:
            raw.extend((r, g, b, a) if alpha else (r, g, b))
    def chunk(tag, data):
        body = tag + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", len(pixels), len(pixels), 8, colour_type, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def render(layers, background, scale=1):
    """layers: list of (inside(x, y) -> bool, (r, g, b)), painted in order,
    in 16 x 16 units. background: (r, g, b) or None for transparent. scale:
    output pixels per unit."""
    out = []
    for py in range(SIZE * scale):
        row = []
        for px in range(SIZE * scale):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SS):
                for sx in range(SS):
                    x = (px + (sx + 0.5) / SS) / scale
                    y = (py + (sy + 0.5) / SS) / scale
                    colour = None
                    for inside, c in layers:
                        if inside(x, y):
                            colour = c
                    if colour is None and background is not None:
                        colour = background
                    if colour is not None:
                        acc[0] += colour[0]
                        acc[1] += colour[1]
                        acc[2] += colour[2]
                        acc[3] += 1
            n = SS * SS
            if acc[3] == 0:
                row.append((0, 0, 0, 0))
            else:
                cover = acc[3]
                row.append((round(acc[0] / cover), round(acc[1] / cover), round(acc[2] / cover),
                            round(255 * cover / n)))
        out.append(row)
    return out


def triangle(a, b, c):
    def sign(p, q, r):
        return (p[0] - r[0]) * (q[1] - r[1]) - (q[0] - r[0]) * (p[1] - r[1])
    def inside(x, y):
        p = (x, y)
        d1, d2, d3 = sign(p, a, b), sign(p, b, c), sign(p, c, a)
        neg = d1 < 0 or d2 < 0 or d3 < 0
        pos = d1 > 0 or d2 > 0 or d3 > 0
        return not (neg and pos)
    return inside


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x < x1 and y0 <= y < y1


def union(*parts):
    return lambda x, y: any(p(x, y) for p in parts)


def arc(cx, cy, r_in, r_out, a0, a1):
    """Ring segment; angles in degrees, 0 = right, counter-clockwise, y up."""
    def inside(x, y):
        dx, dy = x - cx, cy - y
        d = math.hypot(dx, dy)
        if d < r_in or d > r_out:
            return False
        ang = math.degrees(math.atan2(dy, dx)) % 360
        lo, hi = a0 % 360, a1 % 360
        return lo <= ang <= hi if lo <= hi else ang >= lo or ang <= hi
    return inside


def ellipse(cx, cy, rx, ry):
    return lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0


def mirrored(shape):
    return lambda x, y: shape(SIZE - x, y)


BLUE = (30, 90, 200)
DARK_BLUE = (15, 45, 120)


def undo_shape():
    # A hook: the lower stroke runs right, bends up around the right side and
    # comes back along the top into a head that points left.
    top = rect(5.0, 3.4, 9.0, 5.8)
    bend = arc(9.0, 8.5, 2.7, 5.1, -90, 90)
    bottom = rect(5.0, 11.2, 9.0, 13.6)
    head = triangle((0.8, 4.6), (5.6, 0.6), (5.6, 8.6))
    return union(top, bend, bottom, head)


def undo_outline():
    top = rect(4.5, 2.6, 9.0, 6.6)
    bend = arc(9.0, 8.5, 1.9, 5.9, -90, 90)
    bottom = rect(4.2, 10.4, 9.0, 14.4)
    head = triangle((-0.6, 4.6), (6.3, -0.9), (6.3, 10.1))
    return union(top, bend, bottom, head)


def selector():
    layers = []
    black = (0, 0, 0)
    def dashed(x, y):
        on_edge = ((2 <= x < 14) and (2 <= y < 3 or 13 <= y < 14)) or \
                  ((2 <= y < 14) and (2 <= x < 3 or 13 <= x < 14))
        if not on_edge:
            return False
        pos = int(x) + int(y)
        return pos % 4 < 2
    layers.append((dashed, (60, 60, 60)))
    for cx, cy, sx, sy in ((0, 0, 1, 1), (15, 0, -1, 1), (0, 15, 1, -1), (15, 15, -1, -1)):
        hx0, hx1 = (cx, cx + 4) if sx > 0 else (cx - 3, cx + 1)
        vy0, vy1 = (cy, cy + 4) if sy > 0 else (cy - 3, cy + 1)
        layers.append((rect(hx0, cy, hx1, cy + 1), black))
        layers.append((rect(cx, vy0, cx + 1, vy1), black))
    return layers


def mover():
    c = 8.0
    shaft = union(rect(7.0, 3.0, 9.0, 13.0), rect(3.0, 7.0, 13.0, 9.0))
    heads = union(
        triangle((c, 0.5), (c - 3.6, 4.5), (c + 3.6, 4.5)),
        triangle((c, 15.5), (c - 3.6, 11.5), (c + 3.6, 11.5)),
        triangle((0.5, c), (4.5, c - 3.6), (4.5, c + 3.6)),
        triangle((15.5, c), (11.5, c - 3.6), (11.5, c + 3.6)),
    )
    return [(union(shaft, heads), (0, 0, 0))]


def histogram():
    axes = union(rect(1, 1, 2, 15), rect(1, 14, 15, 15))
    return [
        (axes, (0, 0, 0)),
        (rect(3, 8, 5, 14), (200, 30, 30)),
        (rect(6, 3, 8, 14), (30, 150, 40)),
        (rect(9, 6, 11, 14), (30, 70, 210)),
        (rect(12, 10, 14, 14), (200, 160, 20)),
    ]


def palette():
    board_edge = ellipse(8.0, 8.5, 7.6, 6.8)
    board = ellipse(8.0, 8.5, 6.8, 6.0)
    hole = ellipse(10.8, 11.2, 1.5, 1.3)
    notch = ellipse(14.2, 13.6, 2.4, 1.8)
    edge_colour = (110, 70, 30)
    wood = (214, 170, 110)
    return [
        (board_edge, edge_colour),
        (board, wood),
        (ellipse(4.7, 6.2, 1.5, 1.5), (210, 30, 30)),
        (ellipse(8.2, 4.2, 1.5, 1.5), (240, 200, 20)),
        (ellipse(11.7, 5.8, 1.5, 1.5), (30, 80, 210)),
        (ellipse(4.6, 10.4, 1.5, 1.5), (30, 160, 50)),
        (hole, edge_colour),
        (ellipse(10.8, 11.2, 0.9, 0.8), GREY),
        (notch, GREY),
    ]


def minus(shape, cut):
    return lambda x, y: shape(x, y) and not cut(x, y)


def framed(x0, y0, x1, y1, fill, edge=(40, 40, 40), w=1.0):
    """A filled rectangle with an edge of width w, as two layers."""
    return [(rect(x0, y0, x1, y1), edge), (rect(x0 + w, y0 + w, x1 - w, y1 - w), fill)]


WHITE = (255, 255, 255)
EDGE = (40, 40, 40)
PAPER_LINE = (150, 150, 150)


def page_layers(x0, y0, x1, y1, fold=4.0):
    """A sheet with its top right corner folded over."""
    corner = triangle((x1 - fold, y0 - 0.01), (x1 + 0.01, y0 - 0.01), (x1 + 0.01, y0 + fold))
    outer = minus(rect(x0, y0, x1, y1), corner)
    inner = minus(rect(x0 + 1, y0 + 1, x1 - 1, y1 - 1), triangle((x1 - fold - 1.2, y0), (x1, y0), (x1, y0 + fold + 1.2)))
    flap = triangle((x1 - fold, y0), (x1 - fold, y0 + fold), (x1, y0 + fold))
    flap_inner = triangle((x1 - fold + 1, y0 + 1.9), (x1 - fold + 1, y0 + fold - 1), (x1 - 1.9, y0 + fold - 1))
    return [(outer, EDGE), (inner, WHITE), (flap, EDGE), (flap_inner, (215, 215, 215))]


def new_image():
    layers = page_layers(2, 0, 13, 16)
    layers.append((union(rect(9, 9, 15, 11), rect(11, 7, 13, 13)), (20, 140, 40)))  # a plus
    return layers


def load_image():
    back = union(rect(0, 3, 6, 5), rect(0, 4, 14, 14))
    front = triangle((0.5, 14), (3.5, 7), (16, 7))
    front2 = triangle((0.5, 14), (13, 14), (16, 7))
    return [
        (back, (120, 85, 20)),
        (union(rect(1, 4, 5, 5), rect(1, 5, 13, 13)), (200, 160, 60)),
        (union(front, front2), (150, 110, 30)),
        (union(triangle((1.8, 13.2), (4.2, 8), (14.8, 8)), triangle((1.8, 13.2), (12.6, 13.2), (14.8, 8))),
         (240, 200, 90)),
    ]


def save_image():
    layers = framed(1, 1, 15, 15, (40, 90, 170), (15, 40, 100))
    layers += [(rect(4, 2, 12, 7), WHITE), (rect(4, 3.5, 12, 4.5), PAPER_LINE), (rect(4, 5.2, 12, 6.2), PAPER_LINE)]
    layers += [(rect(4.5, 9.5, 11.5, 15), (60, 60, 60)), (rect(8.5, 10.5, 10.5, 14), (200, 200, 200))]
    return layers


def crop():
    dark = (30, 30, 30)
    first = union(rect(3, 0, 5, 13), rect(3, 11, 16, 13))
    second = union(rect(0, 3, 13, 5), rect(11, 3, 13, 16))
    return [(rect(5, 5, 11, 11), (120, 170, 230)), (first, dark), (second, (200, 40, 40))]


def copy_image():
    return page_layers(0, 0, 10, 12, 3.0) + page_layers(5, 4, 15, 16, 3.0)


def clipboard_layers():
    board = framed(1, 1, 15, 16, (165, 115, 55), (90, 55, 20))
    clip = framed(5, 0, 11, 4, (180, 180, 180), EDGE)
    return board + clip


def paste_floating():
    layers = clipboard_layers()
    layers += framed(4, 5, 12, 14, WHITE, PAPER_LINE)
    # a dashed frame: the section that floats
    def dashed(x, y):
        edge = (6 <= x < 11 and (7.5 <= y < 8.5 or 11.5 <= y < 12.5)) or \
               (7.5 <= y < 12.5 and (6 <= x < 7 or 10 <= x < 11))
        return edge and (int(x) + int(y)) % 3 != 0
    layers.append((dashed, (30, 90, 200)))
    return layers


def paste_new_image():
    layers = clipboard_layers()
    layers += framed(3, 5, 13, 14, (150, 200, 245), EDGE)
    layers.append((ellipse(9.7, 7.8, 1.4, 1.4), (250, 200, 30)))
    layers.append((union(triangle((4.5, 13), (7.5, 8), (10.5, 13)), triangle((7.5, 13), (10, 10), (11.5, 13))),
                   (40, 140, 50)))
    return layers


def count_colors():
    layers = framed(2, 0, 14, 16, (120, 120, 130), (40, 40, 50))
    layers += framed(3, 2, 13, 6, (200, 230, 190), (40, 60, 40))
    keys = [(210, 40, 40), (40, 160, 60), (40, 90, 210), (240, 200, 40), (235, 235, 235), (150, 60, 190)]
    for i, colour in enumerate(keys):
        x = 4 + (i % 3) * 3
        y = 8 + (i // 3) * 4
        layers.append((rect(x, y, x + 2, y + 3), colour))
    return layers


def help_icon():
    body = (30, 100, 210)
    mark = union(arc(8, 6.2, 1.6, 3.6, -90, 180), rect(7, 8, 9, 10.5), rect(7, 11.8, 9, 13.8))
    return [(ellipse(8, 8, 7.5, 7.5), (15, 55, 140)), (ellipse(8, 8, 6.6, 6.6), body), (mark, WHITE)]


def main():
    undo_layers = [(undo_outline(), DARK_BLUE), (undo_shape(), BLUE)]
    redo_layers = [(mirrored(undo_outline()), DARK_BLUE), (mirrored(undo_shape()), BLUE)]
    icons = (
        ("undo", undo_layers, None),
        ("redo", redo_layers, None),
        ("selector", selector(), GREY),
        ("mover", mover(), GREY),
        ("histogram", histogram(), GREY),
        ("palette", palette(), GREY),
        ("new-image", new_image(), None),
        ("load-image", load_image(), None),
        ("save-image", save_image(), None),
        ("crop", crop(), None),
        ("copy", copy_image(), None),
        ("paste-floating", paste_floating(), None),
        ("paste-new-image", paste_new_image(), None),
        ("count-colors", count_colors(), None),
        ("help", help_icon(), None),
    )
    for name, layers, background in icons:
        for scale, suffix in ((1, ""), (2, "@2x")):
            write_png(name + suffix + ".png", render(layers, background, scale), background is None)


if __name__ == "__main__":
    main()
