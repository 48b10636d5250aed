/*
 * Checks a tiled image store for five pixel kinds, both by what it reads as and by which tiles it
 * holds. The store is a grid of 128 by 128 positions, each with a fill value and perhaps a tile,
 * and a tile takes precedence over the fill. Kind supplies sample values and access to packed row
 * buffers, while Model keeps one value per pixel as the reference for random edits. Row edits
 * follow a fixed order: ReadRow loads a buffer, the caller changes it, and WriteRow stores the
 * parts that differ from the fill.
 */
#include "engine/image/tiled_image.h"

#include "engine/image/tile_memory.h"
#include "engine/support/parallel.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace vorn {
namespace tiled_image_test {

// --- Per pixel kind: two distinct non-zero values and buffer access ----------

template <class T>
struct Kind;

// One bit has a single non-zero value, so A and B are equal here. A typed test therefore cannot
// rely on telling the two apart for this kind.
template <>
struct Kind<CImage1> {
    static TBpp1 A() { return 1; }
    static TBpp1 B() { return 1; }
    static TBpp1 Random(std::mt19937& rng) { return static_cast<TBpp1>(rng() & 1); }
    // Eight pixels share a byte, lowest bit first: x = 10 is bit 2 of byte 1.
    static TBpp1 Get(const TBpp1* buffer, int x) { return (buffer[x >> 3] >> (x & 7)) & 1; }
    static void Set(TBpp1* buffer, int x, TBpp1 v)
    {
        // Clears the pixel's bit and then puts in the low bit of v, so the seven neighbours in the
        // byte survive. For x = 10 the mask is 4.
        buffer[x >> 3] = static_cast<TBpp1>((buffer[x >> 3] & ~(1u << (x & 7))) | ((v & 1u) << (x & 7)));
    }
};
template <>
struct Kind<CImage8> {
    static TBpp8 A() { return 7; }
    static TBpp8 B() { return 200; }
    // Zeros come up in at least a third of the draws, so random rows contain many empty pixels.
    static TBpp8 Random(std::mt19937& rng) { return static_cast<TBpp8>(rng() % 3 == 0 ? 0 : rng()); }
    static TBpp8 Get(const TBpp8* buffer, int x) { return buffer[x]; }
    static void Set(TBpp8* buffer, int x, TBpp8 v) { buffer[x] = v; }
};
template <>
struct Kind<CImage16> {
    // The two bytes differ, so a fill that merely repeated one byte would read back wrong.
    static TBpp16 A() { return 0x1234; }
    static TBpp16 B() { return 0xff01; }
    static TBpp16 Random(std::mt19937& rng) { return static_cast<TBpp16>(rng() % 3 == 0 ? 0 : rng()); }
    static TBpp16 Get(const TBpp16* buffer, int x) { return buffer[x]; }
    static void Set(TBpp16* buffer, int x, TBpp16 v) { buffer[x] = v; }
};
template <>
struct Kind<CImage32> {
    static TBpp32 A() { return 0xff102030u; }
    // Transparent with colour bits: a non-zero word all the same.
    static TBpp32 B() { return 0x00ff0000u; }
    static TBpp32 Random(std::mt19937& rng) { return rng() % 3 == 0 ? 0u : static_cast<TBpp32>(rng()); }
    static TBpp32 Get(const TBpp32* buffer, int x) { return buffer[x]; }
    static void Set(TBpp32* buffer, int x, TBpp32 v) { buffer[x] = v; }
};
template <>
struct Kind<CImage64> {
    static TBpp64 A() { return 0xffff000011112222ull; }
    static TBpp64 B() { return 0x0000ffff00000001ull; }
    static TBpp64 Random(std::mt19937& rng)
    {
        // The first draw is widened before the shift, as shifting a 32-bit value by 32 is
        // undefined. The compiler may make the two draws in either order, which does no harm
        // because store and model receive the same value.
        return rng() % 3 == 0 ? 0ull : (static_cast<TBpp64>(rng()) << 32 | rng());
    }
    static TBpp64 Get(const TBpp64* buffer, int x) { return buffer[x]; }
    static void Set(TBpp64* buffer, int x, TBpp64 v) { buffer[x] = v; }
};

// A plain model of the store: one value per pixel.
template <class T>
struct Model {
    using Pixel = typename TiledImage<T>::Pixel;
    int width = 0;
    int height = 0;
    std::vector<Pixel> pixels;

