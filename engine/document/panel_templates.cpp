// The two four-panel page layouts offered for new comic pages. Each panel is
// a rectangular frame item inserted at the front of the layer's material
// list, so the last panel made ends up first in drawing order.
#include "engine/document/manga_layer.h"
#include "engine/support/comic_guide.h"
#include "engine/support/units.h"

#include <cmath>
#include <vector>

namespace vorn {

namespace {

int RoundAwayToInt(double v)
{
    return static_cast<int>(std::lround(v));
}

// Both layouts are drawn for the 18 x 27 cm safe area alone, compared in
// whole millimetres.
bool GuideTakesPanels(const TComicGuide& guide)
{
    return guide.visible && RoundAwayToInt(guide.innerWidth * 10.0) == 180 && RoundAwayToInt(guide.innerHeight * 10.0) == 270;
}

// Left edges of the 8.5 cm columns: two per page, 1 cm apart.
std::vector<int> ColumnLefts(const TComicGuide& guide, int layerWidth, int colW, int dpi)
{
    const double w = layerWidth;
    if (!guide.spread) {
        const double m = (w - CmToPixelF(guide.innerWidth, dpi)) * 0.5;
        return {RoundAwayToInt(m), RoundAwayToInt(w - m - colW)};
    }
    const double m = (w - CmToPixelF(guide.innerWidth + guide.outerWidth + guide.spineWidth, dpi)) * 0.5;
    const double gap = CmToPixelF(1.0, dpi);
    return {RoundAwayToInt(m), RoundAwayToInt(gap + colW + m), RoundAwayToInt(w - m - 2.0 * colW - gap), RoundAwayToInt(w - m - colW)};
}

void InsertPanel(CMangaMaterialList& materials, int x0, int y0, int x1, int y1, int fw)
{
    TMaterialState state;
    state.x0 = x0;
    state.y0 = y0;
    state.x1 = x1;
    state.y1 = y1;
    state.color = 0xff000000u;
    state.fw = fw;
    materials.InsertFrame(0, state, true, false);
}

} // namespace

void CMangaLayer::AddPanelTemplateA(const TComicGuide& guide, int fw, int dpi)
{
    if (!GuideTakesPanels(guide))
        return;
    const int colW = RoundAwayToInt(CmToPixelF(8.5, dpi));
    const int top = RoundAwayToInt((GetHeight() - CmToPixelF(guide.innerHeight, dpi)) * 0.5);
    const int rowH = RoundAwayToInt(CmToPixelF(6.3, dpi));
    const int step = RoundAwayToInt(CmToPixelF(6.9, dpi));
    for (int x : ColumnLefts(guide, GetWidth(), colW, dpi)) {
        for (int k = 0; k < 4; ++k) {
            const int y0 = top + k * step;
            InsertPanel(materials, x, y0, x + colW, y0 + rowH, fw);
        }
    }
    materials.Render();
}

void CMangaLayer::AddPanelTemplateB(const TComicGuide& guide, int fw, int dpi)
{
    if (!GuideTakesPanels(guide))
        return;
    const int colW = RoundAwayToInt(CmToPixelF(8.5, dpi));
    const int top = RoundAwayToInt((GetHeight() - CmToPixelF(guide.innerHeight, dpi)) * 0.5);
    const int stripH = RoundAwayToInt(CmToPixelF(1.8, dpi));
    const int rowH = RoundAwayToInt(CmToPixelF(5.8, dpi));
    const int step = RoundAwayToInt(CmToPixelF(6.3, dpi));
    const int first = RoundAwayToInt(CmToPixelF(2.3, dpi));
    for (int x : ColumnLefts(guide, GetWidth(), colW, dpi)) {
        InsertPanel(materials, x, top, x + colW, top + stripH, fw);
        for (int k = 0; k < 4; ++k) {
            const int y0 = top + first + k * step;
            InsertPanel(materials, x, y0, x + colW, y0 + rowH, fw);
        }
    }
    materials.Render();
}

} // namespace vorn
