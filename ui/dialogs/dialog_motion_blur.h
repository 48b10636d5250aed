#pragma once
// Motion blur: a direction picked on a round dial, a distance slider
// ("Intensity", 3 to 300 pixels), a thumbnail of the whole layer blurred
// with these values and, when "Preview" is checked, the blur on the canvas.
// The previews follow discrete events only (show, slider release, dial
// release, the check box). The distance is kept for the next opening, the
// direction is not.
#include "engine/image/image_view.h"
#include "ui/dialogs/dialog_stand_alone_filter.h"

#include <QImage>
#include <QWidget>

class QLabel;
class QSlider;

// The direction dial: a press or drag points from the centre.
class WidgetImageDir : public QWidget {
    Q_OBJECT
public:
    explicit WidgetImageDir(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    void drawPicture();

    // Radians: 0 right, positive clockwise on screen (y down), -pi..pi.
    double angle = 0.0;
    bool dragging = false;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void setAngleFromPoint(const QMouseEvent& event);

    vorn::CImageView picture;
    QImage shown;
    QSize hint{-1, -1};
};

// The whole current layer, fitted, on white, blurred with the dialog's values.
class WidgetMotionBlurPreview : public QWidget {
    Q_OBJECT
public:
    explicit WidgetMotionBlurPreview(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    void renderPreview();
    const QImage& shownPicture() const { return shown; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    vorn::CImageView picture;
    QImage shown;
};

class DialogMotionBlur : public DialogStandAloneFilter {
    Q_OBJECT
public:
    explicit DialogMotionBlur(QWidget* parent = nullptr);
    ~DialogMotionBlur() override;

    void repaintThumbnail();
    int distance() const;
    QSize sizeHint() const override;

    // Distances in document pixels shrink with the preview; at least 1.
    static double previewDistance(int distance, double scale);

    WidgetImageDir* direction = nullptr;
    WidgetMotionBlurPreview* thumbnail = nullptr;
    QSlider* distanceSlider = nullptr;
    QLabel* valueLabel = nullptr;

    // The dialog most recently made: the two widgets reach it through this.
    static DialogMotionBlur* current;
    static int lastDistance;
    static RememberedDialogPosition lastPosition;

public slots:
    void onSliderPx(int value);
    void onSliderRelease();

protected:
    void previewFilter(filter_dialog::PreviewTarget& target) override;
    vorn::TFilterValue filterValue() const override;

private:
    void updateValueLabel();
};
