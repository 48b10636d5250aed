/*
 * Checks the rotated, scaled copy of a source image into a destination view. A slow reference
 * recomputes the source position of a pixel in 16.16 fixed point and applies the nearest or
 * bilinear rule, and the rectangle copy must match it exactly. That copy then serves as the
 * yardstick for the threaded form and for single band tasks. Further tests use known geometry,
 * such as identity and quarter turn, and pin down edge handling, degenerate scales and the
 * footprint of source pixels a copy may read. Destinations start with known contents, so stray
 * writes are noticed.
 */
#include "engine/compose/rotated_view_copy.h"

#include "engine/image/image32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>

namespace vorn {
namespace rotated_view_copy_test {

constexpr double kQuarterTurn = 1.5707963267948966;

// Alpha is random too, so a copy that loses or forces it is caught.
void FillRandom(CImage32& image, std::uint32_t seed)
{
    std::mt19937 rng(seed);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            image.SetPixel(x, y, static_cast<TBpp32>(rng()));
}

// A destination pattern, so that pixels a copy must leave alone are checked.
void FillPattern(CImage32& image)
{
    // The largest image used, 260 x 400, gives at most 259 * 131 + 399 * 7 = 36722, so the OR
    // never disturbs the 0x5a in the top byte.
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            image.SetPixel(x, y, 0x5a000000u | static_cast<TBpp32>(x * 131 + y * 7));
}

// The copy written out per pixel: the band task's origin and steps, the
// position of each pixel computed afresh (not stepped), and the bilinear rule
// per channel.
struct ViewReference {
    double angle = 0.0;
    double scale = 1.0;
    bool smooth = false;
    const double* aspect = nullptr;
    int centreX = 0;
    int centreY = 0;

