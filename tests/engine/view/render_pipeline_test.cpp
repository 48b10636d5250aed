// The view's render against the document compositor: byte for byte at zoom
// 1, the reduced levels below, the parallel bands against one serial
// compose, and partial renders against full ones.
#include "engine/document/onion_skin.h"
#include "engine/document/engine_settings.h"
#include "engine/document/manga_document.h"
#include "engine/support/parallel.h"
#include "engine/view/canvas_view.h"
#include "engine/view/display_compositor.h"
#include "engine/view/view_transform.h"
#include "tests/engine/view/view_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vorn {
namespace render_pipeline_test {

using test::BuildViewDocument;
using test::CompositeOnChecker;
using test::kViewDocH;
using test::kViewDocW;

// Renders a small layered document through a 400 x 300 view and compares the display image pixel
// by pixel with a picture obtained another way. That picture comes from the document's own
// composite, from a second view with the same transform, or from a copy of the display taken
// earlier. A typical test sets the transform, redraws, then compares; the view's patch list, which
// records what each render reported, is cleared first wherever it is counted or measured. The
// multithreading and busy switches are set outside the fixture's objects, so the tests that change
// them put them back.
constexpr double kDeg = kTwoPi / 360.0;

// Compares image b's rectangle at (bx, by) with image a from (ax, ay);
// reports the first few differences.
void ExpectSameRegion(const CImage32& a, int ax, int ay, const CImage32& b, int bx, int by, int w, int h,
                      const char* what)
{
    // Both loops stop at the fifth difference, so a wholly wrong picture gives five messages, not
    // one for each pixel. The failures are non-fatal and the caller runs on. Coordinates are
    // printed before std::hex takes effect, in decimal and in image a's terms.
    int bad = 0;
    for (int y = 0; y < h && bad < 5; ++y) {
        for (int x = 0; x < w && bad < 5; ++x) {
            const TBpp32 want = a.ConstGetPixel(ax + x, ay + y);
            const TBpp32 got = b.ConstGetPixel(bx + x, by + y);
            if (want != got) {
                ++bad;
                ADD_FAILURE() << what << " at (" << ax + x << ", " << ay + y << "): " << std::hex << got
                              << " instead of " << want;
            }
        }
    }
}

// Checks each pixel that lies outside the rectangle against one colour, with the same limit of
// five reports. An empty rectangle excludes nothing, so the whole image is checked.
void ExpectUniformOutside(const CImage32& image, const TRect& inside, TBpp32 colour)
{
    int bad = 0;
    for (int y = 0; y < image.height && bad < 5; ++y) {
        for (int x = 0; x < image.width && bad < 5; ++x) {
            if (inside.Contains(x, y))
                continue;
            if (image.ConstGetPixel(x, y) != colour) {
                ++bad;
                ADD_FAILURE() << "surround at (" << x << ", " << y << "): " << std::hex << image.ConstGetPixel(x, y);
            }
        }
    }
}

// The 400 x 300 view shows what a fresh view of the same transform renders.
void ExpectShowsAFreshRender(CMangaDocument& doc, const CMangaView& view, const char* what)
{
    // A view that has rendered nothing before holds no pixels from earlier renders, so anything
    // stale on the tested display shows up as a difference.
    CMangaView fresh;
    fresh.SetDocument(&doc);
    fresh.Resize(400, 300);
    fresh.transform->CopyFrom(*view.transform);
    fresh.Redraw();
    ExpectSameRegion(*fresh.displayImage, 0, 0, *view.displayImage, 0, 0, 400, 300, what);
}

class RenderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // These compare the view with the document alone: the grid and the
        // rulers, drawn over the picture when shown, stay hidden (as the
        // main window starts).
        settings.showGrid = false;
        settings.showRulers = false;
        BuildViewDocument(doc);
        view.SetDocument(&doc);
        view.Resize(400, 300);
    }
    // Declared before the document, which is built with its address, and so destroyed after both
    // the document and the view.
    CEngineSettings settings;
    CMangaDocument doc{nullptr, &settings};
    CMangaView view;
};

