// Every point operation through every way a run can be framed: no mask, a
// mask at offset 0, a mask moved by a non-zero offset, a work rectangle
// smaller than the layer; 32- and 8-bit. The unmasked result of each pixel
// value is learnt from a separate store holding every value once; the table
// then predicts each framed run pixel by pixel from the operation's mask rule
// and walk, on one thread and on all.
#include "engine/blend/blend_kernels.h"
#include "engine/filter/binarize.h"
#include "engine/filter/colour_adjust.h"
#include "engine/filter/opacity_filters.h"
#include "engine/filter/tone_tables.h"
#include "tests/engine/filter/filter_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>

namespace vorn {
namespace point_ops_test {

using test::MakeLayer32;
using test::MakeLayer8;
using test::EFrame;
using test::Frame;
using test::Pixels;
using test::SamePixels;
using test::TFramed;

struct TFrame {
    EFrame kind;
    const char* name;
};

const TFrame kFrames[] = {
    {EFrame::kNoMask, "no mask"},
    {EFrame::kMask, "mask"},
    {EFrame::kMaskOffset, "moved mask"},
    {EFrame::kWork, "work rectangle"},
};

// How a mask value enters the operation's result, and which pixels its walk
// reaches.
enum class ERule {
    kSwitch,      // masked pixel walk: any non-zero value, whole tiles or rows
    kTables32,    // three-table driver
    kTable8,      // one-table driver: every tile of the walk, mixed by value
    kCoverageMix, // colour adjustments: opaque-or-partial pixels, mixed
    kColourBlend, // colour balance: the colour-only blend by alpha x m
};

struct TOp32 {
    const char* name;
    ERule rule;
    std::function<void(const TFilterContext&, TiledImage32&)> run;
    // The colour an operation blends toward, where its unmasked run does not
    // show it (the colour balance lays it over by alpha).
    TBpp32 (*target)(TBpp32) = nullptr;
};

const TColorBalance kBalance{200, 0, 0, 80, 0, 255};

TBpp32 BalanceTarget(TBpp32 p)
{
    return ColorBalancePixel(p, kBalance);
}

struct TOp8 {
    const char* name;
    ERule rule;
    std::function<void(const TFilterContext&, TiledImage8&)> run;
};

TLevel SampleLevel()
{
    TLevel l;
    l.inBlack = 30;
    l.inWhite = 220;
    l.outBlack = 10;
    l.outWhite = 240;
    l.gamma = 1.7;
    return l;
}

std::vector<TOp32> Ops32()
{
    static double curve[256];
    for (int i = 0; i < 256; ++i)
        curve[i] = 255.0 - i * 0.75;
    return {
        {"binarize", ERule::kSwitch, [](auto& c, auto& s) { Binarize32(c, s, 100); }},
        {"binarize 0", ERule::kSwitch, [](auto& c, auto& s) { Binarize32(c, s, 256); }},
        {"posterize ycc", ERule::kSwitch, [](auto& c, auto& s) { PosterizeYcc32(c, s, 5); }},
        {"levels", ERule::kTables32, [](auto& c, auto& s) { ApplyLevels32(c, s, SampleLevel(), TLevel(), SampleLevel()); }},
        {"posterize", ERule::kTables32, [](auto& c, auto& s) { Posterize32(c, s, 4); }},
        {"curve", ERule::kTables32, [](auto& c, auto& s) { ToneCurve32(c, s, curve, curve, curve); }},
        {"invert", ERule::kTables32, [](auto& c, auto& s) { Invert32(c, s); }},
        {"percent", ERule::kTables32, [](auto& c, auto& s) { ScalePercent32(c, s, 50, 150, 100); }},
        {"grey", ERule::kCoverageMix, [](auto& c, auto& s) { GrayscaleY32(c, s); }},
        {"grey average", ERule::kCoverageMix, [](auto& c, auto& s) { GrayscaleAverage32(c, s); }},
        {"hsv", ERule::kCoverageMix, [](auto& c, auto& s) { AdjustHsv32(c, s, 200.0, 0.6, 1.3); }},
        {"hue saturation", ERule::kCoverageMix, [](auto& c, auto& s) { HueSaturation32(c, s, 90.0, 1.4, 0.5); }},
        {"colour balance", ERule::kColourBlend, [](auto& c, auto& s) { ColorBalance32(c, s, kBalance); }, BalanceTarget},
        {"opacity posterize", ERule::kSwitch, [](auto& c, auto& s) { OpacityPosterize32(c, s, 0.3); }},
        {"opacity uniform", ERule::kSwitch, [](auto& c, auto& s) { OpacityUniform32(c, s, 90); }},
        {"opacity low cut", ERule::kSwitch, [](auto& c, auto& s) { OpacityLowCut32(c, s, 140); }},
        {"transparent", ERule::kSwitch, [](auto& c, auto& s) { MakeTransparent32(c, s); }},
    };
}

std::vector<TOp8> Ops8()
{
    static double curve[256];
    for (int i = 0; i < 256; ++i)
        curve[i] = (i * 7) % 256 + 0.99;
    return {
        {"binarize", ERule::kSwitch, [](auto& c, auto& s) { Binarize8(c, s, 90); }},
        {"levels", ERule::kTable8, [](auto& c, auto& s) { ApplyLevels8(c, s, SampleLevel()); }},
        {"posterize", ERule::kTable8, [](auto& c, auto& s) { Posterize8(c, s, 3); }},
        {"curve", ERule::kTable8, [](auto& c, auto& s) { ToneCurve8(c, s, curve); }},
        {"invert", ERule::kTable8, [](auto& c, auto& s) { Invert8(c, s); }},
        {"homogenize", ERule::kTable8, [](auto& c, auto& s) { HomogenizeAlpha8(c, s, 200); }},
        {"opacity posterize", ERule::kSwitch, [](auto& c, auto& s) { OpacityPosterize8(c, s, 0.3); }},
        {"opacity uniform", ERule::kSwitch, [](auto& c, auto& s) { OpacityUniform8(c, s, 90); }},
        {"opacity low cut", ERule::kSwitch, [](auto& c, auto& s) { OpacityLowCut8(c, s, 140); }},
    };
}

// The unmasked result of every value, from one store holding each once.
template <class T, class TRun>
std::map<typename TiledImage<T>::Pixel, typename TiledImage<T>::Pixel>
LearnPointMap(const std::set<typename TiledImage<T>::Pixel>& values, TRun&& run)
{
    const int w = 256;
    const int h = static_cast<int>((values.size() + w - 1) / w) + 1;
    TiledImage<T> store;
    EXPECT_TRUE(store.Resize(w, h));
    std::vector<typename TiledImage<T>::Pixel> order(values.begin(), values.end());
    for (std::size_t i = 0; i < order.size(); ++i)
        store.SetPixel(static_cast<int>(i % w), static_cast<int>(i / w), order[i]);
    // A corner value that no operation leaves at zero-content keeps the
    // content bounds over every cell.
    store.SetPixel(w - 1, h - 1, static_cast<typename TiledImage<T>::Pixel>(-1));
    TFilterContext context;
    context.work = TRect(0, 0, w, h);
    run(context, store);
    std::map<typename TiledImage<T>::Pixel, typename TiledImage<T>::Pixel> map;
    for (std::size_t i = 0; i < order.size(); ++i)
        map[order[i]] = store.GetPixel(static_cast<int>(i % w), static_cast<int>(i / w));
    return map;
}

// Which pixels a walk of the rule reaches (before the mask decides).
template <class T>
std::vector<std::uint8_t> Reach(ERule rule, const TFilterContext& context, const TiledImage<T>& before)
{
    const int w = before.width;
    const int h = before.height;
    std::vector<std::uint8_t> reach(static_cast<std::size_t>(w) * h, 0);
    auto tileCounts = [&](int col, int row, bool makeEmpty) {
        return makeEmpty || before.FindTile(col, row) || before.TileFill(col, row) != typename TiledImage<T>::Pixel{};
    };
    if (rule == ERule::kSwitch) {
        const TRect rect = GetFilterTileRect(context, before, false);
        if (rect.IsNull())
            return reach;
        const bool rows = context.mask && context.HasMaskOffset();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                bool in = false;
                if (rows) {
                    in = rect.Contains(x, y);
                } else {
                    const TRect tiles = PixelRectToTileRect(rect);
                    in = tiles.Contains(x / 128, y / 128) && tileCounts(x / 128, y / 128, false);
                }
                reach[static_cast<std::size_t>(y) * w + x] = in;
            }
        return reach;
    }
    int c0 = 0;
    int r0 = 0;
    int cn = 0;
    int rn = 0;
    GetTileRectWithMargin(context.work, c0, r0, cn, rn);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int col = x / 128;
            const int row = y / 128;
            reach[static_cast<std::size_t>(y) * w + x] = col >= c0 && col < c0 + cn && row >= r0 && row < r0 + rn
                && tileCounts(col, row, rule == ERule::kTable8);
        }
    return reach;
}

