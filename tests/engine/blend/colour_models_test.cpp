/*
 * Tests the conversions between packed RGB and HSV, HSL and hue-chroma-luma, the black, white and
 * grey predicates, the colour strings and the Perlin noise. Fixed examples pin the ends and the
 * truncation, and sweeps over a shared grid of levels check that a colour survives the way there
 * and back. One test also runs Python's colorsys over that grid and compares the numbers, and
 * skips itself when Python gives no output. The conversions to RGB write only the colour bytes, so
 * tests preset the alpha and check that it stays.
 */
#include "engine/blend/colour_models.h"
#include "engine/compose/perlin_noise.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace vorn {
namespace colour_models_test {

// Leaves the alpha byte 0. Arguments must lie in 0 to 255, because nothing is masked and a larger
// value would spill into the next channel.
TBpp32 Rgb(int r, int g, int b) { return static_cast<TBpp32>((r << 16) | (g << 8) | b); }
int R(TBpp32 p) { return (p >> 16) & 0xff; }
int G(TBpp32 p) { return (p >> 8) & 0xff; }
int B(TBpp32 p) { return p & 0xff; }

// Runs a python3 program and gives its standard output; empty when python3
// cannot run.
std::string RunPython(const std::string& program)
{
    // The program is passed in single quotes, so it must not contain one itself; error output is
    // discarded.
    const std::string cmd = "python3 -c '" + program + "' 2>/dev/null";
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe)
        return {};
    std::string out;
    char buf[4096];
    size_t n;
    // Reads until the pipe is at its end, as a single read may return only part of the output.
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0)
        out.append(buf, n);
    // popen starts a shell and so succeeds even without python3; the failure shows only in the
    // exit status. Output of a failed run is dropped so that nobody parses half a table.
    return pclose(pipe) == 0 ? out : std::string();
}

// The colour grid of the colorsys cross-checks: every step-15 level of each
// channel plus a few odd values (4913 + colours).
std::vector<int> GridLevels()
{
    // Gives 18 multiples of 15, both ends included, and 4 more values that are not among them: 22
    // levels, or 10648 colours when used for three channels.
    std::vector<int> levels;
    for (int v = 0; v <= 255; v += 15)
        levels.push_back(v);
    for (int v : {1, 127, 128, 254})
        levels.push_back(v);
    return levels;
}

// The floating form takes the hue in degrees and the rest in 0 to 1. The integer form uses tenths
// of a degree, thousandths of saturation and a byte for the value.
TEST(ColourModels_Hsv, ExamplesOfBothForms)
{
    double h, s, v;
    struct Case {
        TBpp32 rgb;
        double h, s, v;
    };
    for (const Case& c : {Case{0xff0000, 0, 1, 1}, Case{0x00ff00, 120, 1, 1}, Case{0x808080, 0, 0, 128 / 255.0},
                          Case{0, 0, 0, 0}}) {
        ASSERT_TRUE(RgbToHsv(c.rgb, h, s, v));
        EXPECT_DOUBLE_EQ(h, c.h);
        EXPECT_DOUBLE_EQ(s, c.s);
        EXPECT_DOUBLE_EQ(v, c.v);
    }
    // The alpha 0xab is preset to show that only the colour is written. A hue of 360 counts as 0,
    // while 400 is not wrapped around but gives black and still returns true.
    TBpp32 out = 0xab000000u;
    ASSERT_TRUE(HsvToRgb(360, 1, 1, out));
    EXPECT_EQ(out, 0xabff0000u);
    ASSERT_TRUE(HsvToRgb(400, 1, 1, out));
    EXPECT_EQ(out, 0xab000000u);
    // The green channel is 0.5 * 255 = 127.5 and is truncated to 0x7f.
    ASSERT_TRUE(HsvToRgb(30, 1, 1, out));
    EXPECT_EQ(out, 0xabff7f00u);

    int hi, si, vi;
    ASSERT_TRUE(RgbToHsvInt(Rgb(255, 128, 0), hi, si, vi));
    EXPECT_EQ(hi, 300);
    EXPECT_EQ(si, 1000);
    EXPECT_EQ(vi, 255);
    std::uint8_t bgra[4] = {9, 9, 9, 0x5a};
    // The bytes are ordered blue, green, red, alpha. Green returns as 127 although the colour
    // above had 128: the integer form is not lossless.
    ASSERT_TRUE(HsvIntToRgb(300, 1000, 255, bgra));
    EXPECT_EQ(bgra[2], 255);
    EXPECT_EQ(bgra[1], 127);
    EXPECT_EQ(bgra[0], 0);
    EXPECT_EQ(bgra[3], 0x5a) << "the alpha byte is not touched";
    ASSERT_TRUE(HsvIntToRgb(900, 1000, 255, bgra));
    EXPECT_EQ(bgra[2], 127);
    EXPECT_EQ(bgra[1], 255);
    EXPECT_EQ(bgra[0], 0);
}