    // The width is widened before the multiplication, so the pixel count is not computed in int.
    Model(int w, int h, Pixel fill = Pixel{}) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, fill) {}
    // Rows lie one after another, so in a model 300 wide (2, 1) is element 302. There is no range
    // check; callers must clip first.
    Pixel& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// The model is taken by non-const reference because its at() hands out a writable one. The unary
// plus makes 8-bit values print as numbers.
template <class T>
::testing::AssertionResult MatchesModel(const TiledImage<T>& store, Model<T>& model)
{
    for (int y = 0; y < model.height; ++y)
        for (int x = 0; x < model.width; ++x)
            if (store.GetPixel(x, y) != model.at(x, y))
                return ::testing::AssertionFailure()
                    << "pixel (" << x << ", " << y << ") is " << +store.GetPixel(x, y) << ", expected "
                    << +model.at(x, y);
    return ::testing::AssertionSuccess();
}

template <class T>
class TiledImageKinds : public ::testing::Test {};

using AllKinds = ::testing::Types<CImage1, CImage8, CImage16, CImage32, CImage64>;
// Each typed test below runs once for each of the five kinds.
TYPED_TEST_SUITE(TiledImageKinds, AllKinds);

TYPED_TEST(TiledImageKinds, ResizeBuildsGridAndBuffers)
{
    TiledImage<TypeParam> store;
    // Sizes round up to whole tiles: 300 needs 3 columns, 200 needs 2 rows, which makes 6
    // positions.
    ASSERT_TRUE(store.Resize(300, 200));
    EXPECT_EQ(store.tilesAcross, 3);
    EXPECT_EQ(store.tilesDown, 2);
    EXPECT_EQ(store.tileCount, 6);
    EXPECT_FALSE(store.HasTiles());
    EXPECT_TRUE(store.TileBounds().IsNull());
    EXPECT_TRUE(store.ContentBounds().IsNull());
    EXPECT_EQ(store.GetPixel(299, 199), 0);
    // Worker slots run from 0 to 11, and a slot outside that range gives null instead of a buffer.
    ASSERT_EQ(store.workerRowBufferCount, 12);
    for (int slot = 0; slot < 12; ++slot)
        EXPECT_NE(store.WorkerRowBuffer(slot), nullptr);
    EXPECT_EQ(store.WorkerRowBuffer(12), nullptr);
    EXPECT_EQ(store.WorkerRowBuffer(-1), nullptr);

    // The same size empties the store and keeps the arrays.
    store.SetPixel(5, 5, Kind<TypeParam>::A());
    // The pointers are kept to compare after the second Resize; equal addresses show that the
    // arrays were reused.
    auto* const buffer = store.RowBuffer();
    auto** const tiles = store.tiles;
    ASSERT_TRUE(store.Resize(300, 200));
    EXPECT_FALSE(store.HasTiles());
    EXPECT_EQ(store.RowBuffer(), buffer);
    EXPECT_EQ(store.tiles, tiles);

    TiledImage<TypeParam> empty;
    // An empty store is a valid size, but it has no row buffer and reading from it gives null. A
    // negative size is refused.
    EXPECT_TRUE(empty.Resize(0, 0));
    EXPECT_EQ(empty.RowBuffer(), nullptr);
    EXPECT_EQ(empty.ReadRow(nullptr, 0, 0, 1), nullptr);
    EXPECT_FALSE(empty.Resize(-1, 10));
}

TYPED_TEST(TiledImageKinds, FailedResizeKeepsTheStore)
{
    TiledImage<TypeParam> store;
    ASSERT_TRUE(store.Resize(300, 200));
    // Puts a tile at (1, 0), which must outlive the failed call. The refused size needs 15625000
    // tiles per side, about 2.4e14 positions in all.
    store.SetPixel(130, 10, Kind<TypeParam>::A());
    // The grid of this size has more positions than an int counts.
    EXPECT_FALSE(store.Resize(2000000000, 2000000000));
    // Size, grid, pixel and tile are all as before, so a resize has to find out that it cannot
    // succeed before it gives anything up.
    EXPECT_EQ(store.width, 300);
    EXPECT_EQ(store.tileCount, 6);
    EXPECT_EQ(store.GetPixel(130, 10), Kind<TypeParam>::A());
    EXPECT_TRUE(store.FindTile(1, 0) != nullptr);
}

TYPED_TEST(TiledImageKinds, PixelWritesCreateTilesOnlyWhereTheyChangeTheStore)
{
    using K = Kind<TypeParam>;
    TiledImage<TypeParam> store;
    ASSERT_TRUE(store.Resize(300, 200));

    // Zero is what the empty position already reads as, so this write needs no tile.
    store.SetPixel(10, 10, 0);
    EXPECT_FALSE(store.HasTiles());
    // Writes left of, right of and below the store are ignored, and a read outside gives 0.
    store.SetPixel(-1, 0, K::A());
    store.SetPixel(300, 0, K::A());
    store.SetPixel(0, 200, K::A());
    EXPECT_FALSE(store.HasTiles());
    EXPECT_EQ(store.GetPixel(-1, 0), 0);

    store.SetPixel(10, 10, K::A());
    EXPECT_EQ(AllocatedTiles(store), 1);
    EXPECT_NE(store.FindTile(0, 0), nullptr);
    EXPECT_EQ(store.GetPixel(10, 10), K::A());
    EXPECT_EQ(store.GetPixel(11, 10), 0);
    // Content bounds fit the one set pixel tightly, while tile bounds cover its whole tile.
    EXPECT_EQ(store.ContentBounds(), TRect(10, 10, 1, 1));
    EXPECT_EQ(store.TileBounds(), TRect(0, 0, 128, 128));

    // A filled store: writes of the fill make no tile; other writes make a
    // tile that keeps the fill around the pixel.
    store.Fill(K::B());
    EXPECT_FALSE(store.HasTiles());
    // Filled positions count as whole tiles, so these bounds reach 3 * 128 = 384 and 2 * 128 =
    // 256, past the store. The content bounds are clipped to its real size.
    EXPECT_EQ(store.TileBounds(), TRect(0, 0, 384, 256));
    EXPECT_EQ(store.ContentBounds(), TRect(0, 0, 300, 200));
    store.SetPixel(299, 199, K::B());
    EXPECT_FALSE(store.HasTiles());
    // Zero differs from the fill, so it needs a tile. 299 / 128 is column 2 and 199 / 128 is row
    // 1.
    store.SetPixel(299, 199, 0);
    EXPECT_EQ(AllocatedTiles(store), 1);
    EXPECT_NE(store.FindTile(2, 1), nullptr);
    EXPECT_EQ(store.GetPixel(299, 199), 0);
    EXPECT_EQ(store.GetPixel(298, 199), K::B());
    // This is the first pixel of the same new tile, at its far corner, and it still holds the
    // fill.
    EXPECT_EQ(store.GetPixel(256, 128), K::B());

    // Clear removes the fill values as well as the tiles, so the store reads as zero again.
    store.Clear();
    EXPECT_FALSE(store.HasTiles());
    EXPECT_EQ(store.GetPixel(298, 199), 0);
    EXPECT_TRUE(store.ContentBounds().IsNull());
}

TYPED_TEST(TiledImageKinds, TileMembers)
{
    using K = Kind<TypeParam>;
    TiledImage<TypeParam> store;
    ASSERT_TRUE(store.Resize(300, 200));
    // GetTile creates a missing tile on request, but for a position outside the grid it returns
    // null.
    EXPECT_EQ(store.GetTile(3, 0), nullptr);
    EXPECT_EQ(store.GetTile(-1, 0), nullptr);
    EXPECT_FALSE(store.TileHasContent(3, 0));

    // A non-zero fill counts as content even though no tile exists yet.
    store.SetTileFill(1, 1, K::A());
    EXPECT_TRUE(store.TileHasContent(1, 1));
    EXPECT_FALSE(store.TileHasContent(0, 1));
    TypeParam* tile = store.GetTile(1, 1);
    ASSERT_NE(tile, nullptr);
    // The tile made by GetTile starts with the fill of its position, so creating it does not
    // change what the store reads as.
    EXPECT_EQ(store.GetPixel(128, 128), K::A());
    EXPECT_EQ(store.GetPixel(255, 199), K::A());
    store.ClearTile(1, 1);
    EXPECT_FALSE(store.TileHasContent(1, 1));
    EXPECT_EQ(store.GetPixel(128, 128), 0);

    // Whole tiles around the rectangle, clipped to the grid.
    EXPECT_TRUE(store.AllocateTiles(TRect(100, 100, 200, 200)));
    // The rectangle reaches from 100 to 299 both ways and so touches 3 columns and 3 rows, but the
    // grid has just 2 rows, which leaves 6 tiles.
    EXPECT_EQ(AllocatedTiles(store), 6);
    store.Clear();
    EXPECT_TRUE(store.AllocateTiles(TRect(130, 10, 1, 1)));
    EXPECT_EQ(AllocatedTiles(store), 1);
    EXPECT_NE(store.FindTile(1, 0), nullptr);

    // Absent tiles are created with v; present ones and fills stay.
    store.SetPixel(1, 1, K::A());
    store.SetTileFill(2, 1, K::B());
    EXPECT_TRUE(store.FillAbsentTiles(K::A()));
    // Tiles (0, 0) and (1, 0) existed; the other four were added.
    EXPECT_EQ(AllocatedTiles(store), 6);
    EXPECT_EQ(store.GetPixel(0, 0), 0);
    EXPECT_EQ(store.GetPixel(1, 1), K::A());
    // Tile (1, 0) is blank but present, so it is not filled. Being absent is what counts here, not
    // being empty.
    EXPECT_EQ(store.GetPixel(131, 1), 0);
    EXPECT_EQ(store.GetPixel(0, 130), K::A());
    // Position (2, 1) had fill B and no tile. Its new tile holds A and hides the fill, which the
    // next check finds unchanged.
    EXPECT_EQ(store.GetPixel(260, 130), K::A());
    EXPECT_EQ(store.TileFill(2, 1), K::B());
}

TYPED_TEST(TiledImageKinds, ReadRowFillsTheTouchedSegmentsOnly)
{
    using K = Kind<TypeParam>;
    using P = typename TiledImage<TypeParam>::Pixel;
    // Buffer elements for one tile width of a row. Packed 1-bit pixels take fewer elements than
    // the 128 pixels they cover.
    constexpr int kSeg = TTiledTraits<TypeParam>::kSegmentElements;
    TiledImage<TypeParam> store;
    ASSERT_TRUE(store.Resize(300, 200));
    // Tile row 0 mixes the sources a read can meet: two positions with a fill and, in column 2, a
    // real tile.
    store.SetTileFill(0, 0, K::A());
    store.SetTileFill(1, 0, K::B());
    store.SetPixel(260, 5, K::A());
    // Tile row 1: a run of two equal fills, then the default one.
    store.SetTileFill(0, 1, K::A());
    store.SetTileFill(1, 1, K::A());

    struct Case {
        int x, y, w;
        bool read;
        // The first and last segment the read must fill, both included. They have no meaning when
        // read is false.
        int first, last;
    };
    // The last segment follows from (x + w) / 128, limited to the last column: a span of 128 from
    // 0 gives 1, a span of 127 gives 0, and 127 + 2 = 129 gives 1. The end is thus counted one
    // pixel past the span.
    const Case cases[] = {
        {-10, 5, 20, true, 0, 0},     // starts left of the store
        {0, 5, 128, true, 0, 1},      // ends on a tile boundary: also reads the next column
        {0, 5, 127, true, 0, 0},
        {127, 5, 2, true, 0, 1},
        {290, 5, 50, true, 2, 2},     // clamped at the right edge
        {0, 5, 1000, true, 0, 2},
        {0, 150, 1000, true, 0, 2},   // a run of equal fills, read in one go
        {130, 150, 10, true, 1, 1},
        {0, 150, 100, true, 0, 0},    // a run stops at the span's last column
        {-20, 5, 20, false, 0, 0},    // wholly left
        {0, -1, 10, false, 0, 0},
        {0, 200, 10, false, 0, 0},
    };
    // One segment more than the store has columns, so a read that runs past the last column shows
    // up as damaged poison.
    std::vector<P> buffer(static_cast<std::size_t>(kSeg) * 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "span " << c.x << ", " << c.y << ", " << c.w);
        // Marks the whole buffer, so that segments the read should leave alone can be told from
        // filled ones.
        std::memset(buffer.data(), 0x5a, buffer.size() * sizeof(P));
        const P poison = buffer[0];
        P* got = store.ReadRow(buffer.data(), c.x, c.y, c.w);
        EXPECT_EQ(got != nullptr, c.read);
        for (int s = 0; s < 4; ++s) {
            const bool touched = c.read && s >= c.first && s <= c.last;
            const P* segment = buffer.data() + s * kSeg;
            if (!touched) {
                for (int i = 0; i < kSeg; ++i)
                    ASSERT_EQ(segment[i], poison) << "segment " << s;
                continue;
            }
            // A touched segment is filled over its full width, not just inside the span. In the
            // last one, columns 300 to 383 lie past the store and must be zero; the comparison
            // factor turns the expected value to 0 there.
            for (int x = 0; x < 128; ++x)
                ASSERT_EQ(K::Get(buffer.data(), s * 128 + x), store.GetPixel(s * 128 + x, c.y) * (s * 128 + x < 300))
                    << "segment " << s << " pixel " << x;
        }
    }
}

