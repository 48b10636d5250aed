// File > Rasterize through the real main window: each output depth gives a
// new untitled window with one layer of that depth holding the drawing; the
// source document, its resolution and guide are kept; Cancel makes nothing;
// the area choice is open only with a shown comic guide and no selection.
#include "canvas_window_fixture.h"

#include "engine/document/selection.h"
#include "ui/dialogs/dialog_raster.h"

#include <QCheckBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace rasterize_command_test {

using canvas_window_fixture::CanvasWindowTest;

class RasterizeTest : public CanvasWindowTest {
protected:
    // A 40 x 30 colour document at 300 dpi with an opaque black square at
    // 5..14 and nothing elsewhere.
    WidgetChild* drawnSource()
    {
        WidgetChild* child = addCanvas(40, 30, 300, L"source");
        vorn::CMangaLayer& layer = *child->document()->ActiveLayer();
        for (int y = 5; y < 15; ++y)
            for (int x = 5; x < 15; ++x)
                layer.store32.SetPixel(x, y, 0xff000000u);
        return child;
    }

    void activate(WidgetChild* child)
    {
        auto* area = window->findChild<QMdiArea*>();
        for (QMdiSubWindow* sub : area->subWindowList())
            if (sub->widget() == child)
                area->setActiveSubWindow(sub);
        QCoreApplication::processEvents();
    }

    // Runs File > Rasterize with the output position and returns the window
    // in front afterwards; `seen` records the dialog's state on opening.
    struct Opened {
        int output = -1;
        bool force = true;
        bool exclude = true;
        bool areaEnabled = true;
    };
    WidgetChild* rasterize(int output, bool accept, Opened* seen = nullptr)
    {
        test::answerNextModal<DialogRaster>([output, accept, seen](DialogRaster* d) {
            if (seen)
                *seen = {d->output->currentIndex(), d->forceBlackOrWhite->isChecked(), d->excludeText->isChecked(),
                         d->area->isEnabled() && d->areaLabel->isEnabled()};
            d->output->setCurrentIndex(output);
            if (accept)
                d->accept();
            else
                d->reject();
        });
        window->ui->action_FileRasterize->trigger();
        return dynamic_cast<WidgetChild*>(window->currentChild());
    }
};

TEST_F(RasterizeTest, EachDepthGivesOneLayerOfItHoldingTheDrawing)
{
    WidgetChild* source = drawnSource();
    source->document()->comicGuide.visible = false;
    const struct {
        int output;
        std::uint32_t kind;
    } kCases[] = {{0, vorn::kLayer32bpp}, {1, vorn::kLayer8bpp}, {2, vorn::kLayer1bpp}};
    for (const auto& c : kCases) {
        activate(source);
        ASSERT_EQ(window->currentChild(), source);
        Opened seen;
        WidgetChild* made = rasterize(c.output, true, &seen);
        EXPECT_EQ(seen.output, 0);
        EXPECT_FALSE(seen.force);
        EXPECT_FALSE(seen.exclude);
        EXPECT_FALSE(seen.areaEnabled); // no guide shown
        ASSERT_NE(made, nullptr);
        ASSERT_NE(made, source) << c.output;
        const vorn::CMangaDocument& doc = *made->document();
        EXPECT_EQ(doc.width, 40);
        EXPECT_EQ(doc.height, 30);
        EXPECT_EQ(doc.dpi, 300);
        EXPECT_FALSE(doc.comicGuide.visible);
        ASSERT_EQ(doc.layers.Count(), 1);
        const vorn::CMangaLayer& layer = *doc.layers.Get(0);
        EXPECT_EQ(layer.kind, c.kind) << c.output;
        // The square is there and the rest is not, whatever the depth.
        auto value = [&layer](int x, int y) -> std::uint32_t {
            switch (layer.kind) {
            case vorn::kLayer32bpp:
                return layer.store32.GetPixel(x, y) >> 24;
            case vorn::kLayer8bpp:
                return layer.store8.GetPixel(x, y);
            default:
                return layer.store1.GetPixel(x, y);
            }
        };
        EXPECT_NE(value(8, 8), value(30, 20)) << c.output;
        EXPECT_EQ(value(5, 5), value(14, 14)) << c.output;
        EXPECT_EQ(value(0, 0), value(39, 29)) << c.output;
    }
    // The source keeps its one colour layer and its drawing.
    EXPECT_EQ(source->document()->layers.Count(), 1);
    EXPECT_EQ(source->document()->ActiveLayer()->store32.GetPixel(8, 8), 0xff000000u);
}

