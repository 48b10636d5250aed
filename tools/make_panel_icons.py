#!/usr/bin/python3
"""Draws the icons of the layer, navigator and palette docks into
resources/images. Run by hand when an icon changes; the PNGs are committed
and the build does not need this script. Plain Python (zlib), no imaging
library: shapes are rasterised at 4x and averaged down.

Icons with a key colour keep it exactly where nothing is drawn: the lock
and the folder icons use pure blue (0xff0000ff), the draft mark transparent
black; the clip mark is multiplied onto the list, so its ground is white.
"""
import math
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'resources', 'images')
INK = (40, 44, 52, 255)
ACCENT = (51, 153, 255, 255)
LIGHT = (236, 240, 245, 255)
PAPER = (255, 255, 255, 255)
RED = (220, 60, 60, 255)
FOLDER = (240, 196, 90, 255)
FOLDER_DARK = (200, 150, 50, 255)
BLUE_KEY = (0, 0, 255, 255)
CLEAR = (0, 0, 0, 0)
SS = 4


class Canvas:
    def __init__(self, w, h, ground=CLEAR):
        self.w, self.h = w, h
        self.ground = ground
        self.px = [[None] * (w * SS) for _ in range(h * SS)]

    def _put(self, x, y, colour):
        if 0 <= x < self.w * SS and 0 <= y < self.h * SS:
            self.px[y][x] = colour

    def polygon(self, points, colour):
        pts = [(x * SS, y * SS) for x, y in points]
        ys = [p[1] for p in pts]
        for y in range(max(0, int(min(ys))), min(self.h * SS, int(math.ceil(max(ys))) + 1)):
            yc = y + 0.5
            xs = []
            for i in range(len(pts)):
                (x0, y0), (x1, y1) = pts[i], pts[(i + 1) % len(pts)]
                if (y0 <= yc < y1) or (y1 <= yc < y0):
                    xs.append(x0 + (yc - y0) * (x1 - x0) / (y1 - y0))
            xs.sort()
            for a, b in zip(xs[0::2], xs[1::2]):
                for x in range(max(0, int(math.ceil(a - 0.5))), min(self.w * SS, int(math.floor(b - 0.5)) + 1)):
                    self._put(x, y, colour)

    def rect(self, x0, y0, x1, y1, colour):
        self.polygon([(x0, y0), (x1, y0), (x1, y1), (x0, y1)], colour)

    def frame(self, x0, y0, x1, y1, width, colour):
        self.rect(x0, y0, x1, y0 + width, colour)
        self.rect(x0, y1 - width, x1, y1, colour)
        self.rect(x0, y0, x0 + width, y1, colour)
        self.rect(x1 - width, y0, x1, y1, colour)

    def line(self, x0, y0, x1, y1, width, colour):
        dx, dy = x1 - x0, y1 - y0
        n = math.hypot(dx, dy) or 1.0
        ox, oy = -dy / n * width / 2, dx / n * width / 2
        self.polygon([(x0 + ox, y0 + oy), (x1 + ox, y1 + oy), (x1 - ox, y1 - oy), (x0 - ox, y0 - oy)], colour)

    def circle(self, cx, cy, r, colour, steps=48):
        self.polygon([(cx + r * math.cos(2 * math.pi * k / steps), cy + r * math.sin(2 * math.pi * k / steps))
                      for k in range(steps)], colour)

    def ring(self, cx, cy, r, width, colour, start=0.0, end=2 * math.pi, steps=48):
        outer = [(cx + r * math.cos(start + (end - start) * k / steps), cy + r * math.sin(start + (end - start) * k / steps))
                 for k in range(steps + 1)]
        inner = [(cx + (r - width) * math.cos(start + (end - start) * k / steps),
                  cy + (r - width) * math.sin(start + (end - start) * k / steps)) for k in range(steps, -1, -1)]
        self.polygon(outer + inner, colour)

    def rows(self, keyed):
        """The averaged pixels; with keyed, a pixel any sample of which is
        uncovered becomes the ground exactly (so key colours stay pure)."""
        out = []
        for y in range(self.h):
            row = []
            for x in range(self.w):
                samples = [self.px[y * SS + j][x * SS + i] for j in range(SS) for i in range(SS)]
                covered = [s for s in samples if s is not None]
                if not covered:
                    row.append(self.ground)
                    continue
                if keyed:
                    if len(covered) < len(samples) // 2:
                        row.append(self.ground)
                        continue
                    samples = covered
                else:
                    samples = [s if s is not None else self.ground for s in samples]
                a = sum(s[3] for s in samples)
                if a == 0:
                    row.append((0, 0, 0, 0))
                    continue
                row.append(tuple(int(round(sum(s[c] * s[3] for s in samples) / a)) for c in range(3))
                           + (int(round(a / len(samples))),))
            out.append(row)
        return out


