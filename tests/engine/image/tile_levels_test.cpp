#include "engine/image/tile_levels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

namespace vorn {
namespace tile_levels_test {

TEST(TileLevels, SidesFollowLevelZero)
{
    struct Case {
        int side0;
        int sides[7];
    };
    const Case up[] = {
        {1, {1, 1, 1, 1, 1, 1, 1}},
        {2, {2, 1, 1, 1, 1, 1, 1}},
        {5, {2, 2, 1, 1, 1, 1, 1}},
        {100, {50, 26, 12, 6, 4, 2, 1}},
        {128, {64, 32, 16, 8, 4, 2, 2}},
        {1000, {500, 250, 126, 62, 32, 16, 8}},
        {1001, {500, 250, 126, 62, 32, 16, 8}},
        {3000, {1500, 750, 376, 188, 94, 46, 24}},
        {32760, {16380, 8190, 4096, 2048, 1024, 512, 256}},
    };
    for (const Case& c : up)
        for (int n = 1; n <= 7; ++n)
            EXPECT_EQ(LevelSide(c.side0, n), c.sides[n - 1]) << c.side0 << " level " << n;
    const int down[7] = {500, 250, 124, 62, 30, 14, 6};
    for (int n = 1; n <= 7; ++n)
        EXPECT_EQ(LevelSideRoundedDown(1000, n), down[n - 1]) << "level " << n;
    EXPECT_EQ(LevelSideRoundedDown(1, 3), 1);
}

// A 128 x 128 tile whose top-left 2 x 2 block is given; the kernels' first
// quadrant pixel is its reduction.
TEST(TileLevels, BlockReductions)
{
    struct Case8 {
        TBpp8 p[4];
        TBpp8 expected;
    };
    for (const Case8& c : {Case8{{255, 255, 255, 254}, 254}, Case8{{1, 0, 0, 0}, 0}, Case8{{3, 5, 7, 9}, 6}}) {
        std::vector<TBpp8> tile(128 * 128, 0), out(128 * 64, 0xee);
        tile[0] = c.p[0], tile[1] = c.p[1], tile[128] = c.p[2], tile[129] = c.p[3];
        HalveTile8(tile.data(), out.data(), 0);
        EXPECT_EQ(out[0], c.expected);
        EXPECT_EQ(out[64], 0xee) << "wrote past the quadrant";
    }
    struct Case32 {
        TBpp32 p[4];
        TBpp32 expected;
    };
    const Case32 cases32[] = {
        {{0xffff0000u, 0x00000000u, 0x00000000u, 0x00000000u}, 0x3fff0000u},   // red at alpha 63
        {{0xff000001u, 0xff000002u, 0xff000002u, 0xff000002u}, 0xff000001u},   // opaque: plain sums >> 2
        {{0x00ff0000u, 0x0000ff00u, 0x000000ffu, 0x00123456u}, 0x00000000u},   // all transparent
        {{0x80ff0000u, 0x400000ffu, 0x00000000u, 0x00000000u}, 0x30aa0055u},   // weighted by alpha
    };
    for (const Case32& c : cases32) {
        std::vector<TBpp32> tile(128 * 128, 0), out(128 * 64, 0xeeeeeeeeu);
        tile[0] = c.p[0], tile[1] = c.p[1], tile[128] = c.p[2], tile[129] = c.p[3];
        HalveTile32(tile.data(), out.data(), 0);
        EXPECT_EQ(out[0], c.expected) << std::hex << c.p[0];
        EXPECT_EQ(out[64], 0xeeeeeeeeu);
    }
    // 1-bit: 0..4 set pixels of the block at column 6 (bits 6, 7 of byte 0).
    const TBpp8 coverage[5] = {0, 64, 128, 192, 255};
    for (int set = 0; set <= 4; ++set) {
        std::vector<TBpp1> tile(16 * 128, 0);
        std::vector<TBpp8> out(128 * 64, 0xee);
        const int bits[4][2] = {{6, 0}, {7, 0}, {6, 1}, {7, 1}};
        for (int i = 0; i < set; ++i)
            tile[bits[i][1] * 16] |= static_cast<TBpp1>(1u << bits[i][0]);
        HalveTile1To8(tile.data(), out.data(), 0);
        EXPECT_EQ(out[3], coverage[set]) << set << " set";
        EXPECT_EQ(out[2], 0);
    }
    // Null sources fill the quadrant.
    std::vector<TBpp8> out(128 * 64, 0);
    HalveTile1To8(nullptr, out.data(), 3);
    EXPECT_EQ(out[63 * 128 + 63], 255);
    EXPECT_EQ(out[63 * 128 + 64], 0);
}

// --- Pyramids of every flavour, owned by a small holder ---------------------------

template <class TBase, class TLevel>
struct Holder {
    TiledImage<TBase> store;
    TTilePyramid<TBase, TLevel> pyramid;

