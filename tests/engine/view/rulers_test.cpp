// The view's two rulers: millimetre ticks along the document's axes from
// the view position of its origin, the pointer's mark, the mirrored and
// blank forms, and how renders and pointer moves keep them on the display.
#include "engine/document/manga_document.h"
#include "engine/document/engine_settings.h"
#include "engine/image/image_view.h"
#include "engine/view/canvas_view.h"
#include "engine/view/snap_overlay.h"
#include "engine/view/view_commands.h"
#include "engine/view/view_transform.h"
#include "tests/engine/view/editor_fixture.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

namespace vorn::test {
namespace rulers_test {

constexpr TBpp32 kBlack = 0xff000000u;
constexpr TBpp32 kWhite = 0xffffffffu;

// At 254 dpi a centimetre is 100 document pixels: at zoom 1 a millimetre
// tick every 10 view pixels. The 200 x 200 document sits at (100, 50) of
// the 400 x 300 view.
class RulersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        settings.showGrid = false;
        settings.showRulers = true;
        (void)doc.Reset(200, 200);
        doc.dpi = 254;
        CMangaLayer* layer = doc.layers.AppendNew();
        layer->document = &doc;
        (void)layer->Resize(200, 200);
        layer->kind = kLayer32bpp;
        doc.SetActiveLayer(0);
        view.SetDocument(&doc);
        view.Resize(400, 300);
    }

    // The view x of document x = 0.
    int OriginX() const
    {
        double x = 0.0, y = 0.0;
        view.DocToView(0.0, 0.0, x, y);
        return static_cast<int>(std::floor(x));
    }
    int OriginY() const
    {
        double x = 0.0, y = 0.0;
        view.DocToView(0.0, 0.0, x, y);
        return static_cast<int>(std::floor(y));
    }
    // The length of the ink run ending on the base line at column x of the
    // top ruler (0: no tick there).
    int TickAt(int x, TBpp32 ink) const
    {
        const CImage32& top = *view.snapOverlay->horizontalRuler;
        int length = 0;
        for (int y = 17; y >= 0 && top.ConstGetPixel(x, y) == ink; --y)
            ++length;
        return length;
    }
    int TickDown(int y) const
    {
        const CImage32& left = *view.snapOverlay->verticalRuler;
        int length = 0;
        for (int x = 17; x >= 0 && left.ConstGetPixel(x, y) == kBlack; --x)
            ++length;
        return length;
    }

    CEngineSettings settings;
    CMangaDocument doc{nullptr, &settings};
    CMangaView view;
};

TEST_F(RulersTest, TicksGrowAtHalfAndWholeCentimetres)
{
    view.commands->SetCursorPos(-50, -50);
    view.snapOverlay->DrawRulers();
    const CImage32& top = *view.snapOverlay->horizontalRuler;
    ASSERT_EQ(top.width, 400);
    ASSERT_EQ(top.height, kRulerThickness);
    const int x0 = OriginX();
    ASSERT_EQ(x0, 100);
    for (int x = 0; x < top.width; ++x) {
        EXPECT_EQ(top.ConstGetPixel(x, 19), kBlack) << x;
        EXPECT_EQ(top.ConstGetPixel(x, 18), kBlack) << x;
    }
    struct TTick {
        int mm;
        int length; // ink above the two base rows
    };
    // Lengths 5, 10 and 15 end on row 19: 4, 9 and 14 pixels above the base.
    for (const TTick t : {TTick{1, 4}, TTick{4, 4}, TTick{5, 9}, TTick{10, 14}, TTick{15, 9}, TTick{-1, 4},
                          TTick{-5, 9}, TTick{-10, 14}}) {
        SCOPED_TRACE(t.mm);
        const int x = x0 + 10 * t.mm;
        ASSERT_TRUE(x >= 0 && x < top.width);
        EXPECT_EQ(TickAt(x, kBlack), t.length);
        EXPECT_EQ(TickAt(x + 5, kBlack), 0) << "nothing between millimetres";
    }
    // The origin is a label tick of the thousand-millimetre step: doubled.
    EXPECT_EQ(TickAt(x0, kBlack), 14);
    EXPECT_EQ(TickAt(x0 + 1, kBlack), 14);
    EXPECT_EQ(TickAt(x0 + 11, kBlack), 0);

    const CImage32& left = *view.snapOverlay->verticalRuler;
    ASSERT_EQ(left.width, kRulerThickness);
    ASSERT_EQ(left.height, 300);
    const int y0 = OriginY();
    EXPECT_EQ(TickDown(y0 + 10), 4);
    EXPECT_EQ(TickDown(y0 + 50), 9);
    EXPECT_EQ(TickDown(y0 + 100), 14);
    EXPECT_EQ(TickDown(y0 + 105), 0);
}

TEST_F(RulersTest, SmallScalesKeepOnlyWholeCentimetres)
{
    // 0.25 x 100 = 25 screen pixels per centimetre, below 50.
    view.transform->SetZoom(0.25);
    view.snapOverlay->DrawRulers();
    const int x0 = OriginX();
    EXPECT_EQ(TickAt(x0 + 25, kBlack), 14);
    EXPECT_EQ(TickAt(x0 + 50, kBlack), 14);
    EXPECT_EQ(TickAt(static_cast<int>(std::floor(x0 + 12.5)), kBlack), 0) << "half centimetre hidden";
    EXPECT_EQ(TickAt(x0 + 5, kBlack), 0);
}