TEST_F(RasterizeTest, CancelMakesNothingAndTheAreaOpensOnlyWithAShownGuide)
{
    WidgetChild* source = drawnSource();
    source->document()->comicGuide.visible = true;
    Opened seen;
    EXPECT_EQ(rasterize(2, false, &seen), source);
    EXPECT_TRUE(seen.areaEnabled);
    EXPECT_EQ(source->document()->layers.Count(), 1);
}

TEST_F(RasterizeTest, ASelectionClosesTheAreaAndCropsToItsBox)
{
    WidgetChild* source = drawnSource();
    source->document()->comicGuide.visible = true;
    vorn::CMangaSelection* selection = source->document()->CurrentSelectionMask();
    ASSERT_NE(selection, nullptr);
    for (int y = 4; y < 10; ++y)
        for (int x = 2; x < 12; ++x)
            selection->mask.SetPixel(x, y, 255);
    Opened seen;
    WidgetChild* made = rasterize(0, true, &seen);
    EXPECT_FALSE(seen.areaEnabled);
    ASSERT_NE(made, source);
    EXPECT_EQ(made->document()->width, 10);
    EXPECT_EQ(made->document()->height, 6);
}

TEST_F(RasterizeTest, WithAShownGuideTheAreaChoosesFinishLineBleedOrTrimMarks)
{
    // 254 dpi: one centimetre is 100 pixels. A 2 x 1 cm page with 0.3 cm of
    // bleed on a 300 x 300 canvas, one marked pixel at (50, 100).
    auto* source = new WidgetChild(window.get());
    ASSERT_TRUE(source->newDocument(300, 300, 254, 2));
    window->addDocumentWindow(source, L"page");
    constexpr vorn::TBpp32 kMark = 0xff0000ffu;
    source->document()->ActiveLayer()->store32.SetPixel(50, 100, kMark);
    vorn::TComicGuide& guide = source->document()->comicGuide;
    guide.enabled = true;
    guide.visible = true;
    guide.outerWidth = 2.0;
    guide.outerHeight = 1.0;
    guide.nuritashi = 0.3;
    const struct {
        int area;
        int width;
        int height;
        QPoint mark; // where the marked pixel lands
    } kCases[] = {
        {0, 200, 100, {0, 0}},     // the finish line, cut out of the middle
        {1, 300, 300, {50, 100}},  // the bleed: the page is drawn at it, the whole canvas
        {2, 700, 700, {250, 300}}, // the trim marks: the canvas with 2 cm round it
    };
    for (const auto& c : kCases) {
        activate(source);
        test::answerNextModal<DialogRaster>([&c](DialogRaster* d) {
            EXPECT_TRUE(d->area->isEnabled());
            d->area->setCurrentIndex(c.area);
            d->accept();
        });
        window->ui->action_FileRasterize->trigger();
        auto* made = dynamic_cast<WidgetChild*>(window->currentChild());
        ASSERT_NE(made, source) << c.area;
        const vorn::CMangaDocument& result = *made->document();
        EXPECT_EQ(result.width, c.width) << c.area;
        EXPECT_EQ(result.height, c.height) << c.area;
        const vorn::CMangaLayer& layer = *result.ActiveLayer();
        EXPECT_EQ(layer.store32.GetPixel(c.mark.x(), c.mark.y()), kMark) << c.area;
        // The new page keeps the resolution and a hidden copy of the guide.
        EXPECT_EQ(result.GetResolution(), 254);
        EXPECT_TRUE(result.comicGuide.enabled);
        EXPECT_FALSE(result.comicGuide.visible);
        EXPECT_DOUBLE_EQ(result.comicGuide.outerWidth, 2.0);
        EXPECT_DOUBLE_EQ(result.comicGuide.nuritashi, 0.3);
        if (c.area == 2) {
            // The crop marks are drawn in the margin round the canvas.
            int marked = 0;
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < 200; ++x)
                    marked += (layer.store32.GetPixel(x, y) >> 24) != 0 ? 1 : 0;
            EXPECT_GT(marked, 0);
        }
    }
    EXPECT_TRUE(source->document()->comicGuide.visible) << "the source keeps its guide shown";
}

} // namespace rasterize_command_test
