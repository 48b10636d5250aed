// The opacity, mask, opaque and transparent rules on single pixels, and the
// filters that must also reach transparent pixels (mask, opaque) through
// every framing of a run: no mask, a mask at offset 0 (tile walk), a moved
// mask (row walk), on one thread and on all.
#include "engine/filter/opacity_filters.h"
#include "tests/engine/filter/filter_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace vorn {
namespace opacity_filters_test {

using test::MakeLayer32;
using test::MakeLayer8;
using test::Pixels;
using test::SamePixels;

// Each value in its own pixel of one row, with the mask value beside it
// (no mask when masks is empty); returns the pixels after the run.
template <class T, class TRun>
std::vector<typename TiledImage<T>::Pixel> RunRow(const std::vector<typename TiledImage<T>::Pixel>& values,
                                                  const std::vector<std::uint8_t>& masks, TRun&& run)
{
    const int w = static_cast<int>(values.size());
    TiledImage<T> store;
    TiledImage8 mask;
    // EXPECT is used because ASSERT returns without a value and doesn't compile in a function that
    // returns one.
    EXPECT_TRUE(store.Resize(w, 1));
    TFilterContext context;
    context.work = TRect(0, 0, w, 1);
    // An empty mask list leaves context.mask null, which is a different case from a mask full of
    // zeros.
    if (!masks.empty()) {
        EXPECT_TRUE(mask.Resize(w, 1));
        // masks must hold at least as many entries as values, since it is indexed by the same x.
        for (int x = 0; x < w; ++x)
            mask.SetPixel(x, 0, masks[static_cast<std::size_t>(x)]);
        // One more non-zero mask pixel keeps the mask's bounds over the row.
        mask.SetPixel(w - 1, 0, std::max<std::uint8_t>(mask.GetPixel(w - 1, 0), 1));
        // A 0 given for the last pixel has become 1 by now, so a case that tests mask value 0 must
        // not stand last in its row.
        context.mask = &mask;
    }
    for (int x = 0; x < w; ++x)
        store.SetPixel(x, 0, values[static_cast<std::size_t>(x)]);
    // The filter changes the store in place. The context points at the local mask, so it must not
    // be kept after the call.
    run(context, store);
    return Pixels(store);
}

// One pixel before and after the filter, as 0xAARRGGBB.
struct TCase32 {
    TBpp32 in;
    TBpp32 out;
};

// A filter with its parameter already bound, so that filters with different signatures fit one
// table. The name goes into the failure trace.
struct TParamCase32 {
    const char* name;
    std::function<void(const TFilterContext&, TiledImage32&)> run;
    std::vector<TCase32> cases;
};

// Posterize lifts a non-zero alpha to the next multiple of its step and stops at 255. The step is
// the parameter times 255, truncated, and at least 2. With 0.5 it is 127, so 126 becomes 127, 127
// becomes 254, and 254 would become 381 and is held at 255. Alpha 0 stays 0.
TEST(OpacityFilters, RulesOnSinglePixels32)
{
    // NaN fails ordered comparisons, so a range check can let it through unnoticed. The table
    // expects it to act like 1.0, taking alpha 1 to 255.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Opaque lays the pixel on white: black at alpha 128 leaves 255 - 128 = 127, or 0x7f, in each
    // channel. Transparent takes the white out of an opaque pixel: alpha becomes 255 minus the
    // smallest channel, so 0xc8c8c8 gives 55, or 0x37, and the remaining colour is black. Its
    // cases with alpha below 255 stay unchanged, even white at alpha 0. Low cut clears the colour
    // along with the alpha, while uniform 0 keeps the colour.
    const std::vector<TParamCase32> table = {
        {"posterize step 2", [](auto& c, auto& s) { OpacityPosterize32(c, s, 0.0); },
         {{0x01123456u, 0x02123456u}, {0x02123456u, 0x04123456u}, {0x03123456u, 0x04123456u},
          {0xfd123456u, 0xfe123456u}, {0xfe123456u, 0xff123456u}, {0x00123456u, 0x00123456u}}},
        {"posterize below 0.01", [](auto& c, auto& s) { OpacityPosterize32(c, s, 0.005); },
         {{0x01000000u, 0x02000000u}, {0x03000000u, 0x04000000u}}},
        {"posterize half", [](auto& c, auto& s) { OpacityPosterize32(c, s, 0.5); },
         {{0x01abcdefu, 0x7fabcdefu}, {0x7eabcdefu, 0x7fabcdefu}, {0x7fabcdefu, 0xfeabcdefu},
          {0xfdabcdefu, 0xfeabcdefu}, {0xfeabcdefu, 0xffabcdefu}, {0xffabcdefu, 0xffabcdefu}}},
        {"posterize full", [](auto& c, auto& s) { OpacityPosterize32(c, s, 1.0); },
         {{0x01000000u, 0xff000000u}, {0x80102030u, 0xff102030u}}},
        {"posterize not a number", [nan](auto& c, auto& s) { OpacityPosterize32(c, s, nan); },
         {{0x01000000u, 0xff000000u}}},
        {"uniform 90", [](auto& c, auto& s) { OpacityUniform32(c, s, 90); },
         {{0xff123456u, 0x5a123456u}, {0x01123456u, 0x5a123456u}, {0x00123456u, 0x00123456u}}},
        {"uniform 0 keeps colour", [](auto& c, auto& s) { OpacityUniform32(c, s, 0); },
         {{0x80123456u, 0x00123456u}}},
        {"uniform 256 acts as 0", [](auto& c, auto& s) { OpacityUniform32(c, s, 256); },
         {{0x80123456u, 0x00123456u}}},
        {"low cut 0", [](auto& c, auto& s) { OpacityLowCut32(c, s, 0); },
         {{0x01123456u, 0x01123456u}, {0x00123456u, 0x00123456u}}},
        {"low cut 255 erases colour too", [](auto& c, auto& s) { OpacityLowCut32(c, s, 255); },
         {{0xfe123456u, 0u}, {0xff123456u, 0xff123456u}, {0x00123456u, 0u}}},
        {"low cut 256 acts as 0", [](auto& c, auto& s) { OpacityLowCut32(c, s, 256); },
         {{0x01123456u, 0x01123456u}}},
        {"opaque", [](auto& c, auto& s) { MakeOpaque32(c, s); },
         {{0x80000000u, 0xff7f7f7fu}, {0x000a141eu, 0xffffffffu}, {0xffc86432u, 0xffc86432u},
          {0x00000000u, 0xffffffffu}}},
        {"transparent", [](auto& c, auto& s) { MakeTransparent32(c, s); },
         {{0xffffffffu, 0u}, {0xffc8c8c8u, 0x37000000u}, {0xffffff80u, 0x7fffff00u}, {0xffff0000u, 0xffff0000u},
          {0x80000000u, 0x80000000u}, {0x80ff0000u, 0x80ff0000u}, {0x00ffffffu, 0x00ffffffu}}},
    };
    for (const TParamCase32& c : table) {
        SCOPED_TRACE(c.name);
        // All inputs of one filter share a row and go through a single run.
        std::vector<TBpp32> in;
        for (const TCase32& k : c.cases)
            in.push_back(k.in);
        // A last opaque pixel keeps content in the row for every filter.
        in.push_back(0xff000000u);
        const std::vector<TBpp32> out = RunRow<CImage32>(in, {}, c.run);
        // The loop stops at the cases, so the extra opaque pixel at the end of the row isn't
        // checked.
        for (std::size_t i = 0; i < c.cases.size(); ++i)
            EXPECT_EQ(out[i], c.cases[i].out) << std::hex << "in 0x" << c.cases[i].in;
    }
}

// An 8-bit pixel has no colour, so the alpha rules apply to the value itself.
TEST(OpacityFilters, RulesOnSinglePixels8)
{
    struct TCase8 {
        const char* name;
        std::function<void(const TFilterContext&, TiledImage8&)> run;
        std::vector<std::pair<TBpp8, TBpp8>> cases;
    };
    // The uniform value keeps its low byte: 256 + 77 = 333 gives 77. Low cut erases values below
    // the limit and keeps the limit itself, so 99 becomes 0 and 100 stays.
    const std::vector<TCase8> table = {
        {"posterize step 2", [](auto& c, auto& s) { OpacityPosterize8(c, s, 0.0); },
         {{1, 2}, {2, 4}, {253, 254}, {254, 255}, {0, 0}}},
        {"posterize half", [](auto& c, auto& s) { OpacityPosterize8(c, s, 0.5); }, {{126, 127}, {127, 254}}},
        {"uniform 256", [](auto& c, auto& s) { OpacityUniform8(c, s, 256 + 77); }, {{1, 77}, {0, 0}, {255, 77}}},
        {"low cut 100", [](auto& c, auto& s) { OpacityLowCut8(c, s, 100); }, {{99, 0}, {100, 100}, {0, 0}}},
    };
    for (const TCase8& c : table) {
        SCOPED_TRACE(c.name);
        std::vector<TBpp8> in;
        for (const auto& k : c.cases)
            in.push_back(k.first);
        in.push_back(255);
        const std::vector<TBpp8> out = RunRow<CImage8>(in, {}, c.run);
        // Converting to int makes a failure print a number, as a byte-sized value would be
        // streamed as a character.
        for (std::size_t i = 0; i < c.cases.size(); ++i)
            EXPECT_EQ(out[i], c.cases[i].second) << "in " << int{c.cases[i].first};
    }
}

TEST(OpacityFilters, MaskValueWeighsTheMaskFilterButOnlySwitchesTheOthers)
{
    const std::vector<TBpp32> in = {0xff102030u, 0xff102030u, 0xff102030u, 0x00112233u, 0x80102030u, 0xff102030u};
    const std::vector<std::uint8_t> m = {128, 0, 255, 77, 2, 1};
    const std::vector<TBpp32> masked = RunRow<CImage32>(in, m, [](auto& c, auto& s) { MaskOpacity32(c, s); });
    // Alpha is multiplied by the mask and divided by 255: 128 * 2 / 255 gives 1. Mask value 0
    // clears the colour too, but a pixel already at alpha 0 keeps its colour under mask value 77.
    const std::vector<TBpp32> expected = {0x80102030u, 0u, 0xff102030u, 0x00112233u, 0x01102030u, 0x01102030u};
    EXPECT_TRUE(SamePixels(expected, masked, static_cast<int>(in.size())));

    const std::vector<TBpp8> masked8 = RunRow<CImage8>({255, 255, 200, 0, 10}, {128, 0, 255, 9, 254},
                                                       [](auto& c, auto& s) { MaskOpacity8(c, s); });
    // The last value shows the truncation: 10 * 254 / 255 is 9.96 and becomes 9.
    EXPECT_TRUE(SamePixels(std::vector<TBpp8>{128, 0, 200, 0, 9}, masked8, 5));

    // Mask value 1 selects as fully as 255 for a switch rule; 0 keeps.
    const std::vector<TBpp32> opaque = RunRow<CImage32>({0x80000000u, 0x80000000u, 0x80000000u}, {1, 0, 255},
                                                        [](auto& c, auto& s) { MakeOpaque32(c, s); });
    // The 0 sits in the middle because RunRow raises a last mask value of 0 to 1.
    EXPECT_TRUE(SamePixels(std::vector<TBpp32>{0xff7f7f7fu, 0x80000000u, 0xff7f7f7fu}, opaque, 3));

    // Without a mask the mask filter changes nothing.
    const std::vector<TBpp32> unmasked = RunRow<CImage32>(in, {}, [](auto& c, auto& s) { MaskOpacity32(c, s); });
    EXPECT_TRUE(SamePixels(in, unmasked, static_cast<int>(in.size())));
}

// Whole-image filters reach every pixel under the mask's bounds: whole tiles
// on the tile walk, exactly the rectangle on the row walk.
bool Reached(const TFilterContext& context, const TRect& r, int x, int y)
{
    // A null area means the run has nothing to do, so no pixel counts as reached.
    if (r.IsNull())
        return false;
    if (context.mask && context.HasMaskOffset())
        return r.Contains(x, y);
    // Tiles are 128 x 128, so an area touching x = 130 also reaches x = 128 and x = 255. A pixel
    // outside the rectangle but in a touched tile is therefore expected to change.
    return PixelRectToTileRect(r).Contains(x / 128, y / 128);
}

// The expected pixels are worked out one at a time from the plain rules, then compared with the
// real filters, which work through tiles or rows.
TEST(OpacityFilters, WholeImageFiltersReachTransparentPixelsInEveryFraming)
{
    TiledImage32 before;
    MakeLayer32(before, 31);
    TiledImage8 before8;
    MakeLayer8(before8, 32);
    const std::vector<TBpp32> original = Pixels(before);
    const std::vector<TBpp8> original8 = Pixels(before8);
    const int w = before.width;
    for (test::EFrame kind : {test::EFrame::kNoMask, test::EFrame::kMask, test::EFrame::kMaskOffset}) {
        SCOPED_TRACE(static_cast<int>(kind));
        test::TFramed f;
        test::Frame(f, kind, w, before.height, 21, 60);
        // The area depends on the store as well as the context, so the 32-bit and 8-bit layers
        // each need their own.
        const TRect area = GetFilterTileRect(f.context, before, true);
        const TRect area8 = GetFilterTileRect(f.context, before8, true);
        std::vector<TBpp32> opaque(original.size());
        std::vector<TBpp32> masked(original.size());
        std::vector<TBpp8> masked8(original8.size());
        for (int y = 0; y < before.height; ++y)
            for (int x = 0; x < w; ++x) {
                const std::size_t i = static_cast<std::size_t>(y) * w + x;
                // The mask is read by image position, which leaves any offset to MaskValueAt.
                const int m = MaskValueAt(f.context, x, y);
                const bool in = Reached(f.context, area, x, y);
                // For the opaque filter the mask is a switch: any non-zero value gives the full
                // result.
                opaque[i] = in && m ? OpaquePixel32(original[i]) : original[i];
                const int a = static_cast<int>(original[i] >> 24);
                TBpp32 mp = original[i];
                // Pixels stay as they are without a mask, outside the area, at alpha 0 or under
                // mask value 255. Otherwise 0 clears the whole pixel, and other values scale the
                // alpha and keep the colour bits.
                if (f.context.mask && in && a && m != 255)
                    mp = m == 0 ? 0 : ((mp & 0x00ffffffu) | static_cast<TBpp32>(MulByte(m, a)) << 24);
                masked[i] = mp;
                const int v = original8[i];
                masked8[i] = f.context.mask && Reached(f.context, area8, x, y) && v && m != 255
                                 ? static_cast<TBpp8>(m == 0 ? 0 : MulByte(m, v))
                                 : original8[i];
            }
        // The same expected pixels serve each thread mode, so the result must not depend on how
        // the work is shared out.
        test::TThreadModes::Each([&](bool) {
            TiledImage32 store;
            test::CopyStore(before, store);
            MakeOpaque32(f.context, store);
            EXPECT_TRUE(SamePixels(opaque, Pixels(store), w)) << "opaque";
            // The store now holds the opaque result, so it has to be restored before the mask
            // filter runs.
            test::CopyStore(before, store);
            MaskOpacity32(f.context, store);
            EXPECT_TRUE(SamePixels(masked, Pixels(store), w)) << "mask";
            TiledImage8 store8;
            test::CopyStore(before8, store8);
            MaskOpacity8(f.context, store8);
            EXPECT_TRUE(SamePixels(masked8, Pixels(store8), w)) << "mask 8";
        });
    }
}

// Uniform tiles can be held as a single fill value without pixel memory. The test checks both the
// pixels and whether such tiles have memory.
TEST(OpacityFilters, MaskFilterFoldsUniformTilesAndLeavesFarTilesAlone)
{
    // Content everywhere; the selection only in the top-left tile.
    TiledImage32 store;
    ASSERT_TRUE(store.Resize(400, 300));
    store.Fill(0xff405060u);
    // The line crosses tiles (1, 1) and (2, 1), which start at x = 128 and x = 256, so both hold
    // mixed pixels.
    for (int x = 200; x < 260; ++x)
        store.SetPixel(x, 250, 0xff000000u);
    TiledImage8 mask;
    ASSERT_TRUE(mask.Resize(400, 300));
    mask.FillRect(10, 10, 20, 20, 255);
    TFilterContext context;
    context.work = TRect(0, 0, 400, 300);
    context.mask = &mask;
    MaskOpacity32(context, store);
    EXPECT_EQ(store.GetPixel(15, 15), 0xff405060u);
    EXPECT_EQ(store.GetPixel(5, 5), 0u);
    // The last pixel of the top-left tile is cleared although the selection ends at 29, since the
    // whole tile is walked and the mask is 0 here.
    EXPECT_EQ(store.GetPixel(127, 127), 0u);
    // The mask is 0 here too, but this tile lies outside the mask's bounds and keeps its content.
    EXPECT_EQ(store.GetPixel(200, 250), 0xff000000u);
    EXPECT_EQ(store.GetPixel(300, 100), 0xff405060u);
    // Tile (2, 2) was never drawn on, and the filter must not give it pixel memory.
    EXPECT_EQ(store.FindTile(2, 2), nullptr);

    // Afterwards every uniform tile is a fill, whoever made it.
    TiledImage32 grey;
    ASSERT_TRUE(grey.Resize(256, 128));
    grey.FillRect(0, 0, 256, 128, 0xff808080u);
    // Tile (1, 0) must have real pixels at this point, or the folding check below would prove
    // nothing.
    ASSERT_NE(grey.FindTile(1, 0), nullptr);
    TiledImage8 left;
    ASSERT_TRUE(left.Resize(256, 128));
    // The left tile is selected in full and the right one not at all, so the filter has no pixel
    // to change.
    left.SetTileFill(0, 0, 255);
    context.mask = &left;
    context.work = TRect(0, 0, 256, 128);
    MaskOpacity32(context, grey);
    // Both tiles are folded into fills, including the right one, which the selection doesn't
    // reach.
    EXPECT_FALSE(grey.HasTiles());
    EXPECT_EQ(grey.GetPixel(10, 10), 0xff808080u);
    EXPECT_EQ(grey.GetPixel(150, 50), 0xff808080u);

    // A mask that selects nothing leaves the store as it was.
    TiledImage8 empty;
    ASSERT_TRUE(empty.Resize(256, 128));
    // Writing a 0 leaves the mask present but with nothing selected, unlike a null mask.
    empty.SetPixel(5, 5, 0);
    context.mask = &empty;
    // A pixel of another colour and partial alpha makes the right tile mixed again, so a wrong
    // clear or fold would show.
    grey.SetPixel(150, 50, 0x40102030u);
    MaskOpacity32(context, grey);
    // Mask value 0 would clear this pixel if the tile were walked. An empty selection has to end
    // the run before that.
    EXPECT_EQ(grey.GetPixel(150, 50), 0x40102030u);
    EXPECT_EQ(grey.GetPixel(10, 10), 0xff808080u);
}

} // namespace opacity_filters_test
} // namespace vorn
