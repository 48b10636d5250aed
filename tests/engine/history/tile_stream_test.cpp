/*
 * Checks the tile stream's byte layout, its writer and its reader for 32-, 8- and 1-bit stores.
 * The typed tests go through TKind, which maps a pixel kind to its write and restore calls, and
 * compare the written bytes with a layout built by PutU32 and PutBlock. The damage tests start
 * from a good stream in TDamageFixture, swap altered bytes in with SetStreamBytes, and look at
 * both the result and the target's pixels. The last tests cover a read that runs out of memory, in
 * a child process, and a stream written with and without worker threads. That one changes the
 * process-wide threading switch and puts it back.
 */
#include "engine/history/tile_stream.h"

#include "engine/support/bit_buffer.h"
#include "engine/support/parallel.h"
#include "support/memory_cap.h"

#include <gtest/gtest.h>
#include <malloc.h>
#include <snappy.h>
#include <sys/resource.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace vorn {
namespace tile_stream_test {

using Bytes = std::vector<std::uint8_t>;

// Appends little-endian whatever the host: 300 becomes 2c 01 00 00.
void PutU32(Bytes& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Pads by the size of the whole output, not by n. That equals padding the block alone as long as
// everything before it ends on a multiple of 4, which holds for every caller here. A one-byte
// value thus takes 4 bytes.
void PutBlock(Bytes& out, const void* p, std::size_t n)
{
    const auto* b = static_cast<const std::uint8_t*>(p);
    out.insert(out.end(), b, b + n);
    while (out.size() % 4 != 0)
        out.push_back(0);
}

// The buffer must hold at least n bytes; nothing here checks it. Callers pass the length of the
// bytes they expect.
Bytes StreamBytes(const TTileStream& s, std::size_t n)
{
    return Bytes(s.data->data, s.data->data + n);
}

// Replaces the stream's bytes, as a damaged buffer would hold them.
void SetStreamBytes(TTileStream& s, const Bytes& b)
{
    // Replaces the buffer's content alone, so a stream written before still counts as written and
    // the reader gets as far as the bytes. An empty `b` is a valid input: the truncation test
    // begins with length 0. A failed assertion leaves this helper, not the calling test.
    s.data->Reset();
    ASSERT_TRUE(s.data->WriteBytes(b.data(), static_cast<int>(b.size())));
}

// Per pixel kind: the stream family members and a few pixel helpers.
template <class T>
struct TKind;

template <>
struct TKind<CImage32> {
    using Pixel = TBpp32;
    static constexpr int kTileBytes = 65536;
    static bool Write(TTileStream& s, const TiledImage32& img, const TRect* r) { return s.Write32(img, r); }
    static bool Restore(const TTileStream& s, TiledImage32& img) { return s.Restore32(img); }
    // The | 1 applies to the product and keeps the value from ever being 0, so it always differs
    // from the default fill.
    static Pixel Value(std::uint32_t seed) { return seed * 2654435761u | 1u; }
    // Four bytes need no padding, unlike the one-byte values of the other two kinds.
    static void PutValue(Bytes& out, Pixel v) { PutU32(out, v); }
};

template <>
struct TKind<CImage8> {
    using Pixel = TBpp8;
    static constexpr int kTileBytes = 16384;
    static bool Write(TTileStream& s, const TiledImage8& img, const TRect* r) { return s.Write8(img, r); }
    static bool Restore(const TTileStream& s, TiledImage8& img) { return s.Restore8(img); }
    // Cut to a byte: seed 7 gives 259, stored as 3. Odd, and so never 0.
    static Pixel Value(std::uint32_t seed) { return static_cast<Pixel>(seed * 37u | 1u); }
    static void PutValue(Bytes& out, Pixel v) { PutBlock(out, &v, 1); }
};

template <>
struct TKind<CImage1> {
    using Pixel = TBpp1;
    static constexpr int kTileBytes = 2048;
    static bool Write(TTileStream& s, const TiledImage1& img, const TRect* r) { return s.Write1(img, r); }
    static bool Restore(const TTileStream& s, TiledImage1& img) { return s.Restore1(img); }
    // The one non-zero value of a 1-bit pixel, so different seeds give the same value here and a
    // test must not rely on their being distinct.
    static Pixel Value(std::uint32_t) { return 1; }
    static void PutValue(Bytes& out, Pixel v) { PutBlock(out, &v, 1); }
};

// The tile must be present: an absent one gives a null pointer, which is dereferenced here.
template <class T>
const std::uint8_t* TileBytes(const TiledImage<T>& img, int col, int row)
{
    return reinterpret_cast<const std::uint8_t*>(img.FindTile(col, row)->Data());
}

// Three tiles in a row: (0, 0) absent with fill 0, (1, 0) absent with a
// non-zero fill, (2, 0) present with varying pixels; the store is 300 wide
// so the last tile is partly outside it.
template <class T>
void MakeThreeTiles(TiledImage<T>& img)
{
    using K = TKind<T>;
    // 300 pixels need three columns, as two reach only to 256. The third tile's buffer is still a
    // full 128 x 128, and the layout test compares all of it.
    ASSERT_TRUE(img.Resize(300, 100));
    img.SetTileFill(1, 0, K::Value(7));
    // Sets scattered pixels and leaves zeros between them. Even the 1-bit tile, whose set pixels
    // are all 1, is therefore not uniform and gets a pixel block.
    for (int y = 0; y < 100; y += 3)
        for (int x = 256; x < 300; x += 5)
            img.SetPixel(x, y, K::Value(static_cast<std::uint32_t>(x + y)));
    ASSERT_NE(img.FindTile(2, 0), nullptr);
}

template <class T>
class TileStreamKinds : public ::testing::Test {};
using StreamKinds = ::testing::Types<CImage32, CImage8, CImage1>;
// Each TYPED_TEST of this suite runs once for each of the three kinds.
TYPED_TEST_SUITE(TileStreamKinds, StreamKinds);

TYPED_TEST(TileStreamKinds, BytesFollowTheLayoutForEveryTileStateAndMethod)
{
    using K = TKind<TypeParam>;
    TiledImage<TypeParam> img;
    MakeThreeTiles(img);
    for (const std::int32_t method : {kTileStreamRaw, kTileStreamSnappy}) {
        SCOPED_TRACE(method);
        TTileStream s(method);
        ASSERT_TRUE(K::Write(s, img, nullptr));
        EXPECT_TRUE(s.present);

        Bytes want;
        // The count takes 4 bytes, the first entry 12 and the second 12 + 4 with its padded value,
        // so the third entry starts at byte 32 and its length field at byte 44.
        PutU32(want, 3);
        PutU32(want, 0), PutU32(want, 0), PutU32(want, 128);
        PutU32(want, 1), PutU32(want, 0), PutU32(want, 255), K::PutValue(want, K::Value(7));
        // The code of an entry with pixels is the stream's method itself.
        PutU32(want, 2), PutU32(want, 0), PutU32(want, static_cast<std::uint32_t>(method));
        const std::uint8_t* pixels = TileBytes(img, 2, 0);
        if (method == kTileStreamRaw) {
            PutU32(want, K::kTileBytes);
            PutBlock(want, pixels, K::kTileBytes);
        } else {
            std::string block;
            // Compressing the same buffer with the same library gives the same block, so the
            // writer's bytes can be compared directly.
            snappy::Compress(reinterpret_cast<const char*>(pixels), K::kTileBytes, &block);
            PutU32(want, static_cast<std::uint32_t>(block.size()));
            PutBlock(want, block.data(), block.size());
            std::string back;
            ASSERT_TRUE(snappy::Uncompress(block.data(), block.size(), &back));
            EXPECT_EQ(0, std::memcmp(back.data(), pixels, K::kTileBytes));
        }
        EXPECT_EQ(StreamBytes(s, want.size()), want);
        // Space comes in steps of 1,024 with some always to spare. The raw 1-bit stream has 48 +
        // 2,048 = 2,096 bytes and takes 3,072; one of exactly 1,024 would take 2,048.
        EXPECT_EQ(s.Capacity(), 1024 * (static_cast<std::int64_t>(want.size()) / 1024 + 1));
    }
}

TYPED_TEST(TileStreamKinds, UniformPresentTileIsWrittenAsItsValue)
{
    using K = TKind<TypeParam>;
    using Pixel = typename K::Pixel;
    // Zero matters as a case of its own: a present tile full of 0 is written as 255 with the value
    // 0, while an absent tile with fill 0 is written as 128.
    for (const Pixel v : {Pixel{0}, K::Value(3)}) {
        TiledImage<TypeParam> img;
        ASSERT_TRUE(img.Resize(128, 128));
        ASSERT_NE(img.GetTile(0, 0), nullptr);
        TTiledTraits<TypeParam>::FillTile(*img.GetTile(0, 0), v);
        TTileStream s;
        ASSERT_TRUE(K::Write(s, img, nullptr));
        Bytes want;
        PutU32(want, 1), PutU32(want, 0), PutU32(want, 0), PutU32(want, 255), K::PutValue(want, v);
        EXPECT_EQ(StreamBytes(s, want.size()), want);

        // Reading frees the target's tile and keeps the value as its fill.
        TiledImage<TypeParam> target;
        ASSERT_TRUE(target.Resize(128, 128));
        // Gives the target a tile of its own, so that the null pointer expected below shows it was
        // freed.
        target.SetPixel(5, 5, K::Value(9));
        ASSERT_TRUE(K::Restore(s, target));
        EXPECT_EQ(target.FindTile(0, 0), nullptr);
        EXPECT_EQ(target.TileFill(0, 0), v);
    }
}

TYPED_TEST(TileStreamKinds, RoundTripRestoresEveryPixelUnderBothMethods)
{
    using K = TKind<TypeParam>;
    std::mt19937 rng(12345);
    TiledImage<TypeParam> src;
    // Four columns by three rows. The random x stays below 260, so column 3 gets no pixels: its
    // tile in row 0 has only the fill, those below it not even that.
    ASSERT_TRUE(src.Resize(400, 300));
    src.SetTileFill(3, 0, K::Value(11));
    for (int i = 0; i < 4000; ++i)
        src.SetPixel(static_cast<int>(rng() % 260), static_cast<int>(rng() % 300),
                     K::Value(static_cast<std::uint32_t>(rng())));
    for (const std::int32_t method : {kTileStreamRaw, kTileStreamSnappy}) {
        SCOPED_TRACE(method);
        TTileStream s(method);
        ASSERT_TRUE(K::Write(s, src, nullptr));
        TiledImage<TypeParam> dst;
        ASSERT_TRUE(dst.Resize(400, 300));
        // Leftovers the restore has to remove: a fill in tile (0, 1) and a pixel in tile (3, 2),
        // which is absent in the source.
        dst.SetTileFill(0, 1, K::Value(5));
        dst.SetPixel(390, 290, K::Value(6));
        ASSERT_TRUE(K::Restore(s, dst));
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 400; ++x)
                ASSERT_EQ(dst.GetPixel(x, y), src.GetPixel(x, y)) << x << "," << y;
        // A stream reads any number of times.
        ASSERT_TRUE(K::Restore(s, dst));
    }
}

TYPED_TEST(TileStreamKinds, RectangleStreamTouchesOnlyItsTiles)
{
    using K = TKind<TypeParam>;
    TiledImage<TypeParam> img;
    ASSERT_TRUE(img.Resize(512, 256));
    img.SetPixel(10, 10, K::Value(1));
    img.SetPixel(300, 200, K::Value(2));
    TTileStream s;
    // Pixels 5 to 14 both ways, all within tile (0, 0), so the stream holds one entry.
    const TRect r(5, 5, 10, 10);
    ASSERT_TRUE(K::Write(s, img, &r));
    const typename K::Pixel zero{};
    img.SetPixel(10, 10, zero);
    // Lies outside the rectangle but in the same tile, so the restore takes it back to 0. The
    // pixel at (300, 200) is in tile (2, 1), which has no entry, and keeps its later value.
    img.SetPixel(20, 20, K::Value(3));
    img.SetPixel(300, 200, zero);
    ASSERT_TRUE(K::Restore(s, img));
    EXPECT_EQ(img.GetPixel(10, 10), K::Value(1));
    EXPECT_EQ(img.GetPixel(20, 20), zero);
    EXPECT_EQ(img.GetPixel(300, 200), zero);
}

TEST(TileStream, RectanglesWidenToWholeTiles)
{
    // Nothing is drawn, so every entry is code 128 without payload and the expected bytes depend
    // on the cells alone.
    TiledImage8 img;
    ASSERT_TRUE(img.Resize(512, 512));
    struct Case {
        TRect r;
        std::vector<std::pair<int, int>> cells;
    };
    // Cells are (column, row) in stream order, row by row. A width of 10 from x = 120 reaches
    // pixel 129 and so column 1. From x = -10 it begins in column -1: the division rounds down,
    // not towards 0, and the negative column is written as it is.
    const Case cases[] = {
        {TRect(0, 0, 0, 0), {}},
        {TRect(120, 0, 10, 10), {{0, 0}, {1, 0}}},
        {TRect(130, 0, 10, 10), {{1, 0}}},
        {TRect(-10, 0, 20, 10), {{-1, 0}, {0, 0}}},
        {TRect(250, 120, 10, 10), {{1, 0}, {2, 0}, {1, 1}, {2, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.r.x << "," << c.r.y << "," << c.r.width << "," << c.r.height);
        TTileStream s;
        ASSERT_TRUE(s.Write8(img, &c.r));
        Bytes want;
        PutU32(want, static_cast<std::uint32_t>(c.cells.size()));
        for (const auto& cell : c.cells)
            PutU32(want, static_cast<std::uint32_t>(cell.first)), PutU32(want, static_cast<std::uint32_t>(cell.second)),
                PutU32(want, 128);
        EXPECT_EQ(StreamBytes(s, want.size()), want);
    }
}

TEST(TileStream, EmptyStreamAndOutsideEntriesChangeNothing)
{
    TiledImage32 img;
    ASSERT_TRUE(img.Resize(256, 256));
    img.SetPixel(3, 3, 0xff102030u);
    TTileStream empty;
    const TRect none;
    ASSERT_TRUE(empty.Write32(img, &none));
    // Just the count word, 4 bytes, in the first 1,024.
    EXPECT_EQ(empty.Capacity(), 1024);
    ASSERT_TRUE(empty.Restore32(img));
    EXPECT_EQ(img.GetPixel(3, 3), 0xff102030u);

    // Entries for positions outside the target's grid are skipped, whatever
    // their code, and the entries after them still apply.
    TiledImage32 big;
    // Columns 2 and 3 lie outside the 256-wide target. The pixel at (400, 5) gives column 3 of row
    // 0 a block with payload, which comes before the entry of tile (0, 1); the reader must step
    // over exactly that block to find the pixel at (7, 130).
    ASSERT_TRUE(big.Resize(512, 256));
    big.SetPixel(400, 5, 0xff00ff00u);
    big.SetPixel(7, 130, 0xff0000ffu);
    TTileStream s;
    ASSERT_TRUE(s.Write32(big, nullptr));
    ASSERT_TRUE(s.Restore32(img));
    EXPECT_EQ(img.GetPixel(7, 130), 0xff0000ffu);
    // Tile (0, 0) is absent in the larger store, so its entry clears the pixel set above.
    EXPECT_EQ(img.GetPixel(3, 3), 0u);
}

TEST(TileStream, WritesThatCannotHoldThePixelsAreRefused)
{
    TiledImage8 img;
    ASSERT_TRUE(img.Resize(128, 128));
    img.SetPixel(1, 1, 9);
    TiledImage8 target;
    ASSERT_TRUE(target.Resize(128, 128));

    // A method that stores no pixels would lose them silently.
    TTileStream unknown(1);
    EXPECT_FALSE(unknown.Write8(img, nullptr));
    EXPECT_FALSE(unknown.present);
    EXPECT_FALSE(unknown.Restore8(target));

    // A rectangle of more entries than a buffer can address fails at once.
    TTileStream huge;
    // A good write first, so that the checks below show the failed one also drops what the stream
    // held.
    ASSERT_TRUE(huge.Write8(img, nullptr));
    // The sides span 2^24 tiles each, 2^48 entries in all. A count kept in 32 bits would wrap to 0
    // and look like an empty rectangle. The corner lies at -2^30 so that x + width still fits an
    // int.
    const TRect r(-(1 << 30), -(1 << 30), 0x7fffffff, 0x7fffffff);
    EXPECT_FALSE(huge.Write8(img, &r));
    EXPECT_FALSE(huge.present);
    EXPECT_EQ(huge.Capacity(), 0);
}

TEST(TileStream, StreamsOfAnotherDepthOrNeverWrittenAreRefused)
{
    TiledImage8 img;
    ASSERT_TRUE(img.Resize(128, 128));
    img.SetPixel(1, 1, 9);
    TTileStream s;
    TiledImage1 one;
    ASSERT_TRUE(one.Resize(128, 128));
    // Refused because nothing has been written to the stream yet.
    EXPECT_FALSE(s.Restore1(one));
    ASSERT_TRUE(s.Write8(img, nullptr));
    // An 8-bit Snappy block expands to 16,384 bytes, not a 1-bit tile.
    EXPECT_FALSE(s.Restore1(one));
    EXPECT_EQ(one.FindTile(0, 0), nullptr);
}

TEST(TileStream, OneBitValuesOtherThanZeroOrOneAreRefused)
{
    TiledImage1 img;
    ASSERT_TRUE(img.Resize(128, 128));
    img.SetTileFill(0, 0, 1);
    TTileStream s;
    ASSERT_TRUE(s.Write1(img, nullptr));
    // 4 bytes of count, 12 of entry head, the value at offset 16 and three bytes of padding make
    // 20.
    Bytes b = StreamBytes(s, 20);
    ASSERT_EQ(b[16], 1);
    b[16] = 2;
    SetStreamBytes(s, b);
    TiledImage1 target;
    ASSERT_TRUE(target.Resize(128, 128));
    EXPECT_FALSE(s.Restore1(target));
    // The refused value must not reach the target, not even as its low bit.
    EXPECT_EQ(target.TileFill(0, 0), 0);
}

// A stream over two tiles, the second non-uniform, for the damage tests.
struct TDamageFixture {
    TiledImage32 src;
    TiledImage32 target;
    TTileStream stream;
    Bytes bytes;
    std::size_t lengthAt = 0; // offset of the second entry's length field
    std::size_t payloadEnd = 0; // end of its pixel bytes, before padding

    explicit TDamageFixture(std::int32_t method) : stream(method)
    {
        EXPECT_TRUE(src.Resize(256, 128));
        // Without a tile of its own the first position becomes a uniform entry of 16 bytes: 12 of
        // head and 4 of value.
        src.SetTileFill(0, 0, 0xff112233u);
        // A diagonal of distinct pixels, which makes the second tile non-uniform and gives it a
        // pixel block.
        for (int x = 128; x < 256; ++x)
            src.SetPixel(x, x % 128, 0xff000000u | static_cast<std::uint32_t>(x));
        EXPECT_TRUE(stream.Write32(src, nullptr));
        // Count, first entry, head of the second entry: 32.
        lengthAt = 4 + 16 + 12;
        std::uint32_t len = 0;
        std::memcpy(&len, stream.data->data + lengthAt, 4);
        payloadEnd = lengthAt + 4 + len;
        // Rounds up to a multiple of 4 to take in the padding; 65,573 would become 65,576.
        bytes = StreamBytes(stream, (payloadEnd + 3) & ~std::size_t{3});
        EXPECT_TRUE(target.Resize(256, 128));
        // One marker pixel in each tile, values the stream does not hold there, so that applying
        // either entry shows.
        target.SetPixel(1, 1, 0xffabcdefu);
        target.SetPixel(200, 1, 0xff123456u);
    }
    // Valid until a restore has applied something. The pixel at (0, 0) adds a second probe in the
    // first tile, which would turn to 0xff112233 if only that entry were applied.
    bool TargetUntouched() const
    {
        return target.GetPixel(1, 1) == 0xffabcdefu && target.GetPixel(200, 1) == 0xff123456u
            && target.GetPixel(0, 0) == 0u;
    }
};

TEST(TileStream, TruncatedStreamsFailWithoutTouchingTheTarget)
{
    for (const std::int32_t method : {kTileStreamRaw, kTileStreamSnappy}) {
        TDamageFixture f(method);
        // Cutting only the final padding loses nothing; any cut before it
        // must be noticed.
        const std::size_t end = f.payloadEnd;
        // For long streams every cut is tried within 64 bytes of either end and every 61st
        // between. The step is odd, so the cuts fall on all four positions within a word.
        const std::size_t step = end > 4096 ? 61 : 1;
        for (std::size_t n = 0; n < end; n += (n < 64 || n + 64 > end) ? 1 : step) {
            SetStreamBytes(f.stream, Bytes(f.bytes.begin(), f.bytes.begin() + static_cast<std::ptrdiff_t>(n)));
            // The first entry is complete in most of these cuts and still must not be applied: the
            // reader has to check the layout to its end before it changes the target. This also
            // lets one fixture serve every length.
            ASSERT_FALSE(f.stream.Restore32(f.target)) << "method " << method << " length " << n;
            ASSERT_TRUE(f.TargetUntouched()) << "method " << method << " length " << n;
        }
        // The whole stream is accepted afterwards, so the refusals came from the cuts and not from
        // the fixture.
        SetStreamBytes(f.stream, f.bytes);
        EXPECT_TRUE(f.stream.Restore32(f.target));
        EXPECT_EQ(f.target.GetPixel(1, 1), 0xff112233u);
    }
}

TEST(TileStream, MalformedFieldsFailWithoutTouchingTheTarget)
{
    struct Case {
        const char* what;
        std::int32_t method;
        std::size_t offset;
        std::uint32_t value;
    };
    // Offset of the second entry. Its code is at second + 8 and its length at second + 12.
    const std::size_t second = 4 + 16;
    // Each case overwrites one 32-bit field. Turning the first entry raw makes its value read as a
    // length. A length of 65,532 is still a multiple of 4 but not a whole tile. With 0xfffffff0,
    // an end computed in 32 bits as 36 + length would wrap to 20 and seem to lie inside the
    // buffer.
    const Case cases[] = {
        {"count past the bytes", kTileStreamSnappy, 0, 0xffffffffu},
        {"count one too many", kTileStreamSnappy, 0, 3},
        {"unknown code", kTileStreamSnappy, second + 8, 7},
        {"uniform entry turned raw", kTileStreamRaw, 4 + 8, 0},
        {"raw length short", kTileStreamRaw, second + 12, 65532},
        {"raw length huge", kTileStreamRaw, second + 12, 0x7fffffffu},
        {"raw length negative", kTileStreamRaw, second + 12, 0x80000000u},
        {"snappy length zero", kTileStreamSnappy, second + 12, 0},
        {"snappy length huge", kTileStreamSnappy, second + 12, 0xfffffff0u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new fixture for each case, so that no case sees a target changed by another.
        TDamageFixture f(c.method);
        Bytes b = f.bytes;
        for (int i = 0; i < 4; ++i)
            b[c.offset + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(c.value >> (8 * i));
        SetStreamBytes(f.stream, b);
        EXPECT_FALSE(f.stream.Restore32(f.target));
        EXPECT_TRUE(f.TargetUntouched());
    }
}

TEST(TileStream, SnappyBlocksThatLieAboutTheirSizeOrDoNotDecodeFail)
{
    // One fixture serves all cases, and the order counts: the checks after the loop read the
    // target as the last case leaves it.
    TDamageFixture f(kTileStreamSnappy);
    const std::size_t second = 4 + 16;
    struct Case {
        const char* what;
        Bytes block;
    };
    const Case cases[] = {
        // Header says 1 GiB.
        {"huge expansion", {0x80, 0x80, 0x80, 0x80, 0x04, 0x00}},
        // Header says 65,535: one byte short of a tile.
        {"short expansion", {0xff, 0xff, 0x03, 0x00}},
        // Header says a tile, then a copy from before the start.
        {"copy before start", {0x80, 0x80, 0x04, 0x01, 0x05}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Keeps the count, the first entry and the second entry's head, 32 bytes; a true length
        // and the case's block follow. The layout is therefore sound, and the fault lies inside
        // the block.
        Bytes b(f.bytes.begin(), f.bytes.begin() + static_cast<std::ptrdiff_t>(second + 12));
        PutU32(b, static_cast<std::uint32_t>(c.block.size()));
        PutBlock(b, c.block.data(), c.block.size());
        SetStreamBytes(f.stream, b);
        EXPECT_FALSE(f.stream.Restore32(f.target));
    }
    // The block that does not decode is found while applying: the entry
    // before it stays applied and its own tile reads as the default fill.
    EXPECT_EQ(f.target.GetPixel(1, 1), 0xff112233u);
    EXPECT_EQ(f.target.FindTile(1, 0), nullptr);
    EXPECT_EQ(f.target.GetPixel(200, 1), 0u);
}

TEST(TileStream, RandomDamageNeverReadsOutOfBounds)
{
    TDamageFixture f(kTileStreamSnappy);
    std::mt19937 rng(99);
    int failures = 0;
    for (int round = 0; round < 2000; ++round) {
        // Starts from the good bytes each round, so damage does not add up. The target is kept, so
        // it meets whatever earlier rounds left in it.
        Bytes b = f.bytes;
        const int flips = 1 + static_cast<int>(rng() % 4);
        for (int i = 0; i < flips; ++i)
            b[rng() % b.size()] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
        SetStreamBytes(f.stream, b);
        // Either result is accepted: a flipped bit in the first entry's value is still a valid
        // stream, and two flips can cancel each other out.
        failures += f.stream.Restore32(f.target) ? 0 : 1;
        ASSERT_EQ(f.target.width, 256);
    }
    EXPECT_GT(failures, 0);
}

#if !defined(__SANITIZE_ADDRESS__)
// Runs in a child process: restores a 256-tile stream into an empty store
// with the address space capped a little above what is in use, so that tile
// creation fails part way. Exits 3 when the read reported the failure and
// the tiles it did restore are right.
[[noreturn]] void RestoreUnderAddressLimit()
{
    // Tiles get their own mappings, and every thread allocates from the one
    // heap the cap limits: neither the blocks the writer freed nor heaps the
    // worker threads reserved earlier can hold the restored tiles.
    if (mallopt(M_MMAP_THRESHOLD, 32 * 1024) != 1 || mallopt(M_ARENA_MAX, 1) != 1)
        std::_Exit(5);
    // Never deleted: _Exit ends the child without running destructors. It uses 5 for a setup that
    // failed, 6 for a restored tile with wrong pixels and 4 for a read that did not fail as
    // expected.
    auto* src = new TiledImage32;
    auto* dst = new TiledImage32;
    TTileStream s(kTileStreamRaw);
    if (!src->Resize(2048, 2048) || !dst->Resize(2048, 2048))
        std::_Exit(5);
    // Four pixels in each of the 256 tiles, the rest 0: every tile is present and non-uniform, so
    // each entry holds pixels and needs a tile in the target.
    for (int y = 0; y < 2048; y += 64)
        for (int x = 0; x < 2048; x += 64)
            src->SetPixel(x, y, 0xff000000u | static_cast<std::uint32_t>(x * 2048 + y));
    if (!s.Write32(*src, nullptr))
        std::_Exit(5);
    // Never released: the child ends with this function.
    const ::test::TMemoryCap cap(RLIMIT_AS, rlim_t{2} << 20);
    // Without a working cap the restore would succeed and prove nothing.
    if (!cap.active())
        std::_Exit(5);
    const bool ok = s.Restore32(*dst);
    int restored = 0;
    for (int row = 0; row < dst->tilesDown; ++row)
        for (int col = 0; col < dst->tilesAcross; ++col) {
            // Tiles that were not reached are fine; those that exist must be complete.
            if (!dst->FindTile(col, row))
                continue;
            ++restored;
            if (std::memcmp(dst->FindTile(col, row)->Data(), src->FindTile(col, row)->Data(), 65536) != 0)
                std::_Exit(6);
        }
    // The 256 tiles need 16 MiB and the cap leaves about 2, so the read has to report failure with
    // some tiles missing.
    std::_Exit(!ok && restored < 256 ? 3 : 4);
}
#endif

TEST(TileStreamDeathTest, TileAllocationFailureStopsTheReadAndReportsIt)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "an address-space cap conflicts with the sanitizer's shadow memory";
#else
    // This style runs the test program anew for the child instead of only forking, so the child
    // does not inherit a process in which other threads were running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RestoreUnderAddressLimit(), ::testing::ExitedWithCode(3), "");
#endif
}

// A whole layer of noise written raw on one thread fills several of the
// writer's assembly segments; the stream must be the very bytes the workers
// write together, and must restore every pixel.
TEST(TileStream, LayerLargerThanAnAssemblySegmentGivesTheSameStreamOnOneThreadAndOnEveryCore)
{
    TiledImage32 src;
    ASSERT_TRUE(src.Resize(4096, 2048));
    ASSERT_TRUE(src.FillAbsentTiles(0));
    std::mt19937 rng(99);
    for (int row = 0; row < src.tilesDown; ++row)
        for (int col = 0; col < src.tilesAcross; ++col) {
            // Random pixels throughout, so no tile is written as a single value and each takes its
            // full 64 KiB.
            CImage32* tile = src.GetTile(col, row);
            ASSERT_NE(tile, nullptr);
            for (int y = 0; y < kTileSize; ++y) {
                TBpp32* p = tile->PixelPtrFast(0, y);
                for (int x = 0; x < kTileSize; ++x)
                    p[x] = static_cast<TBpp32>(rng());
            }
        }
    // The switch is shared by the whole process. The write results are kept in variables and
    // asserted after it is put back, because a failed ASSERT returns at once and would leave it
    // changed for later tests.
    const bool was = IsMultithreadingEnabled();
    SetMultithreadingEnabled(false);
    TTileStream alone(kTileStreamRaw);
    const bool wroteAlone = alone.Write32(src, nullptr);
    SetMultithreadingEnabled(true);
    TTileStream together(kTileStreamRaw);
    const bool wroteTogether = together.Write32(src, nullptr);
    SetMultithreadingEnabled(was);
    ASSERT_TRUE(wroteAlone);
    ASSERT_TRUE(wroteTogether);
    // 512 raw tiles of 64 KiB: 32 MiB, more than one segment.
    ASSERT_GT(alone.data->bytePos, 32 << 20);
    // The pixels alone are exactly 32 MiB. The 16 bytes before each tile's pixels and the count
    // add 8,196, which takes the stream past the limit above.
    ASSERT_EQ(alone.data->bytePos, together.data->bytePos);
    EXPECT_EQ(std::memcmp(alone.data->data, together.data->data, static_cast<std::size_t>(alone.data->bytePos)), 0);

    TiledImage32 dst;
    ASSERT_TRUE(dst.Resize(4096, 2048));
    // Restoring one of the two is enough, as their bytes have just been found equal.
    ASSERT_TRUE(alone.Restore32(dst));
    for (int row = 0; row < src.tilesDown; ++row)
        for (int col = 0; col < src.tilesAcross; ++col) {
            const CImage32* a = src.FindTile(col, row);
            const CImage32* b = dst.FindTile(col, row);
            ASSERT_NE(b, nullptr);
            ASSERT_EQ(std::memcmp(a->Data(), b->Data(), std::size_t{kTileSize} * kTileSize * 4), 0) << col << "," << row;
        }
}

}  // namespace tile_stream_test
} // namespace vorn
