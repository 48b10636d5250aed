/*
 * Checks what the image classes of 1 to 64 bits per pixel share: size fields, construction,
 * resizing, addressing, copying and swapping. A size, its row bytes and its pixel pointer have to
 * change together, and the tests look at them side by side after each kind of change. A 1 x 1
 * image has a special role, since it is both the default state and the fallback after a failed
 * allocation, kept on a pixel inside the object. The swap tests therefore treat that inline pixel
 * apart from allocated buffers.
 */
#include "engine/image/image1.h"
#include "engine/image/image16.h"
#include "engine/image/image32.h"
#include "engine/image/image64.h"
#include "engine/image/image8.h"
#include "engine/support/memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>

namespace vorn {
namespace image_base_test {

TEST(ImageBase_Geometry, SquareFlagsMaskAndRowBytes)
{
    struct Case {
        int w, h;
        bool pow2;
        int mask;
    };
    // The mask is width - 1 for a square, power of two or not, so 100 x 100 gives 99. Other shapes
    // give 0, and so does 1 x 1.
    for (const Case& c : {Case{128, 128, true, 127}, Case{100, 100, false, 99}, Case{128, 64, false, 0},
                          Case{1, 1, true, 0}, Case{3, 7, false, 0}}) {
        CImage32 img(c.w, c.h);
        EXPECT_EQ(img.width, c.w);
        EXPECT_EQ(img.height, c.h);
        EXPECT_EQ(img.isPow2Square, c.pow2) << c.w << "x" << c.h;
        EXPECT_EQ(img.mask, c.mask) << c.w << "x" << c.h;
        EXPECT_EQ(img.bytesPerRow, c.w * 4);
    }
    // A 1-bit row is rounded up to whole bytes, so 9 pixels take 2.
    EXPECT_EQ(CImage1(9, 2).bytesPerRow, 2);
    EXPECT_EQ(CImage8(9, 2).bytesPerRow, 9);
    EXPECT_EQ(CImage16(9, 2).bytesPerRow, 18);
    EXPECT_EQ(CImage64(9, 2).bytesPerRow, 72);
}

TEST(ImageBase_Construction, DefaultIsOneByOneOnInlinePixelAndSmallSizesClamp)
{
    CImage32 fresh;
    EXPECT_EQ(fresh.width, 1);
    EXPECT_EQ(fresh.height, 1);
    EXPECT_NE(fresh.pixels, nullptr);
    EXPECT_EQ(fresh.bytesPerRow, 4);

    CImage32 zero(0, 0);
    EXPECT_EQ(zero.width, 1);
    EXPECT_EQ(zero.height, 1);
    EXPECT_NE(zero.pixels, fresh.pixels);

    // Width and height are clamped separately: -5 becomes 1 while 3 stays, so row 2 exists and can
    // be written.
    CImage32 negative(-5, 3);
    EXPECT_EQ(negative.width, 1);
    EXPECT_EQ(negative.height, 3);
    *negative.PixelPtr(0, 2) = 0xff123456u;
    EXPECT_EQ(*negative.ConstPixelPtr(0, 2), 0xff123456u);
}

TEST(ImageBase_Resize, SameSizeKeepsBufferAndContent)
{
    CImage32 img(10, 10);
    *img.PixelPtr(3, 4) = 0xdeadbeefu;
    void* before = img.pixels;
    EXPECT_TRUE(img.Resize(10, 10));
    EXPECT_EQ(img.pixels, before);
    EXPECT_EQ(*img.PixelPtr(3, 4), 0xdeadbeefu);

    EXPECT_TRUE(img.Resize(20, 5));
    EXPECT_EQ(img.width, 20);
    EXPECT_EQ(img.height, 5);

    img.Release();
    EXPECT_EQ(img.pixels, nullptr);
    // A resize after Release must allocate again even for the same size.
    EXPECT_TRUE(img.Resize(20, 5));
    EXPECT_NE(img.pixels, nullptr);
}

template <class TImage>
void ExpectFailedResizeFallsBack(TImage& img)
{
    // A request for 2^60 pixels has to fail at the depths used here. The image must not keep the
    // requested size, or later code would index pixels it lacks, so it drops to a 1 x 1 that still
    // has a pixel.
    EXPECT_FALSE(img.Resize(1 << 30, 1 << 30));
    EXPECT_EQ(img.width, 1);
    EXPECT_EQ(img.height, 1);
    EXPECT_NE(img.pixels, nullptr);
    EXPECT_TRUE(img.isPow2Square);
    EXPECT_EQ(img.mask, 0);
    EXPECT_TRUE(IsOutOfMemory());
}

TEST(ImageBase_Resize, FailedAllocationLeavesUsableOneByOneAndSetsFlag)
{
    CImage32 img32(16, 16);
    ExpectFailedResizeFallsBack(img32);
    *img32.PixelPtr(0, 0) = 7;
    EXPECT_EQ(*img32.ConstPixelPtr(0, 0), 7u);

    CImage8 img8(4, 4);
    ExpectFailedResizeFallsBack(img8);
    CImage1 img1(4, 4);
    ExpectFailedResizeFallsBack(img1);
    CImage16 img16(4, 4);
    ExpectFailedResizeFallsBack(img16);
    CImage64 img64(4, 4);
    ExpectFailedResizeFallsBack(img64);
}

TEST(ImageBase_Resize, ByteTotalsThatOverflowSixtyFourBitsFailCleanly)
{
    // About 2^62 pixels of 8 bytes exceed a signed 64-bit total, which is reported as -1 and not
    // as a wrapped number. 70000 x 70000 x 4 is 19.6 billion, past 32 bits, and still comes out
    // exact.
    EXPECT_EQ(ImageByteSize(INT_MAX, INT_MAX, 64), -1);
    EXPECT_EQ(ImageByteSize(INT_MAX, 1, 64), -1); // a row beyond an int of bytes
    EXPECT_EQ(ImageByteSize(70000, 70000, 32), 70000LL * 70000 * 4);
    EXPECT_EQ(ImageByteSize(9, 3, 1), 6);

    CImage64 img(2, 2);
    EXPECT_FALSE(img.Resize(INT_MAX, INT_MAX));
    EXPECT_EQ(img.width, 1);
}

TEST(ImageBase_Addressing, BoundsAreTestedAsUnsigned)
{
    CImage32 img(5, 3);
    EXPECT_EQ(img.PixelPtr(-1, 0), nullptr);
    EXPECT_EQ(img.PixelPtr(5, 0), nullptr);
    EXPECT_EQ(img.PixelPtr(0, 3), nullptr);
    EXPECT_EQ(img.ConstPixelPtr(0, -1), nullptr);
    ASSERT_NE(img.PixelPtr(4, 2), nullptr);
    // Rows follow one another without padding, so (4, 2) is pixel 2 x 5 + 4 = 14.
    EXPECT_EQ(img.PixelPtr(4, 2), img.PixelPtrFast(0, 0) + 14);
    EXPECT_EQ(img.RowBuffer(99, 1, 7), img.PixelPtr(0, 1));
    EXPECT_EQ(img.RowBuffer(0, 3), nullptr);

    CImage8 mask(4, 2);
    EXPECT_EQ(mask.PixelPtr(4, 0), nullptr);
    EXPECT_EQ(mask.PixelPtr(3, 1), mask.Data() + 7);

    CImage1 bits(20, 3);
    // 20 one-bit pixels take 3 bytes per row, so row 2 starts at byte 6.
    EXPECT_EQ(bits.RowBuffer(0, 2), bits.Data() + 6);
    EXPECT_EQ(bits.RowBuffer(0, 3), nullptr);
}

TEST(ImageBase_Copy, CopyConstructionDuplicatesPixels)
{
    CImage32 src(3, 2);
    for (int i = 0; i < 6; ++i)
        src.Data()[i] = 0xff000000u + i;
    CImage32 copy(src);
    EXPECT_NE(copy.pixels, src.pixels);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(copy.Data()[i], 0xff000000u + i);

    CImage1 bits(10, 2);
    // Rows of 10 pixels take 2 bytes, so byte 3 closes row 1 with 2 pixels and 6 spare bits. The
    // copy must carry the spare bits as well.
    bits.Data()[3] = 0xa5;
    EXPECT_EQ(CImage1(bits).Data()[3], 0xa5);
}

TEST(ImageBase_IntersectsRect, Table)
{
    CImage8 img(10, 5);
    struct Case {
        int x, y, w, h;
        bool hit;
    };
    // Touching an edge is not enough: from -3 a width of 4 reaches column 0, while a width of 3
    // stops before it. A zero or negative size misses even inside the image.
    for (const Case& c : {Case{0, 0, 1, 1, true}, Case{-3, -3, 4, 4, true}, Case{-3, -3, 3, 3, false},
                          Case{9, 4, 5, 5, true}, Case{10, 0, 5, 5, false}, Case{0, 5, 1, 1, false},
                          Case{2, 2, 0, 3, false}, Case{2, 2, 3, -1, false}})
        EXPECT_EQ(img.IntersectsRect(c.x, c.y, c.w, c.h), c.hit) << c.x << "," << c.y << " " << c.w << "x" << c.h;
}

// An exchange must leave each image's pointer on its own inline pixel when
// it takes the other's 1 x 1 fallback: a pointer into the other image would
// dangle once that image goes.
template <class TImage>
bool Inside(const void* p, const TImage& image)
{
    // Works on byte addresses: an inline pixel lies within the sizeof(TImage) bytes of its object,
    // while an allocated buffer lies elsewhere.
    const auto* at = static_cast<const char*>(p);
    const auto* begin = reinterpret_cast<const char*>(&image);
    return at >= begin && at < begin + sizeof(TImage);
}

template <class TImage, class TPixel>
void CheckSwapsOfSizesAndInlinePixels(TPixel a, TPixel b)
{
    // A size of 0 x 0 stands for a new image, 1 x 1 on its inline pixel.
    struct Case {
        int aw, ah, bw, bh;
    };
    const auto make = [](int w, int h) { return w == 0 ? std::make_unique<TImage>() : std::make_unique<TImage>(w, h); };
    for (const Case& c : {Case{5, 3, 2, 7}, Case{0, 0, 4, 6}, Case{4, 6, 0, 0}, Case{0, 0, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << c.aw << "x" << c.ah << " with " << c.bw << "x" << c.bh);
        // Held by pointer so that the first image can be destroyed at the end of the round while
        // the second is still in use.
        auto first = make(c.aw, c.ah);
        auto second = make(c.bw, c.bh);
        static_cast<void>(first->Fill(a));
        static_cast<void>(second->Fill(b));
        ASSERT_EQ(first->GetPixel(first->width - 1, first->height - 1), a);
        ASSERT_EQ(second->GetPixel(second->width - 1, second->height - 1), b);
        const void* firstPixels = first->pixels;
        const void* secondPixels = second->pixels;
        const bool firstInline = c.aw == 0;
        const bool secondInline = c.bw == 0;
        ASSERT_EQ(Inside(firstPixels, *first), firstInline);
        ASSERT_EQ(Inside(secondPixels, *second), secondInline);
        first->SwapPixels(*second);
        EXPECT_EQ(first->width, std::max(c.bw, 1));
        EXPECT_EQ(first->height, std::max(c.bh, 1));
        EXPECT_EQ(second->width, std::max(c.aw, 1));
        EXPECT_EQ(second->height, std::max(c.ah, 1));
        EXPECT_EQ(first->GetPixel(first->width - 1, first->height - 1), b);
        EXPECT_EQ(second->GetPixel(second->width - 1, second->height - 1), a);
        // An allocated buffer changes hands by address, without a new allocation. An inline pixel
        // cannot leave its object, so the receiver must point at its own and hold the other's
        // value.
        if (!secondInline) {
            EXPECT_EQ(first->pixels, secondPixels);
        } else {
            EXPECT_TRUE(Inside(first->pixels, *first));
        }
        if (!firstInline) {
            EXPECT_EQ(second->pixels, firstPixels);
        } else {
            EXPECT_TRUE(Inside(second->pixels, *second));
        }
        // The one left alone still reads its pixels whole.
        first.reset();
        EXPECT_EQ(second->GetPixel(0, 0), a);
    }
}

TEST(ImageBase_Swap, SizesAndPixelsChangeHandsAndAnInlinePixelStaysWithItsImage)
{
    CheckSwapsOfSizesAndInlinePixels<CImage8, TBpp8>(17, 230);
    CheckSwapsOfSizesAndInlinePixels<CImage32, TBpp32>(0xff102030u, 0x80a0b0c0u);
}

} // namespace image_base_test
} // namespace vorn