TYPED_TEST(TiledImageKinds, WriteRowStoresOnlySegmentsThatDifferFromTheFill)
{
    using K = Kind<TypeParam>;
    using P = typename TiledImage<TypeParam>::Pixel;
    TiledImage<TypeParam> store;
    ASSERT_TRUE(store.Resize(300, 200));
    std::vector<P> zeros(static_cast<std::size_t>(TTiledTraits<TypeParam>::kSegmentElements) * 3);

    // The result tells whether something was stored. Zeros on an empty store change nothing, so it
    // is false and no tile appears; a row outside the store or a null buffer also gives false.
    EXPECT_FALSE(store.WriteRow(zeros.data(), 0, 5, 300));
    EXPECT_FALSE(store.HasTiles());
    EXPECT_FALSE(store.WriteRow(zeros.data(), 0, -1, 300));
    EXPECT_FALSE(store.WriteRow(zeros.data(), 0, 200, 300));
    EXPECT_FALSE(store.WriteRow(nullptr, 0, 5, 300));

    // A row that still reads as a non-zero fill makes no tile either.
    store.Fill(K::A());
    // The row is read and written back unedited, so its segments equal the fill and are skipped.
    P* row = store.ReadRow(store.RowBuffer(), 0, 5, 300);
    ASSERT_NE(row, nullptr);
    EXPECT_FALSE(store.WriteRow(row, 0, 5, 300));
    EXPECT_FALSE(store.HasTiles());

    // Zeros over a filled store make the touched tiles; their other rows keep
    // the fill.
    EXPECT_TRUE(store.WriteRow(zeros.data(), 0, 130, 200));
    // 200 columns starting at 0 touch tile columns 0 and 1, and row 130 lies in tile row 1.
    EXPECT_EQ(AllocatedTiles(store), 2);
    EXPECT_NE(store.FindTile(0, 1), nullptr);
    EXPECT_NE(store.FindTile(1, 1), nullptr);
    EXPECT_EQ(store.GetPixel(10, 130), 0);
    // The next row of a new tile still has the fill, and so does column 2, which the write did not
    // reach.
    EXPECT_EQ(store.GetPixel(10, 131), K::A());
    EXPECT_EQ(store.GetPixel(260, 130), K::A());
}

