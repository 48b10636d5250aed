#!/usr/bin/python3
"""Draws the icons of the main window's bars (snap buttons, undo and redo,
the fill and select shapes) into resources/images. Run by hand when an icon
changes; the PNGs are committed and the build does not need this script
(python3-pil)."""
import math
import os
import sys

from PIL import Image, ImageDraw

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'resources', 'images')
INK = (40, 44, 52, 255)
ACCENT = (51, 153, 255, 255)
LIGHT = (220, 226, 235, 255)
SCALE = 4
SNAP = 18  # the brush, dot and selection-pen bars
TOOL = 24


def canvas(size):
    img = Image.new('RGBA', (size * SCALE, size * SCALE), (0, 0, 0, 0))
    return img, ImageDraw.Draw(img)


def p(*xy):
    return [v * SCALE for v in xy]


def save(img, name, size):
    img.resize((size, size), Image.LANCZOS).save(os.path.join(OUT, name))


def line(d, *xy, colour=INK, width=1.5):
    d.line(p(*xy), fill=colour, width=int(width * SCALE))


def snap_off():
    img, d = canvas(SNAP)
    d.ellipse(p(3, 3, 15, 15), outline=INK, width=int(1.5 * SCALE))
    line(d, 5, 13, 13, 5)
    return img


def snap_para():
    img, d = canvas(SNAP)
    for off in (0, 5, 10):
        line(d, 2 + off, 15, 6 + off, 3, colour=ACCENT if off == 5 else INK)
    return img


def snap_xy():
    img, d = canvas(SNAP)
    line(d, 9, 2, 9, 16)
    line(d, 2, 9, 16, 9, colour=ACCENT)
    return img


def snap_four():
    img, d = canvas(SNAP)
    for y in (2, 7, 12, 16):
        line(d, 1, y, 16, 9, colour=ACCENT if y == 7 else INK, width=1.2)
    d.ellipse(p(14, 7, 17, 11), fill=INK)
    return img


def snap_radial():
    img, d = canvas(SNAP)
    for k in range(8):
        a = k * math.pi / 4
        line(d, 9, 9, 9 + 7 * math.cos(a), 9 + 7 * math.sin(a), colour=ACCENT if k == 1 else INK, width=1.2)
    return img


def snap_circle():
    img, d = canvas(SNAP)
    d.ellipse(p(2, 2, 16, 16), outline=INK, width=int(1.3 * SCALE))
    d.ellipse(p(5.5, 5.5, 12.5, 12.5), outline=ACCENT, width=int(1.3 * SCALE))
    d.ellipse(p(8, 8, 10, 10), fill=INK)
    return img


def snap_curve():
    img, d = canvas(SNAP)
    pts = [(2 + 14 * t, 9 - 6 * math.sin(2 * math.pi * t)) for t in [i / 24 for i in range(25)]]
    d.line([v * SCALE for xy in pts for v in xy], fill=INK, width=int(1.5 * SCALE), joint='curve')
    for x, y in ((2, 9), (16, 9)):
        d.rectangle(p(x - 1.5, y - 1.5, x + 1.5, y + 1.5), fill=ACCENT)
    return img


def snap_3d():
    img, d = canvas(SNAP)
    d.polygon(p(3, 6, 10, 3, 15, 6, 8, 9), fill=LIGHT, outline=INK)
    line(d, 3, 6, 3, 13, width=1.2)
    line(d, 8, 9, 8, 16, width=1.2)
    line(d, 15, 6, 15, 12, width=1.2)
    line(d, 3, 13, 8, 16, width=1.2)
    line(d, 8, 16, 15, 12, colour=ACCENT, width=1.2)
    return img


def snap_setting():
    img, d = canvas(SNAP)
    d.ellipse(p(4, 4, 14, 14), outline=INK, width=int(2 * SCALE))
    for k in range(6):
        a = k * math.pi / 3
        line(d, 9 + 5 * math.cos(a), 9 + 5 * math.sin(a), 9 + 8 * math.cos(a), 9 + 8 * math.sin(a), width=2.2)
    d.ellipse(p(7.5, 7.5, 10.5, 10.5), fill=ACCENT)
    return img


def button_undo():
    img, d = canvas(TOOL)
    d.arc(p(5, 6, 19, 20), 200, 360 + 90, fill=INK, width=int(2.5 * SCALE))
    d.polygon(p(2, 9, 10, 9, 5, 15), fill=ACCENT)
    return img


def button_redo():
    return button_undo().transpose(Image.FLIP_LEFT_RIGHT)


def shape(kind, fill):
    img, d = canvas(TOOL)
    style = {'fill': LIGHT, 'outline': INK, 'width': int(1.5 * SCALE)} if fill else None
    if kind == 'ellipse':
        if fill:
            d.ellipse(p(3, 5, 21, 19), **style)
        else:
            d.arc(p(3, 5, 21, 19), 0, 360, fill=INK, width=int(1.5 * SCALE))
    else:
        pts = (12, 3, 21, 10, 17, 21, 6, 20, 3, 9)
        if fill:
            d.polygon(p(*pts), **style)
        else:
            ring = list(pts) + list(pts[:2])
            for i in range(0, len(ring) - 2, 2):
                line(d, *ring[i:i + 4], width=1.5)
    if fill:
        d.ellipse(p(15, 15, 22, 22), fill=ACCENT)
    else:
        d.rectangle(p(17, 17, 22, 22), fill=ACCENT)
    return img


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, fn in sorted(globals().items()):
        if name.startswith('snap_'):
            save(fn(), name + '.png', SNAP)
        elif name.startswith('button_'):
            save(fn(), name + '.png', TOOL)
    for kind in ('ellipse', 'polygon'):
        save(shape(kind, True), 'tool_fill_%s.png' % kind, TOOL)
        save(shape(kind, False), 'tool_select_%s.png' % kind, TOOL)
    return 0


if __name__ == '__main__':
    sys.exit(main())
