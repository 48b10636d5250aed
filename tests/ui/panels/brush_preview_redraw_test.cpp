// The brush preview panel's sample stroke drawn with one allocation refused
// in turn: the panel shows either the whole stroke or a plain white picture,
// never a part of it nor the earlier brush's, and a picture not drawn is
// drawn again shortly after, once the memory is back.
#include "ui/panels/widget_brush_preview.h"

#include "support/failing_allocations.h"
#include "support/multithreading_switch.h"

#include <QTest>

#include <gtest/gtest.h>

namespace brush_preview_redraw_test {

using vorn::test::CountAllocations;
using vorn::test::RefusalPoints;
using vorn::test::RunRefusingOnly;

bool Plain(const vorn::CImage32& a, vorn::TBpp32 colour)
{
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (a.GetPixel(x, y) != colour)
                return false;
    return true;
}

TEST(BrushPreviewRedraw, AStrokeMemoryRanOutForShowsNotDrawnAndIsDrawnAgain)
{
    const vorn::test::TMultithreading serial(false);
    WidgetBrushPreview preview;
    ASSERT_TRUE(preview.strokeImage.Resize(120, 60));
    (void)preview.renderBrushTip();
    const vorn::CImage32 whole(preview.strokeImage);
    ASSERT_FALSE(Plain(whole, 0xffffffffu));
    ASSERT_FALSE(preview.redraw.pending);
    const int used = CountAllocations([&] { (void)preview.renderBrushTip(); });
    ASSERT_GT(used, 0);

    int notDrawn = 0;
    for (const int at : RefusalPoints(used, 12)) {
        // The picture of the brush chosen before.
        preview.strokeImage.Fill(0xff204060u);
        const vorn::test::TRefusedRun run = RunRefusingOnly(at, [&] { (void)preview.renderBrushTip(); });
        EXPECT_FALSE(run.threw) << "allocation " << at;
        if (preview.strokeImage.Equals(whole)) {
            EXPECT_FALSE(preview.redraw.pending) << "allocation " << at;
            continue;
        }
        ++notDrawn;
        EXPECT_TRUE(Plain(preview.strokeImage, 0xffffffffu))
            << "allocation " << at << " of " << used << " refused: a part of the stroke or the earlier picture shown";
        EXPECT_TRUE(preview.redraw.pending) << "allocation " << at;
        EXPECT_TRUE(QTest::qWaitFor([&] { return !preview.redraw.pending; }, 5000)) << "allocation " << at;
        EXPECT_TRUE(preview.strokeImage.Equals(whole)) << "allocation " << at << ": not drawn again";
    }
    EXPECT_GT(notDrawn, 0);
}

} // namespace brush_preview_redraw_test