    Holder()
    {
        pyramid.base = &store;
        for (auto*& level : pyramid.levels)
            level = new TiledImage<TLevel>();
    }
    ~Holder()
    {
        for (auto*& level : pyramid.levels)
            delete level;
    }
};

using Holder8 = Holder<CImage8, CImage8>;
using Holder32 = Holder<CImage32, CImage32>;
using Holder1 = Holder<CImage1, CImage8>;

bool Resize(TTilePyramid8& p) { return ResizeLevels8(p); }
bool Resize(TTilePyramid32& p) { return ResizeLevels32(p); }
bool Resize(TTilePyramid1& p) { return ResizeLevels1(p); }
bool Recompute(TTilePyramid8& p) { return RecomputeLevels8(p); }
bool Recompute(TTilePyramid32& p) { return RecomputeLevels32(p); }
bool Recompute(TTilePyramid1& p) { return RecomputeLevels1(p); }
void Update(TTilePyramid8& p, const TRect& r) { UpdateLevelsInRect8(p, r.x, r.y, r.width, r.height); }
void Update(TTilePyramid32& p, const TRect& r) { UpdateLevelsInRect32(p, r.x, r.y, r.width, r.height); }
void Update(TTilePyramid1& p, const TRect& r) { UpdateLevelsInRect1(p, r.x, r.y, r.width, r.height); }
void HalveRect(TiledImage8* d, const TiledImage8* s, const TRect& r) { HalveTiled8Rect(d, s, r.x, r.y, r.width, r.height); }
void HalveRect(TiledImage32* d, const TiledImage32* s, const TRect& r) { HalveTiled32Rect(d, s, r.x, r.y, r.width, r.height); }
void HalveRect(TiledImage8* d, const TiledImage1* s, const TRect& r) { HalveTiled1To8Rect(d, s, r.x, r.y, r.width, r.height); }

// The level walk of the holders that call the rectangle kernels themselves:
// level i + 1 from level i over the rectangle widened to multiples of
// 2^(i+1) and divided by 2^i.
template <class TBase, class TLevel>
void UpdateByRectangleKernels(TTilePyramid<TBase, TLevel>& p, const TRect& changed)
{
    for (int i = 0; i < 7; ++i) {
        TRect r = changed;
        r.AlignToGridSquare(2 << i);
        r.Divide(1 << i);
        if (i == 0)
            HalveRect(p.levels[0], p.base, r);
        else
            HalveRect(p.levels[i], p.levels[i - 1], r);
    }
}

// Independent statements of the block values.
TBpp8 Block8(TBpp8 a, TBpp8 b, TBpp8 c, TBpp8 d) { return static_cast<TBpp8>((a + b + c + d) >> 2); }
TBpp32 Block32(TBpp32 a, TBpp32 b, TBpp32 c, TBpp32 d)
{
    const TBpp32 q[4] = {a, b, c, d};
    std::uint32_t s = 0;
    for (TBpp32 v : q)
        s += v >> 24;
    if (s == 0)
        return 0;
    TBpp32 out = (s >> 2) << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        std::uint32_t sum = 0;
        for (TBpp32 v : q)
            sum += s == 1020 ? ((v >> shift) & 255) : ((v >> shift) & 255) * (v >> 24);
        out |= (s == 1020 ? sum >> 2 : sum / s) << shift;
    }
    return out;
}
TBpp8 Block1(TBpp1 a, TBpp1 b, TBpp1 c, TBpp1 d)
{
    const int n = a + b + c + d;
    return static_cast<TBpp8>(n == 4 ? 255 : 64 * n);
}
TBpp8 Block(const TiledImage8&, TBpp8 a, TBpp8 b, TBpp8 c, TBpp8 d) { return Block8(a, b, c, d); }
TBpp32 Block(const TiledImage32&, TBpp32 a, TBpp32 b, TBpp32 c, TBpp32 d) { return Block32(a, b, c, d); }
TBpp8 Block(const TiledImage1&, TBpp1 a, TBpp1 b, TBpp1 c, TBpp1 d) { return Block1(a, b, c, d); }
TBpp8 OfValue(const TiledImage1&, TBpp1 v) { return (v & 1) ? 255 : 0; }
template <class P>
P OfValue(const TiledImage<CImage8>&, P v) { return v; }
template <class P>
P OfValue(const TiledImage<CImage32>&, P v) { return v; }

// What any pixel of a position holds, also beyond the store's edge inside
// the grid (the tile's pixel, or the fill); 0 outside the grid.
template <class T>
typename TiledImage<T>::Pixel ReadAnywhere(const TiledImage<T>& store, int x, int y)
{
    const int col = x / 128, row = y / 128;
    if (!store.IsInGrid(col, row))
        return 0;
    if (const T* tile = store.FindTile(col, row))
        return TTiledTraits<T>::GetTilePixel(*tile, x % 128, y % 128);
    return TTiledTraits<T>::ReadFill(store.TileFill(col, row));
}

// Level pixel (x, y) by the rules: an absent source tile passes its fill, a
// uniform one its value, any other one the block reduction.
template <class TSrc, class TDst>
::testing::AssertionResult LevelFollowsRules(const TiledImage<TDst>& level, const TiledImage<TSrc>& source)
{
    for (int y = 0; y < level.height; ++y) {
        for (int x = 0; x < level.width; ++x) {
            const int sx = 2 * x, sy = 2 * y;
            typename TiledImage<TDst>::Pixel expected{};
            const TSrc* tile = source.FindTile(sx / 128, sy / 128);
            typename TiledImage<TSrc>::Pixel uniform{};
            if (!source.IsInGrid(sx / 128, sy / 128))
                expected = 0;
            else if (!tile)
                expected = OfValue(source, TTiledTraits<TSrc>::ReadFill(source.TileFill(sx / 128, sy / 128)));
            else if (TTiledTraits<TSrc>::IsUniformGet(*tile, uniform))
                expected = OfValue(source, uniform);
            else
                expected = Block(source, ReadAnywhere(source, sx, sy), ReadAnywhere(source, sx + 1, sy),
                                 ReadAnywhere(source, sx, sy + 1), ReadAnywhere(source, sx + 1, sy + 1));
            if (level.GetPixel(x, y) != expected)
                return ::testing::AssertionFailure() << "level pixel (" << x << ", " << y << ") is "
                                                     << +level.GetPixel(x, y) << ", expected " << +expected;
        }
    }
    return ::testing::AssertionSuccess();
}

template <class TLevel>
::testing::AssertionResult SameLevel(const TiledImage<TLevel>& a, const TiledImage<TLevel>& b)
{
    if (a.width != b.width || a.height != b.height)
        return ::testing::AssertionFailure() << "sizes differ";
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (a.GetPixel(x, y) != b.GetPixel(x, y))
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << "): " << +a.GetPixel(x, y)
                                                     << " after the update, " << +b.GetPixel(x, y)
                                                     << " after a rebuild";
    return ::testing::AssertionSuccess();
}

template <class T>
typename TiledImage<T>::Pixel RandomPixel(std::mt19937& rng)
{
    using P = typename TiledImage<T>::Pixel;
    if constexpr (std::is_same_v<T, CImage1>)
        return static_cast<P>(rng() & 1);
    else if constexpr (std::is_same_v<T, CImage8>)
        return static_cast<P>(rng() % 4 == 0 ? 0 : rng() % 4 == 0 ? 255 : rng());
    else  // opaque, transparent and partly transparent colours, and 0
        return rng() % 4 == 0 ? 0u : rng() % 3 == 0 ? (0xff000000u | rng()) : rng() % 5 == 0 ? (rng() & 0xffffffu) : static_cast<P>(rng());
}

// Random content inside r: single pixels, a rectangle, and, for tiles wholly
// inside r, fill values and uniform tiles.
template <class T>
void PaintRandomly(std::mt19937& rng, TiledImage<T>& store, const TRect& r)
{
    for (int row = 0; row < store.tilesDown; ++row) {
        for (int col = 0; col < store.tilesAcross; ++col) {
            const TRect tile(col * 128, row * 128, 128, 128);
            if (!r.ContainsRect(tile) || rng() % 3)
                continue;
            if (rng() % 2) {
                store.SetTileFill(col, row, RandomPixel<T>(rng));
            } else if (T* t = store.GetTile(col, row)) {
                TTiledTraits<T>::FillTile(*t, RandomPixel<T>(rng));
            }
        }
    }
    const int dots = static_cast<int>(rng() % 300);
    for (int i = 0; i < dots; ++i) {
        const int x = r.x + static_cast<int>(rng() % r.width);
        const int y = r.y + static_cast<int>(rng() % r.height);
        store.SetPixel(x, y, RandomPixel<T>(rng));
    }
    if (rng() % 2) {
        const int x = r.x + static_cast<int>(rng() % r.width);
        const int y = r.y + static_cast<int>(rng() % r.height);
        const int w = 1 + static_cast<int>(rng() % (r.x + r.width - x));
        const int h = 1 + static_cast<int>(rng() % (r.y + r.height - y));
        const auto v = RandomPixel<T>(rng);
        for (int yy = y; yy < y + h; ++yy)
            for (int xx = x; xx < x + w; ++xx)
                store.SetPixel(xx, yy, v);
    }
}

// Seeds of the random sweep; VORN_LEVELS_SEED runs one other seed instead.
// Seeds 4, 6 and 8 once caught levels left stale by changes beyond the
// store's edge.
std::vector<unsigned> SweepSeeds()
{
    if (const char* seed = std::getenv("VORN_LEVELS_SEED"))
        return {static_cast<unsigned>(std::atoi(seed))};
    return {2024u, 4u, 6u, 8u, 9u};
}

template <class H>
class TileLevelsFlavours : public ::testing::Test {};
using Flavours = ::testing::Types<Holder8, Holder32, Holder1>;
TYPED_TEST_SUITE(TileLevelsFlavours, Flavours);

TYPED_TEST(TileLevelsFlavours, EveryLevelFollowsTheReductionRules)
{
    std::mt19937 rng(99);
    for (const TSize size : {TSize{700, 500}, TSize{128, 128}, TSize{1, 1}, TSize{300, 3}, TSize{1001, 130}}) {
        SCOPED_TRACE(::testing::Message() << size.width << " x " << size.height);
        TypeParam h;
        ASSERT_TRUE(h.store.Resize(size.width, size.height));
        PaintRandomly(rng, h.store, TRect(0, 0, size.width, size.height));
        ASSERT_TRUE(Resize(h.pyramid));
        ASSERT_TRUE(Recompute(h.pyramid));
        ASSERT_TRUE(LevelFollowsRules(*h.pyramid.levels[0], h.store));
        for (int n = 1; n < 7; ++n) {
            EXPECT_EQ(h.pyramid.levels[n]->width, LevelSide(size.width, n + 1));
            EXPECT_EQ(h.pyramid.levels[n]->height, LevelSide(size.height, n + 1));
            ASSERT_TRUE(LevelFollowsRules(*h.pyramid.levels[n], *h.pyramid.levels[n - 1])) << "level " << n + 1;
        }
    }
}

// The central property: for random stores and random rectangles, updating
// the levels over the rectangle gives the levels a full rebuild gives, on
// every level; both through the pyramid update and through the holders' walk
// of the rectangle kernels.
TYPED_TEST(TileLevelsFlavours, RectangleUpdateEqualsFullRebuild)
{
    for (const unsigned seed : SweepSeeds()) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        std::mt19937 rng(seed);
        for (const TSize size : {TSize{1000, 700}, TSize{128, 128}, TSize{300, 260}, TSize{1, 1}, TSize{2, 900},
                                 TSize{640, 384}}) {
            SCOPED_TRACE(::testing::Message() << size.width << " x " << size.height);
            TypeParam h, reference;
            ASSERT_TRUE(h.store.Resize(size.width, size.height));
            ASSERT_TRUE(reference.store.Resize(size.width, size.height));
            PaintRandomly(rng, h.store, TRect(0, 0, size.width, size.height));
            ASSERT_TRUE(Resize(h.pyramid));
            ASSERT_TRUE(Recompute(h.pyramid));
            ASSERT_TRUE(Resize(reference.pyramid));
            for (int step = 0; step < 12; ++step) {
                // Rectangles of every scale, from one pixel to the whole store.
                const unsigned spanX = rng() % 2 ? 8u : static_cast<unsigned>(size.width);
                const int w = std::min(size.width, 1 + static_cast<int>(rng() % spanX));
                const unsigned spanY = rng() % 2 ? 8u : static_cast<unsigned>(size.height);
                const int hgt = std::min(size.height, 1 + static_cast<int>(rng() % spanY));
                const int x = static_cast<int>(rng() % (size.width - w + 1));
                const TRect r(x, static_cast<int>(rng() % (size.height - hgt + 1)), w, hgt);
                SCOPED_TRACE(::testing::Message() << "step " << step << " rect " << r.x << ", " << r.y << ", "
                                                  << r.width << ", " << r.height);
                PaintRandomly(rng, h.store, r);
                if (step % 2)
                    Update(h.pyramid, r);
                else
                    UpdateByRectangleKernels(h.pyramid, r);

                ASSERT_TRUE(reference.store.Assign(h.store));
                ASSERT_TRUE(Recompute(reference.pyramid));
                for (int n = 0; n < 7; ++n)
                    ASSERT_TRUE(SameLevel(*h.pyramid.levels[n], *reference.pyramid.levels[n])) << "level " << n + 1;
            }
        }
    }
}

