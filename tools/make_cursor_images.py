#!/usr/bin/python3
"""Draws the canvas window's tool cursors (32 x 32, black with a white rim so
that they show on any picture) and the 32-pixel logo of the on-canvas button
into resources/images. Each cursor's point is where its hot spot lies in
ui/canvas/tool_cursors.cpp. Run by hand when a cursor changes; the PNGs are
committed and the build does not need this script (python3-pil)."""
import math
import os

from PIL import Image, ImageDraw, ImageFilter

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'resources', 'images')
S = 32
K = 4  # drawn large, then reduced
INK = (0, 0, 0, 255)


def q(*xy):
    return [v * K for v in xy]


class Cursor:
    def __init__(self):
        self.mask = Image.new('L', (S * K, S * K), 0)
        self.d = ImageDraw.Draw(self.mask)

    def line(self, *xy, w=1.5):
        self.d.line(q(*xy), fill=255, width=int(w * K), joint='curve')

    def poly(self, *xy):
        self.d.polygon(q(*xy), fill=255)

    def ellipse(self, x0, y0, x1, y1, w=1.5, fill=False):
        if fill:
            self.d.ellipse(q(x0, y0, x1, y1), fill=255)
        else:
            self.d.ellipse(q(x0, y0, x1, y1), outline=255, width=int(w * K))

    def rect(self, x0, y0, x1, y1, w=1.5, fill=False):
        if fill:
            self.d.rectangle(q(x0, y0, x1, y1), fill=255)
        else:
            self.d.rectangle(q(x0, y0, x1, y1), outline=255, width=int(w * K))

    def dashed_rect(self, x0, y0, x1, y1):
        for (ax, ay), (bx, by) in (((x0, y0), (x1, y0)), ((x1, y0), (x1, y1)), ((x1, y1), (x0, y1)), ((x0, y1), (x0, y0))):
            n = max(1, int(max(abs(bx - ax), abs(by - ay)) / 2))
            for i in range(0, n, 2):
                t0, t1 = i / n, min(1.0, (i + 1) / n)
                self.line(ax + (bx - ax) * t0, ay + (by - ay) * t0, ax + (bx - ax) * t1, ay + (by - ay) * t1, w=1.2)

    def save(self, name):
        ink = self.mask.resize((S, S), Image.LANCZOS)
        rim = ink.filter(ImageFilter.MaxFilter(3))
        img = Image.new('RGBA', (S, S), (0, 0, 0, 0))
        img.paste((255, 255, 255, 255), (0, 0), rim)
        img.paste(INK, (0, 0), ink)
        img.save(os.path.join(OUT, name + '.png'))


def arrow(c, x=0, y=0):
    c.poly(x + 1, y + 1, x + 1, y + 15, x + 5, y + 11, x + 8, y + 17, x + 10, y + 16, x + 7, y + 10, x + 12, y + 10)


def pen(c):
    c.poly(1, 1, 4, 9, 15, 20, 20, 15, 9, 4)
    c.poly(15, 20, 20, 15, 23, 18, 18, 23)


def four_arrows(c, cx, cy, r=9):
    c.line(cx - r, cy, cx + r, cy)
    c.line(cx, cy - r, cx, cy + r)
    for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
        tx, ty = cx + dx * r, cy + dy * r
        px, py = -dy, dx
        c.poly(tx + dx * 2, ty + dy * 2, tx - dx * 2 + px * 3, ty - dy * 2 + py * 3, tx - dx * 2 - px * 3, ty - dy * 2 - py * 3)


def sign(c, kind, x=22, y=24):
    if kind == 'plus':
        c.line(x - 4, y, x + 4, y, w=2)
        c.line(x, y - 4, x, y + 4, w=2)
    elif kind == 'minus':
        c.line(x - 4, y, x + 4, y, w=2)


def magnifier(c, kind):
    c.ellipse(1, 1, 13, 13, w=2)
    c.line(12, 12, 20, 20, w=3)
    if kind == 'in':
        c.line(4, 7, 10, 7)
        c.line(7, 4, 7, 10)
    else:
        c.line(4, 7, 10, 7)


