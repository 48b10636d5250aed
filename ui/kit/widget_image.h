#pragma once
// Two small widgets that show one fixed image at its natural size, top-left
// at (0, 0), unscaled: WidgetImage an engine image, WidgetResource an image
// file or program resource. Both keep a fixed size policy and report the
// image's size as their size hint.
#include <QImage>
#include <QWidget>

namespace vorn {
class CImage32;
}

class WidgetImage : public QWidget {
    Q_OBJECT
public:
    explicit WidgetImage(const vorn::CImage32& source, QWidget* parent = nullptr);
    // Copies the pixels; does not repaint (the caller updates the widget).
    void setImage(const vorn::CImage32& source);
    QSize sizeHint() const override;

    QImage image;
    int imageWidth = -1;
    int imageHeight = -1;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class WidgetResource : public QWidget {
    Q_OBJECT
public:
    // A path that does not load gives an empty image of 0 x 0.
    explicit WidgetResource(const QString& path, QWidget* parent = nullptr);
    QSize sizeHint() const override;

    QImage image;
    int imageWidth = 0;
    int imageHeight = 0;

protected:
    void paintEvent(QPaintEvent* event) override;
};
