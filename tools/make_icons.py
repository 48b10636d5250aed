#!/usr/bin/python3
"""Draws the program's small icons (tool actions and the curve guide's
buttons) into resources/images. Run by hand when an icon changes; the PNGs
are committed and the build does not need this script (python3-pil)."""
import math
import os
import sys

from PIL import Image, ImageDraw

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'resources', 'images')
INK = (40, 44, 52, 255)
ACCENT = (51, 153, 255, 255)
LIGHT = (220, 226, 235, 255)
S = 24  # tool icons
SCALE = 4  # drawn large, then reduced for smooth edges


def canvas(size=S):
    img = Image.new('RGBA', (size * SCALE, size * SCALE), (0, 0, 0, 0))
    return img, ImageDraw.Draw(img)


def p(*xy):
    return [v * SCALE for v in xy]


def save(img, name, size=S):
    img.resize((size, size), Image.LANCZOS).save(os.path.join(OUT, name))


def dashed_rect(d, x0, y0, x1, y1, dash=2):
    for edge in (((x0, y0), (x1, y0)), ((x1, y0), (x1, y1)), ((x1, y1), (x0, y1)), ((x0, y1), (x0, y0))):
        (ax, ay), (bx, by) = edge
        n = int(max(abs(bx - ax), abs(by - ay)) / dash)
        for i in range(0, n, 2):
            t0, t1 = i / n, min(1, (i + 1) / n)
            d.line(p(ax + (bx - ax) * t0, ay + (by - ay) * t0, ax + (bx - ax) * t1, ay + (by - ay) * t1),
                   fill=INK, width=2 * SCALE // 2)


def pen(d, x, y, colour=INK):
    d.polygon(p(x, y, x + 3, y - 1, x + 13, y - 11, x + 11, y - 13, x + 1, y - 3), fill=colour)
    d.polygon(p(x + 11, y - 13, x + 13, y - 11, x + 15, y - 13, x + 13, y - 15), fill=ACCENT)


def tool_brush():
    img, d = canvas()
    d.line(p(4, 20, 8, 16, 12, 17, 16, 13), fill=ACCENT, width=2 * SCALE, joint='curve')
    pen(d, 6, 18)
    return img


def tool_dot():
    img, d = canvas()
    for y in range(4, 22, 5):
        for x in range(4, 22, 5):
            d.rectangle(p(x, y, x + 2, y + 2), fill=INK if (x + y) % 2 == 0 else ACCENT)
    return img


def eraser(d, x, y):
    d.polygon(p(x, y + 8, x + 8, y, x + 14, y + 6, x + 6, y + 14), fill=LIGHT, outline=INK, width=SCALE)
    d.polygon(p(x, y + 8, x + 4, y + 4, x + 10, y + 10, x + 6, y + 14), fill=ACCENT, outline=INK, width=SCALE)


def tool_erase():
    img, d = canvas()
    eraser(d, 4, 4)
    d.line(p(3, 21, 21, 21), fill=INK, width=SCALE)
    return img


def tool_move():
    img, d = canvas()
    d.line(p(12, 3, 12, 21), fill=INK, width=2 * SCALE)
    d.line(p(3, 12, 21, 12), fill=INK, width=2 * SCALE)
    for a in range(4):
        ang = a * math.pi / 2
        cx, cy = 12 + 9 * math.cos(ang), 12 + 9 * math.sin(ang)
        lx, ly = 12 + 6 * math.cos(ang) - 3 * math.sin(ang), 12 + 6 * math.sin(ang) + 3 * math.cos(ang)
        rx, ry = 12 + 6 * math.cos(ang) + 3 * math.sin(ang), 12 + 6 * math.sin(ang) - 3 * math.cos(ang)
        d.polygon(p(cx, cy, lx, ly, rx, ry), fill=INK)
    return img


def tool_bucket():
    img, d = canvas()
    d.polygon(p(5, 9, 15, 9, 13, 21, 7, 21), fill=LIGHT, outline=INK, width=SCALE)
    d.arc(p(6, 3, 14, 13), 180, 360, fill=INK, width=SCALE)
    d.ellipse(p(16, 14, 21, 19), fill=ACCENT)
    d.polygon(p(16, 16, 18.5, 10, 21, 16), fill=ACCENT)
    return img


def tool_grad():
    img, d = canvas()
    for x in range(3, 21):
        t = (x - 3) / 18
        d.rectangle(p(x, 5, x + 1, 19), fill=(int(40 + 200 * t), int(44 + 190 * t), int(52 + 200 * t), 255))
    d.rectangle(p(3, 5, 21, 19), outline=INK, width=SCALE)
    return img


def tool_fill():
    img, d = canvas()
    d.rectangle(p(3, 3, 14, 14), fill=INK)
    d.ellipse(p(9, 9, 21, 21), fill=ACCENT)
    return img


def tool_select():
    img, d = canvas()
    dashed_rect(d, 4, 5, 20, 19)
    return img


def tool_select_rope():
    img, d = canvas()
    pts = []
    for i in range(0, 360, 20):
        a = math.radians(i)
        pts.append((12 + 8 * math.cos(a) + 1.5 * math.sin(3 * a), 10 + 6 * math.sin(a)))
    for i in range(0, len(pts), 2):
        a, b = pts[i], pts[(i + 1) % len(pts)]
        d.line(p(*a, *b), fill=INK, width=SCALE)
    d.line(p(7, 15, 6, 20, 9, 22), fill=INK, width=SCALE)
    return img


def tool_wand():
    img, d = canvas()
    d.line(p(4, 20, 14, 10), fill=INK, width=2 * SCALE)
    for a in range(8):
        ang = a * math.pi / 4
        r = 5 if a % 2 == 0 else 2.5
        d.line(p(17, 7, 17 + r * math.cos(ang), 7 + r * math.sin(ang)), fill=ACCENT, width=SCALE)
    return img


def tool_selectpen():
    img, d = canvas()
    dashed_rect(d, 3, 3, 21, 21)
    pen(d, 6, 18, ACCENT)
    return img


def tool_selecterase():
    img, d = canvas()
    dashed_rect(d, 3, 3, 21, 21)
    eraser(d, 6, 6)
    return img


def tool_text():
    img, d = canvas()
    d.rectangle(p(4, 4, 20, 7), fill=INK)
    d.rectangle(p(10, 4, 14, 20), fill=INK)
    d.rectangle(p(8, 19, 16, 21), fill=INK)
    return img


def tool_path():
    img, d = canvas()
    pts = [(4 + 16 * t, 18 - 24 * t * (1 - t) * 1.2) for t in [i / 20 for i in range(21)]]
    d.line([v * SCALE for xy in pts for v in xy], fill=INK, width=SCALE)
    for x, y in ((4, 18), (12, 10.8), (20, 18)):
        d.rectangle(p(x - 2, y - 2, x + 2, y + 2), fill=ACCENT, outline=INK, width=SCALE // 2)
    return img


def tool_div():
    img, d = canvas()
    d.rectangle(p(3, 3, 21, 21), outline=INK, width=SCALE)
    d.line(p(3, 11, 21, 9), fill=INK, width=SCALE)
    d.line(p(12, 10, 10, 21), fill=INK, width=SCALE)
    d.line(p(16, 2, 8, 22), fill=ACCENT, width=SCALE)
    return img


def tool_spoit():
    img, d = canvas()
    d.line(p(5, 19, 14, 10), fill=INK, width=2 * SCALE)
    d.ellipse(p(13, 4, 20, 11), fill=INK)
    d.ellipse(p(3, 18, 7, 22), fill=ACCENT)
    return img


def tool_hand():
    img, d = canvas()
    d.rounded_rectangle(p(6, 10, 18, 21), radius=3 * SCALE, fill=LIGHT, outline=INK, width=SCALE)
    for i, x in enumerate((7, 10, 13, 16)):
        top = 4 if i in (1, 2) else 6
        d.rounded_rectangle(p(x, top, x + 2.5, 13), radius=SCALE, fill=LIGHT, outline=INK, width=SCALE)
    d.rounded_rectangle(p(3, 11, 8, 14), radius=SCALE, fill=LIGHT, outline=INK, width=SCALE)
    return img


def curve_close():
    img, d = canvas(16)
    d.line(p(4, 4, 12, 12), fill=INK, width=2 * SCALE)
    d.line(p(12, 4, 4, 12), fill=INK, width=2 * SCALE)
    return img


def curve_mirror():
    img, d = canvas(16)
    d.polygon(p(7, 3, 7, 13, 2, 13), fill=INK)
    d.polygon(p(9, 3, 9, 13, 14, 13), outline=INK, width=SCALE)
    return img


def curve_updown():
    img, d = canvas(16)
    d.polygon(p(3, 7, 13, 7, 13, 2), fill=INK)
    d.polygon(p(3, 9, 13, 9, 13, 14), outline=INK, width=SCALE)
    return img


def curve_rotate():
    img, d = canvas(16)
    d.arc(p(3, 3, 13, 13), 30, 330, fill=INK, width=2 * SCALE)
    d.polygon(p(11, 1, 15, 6, 10, 7), fill=INK)
    return img


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, fn in sorted(globals().items()):
        if name.startswith('tool_'):
            save(fn(), name + '.png')
        elif name.startswith('curve_'):
            save(fn(), name + '.png', 16)
    return 0


if __name__ == '__main__':
    sys.exit(main())