TEST_F(RenderTest, ZoomOneEqualsTheDocumentCompositorOnTheChecker)
{
    const CImage32 expected = CompositeOnChecker(doc, settings);
    for (bool threads : {true, false}) {
        SetMultithreadingEnabled(threads);
        // Cleared in each pass so that the count of one below belongs to this render alone.
        view.patches.Clear();
        view.Redraw();
        // A 320 x 224 document centred in a 400 x 300 view.
        ExpectSameRegion(expected, 0, 0, *view.displayImage, 40, 38, kViewDocW, kViewDocH, "zoom 1");
        ExpectUniformOutside(*view.displayImage, TRect(40, 38, kViewDocW, kViewDocH), kViewSurroundColour);
        ASSERT_EQ(view.patches.Count(), 1);
        EXPECT_EQ(view.patches.Bounds(), TRect(0, 0, 400, 300));
        // The patch points at the display image itself, not at a copy of it.
        EXPECT_EQ(view.patches.FirstImage(), view.displayImage.get());
    }
    SetMultithreadingEnabled(true);
}

TEST_F(RenderTest, ScrolledAndMirroredByHalfTurnStillEqualsTheCompositor)
{
    const CImage32 expected = CompositeOnChecker(doc, settings);
    view.transform->SetScroll(-30, 12);
    view.Redraw();
    // The centred corner (40, 38) moves by the scroll: 40 - 30 = 10 and 38 + 12 = 50.
    ExpectSameRegion(expected, 0, 0, *view.displayImage, 10, 50, kViewDocW, kViewDocH, "scrolled");

    // A half turn mirrored is a vertical flip: no resampling at all.
    view.transform->SetScroll(0, 0);
    view.transform->SetAngle(kTwoPi / 2);
    view.transform->mirrorX = -1.0;
    view.Redraw();
    for (int y = 0; y < kViewDocH; y += 7) {
        for (int x = 0; x < kViewDocW; x += 5) {
            double vx = 0, vy = 0;
            // Pixel centres are mapped, not corners. Under the flip the top edge of row 0 lands at
            // view y 262, just past the picture, while its centre lands at 261.5, inside row 261
            // where the pixel is shown.
            view.DocToView(x + 0.5, y + 0.5, vx, vy);
            const int px = static_cast<int>(std::floor(vx));
            const int py = static_cast<int>(std::floor(vy));
            ASSERT_EQ(view.displayImage->ConstGetPixel(px, py), expected.ConstGetPixel(x, y))
                << x << "," << y;
        }
    }
}

TEST_F(RenderTest, ReducedZoomsShowTheReducedLevel)
{
    struct TCase {
        double zoom;
        int level;
    };
    for (const TCase c : {TCase{0.5, 1}, TCase{0.25, 2}, TCase{0.125, 3}}) {
        SCOPED_TRACE(c.zoom);
        // The expected picture is a separate document made from the reduced level and composited
        // at its own full size, so zoom 1 / 2^level has to match it without further resampling.
        CMangaDocument levelDoc{nullptr, &settings};
        test::BuildLevelDocument(levelDoc, doc, c.level);
        const CImage32 expected = CompositeOnChecker(levelDoc, settings);
        view.transform->SetZoom(c.zoom);
        view.Redraw();
        // Centres the level in the view: one of 160 x 112 starts at 200 - 80 = 120 and 150 - 56 =
        // 94.
        const int left = 200 - levelDoc.width / 2;
        const int top = 150 - levelDoc.height / 2;
        ExpectSameRegion(expected, 0, 0, *view.displayImage, left, top, levelDoc.width, levelDoc.height, "level");
        ExpectUniformOutside(*view.displayImage, TRect(left, top, levelDoc.width, levelDoc.height),
                             kViewSurroundColour);
    }
}

TEST_F(RenderTest, ZoomTwoEnlargesEveryDocumentPixel)
{
    const CImage32 expected = CompositeOnChecker(doc, settings);
    view.transform->SetZoom(2.0);
    view.transform->SetScroll(100, 50);
    view.Redraw();
    for (int vy = 0; vy < 300; ++vy) {
        for (int vx = 0; vx < 400; ++vx) {
            double dx = 0, dy = 0;
            view.ViewToDoc(vx + 0.5, vy + 0.5, dx, dy);
            // The sign is tested before the cast because the cast truncates toward zero: -0.25
            // would become 0 and read the first column instead of the surround. View pixel centres
            // fall a quarter or three quarters into a document pixel here, never on an edge.
            const TBpp32 want = (dx < 0 || dy < 0 || dx >= kViewDocW || dy >= kViewDocH)
                ? kViewSurroundColour
                : expected.ConstGetPixel(static_cast<int>(dx), static_cast<int>(dy));
            ASSERT_EQ(view.displayImage->ConstGetPixel(vx, vy), want) << vx << "," << vy;
        }
    }
}

