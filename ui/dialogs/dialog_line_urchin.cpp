/*
 * Builds a burst line filter from seven sliders and a centre taken from the active document. There
 * is no picker: initFromDocument() stores the centre, and filterValue() reuses it until the next
 * initialisation.
 */
#include "ui/dialogs/dialog_line_urchin.h"

#include "ui/kit/document_window.h"
#include "engine/document/manga_document.h"
#include "engine/support/interface_style.h"
#include "engine/view/editor.h"

EffectLineMemory DialogLineUrchin::kept;

namespace line_urchin {

// Rows 5 and 6 are read by index in filterValue(), so new rows must not shift them.
const std::vector<EffectLineRow>& rows()
{
    static const std::vector<EffectLineRow> table = {
        {1201, 1, 100, 50, " %"}, {1202, 0, 100, 20, " %"}, {1203, 1, 100, 5, " px"}, {1204, 3, 100, 30, " %"},
        {1205, 0, 100, 0, " %"},  {1206, 0, 100, 0, " %"},  {1207, 0, 100, 50, " %"},
    };
    return table;
}

} // namespace line_urchin

DialogLineUrchin::DialogLineUrchin(QWidget* parent) : DialogEffectLines(line_urchin::rows(), kept, 1200, parent)
{
    buildLayout(nullptr, 0, 1208, 1209);
}

QSize DialogLineUrchin::sizeHint() const
{
    return QSize(static_cast<int>(500 * vorn::UiScale()), 1);
}

void DialogLineUrchin::initFromDocument(bool reset)
{
    centreOfActiveDocument(centreX, centreY);
    DialogEffectLines::initFromDocument(reset);
}

vorn::TEffectLinesFilter DialogLineUrchin::filterValue()
{
    vorn::TEffectLinesFilter value = shapeValue(vorn::TEffectLinesFilter::Kind::Burst);
    // Both percentages become fractions from 0 to 1; the default 50 of row 6 gives 0.5.
    value.offsetJitter = sliderValue(5) / 100.0;
    value.bulgePosition = sliderValue(6) / 100.0;
    value.centreX = centreX;
    value.centreY = centreY;
    return value;
}