TEST(ColourModels_Hsv, IntegerFormRoundTripsCloseToTheColour)
{
    for (int r : GridLevels())
        for (int g : GridLevels())
            for (int b : GridLevels()) {
                int h, s, v;
                ASSERT_TRUE(RgbToHsvInt(Rgb(r, g, b), h, s, v));
                ASSERT_GE(h, 0);
                ASSERT_LT(h, 3600);
                // Three bytes are enough only because HsvIntToRgb does not touch the alpha byte.
                std::uint8_t bgr[3];
                ASSERT_TRUE(HsvIntToRgb(h, s, v, bgr));
                // The integer steps lose precision in both directions, so up to three levels are
                // allowed here, against one for the floating forms.
                EXPECT_NEAR(bgr[2], r, 3);
                EXPECT_NEAR(bgr[1], g, 3);
                EXPECT_NEAR(bgr[0], b, 3);
            }
}

TEST(ColourModels_CrossCheck, HsvAndHslAgreeWithPythonColorsys)
{
    // Python prints, per grid colour, colorsys HSV and HLS of it and the bytes
    // of converting them back (x 255, truncated).
    std::ostringstream levels;
    for (int v : GridLevels())
        levels << v << ",";
    // Must stay free of single quotes, see RunPython. colorsys returns HLS, with lightness before
    // saturation, and repr prints enough digits to read back the same double.
    const std::string program =
        "import colorsys\n"
        "L=[" + levels.str() + "]\n"
        "for r in L:\n"
        " for g in L:\n"
        "  for b in L:\n"
        "   h,s,v=colorsys.rgb_to_hsv(r/255.0,g/255.0,b/255.0)\n"
        "   H,l,S=colorsys.rgb_to_hls(r/255.0,g/255.0,b/255.0)\n"
        "   x=[int(c*255) for c in colorsys.hsv_to_rgb(h,s,v)]\n"
        "   y=[int(c*255) for c in colorsys.hls_to_rgb(H,l,S)]\n"
        "   print(r,g,b,repr(h),repr(s),repr(v),repr(H),repr(l),repr(S),*x,*y)\n";
    const std::string out = RunPython(program);
    if (out.empty())
        GTEST_SKIP() << "python3 with colorsys is not available";
    std::istringstream in(out);
    int rows = 0;
    int r, g, b;
    double h, s, v, H, l, S;
    int x[3], y[3];
    // Each row holds 15 numbers in the order of the print call. Reading stops at the end or at the
    // first field that does not parse, which the row count at the end then reveals.
    while (in >> r >> g >> b >> h >> s >> v >> H >> l >> S >> x[0] >> x[1] >> x[2] >> y[0] >> y[1] >> y[2]) {
        ++rows;
        double mh, ms, mv, nh, nl, ns;
        ASSERT_TRUE(RgbToHsv(Rgb(r, g, b), mh, ms, mv));
        ASSERT_TRUE(RgbToHsl(Rgb(r, g, b), nh, nl, ns));
        // colorsys gives the hue as a fraction of a turn, the engine in degrees.
        EXPECT_NEAR(mh / 360, h, 1e-12) << r << " " << g << " " << b;
        EXPECT_NEAR(ms, s, 1e-12);
        EXPECT_NEAR(mv, v, 1e-12);
        EXPECT_NEAR(nh / 360, H, 1e-12) << r << " " << g << " " << b;
        EXPECT_NEAR(nl, l, 1e-12);
        EXPECT_NEAR(ns, S, 1e-12);
        // Back to bytes: both truncate, so only a last-bit difference of the
        // floating-point route may move a channel by one.
        TBpp32 fromHsv = 0, fromHsl = 0;
        ASSERT_TRUE(HsvToRgb(mh, ms, mv, fromHsv));
        ASSERT_TRUE(HslToRgb(nh, nl, ns, fromHsl));
        EXPECT_NEAR(R(fromHsv), x[0], 1);
        EXPECT_NEAR(G(fromHsv), x[1], 1);
        EXPECT_NEAR(B(fromHsv), x[2], 1);
        EXPECT_NEAR(R(fromHsl), y[0], 1);
        EXPECT_NEAR(G(fromHsl), y[1], 1);
        EXPECT_NEAR(B(fromHsl), y[2], 1);
        // And the colour itself comes back within one step.
        EXPECT_NEAR(R(fromHsv), r, 1);
        EXPECT_NEAR(G(fromHsl), g, 1);
    }
    // Without this check, output that breaks off early would pass with only the rows read so far.
    EXPECT_EQ(rows, static_cast<int>(GridLevels().size() * GridLevels().size() * GridLevels().size()));
}