    // Writes only the given rectangle, though the view centre comes from the size of the whole
    // destination. Scale must not be zero, since its inverse is converted to an integer.
    void Copy(CImage32& dst, const CImage32& src, int x0, int y0, int w, int h) const
    {
        const double c = 1.0 / scale;
        const double px = aspect ? aspect[0] : 1.0;
        const double py = aspect ? aspect[1] : 1.0;
        // Source movement per destination column (sx1, sy1) and per row (sx2, sy2), with 65536
        // standing for one source pixel. The casts drop the fraction, so the copy under test must
        // truncate at the same point to match exactly.
        const std::int64_t sx1 = static_cast<std::int64_t>(c * px * std::cos(angle) * 65536.0);
        const std::int64_t sy1 = static_cast<std::int64_t>(c * px * std::sin(angle) * 65536.0);
        const std::int64_t sx2 = static_cast<std::int64_t>(c * std::cos(angle + kQuarterTurn) * 65536.0);
        const std::int64_t sy2 = static_cast<std::int64_t>(c * std::sin(angle + kQuarterTurn) * 65536.0);
        // Integer division truncates toward zero, so a width of 97 gives -48. Destination pixel 48
        // is then the one whose corner maps to centreX.
        const double gx = (-dst.width / 2) * px * c;
        const double gy = (-dst.height / 2) * py * c;
        const std::int64_t u0 =
            static_cast<std::int64_t>((centreX + std::cos(angle) * gx - std::sin(angle) * gy) * 65536.0);
        const std::int64_t v0 =
            static_cast<std::int64_t>((centreY + std::sin(angle) * gx + std::cos(angle) * gy) * 65536.0);
        for (int r = y0; r < y0 + h; ++r)
            for (int i = x0; i < x0 + w; ++i) {
                // Half of both steps moves the sample from the corner of the destination pixel to
                // its centre. Unrotated at scale 1 this adds 0.5 to u and to v.
                std::int64_t u = u0 + sx1 * i + sx2 * r + sx1 / 2 + sx2 / 2;
                std::int64_t v = v0 + sy1 * i + sy2 * r + sy1 / 2 + sy2 / 2;
                if (!smooth) {
                    // The shift rounds down, so a position just left of the source becomes -1 and
                    // is rejected, where a division would give 0 and read column 0.
                    const std::int64_t sx = u >> 16;
                    const std::int64_t sy = v >> 16;
                    if (sx >= 0 && sx < src.width && sy >= 0 && sy < src.height)
                        dst.SetPixel(i, r, src.GetPixel(static_cast<int>(sx), static_cast<int>(sy)));
                    continue;
                }
                // Pixel centres sit at half positions, so taking off half a pixel makes the whole
                // part name the upper left neighbour and the fraction the distance from it.
                u -= 0x8000;
                v -= 0x8000;
                const std::int64_t sx = u >> 16;
                const std::int64_t sy = v >> 16;
                // The blend also needs the neighbours at sx + 1 and sy + 1, so the last column and
                // row count as outside. Unlike the nearest branch, which leaves the destination
                // alone, this one writes zero.
                if (sx < 0 || sx >= src.width - 1 || sy < 0 || sy >= src.height - 1) {
                    dst.SetPixel(i, r, 0);
                    continue;
                }
                const int ix = static_cast<int>(sx);
                const int iy = static_cast<int>(sy);
                const TBpp32 p[4] = {src.GetPixel(ix, iy), src.GetPixel(ix + 1, iy), src.GetPixel(ix, iy + 1),
                                     src.GetPixel(ix + 1, iy + 1)};
                // Four equal pixels are copied whole, alpha included. Blended results below have
                // alpha 255 instead, so this shortcut changes the output and cannot be dropped.
                if (p[0] == p[1] && p[0] == p[2] && p[0] == p[3]) {
                    dst.SetPixel(i, r, p[0]);
                    continue;
                }
                const int fx = static_cast<int>((u >> 8) & 255);
                const int fy = static_cast<int>((v >> 8) & 255);
                // The last weight is the remainder, so the four sum to exactly 255 whatever the
                // rounding. For fx = fy = 128 they are 63, 63, 64 and 65.
                const int w00 = ((256 - fx) * (255 - fy)) >> 8;
                const int w10 = ((fx + 1) * (255 - fy)) >> 8;
                const int w01 = ((256 - fx) * fy) >> 8;
                const int wt[4] = {w00, w10, w01, 255 - w00 - w10 - w01};
                TBpp32 out = 0xff000000u;
                for (int ch = 0; ch < 3; ++ch) {
                    // With weights summing to 255 the largest possible sum is 255 * 255 + 510 =
                    // 65535, which shifts down to 255. Full channels therefore stay full and
                    // nothing spills into the next one.
                    int sum = 510;
                    for (int k = 0; k < 4; ++k)
                        sum += wt[k] * static_cast<int>((p[k] >> (8 * ch)) & 255);
                    out |= static_cast<TBpp32>(sum >> 8) << (8 * ch);
                }
                dst.SetPixel(i, r, out);
            }
    }
};

struct ViewCase {
    double angle;
    double scale;
    bool smooth;
    bool withAspect;
    int centreX;
    int centreY;
};

// Angles are in radians. The cases cover identity, enlarging, shrinking, a negative angle, and a
// view centred on the source's corner, which puts part of it outside the source.
const ViewCase kCases[] = {
    {0.0, 1.0, false, false, 40, 30},  {0.0, 1.0, true, false, 40, 30},   {0.5236, 1.0, true, false, 40, 30},
    {0.5236, 2.5, false, true, 33, 21}, {-2.1, 0.37, true, true, 12, 50}, {3.0, 1.6, true, false, 70, 5},
    {1.2, 0.8, false, false, 0, 0},
};
// The negative first factor mirrors the view along its columns.
const double kAspect[2] = {-1.3, 0.75};

TEST(RotatedViewCopy_Rect, MatchesThePerPixelRuleForNearestAndBilinear)
{
    CImage32 src(80, 60);
    FillRandom(src, 1);
    // Equal neighbours take the copy path of the bilinear rule.
    (void)src.FillRect(10, 10, 20, 15, 0x80406080u);
    for (const ViewCase& c : kCases) {
        const double* aspect = c.withAspect ? kAspect : nullptr;
        CImage32 got(97, 71);
        CImage32 want(97, 71);
        FillPattern(got);
        FillPattern(want);
        // The rectangle covers columns 5 to 84 and rows 3 to 62 of a 97 x 71 image. Equals looks
        // at the whole image, so the patterned margin also proves that nothing outside was
        // written.
        RotateCopyRect(got, src, c.angle, c.scale, c.smooth, aspect, 5, 3, 80, 60, c.centreX, c.centreY);
        ViewReference{c.angle, c.scale, c.smooth, aspect, c.centreX, c.centreY}.Copy(want, src, 5, 3, 80, 60);
        EXPECT_TRUE(got.Equals(want)) << c.angle << " " << c.scale << " " << c.smooth;
    }
}

TEST(RotatedViewCopy_Rect, UnrotatedCopyReproducesTheSource)
{
    // An even and an odd width. Source and destination halves round alike, 18 and -18 for 37, so
    // they cancel and pixel 0 reads column 0.
    for (const int w : {64, 37}) {
        CImage32 src(w, 29);
        FillRandom(src, 2);
        CImage32 dst(w, 29);
        dst.Fill(0);
        RotateCopy(dst, src, 0.0, 1.0, false, nullptr, w / 2, 29 / 2);
        EXPECT_TRUE(dst.Equals(src)) << w;
        CImage32 parallel(w, 29);
        parallel.Fill(0);
        RotateCopyParallel(parallel, src, 0.0, 1.0, false, nullptr, w / 2, 29 / 2);
        EXPECT_TRUE(parallel.Equals(src)) << w;
    }
}

TEST(RotatedViewCopy_Rect, QuarterTurnEqualsAPlainQuarterTurn)
{
    const int sw = 48;
    const int sh = 30;
    CImage32 src(sw, sh);
    FillRandom(src, 3);
    CImage32 turned(sh, sw);  // destination (x, y) = source (sw - 1 - y, x)
    for (int y = 0; y < sw; ++y)
        for (int x = 0; x < sh; ++x)
            turned.SetPixel(x, y, src.GetPixel(sw - 1 - y, x));
    CImage32 dst(sh, sw);
    dst.Fill(0);
    // Destination (0, 0) starts at u = 24 + 24 = 48, and the half step back along the row
    // direction gives 47.5, so it reads column 47, which is sw - 1.
    RotateCopy(dst, src, kQuarterTurn, 1.0, false, nullptr, sw / 2, sh / 2);
    EXPECT_TRUE(dst.Equals(turned));
    CImage32 parallel(sh, sw);
    parallel.Fill(0);
    RotateCopyParallel(parallel, src, kQuarterTurn, 1.0, false, nullptr, sw / 2, sh / 2);
    EXPECT_TRUE(parallel.Equals(turned));
}

TEST(RotatedViewCopy_Parallel, BandsEqualTheSingleThreadCopyThreadedAndSerial)
{
    CImage32 src(300, 220);
    FillRandom(src, 4);
    for (const bool threaded : {true, false}) {
        SetMultithreadingEnabled(threaded);
        for (const ViewCase& c : kCases) {
            const double* aspect = c.withAspect ? kAspect : nullptr;
            // 391 rows: not a multiple of any worker count; also a
            // rectangle given with negative extent.
            CImage32 single(260, 400);
            CImage32 banded(260, 400);
            FillPattern(single);
            FillPattern(banded);
            RotateCopyRect(single, src, c.angle, c.scale, c.smooth, aspect, 3, 2, 250, 391, 150, 110);
            // Starting at (253, 393) and extending by -250 and -391 names the same area as the
            // call above: columns 3 to 252, rows 2 to 392.
            RotateCopyRectParallel(banded, src, c.angle, c.scale, c.smooth, aspect, 253, 393, -250, -391, 150,
                                   110);
            EXPECT_TRUE(banded.Equals(single)) << threaded << " " << c.angle << " " << c.scale;
        }
    }
    // The switch outlives this test, so threading is turned on again for those that follow.
    SetMultithreadingEnabled(true);
}

TEST(RotatedViewCopy_BandTask, BandComesFromTheRecordAndStopsAtTheRectangle)
{
    CImage32 src(50, 120);
    FillRandom(src, 5);
    CImage32 whole(40, 110);
    FillPattern(whole);
    RotateCopyRect(whole, src, 0.2, 1.1, true, nullptr, 0, 5, 40, 100, 25, 60);

    // 12 bands of ceil(100 / 12) = 9 rows; every record seen from slot 0,
    // as the serial loop hands them out.
    CImage32 banded(40, 110);
    FillPattern(banded);
    for (int band = 0; band < 13; ++band) {
        // Snapshot taken before the task runs, to tell this band's writes from those of earlier
        // bands.
        CImage32 before(40, 110);
        (void)before.Assign(banded);
        TRotateCopyTask task;
        task.dst = &banded;
        task.src = &src;
        task.rowsPerTask = 9;
        task.angle = 0.2;
        task.scale = 1.1;
        task.smooth = true;
        task.x = 0;
        task.y = 5;
        task.w = 40;
        task.h = 100;
        task.centreX = 25;
        task.centreY = 60;
        task.band = band;
        TParallelFuncParam param;
        // The slot stays 0 for all bands, so a task that took its band number from the slot would
        // fill the first band again and again.
        param.slot = 0;
        param.item = &task;
        RotateCopyBandTask(&param);
        // Only rows of this band changed: the last band fills row 104 only,
        // a band past the rectangle nothing.
        const int first = 5 + band * 9;
        // Band 11 starts at row 5 + 99 = 104 and is cut to that single row. Band 12 would start at
        // 113, past last, so the loop below skips no row and expects no change.
        const int last = std::min(first + 8, 104);
        for (int y = 0; y < 110; ++y) {
            if (y >= first && y <= last)
                continue;
            for (int x = 0; x < 40; ++x)
                ASSERT_EQ(banded.GetPixel(x, y), before.GetPixel(x, y)) << band << " " << x << "," << y;
        }
    }
    EXPECT_TRUE(banded.Equals(whole));
}

TEST(RotatedViewCopy_Edges, BilinearClearsTheLastRowAndColumnWhereTheCentredFormKeepsThem)
{
    CImage32 src(6, 5);
    src.Fill(0xff808080u);
    for (const bool centred : {false, true}) {
        // Source and view have the same size and centre, so pixel (x, y) has source pixel (x, y)
        // as its upper left neighbour. Column 5 and row 4 lack the next neighbour, and only there
        // do the two forms differ.
        CImage32 dst(6, 5);
        dst.Fill(0x12345678u);
        if (centred)
            RotateCopyRectCentred(dst, src, 0.0, 1.0, true, nullptr, 0, 0, 6, 5, 3, 2);
        else
            RotateCopyRect(dst, src, 0.0, 1.0, true, nullptr, 0, 0, 6, 5, 3, 2);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 6; ++x) {
                const bool lastRowOrColumn = x == 5 || y == 4;
                const TBpp32 want = !lastRowOrColumn ? 0xff808080u : (centred ? 0x12345678u : 0u);
                EXPECT_EQ(dst.GetPixel(x, y), want) << centred << " " << x << "," << y;
            }
    }
}

TEST(RotatedViewCopy_Centred, SamplesAtPixelCornersWithoutHalfSteps)
{
    // At scale 2, pixel (i, r) of the corner form reads source
    // (centre + (i - W / 2) / 2 + 0.5), so pairs of destination pixels share a
    // source pixel starting on even columns.
    CImage32 src(20, 20);
    FillRandom(src, 6);
    CImage32 dst(16, 16);
    dst.Fill(0);
    RotateCopyRectCentred(dst, src, 0.0, 2.0, false, nullptr, 0, 0, 16, 16, 10, 10);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // For x = 0 this is floor(6.5) = 6, while x = 1 and x = 2 give 7.0 and 7.5, both
            // column 7. Sampling with half steps would give 6.25 and 6.75 for x = 0 and 1, both
            // column 6, so the two forms can be told apart here.
            const int sx = static_cast<int>(std::floor(10 + (x - 8) * 0.5 + 0.5));
            const int sy = static_cast<int>(std::floor(10 + (y - 8) * 0.5 + 0.5));
            EXPECT_EQ(dst.GetPixel(x, y), src.GetPixel(sx, sy)) << x << "," << y;
        }
}

