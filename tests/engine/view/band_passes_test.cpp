// The view's banded memory passes against the one-call operations they
// share out: the same bytes everywhere in the destination, also where the
// placed rectangle runs past any edge or misses the image.
#include "engine/support/parallel.h"
#include "engine/view/band_passes.h"

#include <gtest/gtest.h>

#include <random>

namespace vorn {
namespace band_passes_test {

void FillRandom(CImage32& image, std::mt19937& rng)
{
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            image.SetPixelFast(x, y, static_cast<TBpp32>(rng()));
}

void ExpectSameImage(const CImage32& want, const CImage32& got)
{
    ASSERT_EQ(got.width, want.width);
    ASSERT_EQ(got.height, want.height);
    int bad = 0;
    for (int y = 0; y < want.height && bad < 5; ++y)
        for (int x = 0; x < want.width && bad < 5; ++x)
            if (got.ConstGetPixel(x, y) != want.ConstGetPixel(x, y)) {
                ++bad;
                ADD_FAILURE() << "at " << x << "," << y << std::hex << ": " << got.ConstGetPixel(x, y)
                              << " instead of " << want.ConstGetPixel(x, y);
            }
}

// Enlargements by every power of two the view places its work image at,
// and sizes that are none (which take the one call), from origins before,
// inside and beyond the destination; with the workers on and off.
TEST(BandPasses, StretchCopyInBandsEqualsOneStretchCopy)
{
    struct TCase {
        int srcW, srcH, dstW, dstH;  // dstW, dstH: the placed size
        int dx, dy;
    };
    const TCase cases[] = {
        {61, 37, 122, 74, 5, 3},         {61, 37, 122, 74, -17, -9},    {50, 80, 200, 320, -33, 101},
        {23, 19, 184, 152, 90, -70},     {9, 7, 1152, 896, -500, -300}, {40, 300, 40, 300, 3, -150},
        {61, 37, 122, 74, 190, 5},       {61, 37, 122, 74, 5, 400},     {61, 37, 122, 74, -122, 0},
        {30, 20, 75, 50, -7, 11},        {30, 20, 60, 45, 4, -3},
    };
    std::mt19937 rng(5207);
    const bool saved = IsMultithreadingEnabled();
    for (const bool threads : {true, false}) {
        SetMultithreadingEnabled(threads);
        for (const TCase& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.srcW << "x" << c.srcH << " to " << c.dstW << "x" << c.dstH
                                              << " at " << c.dx << "," << c.dy << " threads " << threads);
            CImage32 src;
            CImage32 want;
            ASSERT_TRUE(src.Resize(c.srcW, c.srcH));
            ASSERT_TRUE(want.Resize(187, 301));
            FillRandom(src, rng);
            FillRandom(want, rng);
            CImage32 got;
            ASSERT_TRUE(got.Assign(want));
            (void)want.StretchCopyTo(c.dx, c.dy, c.dstW, c.dstH, src);
            StretchCopyInBands(got, c.dx, c.dy, c.dstW, c.dstH, src);
            ExpectSameImage(want, got);
        }
    }
    SetMultithreadingEnabled(saved);
}

} // namespace band_passes_test
} // namespace vorn