TEST(ColourModels_HueChromaLuma, GreysExamplesAndGamutClipping)
{
    double hue, c, y;
    RgbToHueChromaLuma(0x808080, hue, c, y);
    // A grey has no hue, which is reported as -1 rather than 0, because 0 means red.
    EXPECT_EQ(hue, -1);
    EXPECT_EQ(c, 0);
    RgbToHueChromaLuma(0xffffff, hue, c, y);
    EXPECT_EQ(y, 1);
    EXPECT_EQ(hue, -1);
    RgbToHueChromaLuma(0x0000ff, hue, c, y);
    EXPECT_DOUBLE_EQ(hue, 240);
    EXPECT_DOUBLE_EQ(c, 1);
    EXPECT_DOUBLE_EQ(y, 0.11);

    struct Case {
        double hue, c, y;
        int r, g, b;
    };
    // Hue 0 with chroma and luma 0.5 starts as (0.5, 0, 0) of luma 0.15 and is raised by 0.35,
    // giving 0.85 and 0.35, or 216 and 89. The next two cases leave the gamut and are pulled
    // towards their luma: at hue 120, green 0.71 shrinks to 0.508, or 129, as red and blue reach
    // 0. Hue -1 ignores the chroma, and hue 400 gives black.
    for (const Case& k : {Case{-1, 0.5, 0.25, 63, 63, 63}, Case{0, 0.5, 0.5, 216, 89, 89}, Case{120, 1, 0.3, 0, 129, 0},
                          Case{60, 1, 0.95, 255, 255, 139}, Case{400, 1, 0.5, 0, 0, 0}}) {
        int r, g, b;
        HueChromaLumaToRgb(k.hue, k.c, k.y, r, g, b);
        EXPECT_EQ(r, k.r) << k.hue << " " << k.c << " " << k.y;
        EXPECT_EQ(g, k.g);
        EXPECT_EQ(b, k.b);
    }
    // Inside the gamut the conversion returns to the same colour (within the
    // truncation of the final step).
    for (int r : GridLevels())
        for (int g : GridLevels())
            for (int b : {0, 60, 200, 255}) {
                RgbToHueChromaLuma(Rgb(r, g, b), hue, c, y);
                int rr, gg, bb;
                HueChromaLumaToRgb(hue, c, y, rr, gg, bb);
                ASSERT_NEAR(rr, r, 1);
                ASSERT_NEAR(gg, g, 1);
                ASSERT_NEAR(bb, b, 1);
            }
}

TEST(ColourModels_Predicates, BlackWhiteAndGreyRuns)
{
    // The alpha takes no part: black is recognised when opaque and white when fully transparent.
    EXPECT_TRUE(IsBlackRgb(0xff000000u));
    EXPECT_FALSE(IsBlackRgb(0x000001u));
    EXPECT_TRUE(IsWhiteRgb(0x00ffffffu));
    EXPECT_TRUE(IsBlackOrWhiteRgb(0xffffff));
    EXPECT_FALSE(IsBlackOrWhiteRgb(0x808080));
    // Three pixels of four bytes each. The fourth bytes differ and are ignored; only the last
    // pixel has unequal colour bytes. A count of 0 or less is true, and a null pointer is allowed
    // with it.
    const std::uint8_t run[] = {5, 5, 5, 0, 200, 200, 200, 7, 1, 1, 2, 255};
    EXPECT_TRUE(IsGreyRun(run, 2));
    EXPECT_FALSE(IsGreyRun(run, 3));
    EXPECT_TRUE(IsGreyRun(run, 0));
    EXPECT_TRUE(IsGreyRun(nullptr, -1));
}