TEST_F(RulersTest, MirroredViewInvertsTheTopRulerAndRunsItLeftward)
{
    view.transform->mirrorX = -1.0;
    view.commands->SetCursorPos(200, 150);
    view.snapOverlay->DrawRulers();
    const CImage32& top = *view.snapOverlay->horizontalRuler;
    const int x0 = OriginX();
    EXPECT_EQ(top.ConstGetPixel(x0 - 3, 2), kBlack) << "black ground";
    EXPECT_EQ(top.ConstGetPixel(x0 - 3, 19), kWhite) << "white base line";
    EXPECT_EQ(TickAt(x0 - 50, kWhite), 9) << "positive millimetres go left";
    EXPECT_EQ(TickAt(x0 - 100, kWhite), 14);
    // The pointer mark is white too; the left ruler keeps its colours.
    EXPECT_NE(top.ConstGetPixel(200, 2), kBlack);
    EXPECT_EQ(view.snapOverlay->verticalRuler->ConstGetPixel(2, 2), kWhite);
}

TEST_F(RulersTest, TicksOffLeaveBlankRulersAndThePointerMarkIsRed)
{
    view.commands->SetCursorPos(77, 123);
    view.snapOverlay->DrawRulers();
    const TBpp32 mark = view.snapOverlay->horizontalRuler->ConstGetPixel(77, 3);
    EXPECT_EQ(mark >> 16 & 0xff, 0xffu);
    EXPECT_LT(mark >> 8 & 0xff, 0xc0u) << "half-strength red over white";
    EXPECT_EQ(view.snapOverlay->verticalRuler->ConstGetPixel(3, 123), mark);

    settings.rulerTicksOff = 1;
    view.snapOverlay->DrawRulers();
    for (const CImage32* ruler : {view.snapOverlay->horizontalRuler.get(), view.snapOverlay->verticalRuler.get()})
        for (int y = 0; y < ruler->height; ++y)
            for (int x = 0; x < ruler->width; ++x)
                ASSERT_EQ(ruler->ConstGetPixel(x, y), kWhite) << x << "," << y;
}

TEST_F(RulersTest, RendersShowTheRulersOnlyWhileTheyAreOn)
{
    view.commands->SetCursorPos(-50, -50);
    // The document's top rows lie under the top ruler.
    view.transform->SetScroll(0, -45);
    ASSERT_EQ(OriginY(), 5);
    view.Redraw();
    const CImage32& display = *view.displayImage;
    const CImage32& top = *view.snapOverlay->horizontalRuler;
    // The corner square: white, outlined at half strength.
    EXPECT_EQ(display.ConstGetPixel(5, 5), kWhite);
    EXPECT_NE(display.ConstGetPixel(0, 5), kWhite);
    EXPECT_NE(display.ConstGetPixel(0, 5), kBlack);
    for (int x = 20; x < 400; x += 7)
        for (int y = 0; y < kRulerThickness; ++y)
            ASSERT_EQ(display.ConstGetPixel(x, y), top.ConstGetPixel(x, y)) << x << "," << y;

    // A partial render under the top ruler leaves it on the display.
    doc.GetLayer(0)->store32.FillRect(0, 0, 200, 200, 0xff20a040u);
    TRedrawOptions options = MakeRedrawOptions(false, false, false, true, true, true);
    view.RedrawRect(0, 0, 200, 200, options);
    for (int x = 20; x < 400; x += 7)
        for (int y = 0; y < kRulerThickness; ++y)
            ASSERT_EQ(display.ConstGetPixel(x, y), top.ConstGetPixel(x, y)) << x << "," << y;
    EXPECT_EQ(display.ConstGetPixel(200, 150), 0xff20a040u);

    settings.showRulers = false;
    view.Redraw();
    EXPECT_EQ(display.ConstGetPixel(200, 10), 0xff20a040u);
    EXPECT_EQ(display.ConstGetPixel(5, 5), kViewSurroundColour);
}

TEST_F(RulersTest, PaintRulersDrawsBesideTheCorner)
{
    QImage canvas(400, 300, QImage::Format_RGB32);
    canvas.fill(Qt::green);
    {
        QPainter painter(&canvas);
        view.PaintRulers(&painter);
    }
    EXPECT_EQ(canvas.pixel(5, 5), QColor(Qt::green).rgb()) << "the corner is left alone";
    EXPECT_EQ(canvas.pixel(300, 19), view.snapOverlay->horizontalRuler->ConstGetPixel(300, 19));
    EXPECT_EQ(canvas.pixel(19, 200), view.snapOverlay->verticalRuler->ConstGetPixel(19, 200));
    EXPECT_EQ(canvas.pixel(300, 100), QColor(Qt::green).rgb());

    settings.showRulers = false;
    canvas.fill(Qt::green);
    {
        QPainter painter(&canvas);
        view.PaintRulers(&painter);
    }
    EXPECT_EQ(canvas.pixel(300, 19), QColor(Qt::green).rgb());
}

class RulerPointerTest : public EditorTest {};

TEST_F(RulerPointerTest, APointerMoveMovesTheMarksAndQueuesOnlyTheStrips)
{
    GetEngineContext()->settings->showRulers = true;
    GetCurrentTool()->SelectHand();
    View().Redraw();
    View().patches.Clear();
    Mouse(QEvent::MouseMove, 90, 70);
    const CImage32& display = *View().displayImage;
    EXPECT_EQ(display.ConstGetPixel(90, 3) >> 16 & 0xff, 0xffu);
    EXPECT_NE(display.ConstGetPixel(90, 3), kWhite);
    EXPECT_NE(display.ConstGetPixel(3, 70), kWhite);
    EXPECT_EQ(View().patches.Bounds(), TRect(0, 0, kEditorDocW, kEditorDocH));
    EXPECT_EQ(View().patches.Count(), 2);
    Mouse(QEvent::MouseMove, 100, 70);
    EXPECT_EQ(display.ConstGetPixel(90, 3), kWhite) << "the old mark is gone";
    GetEngineContext()->settings->showRulers = false;
}

} // namespace rulers_test
} // namespace vorn::test