TEST(RotatedViewCopy_Edges, ZeroScaleAndTinyScaleCopyNothingInEveryForm)
{
    CImage32 src(32, 32);
    src.Fill(0xffffffffu);
    CImage32 dst(20, 20);
    dst.Fill(0x01020304u);
    // A zero scale has no inverse, so the copy must do nothing. The smooth calls must not even
    // clear the rectangle to zero.
    RotateCopyRect(dst, src, 0.3, 0.0, false, nullptr, 0, 0, 20, 20, 16, 16);
    RotateCopyRectCentred(dst, src, 0.3, 0.0, true, nullptr, 0, 0, 20, 20, 16, 16);
    RotateCopyRectParallel(dst, src, 0.3, 0.0, true, nullptr, 0, 0, 20, 20, 16, 16);
    // Far zoomed out the source shrinks to less than a pixel away from the
    // view: no position may wrap around into it.
    RotateCopyRect(dst, src, 0.3, 1e-9, false, nullptr, 0, 0, 20, 20, 5000, 5000);
    // One destination pixel steps 1e9 source pixels, about 6.6e13 in 16.16 units. That fits 64
    // bits but not 32, where a truncated position could land inside the white source.
    RotateCopyRectCentred(dst, src, 0.3, 1e-9, false, nullptr, 0, 0, 20, 20, 5000, 5000);
    EXPECT_TRUE(dst.IsUniform(0x01020304u));
}

