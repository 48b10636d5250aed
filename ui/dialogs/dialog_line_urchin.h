#pragma once
// Burst lines: a ring of spindle-shaped strokes around the middle of the
// document (or of the selection's bounding box), pointed at both ends.
#include "ui/dialogs/dialog_effect_lines.h"

class DialogLineUrchin : public DialogEffectLines {
    Q_OBJECT
public:
    explicit DialogLineUrchin(QWidget* parent = nullptr);
    QSize sizeHint() const override;

    // Also places the centre: the middle of the document or the selection.
    void initFromDocument(bool reset) override;
    vorn::TEffectLinesFilter filterValue() override;

    double centreX = 0.0;
    double centreY = 0.0;

    static EffectLineMemory kept;
};