TYPED_TEST(TileLevelsFlavours, EmptyStoreGivesEmptyLevels)
{
    TypeParam h;
    ASSERT_TRUE(h.store.Resize(1000, 1000));
    ASSERT_TRUE(Resize(h.pyramid));
    ASSERT_TRUE(h.pyramid.levels[0]->GetTile(1, 1) != nullptr);  // a stale tile goes
    ASSERT_TRUE(Recompute(h.pyramid));
    for (auto* level : h.pyramid.levels) {
        EXPECT_FALSE(level->HasTiles());
        EXPECT_TRUE(level->TileBounds().IsNull());
    }
}

TEST(TileLevels, SinglePixelAtTheOriginReachesTheLastLevel)
{
    Holder8 h;
    ASSERT_TRUE(h.store.Resize(1000, 1000));
    ASSERT_TRUE(RebuildLevels8(h.pyramid));
    h.store.FillRect(0, 0, 128, 128, 200);
    UpdateLevelsInRect8(h.pyramid, 0, 0, 128, 128);
    for (int n = 0; n < 7; ++n)
        EXPECT_EQ(h.pyramid.levels[n]->GetPixel(0, 0), 200) << "level " << n + 1;
    h.store.SetPixel(0, 0, 0);
    UpdateLevelsInRect8(h.pyramid, 0, 0, 1, 1);
    EXPECT_EQ(h.pyramid.levels[0]->GetPixel(0, 0), 150);
    EXPECT_EQ(h.pyramid.levels[1]->GetPixel(0, 0), (150 + 3 * 200) >> 2);
    EXPECT_NE(h.pyramid.levels[6]->GetPixel(0, 0), 200);
}

