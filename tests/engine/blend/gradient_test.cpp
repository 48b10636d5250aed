/*
 * Builds gradients from a few stops, renders each into a table of 65536 colours and compares the
 * entries with values worked out from the stops. The table tests go through Build, which passes
 * the fore and back colours and checks that the table has a block before its entries are read. The
 * remaining tests leave tables aside: they edit a stop list and read it back by index, or check
 * the defaults of a gradient line and what Set changes on it.
 */
#include "engine/blend/gradient.h"
#include "engine/blend/gradient_line.h"

#include "engine/blend/blend_kernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace vorn {
namespace gradient_test {

constexpr TBpp32 kRed = 0xffff0000u;
constexpr TBpp32 kGreen = 0xff00ff00u;
constexpr TBpp32 kBlue = 0xff0000ffu;
constexpr TBpp32 kBlack = 0xff000000u;
constexpr TBpp32 kWhite = 0xffffffffu;
// Positions scale by this index, 65535, so entry j stands for t = j / 65535.
constexpr int kLast = TGradientTable::kEntryCount - 1;

// The interpolation goes to the first stop, because a span takes its curve from the stop on its
// left; the second stop's value has no span to act on. Positions are passed on as given, so
// callers can hand in ones outside 0..1.
TGradient TwoStops(TBpp32 a, TBpp32 b, int interpolation, double p0 = 0.0, double p1 = 1.0)
{
    TGradient g;
    g.AddColorStop(a, 1.0, interpolation, p0);
    g.AddColorStop(b, 1.0, 1, p1);
    return g;
}

// The ASSERT macros return without a value, so this has to be void and fill the caller's table by
// reference.
void Build(const TGradient& g, TGradientTable& table, TBpp32 fore = kBlack, TBpp32 back = kWhite)
{
    ASSERT_TRUE(g.BuildTable(table, fore, back));
    ASSERT_NE(table.entries, nullptr);
}

TEST(Gradient_Table, LinearRedToBlueEndsOneStepShortAndRepeatsIt)
{
    TGradientTable table;
    Build(TwoStops(kRed, kBlue, 1), table);
    EXPECT_EQ(table.entries[0], kRed);
    // t = 65534/65535: red 255 - 254, blue 254.
    EXPECT_EQ(table.entries[kLast - 1], 0xff0100feu);
    // The last entry copies its neighbour, so blue ends at 254 and the second stop's exact colour
    // does not appear.
    EXPECT_EQ(table.entries[kLast], table.entries[kLast - 1]);
}

TEST(Gradient_Table, InterpolationKindsFollowTheirCurves)
{
    // Black to white: every colour channel is trunc(255 * ease(j / 65535)).
    struct Case {
        const char* what;
        int interpolation;
        double (*ease)(double);
    };
    const Case cases[] = {
        {"hold", 0, [](double) { return 0.0; }},
        {"linear", 1, [](double t) { return t; }},
        {"linear (any other value)", 7, [](double t) { return t; }},
        {"cosine", 2, [](double t) { return (1.0 - std::cos(3.14159265358979323846 * t)) / 2.0; }},
    };
    for (const Case& c : cases) {
        TGradientTable table;
        Build(TwoStops(kBlack, kWhite, c.interpolation), table);
        // The indexes include both sides of the middle, where linear gives 127 for 32767 (127.498)
        // and for 32768 (127.502) alike.
        for (int j : {0, 1, 9000, 16384, 32767, 32768, 49151, 60000, kLast - 1}) {
            // The cast truncates, it does not round: linear at 16384 is 63.75 and gives 63, cosine
            // there is 37.3 and gives 37.
            const TBpp32 v = static_cast<TBpp32>(255 * c.ease(j / 65535.0));
            EXPECT_EQ(table.entries[j], 0xff000000u | v << 16 | v << 8 | v) << c.what << " entry " << j;
        }
        EXPECT_EQ(table.entries[kLast], table.entries[kLast - 1]) << c.what;
    }
}

TEST(Gradient_Table, EntriesOutsideTheStopsRepeatTheEndColours)
{
    TGradientTable table;
    Build(TwoStops(kRed, kBlue, 1, 0.25, 0.75), table);
    // Truncation puts the stops at 16383 (from 16383.75) and 49151 (from 49151.25). The span fills
    // start up to but not including end.
    const int start = static_cast<int>(0.25 * 65535), end = static_cast<int>(0.75 * 65535);
    EXPECT_EQ(start, 16383);
    EXPECT_EQ(table.entries[start], kRed);
    for (int j = 0; j < start; ++j)
        ASSERT_EQ(table.entries[j], kRed) << j;
    // The tail repeats the last interpolated entry, which stops just short of blue, so the loop
    // below compares with end - 1 and not with kBlue.
    EXPECT_NE(table.entries[end - 1], kBlue);
    for (int j = end; j <= kLast; ++j)
        ASSERT_EQ(table.entries[j], table.entries[end - 1]) << j;
}

TEST(Gradient_Table, StopsResolveToForeBackOrTheirOwnColour)
{
    const TBpp32 fore = 0xff112233u, back = 0xff445566u;
    struct Case {
        const char* what;
        int kind;
        double opacity;
        TBpp32 colour;
        TBpp32 resolved;
    };
    // Opacity scales alpha and the result truncates: 255 * 0.5 = 127.5 gives 0x7f, 255 * 0.25 =
    // 63.75 gives 0x3f, and a stored alpha of 0x80 at 0.5 gives 0x40. The kinds 5 and -1 keep the
    // stored colour whole, whatever the opacity.
    const Case cases[] = {
        {"fore at half", 0, 0.5, kBlack, 0x7f112233u},
        {"back at full", 1, 1.0, kBlack, 0xff445566u},
        {"back, own colour ignored", 1, 0.25, 0x80abcdefu, 0x3f445566u},
        {"own colour's alpha times opacity", 2, 0.5, 0x80abcdefu, 0x40abcdefu},
        {"other kinds as stored", 5, 0.1, 0x80abcdefu, 0x80abcdefu},
        {"negative kind as stored", -1, 0.0, 0x12345678u, 0x12345678u},
        {"opacity above 1 clamped", 0, 3.0, kBlack, 0xff112233u},
        {"negative opacity clamped", 2, -1.0, 0xffabcdefu, 0x00abcdefu},
    };
    for (const Case& c : cases) {
        TGradient g;
        // Both stops are alike, so whichever entry is read shows the resolved colour with no
        // interpolation in it. AppendStop is used because it takes kind and colour together.
        g.AppendStop(c.kind, c.opacity, c.colour, 1, 0.0);
        g.AppendStop(c.kind, c.opacity, c.colour, 1, 1.0);
        TGradientTable table;
        Build(g, table, fore, back);
        EXPECT_EQ(table.entries[0], c.resolved) << c.what;
        EXPECT_EQ(table.entries[40000], c.resolved) << c.what;
        EXPECT_EQ(table.entries[kLast], c.resolved) << c.what;
    }
}

TEST(Gradient_Table, HueShiftTurnsEveryEntryAndKeepsAlpha)
{
    struct Case {
        int hue;
        TBpp32 expected;
    };
    // Stored values outside 0..360 turn by the same angle modulo 360.
    const Case cases[] = {{0, kRed}, {120, kGreen}, {240, kBlue}, {360, kRed}, {-120, kBlue}, {480, kGreen}};
    for (const Case& c : cases) {
        TGradient g;
        // One colour at two opacities: a turned hue must show in both end entries while alpha
        // still runs from 255 towards 127.
        g.AddColorStop(kRed, 1.0, 1, 0.0);
        g.AddColorStop(kRed, 0.5, 1, 1.0);
        g.SetHue(c.hue);
        TGradientTable table;
        Build(g, table);
        EXPECT_EQ(table.entries[0], c.expected) << c.hue;
        const TBpp32 last = table.entries[kLast];
        EXPECT_EQ(last & 0x00ffffffu, c.expected & 0x00ffffffu) << c.hue;
        // At the last entry t is 65534/65535, so the alpha step of -127.998 truncates to -127 and
        // leaves 128, not 127.
        EXPECT_EQ(last >> 24, 128u) << c.hue << ": alpha 255 + trunc(t * (127 - 255))";
    }
}

TEST(Gradient_Table, PositionsOutsideTheRangeAreClamped)
{
    // Stored gradients can hold any position; the table must stay in bounds
    // (the sanitiser build would catch a stray write) and read as clamped.
    TGradientTable reference;
    Build(TwoStops(kRed, kBlue, 1), reference);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Each pair has to read as 0 and 1. NaN as the first position counts as 0, and infinity as the
    // second counts as 1.
    const std::pair<double, double> cases[] = {{-0.5, 1.5}, {-1e300, 1e300}, {nan, inf}, {0.0, 7.0}};
    for (const auto& [p0, p1] : cases) {
        TGradientTable table;
        Build(TwoStops(kRed, kBlue, 1, p0, p1), table);
        for (int j = 0; j <= kLast; ++j)
            ASSERT_EQ(table.entries[j], reference.entries[j]) << p0 << ", " << p1 << " entry " << j;
    }
}

TEST(Gradient_Table, StopsThatCoverNothingGiveTheFirstStop)
{
    // Equal or falling positions leave each span empty, so no entry gets interpolated. The
    // fallback is the first stop in list order, not the one at the lowest position: in the second
    // case green sits at 0.9.
    const std::vector<std::vector<double>> positions = {{0.5, 0.5}, {0.9, 0.3, 0.1}, {1.0, 0.0}};
    for (const auto& ps : positions) {
        TGradient g;
        g.AddColorStop(kGreen, 1.0, 1, ps[0]);
        for (std::size_t i = 1; i < ps.size(); ++i)
            g.AddColorStop(kBlue, 1.0, 1, ps[i]);
        TGradientTable table;
        Build(g, table);
        for (int j = 0; j <= kLast; ++j)
            ASSERT_EQ(table.entries[j], kGreen) << ps.size() << " stops, entry " << j;
    }
}

TEST(Gradient_Table, RebuildWritesIntoTheSameBlock)
{
    TGradient g;
    // Kinds 0 and 1 are looked up when the table is built, so the second Build changes entry 0
    // through the fore colour alone, with the gradient untouched.
    g.AddStop(0, 1.0, 1, 0.0);
    g.AddStop(1, 1.0, 1, 1.0);
    TGradientTable table;
    Build(g, table, kRed, kBlue);
    const TBpp32* block = table.entries;
    EXPECT_EQ(table.entries[0], kRed);
    Build(g, table, kGreen, kBlue);
    EXPECT_EQ(table.entries, block);
    EXPECT_EQ(table.entries[0], kGreen);

    // Moving hands over the block itself, so the pointer taken earlier now belongs to the new
    // table and the old one is left null.
    TGradientTable moved(std::move(table));
    EXPECT_EQ(moved.entries, block);
    EXPECT_EQ(table.entries, nullptr);
}

TEST(Gradient_Table, FewerThanTwoStopsGiveTheGreyRamp)
{
    TGradient one;
    one.AddColorStop(kRed, 1.0, 1, 0.3);
    // Covers no stops and a single one; the lone red stop must leave no trace in the ramp.
    for (const TGradient& g : {TGradient(), one}) {
        TGradientTable table;
        Build(g, table);
        for (int j : {0, 257, 20000, 32768, kLast}) {
            TBpp32 want = kBlack;
            // White goes over black with a truncated weight. Dividing by 65536 keeps the weight at
            // 254 for the last entry, and 257 is the last index whose weight is still 0 (65535 /
            // 65536).
            BlendNormalKeepAlpha32(want, kWhite, static_cast<std::uint8_t>(j / 65536.0 * 255));
            EXPECT_EQ(table.entries[j], want) << j;
        }
        EXPECT_EQ(table.entries[0], kBlack);
        for (int j = 1; j <= kLast; ++j) {
            const TBpp32 e = table.entries[j];
            ASSERT_TRUE((e >> 24) == 255 && (e & 0xff) == ((e >> 8) & 0xff) && (e & 0xff) == ((e >> 16) & 0xff))
                << j;
            ASSERT_GE(e & 0xff, table.entries[j - 1] & 0xff) << j;
        }
    }
    // The ramp's strength is the table's opacity.
    TGradientTable faint;
    // Has to be set before Build, since it is worked into the entries.
    faint.opacity = 0;
    Build(one, faint);
    EXPECT_EQ(faint.entries[kLast], kBlack);
}

TEST(Gradient_Stops, EditingOperations)
{
    TGradient g;
    g.SetHue(30);
    g.AddColorStop(kRed, 1.0, 1, 0.0);
    g.Reset(L"Sky", 1, 2);
    EXPECT_EQ(g.StopCount(), 0);
    EXPECT_EQ(g.Name(), L"Sky");
    EXPECT_EQ(g.Type(), 1);
    EXPECT_EQ(g.Param(), 2);
    EXPECT_EQ(g.Hue(), 30) << "Reset keeps the hue";

    // AddStop takes no colour and stores black, as the check on stop 0 below expects.
    g.AddStop(1, 0.5, 0, 0.2);
    g.AddColorStop(0x80102030u, 0.25, 2, 0.6);
    g.AppendStop(7, 1.0, 0x11223344u, 3, 0.9);
    ASSERT_EQ(g.StopCount(), 3);
    const TGradientStop* s = g.Stop(0);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->kind == 1 && s->opacity == 0.5 && s->colour == kBlack && s->interpolation == 0
                && s->position == 0.2);
    EXPECT_EQ(g.Stop(1)->kind, 2);
    EXPECT_EQ(g.Stop(1)->colour, 0x80102030u);
    EXPECT_EQ(g.Stop(2)->kind, 7);
    EXPECT_EQ(g.Stop(-1), nullptr);
    EXPECT_EQ(g.Stop(3), nullptr);

