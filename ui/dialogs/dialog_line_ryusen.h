#pragma once
// Speed lines: parallel tapered strokes across the picture (or the
// selection's bounding box) in the direction picked on a round dial.
#include "ui/dialogs/dialog_effect_lines.h"
#include "ui/dialogs/widget_effect_line_pick.h"

class WidgetLineRyusenDir : public WidgetEffectLinePick {
    Q_OBJECT
public:
    explicit WidgetLineRyusenDir(QWidget* parent = nullptr);

protected:
    void drawPick(vorn::CImageView& surface) override;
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
