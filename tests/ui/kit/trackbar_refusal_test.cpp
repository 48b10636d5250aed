// A thumb image added to the value bar while memory runs out: each
// allocation of the add refused in turn. The bar either holds the new thumb
// whole, or holds exactly the thumbs it had; a thumb never turns into the
// 1 x 1 picture a refused copy leaves. This file gives the kit's test
// program its failing operator new.
#include "ui/kit/trackbar_model.h"

#include "support/failing_allocations.h"
#include "support/failing_new.h"

#include <gtest/gtest.h>

#include <vector>

namespace trackbar_refusal_test {

using vorn::test::CountAllocations;
using vorn::test::RefusalPoints;
using vorn::test::RunRefusingOnly;

// Every pixel different, so a shrunken or shifted copy shows.
vorn::CImage32 Pattern(int w, int h, vorn::TBpp32 seed)
{
    vorn::CImage32 image;
    EXPECT_TRUE(image.Resize(w, h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.SetPixel(x, y, 0xff000000u | (seed + static_cast<vorn::TBpp32>(y * w + x) * 0x010203u));
    return image;
}

// The thumbs match the sources, in order.
::testing::AssertionResult HoldsThumbs(const vorn::CTrackbarModel& model,
                                       const std::vector<const vorn::CImage32*>& sources)
{
    if (model.ThumbImageCount() != static_cast<int>(sources.size()))
        return ::testing::AssertionFailure() << model.ThumbImageCount() << " thumbs, not " << sources.size();
    for (int i = 0; i < model.ThumbImageCount(); ++i) {
        const vorn::CImage32* thumb = model.ThumbImage(i);
        if (!thumb->Equals(*sources[static_cast<std::size_t>(i)]))
            return ::testing::AssertionFailure() << "thumb " << i << " is " << thumb->width << " x " << thumb->height
                                                 << " and not its source";
    }
    return ::testing::AssertionSuccess();
}

TEST(Trackbar_Refusal, AThumbImageIsAddedWholeOrNotAtAll)
{
    const vorn::CImage32 first = Pattern(9, 7, 0x10u);
    const vorn::CImage32 second = Pattern(5, 11, 0x20u);
    const vorn::CImage32 third = Pattern(12, 6, 0x30u);
    const auto start = [&](vorn::CTrackbarModel& model) {
        model.SetRect(0, 0, 80, 16);
        model.SetRange(0, 100, 100);
        for (double v : {10.0, 50.0, 90.0})
            model.AddThumb(v);
        ASSERT_TRUE(model.AddThumbImage(first, 1));
        ASSERT_TRUE(model.AddThumbImage(second, 2));
    };
    int used = 0;
    {
        vorn::CTrackbarModel model;
        start(model);
        used = CountAllocations([&] { EXPECT_TRUE(model.AddThumbImage(third, 3)); });
        ASSERT_TRUE(HoldsThumbs(model, {&first, &second, &third}));
    }
    ASSERT_GT(used, 0);
    int kept = 0;
    for (int at : RefusalPoints(used, used)) {
        SCOPED_TRACE(at);
        vorn::CTrackbarModel model;
        start(model);
        ASSERT_TRUE(HoldsThumbs(model, {&first, &second}));
        bool added = false;
        const auto run = RunRefusingOnly(at, [&] { added = model.AddThumbImage(third, 3); });
        if (run.refused == 0) {
            EXPECT_TRUE(added);
            EXPECT_TRUE(HoldsThumbs(model, {&first, &second, &third}));
        } else {
            ++kept;
            EXPECT_FALSE(added) << "a refused add says so";
            EXPECT_TRUE(HoldsThumbs(model, {&first, &second})) << "a refused add leaves the thumbs as they were";
        }
        // Draws every thumb at its own height: a thumb without one would be
        // read past the end of the heights.
        model.Draw();
    }
    EXPECT_GT(kept, 0);
}

TEST(Trackbar_Refusal, ABarWhoseGroundFoundNoMemoryStillDrawsOnWhite)
{
    const auto place = [](vorn::CTrackbarModel& model) {
        model.SetRect(0, 0, 90, 12);
        model.SetRange(0, 100, 100);
        model.AddThumb(30);
        model.AddThumb(70);
    };
    vorn::CTrackbarModel sound;
    place(sound);
    sound.Draw();
    vorn::CTrackbarModel refused;
    // The ground is the one checked allocation of a new size.
    const auto run = RunRefusingOnly(0, [&] { place(refused); }, vorn::test::EAllocations::kChecked);
    ASSERT_EQ(run.refused, 1);
    ASSERT_EQ(refused.width, 90);
    refused.Draw();
    int differing = 0;
    for (int y = 0; y < sound.height; ++y)
        for (int x = 0; x < sound.width; ++x)
            differing += refused.GetPixel(x, y) != sound.GetPixel(x, y);
    EXPECT_EQ(differing, 0);
}

} // namespace trackbar_refusal_test
