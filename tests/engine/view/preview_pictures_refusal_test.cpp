// Pictures the view keeps across a step that may run out of memory: the
// navigator's preview images across a scaled render, and the material bar's
// icons when one is replaced. Each step runs with its allocations refused
// from every point on; the picture after it is the right one or the one
// before, never the 1 x 1 a failed copy leaves.
#include "engine/document/engine_settings.h"
#include "engine/document/manga_document.h"
#include "engine/view/canvas_view.h"
#include "engine/view/document_render.h"
#include "engine/view/snap_overlay.h"
#include "tests/engine/view/view_fixture.h"

#include "support/failing_allocations.h"

#include <gtest/gtest.h>

namespace vorn {
namespace preview_pictures_refusal_test {

void Paint(CImage32& image, int w, int h, TBpp32 seed)
{
    ASSERT_TRUE(image.Resize(w, h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.SetPixel(x, y, seed ^ static_cast<TBpp32>(x * 131 + y * 7919));
}

TEST(PreviewPictures_Refusal, AScaledRenderGivesTheNavigatorItsPreviewBack)
{
    CEngineSettings settings;
    CMangaDocument doc{nullptr, &settings};
    test::BuildViewDocument(doc);
    doc.SetVectorPreviewSize(90, 60);
    CImage32 scratch;
    Paint(scratch, doc.previewScratch->width, doc.previewScratch->height, 0xff102030u);
    CImage32 image;
    Paint(image, doc.previewImage->width, doc.previewImage->height, 0xff405060u);
    const double scale = doc.previewScale;
    const auto render = [&] {
        CImage32 target(70, 50);
        RenderDocumentScaled(doc, target);
    };
    const auto putBack = [&] {
        ASSERT_TRUE(doc.previewScratch->Assign(scratch));
        ASSERT_TRUE(doc.previewImage->Assign(image));
        doc.previewScale = scale;
    };
    putBack();
    const int used = test::CountAllocations(render);
    for (const int at : test::RefusalPoints(used, 60)) {
        putBack();
        const test::TRefusedRun run = test::RunRefusingFrom(at, render);
        SCOPED_TRACE(testing::Message() << "refused from " << at << (run.threw ? ", threw" : ""));
        EXPECT_TRUE(doc.previewScratch->Equals(scratch));
        EXPECT_TRUE(doc.previewImage->Equals(image));
        EXPECT_EQ(doc.previewScale, scale);
    }
}

TEST(PreviewPictures_Refusal, AReplacedIconIsTheNewOneOrTheOldOne)
{
    CEngineSettings settings;
    CMangaDocument doc{nullptr, &settings};
    test::BuildViewDocument(doc);
    CMangaView view;
    view.SetDocument(&doc);
    CSnapOverlay& overlay = *view.snapOverlay;
    CImage32 before;
    Paint(before, 24, 24, 0xff00a0ffu);
    CImage32 after;
    Paint(after, 32, 28, 0xffa01000u);
    constexpr int kSlot = 2;
    const int used = test::CountAllocations([&] { (void)overlay.SetGuideImage(kSlot, after); });
    for (const int at : test::RefusalPoints(used, 20)) {
        ASSERT_TRUE(overlay.SetGuideImage(kSlot, before));
        bool set = false;
        (void)test::RunRefusingFrom(at, [&] { set = overlay.SetGuideImage(kSlot, after); });
        SCOPED_TRACE(testing::Message() << "refused from " << at);
        EXPECT_TRUE(overlay.buttonIcons[kSlot].Equals(set ? after : before));
    }
}

} // namespace preview_pictures_refusal_test
} // namespace vorn