def write_png(name, rows):
    h, w = len(rows), len(rows[0])
    raw = b''.join(b'\x00' + bytes(v for p in row for v in p) for row in rows)

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)

    png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0))
    png += chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')
    with open(os.path.join(OUT, name), 'wb') as f:
        f.write(png)


def save(name, canvas, keyed=False):
    write_png(name, canvas.rows(keyed))


# --- Layer dock -----------------------------------------------------------------------------

def sheet(c, x0=3, y0=3, x1=14, y1=17):
    c.rect(x0, y0, x1, y1, PAPER)
    c.frame(x0, y0, x1, y1, 1.2, INK)


def plus(c, cx, cy, r=3.5, colour=ACCENT):
    c.rect(cx - r, cy - 1, cx + r, cy + 1, colour)
    c.rect(cx - 1, cy - r, cx + 1, cy + r, colour)


def layer_add():
    c = Canvas(20, 20)
    sheet(c)
    plus(c, 14.5, 14.5)
    return c


def layer_add_digit(digit):
    c = layer_add()
    if digit == 1:
        c.rect(7, 6, 8.6, 13, INK)
        c.line(5.5, 7.5, 7.5, 6, 1.4, INK)
    else:
        c.ring(7.8, 7.6, 2.0, 1.3, INK)
        c.ring(7.8, 11.4, 2.2, 1.3, INK)
    return c