def make():
    for name, extra in (('cursor_brush', None), ('cursor_brush_str', 'str'), ('cursor_brush_dis', 'dis'),
                        ('cursor_brush_size', 'size')):
        c = Cursor()
        pen(c)
        if extra == 'str':
            c.line(18, 28, 30, 28, w=2)
        elif extra == 'dis':
            c.line(21, 21, 30, 30, w=2)
            c.line(30, 21, 21, 30, w=2)
        elif extra == 'size':
            c.ellipse(18, 18, 30, 30)
        c.save(name)

    c = Cursor()  # bucket, drip at (4, 23)
    c.poly(8, 10, 18, 2, 28, 12, 18, 22)
    c.line(8, 10, 4, 18, w=2)
    c.ellipse(2, 19, 7, 25, fill=True)
    c.save('cursor_bucket')

    c = Cursor()
    arrow(c)
    c.rect(14, 20, 30, 28)
    c.line(16, 24, 28, 24, w=1)
    c.save('cursor_grad')

    c = Cursor()
    four_arrows(c, 11, 11)
    c.save('cursor_move')
    c = Cursor()
    four_arrows(c, 11, 11)
    c.dashed_rect(18, 18, 30, 30)
    c.save('cursor_moveselect')

    c = Cursor()  # eraser, edge at (1, 1)
    c.poly(1, 1, 9, 1, 23, 15, 15, 23, 1, 9)
    c.save('cursor_eraser')

    c = Cursor()  # layer, point at (0, 8)
    c.poly(0, 8, 4, 6, 4, 10)
    c.rect(6, 4, 22, 14)
    c.rect(10, 10, 26, 20)
    c.save('cursor_layer')

    c = Cursor()  # rotation about (11, 12)
    c.d.arc(q(3, 4, 19, 20), 30, 330, fill=255, width=int(2 * K))
    c.poly(17, 2, 22, 8, 15, 9)
    c.save('cursor_rot')

    c = Cursor()  # frame division: a knife from (0, 0)
    c.line(0, 0, 16, 16, w=1.5)
    c.poly(10, 14, 14, 10, 28, 24, 24, 28)
    c.save('cursor_div')

    for suffix in ('', '_plus', '_minus'):
        kind = suffix[1:]
        c = Cursor()
        arrow(c)
        c.dashed_rect(12, 12, 24, 22)
        sign(c, kind, 26, 27)
        c.save('cursor_select' + suffix)

        c = Cursor()  # ellipse selection about (6, 6)
        c.line(6, 0, 6, 12)
        c.line(0, 6, 12, 6)
        c.ellipse(10, 12, 26, 24, w=1.2)
        sign(c, kind, 26, 28)
        c.save('cursor_sellipse' + suffix)

        c = Cursor()
        arrow(c)
        c.line(12, 20, 20, 13, w=1.2)
        c.line(20, 13, 26, 22, w=1.2)
        c.line(26, 22, 12, 20, w=1.2)
        sign(c, kind, 26, 28)
        c.save('cursor_spolygon' + suffix)

        c = Cursor()  # lasso, tip at (5, 7)
        c.ellipse(8, 2, 26, 14, w=1.5)
        c.line(10, 12, 5, 7, w=1.5)
        sign(c, kind, 24, 24)
        c.save('cursor_srope' + suffix)

        c = Cursor()  # wand, star at (6, 7)
        for a in range(0, 360, 72):
            r = math.radians(a)
            c.line(6, 7, 6 + 5 * math.cos(r), 7 + 5 * math.sin(r), w=1.5)
        c.line(9, 10, 22, 23, w=3)
        sign(c, kind, 26, 16)
        c.save('cursor_wand' + suffix)

    c = Cursor()
    arrow(c)
    four_arrows(c, 22, 22, 7)
    c.save('cursor_select_move')

    c = Cursor()  # eyedropper, tip at (4, 26)
    c.line(4, 26, 14, 16, w=2)
    c.poly(12, 12, 18, 18, 26, 10, 20, 4)
    c.ellipse(20, 2, 30, 12, fill=True)
    c.save('cursor_spoit')

    c = Cursor()
    magnifier(c, 'in')
    c.save('cursor_zoomin')
    c = Cursor()
    magnifier(c, 'out')
    c.save('cursor_zoomout')

    c = Cursor()
    four_arrows(c, 7, 7, 6)
    c.rect(16, 16, 28, 28, fill=True)
    c.save('cursor_material_move')

    logo = Image.open(os.path.join(OUT, 'tobrelunix.png')).convert('RGBA')
    logo.resize((32, 32), Image.LANCZOS).save(os.path.join(OUT, 'tobrelunix32.png'))


if __name__ == '__main__':
    make()