int Mix(int now, int old, int m)
{
    return (now * m + old * (255 - m)) / 255;
}

TBpp32 Expect32(ERule rule, bool direct, TBpp32 p, TBpp32 full, int m)
{
    const int a = static_cast<int>(p >> 24);
    switch (rule) {
    case ERule::kSwitch:
        return m ? full : p;
    case ERule::kTables32:
        if (direct)
            return full;
        [[fallthrough]];
    case ERule::kColourBlend: {
        if (m == 0 || a == 0)
            return p;
        TBpp32 out = p;
        BlendNormalKeepAlpha32(out, full, static_cast<std::uint8_t>(m));
        return out;
    }
    case ERule::kCoverageMix: {
        if (m == 0 || a == 0)
            return p;
        TBpp32 out = p & 0xff000000u;
        for (int shift : {16, 8, 0})
            out |= static_cast<TBpp32>(Mix((full >> shift) & 0xff, (p >> shift) & 0xff, m)) << shift;
        return out;
    }
    default:
        return p;
    }
}

TBpp8 Expect8(ERule rule, bool direct, TBpp8 v, TBpp8 full, int m)
{
    if (rule == ERule::kSwitch)
        return m ? full : v;
    if (direct || m == 255)
        return full;
    return m == 0 ? v : static_cast<TBpp8>(Mix(full, v, m));
}

