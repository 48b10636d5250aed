#pragma once
// What a screenshot test reads back from the picture it keeps: where a child
// widget lies in it, whether something is drawn in an area, and whether a
// colour is there. Areas are clipped to the picture.
#include <QImage>
#include <QRect>
#include <QSet>
#include <QWidget>

namespace test_support {

// Where `child` lies in a grab of `top` (one of its ancestors).
inline QRect areaIn(const QWidget& child, const QWidget& top)
{
    return QRect(child.mapTo(&top, QPoint(0, 0)), child.size());
}

// The different colours (alpha ignored) in `area` of `picture`: 1 for a
// blank area, more where text, lines or pictures are drawn.
inline int coloursIn(const QImage& picture, const QRect& area)
{
    const QRect inside = area.intersected(picture.rect());
    QSet<QRgb> seen;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            seen.insert(picture.pixel(x, y) & 0xffffffu);
    return seen.size();
}

inline int coloursIn(const QImage& picture)
{
    return coloursIn(picture, picture.rect());
}

// The pixels in `area` whose colour (alpha ignored) is within `tolerance` of
// `rgb` on each channel.
inline int pixelsOfColour(const QImage& picture, const QRect& area, QRgb rgb, int tolerance = 0)
{
    const QRect inside = area.intersected(picture.rect());
    int count = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb c = picture.pixel(x, y);
            count += qAbs(qRed(c) - qRed(rgb)) <= tolerance && qAbs(qGreen(c) - qGreen(rgb)) <= tolerance &&
                     qAbs(qBlue(c) - qBlue(rgb)) <= tolerance;
        }
    return count;
}

// The pixels darker than `grey` within `radius` of `p` (a square).
inline int darkPixelsNear(const QImage& picture, QPoint p, int radius = 3, int grey = 64)
{
    const QRect area(p - QPoint(radius, radius), p + QPoint(radius, radius));
    const QRect inside = area.intersected(picture.rect());
    int count = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            count += qGray(picture.pixel(x, y)) < grey;
    return count;
}

} // namespace test_support
