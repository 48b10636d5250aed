/*
 * Takes sparse tiled images of 32, 8 and 1 bits per pixel through row blocks and back, then
 * compares every pixel. MakeStore builds a source with drawn, absent and filled tile rows,
 * RoundTrip passes it through the write and read functions it is given, and the single test does
 * so for each depth. A block is a little-endian row number of 4 bytes and one tile's row of
 * pixels, so the buffer's length shows which tile rows were left out.
 */
#include "engine/file/row_blocks.h"
#include "engine/support/bit_buffer.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace vorn {
namespace row_blocks_test {

std::uint32_t U32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// 100 x 400 (1 x 4 tiles): tile row 0 drawn, tile row 1 absent with the
// default fill (left out), tile row 2 absent with another fill, tile row 3
// drawn at its foot only.
template <class T>
void MakeStore(TiledImage<T>& s, typename TiledImage<T>::Pixel fill)
{
    std::mt19937 rng(5);
    ASSERT_TRUE(s.Resize(100, 400));
    for (int y = 0; y < 128; y += 2)
        for (int x = 0; x < 100; ++x)
            s.SetPixel(x, y, static_cast<typename TiledImage<T>::Pixel>(rng() | 1));
    s.SetTileFill(0, 2, fill);
    // Forced odd, so the pixel cannot be zero whatever the fill.
    s.SetPixel(99, 399, static_cast<typename TiledImage<T>::Pixel>((fill ^ 0x3) | 1));
}

template <class T>
void RoundTrip(typename TiledImage<T>::Pixel fill, int blockBytes,
               bool (*write)(const TiledImage<T>&, CBitBuffer&), bool (*read)(TiledImage<T>&, const std::uint8_t*, int))
{
    TiledImage<T> source;
    MakeStore(source, fill);
    CBitBuffer buffer(0x100000);
    ASSERT_TRUE(write(source, buffer));
    // Rows 0..127 and 256..399; tile row 1 is left out.
    const int rows = 128 + 144;
    // A block spans the full tile width although the image is 100 wide: 128 x 4 = 512 bytes at 32
    // bits, 128 / 8 = 16 at 1 bit.
    ASSERT_EQ(buffer.bytePos, rows * (4 + blockBytes));
    EXPECT_EQ(U32(buffer.data), 0u);
    EXPECT_EQ(U32(buffer.data + 127 * (4 + blockBytes)), 127u);
    EXPECT_EQ(U32(buffer.data + 128 * (4 + blockBytes)), 256u);

    TiledImage<T> back;
    ASSERT_TRUE(back.Resize(100, 400));
    ASSERT_TRUE(read(back, buffer.data, buffer.bytePos));
    EXPECT_EQ(back.FindTile(0, 1), nullptr);
    EXPECT_EQ(back.FindTile(0, 2), nullptr);
    EXPECT_EQ(back.TileFill(0, 2), source.TileFill(0, 2));
    int differences = 0;
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 100; ++x)
            differences += back.GetPixel(x, y) != source.GetPixel(x, y);
    EXPECT_EQ(differences, 0);

    // A block cut short, or a row far outside the grid.
    TiledImage<T> other;
    ASSERT_TRUE(other.Resize(100, 400));
    EXPECT_FALSE(read(other, buffer.data, buffer.bytePos - 1));
    std::vector<std::uint8_t> far(buffer.data, buffer.data + 4 + blockBytes);
    // The top byte turns row 0 into row 0x80000000: the read still succeeds but must store
    // nothing.
    far[3] = 0x80;
    TiledImage<T> fresh;
    ASSERT_TRUE(fresh.Resize(100, 400));
    EXPECT_TRUE(read(fresh, far.data(), static_cast<int>(far.size())));
    EXPECT_FALSE(fresh.HasTiles());
}

TEST(RowBlocksTest, EveryDepthRoundTripsAndSkipsDefaultTileRows)
{
    RoundTrip<CImage32>(0xFF102030u, 512, &WriteKvxRows32, &ReadKvxRows32);
    RoundTrip<CImage8>(0x7F, 128, &WriteKvxRows8, &ReadKvxRows8);
    RoundTrip<CImage1>(1, 16, &WriteKvxRows1, &ReadKvxRows1);
}

}  // namespace row_blocks_test
} // namespace vorn