def layer_add_halftone():
    c = Canvas(20, 20)
    sheet(c)
    for y in range(6, 16, 3):
        for x in range(5, 13, 3):
            c.circle(x + (1.5 if (y // 3) % 2 else 0), y, 0.9, INK)
    plus(c, 14.5, 14.5)
    return c


def layer_add_mask(stencil):
    c = Canvas(20, 20)
    sheet(c)
    if stencil:
        c.rect(4.2, 4.2, 12.8, 15.8, INK)
        c.circle(8.5, 10, 3, PAPER)
    else:
        c.circle(8.5, 10, 3, INK)
    plus(c, 14.5, 14.5)
    return c


def folder(c, x0, y0, x1, y1, open_):
    tab = (x1 - x0) * 0.4
    c.polygon([(x0, y0 + 2), (x0 + tab, y0 + 2), (x0 + tab + 2, y0 + 4), (x1, y0 + 4), (x1, y1), (x0, y1)], FOLDER_DARK)
    if open_:
        c.polygon([(x0 + 3, y0 + 7), (x1 + 2, y0 + 7), (x1 - 1, y1), (x0, y1)], FOLDER)
    else:
        c.rect(x0, y0 + 6, x1, y1, FOLDER)


def layer_folder():
    c = Canvas(20, 20)
    folder(c, 2, 3, 16, 16, False)
    plus(c, 15, 15)
    return c


def layer_merge():
    c = Canvas(20, 20)
    sheet(c, 2, 2, 11, 9)
    sheet(c, 2, 11, 11, 18)
    c.polygon([(13, 5), (16, 5), (16, 11), (18.5, 11), (14.5, 16), (10.5, 11), (13, 11)], ACCENT)
    return c


def layer_lock():
    c = Canvas(9, 14, BLUE_KEY)
    c.ring(4.5, 5, 3.2, 1.3, INK, math.pi, 2 * math.pi)
    c.rect(1.3, 5, 2.6, 7, INK)
    c.rect(6.4, 5, 7.7, 7, INK)
    c.rect(0.5, 7, 8.5, 13.5, INK)
    c.rect(4, 9, 5, 11.5, PAPER)
    return c


def layer_draft():
    c = Canvas(10, 10)
    c.line(1.5, 8.5, 8, 2, 2.2, (230, 120, 40, 255))
    c.polygon([(0.5, 9.5), (0.8, 7.2), (2.8, 9.2)], INK)
    return c


def layer_clip():
    c = Canvas(9, 10, PAPER)
    c.rect(1.5, 0.5, 3, 7, INK)
    c.rect(1.5, 6, 6, 7.5, INK)
    c.polygon([(5.5, 4), (8.5, 6.75), (5.5, 9.5)], INK)
    return c


def folder_41(open_):
    c = Canvas(41, 41, BLUE_KEY)
    folder(c, 5, 7, 36, 33, open_)
    return c


def gear_18():
    c = Canvas(18, 18)
    teeth = 8
    points = []
    for k in range(teeth * 4):
        a = 2 * math.pi * k / (teeth * 4)
        r = 8.2 if (k % 4) in (0, 1) else 6.2
        points.append((9 + r * math.cos(a), 9 + r * math.sin(a)))
    c.polygon(points, INK)
    c.circle(9, 9, 2.6, CLEAR)
    return c


# --- Navigator ------------------------------------------------------------------------------

def magnifier(sign):
    c = Canvas(20, 20)
    c.ring(8, 8, 6, 1.6, INK)
    c.line(12.2, 12.2, 18, 18, 2.4, INK)
    c.rect(5, 7.2, 11, 8.8, ACCENT)
    if sign > 0:
        c.rect(7.2, 5, 8.8, 11, ACCENT)
    return c


def navi_zoom_init():
    c = Canvas(20, 20)
    c.frame(2, 4, 18, 16, 1.4, INK)
    for (x, y, dx, dy) in ((4, 6, 1, 1), (16, 6, -1, 1), (4, 14, 1, -1), (16, 14, -1, -1)):
        c.polygon([(x, y), (x + 4 * dx, y), (x, y + 4 * dy)], ACCENT)
    return c


def rotate_arrow(direction):
    c = Canvas(20, 20)
    if direction < 0:
        c.ring(10, 11, 6.5, 1.8, INK, -0.2 * math.pi, 1.2 * math.pi)
        c.polygon([(2.2, 13.5), (7.6, 13), (4.4, 8.6)], ACCENT)
    else:
        c.ring(10, 11, 6.5, 1.8, INK, -0.2 * math.pi, 1.2 * math.pi)
        c.polygon([(17.8, 13.5), (12.4, 13), (15.6, 8.6)], ACCENT)
    return c


def navi_norot():
    c = Canvas(20, 20)
    c.rect(9, 2, 11, 18, INK)
    c.polygon([(10, 1), (14, 6), (6, 6)], ACCENT)
    c.rect(3, 14, 17, 16, INK)
    return c


def navi_flip():
    c = Canvas(20, 20)
    c.polygon([(8.5, 3), (8.5, 17), (2, 17)], INK)
    c.polygon([(11.5, 3), (11.5, 17), (18, 17)], ACCENT)
    c.rect(9.5, 1, 10.5, 19, INK)
    return c


# --- Palette --------------------------------------------------------------------------------

def swatches(c):
    for i, colour in enumerate(((230, 80, 80, 255), (80, 180, 90, 255), (70, 120, 230, 255))):
        x = 2 + i * 4
        c.rect(x, 3 + i, x + 7, 10 + i, colour)
        c.frame(x, 3 + i, x + 7, 10 + i, 1, INK)


def palette_add():
    c = Canvas(20, 20)
    swatches(c)
    plus(c, 14.5, 15)
    return c


def palette_remove():
    c = Canvas(20, 20)
    swatches(c)
    c.line(11, 11.5, 18, 18.5, 2, RED)
    c.line(18, 11.5, 11, 18.5, 2, RED)
    return c


ICONS = {
    'layer_add.png': (layer_add, False),
    'layer_add8.png': (lambda: layer_add_digit(8), False),
    'layer_add1.png': (lambda: layer_add_digit(1), False),
    'layer_add_halftone.png': (layer_add_halftone, False),
    'layer_add_mask.png': (lambda: layer_add_mask(False), False),
    'layer_add_stencil.png': (lambda: layer_add_mask(True), False),
    'layer_folder.png': (layer_folder, False),
    'layer_merge.png': (layer_merge, False),
    'layer_lock.png': (layer_lock, True),
    'layer_draft.png': (layer_draft, False),
    'layer_clip.png': (layer_clip, False),
    'folder_41_open.png': (lambda: folder_41(True), True),
    'folder_41_close.png': (lambda: folder_41(False), True),
    'gear_18.png': (gear_18, False),
    'navi_zoom_in.png': (lambda: magnifier(1), False),
    'navi_zoom_out.png': (lambda: magnifier(-1), False),
    'navi_zoom_init.png': (navi_zoom_init, False),
    'navi_left.png': (lambda: rotate_arrow(-1), False),
    'navi_norot.png': (navi_norot, False),
    'navi_flip.png': (navi_flip, False),
    'palette_add.png': (palette_add, False),
    'palette_remove.png': (palette_remove, False),
}

if __name__ == '__main__':
    for name, (make, keyed) in ICONS.items():
        save(name, make(), keyed)
