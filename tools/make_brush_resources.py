#!/usr/bin/python3
"""Draws the brush dock's icons and the tip images of the built-in brushes
into resources/images. Run by hand when one changes; the PNGs are committed
and the build does not need this script (python3-pil)."""
import math
import os
import random

from PIL import Image, ImageDraw

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'resources', 'images')
INK = (40, 44, 52, 255)
ACCENT = (51, 153, 255, 255)
RED = (210, 60, 60, 255)
SCALE = 4


def canvas(w, h=None):
    h = w if h is None else h
    img = Image.new('RGBA', (w * SCALE, h * SCALE), (0, 0, 0, 0))
    return img, ImageDraw.Draw(img)


def p(*xy):
    return [v * SCALE for v in xy]


def save(img, name, w, h=None):
    h = w if h is None else h
    img.resize((w, h), Image.LANCZOS).save(os.path.join(OUT, name), optimize=True)


def brush_glyph(d):
    d.line(p(4, 16, 13, 7), fill=INK, width=3 * SCALE)
    d.ellipse(p(2, 14, 6, 18), fill=INK)


def plus(d, x, y, colour=ACCENT):
    d.rectangle(p(x - 3, y - 0.8, x + 3, y + 0.8), fill=colour)
    d.rectangle(p(x - 0.8, y - 3, x + 0.8, y + 3), fill=colour)


def icons():
    img, d = canvas(20); brush_glyph(d); plus(d, 15, 5); save(img, 'brush_add.png', 20)
    img, d = canvas(20)
    d.rectangle(p(2, 5, 13, 16), outline=INK, width=SCALE)
    d.polygon(p(3, 15, 7, 9, 10, 13, 12, 11, 12, 15), fill=INK)
    plus(d, 15, 5); save(img, 'brush_bitmap.png', 20)
    img, d = canvas(20)
    d.line(p(3, 7, 7, 10, 3, 13), fill=INK, width=2 * SCALE, joint='curve')
    d.line(p(8, 14, 13, 14), fill=INK, width=2 * SCALE)
    plus(d, 15, 5); save(img, 'brush_script.png', 20)
    img, d = canvas(20)
    d.polygon(p(2, 6, 7, 6, 9, 8, 17, 8, 17, 16, 2, 16), outline=INK, width=SCALE)
    plus(d, 15, 5); save(img, 'brush_folder.png', 20)
    img, d = canvas(20)
    d.rectangle(p(2, 6, 11, 17), outline=INK, width=SCALE)
    d.rectangle(p(7, 2, 16, 13), outline=INK, width=SCALE, fill=(255, 255, 255, 255))
    save(img, 'brush_duplicate.png', 20)
    img, d = canvas(20)
    d.line(p(4, 4, 16, 16), fill=RED, width=2 * SCALE)
    d.line(p(16, 4, 4, 16), fill=RED, width=2 * SCALE)
    save(img, 'brush_remove.png', 20)
    # The gear of the list rows; the list recolours it grey, keeping alpha.
    img, d = canvas(12)
    cx = cy = 6
    pts = []
    for i in range(16):
        a = i * math.pi / 8
        r = 5.8 if i % 2 == 0 else 4.2
        pts += p(cx + r * math.cos(a), cy + r * math.sin(a))
    d.polygon(pts, fill=INK)
    d.ellipse(p(4, 4, 8, 8), fill=(0, 0, 0, 0))
    save(img, 'gear_12.png', 12)


def leaf(d, cx, cy, length, width, angle, fill):
    pts = []
    for i in range(33):
        t = i / 32
        x = (t - 0.5) * length
        y = math.sin(t * math.pi) * width / 2
        pts.append((x, y))
    pts += [(x, -y) for x, y in reversed(pts)]
    ca, sa = math.cos(angle), math.sin(angle)
    d.polygon([v * SCALE for x, y in pts for v in (cx + x * ca - y * sa, cy + x * sa + y * ca)], fill=fill)


def star(d, cx, cy, r_out, r_in, points, fill, turn=0.0):
    pts = []
    for i in range(points * 2):
        a = turn - math.pi / 2 + i * math.pi / points
        r = r_out if i % 2 == 0 else r_in
        pts += p(cx + r * math.cos(a), cy + r * math.sin(a))
    d.polygon(pts, fill=fill)


