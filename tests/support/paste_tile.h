#pragma once
// The small tile the material paste tests place: 6 x 4, blue with a red run
// over the left half of row 1, so a shift or a turn changes the pixels it
// fills.
#include <QImage>
#include <QString>
#include <QTemporaryDir>

namespace vorn::test {

inline QImage PasteTile()
{
    QImage tile(6, 4, QImage::Format_ARGB32);
    tile.fill(qRgba(20, 120, 220, 255));
    for (int x = 0; x < 3; ++x)
        tile.setPixel(x, 1, qRgba(250, 40, 10, 255));
    return tile;
}

// The tile saved as tile.png in the folder: its path, or an empty string
// when it could not be written.
inline QString SavePasteTile(const QTemporaryDir& folder)
{
    const QString path = folder.filePath(QStringLiteral("tile.png"));
    return PasteTile().save(path) ? path : QString();
}

} // namespace vorn::test
