// A tip image put into a slot of the tip set while memory runs out: the
// slot gets the whole tip (its image, every half-size level and the ink
// masks), or the call fails and the slot keeps the tip it had. A tip short
// of its image or a level would paint every later dab of the brush wrong
// with nothing said. This program's failing operator new comes from this
// file.
#include "engine/brush/brush_tip.h"
#include "engine/brush/tip_set.h"
#include "tests/support/failing_allocations.h"
#include "tests/support/failing_new.h"
#include "tests/support/same_store.h"

#include <gtest/gtest.h>

namespace vorn::test {
namespace brush_tip_refusal_test {

// Varied pixels, some of them see-through, so that each level and mask has
// its own content.
CImage32 Source()
{
    CImage32 image;
    EXPECT_TRUE(image.Resize(37, 23));
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            image.SetPixel(x, y, (static_cast<TBpp32>(128 + (x * 5 + y * 3) % 128) << 24)
                                     | static_cast<TBpp32>(x * 7 + y * 1000));
    return image;
}

bool SameTip(const TBrushTip& a, const TBrushTip& b)
{
    if (a.hasTransparency != b.hasTransparency)
        return false;
    for (int i = 0; i < TBrushTip::kLevelCount; ++i)
        if (!test::SamePixels(*a.levels[i], *b.levels[i]) || !test::SamePixels(*a.maskLevels[i], *b.maskLevels[i]))
            return false;
    return true;
}

TEST(BrushTip_Refusal, ASlotGetsTheWholeTipOrKeepsItsOwn)
{
    const CImage32 source = Source();
    TBrushTip whole;
    ASSERT_TRUE(whole.BuildLevels(source));
    ASSERT_EQ(whole.width, 37);
    ASSERT_EQ(whole.levels[3]->width, TBrushTip::LevelSide(37, 3));

    CImage32 former;
    ASSERT_TRUE(former.Resize(6, 4));
    former.Fill(0xff00ff00u);
    const auto set = [&](TBrushTipSet& tips) { tips.SetTip(source, 1); };
    const int used = CountAllocations([&] {
        TBrushTipSet tips;
        set(tips);
    });
    int wrong = 0;
    for (const TRefusalSweep& sweep : kRefusalSweeps)
        for (const int at : RefusalPoints(used, 80)) {
            TBrushTipSet tips;
            tips.SetTip(former, 1);
            const TBrushTip* kept = tips.TipAt(1, nullptr);
            const TRefusedRun run = RunRefusing(at, sweep.refusals, EAllocations::kAny, [&] { set(tips); });
            const TBrushTip* now = tips.TipAt(1, nullptr);
            const bool good = run.threw ? now == kept && now->width == 6 : SameTip(*now, whole);
            wrong += good ? 0 : 1;
            EXPECT_TRUE(good) << sweep.what << " " << at << (run.threw ? " (threw)" : "");
        }
    EXPECT_EQ(wrong, 0);
}

} // namespace brush_tip_refusal_test
} // namespace vorn::test