TEST(ColourModels_Strings, ParseAcceptsTheFourFormsOnly)
{
    struct Case {
        const char* text;
        bool ok;
        TBpp32 value;
    };
    // A rejected string must leave the output as it was, so failing cases expect this value back.
    // Accepted strings have three or six hex digits, with or without #; three digits are doubled,
    // F0A to ff00aa, and the alpha becomes ff.
    const TBpp32 keep = 0x12345678u;
    for (const Case& c : {Case{"#F0A", true, 0xffff00aau}, Case{"abc", true, 0xffaabbccu},
                          Case{"abcdef", true, 0xffabcdefu}, Case{"#a1b2c3", true, 0xffa1b2c3u},
                          Case{"#000000", true, 0xff000000u}, Case{"12345", false, keep}, Case{"12345g", false, keep},
                          Case{"#12", false, keep}, Case{"a1b2c3d", false, keep}, Case{"#ab", false, keep},
                          Case{"", false, keep}, Case{"#abcdef0", false, keep}, Case{"#ab-", false, keep},
                          Case{" abc", false, keep}, Case{"0x1234", false, keep}}) {
        TBpp32 out = keep;
        EXPECT_EQ(ParseColorString(out, c.text), c.ok) << c.text;
        EXPECT_EQ(out, c.value) << c.text;
    }
    // The bytes are in blue, green, red order, while the text starts with red. The value 10 also
    // shows the leading zero and the lower-case digits.
    const std::uint8_t bgr[3] = {255, 128, 10};
    EXPECT_EQ(FormatColorString(bgr), "#0a80ff");
    TBpp32 back = 0;
    ASSERT_TRUE(ParseColorString(back, FormatColorString(bgr)));
    EXPECT_EQ(back, 0xff0a80ffu);
}

TEST(PerlinNoise_Noise, LatticeValuesPeriodAndFractal)
{
    const int* p = PerlinPermutation();
    EXPECT_EQ(p[0], 151);
    EXPECT_EQ(p[5], 15);
    // 256 distinct values with 0 as the smallest and 255 as the largest can only be a permutation.
    // The table is then repeated, so an index may run past 255 without being wrapped.
    std::set<int> seen(p, p + 256);
    EXPECT_EQ(seen.size(), 256u);
    EXPECT_EQ(*seen.begin(), 0);
    EXPECT_EQ(*seen.rbegin(), 255);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(p[i], p[i + 256]);

    // At whole-number coordinates gradient noise is zero, which this function maps to 0.5.
    for (double x : {0.0, 1.0, 7.0, 300.0})
        EXPECT_EQ(PerlinNoise3(x, 2, 5, 0, nullptr), 0.5);
    double lo = 1, hi = 0;
    for (double x = 0.05; x < 8; x += 0.37) {
        const double n = PerlinNoise3(x, 1.3, 0.7, 4, nullptr);
        // The fourth argument is the repeat length, so moving x by 4 must give the same noise.
        EXPECT_NEAR(n, PerlinNoise3(x + 4, 1.3, 0.7, 4, nullptr), 1e-12);
        EXPECT_DOUBLE_EQ(PerlinFractal3(x, 1.3, 0.7, 1, 0.5, 0, nullptr), PerlinNoise3(x, 1.3, 0.7, 0, nullptr));
        lo = std::min(lo, n);
        hi = std::max(hi, n);
    }
    // The noise has to spread to both sides of the middle, so a constant 0.5 would fail, while
    // staying roughly within 0 to 1.
    EXPECT_LT(lo, 0.45);
    EXPECT_GT(hi, 0.55);
    EXPECT_GE(lo, -0.1);
    EXPECT_LE(hi, 1.1);
    // Only the low four bits of the hash choose the gradient, so 31 acts as 15: -2 - 4 = -6. For
    // 13 the result is -2 + 4 = 2.
    EXPECT_EQ(PerlinGrad(13, 1, 2, 4), 2.0);
    EXPECT_EQ(PerlinGrad(15 + 16, 1, 2, 4), -6.0);
    EXPECT_EQ(PerlinFractal3(0.3, 0.3, 0.3, 0, 0.5, 0, nullptr), 0.0) << "no octaves: no division by zero";
}

}  // namespace colour_models_test
} // namespace vorn