// Every operation in every framing, on one thread and on all, gives what
// its unmasked run (learnt over `values`) gives, carried through the mask by
// expect(op, direct, pixel, unmasked result, mask value) where its walk
// reaches, and leaves the other pixels alone.
template <class T, class TOp, class TExpect>
void ExpectFramedRunsMatch(const TiledImage<T>& before, const std::set<typename TiledImage<T>::Pixel>& values,
                           const std::vector<TOp>& ops, TExpect expect)
{
    using Pixel = typename TiledImage<T>::Pixel;
    const std::vector<Pixel> original = Pixels(before);
    for (const TOp& op : ops) {
        SCOPED_TRACE(op.name);
        const auto full = LearnPointMap<T>(values, op.run);
        for (const TFrame& frame : kFrames) {
            SCOPED_TRACE(frame.name);
            TFramed f;
            Frame(f, frame.kind, before.width, before.height, 11, 100);
            const std::vector<std::uint8_t> reach = Reach(op.rule, f.context, before);
            const bool direct = !f.context.mask && !f.context.HasMaskOffset();
            std::vector<Pixel> expected(original.size());
            for (int y = 0; y < before.height; ++y)
                for (int x = 0; x < before.width; ++x) {
                    const std::size_t i = static_cast<std::size_t>(y) * before.width + x;
                    const Pixel p = original[i];
                    expected[i] = reach[i] ? expect(op, direct, p, full.at(p), MaskValueAt(f.context, x, y)) : p;
                }
            test::TThreadModes::Each([&](bool) {
                TiledImage<T> store;
                test::CopyStore(before, store);
                op.run(f.context, store);
                EXPECT_TRUE(SamePixels(expected, Pixels(store), before.width));
            });
        }
    }
}

TEST(FilterPointOps, FramedRunsMatchTheUnmaskedResultThroughEachMaskRule32)
{
    TiledImage32 before;
    MakeLayer32(before, 7);
    const std::vector<TBpp32> original = Pixels(before);
    std::set<TBpp32> values(original.begin(), original.end());
    values.insert(0x80336699u);
    ExpectFramedRunsMatch(before, values, Ops32(),
                          [](const TOp32& op, bool direct, TBpp32 p, TBpp32 unmasked, std::uint8_t m) {
                              const TBpp32 target = op.target ? op.target(p) : unmasked;
                              return Expect32(op.rule, direct, p, target, m);
                          });
}

TEST(FilterPointOps, FramedRunsMatchTheUnmaskedResultThroughEachMaskRule8)
{
    TiledImage8 before;
    MakeLayer8(before, 8);
    std::set<TBpp8> values;
    for (int v = 0; v < 256; ++v)
        values.insert(static_cast<TBpp8>(v));
    ExpectFramedRunsMatch(before, values, Ops8(), [](const TOp8& op, bool direct, TBpp8 v, TBpp8 unmasked, std::uint8_t m) {
        return Expect8(op.rule, direct, v, unmasked, m);
    });
}

}  // namespace point_ops_test
} // namespace vorn
