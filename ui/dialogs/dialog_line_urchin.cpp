#include "ui/dialogs/dialog_line_urchin.h"

#include "ui/kit/document_window.h"
#include "engine/document/manga_document.h"
#include "engine/support/interface_style.h"
#include "engine/view/editor.h"

EffectLineMemory DialogLineUrchin::kept;

namespace line_urchin {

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

void DialogLineUrchin::fillParams(vorn::CUrchinLines& lines)
{
    lines.length = sliderValue(0) / 100.0;
    lines.lengthJitter = sliderValue(1) / 100.0;
    lines.width = sliderValue(2);
    lines.density = sliderValue(3) / 100.0;
    lines.spacingJitter = sliderValue(4) / 100.0;
    lines.offsetJitter = sliderValue(5) / 100.0;
    lines.bulgePosition = sliderValue(6) / 100.0;
    reseed();
}

void DialogLineUrchin::drawLines(const EffectLineSetup& setup, const EffectLineTarget& target, vorn::TRect& bounds,
                                 double scale)
{
    vorn::CUrchinLines lines;
    setup.applyTo(lines);
    fillParams(lines);
    if (target.image32)
        lines.Draw32(target.image32, bounds, scale, centreX, centreY, target.colour);
    else if (target.image8)
        lines.Draw8(target.image8, bounds, scale, centreX, centreY, target.value);
    else if (target.image1)
        lines.Draw1(target.image1, bounds, scale, centreX, centreY, target.value);
}