// Also with the worker threads switched off, when every band runs on slot 0
// of the calling thread.
TEST_F(RenderTest, ParallelBandsEqualOneSerialCompose)
{
    struct TCase {
        bool threads;
        int height;
        unsigned level;
    };
    for (const TCase c : {TCase{true, 100, 0}, TCase{true, 224, 1}, TCase{true, 7, 0}, TCase{false, 100, 0},
                          TCase{false, 31, 1}}) {
        SetMultithreadingEnabled(c.threads);
        const double scale = c.level == 0 ? 1.0 : 0.5;
        CImage32 serial(150, c.height);
        CImage32 bands(150, c.height);
        // Only the corner is given, with the size left at zero; both composers get the same area
        // and targets of the same size, so any difference comes from the split into bands.
        const TRect area(24, 16, 0, 0);
        view.compositor->Compose(serial, area, c.level, scale, false, -1, 0);
        view.compositor->ComposeParallel(bands, area, c.level, scale, false);
        EXPECT_TRUE(serial.Equals(bands)) << c.height << " level " << c.level << " threads " << c.threads;
    }
    SetMultithreadingEnabled(true);
}

TEST_F(RenderTest, DocumentScrolledOutOfViewShowsOnlyTheSurround)
{
    view.transform->SetScroll(5000, 0);
    view.Redraw();
    // With nothing of the document in sight the empty rectangle makes the check cover the whole
    // display, and the render must still report the full view.
    ExpectUniformOutside(*view.displayImage, TRect(), kViewSurroundColour);
    EXPECT_EQ(view.patches.Bounds(), TRect(0, 0, 400, 300));
}

TEST_F(RenderTest, BusyEngineOnlyReportsTheView)
{
    view.Redraw();
    view.patches.Clear();
    const CImage32 before(*view.displayImage);
    // The layer changes after the copy is taken, so a render that composed again would have new
    // pixels to show. An unchanged display together with one patch means the busy render reported
    // the view without composing.
    doc.GetLayer(0)->store32.FillRect(0, 0, kViewDocW, kViewDocH, 0xff123456u);
    SetEngineBusy(true);
    view.Redraw();
    SetEngineBusy(false);
    EXPECT_EQ(view.patches.Count(), 1);
    ExpectSameRegion(before, 0, 0, *view.displayImage, 0, 0, 400, 300, "busy");
}

TEST_F(RenderTest, RedrawAreasAreTintedWhenAsked)
{
    view.Redraw();
    const CImage32 before(*view.displayImage);
    settings.greenTint = true;
    TRedrawOptions options = MakeRedrawOptions(false, false, false, true, true, true);
    view.RedrawRect(100, 80, 10, 10, options);
    settings.greenTint = false;
    // The render writes the area it really repainted into the options, so it is read after the
    // call. Nothing in the document changed, so the green blended once over that area must be the
    // only difference from the earlier copy.
    const TRect r = options.updated;
    ASSERT_FALSE(r.IsNull());
    CImage32 expected(before);
    ASSERT_TRUE(expected.FillRectBlend(r.x, r.y, r.width, r.height, 0xff00ff00u, 48));
    ExpectSameRegion(expected, 0, 0, *view.displayImage, 0, 0, 400, 300, "tint");
}

// A partial rectangle that large at the level's scale recomposes the whole
// visible area but reports only its own view rectangle.
TEST_F(RenderTest, HugePartialRenderReportsItsRectangleOnly)
{
    CMangaDocument big{nullptr, &settings};
    // At 2100 pixels a side the page outreaches the 2048 pixel rectangle by 52, so the request is
    // very large yet still partial.
    ASSERT_TRUE(big.Reset(2100, 2100));
    CMangaView bigView;
    bigView.SetDocument(&big);
    bigView.Resize(400, 300);
    bigView.Redraw();
    bigView.patches.Clear();
    TRedrawOptions options = MakeRedrawOptions(false, false, false, true, true, true);
    bigView.RedrawRect(0, 0, 2048, 2048, options);
    const TRect expected = bigView.DocRectToViewRect(0, 0, 2048, 2048, false, 1.0);
    EXPECT_EQ(options.updated, expected);
    ASSERT_EQ(bigView.patches.Count(), 1);
    EXPECT_EQ(bigView.patches.Bounds(), expected);
}

