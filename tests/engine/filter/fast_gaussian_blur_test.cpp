// The three-box Gaussian: box widths from sigma, passes that stay inside
// lines shorter than their window (any sigma a script passes), the tiled
// entry's area, alpha weighting and selection, and opaque interiors held
// against libvips' gaussblur.
#include "engine/filter/fast_gaussian_blur.h"
#include "engine/image/image32.h"
#include "engine/image/image8.h"
#include "tests/engine/filter/filter_fixture.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace vorn {
namespace fast_gaussian_blur_test {

using test::Pixels;
using test::SamePixels;

TEST(FastGaussianBlur, BoxWidthsFromSigma)
{
    struct TCase {
        double sigma;
        int widths[3];
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // For 2.5, sqrt(26) = 5.1 gives wl 5 and m = round(-69 / -24) = 3, so all three boxes are 5
    // wide. Sigmas of 0 or less and NaN must give width 1, which averages nothing; NaN needs its
    // own care, as an ordered comparison with it is false.
    const TCase cases[] = {
        {2.5, {5, 5, 5}}, {0.1, {1, 1, 1}}, {0.0, {1, 1, 1}}, {-3.0, {1, 1, 1}}, {nan, {1, 1, 1}},
        // wIdeal = sqrt(17) = 4.12: wl 3, wu 5, m = round(-24 / -16) = 2.
        {2.0, {3, 3, 5}},
        // wIdeal = sqrt(401) = 20.02: wl 19, wu 21, m = round(-120 / -80) = 2.
        {10.0, {19, 19, 21}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.sigma);
        const TBoxSizes s = BoxSizesForSigma(c.sigma);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(s.width[i], c.widths[i]);
    }
    // The square of 1e300 is infinite in a double, so the widths have to be capped; a margin that
    // overflowed could turn negative.
    const TBoxSizes huge = BoxSizesForSigma(1e300);
    EXPECT_GT(huge.Margin(), 0);
    EXPECT_EQ(huge.width[0] % 2, 1);
}

// Clamped-window means by definition, one box at a time, across then down:
// the reference for any line length. Mean(sum, r) rounds the sum of the
// 2r + 1 values of a window as the pass under test does.
template <class Mean>
std::vector<int> ReferenceBoxPasses(std::vector<int> px, int w, int h, double sigma, Mean mean)
{
    const TBoxSizes sizes = BoxSizesForSigma(sigma);
    for (int i = 0; i < 3; ++i) {
        const long long r = sizes.Radius(i);
        std::vector<int> mid(px.size());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                long long sum = 0;
                // Positions past an end repeat the edge pixel. On a line of 3 with r = 2, the
                // window at x = 0 reads pixels 0, 0, 0, 1, 2; the divisor stays 2r + 1 = 5.
                for (long long k = -r; k <= r; ++k)
                    sum += px[static_cast<std::size_t>(y * w + std::clamp<long long>(x + k, 0, w - 1))];
                // Rounding to a whole value after every single box, not once at the end, is part
                // of what the exact comparison checks.
                mid[static_cast<std::size_t>(y * w + x)] = mean(sum, r);
            }
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                long long sum = 0;
                for (long long k = -r; k <= r; ++k)
                    sum += mid[static_cast<std::size_t>(std::clamp<long long>(y + k, 0, h - 1) * w + x)];
                px[static_cast<std::size_t>(y * w + x)] = mean(sum, r);
            }
    }
    return px;
}

// The 8-bit passes: each mean rounded to nearest.
std::vector<int> ReferencePasses8(std::vector<int> px, int w, int h, double sigma)
{
    // Adding r, half the odd width, rounds to nearest without ties: for r = 2 a sum of 12 gives 14
    // / 5 = 2 and a sum of 13 gives 15 / 5 = 3.
    return ReferenceBoxPasses(std::move(px), w, h, sigma,
                              [](long long sum, long long r) { return static_cast<int>((sum + r) / (2 * r + 1)); });
}

