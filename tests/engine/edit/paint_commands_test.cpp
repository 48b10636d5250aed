// Coverage painting, fill and clear, and the shape commands: the pixels they
// change, weighted by a feathered selection; a selection held only in tile
// fill values behaving as the same selection in tiles; layer offsets; erase,
// opacity and the depth rules.
#include "edit_fixture.h"

#include "engine/brush/tool_settings.h"
#include "engine/edit/coverage_paint.h"
#include "engine/edit/fill_clear_commands.h"
#include "engine/edit/gradient_commands.h"
#include "engine/edit/shape_commands.h"
#include "engine/view/canvas_view.h"
#include "engine/view/view_transform.h"

#include <cmath>
#include <functional>

namespace vorn::test {
namespace paint_commands_test {

class PaintFixture : public EditFixture {
public:
    void SetUp() override
    {
        EditFixture::SetUp();
        context.toolSettings = &settings;
    }
    // A soft-edged disc of selection around (150, 100); its values are the
    // weights every command must follow.
    void Feather()
    {
        SelectSoftDisc(9);
    }
    CToolSettings settings;
};

// 8-bit layer 1 (value 200 in 50..230 x 20..120): every command through the
// feathered selection moves each pixel toward its target by the mask value
// (painting) or lowers it by the mask value (clearing, erasing), and leaves
// unselected pixels alone.
TEST_F(PaintFixture, FeatheredSelectionWeighsEveryCommand)
{
    struct {
        const char* what;
        std::function<void(PaintFixture&)> run;
        int target;
    } cases[] = {
        {"fill", [](PaintFixture& f) { FillSelection(f.context, 0xff000000u); }, 255},
        {"clear", [](PaintFixture& f) { ClearLayers(f.context); }, 0},
        {"shape", [](PaintFixture& f) { ShapeRect(f.context, 0, 0, 300, 200, 300, 200, 0xff000000u, 255); }, 255},
        {"erasing shape", [](PaintFixture& f) { ShapeEllipse(f.context, 0, -50, 300, 300, 300, 300, 0, 255); }, 0},
        // Fore and back black: a ramp of one ink, so only the mask varies.
        {"gradient",
         [](PaintFixture& f) {
             f.settings.gradientType = 0;
             f.settings.SetForeColor(0xff000000u);
             f.settings.SetBackColor(0xff000000u);
             DrawGradation(f.context, 0, 0, 300, 0, nullptr);
         },
         255},
    };
    for (const auto& c : cases) {
        SetUp();
        doc->SetActiveLayer(1);
        Feather();
        const TiledImage8& store = doc->GetLayer(1)->store8;
        std::vector<int> before;
        for (int y = 0; y < kDocH; ++y)
            for (int x = 0; x < kDocW; ++x)
                before.push_back(store.GetPixel(x, y));
        c.run(*this);
        ASSERT_EQ(history.count, 1) << c.what;
        int weighted = 0;
        for (int y = 0; y < kDocH; ++y)
            for (int x = 0; x < kDocW; ++x) {
                const int m = Mask().mask.GetPixel(x, y);
                const int old = before[static_cast<std::size_t>(y * kDocW + x)];
                const int want = c.target == 0 ? std::max(0, old - m) : (c.target * m + old * (255 - m)) / 255;
                ASSERT_NEAR(store.GetPixel(x, y), want, 1) << c.what << " at " << x << "," << y << " m=" << m;
                weighted += m > 0 && m < 255 && old != c.target && want != c.target;
            }
        EXPECT_GT(weighted, 100) << c.what;
    }
}

// Tiles (128..256) x (0..128) selected: as an allocated tile, and compacted
// into a fill value. Both must give the same document.
TEST_F(PaintFixture, SelectionHeldInFillsBehavesAsTheSameSelectionInTiles)
{
    struct {
        const char* what;
        int layer;
        std::function<void(PaintFixture&)> run;
    } cases[] = {
        {"fill 32bpp", 0, [](PaintFixture& f) { FillSelection(f.context, 0xff00ff00u); }},
        {"fill 1bpp", 2, [](PaintFixture& f) { FillSelection(f.context, 0xff000000u); }},
        {"clear 8bpp", 1, [](PaintFixture& f) { ClearLayers(f.context); }},
        {"shape", 0, [](PaintFixture& f) { ShapeRect(f.context, 0, 0, 300, 200, 300, 200, 0xff0000ffu, 255); }},
        {"gradient", 0, [](PaintFixture& f) { DrawGradation(f.context, 0, 0, 300, 0, nullptr); }},
    };
    for (const auto& c : cases) {
        TDocState results[2];
        for (int held = 0; held < 2; ++held) {
            SetUp();
            doc->SetActiveLayer(c.layer);
            TiledImage8& mask = Mask().mask;
            mask.Clear();
            if (held == 0)
                ASSERT_TRUE(mask.FillRect(128, 0, 128, 128, 255));
            else
                mask.SetTileFill(1, 0, 255);
            ASSERT_EQ(mask.FindTile(1, 0) != nullptr, held == 0);
            const TDocState before = StateOf(*doc);
            c.run(*this);
            results[held] = StateOf(*doc);
            EXPECT_NE(results[held], before) << c.what;
            // Outside the selected tile nothing changed.
            const CMangaLayer& l = *doc->GetLayer(c.layer);
            EXPECT_EQ(l.store32.GetPixel(60, 60), c.layer == 0 ? 0xff336699u : 0u) << c.what;
            EXPECT_EQ(l.store8.GetPixel(100, 60), c.layer == 1 ? 200 : 0) << c.what;
        }
        EXPECT_EQ(results[0], results[1]) << c.what;
    }
}

TEST_F(PaintFixture, FillWithoutSelectionUsesFillValues)
{
    doc->SetActiveLayer(0);
    EXPECT_EQ(FillSelection(context, 0x80ff0000u), 0x221);
    EXPECT_FALSE(doc->GetLayer(0)->store32.HasTiles());
    EXPECT_EQ(doc->GetLayer(0)->store32.GetPixel(299, 199), 0x80ff0000u);

    // Protect alpha keeps alpha; an opaque colour replaces the channels.
    SetUp();
    doc->SetActiveLayer(4);
    doc->GetLayer(4)->protectAlpha = 1;
    FillSelection(context, 0xff00ff00u);
    EXPECT_EQ(doc->GetLayer(4)->store32.GetPixel(50, 50), 0x8000ff00u);

    // 8-bit: 255 minus the luminance; 1-bit: bits set whatever the colour.
    SetUp();
    doc->SetActiveLayer(1);
    FillSelection(context, 0xffffffffu);
    EXPECT_EQ(doc->GetLayer(1)->store8.GetPixel(0, 0), 0);
    FillSelection(context, 0xff000000u);
    EXPECT_EQ(doc->GetLayer(1)->store8.GetPixel(0, 0), 255);
    doc->SetActiveLayer(2);
    FillSelection(context, 0xffffffffu);
    EXPECT_EQ(doc->GetLayer(2)->store1.GetPixel(299, 199), 1);
}

TEST_F(PaintFixture, ClearByPartialSelectionAndAcrossLayers)
{
    doc->SetActiveLayer(0);
    SelectRect(100, 50, 10, 10, 128);
    ClearLayers(context);
    const TBpp32 p = doc->GetLayer(0)->store32.GetPixel(105, 55);
    EXPECT_NEAR(static_cast<int>(p >> 24), 127, 1);
    EXPECT_EQ(doc->GetLayer(0)->store32.GetPixel(95, 55), 0xff336699u);

    // 1-bit: a mask of 128 reaches the threshold, 127 does not.
    doc->SetActiveLayer(2);
    Mask().mask.Clear();
    Mask().mask.SetPixel(10, 10, 128);
    Mask().mask.SetPixel(11, 10, 127);
    ClearLayers(context);
    EXPECT_EQ(doc->GetLayer(2)->store1.GetPixel(10, 10), 0);
    EXPECT_EQ(doc->GetLayer(2)->store1.GetPixel(11, 10), 1);

    // Several layers in the panel: each cleared, one step.
    SetUp();
    SelectLayers({0, 1});
    SelectRect(60, 30, 20, 20);
    history.Clear();
    ClearLayers(context);
    EXPECT_EQ(history.count, 1);
    EXPECT_EQ(doc->GetLayer(0)->store32.GetPixel(65, 35), 0u);
    EXPECT_EQ(doc->GetLayer(1)->store8.GetPixel(65, 35), 0);
    EXPECT_EQ(doc->GetLayer(4)->store32.GetPixel(65, 45), 0x80ff0000u);
}

TEST_F(PaintFixture, CoveragePaintingFollowsDepthRulesAndOffsets)
{
    TiledImage8 coverage;
    ASSERT_TRUE(coverage.Resize(kDocW, kDocH));
    // Empty coverage: nothing recorded, nothing drawn.
    doc->SetActiveLayer(0);
    EXPECT_TRUE(PaintCoverageInto32(0xff000000u, coverage, *doc, history, "x").IsNull());
    EXPECT_EQ(history.count, 0);

    // A selection away from the coverage's tiles records nothing.
    coverage.FillRect(10, 10, 20, 20, 255);
    SelectRect(200, 150, 20, 20);
    EXPECT_TRUE(PaintCoverageInto32(0xff000000u, coverage, *doc, history, "x").IsNull());
    EXPECT_EQ(history.count, 0);
    EXPECT_EQ(doc->GetLayer(0)->store32.GetPixel(15, 15), 0xff336699u);
    Mask().mask.Clear();

    // The offset moves the painted pixels and the recorded rectangle.
    doc->GetLayer(0)->ofsx = -37;
    doc->GetLayer(0)->ofsy = 5;
    const TRect r = PaintCoverageInto32(0xff00ff00u, coverage, *doc, history, "x");
    EXPECT_EQ(r.x, 37);
    EXPECT_EQ(r.y, -5);
    EXPECT_EQ(doc->GetLayer(0)->store32.GetPixel(15 + 37, 15 - 5), 0xff00ff00u);
    EXPECT_EQ(doc->GetLayer(0)->store32.GetPixel(15, 15), 0xff336699u);

    // Colour 0 erases, also on a layer that protects alpha.
    doc->SetActiveLayer(4);
    doc->GetLayer(4)->protectAlpha = 1;
    coverage.Clear();
    coverage.FillRect(40, 50, 10, 10, 255);
    PaintCoverageInto32(0, coverage, *doc, history, "x");
    EXPECT_EQ(doc->GetLayer(4)->store32.GetPixel(45, 55) >> 24, 0u);

    // 8-bit: the plain channel average; red paints 170.
    doc->SetActiveLayer(1);
    coverage.Clear();
    coverage.FillRect(0, 150, 10, 10, 255);
    PaintCoverageInto8(0xffff0000u, coverage, *doc, history, "x");
    EXPECT_EQ(doc->GetLayer(1)->store8.GetPixel(5, 155), 170);

    // 1-bit: coverage 128 sets a bit, 127 does not.
    doc->SetActiveLayer(2);
    doc->GetLayer(2)->store1.Clear();
    coverage.Clear();
    coverage.SetPixel(10, 10, 128);
    coverage.SetPixel(11, 10, 127);
    PaintCoverageInto1(0xff000000u, coverage, *doc, history, "x");
    EXPECT_EQ(doc->GetLayer(2)->store1.GetPixel(10, 10), 1);
    EXPECT_EQ(doc->GetLayer(2)->store1.GetPixel(11, 10), 0);

    // Halftone dots: half coverage sets some bits and leaves others.
    doc->GetLayer(2)->store1.Clear();
    coverage.Clear();
    coverage.FillRect(0, 0, 100, 100, 128);
    PaintCoverageInto1Halftone(0xff000000u, coverage, 60, 600, *doc, history, "x");
    int set = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            set += doc->GetLayer(2)->store1.GetPixel(x, y);
    EXPECT_GT(set, 2000);
    EXPECT_LT(set, 8000);
}

int CountOf(const TiledImage32& s, TBpp32 v)
{
    int n = 0;
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
            n += s.GetPixel(x, y) == v;
    return n;
}

TEST_F(PaintFixture, ShapesByToolSettings)
{
    doc->SetActiveLayer(4);
    TiledImage32& store = doc->GetLayer(4)->store32;
    store.Clear();
    // An unrotated rectangle keeps hard edges with anti-aliasing on.
    settings.fillAA = true;
    ShapeRect(context, 10.5, 10.5, 20.2, 10.7, 20.2, 10.7, 0xff0000ffu, 255);
    EXPECT_EQ(CountOf(store, 0xff0000ffu), 200);

    // Rotated, the same drag is anti-aliased.
    CMangaView view;
    view.SetDocument(doc.get());
    view.transform->angle = 0.5;
    context.view = &view;
    store.Clear();
    ShapeRect(context, 100, 50, 60, 40, 60, 40, 0xff0000ffu, 255);
    int partial = 0;
    for (int y = 0; y < kDocH; ++y)
        for (int x = 0; x < kDocW; ++x) {
            const TBpp32 a = store.GetPixel(x, y) >> 24;
            partial += a > 0 && a < 255;
        }
    EXPECT_GT(partial, 20);
    context.view = nullptr;

    // A frame of width 10 inside a 100 x 100 square: a band, the middle free.
    store.Clear();
    settings.fillAA = false;
    settings.fillFrameWidth = 10;
    TPointList square;
    square.Push(50, 50);
    square.Push(150, 50);
    square.Push(150, 150);
    square.Push(50, 150);
    ShapeFrame(context, square, 0xff000000u, 255);
    EXPECT_EQ(CountOf(store, 0xff000000u), 100 * 100 - 80 * 80);
    EXPECT_EQ(store.GetPixel(100, 100), 0u);

    // A line of two points: a band of the width with square ends.
    store.Clear();
    TPointList line;
    line.Push(20, 180);
    line.Push(220, 180);
    ShapeLine(context, line, 0xff000000u, 255);
    EXPECT_EQ(CountOf(store, 0xff000000u), 200 * 10);

    // Opacity 128 paints at half strength; the transparent colour erases.
    store.Clear();
    ShapeEllipse(context, 0, 0, 100, 100, 100, 100, 0xff000000u, 128);
    EXPECT_EQ(store.GetPixel(50, 50), 0x80000000u);
    ShapeEllipse(context, 0, 0, 100, 100, 100, 100, 0, 255);
    EXPECT_EQ(store.GetPixel(50, 50) >> 24, 0u);
}

}  // namespace paint_commands_test
} // namespace vorn::test
