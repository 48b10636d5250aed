// The view's overlays (brush cursor, brush size preview, a large selection
// outline) are drawn over the clean copy, a picture of the display image's
// size beside it. A resize that ran out of memory for the clean copy leaves
// it of another size; then each overlay must show the display image (with
// the overlay or plainly without it), never the lost clean copy, and must be
// drawn again once memory is back. Restoring the display from such a clean
// copy keeps the display's picture.
#include "engine/document/engine_settings.h"
#include "engine/document/manga_document.h"
#include "engine/support/overlay_queue.h"
#include "engine/view/canvas_view.h"
#include "engine/view/view_commands.h"
#include "tests/engine/view/view_fixture.h"

#include "support/failing_allocations.h"
#include "support/memory_cap.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace vorn {
namespace clean_copy_refusal_test {

// Large enough that the clean copy's pixels need memory the cap below
// withholds, while the overlays' own small allocations still fit.
constexpr int kViewW = 1600;
constexpr int kViewH = 1200;
constexpr TBpp32 kGround = 0xff336699u;
constexpr rlim_t kAllowance = rlim_t{2} << 20;

struct TScene {
    TScene()
    {
        test::BuildViewDocument(doc);
        view = std::make_unique<CMangaView>();
        view->SetDocument(&doc);
    }
    CEngineSettings settings;
    CMangaDocument doc{nullptr, &settings};
    std::unique_ptr<CMangaView> view;
};

// A patch names a picture of the display's size.
bool PatchesShowWholePictures(const CMangaView& view)
{
    for (int i = 0; i < view.patches.Count(); ++i) {
        const CImage32* image = view.patches.Get(i).image;
        if (image == nullptr || image->width != kViewW || image->height != kViewH)
            return false;
    }
    return view.patches.Count() > 0;
}

// Some pixel of a patch differs from the display's ground: the overlay is
// in what is shown.
bool PatchesShowAnOverlay(const CMangaView& view)
{
    for (int i = 0; i < view.patches.Count(); ++i) {
        const TPaintPatch& p = view.patches.Get(i);
        if (p.image == view.displayImage.get())
            continue;
        for (int y = p.y; y < p.y + p.height; ++y)
            for (int x = p.x; x < p.x + p.width; ++x)
                if (p.image->ConstGetPixel(x, y) != kGround)
                    return true;
    }
    return false;
}

struct TOverlayCase {
    const char* name;
    // Draws the overlay; the view is kViewW x kViewH.
    std::function<void(CMangaView&)> draw;
    // What is shown is right: the overlay drawn, or (when `drawn` may be
    // false) the display image plainly without it.
    std::function<bool(const CMangaView&, bool mayBeLeftOut)> shownRight;
};

std::vector<TOverlayCase> OverlayCases()
{
    const auto wholeWithOverlay = [](const CMangaView& view, bool mayBeLeftOut) {
        return PatchesShowWholePictures(view) && (mayBeLeftOut || PatchesShowAnOverlay(view));
    };
    return {
        {"brush cursor",
         [](CMangaView& view) {
             view.SetBrushCursorSize(21);
             view.commands->cursorX = 300;
             view.commands->cursorY = 200;
             view.DrawBrushCursor(255, false, 0, 0);
         },
         wholeWithOverlay},
        {"brush size preview", [](CMangaView& view) { view.DrawBrushSizePreview(40.0); }, wholeWithOverlay},
        {"large selection outline",
         [](CMangaView& view) {
             CMangaSelection* selection = view.document->CurrentSelectionMask();
             ASSERT_NE(selection, nullptr);
             selection->outline.width = test::kViewDocW;
             selection->outline.height = test::kViewDocH;
             selection->outline.edges.assign(CViewCommands::kDirectOutlineEdges, TSelectionEdge{10, 10, true});
             view.CenterOn(10.0, 10.0);
             GetOverlayQueue().Clear();
             ASSERT_TRUE(view.commands->DrawSelectionOutline(nullptr, 0, 0, 0, false));
         },
         [](const CMangaView& view, bool) {
             // Drawn into the clean copy, which the canvas then paints, or
             // handed to the canvas as points.
             if (view.commands->outlineDrawnDirect)
                 return view.cleanCopy->width == kViewW && view.cleanCopy->height == kViewH;
             return !GetOverlayQueue().points.empty();
         }},
    };
}

// Fresh views whose resize had one allocation refused and that were left
// with their new size and a whole display image but a clean copy of another
// size; the count of such views.
template <class TEach>
int ForEachLostCleanCopy(TEach&& each)
{
    int used = 0;
    {
        TScene scene;
        used = test::CountAllocations([&] { scene.view->Resize(kViewW, kViewH); });
    }
    int lost = 0;
    for (int at = 0; at <= used; ++at) {
        TScene scene;
        CMangaView& view = *scene.view;
        (void)test::RunRefusingOnly(at, [&] { view.Resize(kViewW, kViewH); });
        if (view.viewWidth != kViewW || view.viewHeight != kViewH || view.displayImage->width != kViewW
            || view.displayImage->height != kViewH
            || (view.cleanCopy->width == kViewW && view.cleanCopy->height == kViewH))
            continue;
        ++lost;
        view.displayImage->Fill(kGround);
        view.patches.Clear();
        SCOPED_TRACE(testing::Message() << "resize refused at " << at);
        each(view);
    }
    return lost;
}

TEST(CleanCopy_Refusal, OverlaysShowTheDisplayAndAreDrawnOnceMemoryIsBack)
{
    for (const TOverlayCase& c : OverlayCases()) {
        SCOPED_TRACE(c.name);
        const int lost = ForEachLostCleanCopy([&](CMangaView& view) {
            {
                // The clean copy cannot be made again while memory is short.
                const ::test::TOneThreadScope oneThread;
                const ::test::TMemoryCap cap(RLIMIT_DATA, kAllowance);
                if (cap.active()) {
                    c.draw(view);
                    EXPECT_TRUE(c.shownRight(view, true)) << "drawn while memory is short";
                }
            }
            view.patches.Clear();
            c.draw(view);
            EXPECT_TRUE(c.shownRight(view, false)) << "drawn again with memory back";
        });
        EXPECT_GT(lost, 0) << "no refusal left the clean copy lost";
    }
}

TEST(CleanCopy_Refusal, RestoringFromALostCleanCopyKeepsTheDisplay)
{
    const int lost = ForEachLostCleanCopy([](CMangaView& view) {
        view.displayImage->SetPixel(17, 23, 0xffff0000u);
        EXPECT_FALSE(view.RestoreFromCleanCopy());
        ASSERT_EQ(view.displayImage->width, kViewW);
        ASSERT_EQ(view.displayImage->height, kViewH);
        EXPECT_EQ(view.displayImage->ConstGetPixel(17, 23), 0xffff0000u);
        EXPECT_EQ(view.displayImage->ConstGetPixel(kViewW - 1, kViewH - 1), kGround);
        EXPECT_TRUE(PatchesShowWholePictures(view));
    });
    EXPECT_GT(lost, 0);
}

} // namespace clean_copy_refusal_test
} // namespace vorn
