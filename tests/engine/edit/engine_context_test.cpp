/*
 * Pins down the starting state of an engine context and how its few setters change it. A shared
 * helper checks the defaults, both on the process-wide instance and on a locally built context.
 * The tests that change state each build their own context, so the process-wide one is only read
 * here and its defaults hold whatever order these tests run in.
 */
#include "engine/edit/engine_context.h"

#include <gtest/gtest.h>

namespace vorn {
namespace engine_context_test {

// A failed ASSERT returns from this helper only, and the calling test carries on. The null checks
// come first because the later lines dereference all three records.
void ExpectDefaults(const CEngineContext& ctx)
{
    ASSERT_NE(ctx.snap, nullptr);
    ASSERT_NE(ctx.tools, nullptr);
    ASSERT_NE(ctx.settings, nullptr);
    EXPECT_EQ(ctx.editMode, 0);
    EXPECT_EQ(ctx.DefaultPointerButton(), 0);

    EXPECT_EQ(ctx.tools->ForeColor(), 0xff000000u);
    EXPECT_EQ(ctx.tools->BackColor(), 0xffffffffu);
    EXPECT_EQ(ctx.tools->CurrentBrush(), &ctx.tools->brushDefault);

    const CEngineSettings& s = *ctx.settings;
    EXPECT_EQ(s.defaultResolution, 600);
    EXPECT_TRUE(s.useMarginBuffer);
    EXPECT_TRUE(s.useTileCache);
    EXPECT_FALSE(s.editModeFlagB);
    EXPECT_TRUE(s.editModeFlagC);
    EXPECT_TRUE(s.showRulers);
    EXPECT_TRUE(s.showGrid);
    // The size must be right before the indexing below. Of 25 entries, index 12 is the middle one,
    // so 1.0 has twelve steps on either side.
    ASSERT_EQ(s.zoomSteps.size(), 25u);
    EXPECT_DOUBLE_EQ(s.zoomSteps.front(), 1.0 / 64);
    EXPECT_DOUBLE_EQ(s.zoomSteps[12], 1.0);
    EXPECT_DOUBLE_EQ(s.zoomSteps.back(), 64.0);

    EXPECT_EQ(ctx.snap->snapKind, 0);
    EXPECT_EQ(ctx.snap->centreX, 10);
    EXPECT_EQ(ctx.snap->chosen3D, -1);
}

TEST(EngineContext, OneProcessWideInstanceWithEveryDefault)
{
    CEngineContext* ctx = GetEngineContext();
    ASSERT_NE(ctx, nullptr);
    EXPECT_EQ(GetEngineContext(), ctx);
    EXPECT_EQ(GetEngineContextWrap(), ctx);
    ExpectDefaults(*ctx);
}

TEST(EngineContext, ContextsOwnSeparateRecords)
{
    CEngineContext a;
    CEngineContext b;
    ExpectDefaults(a);
    EXPECT_NE(a.snap.get(), b.snap.get());
    EXPECT_NE(a.tools.get(), b.tools.get());
    EXPECT_NE(a.settings.get(), b.settings.get());
    EXPECT_NE(a.settings.get(), GetEngineContext()->settings.get());
}

TEST(EngineContext, ZoomTableRefinesToSeventyThreeSteps)
{
    CEngineContext ctx;
    ctx.settings->RefineZoomSteps();
    const std::vector<double>& steps = ctx.settings->zoomSteps;
    ASSERT_EQ(steps.size(), 73u);
    EXPECT_DOUBLE_EQ(steps[0], 0.015625);
    // The first added step lies a fifth of the way to the old second entry: 0.015625 + 0.00515625
    // * 0.2 = 0.01665625.
    EXPECT_DOUBLE_EQ(steps[1], 0.015625 + (0.02078125 - 0.015625) * 0.2);
    EXPECT_DOUBLE_EQ(steps.back(), 64.0);
    // Building again replaces the refined table rather than appending to it, so the count drops
    // from 73 to 25.
    ctx.settings->BuildZoomSteps();
    EXPECT_EQ(ctx.settings->zoomSteps.size(), 25u);
}

// An unknown mode is still stored in editMode; only the flags ignore it. The -1 row shows this
// best: it follows mode 2 and must still find flagB set.
TEST(EngineContext, EditModeSetsBufferingFlagsOnlyForKnownModes)
{
    struct TCase {
        int mode;
        bool marginBuffer;
        bool tileCache;
        bool flagB;
        bool flagC;
    };
    // Each step starts from the flags the previous one left; unknown modes
    // keep them.
    const TCase cases[] = {
        {1, false, false, false, false}, {7, false, false, false, false}, {2, false, false, true, false},
        {-1, false, false, true, false}, {0, true, true, false, true},    {3, true, true, false, true},
        {2, false, false, true, false},  {1, false, false, false, false},
    };
    CEngineContext ctx;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.mode);
        ctx.SetEditMode(c.mode);
        EXPECT_EQ(ctx.editMode, c.mode);
        EXPECT_EQ(ctx.settings->useMarginBuffer, c.marginBuffer);
        EXPECT_EQ(ctx.settings->useTileCache, c.tileCache);
        EXPECT_EQ(ctx.settings->editModeFlagB, c.flagB);
        EXPECT_EQ(ctx.settings->editModeFlagC, c.flagC);
    }
}

TEST(EngineContext, StartupClearsOnlyRulersAndGrid)
{
    CEngineContext ctx;
    ctx.ClearStartupFlags();
    EXPECT_FALSE(ctx.settings->showRulers);
    EXPECT_FALSE(ctx.settings->showGrid);
    EXPECT_TRUE(ctx.settings->showPixelGrid);
    EXPECT_TRUE(ctx.settings->showGuides);
    EXPECT_TRUE(ctx.settings->useMarginBuffer);
}

// Higher bits are dropped, not clamped: 0x102 gives 2, 0x100 gives 0, and -1, with all bits set,
// gives 0xff.
TEST(EngineContext, DefaultPointerButtonKeepsTheLowByte)
{
    const struct {
        int in;
        std::uint8_t out;
    } cases[] = {{0x102, 2}, {4, 4}, {1, 1}, {0x100, 0}, {-1, 0xff}};
    CEngineContext ctx;
    for (const auto& c : cases) {
        ctx.SetDefaultPointerButton(c.in);
        // The input is printed in decimal on failure, so 0x102 appears as 258.
        EXPECT_EQ(ctx.DefaultPointerButton(), c.out) << c.in;
        EXPECT_EQ(ctx.defaultPointerButton, c.out);
    }
}

}  // namespace engine_context_test
} // namespace vorn