// The write-back test of a segment against its fill: one flipped bit, in the
// first, a middle or the last element, low or high in the element, is seen.
TYPED_TEST(TiledImageKinds, SegmentEqualsSeesOneFlippedBitAnywhere)
{
    using Traits = TTiledTraits<TypeParam>;
    using P = typename Traits::Pixel;
    constexpr int n = Traits::kSegmentElements;
    // The highest bit of an element: 7 for a byte, 63 for a 64-bit pixel.
    constexpr int topBit = 8 * static_cast<int>(sizeof(P)) - 1;
    for (const P fill : {P{0}, Kind<TypeParam>::A()}) {
        std::vector<P> segment(n);
        Traits::FillSegment(segment.data(), fill);
        EXPECT_TRUE(Traits::SegmentEquals(segment.data(), fill));
        for (const int at : {0, n / 2, n - 1})
            for (const int bit : {0, topBit}) {
                // Flips one bit for the check; the same operation afterwards flips it back, so
                // each round starts from a segment equal to the fill.
                segment[static_cast<std::size_t>(at)] ^= static_cast<P>(P{1} << bit);
                EXPECT_FALSE(Traits::SegmentEquals(segment.data(), fill)) << "element " << at << " bit " << bit;
                segment[static_cast<std::size_t>(at)] ^= static_cast<P>(P{1} << bit);
            }
    }
}

