// The motion blur with the allocations of its working copy and its pass
// refused from each point on: it either reports the blur made and holds the
// whole blurred layer, or reports the refusal and holds the layer as it was.
#include "engine/filter/filter_value_apply.h"
#include "engine/filter/motion_blur.h"
#include "tests/engine/filter/filter_fixture.h"

#include "support/failing_allocations.h"
#include "support/same_store.h"

#include <gtest/gtest.h>

#include <functional>

namespace vorn {
namespace motion_blur_refusal_test {

// Pixels that differ: a refused pass may leave tiles made that still read
// as their fill.
template <class TStore>
int PixelDifferences(const TStore& got, const TStore& want)
{
    if (got.width != want.width || got.height != want.height)
        return 1;
    int wrong = 0;
    for (int y = 0; y < want.height; ++y)
        for (int x = 0; x < want.width; ++x)
            wrong += got.GetPixel(x, y) != want.GetPixel(x, y);
    return wrong;
}

enum class EKept { kStore, kPixels };

// blur: the run under test, true when it reports the blur made. kept: what
// a refused run leaves as it was, the whole store or its pixels.
template <class TStore>
void SweepRefusals(const TStore& before, EKept kept, const std::function<bool(TStore&)>& blur)
{
    TStore whole;
    ASSERT_TRUE(whole.Assign(before));
    ASSERT_TRUE(blur(whole));
    ASSERT_NE(test::StoreDifferences(whole, before), 0) << "the fixture must change under the blur";
    const int used = test::CountAllocations([&] {
        TStore layer;
        if (layer.Assign(before))
            (void)blur(layer);
    });
    for (const int at : test::RefusalPoints(used, 40)) {
        for (const int refusals : {-1, 1}) {
            TStore layer;
            ASSERT_TRUE(layer.Assign(before));
            bool made = false;
            const test::TRefusedRun run =
                test::RunRefusing(at, refusals, test::EAllocations::kAny, [&] { made = blur(layer); });
            SCOPED_TRACE(testing::Message() << "refused from " << at << (refusals == 1 ? " once" : " on"));
            ASSERT_FALSE(run.threw);
            if (made) {
                EXPECT_EQ(test::StoreDifferences(layer, whole), 0) << "reported made";
            } else {
                EXPECT_GT(run.refused, 0);
                EXPECT_EQ(kept == EKept::kStore ? test::StoreDifferences(layer, before) : PixelDifferences(layer, before),
                          0)
                    << "reported refused";
            }
        }
    }
}

TEST(MotionBlur_Refusal, TheLayerIsBlurredWholeOrLeftAsItWas)
{
    TFilterContext context;
    context.work = TRect(0, 0, 300, 200);
    TiledImage32 layer32;
    test::MakeLayer32(layer32, 71);
    TiledImage8 layer8;
    test::MakeLayer8(layer8, 72);
    const TMotionBlurFilter value{9.0, 0.4};
    {
        SCOPED_TRACE("in place, 32-bit");
        SweepRefusals<TiledImage32>(layer32, EKept::kStore, [&](TiledImage32& s) { return MotionBlur32(context, s, 9.0, 0.4) == 1; });
    }
    {
        SCOPED_TRACE("in place, 8-bit");
        SweepRefusals<TiledImage8>(layer8, EKept::kStore, [&](TiledImage8& s) { return MotionBlur8(context, s, 9.0, 0.4) == 1; });
    }
    {
        SCOPED_TRACE("filter value, 32-bit");
        SweepRefusals<TiledImage32>(layer32, EKept::kPixels, [&](TiledImage32& s) { return ApplyFilterValue(value, context, s); });
    }
    {
        SCOPED_TRACE("filter value, 8-bit");
        SweepRefusals<TiledImage8>(layer8, EKept::kPixels, [&](TiledImage8& s) { return ApplyFilterValue(value, context, s); });
    }
}

} // namespace motion_blur_refusal_test
} // namespace vorn