TEST(FastGaussianBlur, LinesShorterThanTheWindowStayInBounds)
{
    struct TCase {
        int w, h;
        double sigma;
    };
    // Sigma 1000 makes windows about 2000 pixels wide on a 2 x 2 image, and 20 x 1 has a single
    // row for the vertical pass.
    const TCase cases[] = {{1, 1, 5.0}, {3, 7, 2.5}, {7, 3, 40.0}, {2, 2, 1000.0}, {20, 1, 3.0}, {31, 17, 1.5}};
    std::mt19937 rng(3);
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " sigma " << c.sigma);
        test::TThreadModes::Each([&](bool) {
            // Pixels are made inside the callback because the blur overwrites them; each call
            // needs unblurred input.
            CImage8 image(c.w, c.h);
            std::vector<int> values;
            for (int y = 0; y < c.h; ++y)
                for (int x = 0; x < c.w; ++x) {
                    const int v = static_cast<int>(rng() % 256);
                    image.SetPixelFast(x, y, static_cast<TBpp8>(v));
                    values.push_back(v);
                }
            ASSERT_TRUE(BoxBlurPasses8(image, c.sigma));
            const std::vector<int> expected = ReferencePasses8(values, c.w, c.h, c.sigma);
            for (int y = 0; y < c.h; ++y)
                for (int x = 0; x < c.w; ++x)
                    ASSERT_EQ(image.GetPixel(x, y), expected[static_cast<std::size_t>(y * c.w + x)]) << x << "," << y;
        });
    }
    // Sigmas too large to matter still finish, on 32-bit pixels too.
    CImage32 image(5, 4);
    // A flat image must come through a window of any width unchanged, since every mean equals the
    // one value present; this holds however the widths are capped.
    image.FillRect(0, 0, 5, 4, 0x80402010u);
    EXPECT_TRUE(BoxBlurPasses32(image, 1e12));
    EXPECT_EQ(image.GetPixel(4, 3), 0x80402010u);
}

// Opaque pixels: every window sums 255 per pixel, so each channel of a pass
// is (255 x sum + 255 w / 2) / (255 w), rounded as the passes round it.
TEST(FastGaussianBlur, OpaqueColourPassesMatchTheWindowMeans)
{
    const int w = 37;
    const int h = 23;
    std::mt19937 rng(8);
    CImage32 image(w, h);
    std::vector<std::vector<int>> channels(3, std::vector<int>(static_cast<std::size_t>(w * h)));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const TBpp32 p = 0xff000000u | (rng() & 0x00ffffffu);
            image.SetPixel(x, y, p);
            for (int c = 0; c < 3; ++c)
                channels[static_cast<std::size_t>(c)][static_cast<std::size_t>(y * w + x)] =
                    static_cast<int>((p >> (16 - 8 * c)) & 0xffu);
        }
    // Gives widths 7, 7 and 9, so both box sizes are used: sqrt(55.76) = 7.5 and m = round(-75.72
    // / -32) = 2.
    const double sigma = 3.7;
    ASSERT_TRUE(BoxBlurPasses32(image, sigma));
    // Equal alpha cancels out of the weighting, so the channels can be averaged one by one.
    for (auto& px : channels)
        px = ReferenceBoxPasses(std::move(px), w, h, sigma, [](long long sum, long long r) {
            const long long win = 2 * r + 1;
            // For win = 7 the divisor is 1785 and the added half 892: a sum of 10 gives 3442 /
            // 1785 = 1, a sum of 11 gives 3697 / 1785 = 2.
            return static_cast<int>((255 * sum + 255 * win / 2) / (255 * win));
        });
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            TBpp32 expected = 0xff000000u;
            for (int c = 0; c < 3; ++c)
                expected |= static_cast<TBpp32>(channels[static_cast<std::size_t>(c)][static_cast<std::size_t>(y * w + x)])
                    << (16 - 8 * c);
            ASSERT_EQ(image.GetPixel(x, y), expected) << x << "," << y;
        }
}

