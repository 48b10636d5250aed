#!/usr/bin/python3
"""Draws the icons of the material dock (its tabs and its tool bar) and of
the button strip over a material item on the canvas into resources/images with the drawing helpers of make_panel_icons.py. Run by
hand when an icon changes; the PNGs are committed and the build does not
need this script.
"""
import math

from make_panel_icons import ACCENT, CLEAR, INK, PAPER, RED, Canvas, folder, plus, save

GREY = (150, 156, 166, 255)
LIGHT_GREY = (214, 218, 224, 255)


def tile_pattern(c, x0, y0, x1, y1):
    """Bricks: the repeating picture of a tile material."""
    c.rect(x0, y0, x1, y1, (196, 110, 80, 255))
    rows = 4
    h = (y1 - y0) / rows
    for r in range(1, rows):
        c.rect(x0, y0 + r * h - 0.5, x1, y0 + r * h + 0.5, PAPER)
    for r in range(rows):
        offset = 0 if r % 2 == 0 else (x1 - x0) / 4
        x = x0 + offset + (x1 - x0) / 2
        while x < x1:
            c.rect(x - 0.5, y0 + r * h, x + 0.5, y0 + (r + 1) * h, PAPER)
            x += (x1 - x0) / 2
    c.frame(x0, y0, x1, y1, 1.2, INK)


def tone_pattern(c, x0, y0, x1, y1):
    """Dots growing from left to right: a screen tone."""
    c.rect(x0, y0, x1, y1, PAPER)
    step = 3.4
    y = y0 + step / 2 + 0.5
    while y + 1.0 < y1:
        x = x0 + step / 2 + 0.5
        while x + 1.0 < x1:
            r = 0.3 + 0.6 * (x - x0) / (x1 - x0)
            c.circle(x, y, r, INK, steps=16)
            x += step
        y += step
    c.frame(x0, y0, x1, y1, 1.2, INK)


def item_shape(c, cx, cy, r):
    """A star: a picture placed as an item."""
    points = []
    for k in range(10):
        a = -math.pi / 2 + k * math.pi / 5
        rr = r if k % 2 == 0 else r * 0.45
        points.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    c.polygon(points, (240, 180, 40, 255))


def material_tile():
    c = Canvas(20, 20)
    tile_pattern(c, 2, 3, 18, 17)
    return c


def material_tone():
    c = Canvas(20, 20)
    tone_pattern(c, 2, 3, 18, 17)
    return c


def material_item():
    c = Canvas(20, 20)
    item_shape(c, 10, 10.5, 8.5)
    return c


def material_add():
    c = Canvas(20, 20)
    tone_pattern(c, 2, 2, 13, 13)
    plus(c, 14.5, 14.5)
    return c


def material_canvas():
    c = Canvas(20, 20)
    c.rect(2, 2, 15, 15, PAPER)
    c.frame(2, 2, 15, 15, 1.2, INK)
    c.line(4.5, 12, 12, 4.5, 1.6, INK)
    c.rect(6, 6, 9, 9, ACCENT)
    plus(c, 14.5, 14.5)
    return c


def material_cloud():
    c = Canvas(20, 20)
    for cx, cy, r in ((7, 11, 4), (12, 9, 5), (15.5, 12, 3)):
        c.circle(cx, cy, r, LIGHT_GREY)
    c.rect(3, 11, 17, 15, LIGHT_GREY)
    c.polygon([(10, 6.5), (13.5, 10), (11, 10), (11, 14), (9, 14), (9, 10), (6.5, 10)], ACCENT)
    return c


def material_folder():
    c = Canvas(20, 20)
    folder(c, 2, 3, 16, 16, False)
    plus(c, 15, 15)
    return c


def material_paste():
    c = Canvas(20, 20)
    c.rect(3, 3, 14, 18, LIGHT_GREY)
    c.frame(3, 3, 14, 18, 1.2, INK)
    c.rect(6, 1.5, 11, 4.5, GREY)
    tone_pattern(c, 8, 8, 18, 18)
    return c


def material_preview_close():
    c = Canvas(20, 20)
    c.polygon([(1.5, 10), (5, 5.5), (10, 4), (15, 5.5), (18.5, 10), (15, 14.5), (10, 16), (5, 14.5)], INK)
    c.polygon([(3.5, 10), (6.2, 7), (10, 6), (13.8, 7), (16.5, 10), (13.8, 13), (10, 14), (6.2, 13)], PAPER)
    c.circle(10, 10, 3.2, ACCENT)
    c.circle(10, 10, 1.3, INK)
    return c


def material_remove():
    c = Canvas(20, 20)
    tone_pattern(c, 2, 2, 13, 13)
    c.line(11, 11.5, 18, 18.5, 2, RED)
    c.line(18, 11.5, 11, 18.5, 2, RED)
    return c


# --- Button strip over the current material item on the canvas (30 x 30) ----------------------

def strip_arrow(c, up):
    """A thick arrow pointing up or down."""
    if up:
        c.polygon([(15, 5), (24, 15), (19, 15), (19, 25), (11, 25), (11, 15), (6, 15)], INK)
    else:
        c.polygon([(15, 25), (24, 15), (19, 15), (19, 5), (11, 5), (11, 15), (6, 15)], INK)


def material_op_rot():
    c = Canvas(30, 30)
    c.ring(15, 16, 9.5, 2.6, INK, -0.15 * math.pi, 1.35 * math.pi)
    c.polygon([(23.5, 6.5), (25.8, 15.5), (17.2, 12.2)], ACCENT)
    return c


def material_op_up():
    c = Canvas(30, 30)
    strip_arrow(c, True)
    return c


def material_op_down():
    c = Canvas(30, 30)
    strip_arrow(c, False)
    return c


def material_op_delete():
    c = Canvas(30, 30)
    c.line(8, 8, 22, 22, 3.4, RED)
    c.line(22, 8, 8, 22, 3.4, RED)
    return c


def material_op_prop():
    """A sheet with lines beside a pencil: the item's properties."""
    c = Canvas(30, 30)
    c.rect(6, 5, 20, 25, PAPER)
    c.frame(6, 5, 20, 25, 1.6, INK)
    for y in (10, 14, 18):
        c.rect(9, y, 17, y + 1.4, GREY)
    c.line(13, 22, 24, 9, 3.2, ACCENT)
    c.polygon([(11.2, 24.6), (12.0, 20.4), (15.0, 23.0)], INK)
    return c


ICONS = {
    'material_tile.png': material_tile,
    'material_tone.png': material_tone,
    'material_item.png': material_item,
    'material_add.png': material_add,
    'material_canvas.png': material_canvas,
    'material_cloud.png': material_cloud,
    'material_folder.png': material_folder,
    'material_paste.png': material_paste,
    'material_preview_close.png': material_preview_close,
    'material_remove.png': material_remove,
    'material_op_rot.png': material_op_rot,
    'material_op_up.png': material_op_up,
    'material_op_down.png': material_op_down,
    'material_op_delete.png': material_op_delete,
    'material_op_prop.png': material_op_prop,
}

if __name__ == '__main__':
    for name, make in ICONS.items():
        save(name, make())
