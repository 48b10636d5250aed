// Material lists under memory running out: with each allocation of an add,
// a copy of a whole list or a greying refused in turn, the list either
// says it failed and stays as it was, or says it worked and holds every
// picture whole. A picture with a tile missing must never pass for a copy.
// (This program's failing operator new comes from layer_tile_watch_test.cpp.)
#include "engine/document/material_list.h"

#include "engine/image/image32.h"

#include "tests/engine/document/material_states.h"
#include "tests/support/failing_allocations.h"
#include "tests/support/multithreading_switch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace vorn {
namespace material_list_whole_test {

using test::EAllocations;
using test::Placement;

// What a list holds: per item its kind, place and every pixel.
struct TItemPrint {
    int type = 0;
    double x = 0.0;
    double y = 0.0;
    std::vector<TBpp32> pixels;
    bool operator==(const TItemPrint& o) const
    {
        return type == o.type && x == o.x && y == o.y && pixels == o.pixels;
    }
};

std::vector<TItemPrint> PrintOf(const CMangaMaterialList& list)
{
    std::vector<TItemPrint> print;
    for (int i = 0; i < list.Count(); ++i) {
        const CMangaMaterial& item = *list.Get(i);
        TItemPrint p{item.type, item.state.x, item.state.y, {}};
        for (int y = 0; y < item.image.height; ++y)
            for (int x = 0; x < item.image.width; ++x)
                p.pixels.push_back(item.image.GetPixel(x, y));
        print.push_back(p);
    }
    return print;
}

// Pictures across several tiles, so a refused tile shows as a hole.
CImage32 Picture(int step)
{
    return test::CodedPixels(300, 170, step, 1);
}

void Fill(CMangaMaterialList& list, int pictures)
{
    for (int i = 0; i < pictures; ++i)
        ASSERT_TRUE(list.AddBitmap(Picture(i + 1), Placement(10.0 * i, 5.0 * i), false));
    list.AddFrame(test::Rect(5, 5, 90, 60, 2, 0xff000000u), true, false);
}

// Runs call once per allocation it makes (of the kind counted), that one
// refused, on a list made fresh by ready; check sees the list and what call
// said.
template <class TReady, class TCall, class TCheck>
void SweepRefusals(EAllocations kind, TReady&& ready, TCall&& call, TCheck&& check)
{
    const test::TMultithreading serial(false);
    int used = 0;
    {
        CMangaMaterialList list;
        ready(list);
        used = test::CountAllocations([&] { EXPECT_TRUE(call(list)); }, kind);
        check(list, true);
    }
    ASSERT_GT(used, 0);
    for (int at = 0; at < used; ++at) {
        CMangaMaterialList list;
        ready(list);
        bool said = false;
        const test::TRefusedRun run = test::RunRefusingOnly(at, [&] { said = call(list); }, kind);
        SCOPED_TRACE(at);
        check(list, said && !run.threw);
    }
}

class MaterialListWhole : public ::testing::TestWithParam<EAllocations> {};

TEST_P(MaterialListWhole, AnAddedPictureIsWholeOrNotAdded)
{
    CMangaMaterialList model;
    Fill(model, 1);
    const std::vector<TItemPrint> before = PrintOf(model);
    ASSERT_TRUE(model.AddBitmap(Picture(3), Placement(40, 30), false));
    const std::vector<TItemPrint> after = PrintOf(model);

    // Made before the sweep: only the add's own allocations are refused.
    const CImage32 picture = Picture(3);
    int failed = 0;
    SweepRefusals(
        GetParam(), [](CMangaMaterialList& list) { Fill(list, 1); },
        [&picture](CMangaMaterialList& list) { return list.AddBitmap(picture, Placement(40, 30), false); },
        [&](const CMangaMaterialList& list, bool worked) {
            failed += worked ? 0 : 1;
            EXPECT_TRUE(PrintOf(list) == (worked ? after : before))
                << (worked ? "added with holes" : "a failed add changed the list");
        });
    EXPECT_GT(failed, 0);
}

TEST_P(MaterialListWhole, ACopiedListIsWholeOrTheOldOne)
{
    CMangaMaterialList source;
    Fill(source, 2);
    source.ResizeOverlay(400, 300);
    source.Render();
    CMangaMaterialList model;
    ASSERT_TRUE(model.AddBitmap(Picture(5), Placement(1, 2), false));
    const std::vector<TItemPrint> before = PrintOf(model);
    const std::vector<TItemPrint> copied = PrintOf(source);

    int failed = 0;
    SweepRefusals(
        GetParam(),
        [](CMangaMaterialList& list) { ASSERT_TRUE(list.AddBitmap(Picture(5), Placement(1, 2), false)); },
        [&](CMangaMaterialList& list) { return list.Assign(source); },
        [&](const CMangaMaterialList& list, bool worked) {
            failed += worked ? 0 : 1;
            const std::vector<TItemPrint> now = PrintOf(list);
            if (worked)
                EXPECT_TRUE(now == copied) << "copied with holes";
            else
                // Memory running out once every item stood drew the overlay
                // only in part: the items are the copy then, whole.
                EXPECT_TRUE(now == before || now == copied) << "a failed copy left a partial list";
        });
    EXPECT_GT(failed, 0);
}

INSTANTIATE_TEST_SUITE_P(Refused, MaterialListWhole, ::testing::Values(EAllocations::kChecked, EAllocations::kAny),
                         [](const ::testing::TestParamInfo<EAllocations>& info) {
                             return info.param == EAllocations::kChecked ? "CheckedAllocations" : "AnyAllocation";
                         });

// A tone held partly as fill values turns grey everywhere, with no memory
// to be had for tiles.
TEST(MaterialListGrey, EveryPartOfAPictureTurnsGreyWithoutMemory)
{
    CMangaMaterialList list;
    ASSERT_TRUE(list.AddBitmap(Picture(1), Placement(0, 0), false));
    CMangaMaterial& item = *list.GetCurrent();
    item.image.SetTileFill(1, 0, 0xff2060c0u);
    item.image.SetTileFill(0, 1, 0x80ff0000u);
    {
        const test::TFailingAllocations none(0, -1, EAllocations::kChecked);
        list.GreyBitmaps();
    }
    for (int y = 0; y < item.image.height; ++y)
        for (int x = 0; x < item.image.width; ++x) {
            const TBpp32 p = item.image.GetPixel(x, y);
            const TBpp32 b = p & 0xffu;
            ASSERT_EQ(p & 0x00ffffffu, b << 16 | b << 8 | b) << x << ", " << y;
        }
    EXPECT_EQ(item.image.GetPixel(200, 10) >> 24, 0xffu) << "alpha kept";
    EXPECT_EQ(item.image.GetPixel(10, 140) >> 24, 0x80u) << "alpha kept";
}

} // namespace material_list_whole_test
} // namespace vorn