// Translucent pixels by definition: each pass takes the clamped window's
// alpha sum SA and alpha-weighted colour sums SC, alpha (SA + r) / w and
// colour (SC + SA / 2) / SA, the pixel 0 where alpha rounds to 0.
std::vector<TBpp32> ReferencePasses32(std::vector<TBpp32> px, int w, int h, double sigma)
{
    const TBoxSizes sizes = BoxSizesForSigma(sigma);
    const auto pass = [&](const std::vector<TBpp32>& in, std::vector<TBpp32>& out, long long r, bool vertical) {
        const int length = vertical ? h : w;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                long long sa = 0;
                long long sc[3] = {0, 0, 0};
                for (long long k = -r; k <= r; ++k) {
                    const long long at = std::clamp<long long>((vertical ? y : x) + k, 0, length - 1);
                    const TBpp32 p = in[static_cast<std::size_t>(vertical ? at * w + x : y * w + at)];
                    const long long a = p >> 24;
                    sa += a;
                    for (int c = 0; c < 3; ++c)
                        sc[c] += a * ((p >> (16 - 8 * c)) & 0xffu);
                }
                const long long a = std::min<long long>((sa + r) / (2 * r + 1), 255);
                TBpp32 result = 0;
                // Also keeps the division below from a zero divisor: an alpha sum of 0 gives a = r
                // / (2r + 1) = 0. With r = 2, an alpha sum of 2 still rounds to 0 and clears the
                // pixel, while 3 gives alpha 1.
                if (a > 0) {
                    result = static_cast<TBpp32>(a) << 24;
                    // Divides by the unrounded alpha sum, not by the stored alpha, so a lone
                    // coloured pixel among clear ones keeps its exact colour: with alpha 10 and
                    // channel 200, (2000 + 5) / 10 = 200.
                    for (int c = 0; c < 3; ++c)
                        result |= static_cast<TBpp32>(std::min<long long>((sc[c] + sa / 2) / sa, 255)) << (16 - 8 * c);
                }
                out[static_cast<std::size_t>(y * w + x)] = result;
            }
    };
    // A pass reads neighbours from its input while writing, so input and output must be different
    // buffers; the two swap roles between across and down.
    std::vector<TBpp32> mid(px.size());
    for (int i = 0; i < 3; ++i) {
        pass(px, mid, sizes.Radius(i), false);
        pass(mid, px, sizes.Radius(i), true);
    }
    return px;
}

TEST(FastGaussianBlur, TranslucentPassesMatchTheWindowDefinition)
{
    struct TCase {
        int w, h;
        double sigma;
    };
    // Widths off the eight-pixel vectors and across the 256-column strips,
    // windows longer than the lines, and the widest windows of 32-bit sums.
    const TCase cases[] = {{1, 1, 2.0},  {13, 9, 2.5},  {300, 11, 1.2}, {9, 300, 3.3},
                           {5, 40, 60.0}, {70, 3, 9.0}, {6, 5, 9000.0}, {3, 4, 1e12}};
    // Sigma 9000 gives windows near 18000 pixels; a colour sum over 18001 of them reaches at most
    // 18001 x 255 x 255 = 1,170,515,025, within 32 bits. For 1e12 the reference loops over k can
    // finish only because the widths are capped.
    std::mt19937 rng(41);
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " sigma " << c.sigma);
        std::vector<TBpp32> values(static_cast<std::size_t>(c.w) * c.h);
        for (TBpp32& v : values) {
            v = static_cast<TBpp32>(rng());
            // Plenty of clear pixels with colour left in them, and opaque ones.
            if (rng() % 4 == 0)
                v &= 0x00ffffffu;
            else if (rng() % 4 == 0)
                v |= 0xff000000u;
        }
        // Worked out once, outside the callback: the definition costs a full window per pixel, and
        // the expected result is the same for each call.
        const std::vector<TBpp32> expected = ReferencePasses32(values, c.w, c.h, c.sigma);
        test::TThreadModes::Each([&](bool) {
            CImage32 image(c.w, c.h);
            for (int y = 0; y < c.h; ++y)
                for (int x = 0; x < c.w; ++x)
                    image.SetPixelFast(x, y, values[static_cast<std::size_t>(y * c.w + x)]);
            ASSERT_TRUE(BoxBlurPasses32(image, c.sigma));
            for (int y = 0; y < c.h; ++y)
                for (int x = 0; x < c.w; ++x)
                    ASSERT_EQ(image.GetPixel(x, y), expected[static_cast<std::size_t>(y * c.w + x)]) << x << "," << y;
        });
    }
}

