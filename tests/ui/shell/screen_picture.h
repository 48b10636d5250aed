#pragma once
// What the screen shows of a widget, for tests that compare it with a fresh
// rendering: a picture left on screen that no widget paints any more shows
// up as pixels that differ.
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QWidget>

namespace screen_picture {

// The widget's area of its top-level window as the screen shows it now.
inline QImage onScreen(QWidget& widget)
{
    QWidget* top = widget.window();
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(top->winId()).toImage();
    const QPoint at = widget.mapTo(top, QPoint(0, 0));
    return screen.copy(QRect(at, widget.size())).convertToFormat(QImage::Format_RGB32);
}

// Every pixel counts as differing when the sizes differ.
inline int differingPixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return a.width() * a.height();
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            count += a.pixel(x, y) != b.pixel(x, y);
    return count;
}

} // namespace screen_picture
