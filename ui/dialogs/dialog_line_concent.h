#pragma once
// Concentration lines: wedges pointing from beyond the picture toward a
// centre picked in a small square that stands for the document (or, with a
// selection, for its bounding box).
#include "ui/dialogs/dialog_effect_lines.h"
#include "ui/dialogs/widget_effect_line_pick.h"

class WidgetLineConcentCenter : public WidgetEffectLinePick {
    Q_OBJECT
public:
    explicit WidgetLineConcentCenter(QWidget* parent = nullptr);

protected:
    void drawPick(vorn::CImageView& surface) override;
};

class DialogLineConcent : public DialogEffectLines {
    Q_OBJECT
public:
    explicit DialogLineConcent(QWidget* parent = nullptr);
    ~DialogLineConcent() override;
    QSize sizeHint() const override;

    void initFromDocument(bool reset) override;
    // The sliders' lines around the centre the picked point places in the
    // document or the selection's bounding box (kept in centreX, centreY).
    vorn::TEffectLinesFilter filterValue() override;

    WidgetLineConcentCenter* centreWidget = nullptr;
    double centreX = 0.0;
    double centreY = 0.0;

    static EffectLineMemory kept;
    // The picked point as fractions of the centre widget.
    static double pickX;
    static double pickY;
    static DialogLineConcent* current;

protected:
    QString valueText(int row, int value) const override;
    void resetPicker() override;
};
