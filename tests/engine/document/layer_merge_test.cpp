/*
 * Checks the merging of a layer into the one below it and of a folder into a single layer. The
 * main test composites the document over white, merges, composites again and compares the two
 * pictures, so a merge is judged by what it shows and not by how it stores the result. Small
 * painters fill the lower and upper layers according to their kind, and a table of cases sets
 * mode, opacity, colour, offset or masking. The remaining tests look at stored pixels, layer order
 * and the requests that are refused.
 */
#include "engine/document/compositor.h"
#include "engine/document/manga_document.h"
#include "tests/engine/document/document_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

namespace vorn {
namespace layer_merge_test {

using test::BuildLayers;
using test::TreeIsSound;

constexpr int kW = 300;
constexpr int kH = 200;

CImage32 CompositeOf(CMangaDocument& doc)
{
    CImage32 out;
    // EXPECT is used because a fatal assertion can't appear in a function that returns a value.
    EXPECT_TRUE(out.Resize(doc.width, doc.height));
    TCompositeOptions options;
    options.background = 0xffffffffu;
    (void)doc.compositor->CompositeAll(out, options, nullptr);
    return out;
}

// Largest channel difference between two composites of the same size.
int MaxDifference(const CImage32& a, const CImage32& b)
{
    int worst = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            // Assumes that b is at least as large as a. The channels are converted to int before
            // subtracting, as an unsigned difference such as 3 - 5 would wrap to a huge value.
            const TBpp32 p = a.GetPixel(x, y);
            const TBpp32 q = b.GetPixel(x, y);
            for (int shift = 0; shift < 32; shift += 8)
                worst = std::max(worst, std::abs(static_cast<int>((p >> shift) & 0xff)
                                                 - static_cast<int>((q >> shift) & 0xff)));
        }
    return worst;
}

// A gradient of colour and alpha, so every blend sees many pixel pairs.
void PaintGradient32(TiledImage32& store, int x0, int y0, int w, int h)
{
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Alpha rises from 0 at the left edge to 255 at the right, while red rises and blue
            // falls from top to bottom. The max keeps the divisor at 1 or more for an area one
            // pixel wide or high.
            const TBpp32 a = static_cast<TBpp32>((x * 255) / std::max(1, w - 1));
            const TBpp32 r = static_cast<TBpp32>((y * 255) / std::max(1, h - 1));
            store.SetPixel(x0 + x, y0 + y, (a << 24) | (r << 16) | (0x40u << 8) | (255 - r));
        }
}

void PaintGradient8(TiledImage8& store, int x0, int y0, int w, int h)
{
    // The divisor is the largest x + y, so the last pixel reaches 255: for 200 by 150 it is 348 *
    // 255 / 348. The area must be larger than one pixel, or the divisor would be 0.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            store.SetPixel(x0 + x, y0 + y, static_cast<TBpp8>(((x + y) * 255) / (w + h - 2)));
}

void PaintChecker1(TiledImage1& store, int x0, int y0, int w, int h)
{
    // Cells are 3 wide and 5 high and the first one is empty, so both set and clear bits fall on
    // the lower layer.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            store.SetPixel(x0 + x, y0 + y, ((x / 3 + y / 5) & 1) ? 1 : 0);
}

void PaintLower(CMangaLayer& l)
{
    switch (l.kind) {
    case kLayer32bpp:
        // Opaque: the composite then sees exactly the lower layer's pixels.
        l.store32.Fill(0xff8090a0u);
        l.store32.FillRect(20, 20, 100, 60, 0xff204060u);
        break;
    case kLayer8bpp:
        // Covers the left half of the canvas. The upper layer's paint spans x = 40 to 239, so it
        // meets full coverage up to x = 149 and empty ground beyond.
        l.store8.FillRect(0, 0, 150, kH, 255);
        break;
    default:
        l.store1.FillRect(0, 0, 150, kH, 1);
        break;
    }
}

