// Readers of reduced levels after memory stopped an update of them: the
// levels keep the pixels from before the change (or the fill where a tile
// is missing) and are marked incomplete. A reader must show the picture as
// it is now, as levels rebuilt with all their memory show it: a layer's
// histogram, its thumbnail, a copy of the layer or of the selection, and a
// vector object's picture drawn scaled down, alone or in a flattened page.
// Levels that an update left stale carry the mark, so that readers know to
// mend them.
#include "engine/document/flatten.h"
#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/document/selection.h"
#include "engine/document/vector_object.h"
#include "engine/image/image8.h"
#include "tests/engine/document/document_fixture.h"
#include "tests/support/failing_allocations.h"
#include "tests/support/multithreading_switch.h"
#include "tests/support/varied_layer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <vector>

namespace vorn::test {
namespace incomplete_levels_readers_test {

// Large enough that the histogram counts level 1 and the thumbnail draws
// from level 2.
constexpr int kW = 2000;
constexpr int kH = 1600;
// Painted before the levels are built, then where nothing was: the levels
// need new tiles for the change, which memory refuses.
const TRect kBefore(0, 0, 700, 500);
const TRect kChange(1100, 900, 700, 600);

// The level pixels of the layer's kind against another layer's, level n.
::testing::AssertionResult SameLevel(const CMangaLayer& a, const CMangaLayer& b, int n)
{
    const auto compare = [n](const auto& pa, const auto& pb) -> ::testing::AssertionResult {
        const auto& la = *pa.levels[n - 1];
        const auto& lb = *pb.levels[n - 1];
        if (la.width != lb.width || la.height != lb.height)
            return ::testing::AssertionFailure() << "sizes differ";
        int differ = 0;
        for (int y = 0; y < la.height; ++y)
            for (int x = 0; x < la.width; ++x)
                differ += la.GetPixel(x, y) != lb.GetPixel(x, y);
        if (differ == 0)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << differ << " pixels of level " << n << " differ";
    };
    switch (a.kind) {
    case kLayer32bpp:
        return compare(a.levels32, b.levels32);
    case kLayer8bpp:
        return compare(a.levels8, b.levels8);
    default:
        return compare(a.levels1, b.levels1);
    }
}

// Largest difference of a channel between two pictures of one size.
int MostApart(const CImage32& a, const CImage32& b)
{
    int most = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            for (int shift = 0; shift < 32; shift += 8) {
                const int ca = static_cast<int>((a.ConstGetPixel(x, y) >> shift) & 255);
                const int cb = static_cast<int>((b.ConstGetPixel(x, y) >> shift) & 255);
                most = std::max(most, std::abs(ca - cb));
            }
    return most;
}

int MostApart(const CImage8& a, const CImage8& b)
{
    int most = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            most = std::max(most, std::abs(a.ConstGetPixel(x, y) - b.ConstGetPixel(x, y)));
    return most;
}

class IncompleteLayerLevels : public ::testing::TestWithParam<std::uint32_t> {
protected:
    void SetUp() override
    {
        for (CMangaLayer* layer : {&layer_, &rebuilt_}) {
            layer->kind = GetParam();
            ASSERT_TRUE(layer->SetSize(kW, kH));
            layer->ResizeThumbnail();
            PaintVaried(*layer, kBefore, 1);
            layer->RebuildLevels();
            PaintVaried(*layer, kChange, 2);
        }
        // The change's level update refused every checked allocation, as
        // when memory runs out; the other layer's made with all its memory.
        {
            const TFailingAllocations refused(0, -1, EAllocations::kChecked);
            layer_.UpdateLevelsInRect(kChange.x, kChange.y, kChange.width, kChange.height);
        }
        rebuilt_.RebuildLevels();
        ASSERT_TRUE(LevelsIncomplete(layer_)) << "the refused update must leave the levels marked";
        ASSERT_FALSE(LevelsIncomplete(rebuilt_));
        ASSERT_FALSE(SameLevel(layer_, rebuilt_, 1)) << "the refused update must leave the levels stale";
    }

