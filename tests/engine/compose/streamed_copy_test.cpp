// The streamed copy of a composited piece against CImage32::Copy: the same
// target bytes, inside the piece and around it, for pieces that start at
// every offset inside a cache line, overhang any edge, are narrower than
// one line or lie wholly outside; and into a band of a larger image, whose
// rows are reached through the band.
#include "engine/compose/streamed_copy.h"

#include "engine/image/image32.h"
#include "engine/image/image_band.h"

#include <gtest/gtest.h>

#include <random>

namespace vorn {
namespace streamed_copy_test {

void FillRandom(CImage32& image, std::uint32_t seed)
{
    std::mt19937 rng(seed);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            image.SetPixelFast(x, y, rng());
}

void ExpectSameImage(const CImage32& got, const CImage32& want, const char* what)
{
    ASSERT_EQ(got.width, want.width);
    ASSERT_EQ(got.height, want.height);
    for (int y = 0; y < want.height; ++y)
        for (int x = 0; x < want.width; ++x)
            ASSERT_EQ(got.ConstPixelPtr(0, y)[x], want.ConstPixelPtr(0, y)[x]) << what << " at " << x << ", " << y;
}

TEST(StreamedCopy, GivesTheBytesOfAPlainCopy)
{
    // Target widths whose rows start at every alignment; pieces placed so
    // that rows start at each pixel of a 64-byte line, end inside one or on
    // its edge, and reach past every side.
    const struct {
        int targetW, targetH, pieceW, pieceH, dx, dy;
        bool copies;
    } cases[] = {
        {97, 40, 64, 16, 0, 0, true},      {97, 40, 64, 16, 1, 3, true},     {97, 40, 64, 16, 15, 5, true},
        {97, 40, 64, 16, 16, 0, true},     {97, 40, 64, 16, 7, 30, true},    {97, 40, 64, 16, 50, 2, true},
        {97, 40, 64, 16, -9, -4, true},    {97, 40, 3, 5, 14, 1, true},      {97, 40, 17, 2, 13, 0, true},
        {128, 9, 128, 9, 0, 0, true},      {1, 1, 5, 5, -2, -2, true},       {97, 40, 64, 16, 97, 0, false},
        {97, 40, 64, 16, -64, 0, false},   {97, 40, 64, 16, 0, 40, false},
    };
    for (const auto& c : cases) {
        CImage32 piece(c.pieceW, c.pieceH);
        FillRandom(piece, static_cast<std::uint32_t>(c.pieceW * 7 + c.dx));
        CImage32 want(c.targetW, c.targetH);
        FillRandom(want, 11);
        CImage32 got(c.targetW, c.targetH);
        FillRandom(got, 11);
        EXPECT_EQ(CopyImageStreamed(got, c.dx, c.dy, piece), c.copies) << c.dx << ", " << c.dy;
        (void)want.Copy(c.dx, c.dy, piece);
        ExpectSameImage(got, want, "plain target");
    }
}

TEST(StreamedCopy, WritesABandThroughItsRows)
{
    // A band of rows 20..51 of an image 331 pixels wide (rows 1324 bytes
    // apart, so each row starts elsewhere in its cache line); the rows
    // around the band keep their pixels.
    CImage32 piece(200, 32);
    FillRandom(piece, 5);
    CImage32 want(331, 70);
    FillRandom(want, 9);
    CImage32 got(331, 70);
    FillRandom(got, 9);
    {
        CImageBand band(got, 20, 32);
        ASSERT_EQ(band.height, 32);
        EXPECT_TRUE(CopyImageStreamed(band, 101, 0, piece));
    }
    (void)want.Copy(101, 20, piece);
    ExpectSameImage(got, want, "band");
}

} // namespace streamed_copy_test
} // namespace vorn