void PaintUpper(CMangaLayer& u)
{
    switch (u.kind) {
    case kLayer32bpp:
        PaintGradient32(u.store32, 40, 30, 200, 150);
        break;
    case kLayer8bpp:
        PaintGradient8(u.store8, 40, 30, 200, 150);
        break;
    default:
        PaintChecker1(u.store1, 40, 30, 200, 150);
        break;
    }
}

struct TMergeCase {
    const char* what;
    std::uint32_t upperKind;
    std::uint32_t lowerKind;
    // Runs after both layers are painted and changes their settings before the first composite is
    // taken.
    std::function<void(CMangaLayer& upper, CMangaLayer& lower)> setUp;
};

TEST(LayerMerge, MergeDownGivesTheCompositeOfThePairForEveryPairing)
{
    const std::vector<TMergeCase> cases = {
        {"32 onto 32, normal", kLayer32bpp, kLayer32bpp, [](CMangaLayer&, CMangaLayer&) {}},
        {"32 onto 32, multiply at 128", kLayer32bpp, kLayer32bpp,
         [](CMangaLayer& u, CMangaLayer&) {
             u.mode = 2;
             u.alpha = 128;
         }},
        {"32 onto 32, screen, clipping", kLayer32bpp, kLayer32bpp,
         [](CMangaLayer& u, CMangaLayer&) {
             u.mode = 7;
             u.clipping = 1;
         }},
        {"32 onto 32, mask", kLayer32bpp, kLayer32bpp, [](CMangaLayer& u, CMangaLayer&) { u.masking = 1; }},
        {"32 onto 32, offset by (100, 50)", kLayer32bpp, kLayer32bpp,
         [](CMangaLayer& u, CMangaLayer&) {
             // The offset moves the painted area to x = 140 to 339 and y = 80 to 229, past the
             // right and bottom edges of the 300 by 200 canvas, so the merge has to clip it.
             u.ofsx = 100;
             u.ofsy = 50;
         }},
        {"8 onto 32, coloured, at 200", kLayer8bpp, kLayer32bpp,
         [](CMangaLayer& u, CMangaLayer&) {
             u.color = 0xffc02010u;
             u.alpha = 200;
         }},
        {"1 onto 32, coloured", kLayer1bpp, kLayer32bpp, [](CMangaLayer& u, CMangaLayer&) { u.color = 0xff00a0ffu; }},
        {"32 onto 32, stencil", kLayer32bpp, kLayer32bpp,
         [](CMangaLayer& u, CMangaLayer&) {
             u.masking = 1;
             u.maskingType = 1;
         }},
        {"8 onto 8, at 255", kLayer8bpp, kLayer8bpp, [](CMangaLayer&, CMangaLayer&) {}},
        {"8 onto 8, at 128", kLayer8bpp, kLayer8bpp, [](CMangaLayer& u, CMangaLayer&) { u.alpha = 128; }},
        {"1 onto 1", kLayer1bpp, kLayer1bpp, [](CMangaLayer&, CMangaLayer&) {}},
        {"1 onto 8", kLayer1bpp, kLayer8bpp, [](CMangaLayer&, CMangaLayer&) {}},
    };
    for (const TMergeCase& c : cases) {
        SCOPED_TRACE(c.what);
        CMangaDocument doc(nullptr, nullptr);
        BuildLayers(doc, {{c.lowerKind, 0}, {c.upperKind, 1}}, kW, kH);
        CMangaLayer& lower = *doc.GetLayer(0);
        CMangaLayer& upper = *doc.GetLayer(1);
        PaintLower(lower);
        PaintUpper(upper);
        c.setUp(upper, lower);
        doc.SetActiveLayer(1);
        ASSERT_TRUE(doc.CanMergeDown());
        // Taken while both layers still exist; the merge leaves one, and this picture is what it
        // has to reproduce.
        const CImage32 before = CompositeOf(doc);
        doc.MergeActive();
        ASSERT_EQ(doc.LayerCount(), 1);
        EXPECT_EQ(doc.ActiveIndex(), 0);
        EXPECT_EQ(doc.GetLayer(0)->kind, c.lowerKind);
        // The merged layer keeps the lower layer's id and kind, so the upper one is absorbed and
        // no new layer replaces the pair.
        EXPECT_EQ(doc.GetLayer(0)->id, 0);
        EXPECT_TRUE(doc.modified);
        EXPECT_TRUE(doc.dirtyRect.ContainsRect(TRect(0, 0, kW, kH)));
        // One blend of the pair against two blends over the background: the
        // roundings may part by one step.
        EXPECT_LE(MaxDifference(CompositeOf(doc), before), 1);
    }
}