// Random row edits against a plain model, on sizes that are and are not
// multiples of 128, for every pixel kind.
TYPED_TEST(TiledImageKinds, RowEditsMatchAPlainModel)
{
    using K = Kind<TypeParam>;
    using P = typename TiledImage<TypeParam>::Pixel;
    struct Size {
        int w, h;
    };
    // The sizes cover partial tiles both ways, a single row or column past a tile edge, one exact
    // tile, and a store of one pixel.
    const Size sizes[] = {{300, 200}, {256, 129}, {128, 128}, {1, 1}, {129, 3}, {500, 260}};
    std::mt19937 rng(1234);
    for (const Size size : sizes) {
        SCOPED_TRACE(::testing::Message() << size.w << " x " << size.h);
        TiledImage<TypeParam> store;
        ASSERT_TRUE(store.Resize(size.w, size.h));
        const P fill = rng() % 2 ? K::A() : P{};
        store.Fill(fill);
        // The model holds what the store should return, so values pass through ReadFill here and
        // in the edits below instead of going in raw.
        Model<TypeParam> model(size.w, size.h, TTiledTraits<TypeParam>::ReadFill(fill));
        for (int step = 0; step < 200; ++step) {
            // y goes from -1 to the height, one row outside at each end, and x from -20 to 19 past
            // the width, so misses and clipped spans both occur.
            const int y = static_cast<int>(rng() % (size.h + 2)) - 1;
            const int x = static_cast<int>(rng() % (size.w + 40)) - 20;
            const int w = 1 + static_cast<int>(rng() % (size.w + 40));
            const bool useWorker = rng() % 2;
            // Either kind of buffer must work, so the edit uses the store's own or one of the 12
            // worker buffers at random.
            P* buffer = useWorker ? store.WorkerRowBuffer(static_cast<int>(rng() % 12)) : store.RowBuffer();
            // Null means the span misses the store. The step ends here, before the model is
            // changed.
            if (!store.ReadRow(buffer, x, y, w))
                continue;
            // A run of one value or of random values, clipped to the store.
            const bool uniform = rng() % 2;
            const P value = K::Random(rng);
            // Buffer and model are indexed by absolute x and the model does not check ranges, so
            // the span is cut to the store: x = -20 with w = 30 edits columns 0 to 9.
            const int from = std::max(x, 0);
            const int to = std::min(x + w, size.w);
            for (int i = from; i < to; ++i) {
                const P v = uniform ? value : K::Random(rng);
                K::Set(buffer, i, v);
                model.at(i, y) = TTiledTraits<TypeParam>::ReadFill(v);
            }
            (void)store.WriteRow(buffer, x, y, w);
        }
        ASSERT_TRUE(MatchesModel(store, model));

        // Compaction never changes what the store reads as.
        store.CompactAll();
        ASSERT_TRUE(MatchesModel(store, model));
        // A tile that remains after compaction must hold at least two values, because a uniform
        // one should have become a fill.
        for (int i = 0; i < store.tileCount; ++i) {
            if (const TypeParam* tile = store.tiles[i]) {
                P value{};
                EXPECT_FALSE(TTiledTraits<TypeParam>::IsUniformGet(*tile, value)) << "uniform tile " << i << " kept";
            }
        }
    }
}