TEST(TileLevels, UpdateOverEmptyPositionsCreatesNoTile)
{
    Holder8 h;
    ASSERT_TRUE(h.store.Resize(1000, 1000));
    h.store.SetPixel(900, 900, 40);
    ASSERT_TRUE(RebuildLevels8(h.pyramid));
    UpdateLevelsInRect8(h.pyramid, 0, 0, 300, 300);
    EXPECT_EQ(h.pyramid.levels[0]->FindTile(0, 0), nullptr);
    EXPECT_EQ(h.pyramid.levels[1]->FindTile(0, 0), nullptr);
    // A level tile from an earlier content goes back to reading 0 when its
    // source empties, whether it stays a tile or not.
    h.store.SetPixel(10, 10, 80);
    UpdateLevelsInRect8(h.pyramid, 10, 10, 1, 1);
    EXPECT_EQ(h.pyramid.levels[0]->GetPixel(5, 5), 20);
    h.store.ClearTile(0, 0);
    UpdateLevelsInRect8(h.pyramid, 0, 0, 128, 128);
    for (int n = 0; n < 7; ++n)
        EXPECT_EQ(h.pyramid.levels[n]->GetPixel(5 >> n, 5 >> n), 0) << "level " << n + 1;
}

TEST(TileLevels, FillsAndUniformTilesPassTheirValue)
{
    Holder32 h;
    ASSERT_TRUE(h.store.Resize(600, 300));
    h.store.SetTileFill(1, 0, 0xff336699u);
    // A uniform transparent tile with colour bits passes its word unchanged,
    // though a block of such pixels reduces to 0.
    CImage32* tile = h.store.GetTile(2, 1);
    ASSERT_NE(tile, nullptr);
    tile->Fill(0x00ffffffu);
    ASSERT_TRUE(ResizeLevels32(h.pyramid));
    ASSERT_TRUE(RecomputeLevels32(h.pyramid));
    EXPECT_EQ(h.pyramid.levels[0]->GetPixel(64, 0), 0xff336699u);
    EXPECT_EQ(h.pyramid.levels[0]->GetPixel(127, 63), 0xff336699u);
    EXPECT_EQ(h.pyramid.levels[0]->GetPixel(128, 64), 0x00ffffffu);
    EXPECT_EQ(h.pyramid.levels[0]->GetPixel(0, 0), 0u);
    EXPECT_EQ(h.pyramid.levels[1]->GetPixel(32, 0), 0xff336699u);
    // Four uniform quadrants of one value make no tile. From level 3 on the
    // level's single tile also takes quadrants from beyond the grid of the
    // level above, which read as 0; no level shows or reduces from them, so
    // it is no tile either, and every pixel inside the level is 255.
    Holder8 filled;
    ASSERT_TRUE(filled.store.Resize(512, 512));
    filled.store.Fill(255);
    ASSERT_TRUE(RebuildLevels8(filled.pyramid));
    for (int n = 0; n < 7; ++n) {
        const TiledImage8& level = *filled.pyramid.levels[n];
        EXPECT_FALSE(level.HasTiles()) << "level " << n + 1;
        for (int y = 0; y < level.height; ++y)
            for (int x = 0; x < level.width; ++x)
                ASSERT_EQ(level.GetPixel(x, y), 255) << "level " << n + 1;
    }
    Holder1 ones;
    ASSERT_TRUE(ones.store.Resize(300, 300));
    ones.store.SetTileFill(0, 0, 1);
    ASSERT_TRUE(RebuildLevels1(ones.pyramid));
    EXPECT_EQ(ones.pyramid.levels[0]->GetPixel(63, 63), 255);
    EXPECT_EQ(ones.pyramid.levels[0]->GetPixel(64, 63), 0);
    EXPECT_EQ(ones.pyramid.levels[1]->GetPixel(31, 31), 255);
}