// Every source pixel a whole copy reads lies in its footprint's columns for
// that pixel's band of rows: poisoning every pixel outside them changes no
// destination byte, for both samplings, turned, scaled and mirrored.
TEST(RotatedViewCopy_Footprint, PixelsOutsideTheFootprintAreNeverRead)
{
    struct TCase {
        double angleDeg;
        double scale;
        double mirror;
        int bandRows;
    };
    const TCase cases[] = {{30, 1.0, 1, 16}, {30, 0.7, -1, 7}, {200, 1.0, 1, 64}, {75, 1.6, 1, 1}, {330, 0.55, -1, 5}};
    // Seeded once and never reset, so each case and sampling gets a different source image.
    std::mt19937 rng(9103);
    for (const TCase& c : cases) {
        for (const bool smooth : {false, true}) {
            SCOPED_TRACE(::testing::Message() << c.angleDeg << " deg, scale " << c.scale << ", mirror " << c.mirror
                                              << ", bands of " << c.bandRows << ", smooth " << smooth);
            CImage32 src;
            ASSERT_TRUE(src.Resize(260, 230));
            for (int y = 0; y < src.height; ++y)
                for (int x = 0; x < src.width; ++x)
                    src.SetPixelFast(x, y, static_cast<TBpp32>(rng()) | 0xff000000u);
            const double angle = c.angleDeg * 3.141592653589793 / 180.0;
            const double aspect[2] = {c.mirror, 1.0};
            const int w = 120;
            const int h = 90;
            const TRotatedFootprint footprint =
                RotateCopyFootprint(w, h, angle, c.scale, aspect, src.width / 2, src.height / 2);
            CImage32 poisoned;
            ASSERT_TRUE(poisoned.Assign(src));
            int kept = 0;
            for (int top = 0; top < src.height; top += c.bandRows) {
                // The last band may be shorter: 230 rows in bands of 16 leave 6.
                const int rows = std::min(c.bandRows, src.height - top);
                int x0 = 0;
                int x1 = 0;
                // No columns for this band means an empty range, so its rows are poisoned
                // completely.
                if (!footprint.Columns(top, rows, 3.0, x0, x1))
                    x0 = x1 = 0;
                for (int y = top; y < top + rows; ++y)
                    for (int x = 0; x < src.width; ++x) {
                        // The range is half open: x0 is kept, x1 is already poisoned.
                        if (x < x0 || x >= x1)
                            poisoned.SetPixelFast(x, y, 0xffff00ffu);
                        else
                            ++kept;
                    }
            }
            // Guards the test itself. A footprint spanning the whole source would poison nothing,
            // and the comparison below would pass without proving anything.
            EXPECT_LT(kept, src.width * src.height) << "the footprint leaves some pixels out";
            CImage32 want;
            CImage32 got;
            ASSERT_TRUE(want.Resize(w, h));
            ASSERT_TRUE(got.Resize(w, h));
            // Both destinations start the same, so pixels the copy does not write compare equal.
            want.Fill(0xff000000u);
            got.Fill(0xff000000u);
            RotateCopy(want, src, angle, c.scale, smooth, aspect, src.width / 2, src.height / 2);
            RotateCopy(got, poisoned, angle, c.scale, smooth, aspect, src.width / 2, src.height / 2);
            // Stops after five differences, as one bad footprint could otherwise report thousands
            // of pixels.
            int bad = 0;
            for (int y = 0; y < h && bad < 5; ++y)
                for (int x = 0; x < w && bad < 5; ++x)
                    if (got.ConstGetPixel(x, y) != want.ConstGetPixel(x, y)) {
                        ++bad;
                        ADD_FAILURE() << "at " << x << "," << y;
                    }
        }
    }
}

}  // namespace rotated_view_copy_test
} // namespace vorn
