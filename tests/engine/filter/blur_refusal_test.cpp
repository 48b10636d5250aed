// The blurs with the allocations of their working copies and passes refused
// from each point on: each either reports the blur made and holds the whole
// blurred layer, or reports the refusal and holds the layer as it was.
#include "engine/filter/filter_value_apply.h"
#include "engine/filter/gaussian_blur.h"
#include "engine/filter/motion_blur.h"
#include "engine/filter/unsharp_mask.h"
#include "tests/engine/filter/filter_fixture.h"

#include "support/failing_allocations.h"
#include "support/same_store.h"

#include <gtest/gtest.h>

#include <functional>

namespace vorn {
namespace blur_refusal_test {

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

// What a refused run leaves as it was: the whole store, its pixels, or
// nothing promised (a run that stops part way, whose caller keeps a record
// to put the layer back).
enum class EKept { kStore, kPixels, kNothing };

// blur: the run under test, true when it reports the blur made. A run that
// may throw bad_alloc instead of answering false must leave the same.
enum class EThrow { kNever, kAsRefusal };
template <class TStore>
void SweepRefusals(const TStore& before, EKept kept, const std::function<bool(TStore&)>& blur,
                   EThrow mayThrow = EThrow::kNever)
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
            if (mayThrow == EThrow::kNever) {
                ASSERT_FALSE(run.threw);
            }
            if (made) {
                EXPECT_EQ(test::StoreDifferences(layer, whole), 0) << "reported made";
            } else {
                EXPECT_GT(run.refused, 0);
                if (kept != EKept::kNothing) {
                    EXPECT_EQ(kept == EKept::kStore ? test::StoreDifferences(layer, before)
                                                    : PixelDifferences(layer, before),
                              0)
                        << "reported refused";
                }
            }
        }
    }
}

// One blur over a 32- and an 8-bit layer, each in place and as a filter
// value: what a refused run leaves, in place and through the value, and
// whether it may throw instead of answering false.
struct TFourWays {
    const char* name;
    TFilterValue value;
    std::function<bool(const TFilterContext&, TiledImage32&)> run32;
    std::function<bool(const TFilterContext&, TiledImage8&)> run8;
    EKept keptInPlace;
    EKept keptByValue;
    EThrow mayThrow;
};

void SweepFourWays(const TFourWays& c, unsigned seed)
{
    SCOPED_TRACE(c.name);
    TFilterContext context;
    context.work = TRect(0, 0, 300, 200);
    TiledImage32 layer32;
    test::MakeLayer32(layer32, seed);
    TiledImage8 layer8;
    test::MakeLayer8(layer8, seed + 1);
    {
        SCOPED_TRACE("in place, 32-bit");
        SweepRefusals<TiledImage32>(layer32, c.keptInPlace, [&](TiledImage32& s) { return c.run32(context, s); },
                                    c.mayThrow);
    }
    {
        SCOPED_TRACE("in place, 8-bit");
        SweepRefusals<TiledImage8>(layer8, c.keptInPlace, [&](TiledImage8& s) { return c.run8(context, s); },
                                   c.mayThrow);
    }
    {
        SCOPED_TRACE("filter value, 32-bit");
        SweepRefusals<TiledImage32>(layer32, c.keptByValue,
                                    [&](TiledImage32& s) { return ApplyFilterValue(c.value, context, s); }, c.mayThrow);
    }
    {
        SCOPED_TRACE("filter value, 8-bit");
        SweepRefusals<TiledImage8>(layer8, c.keptByValue,
                                   [&](TiledImage8& s) { return ApplyFilterValue(c.value, context, s); }, c.mayThrow);
    }
}

TEST(MotionBlur_Refusal, TheLayerIsBlurredWholeOrLeftAsItWas)
{
    SweepFourWays({"motion blur", TMotionBlurFilter{9.0, 0.4},
                   [](const TFilterContext& c, TiledImage32& s) { return MotionBlur32(c, s, 9.0, 0.4) == 1; },
                   [](const TFilterContext& c, TiledImage8& s) { return MotionBlur8(c, s, 9.0, 0.4) == 1; },
                   EKept::kStore, EKept::kPixels, EThrow::kNever},
                  71);
}

// Both roads of the Gaussian blur (the sampled kernel up to radius 8, box
// passes beyond) and the unsharp mask built on it: a blur that found no
// work memory used to say it had blurred the layer it left as it was or
// blurred in part. A refused run may stop part way; the filter command's
// record puts the layer back.
TEST(GaussianAndUnsharp_Refusal, TheLayerIsChangedWholeOrLeftAsItWas)
{
    const TFourWays cases[] = {
        {"Gaussian kernel", TGaussianBlurFilter{3.5},
         [](const TFilterContext& c, TiledImage32& s) { return GaussianBlur32(c, s, 3.5); },
         [](const TFilterContext& c, TiledImage8& s) { return GaussianBlur8(c, s, 3.5); }, EKept::kNothing,
         EKept::kNothing, EThrow::kAsRefusal},
        {"Gaussian box passes", TGaussianBlurFilter{12.0},
         [](const TFilterContext& c, TiledImage32& s) { return GaussianBlur32(c, s, 12.0); },
         [](const TFilterContext& c, TiledImage8& s) { return GaussianBlur8(c, s, 12.0); }, EKept::kNothing,
         EKept::kNothing, EThrow::kAsRefusal},
        {"unsharp mask", TUnsharpMaskFilter{2.0, 150},
         [](const TFilterContext& c, TiledImage32& s) { return UnsharpMask32(c, s, 2.0, 150); },
         [](const TFilterContext& c, TiledImage8& s) { return UnsharpMask8(c, s, 2.0, 150); }, EKept::kNothing,
         EKept::kNothing, EThrow::kAsRefusal},
    };
    for (const TFourWays& c : cases)
        SweepFourWays(c, 81);
}

} // namespace blur_refusal_test
} // namespace vorn