TEST_F(RenderTest, DraftModeRendersAtHalfSize)
{
    // With draft mode off the fast redraw must give the same picture as the ordinary one.
    view.RedrawFast();
    const CImage32 normal(*view.displayImage);
    view.Redraw();
    ExpectSameRegion(normal, 0, 0, *view.displayImage, 0, 0, 400, 300, "not draft");

    view.SetDraftMode(true);
    view.patches.Clear();
    view.RedrawFast();
    EXPECT_EQ(view.patches.Count(), 1);
    // A half-size picture doubled: every 2 x 2 block is one pixel.
    for (int y = 0; y < 300; y += 2)
        for (int x = 0; x < 400; x += 2)
            ASSERT_EQ(view.displayImage->ConstGetPixel(x + 1, y + 1), view.displayImage->ConstGetPixel(x, y));
    // Half the view size at half the zoom shows the same part of the document, so draft pixel
    // (250, 180) corresponds to (125, 90) here.
    CMangaView half;
    half.SetDocument(&doc);
    half.Resize(200, 150);
    half.transform->SetZoom(0.5);
    half.Redraw();
    EXPECT_EQ(view.displayImage->ConstGetPixel(250, 180), half.displayImage->ConstGetPixel(125, 90));
}

TEST_F(RenderTest, ReleasedImagesAndMemoryUse)
{
    view.Redraw();
    // One 400 x 300 picture at 4 bytes a pixel takes 480,000 bytes; three of them and 4 bytes more
    // make 1,440,004.
    EXPECT_EQ(view.GetMemoryUse(), 400 * 4 * 300 * 3 + 4);
    int w = 0;
    int h = 0;
    // Hands back the view's size while the images shrink to 1 x 1. The view still answers 400 for
    // its width, but the images have to be made again by Resize with that size before the next
    // render.
    view.ReleaseDisplayImages(w, h);
    EXPECT_EQ(w, 400);
    EXPECT_EQ(h, 300);
    EXPECT_EQ(view.displayImage->width, 1);
    EXPECT_EQ(view.cleanCopy->width, 1);
    EXPECT_EQ(view.GetWidth(), 400);
    view.Resize(w, h);
    view.Redraw();
    const CImage32 expected = CompositeOnChecker(doc, settings);
    ExpectSameRegion(expected, 0, 0, *view.displayImage, 40, 38, kViewDocW, kViewDocH, "after release");
}

// The reduced level of an odd width has the even width below: the work
// image drops the half column.
TEST_F(RenderTest, OddVisibleWidthAtLevelOne)
{
    CMangaDocument odd{nullptr, &settings};
    ASSERT_TRUE(odd.Reset(1001, 601));
    CMangaView oddView;
    oddView.SetDocument(&odd);
    oddView.Resize(600, 400);
    oddView.transform->SetZoom(0.3);
    oddView.Redraw();
    // Zoom 0.3 is split into a reduced level of 0.5 and a remaining factor of 0.3 / 0.5 = 0.6, so
    // the last step still shrinks; the 0.25 level would have to be enlarged. The whole page fits
    // the view, and 1001 x 601 halves to 500 x 300.
    EXPECT_EQ(oddView.workScale, 0.5);
    EXPECT_DOUBLE_EQ(oddView.residual, 0.6);
    EXPECT_EQ(oddView.workImage.width, 500);
    EXPECT_EQ(oddView.workImage.height, 300);
}

// With the onion skin on, only the current frame's layers are shown, as in
// the document's own composite.
TEST_F(RenderTest, OnionSkinShowsTheCurrentFrameOnly)
{
    ASSERT_NE(doc.onionSkin, nullptr);
    doc.onionSkin->enabled = true;
    doc.onionSkin->showNeighbours = false;
    CImage32 previous;
    for (int frame : {0, 1, 2}) {
        doc.onionSkin->currentFrame = frame;
        const CImage32 expected = CompositeOnChecker(doc, settings);
        // Each frame must differ from the one before it, or a render that ignored the current
        // frame would pass too.
        EXPECT_FALSE(expected.Equals(previous)) << frame;
        view.Redraw();
        ExpectSameRegion(expected, 0, 0, *view.displayImage, 40, 38, kViewDocW, kViewDocH, "onion");
        ASSERT_TRUE(previous.Assign(expected));
    }
    doc.onionSkin->enabled = false;
}

