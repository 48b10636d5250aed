// A dither assigned with its allocations refused at each point in turn (the
// test program's failing operator new is in layer_tile_watch_test.cpp):
// either it takes the other dither whole, or the assignment ends in a
// bad_alloc and the dither is still the one it was. One holding the other's
// mode beside its own old screen, or a screen without cells, would dither
// every later halftone with dots that were never asked for.
#include "engine/document/dab_dither.h"

#include "support/failing_allocations.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace vorn::test {
namespace dab_dither_refusal_test {

// Everything a dither answers with: its fields and what its screen and
// its own mode give over a block of pixels at a few levels.
std::vector<int> Answers(const TDabDither& d)
{
    std::vector<int> all = {d.mode, d.matrixSize, d.screenLines, d.screenResolution, d.screen.cellWidth,
                            d.screen.cellHeight, d.screen.screenType};
    all.insert(all.end(), d.matrix.begin(), d.matrix.end());
    for (const int level : {40, 128, 200})
        for (int y = 0; y < 28; ++y)
            for (int x = 0; x < 28; ++x) {
                all.push_back(d.screen.GetDot(x, y, static_cast<std::uint8_t>(level)) & 1);
                all.push_back(d.Test(x, y, static_cast<std::uint8_t>(level)) ? 1 : 0);
            }
    return all;
}

TEST(DabDitherRefusal, AnAssignmentIsWholeOrLeavesTheDitherAsItWas)
{
    // The target orders by the Bayer matrix over the default screen; the
    // source is a halftone of another ruling.
    TDabDither before;
    before.SetMode(2);
    TDabDither source;
    source.SetScreen(30, 600);
    source.SetMode(0);
    const std::vector<int> old = Answers(before);
    const std::vector<int> wanted = Answers(source);
    ASSERT_NE(old, wanted);

    TDabDither counted(before);
    const int used = CountAllocations([&] { counted = source; });
    int wrong = 0;
    for (const TRefusalSweep& sweep : kRefusalSweeps)
        for (const int allowed : RefusalPoints(used, 40)) {
            TDabDither target(before);
            const TRefusedRun run =
                RunRefusing(allowed, sweep.refusals, EAllocations::kAny, [&] { target = source; });
            if (Answers(target) != (run.threw ? old : wanted)) {
                ++wrong;
                ADD_FAILURE() << sweep.what << " " << allowed << " of " << used
                              << (run.threw ? ": a refused assignment changed the dither"
                                            : ": an assignment said nothing and came out short");
            }
        }
    EXPECT_EQ(wrong, 0);
}

} // namespace dab_dither_refusal_test
} // namespace vorn::test