TYPED_TEST(TiledImageKinds, RowHasContentLooksAtTilesAndFills)
{
    using K = Kind<TypeParam>;
    TiledImage<TypeParam> store;
    ASSERT_TRUE(store.Resize(300, 300));
    store.SetPixel(130, 5, K::A());  // tile (1, 0)
    // This position has a fill but no tile, and must count as content just the same.
    store.SetTileFill(2, 2, K::A());
    struct Case {
        int x, y, w;
        bool expected;
    };
    // The answer is per tile position, not per pixel: row 0 reports content because of the pixel
    // at row 5. As in ReadRow, the end counts one pixel past the span, so width 128 reaches column
    // 1 and 127 does not.
    const Case cases[] = {
        {0, 5, 128, true},     // the span's end reaches tile column 1
        {0, 5, 127, false},
        {0, 0, 300, true},     // a whole row: any position of the tile row
        {256, 100, 44, false},
        {0, 130, 300, false},
        {0, 260, 300, true},
        {-50, 260, 10, false},
        {0, -1, 300, false},
        {0, 300, 300, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(store.RowHasContent(c.x, c.y, c.w), c.expected) << c.x << ", " << c.y << ", " << c.w;
}

TYPED_TEST(TiledImageKinds, CompactionDropsUniformTilesAndKeepsTheirValue)
{
    using K = Kind<TypeParam>;
    TiledImage<TypeParam> store;
    ASSERT_TRUE(store.Resize(400, 400));
    // Sets each pixel of tile (0, 0) to one value. The writes leave the tile in place; dropping it
    // takes a compaction, which keeps the value as the fill.
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
            store.SetPixel(x, y, K::A());
    EXPECT_TRUE(store.HasTiles());
    store.CompactAll();
    EXPECT_FALSE(store.HasTiles());
    EXPECT_EQ(store.GetPixel(64, 64), K::A());

    // Compact visits one tile column and row past the widened rectangle.
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            ASSERT_NE(store.GetTile(col, row), nullptr);
    // Column and row 385 lie in the last tile, which reaches to 399 inside the store. This one
    // differing pixel keeps it from being dropped.
    store.SetPixel(3 * 128 + 1, 3 * 128 + 1, K::A());  // (3, 3) not uniform
    store.Compact(TRect(0, 0, 10, 10));
    // Four tiles go, at columns 0 and 1 in rows 0 and 1. The other twelve stay, though all but (3,
    // 3) are uniform too.
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            EXPECT_EQ(store.FindTile(col, row) == nullptr, col < 2 && row < 2) << col << ", " << row;
    // Handles a single position, which the earlier rectangle did not reach.
    store.CompactTile(2, 3);
    EXPECT_EQ(store.FindTile(2, 3), nullptr);
    store.CompactAll();
    EXPECT_NE(store.FindTile(3, 3), nullptr);
    EXPECT_EQ(AllocatedTiles(store), 1);
}

TYPED_TEST(TiledImageKinds, CopiesTakeTilesAndFills)
{
    using K = Kind<TypeParam>;
    TiledImage<TypeParam> src;
    ASSERT_TRUE(src.Resize(300, 200));
    src.SetPixel(5, 5, K::A());       // tile (0, 0)
    src.SetPixel(140, 150, K::A());   // tile (1, 1)
    src.SetTileFill(2, 0, K::B());

    TiledImage<TypeParam> copy;
    // The copy starts with another size, so Assign must take over the size of the source along
    // with its content.
    ASSERT_TRUE(copy.Resize(10, 10));
    ASSERT_TRUE(copy.Assign(src));
    EXPECT_EQ(copy.width, 300);
    // The source has two tiles and one fill, and the fill is copied without becoming a tile.
    EXPECT_EQ(AllocatedTiles(copy), 2);
    // The copy holds tiles of its own, so a write to one store does not show in the other.
    EXPECT_NE(copy.FindTile(0, 0), src.FindTile(0, 0));
    // This samples a grid of points, and its steps of 7 rows miss rows 5 and 150, where the two
    // pixels were set. The check on (140, 150) below makes up for one of them.
    for (int y = 0; y < 200; y += 7)
        for (int x = 0; x < 300; x += 5)
            ASSERT_EQ(copy.GetPixel(x, y), src.GetPixel(x, y));
    EXPECT_EQ(copy.GetPixel(140, 150), K::A());
    EXPECT_EQ(copy.GetPixel(260, 10), K::B());

    // Tile column 1 of the source lands in column 0; column 0 is dropped.
    TiledImage<TypeParam> pasted;
    ASSERT_TRUE(pasted.Resize(300, 200));
    pasted.SetPixel(1, 1, K::A());
    // An offset of -128 moves the source one tile column to the left.
    pasted.PasteTiles(-128, 0, src);
    // Source position (1, 0) is empty and lands on (0, 0), so pasting replaces the old tile there
    // instead of laying content over it.
    EXPECT_EQ(pasted.GetPixel(1, 1), 0);
    EXPECT_EQ(pasted.GetPixel(5, 5), 0);
    EXPECT_EQ(pasted.GetPixel(140 - 128, 150), K::A());
    // The fill of source column 2 arrives in column 1. No source column lands in column 2, which
    // was empty already.
    EXPECT_EQ(pasted.GetPixel(130, 10), K::B());
    EXPECT_EQ(pasted.GetPixel(260, 10), 0);

    // Region copies need the same size; the region is widened to whole tiles.
    TiledImage<TypeParam> region;
    ASSERT_TRUE(region.Resize(300, 200));
    region.Fill(K::B());
    const TRect r(130, 130, 1, 1);
    region.CopyRegion(src, &r);
    EXPECT_EQ(region.GetPixel(140, 150), K::A());
    // Pixel (255, 155) is zero in the source and lies in the same tile as the requested one, so
    // the copied tile replaces fill B well beyond the 1 by 1 region.
    EXPECT_EQ(region.GetPixel(255, 255 - 100), 0);
    EXPECT_EQ(region.GetPixel(5, 5), K::B());
    EXPECT_EQ(AllocatedTiles(region), 1);
    const TRect otherSize(0, 0, 300, 200);
    TiledImage<TypeParam> wrongSize;
    // One row more than the source is enough to refuse the copy, though both grids have 3 by 2
    // positions.
    ASSERT_TRUE(wrongSize.Resize(300, 201));
    wrongSize.CopyRegion(src, &otherSize);
    EXPECT_FALSE(wrongSize.HasTiles());
}

}  // namespace tiled_image_test
} // namespace vorn