    const TMultithreading serial_{false};
    CMangaLayer layer_;
    CMangaLayer rebuilt_;
};

using IncompleteLayerHistogram = IncompleteLayerLevels;

TEST_P(IncompleteLayerHistogram, CountsThePixelsOfNow)
{
    layer_.ComputeHistogram();
    rebuilt_.ComputeHistogram();
    for (std::size_t i = 0; i < std::size(layer_.histograms); ++i)
        EXPECT_EQ(layer_.histograms[i], rebuilt_.histograms[i]) << "histogram " << i;
    EXPECT_FALSE(LevelsIncomplete(layer_));
}

INSTANTIATE_TEST_SUITE_P(Kinds, IncompleteLayerHistogram, ::testing::Values(kLayer32bpp, kLayer8bpp));

// A thumbnail drawn afresh (the layer panel's, a dialog's preview) from a
// layer whose levels are incomplete. Drawn from the store: a box mean of
// the pixels rather than of level 2's, so a channel may be a few steps off
// the thumbnail of the rebuilt levels, never the width of the change.
constexpr int kThumbnailSteps = 4;

using IncompleteLayerThumbnail = IncompleteLayerLevels;

TEST_P(IncompleteLayerThumbnail, ShowsThePixelsOfNow)
{
    ASSERT_LT(layer_.thumbnail.width, kW / 4) << "the thumbnail must come from level 2";
    CImage32 image(layer_.thumbnail.width, layer_.thumbnail.height);
    CImage8 coverage(layer_.thumbnail.width, layer_.thumbnail.height);
    CImage32 expectedImage(image.width, image.height);
    CImage8 expectedCoverage(image.width, image.height);
    for (CImage32* p : {&image, &expectedImage})
        p->Fill(0);
    for (CImage8* p : {&coverage, &expectedCoverage})
        (void)p->Fill(0);
    layer_.DrawThumbnail(image, coverage);
    rebuilt_.DrawThumbnail(expectedImage, expectedCoverage);
    EXPECT_LE(MostApart(image, expectedImage), kThumbnailSteps);
    EXPECT_LE(MostApart(coverage, expectedCoverage), kThumbnailSteps);
}

INSTANTIATE_TEST_SUITE_P(Kinds, IncompleteLayerThumbnail, ::testing::Values(kLayer32bpp, kLayer8bpp, kLayer1bpp));

// A copy of the layer (duplicate, undo snapshot) holds levels that show its
// store, or carries the mark, so that the canvas mends them: never stale
// levels that no reader knows to mend.
using IncompleteLayerCopy = IncompleteLayerLevels;

TEST_P(IncompleteLayerCopy, NeverHidesStaleLevels)
{
    CMangaLayer copy;
    ASSERT_TRUE(copy.Assign(layer_, nullptr));
    for (int n = 1; n <= kReducedLevelCount; ++n)
        EXPECT_TRUE(LevelsIncomplete(copy) || SameLevel(copy, rebuilt_, n)) << "level " << n;
}

INSTANTIATE_TEST_SUITE_P(Kinds, IncompleteLayerCopy, ::testing::Values(kLayer32bpp, kLayer8bpp, kLayer1bpp));

// The same for a copy of the selection (the one undo keeps).
TEST(IncompleteSelectionCopy, NeverHidesStaleLevels)
{
    CMangaDocument doc(nullptr, nullptr);
    BuildLayers(doc, {{kLayer32bpp, 1, -1}}, kW, kH);
    CMangaSelection& selection = *doc.CurrentSelectionMask();
    selection.mask.FillRect(kBefore.x, kBefore.y, kBefore.width, kBefore.height, 255);
    selection.RebuildLevels();
    selection.mask.FillRect(kChange.x, kChange.y, kChange.width, kChange.height, 200);
    {
        const TFailingAllocations refused(0, -1, EAllocations::kChecked);
        selection.UpdateLevelsInRect(kChange.x, kChange.y, kChange.width, kChange.height);
    }
    ASSERT_TRUE(selection.levels.incomplete);
    CMangaSelection copy;
    ASSERT_TRUE(copy.Assign(selection));
    selection.RebuildLevels();
    ASSERT_FALSE(selection.levels.incomplete);
    for (int n = 1; n <= kReducedLevelCount; ++n) {
        const TiledImage8& level = *copy.levels.levels[n - 1];
        const TiledImage8& whole = *selection.levels.levels[n - 1];
        ASSERT_EQ(level.width, whole.width);
        int differ = 0;
        for (int y = 0; y < level.height; ++y)
            for (int x = 0; x < level.width; ++x)
                differ += level.GetPixel(x, y) != whole.GetPixel(x, y);
        EXPECT_TRUE(copy.levels.incomplete || differ == 0) << differ << " pixels of level " << n << " differ";
    }
}

// The selection's levels where a stroke's preview puts back a rectangle of
// the saved mask, with memory refused from every point on: they show the
// mask as it then is, or carry the mark so that the canvas mends them.
TEST(IncompleteSelectionLevels, RestoredRectangleNeverHidesStaleLevels)
{
    CMangaDocument doc(nullptr, nullptr);
    BuildLayers(doc, {{kLayer32bpp, 1, -1}}, kW, kH);
    CMangaSelection& selection = *doc.CurrentSelectionMask();
    selection.mask.FillRect(kChange.x, kChange.y, kChange.width, kChange.height, 200);
    doc.SaveSelectionCopyAll();
    int stale = 0;
    int restoredRuns = 0;
    for (int allowed = 0; allowed < 80; ++allowed) {
        SCOPED_TRACE(::testing::Message() << allowed << " allocations allowed");
        selection.mask.Clear();
        selection.RebuildLevels();
        {
            const TFailingAllocations refused(allowed, -1, EAllocations::kChecked);
            doc.RestoreSelectionRect(kChange);
        }
        restoredRuns += selection.mask.GetPixel(kChange.x, kChange.y) == 200;
        std::vector<std::vector<TBpp8>> restored(kReducedLevelCount);
        for (int n = 1; n <= kReducedLevelCount; ++n) {
            const TiledImage8& level = *selection.levels.levels[n - 1];
            for (int y = 0; y < level.height; ++y)
                for (int x = 0; x < level.width; ++x)
                    restored[n - 1].push_back(level.GetPixel(x, y));
        }
        const bool marked = selection.levels.incomplete;
        selection.RebuildLevels();
        ASSERT_FALSE(selection.levels.incomplete);
        int differ = 0;
        for (int n = 1; n <= kReducedLevelCount; ++n) {
            const TiledImage8& whole = *selection.levels.levels[n - 1];
            std::size_t i = 0;
            for (int y = 0; y < whole.height; ++y)
                for (int x = 0; x < whole.width; ++x)
                    differ += restored[n - 1][i++] != whole.GetPixel(x, y);
        }
        stale += !marked && differ != 0;
    }
    EXPECT_GT(restoredRuns, 0) << "some run must restore the mask";
    EXPECT_EQ(stale, 0) << "runs whose levels were stale without the mark";
}

// --- A vector object's picture --------------------------------------------------

// A picture object drawn at a quarter of its size reads level 2 of its
// picture. Its picture changed, and the levels' rebuild was refused (as a
// page turn draws them again when memory is short).
TEST(IncompleteVectorObjectLevels, ScaledPictureShowsThePixelsOfNow)
{
    const TMultithreading serial(false);
    struct Case {
        int bpp;
    };
    for (const Case c : {Case{32}, Case{8}, Case{1}}) {
        SCOPED_TRACE(::testing::Message() << c.bpp << "-bit picture");
        CMangaVectorObject object;
        CMangaVectorObject rebuilt;
        CMangaLayer pixels;
        pixels.kind = c.bpp == 32 ? kLayer32bpp : c.bpp == 8 ? kLayer8bpp : kLayer1bpp;
        ASSERT_TRUE(pixels.SetSize(kW, kH));
        PaintVaried(pixels, kBefore, 1);
        for (CMangaVectorObject* o : {&object, &rebuilt}) {
            if (c.bpp == 32)
                ASSERT_TRUE(o->SetImage32(pixels.store32, kVectorImage));
            else if (c.bpp == 8)
                ASSERT_TRUE(o->SetImage8(pixels.store8, kVectorImage));
            else
                ASSERT_TRUE(o->SetImage1(pixels.store1, kVectorImage));
            o->zoomx = 0.25;
            o->zoomy = 0.25;
        }
        PaintVaried(pixels, kChange, 2);
        for (CMangaVectorObject* o : {&object, &rebuilt}) {
            if (c.bpp == 32)
                ASSERT_TRUE(o->image32.Assign(pixels.store32));
            else if (c.bpp == 8)
                ASSERT_TRUE(o->image8.Assign(pixels.store8));
            else
                ASSERT_TRUE(o->image1.Assign(pixels.store1));
        }
        {
            const TFailingAllocations refused(0, -1, EAllocations::kChecked);
            (void)object.Update();
        }
        ASSERT_TRUE(rebuilt.Update());
        ASSERT_TRUE(object.levels32.incomplete || object.levels8.incomplete || object.levels1.incomplete)
            << "the refused rebuild must leave the levels marked";

        CImage32 drawn(kW / 4, kH / 4);
        CImage32 expected(kW / 4, kH / 4);
        drawn.Fill(0);
        expected.Fill(0);
        const TVectorRenderParams params;
        ASSERT_EQ(object.Draw(drawn, params), 1);
        ASSERT_EQ(rebuilt.Draw(expected, params), 1);
        int differ = 0;
        for (int y = 0; y < drawn.height; ++y)
            for (int x = 0; x < drawn.width; ++x)
                differ += drawn.ConstGetPixel(x, y) != expected.ConstGetPixel(x, y);
        EXPECT_EQ(differ, 0) << "pixels drawn otherwise than from levels made whole";
    }
}

// A page flattened for a save or an export draws a vector layer's pictures
// on every core at once, where nothing may mend them: they are mended
// before.
TEST(IncompleteVectorObjectLevels, FlattenedPageShowsThePixelsOfNow)
{
    CMangaDocument doc(nullptr, nullptr);
    BuildLayers(doc, {{kLayerVector, 1, -1}}, kW / 4, kH / 4);
    CMangaVectorObject* object = doc.GetLayer(0)->objects.AppendNew();
    ASSERT_NE(object, nullptr);
    CMangaLayer pixels;
    pixels.kind = kLayer32bpp;
    ASSERT_TRUE(pixels.SetSize(kW, kH));
    PaintVaried(pixels, kBefore, 1);
    ASSERT_TRUE(object->SetImage32(pixels.store32, kVectorImage));
    object->zoomx = 0.25;
    object->zoomy = 0.25;
    PaintVaried(pixels, kChange, 2);
    ASSERT_TRUE(object->image32.Assign(pixels.store32));
    {
        const TFailingAllocations refused(0, -1, EAllocations::kChecked);
        (void)object->Update();
    }
    ASSERT_TRUE(object->levels32.incomplete) << "the refused rebuild must leave the levels marked";

    TFlattenOptions options;
    TiledImage32 flattened;
    ASSERT_TRUE(FlattenDocument(flattened, doc, options));
    ASSERT_TRUE(object->Update());
    TiledImage32 expected;
    ASSERT_TRUE(FlattenDocument(expected, doc, options));
    ASSERT_EQ(flattened.width, expected.width);
    ASSERT_EQ(flattened.height, expected.height);
    int differ = 0;
    for (int y = 0; y < expected.height; ++y)
        for (int x = 0; x < expected.width; ++x)
            differ += flattened.GetPixel(x, y) != expected.GetPixel(x, y);
    EXPECT_EQ(differ, 0) << "pixels flattened otherwise than from levels made whole";
}

} // namespace incomplete_levels_readers_test
} // namespace vorn::test