def tips():
    dark = (20, 20, 20, 255)
    # The program's mark: a rounded "T" in a ring.
    img, d = canvas(96)
    d.ellipse(p(6, 6, 90, 90), outline=dark, width=8 * SCALE)
    d.rectangle(p(26, 26, 70, 38), fill=dark)
    d.rectangle(p(42, 26, 54, 72), fill=dark)
    save(img, 'tobrelunix.png', 96)
    img, d = canvas(64)
    d.ellipse(p(4, 4, 60, 60), outline=dark, width=5 * SCALE)
    d.rectangle(p(18, 18, 46, 26), fill=dark)
    d.rectangle(p(28, 18, 36, 48), fill=dark)
    save(img, 'tobrelunix64.png', 64)
    # Roller strip of marks with holes.
    img, d = canvas(192, 48)
    for i in range(4):
        x = 24 + i * 48
        d.ellipse(p(x - 20, 4, x + 20, 44), fill=dark)
        d.ellipse(p(x - 8, 16, x + 8, 32), fill=(0, 0, 0, 0))
    save(img, 'tobrelunix_hole.png', 192, 48)

    img, d = canvas(64); leaf(d, 32, 32, 58, 24, -0.6, dark)
    d.line(p(10, 48, 54, 16), fill=(0, 0, 0, 0), width=SCALE); save(img, 'bb_leaf.png', 64)
    img, d = canvas(64); leaf(d, 32, 32, 56, 30, 0.5, dark); save(img, 'bb_leaf2.png', 64)
    img, d = canvas(64)
    for i in range(5):
        a = i * 2 * math.pi / 5
        leaf(d, 32 + 13 * math.cos(a), 32 + 13 * math.sin(a), 28, 16, a, dark)
    d.ellipse(p(26, 26, 38, 38), fill=(90, 90, 90, 255)); save(img, 'bb_flower.png', 64)
    img, d = canvas(32); d.ellipse(p(4, 4, 28, 28), fill=dark); d.ellipse(p(9, 9, 16, 16), fill=(120, 120, 120, 255))
    save(img, 'bb_particle.png', 32)
    # Flat brush: a rounded bristle block with streaks.
    rnd = random.Random(7)
    img, d = canvas(48)
    d.rounded_rectangle(p(6, 18, 42, 30), radius=6 * SCALE, fill=dark)
    for _ in range(10):
        y = rnd.uniform(19, 29)
        d.line(p(6, y, 42, y), fill=(20, 20, 20, 120), width=SCALE)
    save(img, 'bb_hirafude_rnd.png', 48)
    img, d = canvas(64); star(d, 32, 33, 30, 12, 5, dark); save(img, 'bb_star.png', 64)
    img, d = canvas(64); star(d, 32, 32, 30, 8, 4, dark); save(img, 'bb_star2.png', 64)
    img, d = canvas(64); star(d, 32, 32, 30, 20, 8, dark, 0.2); save(img, 'bb_star3.png', 64)
    # Stems: strips drawn along the stroke.
    for name, leaves in (('bb_stalk.png', 2), ('bb_stalk2.png', 3), ('bb_stalk3.png', 4)):
        img, d = canvas(128, 48)
        d.rectangle(p(0, 22, 128, 26), fill=dark)
        for i in range(leaves):
            x = (i + 0.5) * 128 / leaves
            side = 1 if i % 2 == 0 else -1
            leaf(d, x + 8, 24 - side * 10, 26, 10, -side * 0.6, dark)
        save(img, name, 128, 48)
    img, d = canvas(96, 32)
    d.rectangle(p(0, 13, 70, 19), fill=dark)
    d.polygon(p(66, 4, 94, 16, 66, 28), fill=dark)
    save(img, 'bb_arrow.png', 96, 32)
    # The fret pattern of noodle bowls as a lightning-like zigzag strip.
    img, d = canvas(96, 32)
    pts = []
    for i in range(7):
        x = i * 16
        pts += p(x, 26 if i % 2 == 0 else 6)
    d.line(pts, fill=dark, width=4 * SCALE, joint='curve')
    d.rectangle(p(0, 0, 96, 2), fill=dark)
    d.rectangle(p(0, 30, 96, 32), fill=dark)
    save(img, 'bb_ramen.png', 96, 32)


if __name__ == '__main__':
    icons()
    tips()
