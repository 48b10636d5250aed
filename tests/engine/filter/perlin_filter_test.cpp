// The Perlin pixel kernel (value shaping, thresholds, write modes, ink
// density, folded rotation), the tiled filter through every framing, and the
// noise itself held against python3-noise's pnoise3.
#include "engine/compose/perlin_noise.h"
#include "engine/filter/perlin_filter.h"
#include "tests/engine/filter/filter_fixture.h"

#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <sstream>

namespace vorn {
namespace perlin_filter_test {

using test::Pixels;
using test::SamePixels;

// At whole lattice positions (scale 1, z 0) improved noise is exactly 0.5,
// so the value before the tone table is trunc(127.5) = 127 and brightness
// moves w to any number.
std::uint8_t ValueAtLattice(TPerlinParams p)
{
    // The parameters come in by value, so these overrides never reach the caller's record. The
    // contrast stretch n * (2c + 1) - c leaves 0.5 at 0.5 for every c, so contrast cannot move the
    // starting 127 either.
    p.scaleX = 1.0;
    p.scaleY = 1.0;
    p.zValue = 0.0;
    return PerlinValue(TPerlinKernel(p), 3, 5, 0);
}

TEST(PerlinKernel, ThresholdRules)
{
    struct TCase {
        const char* name;
        int w;  // the value after brightness
        int low, lowMode, high, highMode;
        int expected;
    };
    // The low test settles the result before the high one is reached: w = 30 with low 100, mode 1
    // and high 50 gives 100, although 100 lies above the high threshold. A kernel that ran the
    // high test on the lifted value would give 0 in that row.
    const TCase cases[] = {
        {"plain", 127, 0, 0, 255, 0, 127},
        {"below low, mode 1 lifts", 30, 100, 1, 50, 0, 100},
        {"below low, mode 0 clears", 30, 100, 0, 255, 0, 0},
        {"below low, mode 2 clears", 30, 100, 2, 255, 0, 0},
        {"below low, other mode keeps", 30, 100, 7, 255, 0, 30},
        {"above high, mode 0", 120, 100, 1, 50, 0, 0},
        {"above high, mode 1", 120, 100, 1, 50, 1, 255},
        {"above high, mode 2", 120, 100, 1, 50, 2, 50},
        {"above high, mode 3 keeps", 120, 100, 1, 50, 3, 120},
        {"negative w is 0, then low", -300, 10, 1, 255, 0, 10},
        {"w above 254 is 255", 255, 0, 0, 255, 0, 255},
        {"w 254 stays", 254, 0, 0, 255, 0, 254},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TPerlinParams p;
        // Brightness is the distance from the lattice value 127: w = 30 needs -97 and w = -300
        // needs -427, which takes the sum well below zero before it is limited.
        p.brightness = c.w - 127;
        p.lowThreshold = static_cast<std::uint8_t>(c.low);
        p.lowMode = c.lowMode;
        p.highThreshold = static_cast<std::uint8_t>(c.high);
        p.highMode = c.highMode;
        EXPECT_EQ(ValueAtLattice(p), c.expected);
    }
}

TEST(PerlinKernel, ContrastStretchesAboutTheMiddle)
{
    TPerlinParams p;
    p.scaleX = 37.3;
    p.scaleY = 29.1;
    p.zValue = 3.7;
    for (double contrast : {0.0, 1.0, 0.35}) {
        p.contrast = contrast;
        const TPerlinKernel k(p);
        for (int i = 0; i < 200; ++i) {
            // 13 shares no factor with 400, so the 200 sample columns are all different; the
            // modulo spreads them over the plane instead of along one short line.
            const int sx = i * 13 % 400;
            const int sy = i * 7 % 300;
            const double n = PerlinNoise3(sx / p.scaleX, sy / p.scaleY, p.zValue, 0, nullptr);
            // The stretch keeps 0.5 in place and widens the range around it. Contrast 0 gives
            // plain 255 n, while contrast 1 gives (3n - 1) * 255, so n from 1/3 to 2/3 already
            // fills the whole byte range.
            const double v = (n * (2 * contrast + 1) - contrast) * 255;
            // Both limits are applied before the cast, which then truncates: 127.9 becomes 127,
            // not 128.
            const int expected = v < 0 ? 0 : v >= 255 ? 255 : static_cast<int>(v);
            ASSERT_EQ(PerlinValue(k, sx, sy, 0), expected) << contrast << " at " << sx << "," << sy;
            if (contrast == 1.0 && n <= 1.0 / 3.0) {
                ASSERT_EQ(expected, 0);
            }
        }
    }
}

TEST(PerlinKernel, InkDensityAndFoldedRotation)
{
    // Density combines alpha with darkness. Half-transparent black gives its alpha, 128, whereas
    // white gives 0 at any alpha, and so does a fully transparent pixel even though its colour
    // bytes are black.
    struct TDensity {
        TBpp32 p;
        int density;
    };
    for (const TDensity& d : {TDensity{0xff000000u, 255}, TDensity{0x80000000u, 128}, TDensity{0xffffffffu, 0},
                              TDensity{0x00000000u, 0}, TDensity{0x80ffffffu, 0}}) {
        EXPECT_EQ(InkDensity32(d.p), d.density) << std::hex << d.p;
    }
    TPerlinParams p;
    p.scaleX = 3.3;
    p.scaleY = 3.3;
    // atan(1) is 45 degrees in radians. Turned by it, (10, 0) and (0, 10) land on points that
    // differ only in the sign of one coordinate, so their values agree once the sign is folded
    // away. The two scales must be equal for this to hold.
    p.angle = std::atan(1.0);
    const TPerlinKernel k(p);
    EXPECT_EQ(PerlinValue(k, 10, 0, 0), PerlinValue(k, 0, 10, 0));
    // Density mode reads the pixel: opaque black gives z = 255 / divisor.
    p.angle = 0.0;
    p.zMode = kPerlinZDensity;
    p.densityDivisor = 100.0;
    // The density 255 passed to this kernel becomes z = 255 / 100 = 2.55, the same z that the
    // fixed-mode record below names directly. The fixed kernel is given density 0 to show that it
    // ignores the argument.
    const TPerlinKernel dk(p);
    TPerlinParams fixed = p;
    fixed.zMode = kPerlinZFixed;
    fixed.zValue = 2.55;
    EXPECT_EQ(PerlinValue(dk, 17, 23, 255), PerlinValue(TPerlinKernel(fixed), 17, 23, 0));
    // Any other z mode is the fixed one; octaves 0 and 1 are one evaluation.
    TPerlinParams other = fixed;
    other.zMode = 2;
    other.octaves = 0;
    // The densities 99 and 0 differ on purpose: with an unrecognised z mode the argument must have
    // no effect on the result.
    EXPECT_EQ(PerlinValue(TPerlinKernel(other), 17, 23, 99), PerlinValue(TPerlinKernel(fixed), 17, 23, 0));
}

TEST(PerlinKernel, HugeParametersStaySafeAndRepeatsAreExact)
{
    // 30000 / 1e-300 is 3e304, far beyond any integer type, and a billion octaves at persistence 1
    // never fade out. The main point is that the call returns at all; the bound on the value is
    // secondary.
    TPerlinParams p;
    p.scaleX = 1e-300;
    p.scaleY = 1e-9;
    p.octaves = 1000000000;
    p.persistence = 1.0;
    p.period = 2000000000;
    const TPerlinKernel k(p);
    EXPECT_LE(PerlinValue(k, 30000, 30000, 0), 255);
    // Whole repeats of 256 lattice units give the same value.
    TPerlinParams q;
    // The steps are whole repeats: 128 / 0.5 = 256 in x and 192 / 0.25 = 768 = 3 * 256 in y. Both
    // scales are powers of two, so the divisions are exact and the results can be compared for
    // equality.
    q.scaleX = 0.5;
    q.scaleY = 0.25;
    q.octaves = 5;
    q.persistence = 0.7;
    const TPerlinKernel qk(q);
    EXPECT_EQ(PerlinValue(qk, 3, 7, 0), PerlinValue(qk, 3 + 128, 7 + 64 * 3, 0));
}

TEST(PerlinKernel, WriteModes)
{
    TPerlinParams p;
    p.foreColor = 0xff102030u;
    p.backColor = 0xc0f0e0d0u;
    struct TCase8 {
        int mode;
        int p;
        int r;
        int out;
    };
    // The normal mode scales the pixel by the value, 128 * 128 / 255 = 64 after truncation. Add
    // and subtract stop at the ends of the range (200 + 100 gives 255, 50 - 80 gives 0), and modes
    // 6 and -1 leave the pixel as it was.
    const TCase8 cases8[] = {
        {kPerlinCopy, 9, 77, 77}, {kPerlinAlpha, 9, 77, 77}, {kPerlinNormal, 128, 128, 64},
        {kPerlinNormal, 255, 255, 255}, {kPerlinNormal, 200, 0, 0}, {kPerlinAdd, 200, 100, 255},
        {kPerlinSubtract, 50, 80, 0}, {kPerlinErase, 90, 20, 70}, {6, 90, 20, 90}, {-1, 90, 20, 90},
    };
    for (const TCase8& c : cases8) {
        TBpp8 v = static_cast<TBpp8>(c.p);
        PerlinWrite8(v, c.mode, static_cast<std::uint8_t>(c.r), p);
        EXPECT_EQ(v, c.out) << "mode " << c.mode << " p " << c.p << " r " << c.r;
    }
    struct TCase32 {
        int mode;
        TBpp32 p;
        int r;
        TBpp32 out;
    };
    // Copy runs from the back colour at 0 to the fore colour at 255, with the back colour's alpha
    // 0xc0 at both ends. Add and subtract keep alpha and skip transparent pixels; adding 100
    // (0x64) to f0, 20, 30 gives ff, 84, 94. Erase lowers alpha alone, 255 - 55 = 200 (0xc8), but
    // a pixel whose alpha reaches 0 loses its colour too and becomes 0.
    const TCase32 cases32[] = {
        {kPerlinCopy, 0x12345678u, 0, 0xc0f0e0d0u},
        {kPerlinCopy, 0x12345678u, 255, 0xc0102030u},
        {kPerlinNormal, 0x00abcdefu, 77, 0x4d102030u},
        {kPerlinNormal, 0x80abcdefu, 0, 0x80abcdefu},
        {kPerlinNormal, 0x80abcdefu, 255, 0xff102030u},
        {kPerlinAdd, 0x00102030u, 100, 0x00102030u},
        {kPerlinAdd, 0x80f02030u, 100, 0x80ff8494u},
        {kPerlinSubtract, 0x00102030u, 100, 0x00102030u},
        {kPerlinSubtract, 0x80f02030u, 32, 0x80d00010u},
        {kPerlinAlpha, 0x80f02030u, 7, 0x07f02030u},
        {kPerlinErase, 0x64f02030u, 100, 0u},
        {kPerlinErase, 0xfff02030u, 0, 0xfff02030u},
        {kPerlinErase, 0xfff02030u, 55, 0xc8f02030u},
    };
    for (const TCase32& c : cases32) {
        TBpp32 v = c.p;
        PerlinWrite32(v, c.mode, static_cast<std::uint8_t>(c.r), p);
        EXPECT_EQ(v, c.out) << std::hex << "mode " << c.mode << " p 0x" << c.p << std::dec << " r " << c.r;
    }
}

TEST(PerlinKernel, ParameterRecord)
{
    TPerlinParams p;
    // Both fields get values other than the ones expected later, so the checks after SetAll prove
    // that it resets z to 0 and the write mode to copy, although neither is among its arguments.
    p.zValue = 3.0;
    p.writeMode = kPerlinAlpha;
    p.SetAll(128, 96, 4, 0.5, 0.2, 0.1, kPerlinZDensity, 2.0, 8, 1.5, -7, 10, 200, 1, 2, 0x00112233u, 0x00445566u);
    EXPECT_EQ(p.scaleY, 96);
    EXPECT_EQ(p.octaves, 4);
    EXPECT_EQ(p.zMode, kPerlinZDensity);
    EXPECT_EQ(p.period, 8);
    EXPECT_EQ(p.brightness, -7);
    EXPECT_EQ(p.highThreshold, 200);
    EXPECT_EQ(p.highMode, 2);
    EXPECT_EQ(p.zValue, 0.0);
    EXPECT_EQ(p.writeMode, kPerlinCopy);
    // The alpha passed in, 0x00 or 0x80, is replaced by 0xff, so both stored colours are opaque.
    p.SetColors(0x00112233u, 0x80445566u);
    EXPECT_EQ(p.foreColor, 0xff112233u);
    EXPECT_EQ(p.backColor, 0xff445566u);

    // Compared at the dialog's precision; z, write mode and colours aside.
    TPerlinParams q = p;
    q.zValue = 9.0;
    q.writeMode = kPerlinErase;
    q.foreColor = 0;
    // 128.9 still has to match 128, which rounding to the nearest whole number would not allow.
    // Persistence is compared more finely: 0.504 matches 0.5, while 0.51 does not.
    q.scaleX = 128.9;
    q.persistence = 0.504;
    EXPECT_TRUE(p.Equals(q));
    q.persistence = 0.51;
    EXPECT_FALSE(p.Equals(q));

    const TPerlinParams& dialog = DefaultPerlinParams();
    EXPECT_EQ(dialog.scaleX, 128);
    EXPECT_EQ(dialog.octaves, 4);
    EXPECT_EQ(dialog.persistence, 0.5);
    EXPECT_EQ(dialog.contrast, 0.2);
    for (int i = 0; i < 3; ++i) {
        // The draw is random, so only its range can be checked; the small slack at the top allows
        // for floating-point error.
        TPerlinParams r;
        r.RandomizeZ();
        EXPECT_GE(r.zValue, 0.0);
        EXPECT_LE(r.zValue, 32.767 + 1e-6);
    }
}

TPerlinParams FilterParams(int mode)
{
    TPerlinParams p;
    p.scaleX = 23.0;
    p.scaleY = 17.0;
    p.octaves = 2;
    p.persistence = 0.6;
    p.contrast = 0.2;
    p.writeMode = mode;
    // With density z the value depends on the pixel's own content: z runs from 0 up to 255 / 40 =
    // 6.375. A filter that read a pixel after writing it could therefore give a different result.
    p.zMode = kPerlinZDensity;
    p.densityDivisor = 40.0;
    return p;
}

TEST(PerlinFilter, EveryFramingAppliesTheKernelWhereSelected)
{
    TiledImage32 before;
    // Three by two tiles, the last column and row short.
    test::MakeLayer32(before, 61, 260, 140);
    const std::vector<TBpp32> original = Pixels(before);
    TiledImage8 before8;
    test::MakeLayer8(before8, 62, 260, 140);
    const std::vector<TBpp8> original8 = Pixels(before8);
    const int w = before.width;
    const int h = before.height;
    // Frame 0 has no mask, frame 1 has one at offset 0, frame 2 moves it, and frame 3 narrows the
    // work rectangle instead. The mask's margin of 50 is larger than either shift used in frame 2.
    for (int frame = 0; frame < 4; ++frame) {
        SCOPED_TRACE(frame);
        TFilterContext c;
        c.work = TRect(0, 0, w, h);
        TiledImage8 mask;
        if (frame == 1 || frame == 2) {
            test::MakeMask(mask, 63 + frame, w + 50, h + 50);
            c.mask = &mask;
            if (frame == 2) {
                c.offsetX = 31;
                c.offsetY = 47;
            }
        } else if (frame == 3) {
            c.work = TRect(20, 30, 150, 120);
        }
        const TRect area = GetFilterTileRect(c, before, true);
        for (int mode : {kPerlinNormal, kPerlinErase}) {
            SCOPED_TRACE(mode);
            const TPerlinParams params = FilterParams(mode);
            const TPerlinKernel k(params);
            // The prediction starts from the untouched layer, so every pixel that is not selected
            // is also checked to be unchanged.
            std::vector<TBpp32> expected = original;
            std::vector<TBpp8> expected8 = original8;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const std::size_t i = static_cast<std::size_t>(y) * w + x;
                    // Whole tiles of the area are processed without a mask;
                    // with one, only the selected pixels of the area.
                    const bool inTiles = PixelRectToTileRect(area).Contains(x / 128, y / 128);
                    // Selection is all or nothing: any non-zero mask value applies the full kernel
                    // result, with no mixing by the mask's strength. Without a mask, pixels
                    // outside the work rectangle but inside its tiles are expected to change as
                    // well.
                    const bool selected = c.mask ? area.Contains(x, y) && MaskValueAt(c, x, y) != 0 : inTiles;
                    if (!selected)
                        continue;
                    // The kernel gets layer coordinates, not positions within a tile, so a filter
                    // that restarted its noise at each tile edge would fail here.
                    PerlinPixel32(expected[i], k, x, y);
                    PerlinPixel8(expected8[i], k, x, y);
                }
            // The filters write in place, so each thread mode starts from a fresh copy of the
            // layer.
            test::TThreadModes::Each([&](bool) {
                TiledImage32 store;
                test::CopyStore(before, store);
                PerlinNoise32(c, store, params);
                EXPECT_TRUE(SamePixels(expected, Pixels(store), w));
                TiledImage8 store8;
                test::CopyStore(before8, store8);
                PerlinNoise8(c, store8, params);
                EXPECT_TRUE(SamePixels(expected8, Pixels(store8), w));
            });
        }
    }
}

TEST(PerlinFilter, UnknownWriteModesChangeNothingAndPreviewsSampleTheFullGrid)
{
    TiledImage32 store;
    test::MakeLayer32(store, 65);
    const std::vector<TBpp32> before = Pixels(store);
    TFilterContext c;
    c.work = TRect(0, 0, store.width, store.height);
    for (int mode : {6, -1}) {
        PerlinNoise32(c, store, FilterParams(mode));
        EXPECT_TRUE(SamePixels(before, Pixels(store), store.width));
    }
    // A preview at step 2 shows at (x, y) what the full run has at (2x, 2y).
    TPerlinParams p = FilterParams(kPerlinCopy);
    // Fixed z makes the noise depend on position alone, which is what allows two stores of
    // different size to be compared.
    p.zMode = kPerlinZFixed;
    p.zValue = 1.25;
    TiledImage8 full;
    ASSERT_TRUE(full.Resize(256, 256));
    TiledImage8 half;
    ASSERT_TRUE(half.Resize(128, 128));
    TFilterContext fc;
    fc.work = TRect(0, 0, 256, 256);
    // Nothing has been painted into the store since it was sized, yet copy mode must fill all of
    // it, so empty tiles may not be skipped.
    PerlinNoise8(fc, full, p);
    TFilterContext hc;
    hc.work = TRect(0, 0, 128, 128);
    hc.step = 2;
    PerlinNoise8(hc, half, p);
    for (int y = 0; y < 128; y += 5)
        for (int x = 0; x < 128; x += 3)
            ASSERT_EQ(half.GetPixel(x, y), full.GetPixel(2 * x, 2 * y)) << x << "," << y;
    // Copy mode on an 8-bit layer with the neutral shaping holds trunc(255 n).
    std::set<int> seen;
    for (int y = 0; y < 256; y += 7)
        for (int x = 0; x < 256; x += 5) {
            // The scales, octaves and persistence repeat those of FilterParams, and 1.4 is 2 * 0.2
            // + 1 from its contrast, so a change there has to be made here too. For n = 0.5 the
            // result is (0.7 - 0.2) * 255 = 127.5, stored as 127.
            const double n = PerlinFractal3(x / 23.0, y / 17.0, 1.25, 2, 0.6, 0, nullptr);
            const double v = (n * 1.4 - 0.2) * 255;
            ASSERT_EQ(full.GetPixel(x, y), v < 0 ? 0 : v >= 255 ? 255 : static_cast<int>(v));
            seen.insert(full.GetPixel(x, y));
        }
    // Guards against a flat result, which could satisfy the preview comparison without showing any
    // noise.
    EXPECT_GT(seen.size(), 20u);
}

// --- python3-noise ------------------------------------------------------------

// python3-noise's pnoise3 hashes like improved noise, with the published
// permutation, but computes in single precision and gives hashes 12..15
// another gradient set than improved noise (whose set this engine keeps). So
// the comparison takes the points whose eight corner hashes all avoid 12..15.
bool CornersAvoidTheLastGradients(double x, double y, double z)
{
    // The table must hold its 256 values twice, because the sums below are not wrapped: p[X] + Y +
    // 1 can reach 255 + 255 + 1 = 511.
    const int* p = PerlinPermutation();
    // The cast truncates toward zero, which equals the lattice floor only for coordinates that are
    // not negative; the sample points keep to that.
    const int X = static_cast<int>(x) & 255;
    const int Y = static_cast<int>(y) & 255;
    const int Z = static_cast<int>(z) & 255;
    const int aa = p[p[X] + Y];
    const int ab = p[p[X] + Y + 1];
    const int ba = p[p[X + 1] + Y];
    const int bb = p[p[X + 1] + Y + 1];
    // Four column hashes with two z layers give the eight corners of the cell. One corner in
    // 12..15 is enough to reject the point, since every corner contributes to the sum.
    for (int h : {aa, ab, ba, bb})
        for (int dz : {0, 1})
            if ((p[h + Z + dz] & 15) >= 12)
                return false;
    return true;
}

TEST(PerlinNoise, MatchesPythonNoiseWhereTheGradientSetsAgree)
{
    // The reference table of improved noise is a permutation of 0..255; a
    // copy with a typo (a value twice) would not be.
    const int* table = PerlinPermutation();
    std::set<int> values(table, table + 256);
    ASSERT_EQ(values.size(), 256u);
    EXPECT_EQ(table[0], 151);
    EXPECT_EQ(table[255], 180);
    EXPECT_EQ(table[180], 19);
    // The second half must repeat the first, since lookups run past index 255 without wrapping.
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(table[i], table[i + 256]);

    // pnoise3 takes its coordinates as floats: points on a 1/1024 grid below
    // 16384 reach it exactly, so what remains is its single-precision sum.
    std::vector<std::array<double, 3>> points;
    // x runs up to 260, past the 256 repeat, so the wrap is compared as well. No coordinate is
    // negative.
    for (int i = 0; i < 3000; ++i)
        points.push_back({(i * 749 % (260 * 1024)) / 1024.0, (i * 1322 % (255 * 1024) + 512) / 1024.0,
                          (i * 94 % (7 * 1024 + 512)) / 1024.0});
    std::ostringstream script;
    // 17 significant digits carry a double through text unchanged, so Python evaluates exactly the
    // same points.
    script.precision(17);
    // A missing module prints one word and exits normally, so the test can tell that case from a
    // real failure and skip. The result is mapped from -1..1 to 0..1, the range this engine's
    // noise uses.
    script << "import sys\ntry:\n    import noise\nexcept ImportError:\n    print('absent')\n    sys.exit(0)\n"
              "pts = [";
    for (const auto& p : points)
        script << "(" << p[0] << "," << p[1] << "," << p[2] << "),";
    script << "]\nprint('\\n'.join(repr((noise.pnoise3(x, y, z) + 1) / 2) for x, y, z in pts))\n";
    QProcess python;
    // The dash makes Python read the program from standard input, so the long list of 3000 points
    // never has to fit on a command line.
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-")});
    if (!python.waitForStarted(10000))
        GTEST_SKIP() << "/usr/bin/python3 is not available";
    const std::string text = script.str();
    python.write(text.data(), static_cast<qint64>(text.size()));
    // Python starts running the program only at end of input; without this close it would go on
    // waiting and the wait below would time out.
    python.closeWriteChannel();
    ASSERT_TRUE(python.waitForFinished(60000));
    const QStringList lines = QString::fromUtf8(python.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    if (lines.size() == 1 && lines[0] == QStringLiteral("absent"))
        GTEST_SKIP() << "python3-noise is not installed (the set-up script installs it)";
    // A script that failed part way prints fewer lines, and is caught here before the results are
    // paired with points by index.
    ASSERT_EQ(lines.size(), static_cast<int>(points.size()));
    double worst = 0.0;
    int compared = 0;
    int differing = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const double theirs = lines[static_cast<int>(i)].toDouble();
        const double ours = PerlinNoise3(points[i][0], points[i][1], points[i][2], 0, nullptr);
        if (!CornersAvoidTheLastGradients(points[i][0], points[i][1], points[i][2])) {
            // The comparison adds 1 when true. The limit of 1e-5 is ten times the error allowed
            // for matching points, so rounding alone is not counted as a difference.
            differing += std::fabs(ours - theirs) > 1e-5;
            continue;
        }
        ++compared;
        worst = std::max(worst, std::fabs(ours - theirs));
    }
    // Without a minimum count, an empty selection would leave worst at 0 and pass. With evenly
    // spread hashes about (12/16)^8, or 10 percent, of the points qualify, roughly 300 of 3000.
    EXPECT_GT(compared, 150);
    EXPECT_LE(worst, 1e-6);
    // The other points show the gradient sets do differ, so the filter on
    // hashes is what makes the comparison pass.
    EXPECT_GT(differing, 100);
}

} // namespace perlin_filter_test
} // namespace vorn
