#!/usr/bin/python3
"""Draws the 3D tool window's icons and its three axis labels into
resources/images. Run by hand when one changes; the PNGs are committed and
the build does not need this script (python3-pil).

The axis labels are drawn on pure blue, the colour the scene renderer leaves
out when it pastes a label over the guides."""
import os

from PIL import Image, ImageDraw

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'resources', 'images')
INK = (40, 44, 52, 255)
ACCENT = (51, 153, 255, 255)
GREEN = (64, 200, 64, 255)
S = 20
SCALE = 4


def canvas():
    img = Image.new('RGBA', (S * SCALE, S * SCALE), (0, 0, 0, 0))
    return img, ImageDraw.Draw(img)


def p(*xy):
    return [v * SCALE for v in xy]


def save(img, name):
    img.resize((S, S), Image.LANCZOS).save(os.path.join(OUT, name))


def box(d, x, y, s, colour=INK):
    k = s // 3
    d.polygon(p(x, y + k, x + s - k, y + k, x + s - k, y + s, x, y + s), outline=colour, width=SCALE)
    d.line(p(x, y + k, x + k, y, x + s, y, x + s - k, y + k), fill=colour, width=SCALE)
    d.line(p(x + s, y, x + s, y + s - k, x + s - k, y + s), fill=colour, width=SCALE)


def plus(d):
    d.line(p(15, 1, 15, 9), fill=ACCENT, width=2 * SCALE)
    d.line(p(11, 5, 19, 5), fill=ACCENT, width=2 * SCALE)


def camera(d, x, y):
    d.rectangle(p(x, y + 3, x + 11, y + 11), outline=INK, width=SCALE)
    d.polygon(p(x + 11, y + 6, x + 16, y + 3, x + 16, y + 11, x + 11, y + 8), fill=INK)
    d.ellipse(p(x + 3, y + 5, x + 8, y + 10), outline=ACCENT, width=SCALE)


def tool_camera():
    img, d = canvas()
    camera(d, 1, 3)
    save(img, 'tool_camera.png')


def add_box():
    img, d = canvas()
    box(d, 1, 6, 12)
    plus(d)
    save(img, '3d_add_box.png')


def add_plane():
    img, d = canvas()
    d.polygon(p(1, 18, 6, 10, 18, 10, 13, 18), outline=INK, width=SCALE)
    plus(d)
    save(img, '3d_add_plane.png')


def add_camera():
    img, d = canvas()
    camera(d, 0, 7)
    plus(d)
    save(img, '3d_add_camera.png')


def merge_canvas():
    img, d = canvas()
    d.rectangle(p(1, 1, 18, 18), fill=(230, 236, 245, 255), outline=INK, width=SCALE)
    box(d, 4, 5, 10, ACCENT)
    save(img, '3d_merge_canvas.png')


def ground():
    img, d = canvas()
    box(d, 5, 1, 10)
    d.line(p(10, 12, 10, 15), fill=ACCENT, width=SCALE)
    d.polygon(p(7, 14, 13, 14, 10, 17), fill=ACCENT)
    d.line(p(0, 18, 19, 18), fill=GREEN, width=2 * SCALE)
    save(img, '3d_ground.png')


def label(letter, colour):
    # Drawn without smoothing: every pixel is either the key blue or ink.
    img = Image.new('RGBA', (9, 11), (0, 0, 255, 255))
    d = ImageDraw.Draw(img)
    strokes = {
        'x': [(1, 1, 7, 9), (7, 1, 1, 9)],
        'y': [(1, 1, 4, 5), (7, 1, 4, 5), (4, 5, 4, 9)],
        'z': [(1, 1, 7, 1), (7, 1, 1, 9), (1, 9, 7, 9)],
    }[letter]
    for s in strokes:
        d.line(s, fill=colour, width=2)
    img.save(os.path.join(OUT, 'obj3d_%s.png' % letter))


if __name__ == '__main__':
    tool_camera()
    add_box()
    add_plane()
    add_camera()
    merge_canvas()
    ground()
    label('x', (200, 0, 0, 255))
    label('y', (0, 150, 0, 255))
    label('z', (0, 0, 120, 255))