    // Indexes outside the list are ignored, while removing index 1 moves the kind 7 stop down into
    // its place.
    g.RemoveStop(3);
    g.RemoveStop(-1);
    EXPECT_EQ(g.StopCount(), 3);
    g.RemoveStop(1);
    ASSERT_EQ(g.StopCount(), 2);
    EXPECT_EQ(g.Stop(1)->kind, 7);
}

TEST(Gradient_Stops, InsertMidStopAveragesItsNeighbours)
{
    TGradient g;
    g.AddColorStop(kBlack, 1.0, 2, 0.0);
    g.AddColorStop(kWhite, 0.5, 1, 1.0);
    // Colours average per channel with truncation, (0 + 255) / 2 = 127, and opacity and position
    // average too. The interpolation comes from the left stop. Red and blue must not show, as both
    // neighbours hold colours of their own.
    g.InsertMidStop(0, kRed, kBlue);
    ASSERT_EQ(g.StopCount(), 3);
    const TGradientStop mid = *g.Stop(1);
    EXPECT_EQ(mid.kind, 2);
    EXPECT_EQ(mid.colour, 0xff7f7f7fu);
    EXPECT_DOUBLE_EQ(mid.opacity, 0.75);
    EXPECT_EQ(mid.interpolation, 2);
    EXPECT_DOUBLE_EQ(mid.position, 0.5);
    EXPECT_EQ(g.Stop(2)->colour, kWhite);

    // Fore and back stand in for their kinds, before any opacity.
    TGradient fb;
    fb.AddStop(0, 0.2, 0, 0.2);
    fb.AddStop(1, 0.4, 1, 0.4);
    fb.InsertMidStop(0, 0xff204080u, 0x80604020u);
    // Alpha is (255 + 128) / 2 = 191 = 0xbf, and blue is (0x80 + 0x20) / 2 = 0x50. The opacities
    // 0.2 and 0.4 do not enter the colour.
    EXPECT_EQ(fb.Stop(1)->colour, 0xbf404050u);
    EXPECT_NEAR(fb.Stop(1)->position, 0.3, 1e-12);

    // The last stop, or any index without a next stop, adds nothing.
    for (int i : {2, -1, 3})
        fb.InsertMidStop(i, kRed, kBlue);
    EXPECT_EQ(fb.StopCount(), 3);
}

TEST(Gradient_Line, DefaultsAndSetLeavesTheFlags)
{
    TGradientLine line;
    EXPECT_TRUE(line.x0 == 100 && line.y0 == 100 && line.x1 == 200 && line.y1 == 150);
    EXPECT_TRUE(line.shape == 0 && line.repeat == 0 && !line.antialias && !line.keepAlpha);
    // Raised first because both flags default to false, so a Set that reset them would otherwise
    // go unnoticed.
    line.antialias = true;
    line.keepAlpha = true;
    line.Set(1, 2, 3, 4, 1, 2);
    EXPECT_TRUE(line.x0 == 1 && line.y0 == 2 && line.x1 == 3 && line.y1 == 4);
    EXPECT_TRUE(line.shape == 1 && line.repeat == 2 && line.antialias && line.keepAlpha);
}

}  // namespace gradient_test
} // namespace vorn
