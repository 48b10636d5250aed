#pragma once
// Speed lines: parallel tapered strokes across the picture (or the
// selection's bounding box) in the direction picked on a round dial.
#include "engine/image/image_view.h"
#include "ui/dialogs/dialog_effect_lines.h"

#include <QWidget>

class WidgetLineRyusenDir : public QWidget {
    Q_OBJECT
public:
    explicit WidgetLineRyusenDir(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void setDirectionFromEvent(const QMouseEvent& event);

    vorn::CImageView surface;
    bool pressed = false;
};

class DialogLineRyusen : public DialogEffectLines {
    Q_OBJECT
public:
    explicit DialogLineRyusen(QWidget* parent = nullptr);
    ~DialogLineRyusen() override;
    QSize sizeHint() const override;

    vorn::TEffectLinesFilter filterValue() override;
    // Radians from the dial's centre to the picked point (y down); 0 at the
    // centre itself.
    static double directionAngle();

    WidgetLineRyusenDir* directionWidget = nullptr;

    static EffectLineMemory kept;
    static double pickX;
    static double pickY;
    static DialogLineRyusen* current;

protected:
    void resetPicker() override;
};