TEST(FastGaussianBlur, AlphaWeightingKeepsColourAndTinySigmaOnlyClearsTransparent)
{
    TiledImage32 store;
    ASSERT_TRUE(store.Resize(200, 200));
    store.SetPixel(100, 100, 0xffc08040u);
    TFilterContext c;
    c.work = TRect(0, 0, 200, 200);
    ASSERT_TRUE(FastGaussianBlurTiled32(c, store, 2.5));
    // Three boxes of radius 2 spread the one opaque pixel by up to 6 pixels each way; the 21 x 21
    // square scanned below goes beyond that.
    const int reach = BoxSizesForSigma(2.5).Margin();
    for (int y = 90; y < 111; ++y)
        for (int x = 90; x < 111; ++x) {
            const TBpp32 p = store.GetPixel(x, y);
            const bool inside = std::abs(x - 100) <= reach && std::abs(y - 100) <= reach;
            if (!inside) {
                EXPECT_EQ(p, 0u) << x << "," << y;
                continue;
            }
            // The faint far corners of the square may round to nothing.
            const bool near = std::abs(x - 100) <= reach / 2 && std::abs(y - 100) <= reach / 2;
            // Three pixels off on both axes the share is 10 / 125 each way, so 255 x 0.0064 = 1.6
            // before rounding; at six off it is 1 / 125 each way and 0.016, which vanishes.
            if (near) {
                ASSERT_NE(p >> 24, 0u) << x << "," << y;
            }
            EXPECT_LT(p >> 24, 0xffu);
            if (p) {
                // Clear neighbours weigh nothing, so they thin the alpha but cannot darken the
                // colour.
                EXPECT_EQ(p & 0x00ffffffu, 0x00c08040u) << x << "," << y;
            }
        }

    TiledImage32 tiny;
    ASSERT_TRUE(tiny.Resize(10, 10));
    tiny.SetPixel(2, 2, 0x00123456u);
    tiny.SetPixel(3, 3, 0x80123456u);
    ASSERT_TRUE(FastGaussianBlurTiled32(c, tiny, 0.1));
    // Sigma 0.1 gives widths of 1, each pixel its own window: a visible one comes back as it was,
    // while alpha 0 becomes a plain 0 and loses its leftover colour.
    EXPECT_EQ(tiny.GetPixel(2, 2), 0u);
    EXPECT_EQ(tiny.GetPixel(3, 3), 0x80123456u);

    // Nothing to blur: true, untouched, no tile made.
    TiledImage8 empty;
    ASSERT_TRUE(empty.Resize(300, 300));
    EXPECT_TRUE(FastGaussianBlurTiled8(c, empty, 4.0));
    EXPECT_FALSE(empty.HasTiles());
}

TEST(FastGaussianBlur, SelectionAndWorkRectangleLimitTheWrite)
{
    TiledImage8 before;
    test::MakeLayer8(before, 41);
    const int w = before.width;
    const int h = before.height;
    const double sigma = 3.0;
    // The blur of the whole store, as the unmasked reference.
    TiledImage8 whole;
    ASSERT_TRUE(whole.Assign(before));
    TFilterContext all;
    all.work = TRect(0, 0, w, h);
    ASSERT_TRUE(FastGaussianBlurTiled8(all, whole, sigma));

    TiledImage8 mask;
    // The mask is 40 larger than the layer each way, more than the offsets of 17 and 9 set below.
    test::MakeMask(mask, 42, w + 40, h + 40);
    TFilterContext masked = all;
    masked.mask = &mask;
    masked.offsetX = 17;
    masked.offsetY = 9;
    TiledImage8 store;
    ASSERT_TRUE(store.Assign(before));
    ASSERT_TRUE(FastGaussianBlurTiled8(masked, store, sigma));
    const TRect area = GetFilterTileRect(masked, before, false);
    const int m = BoxSizesForSigma(sigma).Margin();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const TBpp8 got = store.GetPixel(x, y);
            if (!MaskValueAt(masked, x, y)) {
                ASSERT_EQ(got, before.GetPixel(x, y)) << x << "," << y;
                continue;
            }
            // Selected pixels far enough inside the blurred area see the
            // same neighbourhood as the whole-store blur.
            if (x >= area.x + 2 * m && x < area.x + area.width - 2 * m && y >= area.y + 2 * m
                && y < area.y + area.height - 2 * m) {
                // Near the area's border a window may meet repeated edge pixels instead of the
                // real neighbours, so those pixels are not compared. Where compared, a mask value
                // other than 0 must give the full blurred value, not a mixture.
                ASSERT_EQ(got, whole.GetPixel(x, y)) << x << "," << y;
            }
        }

    // A work rectangle writes its own box grown by the reach, nothing else.
    TFilterContext part = all;
    part.work = TRect(150, 60, 20, 10);
    ASSERT_TRUE(store.Assign(before));
    ASSERT_TRUE(FastGaussianBlurTiled8(part, store, sigma));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool written = x >= 150 - m && x < 170 + m && y >= 60 - m && y < 70 + m;
            if (!written) {
                ASSERT_EQ(store.GetPixel(x, y), before.GetPixel(x, y)) << x << "," << y;
            }
        }
}

// --- libvips --------------------------------------------------------------

constexpr int kPeerW = 300;
constexpr int kPeerH = 260;

TBpp32 PeerPattern(int x, int y)
{
    // A clear border of 10 pixels keeps edge handling, which may differ between the two programs,
    // away from the compared interior.
    if (x < 10 || y < 10 || x >= kPeerW - 10 || y >= kPeerH - 10)
        return 0;
    const int r = 128 + static_cast<int>(100 * std::sin(x / 13.0));
    const int g = 128 + static_cast<int>(90 * std::cos(y / 17.0 + x / 29.0));
    const int b = 128 + static_cast<int>(110 * std::sin((x + y) / 23.0));
    return 0xff000000u | static_cast<TBpp32>(r) << 16 | static_cast<TBpp32>(g) << 8 | static_cast<TBpp32>(b);
}

