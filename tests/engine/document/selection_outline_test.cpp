/*
 * Checks how a mask is turned into a list of unit edges around its selected pixels, either by
 * scanning the mask or straight from a rectangle. Small cases compare the list in its exact order;
 * larger ones go through ExpectMatchesReference, which compares it as a set with edges worked out
 * pixel by pixel. The masks mix painted tiles, tiles held as one fill value and tiles without
 * content, since the edges must not depend on how the pixels are stored.
 */
#include "engine/document/selection_outline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <tuple>
#include <vector>

namespace vorn {
namespace selection_outline_test {

using TEdgeKey = std::tuple<int, int, bool>;

// Gives edges the ordering that the sets need. The direction is part of the key because the left
// and top sides of a pixel start at the same point: (5, 7, true) and (5, 7, false) are two edges.
TEdgeKey Key(const TSelectionEdge& e)
{
    return TEdgeKey{e.x, e.y, e.vertical};
}

void Prepare(TiledImage8& mask, int w, int h)
{
    ASSERT_TRUE(mask.Resize(w, h));
}

std::vector<TSelectionEdge> Edges(std::initializer_list<TSelectionEdge> list)
{
    return std::vector<TSelectionEdge>(list);
}

// Every unit side between a selected pixel and an unselected pixel or the
// canvas outside, computed pixel by pixel.
std::set<TEdgeKey> ReferenceEdges(const TiledImage8& mask)
{
    // Also asked for pixels one step outside the canvas. The reference counts on those reading 0,
    // so that a selected border pixel differs from its outer neighbour.
    const auto sel = [&](int x, int y) { return mask.GetPixel(x, y) != 0; };
    std::set<TEdgeKey> edges;
    // Both loops run one step past the last pixel, because the right and bottom canvas sides are
    // the left and top sides of pixels beyond it. A selected 1 x 1 canvas gives both edges at (0,
    // 0), then (1, 0) vertical and (0, 1) horizontal from the extra steps.
    for (int y = 0; y <= mask.height; ++y) {
        for (int x = 0; x <= mask.width; ++x) {
            if (sel(x - 1, y) != sel(x, y) && y < mask.height)
                edges.insert(TEdgeKey{x, y, true});
            if (sel(x, y - 1) != sel(x, y) && x < mask.width)
                edges.insert(TEdgeKey{x, y, false});
        }
    }
    return edges;
}

bool OnCanvasBorder(const TSelectionEdge& e, int w, int h)
{
    return e.vertical ? (e.x == 0 || e.x == w) : (e.y == 0 || e.y == h);
}

// The built list covers exactly the reference edges; an edge appears twice
// only on the canvas border, never three times.
void ExpectMatchesReference(const TSelectionOutline& outline, const TiledImage8& mask)
{
    // The multiset keeps repeats for the count below, while the set made from it drops them, so
    // the comparison finds missing and surplus edges alike.
    std::multiset<TEdgeKey> built;
    for (const TSelectionEdge& e : outline.edges)
        built.insert(Key(e));
    const std::set<TEdgeKey> unique(built.begin(), built.end());
    EXPECT_EQ(unique, ReferenceEdges(mask));
    for (const TSelectionEdge& e : outline.edges) {
        const std::size_t n = built.count(Key(e));
        EXPECT_LE(n, 2u) << e.x << "," << e.y << "," << e.vertical;
        if (n == 2) {
            EXPECT_TRUE(OnCanvasBorder(e, mask.width, mask.height)) << e.x << "," << e.y << "," << e.vertical;
        }
    }
    EXPECT_EQ(outline.width, mask.width);
    EXPECT_EQ(outline.height, mask.height);
}

TEST(SelectionOutline_BuildRect, ListsTopAndBottomThenLeftAndRightSides)
{
    TiledImage8 mask;
    Prepare(mask, 40, 30);
    TSelectionOutline outline;
    outline.BuildRect(mask, 0, 0, 3, 2);
    // Vectors compare element by element, so the order counts. A 3 x 2 rectangle gives a top and
    // bottom pair for 3 columns, then a left and right pair for 2 rows: 6 + 4 = 10 edges.
    EXPECT_EQ(outline.edges, Edges({{0, 0, false},
                                    {0, 2, false},
                                    {1, 0, false},
                                    {1, 2, false},
                                    {2, 0, false},
                                    {2, 2, false},
                                    {0, 0, true},
                                    {3, 0, true},
                                    {0, 1, true},
                                    {3, 1, true}}));
    EXPECT_EQ(outline.width, 40);
    EXPECT_EQ(outline.height, 30);
}

TEST(SelectionOutline_BuildRect, ReplacesEdgesAndKeepsDrawingState)
{
    TiledImage8 mask;
    Prepare(mask, 300, 200);
    TSelectionOutline outline;
    outline.scale = 2.5;
    outline.clipX = 20;
    outline.BuildRect(mask, 0, 0, 300, 200);
    outline.BuildRect(mask, 10, 20, 30, 40);
    EXPECT_EQ(outline.edges.size(), 2u * 30 + 2u * 40);
    EXPECT_EQ(outline.scale, 2.5);
    EXPECT_EQ(outline.clipX, 20);
    // A width of 0 must give nothing at all, not the 14 vertical edges that a height of 7 would
    // produce.
    outline.BuildRect(mask, 5, 5, 0, 7);
    EXPECT_TRUE(outline.edges.empty());
}

TEST(SelectionOutline_Build, SinglePixelInsideGivesFourEdgesInScanOrder)
{
    TiledImage8 mask;
    Prepare(mask, 300, 200);
    mask.SetPixel(5, 7, 255);
    TSelectionOutline outline;
    outline.Build(mask);
    // The order fits a row by row scan that compares each pixel with its left and upper
    // neighbours: (5, 7) yields its left and top sides, (6, 7) the right side and (5, 8) in the
    // next row the bottom.
    EXPECT_EQ(outline.edges, Edges({{5, 7, true}, {5, 7, false}, {6, 7, true}, {5, 8, false}}));
}

TEST(SelectionOutline_Build, CornerPixelListsLeftAndTopBorderTwice)
{
    TiledImage8 mask;
    Prepare(mask, 300, 200);
    mask.SetPixel(0, 0, 9);
    TSelectionOutline outline;
    outline.Build(mask);
    // Six entries for four sides: (0, 0) comes twice in each direction, the repeat that
    // ExpectMatchesReference allows on the border. A value of 9 selects as fully as 255.
    EXPECT_EQ(outline.edges,
              Edges({{0, 0, true}, {0, 0, false}, {0, 1, false}, {1, 0, true}, {0, 0, false}, {0, 0, true}}));
}

TEST(SelectionOutline_Build, OnlyTheStepBetweenZeroAndNonZeroCounts)
{
    TiledImage8 mask;
    Prepare(mask, 64, 64);
    mask.SetPixel(10, 10, 1);
    mask.SetPixel(11, 10, 255);
    TSelectionOutline outline;
    outline.Build(mask);
    // The two pixels form a 2 x 1 block with 4 + 2 = 6 sides; a seventh would be the step from 1
    // to 255.
    EXPECT_EQ(outline.edges.size(), 6u);
    for (const TSelectionEdge& e : outline.edges)
        EXPECT_FALSE(e.vertical && e.x == 11) << "edge between values 1 and 255";
    ExpectMatchesReference(outline, mask);
}

TEST(SelectionOutline_Build, EmptyMasksGiveNoEdges)
{
    TSelectionOutline outline;
    // A leftover edge, so that the empty list afterwards proves Build drops old content even for a
    // mask of no size.
    outline.edges.push_back(TSelectionEdge{1, 1, true});
    TiledImage8 none;
    outline.Build(none);
    EXPECT_TRUE(outline.edges.empty());

    TiledImage8 mask;
    Prepare(mask, 300, 200);
    outline.Build(mask);
    EXPECT_TRUE(outline.edges.empty());
    // Allocated tiles that hold only zeros.
    ASSERT_TRUE(mask.AllocateTiles(TRect(0, 0, 300, 200)));
    outline.Build(mask);
    EXPECT_TRUE(outline.edges.empty());
    EXPECT_EQ(outline.width, 300);
    EXPECT_EQ(outline.height, 200);
}

// Select all leaves no tile, only fills of 255: still a selection whose
// border is the canvas border.
TEST(SelectionOutline_Build, FillOnlyMaskGivesCanvasBorder)
{
    for (const TSize size : {TSize{300, 200}, TSize{256, 128}, TSize{1, 1}}) {
        TiledImage8 mask;
    Prepare(mask, size.width, size.height);
        mask.Fill(255);
        ASSERT_FALSE(mask.HasTiles());
        TSelectionOutline built;
        built.Build(mask);
        ExpectMatchesReference(built, mask);
        TSelectionOutline rect;
        rect.BuildRect(mask, 0, 0, size.width, size.height);
        EXPECT_EQ(rect.edges.size(), 2u * size.width + 2u * size.height);
        const std::set<TEdgeKey> fromRect = [&] {
            std::set<TEdgeKey> s;
            for (const TSelectionEdge& e : rect.edges)
                s.insert(Key(e));
            return s;
        }();
        EXPECT_EQ(fromRect.size(), rect.edges.size()) << "BuildRect lists no edge twice";
        EXPECT_EQ(fromRect, ReferenceEdges(mask));
        EXPECT_GT(built.edges.size(), rect.edges.size()) << "Build repeats the left and top border";
    }
}

TEST(SelectionOutline_Build, SelectionEndingOnTileBoundaryGetsItsRightEdges)
{
    TiledImage8 mask;
    Prepare(mask, 300, 64);
    mask.FillRect(0, 0, 128, 64, 255);
    mask.CompactAll();
    TSelectionOutline outline;
    outline.Build(mask);
    // The step lies between column 127, the last of the first tile, and column 128, the first of a
    // tile without content, so it must be found although the tile to its right holds nothing.
    int rightEdges = 0;
    for (const TSelectionEdge& e : outline.edges)
        if (e.vertical && e.x == 128)
            ++rightEdges;
    EXPECT_EQ(rightEdges, 64);
    ExpectMatchesReference(outline, mask);
}

// Random blobs over canvases whose sides fall on and off the tile grid, with
// tiles, compacted tiles, zero tiles and fills mixed.
TEST(SelectionOutline_Build, MatchesPixelByPixelReference)
{
    std::mt19937 rng(1234);
    const TSize sizes[] = {{1, 1}, {2, 3}, {127, 129}, {128, 128}, {256, 130}, {300, 257}, {129, 384}};
    for (const TSize size : sizes) {
        for (int round = 0; round < 4; ++round) {
            TiledImage8 mask;
    Prepare(mask, size.width, size.height);
            const int blobs = 1 + static_cast<int>(rng() % 6);
            for (int b = 0; b < blobs; ++b) {
                // The corner lies inside the canvas, so each blob paints at least one pixel, while
                // its size may run past the far sides.
                const int x = static_cast<int>(rng() % size.width);
                const int y = static_cast<int>(rng() % size.height);
                const int w = 1 + static_cast<int>(rng() % 150);
                const int h = 1 + static_cast<int>(rng() % 150);
                ASSERT_TRUE(mask.FillRect(x, y, w, h, static_cast<TBpp8>(rng() % 2 ? 255 : 1 + rng() % 254)));
            }
            for (int dots = 0; dots < 40; ++dots)
                mask.SetPixel(static_cast<int>(rng() % size.width), static_cast<int>(rng() % size.height),
                              static_cast<TBpp8>(rng() % 3 == 0 ? 0 : 200));
            if (round % 2 == 1)
                mask.CompactAll();
            // Done after compaction, so tile (1, 0) is a plain fill beside tile (0, 0), which has
            // storage. Canvases up to 128 wide have one tile column and skip this.
            if (round == 3 && mask.tilesAcross > 1) {
                mask.SetTileFill(1, 0, 255);
                ASSERT_TRUE(mask.AllocateTiles(TRect(0, 0, 1, 1)));
            }
            TSelectionOutline outline;
            outline.Build(mask);
            SCOPED_TRACE(testing::Message() << size.width << "x" << size.height << " round " << round);
            ExpectMatchesReference(outline, mask);
        }
    }
}

}  // namespace selection_outline_test
} // namespace vorn
