/*
 * Turns a pointer position into a step and paints the steps as a row of cells. A press inside the
 * bar starts a drag; the press and the moves after it go through SetFromPixel, which uses the same
 * CellWidth as Draw, so pointer and painted cells agree.
 */
#include "ui/kit/trackbar_step_model.h"

#include "engine/support/interface_style.h"

#include <algorithm>
#include <cmath>

namespace vorn {

void CTrackbarStepModel::SetRange(int min, int max, int v)
{
    minimum = min;
    maximum = max;
    value = v;
}

void CTrackbarStepModel::SetValue(double v)
{
    value = std::max(minimum, std::min(v, maximum));
}

int CTrackbarStepModel::StepCount() const
{
    return std::max(1, static_cast<int>(maximum - minimum + 1));
}

int CTrackbarStepModel::CellWidth() const
{
    return std::max(1, width / StepCount());
}

void CTrackbarStepModel::SetFromPixel(int x)
{
    // With a range of 1 to 5 and a width of 100, a cell is 20 wide: offset 45 gives 1 + 2.25,
    // truncated to 3. Offset 100 gives 6, which the clamp brings back to 5.
    const int p = std::min(x - rect.x, rect.width);
    const double v = std::trunc(minimum + static_cast<double>(p) / CellWidth());
    value = std::max(minimum, std::min(v, maximum));
    Draw();
}

void CTrackbarStepModel::OnPointerPress(int x, int y)
{
    if (!enabled || !rect.Contains(x, y))
        return;
    dragging = true;
    SetFromPixel(x);
}

void CTrackbarStepModel::OnPointerMove(int x, int)
{
    if (enabled && dragging)
        SetFromPixel(x);
}

void CTrackbarStepModel::OnPointerRelease(int, int)
{
    dragging = false;
}

void CTrackbarStepModel::SetRect(int x, int y, int w, int h)
{
    rect = TRect(x, y, w, h);
    (void)Resize(std::max(1, w), std::max(1, h));
}

void CTrackbarStepModel::Draw()
{
    if (!enabled) {
        Fill(0xffc0c0c0u);
        return;
    }
    Fill(0xff808080u);
    const int cell = CellWidth();
    for (int k = static_cast<int>(minimum); k <= maximum; ++k) {
        const TBpp32 colour = value >= k ? 0xffa3d3f5u : 0xffffffffu;
        // The one-pixel inset lets the grey fill show as the gap between cells.
        FillRectBlend(static_cast<int>((k - minimum) * cell) + 1, 1, cell - 2, height - 2, colour, 255);
    }
}

void CTrackbarStepModel::Paint(QPainter* painter)
{
    Draw();
    DrawAt(painter, rect.x, rect.y);
}

} // namespace vorn