// --- A store of one fill value --------------------------------------------------

bool RebuildOf(TTilePyramid8& p) { return RebuildLevels8(p); }
bool RebuildOf(TTilePyramid32& p) { return RebuildLevels32(p); }
bool RebuildOf(TTilePyramid1& p) { return RebuildLevels1(p); }
void HalveWhole(TiledImage8* d, const TiledImage8* s) { HalveTiled8(d, s); }
void HalveWhole(TiledImage32* d, const TiledImage32* s) { HalveTiled32(d, s); }
void HalveWhole(TiledImage8* d, const TiledImage1* s) { HalveTiled1To8(d, s); }

template <class T>
std::int64_t TileCount(const TiledImage<T>& store)
{
    std::int64_t n = 0;
    for (int i = 0; i < store.tileCount; ++i)
        n += store.tiles[i] != nullptr;
    return n;
}

// Whether two stores of one size read alike inside it; two absent
// positions compare by fill value, so that large stores are quick.
template <class T>
::testing::AssertionResult SameInside(const TiledImage<T>& a, const TiledImage<T>& b)
{
    if (a.width != b.width || a.height != b.height)
        return ::testing::AssertionFailure() << "sizes differ";
    for (int row = 0; row < a.tilesDown; ++row)
        for (int col = 0; col < a.tilesAcross; ++col) {
            if (!a.FindTile(col, row) && !b.FindTile(col, row)) {
                if (a.TileFill(col, row) != b.TileFill(col, row))
                    return ::testing::AssertionFailure() << "fills of tile (" << col << ", " << row << ") differ";
                continue;
            }
            for (int y = row * 128; y < std::min(a.height, row * 128 + 128); ++y)
                for (int x = col * 128; x < std::min(a.width, col * 128 + 128); ++x)
                    if (a.GetPixel(x, y) != b.GetPixel(x, y))
                        return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << "): "
                                                             << +a.GetPixel(x, y) << " against " << +b.GetPixel(x, y);
        }
    return ::testing::AssertionSuccess();
}

