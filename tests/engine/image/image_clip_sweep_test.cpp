// Random rectangles, offsets and sizes (negative ones included) against a
// pixel-by-pixel reference: a blit or fill changes exactly the pixels that
// lie inside both the requested area and the images, and reports whether it
// changed any. The 1-bit image runs at every bit offset.
#include "engine/image/image1.h"
#include "engine/image/image32.h"
#include "engine/image/image8.h"

#include <gtest/gtest.h>

#include <random>

namespace vorn {
namespace image_clip_sweep_test {

template <class TImage>
int Get(const TImage& img, int x, int y)
{
    return static_cast<int>(img.GetPixel(x, y));
}

template <class TImage>
void Set(TImage& img, int x, int y, int v)
{
    img.SetPixel(x, y, static_cast<decltype(img.GetPixel(0, 0))>(v));
}

// Random values below `modulo` (from 1 where there is room, random bits for
// the 1-bit image).
template <class TImage>
TImage Pattern(int w, int h, std::mt19937& rng, int modulo)
{
    TImage img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            Set(img, x, y, static_cast<int>(rng() % modulo) + (modulo > 2 ? 1 : 0));
    return img;
}

template <class TImage>
void SweepCopyRect(int modulo, unsigned seed)
{
    std::mt19937 rng(seed);
    auto pick = [&rng](int lo, int hi) { return lo + static_cast<int>(rng() % static_cast<unsigned>(hi - lo + 1)); };
    for (int round = 0; round < 400; ++round) {
        const TImage source = Pattern<TImage>(pick(1, 21), pick(1, 5), rng, modulo);
        TImage img = Pattern<TImage>(pick(1, 21), pick(1, 5), rng, modulo);
        const TImage before(img);
        const int dx = pick(-24, 24), dy = pick(-6, 6), sx = pick(-24, 24), sy = pick(-6, 6);
        const int w = pick(-2, 30), h = pick(-2, 8);
        const bool result = img.CopyRect(dx, dy, source, sx, sy, w, h);
        bool any = false;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) {
                const int px = x - dx + sx, py = y - dy + sy;
                const bool copied = px >= sx && px < sx + w && py >= sy && py < sy + h && px >= 0 && py >= 0
                    && px < source.width && py < source.height;
                any = any || copied;
                ASSERT_EQ(Get(img, x, y), copied ? Get(source, px, py) : Get(before, x, y))
                    << "round " << round << " at " << x << "," << y << " blit " << sx << "," << sy << " " << w << "x"
                    << h << " to " << dx << "," << dy;
            }
        ASSERT_EQ(result, any) << "round " << round;
    }
}

TEST(ImageClipSweep, CopyRectMatchesThePixelReference)
{
    SweepCopyRect<CImage32>(1 << 30, 1);
    SweepCopyRect<CImage8>(255, 2);
    SweepCopyRect<CImage1>(2, 3);
}

TEST(ImageClipSweep, OneBitFillRectMatchesThePixelReference)
{
    std::mt19937 rng(4);
    auto pick = [&rng](int lo, int hi) { return lo + static_cast<int>(rng() % static_cast<unsigned>(hi - lo + 1)); };
    for (int round = 0; round < 400; ++round) {
        CImage1 img = Pattern<CImage1>(pick(1, 40), pick(1, 4), rng, 2);
        const CImage1 before(img);
        const int x0 = pick(-20, 45), y0 = pick(-4, 5), w = pick(-2, 50), h = pick(-2, 6), bit = pick(0, 1);
        const bool result = img.FillRect(x0, y0, w, h, bit);
        bool any = false;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) {
                const bool inside = x >= x0 && x < x0 + w && y >= y0 && y < y0 + h;
                any = any || inside;
                ASSERT_EQ(img.GetPixel(x, y), inside ? bit : before.GetPixel(x, y))
                    << "round " << round << " at " << x << "," << y;
            }
        ASSERT_EQ(result, any) << "round " << round;
        // Spare bits past the width are never touched by a rectangle.
        const int spare = img.bytesPerRow * 8 - img.width;
        for (int y = 0; spare > 0 && y < img.height; ++y)
            ASSERT_EQ(img.Row(y)[img.bytesPerRow - 1] >> (8 - spare), before.Row(y)[img.bytesPerRow - 1] >> (8 - spare));
    }
}

}  // namespace image_clip_sweep_test
} // namespace vorn