TEST(LayerMerge, BitsAreMergedAtFullStrengthWhateverTheOpacity)
{
    for (const std::uint32_t lowerKind : {kLayer1bpp, kLayer8bpp}) {
        CMangaDocument doc(nullptr, nullptr);
        BuildLayers(doc, {{lowerKind, 0}, {kLayer1bpp, 1}}, kW, kH);
        CMangaLayer& upper = *doc.GetLayer(1);
        // A bit can't hold partial strength, so opacity 50 is ignored: the pixel arrives as 1 or
        // 255 and not as 50. The offset still counts and moves (3, 4) to (103, 54).
        upper.alpha = 50;
        upper.ofsx = 100;
        upper.ofsy = 50;
        upper.store1.SetPixel(3, 4, 1);
        doc.MergeDown(1);
        const CMangaLayer& merged = *doc.GetLayer(0);
        if (lowerKind == kLayer1bpp)
            EXPECT_EQ(merged.store1.GetPixel(103, 54), 1);
        else
            EXPECT_EQ(merged.store8.GetPixel(103, 54), 255);
        EXPECT_EQ(merged.alpha, 255);
    }
}

TEST(LayerMerge, AnEdgeEffectIsBakedInOnlyWhenTheLowerLayerHasNone)
{
    for (const bool lowerHasEffect : {false, true}) {
        SCOPED_TRACE(lowerHasEffect);
        CMangaDocument doc(nullptr, nullptr);
        BuildLayers(doc, {{kLayer32bpp, 0}, {kLayer32bpp, 1}}, kW, kH);
        CMangaLayer& lower = *doc.GetLayer(0);
        CMangaLayer& upper = *doc.GetLayer(1);
        upper.store32.FillRect(50, 50, 60, 60, 0xff3366ccu);
        upper.SetEdgeEffect(1);
        // The effect images are sized and built before the merge, because the expected pixel is
        // read from them while the upper layer still exists.
        upper.ResizeEdgeImages();
        upper.RebuildLevels();
        // The border pixel of the square is changed by the effect.
        const TBpp32 withEffect = upper.edgeResult.GetPixel(50, 80);
        // If the effect left this pixel unchanged, the two outcomes tested below could not be told
        // apart.
        ASSERT_NE(withEffect, 0xff3366ccu);
        if (lowerHasEffect)
            lower.SetEdgeEffect(2);
        doc.MergeDown(1);
        // When the lower layer has an effect of its own, the upper layer's plain pixels are
        // merged, not its effect result. Pixel (80, 80) lies 30 pixels inside the square and stays
        // plain in both cases.
        EXPECT_EQ(doc.GetLayer(0)->store32.GetPixel(50, 80), lowerHasEffect ? 0xff3366ccu : withEffect);
        EXPECT_EQ(doc.GetLayer(0)->store32.GetPixel(80, 80), 0xff3366ccu);
    }
}

TEST(LayerMerge, OutOfRangeIndicesChangeNothing)
{
    CMangaDocument doc(nullptr, nullptr);
    BuildLayers(doc, {{kLayer32bpp, 0}, {kLayer32bpp, 1}}, kW, kH);
    // Index 0 is a real layer but has none below it; the others lie outside the two existing
    // layers.
    for (const int index : {-1, 0, 2, 5}) {
        doc.MergeDown(index);
        EXPECT_EQ(doc.LayerCount(), 2) << index;
    }
}