// A store that reads as one fill value everywhere: its levels read as the
// lone reductions chained level by level read (every quadrant kept, the
// zeros from beyond a grid included), and make no tile at all when no shown
// pixel of any level takes one of those zeros and a block of the value
// reduces to the value; else no more tiles than the chain, and some.
template <class H>
void CheckUniformStore(int w, int h, typename TiledImage<typename H::Base>::Pixel fill, bool noTile)
{
    SCOPED_TRACE(::testing::Message() << w << " x " << h << ", fill " << std::hex << +fill);
    H holder;
    ASSERT_TRUE(holder.store.Resize(w, h));
    holder.store.Fill(fill);
    ASSERT_TRUE(RebuildOf(holder.pyramid));
    std::unique_ptr<TiledImage<typename H::Level>> chain[7];
    std::int64_t made = 0, chained = 0;
    for (int n = 0; n < 7; ++n) {
        chain[n] = std::make_unique<TiledImage<typename H::Level>>();
        ASSERT_TRUE(chain[n]->Resize(LevelSide(w, n + 1), LevelSide(h, n + 1)));
        if (n == 0)
            HalveWhole(chain[0].get(), &holder.store);
        else
            HalveWhole(chain[n].get(), chain[n - 1].get());
        ASSERT_TRUE(SameInside(*holder.pyramid.levels[n], *chain[n])) << "level " << n + 1;
        made += TileCount(*holder.pyramid.levels[n]);
        chained += TileCount(*chain[n]);
    }
    EXPECT_LE(made, chained);
    if (noTile)
        EXPECT_EQ(made, 0) << chained << " tiles when every quadrant is kept";
    else
        EXPECT_GT(made, 0);
}

template <class TBase, class TLevel>
struct TypedHolder : Holder<TBase, TLevel> {
    using Base = TBase;
    using Level = TLevel;
};

// Random stores over a background of one fill value, at sides where the
// zeros from beyond a grid reach shown pixels and where they do not: the
// pyramid shows what the lone reductions chained show.
TEST(TileLevels, PyramidsShowWhatChainedReductionsShow)
{
    std::mt19937 rng(31);
    for (const TSize size : {TSize{384, 640}, TSize{1000, 700}, TSize{128, 1}, TSize{700, 130}, TSize{1280, 256}}) {
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(::testing::Message() << size.width << " x " << size.height << ", round " << round);
            TypedHolder<CImage32, CImage32> h;
            ASSERT_TRUE(h.store.Resize(size.width, size.height));
            h.store.Fill(round == 2 ? 0x00ffffffu : 0xff000000u | rng());
            PaintRandomly(rng, h.store, TRect(0, 0, size.width, size.height));
            ASSERT_TRUE(RebuildOf(h.pyramid));
            TiledImage32 chain[7];
            for (int n = 0; n < 7; ++n) {
                ASSERT_TRUE(chain[n].Resize(LevelSide(size.width, n + 1), LevelSide(size.height, n + 1)));
                HalveTiled32(&chain[n], n == 0 ? &h.store : &chain[n - 1]);
                ASSERT_TRUE(SameInside(*h.pyramid.levels[n], chain[n])) << "level " << n + 1;
            }
        }
    }
}