bool RunPeer(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.start(program, arguments);
    // False for a program that does not start, runs past 120 seconds, crashes or returns a
    // non-zero code.
    return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

TEST(FastGaussianBlur, OpaqueInteriorsMatchLibvips)
{
    const QString vips = QStandardPaths::findExecutable(QStringLiteral("vips"));
    if (vips.isEmpty())
        GTEST_SKIP() << "vips is not installed (libvips-tools)";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QByteArray raw;
    TiledImage32 layer;
    ASSERT_TRUE(layer.Resize(kPeerW, kPeerH));
    for (int y = 0; y < kPeerH; ++y)
        for (int x = 0; x < kPeerW; ++x) {
            const TBpp32 p = PeerPattern(x, y);
            layer.SetPixel(x, y, p);
            // Raw bytes go out as red, green, blue, alpha, the four interleaved bands that rawload
            // is told to expect.
            for (int shift : {16, 8, 0, 24})
                raw.append(static_cast<char>((p >> shift) & 0xff));
        }
    const QString in = dir.filePath(QStringLiteral("in.raw"));
    {
        // The inner scope closes the file, and so flushes it, before vips opens it.
        QFile f(in);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(raw) == raw.size());
    }
    const QString v = dir.filePath(QStringLiteral("in.v"));
    const QString pre = dir.filePath(QStringLiteral("pre.v"));
    ASSERT_TRUE(RunPeer(vips, {QStringLiteral("rawload"), in, v, QString::number(kPeerW), QString::number(kPeerH),
                               QStringLiteral("4")}));
    // Premultiplying weights colour by alpha, as the blur under test does. Inside, where alpha is
    // 255 throughout the kernel, the values equal plain colour, so no step back is needed.
    ASSERT_TRUE(RunPeer(vips, {QStringLiteral("premultiply"), v, pre}));
    for (double sigma : {4.0}) {
        SCOPED_TRACE(sigma);
        const QString blurred = dir.filePath(QStringLiteral("blur.v"));
        const QString out = dir.filePath(QStringLiteral("out.raw"));
        // The float setting avoids a kernel rounded to integers, and the low amplitude limit lets
        // the tails run to about 3.7 sigma, where the curve falls to 0.001.
        ASSERT_TRUE(RunPeer(vips, {QStringLiteral("gaussblur"), pre, blurred, QString::number(sigma, 'g', 10),
                                   QStringLiteral("--precision"), QStringLiteral("float"),
                                   QStringLiteral("--min-ampl"), QStringLiteral("0.001")}));
        ASSERT_TRUE(RunPeer(vips, {QStringLiteral("rawsave"), blurred, out}));
        QFile f(out);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray floats = f.readAll();
        ASSERT_EQ(floats.size(), kPeerW * kPeerH * 4 * static_cast<int>(sizeof(float)));
        TiledImage32 ours;
        ASSERT_TRUE(ours.Assign(layer));
        TFilterContext c;
        c.work = TRect(0, 0, kPeerW, kPeerH);
        ASSERT_TRUE(FastGaussianBlurTiled32(c, ours, sigma));
        // For sigma 4 this is 10 + 14 + 2 = 26, far enough in that neither blur reaches the clear
        // border.
        const int inset = 10 + static_cast<int>(3.5 * sigma) + 2;
        int worst = 0;
        for (int y = inset; y < kPeerH - inset; ++y)
            for (int x = inset; x < kPeerW - inset; ++x) {
                const TBpp32 p = ours.GetPixel(x, y);
                for (int ch = 0; ch < 3; ++ch) {
                    float value = 0.0f;
                    // Copied out as bytes, since this place in the buffer need not be treated as
                    // an aligned float.
                    std::memcpy(&value, floats.constData() + ((y * kPeerW + x) * 4 + ch) * sizeof(float),
                                sizeof value);
                    const int mine = static_cast<int>((p >> (16 - 8 * ch)) & 0xffu);
                    worst = std::max(worst, std::abs(mine - static_cast<int>(std::lround(value))));
                }
            }
        // Three boxes only approximate a Gaussian, so a difference of two levels out of 255 is
        // allowed.
        EXPECT_LE(worst, 2);
    }
}

} // namespace fast_gaussian_blur_test
} // namespace vorn