TEST(LayerMerge, FolderBecomesOneLayerWithItsCompositeNameAndMode)
{
    struct TCase {
        int folderMode;
        int expectedMode;
    };
    for (const TCase c : {TCase{kBlendThrough, kBlendNormal}, TCase{7, 7}}) {
        SCOPED_TRACE(c.folderMode);
        CMangaDocument doc(nullptr, nullptr);
        // Bottom to top: a layer, then folder 9 inside folder 8 with two
        // members, then a layer above.
        BuildLayers(doc,
                    {{kLayer32bpp, 0},
                     {kLayer32bpp, 1, 9},
                     {kLayer8bpp, 2, 9},
                     {kLayerFolder, 9, 8},
                     {kLayerFolder, 8},
                     {kLayer32bpp, 3}},
                    kW, kH);
        // Members come before their folder in the order, so folder 9 is at index 3 with its
        // members at 1 and 2. The reference is not used after the merge, which replaces this
        // layer.
        CMangaLayer& folder = *doc.GetLayer(3);
        folder.name = L"Inks";
        folder.mode = c.folderMode;
        doc.GetLayer(1)->store32.FillRect(10, 10, 50, 50, 0xffff0000u);
        doc.GetLayer(2)->store8.FillRect(30, 30, 50, 50, 255);
        doc.SetActiveLayer(3);
        ASSERT_TRUE(doc.CanMergeFolder());
        TiledImage32 expected;
        // Rendered before the merge, while the folder and its members still exist to be
        // composited.
        doc.compositor->RenderLayerToTiled(expected, folder);

        doc.MergeActiveFolder();
        // Two members and their folder give way to one layer, 6 - 3 + 1 = 4. It takes index 1,
        // where the lowest member was, and stays inside folder 8, which moves down to index 2.
        ASSERT_EQ(doc.LayerCount(), 4);
        EXPECT_TRUE(TreeIsSound(doc));
        const CMangaLayer& merged = *doc.ActiveLayer();
        EXPECT_EQ(doc.ActiveIndex(), 1);
        EXPECT_EQ(merged.kind, kLayer32bpp);
        EXPECT_EQ(merged.name, L"Inks");
        // A single layer can't pass its members through, so a through folder becomes normal;
        // another mode such as 7 is kept.
        EXPECT_EQ(merged.mode, c.expectedMode);
        EXPECT_EQ(merged.parentId, 8);
        EXPECT_EQ(merged.alpha, 255);
        // The four points are the red fill alone, the overlap, the 8 bit fill alone, and a spot
        // where neither member has paint.
        for (const auto& p : {std::pair<int, int>{15, 15}, {40, 40}, {70, 70}, {200, 150}})
            EXPECT_EQ(merged.store32.GetPixel(p.first, p.second), expected.GetPixel(p.first, p.second));
        EXPECT_EQ(merged.store32.GetPixel(15, 15), 0xffff0000u);
        EXPECT_EQ(merged.store32.GetPixel(70, 70), 0xff000000u);
        EXPECT_EQ(doc.GetLayer(2)->id, 8);
    }
}

TEST(LayerMerge, FolderMergeNeedsAFolderWithMembersAndRoom)
{
    CMangaDocument doc(nullptr, nullptr);
    BuildLayers(doc, {{kLayer32bpp, 0}, {kLayerFolder, 5}}, kW, kH);
    // The active folder has no members here; after the switch, the active layer is not a folder.
    // Both are refused, and the merge call that follows leaves the folder in place.
    EXPECT_FALSE(doc.CanMergeFolder());
    doc.SetActiveLayer(0);
    EXPECT_FALSE(doc.CanMergeFolder());
    doc.MergeActiveFolder();
    EXPECT_EQ(doc.GetLayer(1)->kind, kLayerFolder);

    CMangaDocument full(nullptr, nullptr);
    std::vector<test::TLayerPlan> plans;
    // The members and their folder together reach kMaxLayerCount exactly. The merge is refused at
    // the limit even though it would lower the count in the end. The folder id 5000 must not match
    // a member id, and those run up to kMaxLayerCount - 2.
    for (int i = 0; i < kMaxLayerCount - 1; ++i)
        plans.push_back({kLayer32bpp, i, 5000});
    plans.push_back({kLayerFolder, 5000});
    BuildLayers(full, plans, 8, 8);
    EXPECT_FALSE(full.CanMergeFolder());
}

}  // namespace layer_merge_test
} // namespace vorn