TEST(TileLevels, UniformStoresMakeLevelsOfFillValues)
{
    using H32 = TypedHolder<CImage32, CImage32>;
    // A page-sized overlay of one colour; the page once made 465 level
    // tiles along its right and bottom edges.
    CheckUniformStore<H32>(30000, 30000, 0xff336699u, true);
    CheckUniformStore<H32>(30000, 30000, 0x80406080u, true);
    CheckUniformStore<H32>(1000, 700, 0xff336699u, true);
    CheckUniformStore<H32>(130, 2000, 0x01020304u, true);
    CheckUniformStore<H32>(1, 1, 0xff336699u, true);
    // 3 tiles across: level 7 is 4 pixels wide, and its last pixel reduces
    // from beyond the grid of level 0, where the zeros show.
    CheckUniformStore<H32>(384, 200, 0xff336699u, false);
    // A transparent colour reduces to 0 in a block: a level below may not
    // read a fill of it where it read a tile.
    CheckUniformStore<H32>(1000, 700, 0x00ffffffu, false);
    using H8 = TypedHolder<CImage8, CImage8>;
    CheckUniformStore<H8>(30000, 30000, 200, true);
    CheckUniformStore<H8>(384, 384, 200, false);
    using H1 = TypedHolder<CImage1, CImage8>;
    CheckUniformStore<H1>(30000, 30000, 1, true);
    CheckUniformStore<H1>(777, 1300, 1, true);
}

// The alternative rebuild reads a level's absent tiles as 0 whatever their
// fill: a level tile whose quadrants differ only past the reach stays a tile
// there, since as a fill it would read as 0 to the level below.
TEST(TileLevels, AlternativeRebuildKeepsTilesThatReadAsTheirPixels)
{
    Holder8 h;
    ASSERT_TRUE(h.store.Resize(300, 300));
    for (int row = 0; row < h.store.tilesDown; ++row)
        for (int col = 0; col < h.store.tilesAcross; ++col) {
            CImage8* tile = h.store.GetTile(col, row);
            ASSERT_NE(tile, nullptr);
            TTiledTraits<CImage8>::FillTile(*tile, 200);
        }
    ASSERT_TRUE(RebuildLevels8Alt(h.pyramid));
    // Level 1 is 150 wide: its tile column 1 takes the uniform tiles of
    // column 2 and nothing from beyond the grid. Level 2 reads the tile.
    const TiledImage8& level2 = *h.pyramid.levels[1];
    ASSERT_EQ(level2.width, 74);
    EXPECT_EQ(level2.GetPixel(10, 10), 0) << "from level 1's fill, read as 0";
    EXPECT_EQ(level2.GetPixel(70, 10), 200) << "from level 1's tile";
}

TEST(TileLevels, AlternativeRebuildIgnoresFillsOfWholeTileSources)
{
    Holder8 h;
    ASSERT_TRUE(h.store.Resize(1000, 1000));
    h.store.SetTileFill(0, 0, 200);
    h.store.SetPixel(200, 5, 9);
    ASSERT_TRUE(RebuildLevels8Alt(h.pyramid));
    const int down[7] = {500, 250, 124, 62, 30, 14, 6};
    for (int n = 0; n < 7; ++n)
        EXPECT_EQ(h.pyramid.levels[n]->width, down[n]);
    EXPECT_EQ(h.pyramid.levels[0]->GetPixel(10, 10), 0);
    ASSERT_TRUE(RebuildLevels8(h.pyramid));
    EXPECT_EQ(h.pyramid.levels[0]->width, 500);
    EXPECT_EQ(h.pyramid.levels[0]->GetPixel(10, 10), 200);
    // Sources narrower than a tile keep their fills.
    Holder8 small;
    ASSERT_TRUE(small.store.Resize(100, 100));
    small.store.Fill(200);
    ASSERT_TRUE(RebuildLevels8Alt(small.pyramid));
    EXPECT_EQ(small.pyramid.levels[0]->GetPixel(10, 10), 200);
}

TEST(TileLevels, CompactionAndMemory)
{
    Holder32 h;
    ASSERT_TRUE(h.store.Resize(512, 256));
    // Transparent pixels of different colours reduce to 0: the level tile is
    // allocated (its source tile is not uniform) but holds zeros only.
    CImage32* tile = h.store.GetTile(0, 0);
    ASSERT_NE(tile, nullptr);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
            tile->SetPixel(x, y, static_cast<TBpp32>(x * 3 + y) & 0xffffffu);
    h.store.SetPixel(300, 10, 0xff0000ffu);
    ASSERT_TRUE(ResizeLevels32(h.pyramid));
    ASSERT_TRUE(RecomputeLevels32(h.pyramid));
    // Level 1 has two tiles, levels 2 to 5 one each. The blue pixel fades
    // to alpha 63, 15, 3, then 0 with its colour, then to 0 on level 5,
    // whose tile then holds zeros only; levels 6 and 7 are fill values.
    const std::int64_t before = LevelsMemory32(h.pyramid);
    EXPECT_EQ(before, 65536 * 6);
    EXPECT_EQ(h.pyramid.levels[0]->GetPixel(150, 5), 0x3f0000ffu);
    EXPECT_EQ(h.pyramid.levels[3]->GetPixel(18, 0), 0x000000ffu);
    EXPECT_FALSE(h.pyramid.levels[5]->HasTiles());
    CompactLevels32InRect(h.pyramid, 0, 0, 10, 10);
    // The zero tiles of levels 1 and 5 go; the tiles holding the blue pixel
    // stay, and nothing reads differently.
    EXPECT_EQ(h.pyramid.levels[0]->FindTile(0, 0), nullptr);
    EXPECT_NE(h.pyramid.levels[0]->FindTile(1, 0), nullptr);
    EXPECT_FALSE(h.pyramid.levels[4]->HasTiles());
    EXPECT_EQ(LevelsMemory32(h.pyramid), before - 2 * 65536);
    EXPECT_EQ(h.pyramid.levels[0]->GetPixel(150, 5), 0x3f0000ffu);
    EXPECT_EQ(h.pyramid.levels[0]->GetPixel(5, 5), 0u);
}

