// Dilation and erosion of tiled masks against plain references written
// straight from the definitions (a monotonic-queue window maximum per span
// row), on images that mix allocated tiles, uniform fills without tiles and
// partial edge tiles, at radii below, at and beyond one tile.
#include "engine/filter/morphology.h"

#include "engine/image/image1.h"
#include "engine/image/image8.h"
#include "engine/image/tiled_image.h"
#include "support/failing_allocations.h"
#include "support/fake_progress_clock.h"
#include "support/multithreading_switch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <functional>
#include <random>
#include <vector>

namespace vorn::test {
namespace morphology_test {

using TPlane = std::vector<std::uint8_t>;

struct TGrid {
    int w = 0;
    int h = 0;
    TPlane p;
    // Carries the border rule: a position beyond any edge reads as the given value, 0 for a mask
    // that ends there or 255 for one that goes on.
    std::uint8_t At(int x, int y, std::uint8_t outside) const
    {
        return x < 0 || y < 0 || x >= w || y >= h ? outside : p[static_cast<std::size_t>(y * w + x)];
    }
};

TGrid Read(const TiledImage8& image)
{
    // Reading through GetPixel makes a tile held as a fill and one held as pixels compare equal,
    // so the tests that use this grid check values and not storage.
    TGrid g{image.width, image.height, {}};
    for (int y = 0; y < g.h; ++y)
        for (int x = 0; x < g.w; ++x)
            g.p.push_back(image.GetPixel(x, y));
    return g;
}

// 300 x 260 (3 x 3 tiles, the right column and bottom row partial): a fully
// selected tile held as a fill, a grey tile held as a fill, random grey dots,
// a soft-edged disc, and a lone pixel far from everything.
void MakeMixed(TiledImage8& image, std::uint32_t seed)
{
    ASSERT_TRUE(image.Resize(300, 260));
    // Tile (2, 0) is the partial strip x 256 to 299, y 0 to 127, and tile (0, 2) has only the rows
    // 256 to 259. The dots, the disc and the lone pixel land in other tiles, so both stay fills.
    image.SetTileFill(2, 0, 255);
    image.SetTileFill(0, 2, 90);
    std::mt19937 rng(seed);
    // Keeps the dots within tile (0, 1), directly above the grey fill, so windows near that border
    // mix both kinds of tile.
    for (int i = 0; i < 200; ++i)
        image.SetPixel(static_cast<int>(rng() % 128), 128 + static_cast<int>(rng() % 128),
                       static_cast<std::uint8_t>(rng() % 256));
    for (int y = 20; y < 110; ++y)
        for (int x = 140; x < 230; ++x) {
            const double d = std::hypot(x - 185.0, y - 65.0);
            if (d < 40.0)
                image.SetPixel(x, y, static_cast<std::uint8_t>(std::min(255.0, (40.0 - d) * 40.0)));
        }
    image.SetPixel(280, 250, 200);
}

// out[x] = extreme of row over [x - w, x + w], outside counting as `outside`.
TPlane WindowExtreme(const TPlane& row, int w, bool isMax, std::uint8_t outside)
{
    const int n = static_cast<int>(row.size());
    const auto at = [&](int x) { return x < 0 || x >= n ? outside : row[static_cast<std::size_t>(x)]; };
    // Ties count as better, so of equal values the newer index stays, which is the one that leaves
    // the window later.
    const auto better = [isMax](std::uint8_t a, std::uint8_t b) { return isMax ? a >= b : a <= b; };
    TPlane out(row.size());
    // Holds indexes whose values get worse from front to back, so the front is the extreme of the
    // window. Take {5, 1, 2} with w = 1, maximum and 0 outside: at x = 2 the value 2 drops the 1,
    // and at x = 3 index 0 has left the window, which gives {5, 5, 2}.
    std::deque<int> q;
    // x is the right end of the window and the centre trails it by w, so the first result comes at
    // x = w, once -w to w has been queued. Running w past the row lets the last centres see the
    // outside value.
    for (int x = -w; x < n + w; ++x) {
        while (!q.empty() && better(at(x), at(q.back())))
            q.pop_back();
        q.push_back(x);
        const int centre = x - w;
        if (centre < 0)
            continue;
        // The queue cannot run empty here, because x itself was just pushed and lies inside the
        // window.
        while (q.front() < centre - w)
            q.pop_front();
        out[static_cast<std::size_t>(centre)] = at(q.front());
    }
    return out;
}

enum class EShape { kSquare, kPlus, kDisc };

// The element as span rows: half-width per row offset dy = -r .. r.
std::vector<int> Spans(EShape shape, int r)
{
    // For r = 2 the disc gives 0, 1, 2, 1, 0, which is 1 + 3 + 5 + 3 + 1 = 13 pixels, and the plus
    // gives 0, 0, 2, 0, 0, which is 9.
    std::vector<int> w;
    for (int dy = -r; dy <= r; ++dy) {
        if (shape == EShape::kSquare)
            w.push_back(r);
        else if (shape == EShape::kPlus)
            w.push_back(dy == 0 ? r : 0);
        else
            w.push_back(static_cast<int>(std::floor(std::sqrt(static_cast<double>(r) * r - dy * dy))));
    }
    return w;
}

// The square separably: rows, then columns of the row result.
TGrid SquareReference(const TGrid& g, int r, bool isMax, std::uint8_t outside)
{
    TGrid rows{g.w, g.h, TPlane(g.p.size())};
    for (int y = 0; y < g.h; ++y) {
        const TPlane line(g.p.begin() + y * g.w, g.p.begin() + (y + 1) * g.w);
        const TPlane ext = WindowExtreme(line, r, isMax, outside);
        std::copy(ext.begin(), ext.end(), rows.p.begin() + y * g.w);
    }
    TGrid out{g.w, g.h, TPlane(g.p.size())};
    TPlane column(static_cast<std::size_t>(g.h));
    for (int x = 0; x < g.w; ++x) {
        for (int y = 0; y < g.h; ++y)
            column[static_cast<std::size_t>(y)] = rows.p[static_cast<std::size_t>(y * g.w + x)];
        // Rows beyond the top and bottom would have the outside value as their row extreme too, so
        // passing it again here equals one window over the whole square.
        const TPlane ext = WindowExtreme(column, r, isMax, outside);
        for (int y = 0; y < g.h; ++y)
            out.p[static_cast<std::size_t>(y * g.w + x)] = ext[static_cast<std::size_t>(y)];
    }
    return out;
}

TGrid Reference(const TGrid& g, EShape shape, int r, bool isMax, std::uint8_t outside)
{
    // The general way below makes 2r + 1 passes over the image, 601 at r = 300; the separable one
    // needs two.
    if (shape == EShape::kSquare)
        return SquareReference(g, r, isMax, outside);
    const std::vector<int> spans = Spans(shape, r);
    // Neutral start values: any pixel replaces 0 in a maximum and 255 in a minimum unless it is
    // equal.
    TGrid out{g.w, g.h, TPlane(g.p.size(), isMax ? 0 : 255)};
    TPlane row(static_cast<std::size_t>(g.w));
    for (int dy = -r; dy <= r; ++dy) {
        const int w = spans[static_cast<std::size_t>(dy + r)];
        for (int y = 0; y < g.h; ++y) {
            for (int x = 0; x < g.w; ++x)
                row[static_cast<std::size_t>(x)] = g.At(x, y + dy, outside);
            // For the plus, w is 0 except in the middle row, so there each pixel stands for
            // itself.
            const TPlane ext = WindowExtreme(row, w, isMax, outside);
            for (int x = 0; x < g.w; ++x) {
                std::uint8_t& o = out.p[static_cast<std::size_t>(y * g.w + x)];
                o = isMax ? std::max(o, ext[static_cast<std::size_t>(x)]) : std::min(o, ext[static_cast<std::size_t>(x)]);
            }
        }
    }
    return out;
}

struct TOpCase {
    const char* name;
    EShape shape;
    bool isMax;
    // What the operation takes for pixels beyond the image; the reference has to be given the same
    // value.
    std::uint8_t outside;
    std::function<bool(TiledImage8&, int)> run;
};

std::vector<TOpCase> OpCases()
{
    // For ErodeTiled8Round the third argument picks the border rule: 1 goes with 0 outside, 2 with
    // 255. It has to agree with the outside column.
    return {
        {"square dilation", EShape::kSquare, true, 0, [](TiledImage8& i, int r) { return DilateTiled8(i, r, nullptr); }},
        {"plus dilation", EShape::kPlus, true, 0, [](TiledImage8& i, int r) { return DilateTiled8Cross(i, r, nullptr); }},
        {"disc dilation", EShape::kDisc, true, 0, [](TiledImage8& i, int r) { return DilateTiled8Round(i, r, nullptr); }},
        {"square erosion", EShape::kSquare, false, 0, [](TiledImage8& i, int r) { return ErodeTiled8(i, r, nullptr); }},
        {"square erosion, edges kept", EShape::kSquare, false, 255,
         [](TiledImage8& i, int r) { return ErodeTiled8Alt(i, r, nullptr); }},
        {"disc erosion", EShape::kDisc, false, 0,
         [](TiledImage8& i, int r) { return ErodeTiled8Round(i, r, 1, nullptr); }},
        {"disc erosion, edges kept", EShape::kDisc, false, 255,
         [](TiledImage8& i, int r) { return ErodeTiled8Round(i, r, 2, nullptr); }},
    };
}

TEST(Morphology_Reference, EveryElementMatchesTheDefinitionAcrossTiles)
{
    TiledImage8 source;
    MakeMixed(source, 7);
    const TGrid g = Read(source);
    for (const TOpCase& c : OpCases()) {
        // Radii below a tile, at the tile reach boundaries and past the image.
        for (int r : {1, 2, 9, 127, 128, 300}) {
            // Discs run at 1, 2, 9 and 128 only. At 128 the reference already makes 257 passes
            // over the image.
            if (c.shape == EShape::kDisc && (r > 128 || r == 127))
                continue;
            TiledImage8 image;
            ASSERT_TRUE(image.Assign(source));
            ASSERT_TRUE(c.run(image, r));
            const TGrid want = Reference(g, c.shape, r, c.isMax, c.outside);
            const TGrid got = Read(image);
            ASSERT_EQ(got.p, want.p) << c.name << " r=" << r;
        }
    }
}

TEST(Morphology_Reference, RadiusZeroLeavesEveryImageAsItWas)
{
    TiledImage8 source;
    MakeMixed(source, 3);
    const TGrid g = Read(source);
    for (const TOpCase& c : OpCases()) {
        TiledImage8 image;
        ASSERT_TRUE(image.Assign(source));
        EXPECT_TRUE(c.run(image, 0));
        EXPECT_EQ(Read(image).p, g.p) << c.name;
    }
}

// Counts pixels at v or above, v included, so 255 counts the fully selected ones.
int CountAbove(const TiledImage8& image, std::uint8_t v)
{
    int n = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            n += image.GetPixel(x, y) >= v;
    return n;
}

TEST(Morphology_Elements, SinglePixelGrowsIntoTheElement)
{
    struct {
        std::function<bool(TiledImage8&, int)> run;
        int pixels;
    } cases[] = {
        {[](TiledImage8& i, int r) { return DilateTiled8(i, r, nullptr); }, 25},
        {[](TiledImage8& i, int r) { return DilateTiled8Cross(i, r, nullptr); }, 9},
        {[](TiledImage8& i, int r) { return DilateTiled8Round(i, r, nullptr); }, 13},
    };
    for (const auto& c : cases) {
        TiledImage8 image;
        ASSERT_TRUE(image.Resize(300, 200));
        image.SetPixel(100, 100, 255);
        ASSERT_TRUE(c.run(image, 2));
        EXPECT_EQ(CountAbove(image, 255), c.pixels);
        // (98, 98) is a corner of the 5 x 5 square, which the plus and the disc leave out; (102,
        // 100) is the right end of the middle row in all three.
        EXPECT_EQ(image.GetPixel(98, 98), c.pixels == 25 ? 255 : 0);
        EXPECT_EQ(image.GetPixel(102, 100), 255);
    }
    // A disc of radius 5 covers 81 pixels.
    TiledImage8 image;
    ASSERT_TRUE(image.Resize(300, 200));
    image.SetPixel(100, 100, 255);
    ASSERT_TRUE(DilateTiled8Round(image, 5, nullptr));
    // Half-widths 5, 4, 4, 4, 3, 0 for the rows 0 to 5 away from the centre give 11 + 2 * (9 + 9 +
    // 9 + 7 + 1) = 81.
    EXPECT_EQ(CountAbove(image, 255), 81);
}

TEST(Morphology_Elements, FullySelectedImageErodesFromEveryEdgeUnlessEdgesAreKept)
{
    for (int op = 0; op < 3; ++op) {
        TiledImage8 image;
        ASSERT_TRUE(image.Resize(300, 200));
        image.Fill(255);
        if (op == 0)
            ASSERT_TRUE(ErodeTiled8(image, 3, nullptr));
        else if (op == 1)
            ASSERT_TRUE(ErodeTiled8Round(image, 3, 1, nullptr));
        else
            ASSERT_TRUE(ErodeTiled8Alt(image, 3, nullptr));
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 300; ++x) {
                // With radius 3, x = 2 reaches x = -1 and falls to 0, while x = 3 and x = 296 just
                // reach the columns 0 and 299 and stay selected.
                const bool inside = op == 2 || (x >= 3 && x <= 296 && y >= 3 && y <= 196);
                ASSERT_EQ(image.GetPixel(x, y), inside ? 255 : 0) << op << " at " << x << "," << y;
            }
    }
}

TEST(Morphology_Tiles, UniformResultsHoldNoTileMemory)
{
    // A fully selected canvas dilated stays a set of fills; erosion keeps
    // tiles only along the edges; an empty mask stays empty.
    TiledImage8 full;
    ASSERT_TRUE(full.Resize(600, 500));
    full.Fill(255);
    ASSERT_TRUE(DilateTiled8Round(full, 20, nullptr));
    EXPECT_FALSE(full.HasTiles());
    EXPECT_EQ(full.GetPixel(599, 499), 255);

    // Works on the mask the dilation left. Tile (2, 2) covers 256 to 383 both ways, farther than
    // 10 from any edge, so it stays 255 throughout; tile (0, 0) mixes 0 and 255 and needs pixels.
    ASSERT_TRUE(ErodeTiled8(full, 10, nullptr));
    EXPECT_EQ(full.FindTile(2, 2), nullptr);
    EXPECT_EQ(full.TileFill(2, 2), 255);
    EXPECT_NE(full.FindTile(0, 0), nullptr);

    TiledImage8 empty;
    ASSERT_TRUE(empty.Resize(600, 500));
    ASSERT_TRUE(DilateTiled8Round(empty, 50, nullptr));
    ASSERT_TRUE(ErodeTiled8Round(empty, 50, 1, nullptr));
    EXPECT_FALSE(empty.HasTiles());
}

TEST(Morphology_OneBit, PassesMatchTheEightBitOnesOnSetAndClearPixels)
{
    TiledImage1 bits;
    TiledImage8 bytes;
    ASSERT_TRUE(bits.Resize(290, 150));
    ASSERT_TRUE(bytes.Resize(290, 150));
    std::mt19937 rng(5);
    for (int i = 0; i < 300; ++i) {
        const int x = static_cast<int>(rng() % 290), y = static_cast<int>(rng() % 150);
        bits.SetPixel(x, y, 1);
        bytes.SetPixel(x, y, 255);
    }
    bits.SetTileFill(1, 0, 1);
    bytes.SetTileFill(1, 0, 255);
    // 130 is more than the 128 pixels of a tile, so the reach goes past the directly neighbouring
    // tile.
    for (int r : {1, 4, 130}) {
        for (bool dilate : {true, false}) {
            TiledImage1 b1;
            TiledImage8 b8;
            ASSERT_TRUE(b1.Assign(bits));
            ASSERT_TRUE(b8.Assign(bytes));
            ASSERT_TRUE(dilate ? DilateTiled1(b1, r, nullptr) : ErodeTiled1(b1, r, nullptr));
            ASSERT_TRUE(dilate ? DilateTiled8(b8, r, nullptr) : ErodeTiled8(b8, r, nullptr));
            for (int y = 0; y < 150; ++y)
                for (int x = 0; x < 290; ++x)
                    ASSERT_EQ(b1.GetPixel(x, y) ? 255 : 0, b8.GetPixel(x, y)) << r << dilate << " " << x << "," << y;
        }
    }
}

TEST(Morphology_Progress, ACallbackAnsweringStopLeavesTheImageUnchanged)
{
    // Each report takes the 100 ms report throttle's window, so the first
    // report of the disc stage is passed on and refused.
    const test::TFakeProgressClock clock;
    // Static, so that the lambda can count without a capture.
    static int calls;
    calls = 0;
    const TProgressCallback stop = [](TNumberVariant) {
        ++calls;
        test::TFakeProgressClock::PassWindow();
        return 0;
    };
    TiledImage8 source;
    MakeMixed(source, 11);
    const TGrid before = Read(source);
    for (bool dilate : {true, false}) {
        TiledImage8 image;
        ASSERT_TRUE(image.Assign(source));
        calls = 0;
        // Opens the throttle window again, so that the first report of this run is not held back
        // because of the run before.
        test::TFakeProgressClock::PassWindow();
        bool stopped = false;
        const bool done
            = dilate ? DilateTiled8Round(image, 6, stop, &stopped) : ErodeTiled8Round(image, 6, 1, stop, &stopped);
        EXPECT_FALSE(done);
        EXPECT_TRUE(stopped);
        EXPECT_GT(calls, 0);
        EXPECT_EQ(Read(image).p, before.p);
    }
}

TEST(Morphology_Refusal, RoundOperationsFailWithTheImageUnchangedOrGiveTheWholeResult)
{
    // The disc stage's work buffers and tiles are taken on the calling
    // thread. A cell without its buffers would keep the square or plus
    // bound where the disc value belongs.
    const TMultithreading serial(false);
    TiledImage8 source;
    MakeMixed(source, 5);
    const TGrid before = Read(source);
    for (bool dilate : {true, false}) {
        // Shared by the runs below and not reset between them, so a stop told by one run also
        // shows in the later ones.
        bool stopped = false;
        const auto run = [dilate, &stopped](TiledImage8& image) {
            return dilate ? DilateTiled8Round(image, 6, nullptr, &stopped)
                          : ErodeTiled8Round(image, 6, 1, nullptr, &stopped);
        };
        TiledImage8 image;
        ASSERT_TRUE(image.Assign(source));
        bool done = false;
        // A run with nothing refused tells how many allocations there are to refuse and gives the
        // whole result to compare with.
        const int used = CountAllocations([&] { done = run(image); }, EAllocations::kChecked);
        ASSERT_TRUE(done);
        const TGrid whole = Read(image);
        // If the operation changed nothing, a whole result and an unchanged image could not be
        // told apart.
        ASSERT_NE(whole.p, before.p);
        int failures = 0;
        for (int at = 0; at < used; ++at) {
            ASSERT_TRUE(image.Assign(source));
            // Stays false when the run throws before it can assign its answer.
            done = false;
            const TRefusedRun refused = RunRefusingOnly(at, [&] { done = run(image); }, EAllocations::kChecked);
            // Two outcomes are allowed: success in spite of the refusal, with the complete result,
            // or failure, by false or by exception, with the source pixels intact. A partly worked
            // image fits neither.
            if (done && !refused.threw) {
                EXPECT_EQ(Read(image).p, whole.p) << (dilate ? "dilation" : "erosion") << ": allocation " << at
                                                  << " of " << used << " refused, a result unlike the whole one";
            } else {
                ++failures;
                EXPECT_EQ(Read(image).p, before.p) << (dilate ? "dilation" : "erosion") << ": allocation " << at
                                                   << " of " << used << " refused, failure with the image changed";
                EXPECT_FALSE(stopped) << (dilate ? "dilation" : "erosion") << ": allocation " << at
                                      << " refused, memory running out told as a stop";
            }
        }
        // At least one refusal must end in failure, or the check for an unchanged image has not
        // been exercised.
        EXPECT_GT(failures, 0);
    }
}

}  // namespace morphology_test
} // namespace vorn::test