// Changed pixels, re-rendered through a partial render, must leave the
// display exactly as a full render of the changed document; the patches
// must cover every changed view pixel.
TEST_F(RenderTest, PartialRendersMissNothingOnScreen)
{
    struct TCase {
        double zoom;
        double angleDeg;
        double mirror;
    };
    const TCase cases[] = {{1.0, 0, 1}, {0.5, 0, 1}, {0.3, 0, 1}, {3.0, 0, 1},
                           {1.0, 30, 1}, {0.25, 90, -1}, {2.0, 200, -1}};
    int round = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.zoom << " " << c.angleDeg << " " << c.mirror);
        for (CMangaView* v : {&view}) {
            v->transform->SetZoom(c.zoom);
            v->transform->SetAngle(c.angleDeg * kDeg);
            v->transform->mirrorX = c.mirror;
            v->transform->SetScroll(6, -4);
        }
        view.Redraw();
        const CImage32 before(*view.displayImage);
        // The full render reported the whole view; left in the list, its patch would make the
        // bounds check below pass for any pixel.
        view.patches.Clear();

        // A dab-sized change in the top 32-bit layer of the pass-through folder.
        CMangaLayer& layer = *doc.GetLayer(6);
        // Each case paints at another spot and, through the round added to the colour, in another
        // shade, so no dab repeats pixels left by an earlier case.
        const int cx = 150 + 9 * round;
        const int cy = 100 - 5 * round;
        ++round;
        // The fill takes layer coordinates, hence the subtracted offsets, while RedrawRect below
        // takes the same spot in document coordinates.
        const TRect dab(cx - layer.ofsx, cy - layer.ofsy, 7, 5);
        ASSERT_TRUE(layer.store32.FillRect(dab.x, dab.y, dab.width, dab.height, 0xff10e030u + round));
        // Zooms below 1 draw from the reduced levels, which must take in the dab before the
        // redraw.
        layer.UpdateLevelsInRect(dab.x, dab.y, dab.width, dab.height);
        TRedrawOptions options = MakeRedrawOptions(false, false, false, true, true, true);
        view.RedrawRect(cx, cy, dab.width, dab.height, options);

        ExpectShowsAFreshRender(doc, view, "partial vs full");

        const TRect bounds = view.patches.Bounds();
        EXPECT_EQ(options.updated, bounds);
        int changed = 0;
        for (int y = 0; y < 300; ++y) {
            for (int x = 0; x < 400; ++x) {
                if (before.ConstGetPixel(x, y) != view.displayImage->ConstGetPixel(x, y)) {
                    ++changed;
                    ASSERT_TRUE(bounds.Contains(x, y)) << x << "," << y;
                }
            }
        }
        // Guards against an empty success: if the dab never reached the screen, the partial and
        // the fresh render would still agree.
        EXPECT_GT(changed, 0);
    }
}

// A rectangle over the whole page (a whole-layer undo or filter) shows what
// a fresh view renders, at every zoom and turn, and reports the whole view.
TEST_F(RenderTest, PageWideRectangleShowsTheWholeRender)
{
    const double zooms[] = {0.12, 0.3, 1.0, 2.5};
    int round = 0;
    for (const double zoom : zooms) {
        for (const double angleDeg : {0.0, 30.0}) {
            SCOPED_TRACE(::testing::Message() << zoom << " " << angleDeg);
            view.transform->SetZoom(zoom);
            view.transform->SetAngle(angleDeg * kDeg);
            view.transform->SetScroll(6, -4);
            view.Redraw();
            view.patches.Clear();

            CMangaLayer& layer = *doc.GetLayer(6);
            ++round;
            ASSERT_TRUE(layer.store32.FillRect(0, 0, layer.GetWidth() / 2, layer.GetHeight(), 0x9020a0f0u + round));
            // The fill touched only the full-size pixels; the cases at 0.12 and 0.3 draw from the
            // reduced levels.
            layer.RebuildLevels();
            TRedrawOptions options = MakeRedrawOptions(false, false, false, true, true, true);
            // The rectangle overshoots the page by 3 pixels on each side. Even at zoom 0.12, where
            // the page covers only about 38 x 27 view pixels, the whole view must be reported.
            view.RedrawRect(-3, -3, kViewDocW + 6, kViewDocH + 6, options);

            ExpectShowsAFreshRender(doc, view, "page-wide vs whole");
            EXPECT_EQ(options.updated, TRect(0, 0, 400, 300));
            EXPECT_EQ(view.patches.Bounds(), TRect(0, 0, 400, 300));
        }
    }
}

}  // namespace render_pipeline_test
} // namespace vorn
