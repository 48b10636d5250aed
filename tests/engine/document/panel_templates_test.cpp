/*
 * Adds the two ready-made panel layouts to a layer and checks the frame rectangles they produce. A
 * guide in centimetres and a resolution go in, and material items in pixels come out, centred on
 * the page. Layout A has four panels in a column and layout B five, with two columns on a single
 * page and four on a spread. A hidden guide or one of another size adds nothing.
 */
#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/support/comic_guide.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>

namespace vorn {
namespace panel_templates_test {

// The sizes matter: the layouts accept an inner frame of 18 by 27 and add nothing for a height of
// 25.7. A spread differs only in its flag and spine width.
TComicGuide StandardGuide(bool spread)
{
    TComicGuide g;
    g.visible = true;
    g.enabled = true;
    g.spread = spread;
    g.innerWidth = 18.0;
    g.innerHeight = 27.0;
    g.outerWidth = 22.0;
    g.outerHeight = 31.0;
    g.nuritashi = 0.3;
    g.spineWidth = spread ? 0.5 : 0.0;
    return g;
}

TEST(PanelTemplates_LayoutA, SinglePageAtA4Size600DpiPlacesEightFramesAtTheWorkedPositions)
{
    CMangaDocument doc(nullptr, nullptr);
    ASSERT_TRUE(doc.Create(4961, 7016, kLayer32bpp));
    CMangaLayer& layer = *doc.ActiveLayer();
    layer.AddPanelTemplateA(StandardGuide(false), 7, 600);

    ASSERT_EQ(layer.materials.Count(), 8);
    // Each panel goes in front, so the first one made (left column, top
    // row) is last in the list.
    const TMaterialState& first = layer.materials.Get(7)->state;
    // The inner frame is 18 cm, or 4252 pixels, wide, so the margin is (4961 - 4252) / 2, rounded
    // to 355. Likewise 27 cm is 6378 pixels and leaves 319 above.
    EXPECT_EQ(first.x0, 355);
    EXPECT_EQ(first.y0, 319);
    EXPECT_EQ(first.x1, 355 + 2008);
    EXPECT_EQ(first.y1, 319 + 1488);
    const TMaterialState& last = layer.materials.Get(0)->state;
    EXPECT_EQ(last.x0, 2598);
    // Rows repeat every 1630 pixels and are 1488 high, so the fourth ends at 6697, which is also
    // 319 + 6378, the bottom of the inner frame.
    EXPECT_EQ(last.y0, 319 + 3 * 1630);
    EXPECT_EQ(last.y1, 319 + 3 * 1630 + 1488);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(layer.materials.Get(i)->type, kMaterialFrameRect);
        EXPECT_EQ(layer.materials.Get(i)->state.fw, 7);
        EXPECT_EQ(layer.materials.Get(i)->state.color, 0xff000000u);
    }
    // Rendered: the top edge of the first panel is drawn in the overlay.
    EXPECT_EQ(layer.materials.overlay.GetPixel(355 + 1000, 319 + 2) >> 24, 0xffu);
    // Far below the 7 pixel edge the panel is empty, so the frame is not filled.
    EXPECT_EQ(layer.materials.overlay.GetPixel(355 + 1000, 319 + 700), 0u);
}

TEST(PanelTemplates_Layouts, SpreadsFillFourColumnsSymmetricallyInsideTheLayer)
{
    struct Case {
        bool b;
        int perColumn;
    };
    for (const Case c : {Case{false, 4}, Case{true, 5}}) {
        SCOPED_TRACE(c.b ? "B" : "A");
        CMangaDocument doc(nullptr, nullptr);
        ASSERT_TRUE(doc.Create(5300, 3750, kLayer32bpp));
        CMangaLayer& layer = *doc.ActiveLayer();
        if (c.b)
            layer.AddPanelTemplateB(StandardGuide(true), 10, 300);
        else
            layer.AddPanelTemplateA(StandardGuide(true), 10, 300);
        ASSERT_EQ(layer.materials.Count(), 4 * c.perColumn);

        // Exact values are compared, so the panels of a column must share the very same left edge
        // or the set grows beyond four.
        std::set<double> lefts;
        double bottom = 0.0;
        for (int i = 0; i < layer.materials.Count(); ++i) {
            const TMaterialState& s = layer.materials.Get(i)->state;
            lefts.insert(s.x0);
            EXPECT_GE(s.x0, 0.0);
            EXPECT_LE(s.x1, 5300.0);
            EXPECT_GT(s.y1, s.y0);
            bottom = std::max(bottom, s.y1);
        }
        ASSERT_EQ(lefts.size(), 4u);
        const double colW = 1004.0; // 8.5 cm at 300 dpi
        // Mirror images about the page centre, to rounding.
        EXPECT_LE(std::abs(*lefts.begin() + (*lefts.rbegin() + colW) - 5300.0), 1.0);
        // The panels end 27 cm below the top of the inner frame.
        EXPECT_LE(std::abs(bottom - (std::lround((3750 - 27 * 300 / 2.54) * 0.5) + 27 * 300 / 2.54)), 2.0);
    }
}

TEST(PanelTemplates_Layouts, OtherGuidesGetNoPanels)
{
    TComicGuide hidden = StandardGuide(false);
    hidden.visible = false;
    TComicGuide shorter = StandardGuide(false);
    shorter.innerHeight = 25.7;
    TComicGuide nearly = StandardGuide(false);
    nearly.innerWidth = 18.04; // still 180 mm
    for (const auto& [guide, count] :
         {std::pair{hidden, 0}, std::pair{shorter, 0}, std::pair{nearly, 8}}) {
        CMangaDocument doc(nullptr, nullptr);
        ASSERT_TRUE(doc.Create(4961, 7016, kLayer32bpp));
        doc.ActiveLayer()->AddPanelTemplateA(guide, 5, 600);
        EXPECT_EQ(doc.ActiveLayer()->materials.Count(), count);
        doc.ActiveLayer()->AddPanelTemplateB(guide, 5, 600);
        // The second layout adds to the first on the same layer: 8 panels and then 10 more make
        // 18, while a refused guide stays at 0.
        EXPECT_EQ(doc.ActiveLayer()->materials.Count(), count * 18 / 8);
    }
}

}  // namespace panel_templates_test
} // namespace vorn