// Over a rectangle of many tiles the levels are compacted on every core:
// the same tiles go as the store's own serial Compact drops, and every
// level reads the same.
TEST(TileLevels, CompactionOfManyTilesEqualsTheSerialOne)
{
    Holder32 a, b;
    for (Holder32* h : {&a, &b}) {
        ASSERT_TRUE(h->store.Resize(2048, 1152));
        for (int row = 0; row < h->store.tilesDown; ++row) {
            for (int col = 0; col < h->store.tilesAcross; ++col) {
                CImage32* tile = h->store.GetTile(col, row);
                ASSERT_NE(tile, nullptr);
                // Transparent tiles of varied colours reduce to zeros; the
                // others keep a dot that shows on the first levels.
                const bool clear = col % 4 != 0 || row % 4 != 0;
                for (int y = 0; y < 128; ++y)
                    for (int x = 0; x < 128; ++x)
                        tile->SetPixel(x, y, static_cast<TBpp32>(x * 5 + y * 3 + col) & 0xffffffu);
                if (!clear)
                    tile->SetPixel(7 * row % 128, 11 * col % 128, 0xff102030u + static_cast<TBpp32>(col));
            }
        }
        ASSERT_TRUE(ResizeLevels32(h->pyramid));
        ASSERT_TRUE(RecomputeLevels32(h->pyramid));
    }
    const std::int64_t before = LevelsMemory32(a.pyramid);
    CompactLevels32InRect(a.pyramid, 0, 0, 2048, 1152);
    for (int n = 1; n <= kReducedLevelCount; ++n) {
        TRect r(0, 0, 2048, 1152);
        r.AlignToGridSquare(1 << n);
        r.Divide(1 << n);
        b.pyramid.levels[n - 1]->Compact(r);
    }
    EXPECT_LT(LevelsMemory32(a.pyramid), before) << "nothing compacted";
    EXPECT_EQ(LevelsMemory32(a.pyramid), LevelsMemory32(b.pyramid));
    for (int n = 0; n < kReducedLevelCount; ++n) {
        const TiledImage32& la = *a.pyramid.levels[n];
        const TiledImage32& lb = *b.pyramid.levels[n];
        for (int row = 0; row < la.tilesDown; ++row)
            for (int col = 0; col < la.tilesAcross; ++col)
                ASSERT_EQ(la.FindTile(col, row) == nullptr, lb.FindTile(col, row) == nullptr)
                    << "level " << n + 1 << " tile " << col << "," << row;
        for (int y = 0; y < la.height; ++y)
            for (int x = 0; x < la.width; ++x)
                ASSERT_EQ(la.GetPixel(x, y), lb.GetPixel(x, y)) << "level " << n + 1 << " at " << x << "," << y;
    }
}

TEST(TileLevels, MissingStoresAndLevels)
{
    TTilePyramid8 none;
    EXPECT_FALSE(RecomputeLevels8(none));
    EXPECT_FALSE(RebuildLevels8(none));
    EXPECT_TRUE(ResizeLevels8(none));
    UpdateLevelsInRect8(none, 0, 0, 10, 10);
    HalveTiled8(nullptr, nullptr);

    Holder8 h;
    ASSERT_TRUE(h.store.Resize(300, 300));
    h.store.SetPixel(1, 1, 50);
    delete h.pyramid.levels[3];
    h.pyramid.levels[3] = nullptr;
    EXPECT_FALSE(RebuildLevels8(h.pyramid));
    ASSERT_TRUE(ResizeLevels8(h.pyramid));
    EXPECT_TRUE(RecomputeLevels8(h.pyramid));
    EXPECT_EQ(h.pyramid.levels[2]->GetPixel(0, 0), 50 / 4 / 4 / 4);
    UpdateLevelsInRect8(h.pyramid, 0, 0, 300, 300);

    auto* level = new TiledImage8();
    TTilePyramid1 owned;
    owned.levels[0] = level;
    DeleteLevels8(owned);
    for (auto* l : owned.levels)
        EXPECT_EQ(l, nullptr);
}

}  // namespace tile_levels_test
} // namespace vorn
