// The gradient commands and kernels: ramp positions of the linear and circle
// shapes under each edge treatment, colour modes, masks, protected alpha,
// 1-bit layers, the table gradient, and the tile and row forms agreeing.
#include "edit_fixture.h"

#include "engine/blend/gradient.h"
#include "engine/brush/tool_settings.h"
#include "engine/edit/gradient_commands.h"
#include "engine/edit/gradient_kernels.h"
#include "engine/support/parallel.h"
#include "support/fake_progress_clock.h"

#include <functional>

namespace vorn::test {
namespace gradient_test {

class GradientFixture : public EditFixture {
public:
    void SetUp() override
    {
        EditFixture::SetUp();
        context.toolSettings = &settings;
        settings.SetForeColor(0xff000000u);
        settings.SetBackColor(0xffffffffu);
        settings.gradientType = kGradientForeToBack;
        settings.gradientEdge = 0;
        settings.gradientThird = 0;
        for (int i = 0; i < 6; ++i) {
            doc->GetLayer(i)->store32.Clear();
            doc->GetLayer(i)->store8.Clear();
            doc->GetLayer(i)->store1.Clear();
        }
        doc->SetActiveLayer(0);
    }
    // The grey level of a pixel of the 32-bit layer 0.
    int GreyAt(int x, int y) { return static_cast<int>(doc->GetLayer(0)->store32.GetPixel(x, y) & 255); }
    CToolSettings settings;
};

TEST_F(GradientFixture, LinearRampUnderEachEdgeTreatment)
{
    struct {
        int edge;
        int x;
        int t;
    } cases[] = {
        {0, 0, 0},   {0, 100, 100}, {0, 255, 255}, {0, 290, 255},
        {1, 256, 0}, {1, 290, 34},  {2, 256, 255}, {2, 290, 221},
    };
    for (const auto& c : cases) {
        SetUp();
        settings.gradientEdge = c.edge;
        DrawGradation(context, 0, 0, 256, 0, nullptr);
        // Black toward white by t: ((255 t + 1) + ((255 t + 1) >> 8)) >> 8.
        const int w = 255 * c.t + 1;
        EXPECT_EQ(GreyAt(c.x, 50), (w + (w >> 8)) >> 8) << c.edge << " x=" << c.x;
        EXPECT_EQ(doc->GetLayer(0)->store32.GetPixel(c.x, 50) >> 24, 255u);
    }
    // Left of the start: the fore colour.
    SetUp();
    DrawGradation(context, 100, 0, 200, 0, nullptr);
    EXPECT_EQ(doc->GetLayer(0)->store32.GetPixel(20, 20), 0xff000000u);
    EXPECT_EQ(Newest().name, "Gradation");
}

TEST_F(GradientFixture, CircleClampGrowsWithTheSquareOfTheDistance)
{
    doc->SetActiveLayer(1);
    settings.gradientThird = 1;
    DrawGradation(context, 150, 100, 250, 100, nullptr);
    // Ink of black fore (255) toward white back (0) by t.
    EXPECT_EQ(doc->GetLayer(1)->store8.GetPixel(200, 100), 255 - 63);
    SetUp();
    doc->SetActiveLayer(1);
    settings.gradientThird = 1;
    settings.gradientEdge = 1;
    DrawGradation(context, 150, 100, 250, 100, nullptr);
    EXPECT_EQ(doc->GetLayer(1)->store8.GetPixel(200, 100), 255 - 127);
}

TEST_F(GradientFixture, CoverageModesFollowTheMask)
{
    doc->SetActiveLayer(1);
    settings.gradientType = kGradientForeToClear;
    SelectRect(0, 0, 300, 100, 128);
    DrawGradation(context, 0, 0, 300, 0, nullptr);
    EXPECT_EQ(doc->GetLayer(1)->store8.GetPixel(0, 50), 128);
    EXPECT_EQ(doc->GetLayer(1)->store8.GetPixel(0, 150), 0);

    // 1-bit, clear toward fore: set bits stay, mask below 128 is untouched.
    SetUp();
    doc->SetActiveLayer(2);
    doc->GetLayer(2)->store1.FillRect(0, 0, 40, 200, 1);
    settings.gradientType = kGradientClearToFore;
    SelectRect(0, 0, 300, 100, 255);
    Mask().mask.FillRect(0, 100, 300, 100, 127);
    DrawGradation(context, 0, 0, 300, 0, nullptr);
    EXPECT_EQ(doc->GetLayer(2)->store1.GetPixel(5, 50), 1);
    EXPECT_EQ(doc->GetLayer(2)->store1.GetPixel(5, 150), 1);
    EXPECT_EQ(doc->GetLayer(2)->store1.GetPixel(290, 150), 0);
    // Near the end the ramp is almost full ink: nearly every bit is set.
    int set = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 280; x < 300; ++x)
            set += doc->GetLayer(2)->store1.GetPixel(x, y);
    EXPECT_GT(set, 1600);
}

TEST_F(GradientFixture, ProtectedAlphaMakesNoTilesWhereTheLayerIsEmpty)
{
    CMangaLayer& layer = *doc->GetLayer(0);
    layer.protectAlpha = 1;
    layer.store32.FillRect(10, 10, 20, 20, 0xff00ff00u);
    for (bool threads : {true, false}) {
        SetMultithreadingEnabled(threads);
        DrawGradation(context, 0, 0, 300, 0, nullptr);
        EXPECT_EQ(layer.store32.GetPixel(200, 150), 0u);
        EXPECT_EQ(layer.store32.FindTile(1, 1), nullptr);
        EXPECT_EQ(layer.store32.GetPixel(15, 15) >> 24, 255u);
        EXPECT_NE(layer.store32.GetPixel(15, 15), 0xff00ff00u);
    }
    SetMultithreadingEnabled(true);
}

TEST_F(GradientFixture, TileAndRowFormsGiveTheSamePixels)
{
    TiledImage8 mask;
    ASSERT_TRUE(mask.Resize(kDocW, kDocH));
    for (int y = 0; y < kDocH; ++y)
        for (int x = 0; x < kDocW; ++x)
            mask.SetPixel(x, y, static_cast<std::uint8_t>((x * 3 + y * 5) & 255));
    for (int shape : {0, 1})
        for (int edge : {0, 1, 2})
            for (int mode : {0, 1, 2}) {
                TGradientLine line;
                line.Set(30, 40, 170, 110, shape, edge);
                TGradientTarget where;
                where.mask = &mask;
                where.area = TRect(0, 0, kDocW, kDocH);
                where.offsetX = 0;
                TiledImage32 a, b;
                TiledImage8 c, d;
                ASSERT_TRUE(a.Resize(kDocW, kDocH) && b.Resize(kDocW, kDocH));
                ASSERT_TRUE(c.Resize(kDocW, kDocH) && d.Resize(kDocW, kDocH));
                ASSERT_TRUE(GradationTiles32(a, where, line, 0xff204060u, 0xffc08040u, mode, nullptr));
                ASSERT_TRUE(GradationRows32(b, where, line, 0xff204060u, 0xffc08040u, mode, nullptr));
                ASSERT_TRUE(GradationTiles8(c, where, line, 200, 30, mode, nullptr));
                ASSERT_TRUE(GradationRows8(d, where, line, 200, 30, mode, nullptr));
                for (int y = 0; y < kDocH; ++y)
                    for (int x = 0; x < kDocW; ++x) {
                        ASSERT_EQ(a.GetPixel(x, y), b.GetPixel(x, y)) << shape << edge << mode;
                        ASSERT_EQ(c.GetPixel(x, y), d.GetPixel(x, y)) << shape << edge << mode;
                    }
            }
}

TEST_F(GradientFixture, RefusalsAndStopsLeaveNoStep)
{
    DrawGradation(context, 50, 50, 50, 50, nullptr);
    EXPECT_EQ(history.count, 0);
    // Stopped row form: the layer and its backup as they were. Each report
    // takes the report throttle's window, so every report is passed on.
    const test::TFakeProgressClock clock;
    const TProgressCallback stop = [](TNumberVariant) {
        test::TFakeProgressClock::PassWindow();
        return 0;
    };
    SetMultithreadingEnabled(false);
    doc->GetLayer(0)->store32.FillRect(0, 0, 10, 10, 0xff123456u);
    const TDocState before = StateOf(*doc);
    test::TFakeProgressClock::PassWindow();
    DrawGradation(context, 0, 0, 300, 200, stop);
    SetMultithreadingEnabled(true);
    EXPECT_EQ(history.count, 0);
    EXPECT_EQ(StateOf(*doc), before);
    EXPECT_EQ(doc->Backup32().GetPixel(5, 5), 0xff123456u);
    // No table built: the table gradient draws nothing.
    history.Clear();
    DrawGradation2(context, 0, 0, 100, 0, nullptr);
    EXPECT_EQ(history.count, 0);
}

TEST_F(GradientFixture, TableGradientOnEveryDepth)
{
    TGradient gradient;
    gradient.AddColorStop(0xffff0000u, 1.0, 1, 0.0);
    gradient.AddColorStop(0xff0000ffu, 0.0, 1, 1.0);
    ASSERT_TRUE(gradient.BuildTable(settings.gradientTable, settings.ForeColor(), settings.BackColor()));
    settings.gradientOption = false;
    DrawGradation2(context, 0, 0, 300, 0, nullptr);
    EXPECT_EQ(Newest().name, "Gradation2");
    EXPECT_EQ(doc->GetLayer(0)->store32.GetPixel(0, 10), settings.gradientTable.entries[0]);
    EXPECT_EQ(doc->GetLayer(0)->store32.GetPixel(150, 10),
              settings.gradientTable.entries[GradationTableIndex(TGradientLine{0, 0, 300, 0, 0, 0}, 150, 10)]);

    // 8-bit: the colours' ink blended by their alpha; opaque red at the
    // start gives 255 minus its luminance.
    doc->SetActiveLayer(1);
    DrawGradation2(context, 0, 0, 300, 0, nullptr);
    EXPECT_EQ(doc->GetLayer(1)->store8.GetPixel(0, 10), 255 - 76);
    EXPECT_LT(doc->GetLayer(1)->store8.GetPixel(299, 10), 10);

    // 1-bit: a dark opaque start sets bits, the transparent end keeps them.
    doc->SetActiveLayer(2);
    doc->GetLayer(2)->store1.FillRect(290, 0, 10, 200, 1);
    DrawGradation2(context, 0, 0, 300, 0, nullptr);
    EXPECT_EQ(doc->GetLayer(2)->store1.GetPixel(299, 10), 1);

    // Smoothing changes only where neighbouring colours differ much.
    EXPECT_EQ(GradationTableSampleAA(TGradientLine{0, 0, 300, 0, 0, 0}, settings.gradientTable.entries, 150, 10),
              settings.gradientTable.entries[GradationTableIndex(TGradientLine{0, 0, 300, 0, 0, 0}, 150, 10)]);
}

}  // namespace gradient_test
} // namespace vorn::test
