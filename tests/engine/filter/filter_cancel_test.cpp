// Filters whose one run can take seconds on a large layer stop partway when
// their progress is answered 0 (the user's Cancel, or a filter program out of
// time): the first report so answered is their last, and the run says it did
// not finish. Those that work on a copy leave the store as it was.
#include "engine/filter/bilateral_filter.h"
#include "engine/filter/fast_gaussian_blur.h"
#include "engine/filter/mosaic.h"
#include "engine/filter/perlin_filter.h"
#include "filter_fixture.h"
#include "support/fake_progress_clock.h"

#include <gtest/gtest.h>

#include <functional>

namespace vorn {
namespace filter_cancel_test {

int g_reports = 0;

// Asks to stop at once; moves the throttle's clock on, so that any later
// report of a filter that went on would be passed on and counted.
int StopAtFirst(TNumberVariant)
{
    ++g_reports;
    test::TFakeProgressClock::PassWindow();
    return 0;
}

TPerlinParams SomePerlin()
{
    TPerlinParams p;
    p.scaleX = 23.0;
    p.scaleY = 17.0;
    p.octaves = 4;
    p.persistence = 0.6;
    p.writeMode = kPerlinNormal;
    return p;
}

TEST(FilterCancel, TheFirstReportAnsweredZeroStopsTheRun)
{
    using TRun = std::function<bool(const TFilterContext&, TiledImage32&)>;
    const struct {
        const char* name;
        TRun run;
        bool keepsStore;
    } cases[] = {
        {"bilateral, planes",
         [](const TFilterContext& c, TiledImage32& s) {
             return BilateralFilter32(c, s, TBilateralParams(4, 8, 16, BilateralYCrCbPlanes));
         },
         true},
        {"bilateral, grid",
         [](const TFilterContext& c, TiledImage32& s) {
             return BilateralFilter32(c, s, TBilateralParams(4, 8, 16, BilateralLuminanceKey));
         },
         true},
        {"fast Gaussian blur", [](const TFilterContext& c, TiledImage32& s) { return FastGaussianBlurTiled32(c, s, 6.0); },
         true},
        {"mosaic", [](const TFilterContext& c, TiledImage32& s) { return MosaicInPlace32(c, s, 2, 2, true); }, false},
        {"Perlin noise", [](const TFilterContext& c, TiledImage32& s) { return PerlinNoise32(c, s, SomePerlin()); },
         false},
    };
    test::TThreadModes::Each([&](bool) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            TiledImage32 store;
            test::MakeLayer32(store, 7, 600, 600);
            const std::vector<TBpp32> before = test::Pixels(store);
            TFilterContext context;
            context.work = TRect(0, 0, store.width, store.height);
            context.progress = StopAtFirst;
            const test::TFakeProgressClock clock;
            g_reports = 0;
            EXPECT_FALSE(c.run(context, store));
            EXPECT_EQ(g_reports, 1);
            if (c.keepsStore) {
                EXPECT_EQ(test::Pixels(store), before);
            }
        }
    });
}

// Answered 1, the same runs go to their end.
TEST(FilterCancel, ReportsAnsweredOneLetTheRunFinish)
{
    TiledImage32 store;
    test::MakeLayer32(store, 9, 600, 600);
    TFilterContext context;
    context.work = TRect(0, 0, store.width, store.height);
    context.progress = [](TNumberVariant) {
        ++g_reports;
        test::TFakeProgressClock::PassWindow();
        return 1;
    };
    const test::TFakeProgressClock clock;
    g_reports = 0;
    EXPECT_TRUE(BilateralFilter32(context, store, TBilateralParams(4, 8, 3, BilateralRgbPlanes)));
    EXPECT_TRUE(FastGaussianBlurTiled32(context, store, 6.0));
    EXPECT_TRUE(MosaicInPlace32(context, store, 3, 3, true));
    EXPECT_TRUE(PerlinNoise32(context, store, SomePerlin()));
    EXPECT_GT(g_reports, 200);
}

} // namespace filter_cancel_test
} // namespace vorn
