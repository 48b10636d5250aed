// Every pattern tile with each picture block of its drawing refused in turn:
// the tile is either refused or the one drawn with memory enough, never one
// drawn through a part that came out 1 x 1. This file gives the filters'
// test program its failing operator new.
#include "engine/filter/pattern_tiles.h"
#include "engine/image/tiled_image.h"

#include "support/failing_allocations.h"
#include "support/failing_new.h"
#include "support/same_store.h"

#include <gtest/gtest.h>

namespace vorn {
namespace pattern_tile_refusal_test {

constexpr TBpp32 kFore = 0xff1a2b5cu;
constexpr TBpp32 kBack = 0xfff4ecd8u;

TEST(PatternTiles_Refusal, ATileIsWholeOrRefused)
{
    for (int pattern = 0; pattern < kWagaraCount; ++pattern) {
        for (std::uint8_t antiAlias : {std::uint8_t{0}, std::uint8_t{1}}) {
            SCOPED_TRACE(testing::Message() << WagaraName(pattern) << " anti-alias " << int(antiAlias));
            const auto render = [&](TiledImage32& out) {
                return RenderPatternTile(out, pattern, 24, antiAlias, kFore, kBack, 30);
            };
            TiledImage32 sound;
            ASSERT_TRUE(render(sound));
            const int used = test::CountAllocations(
                [&] {
                    TiledImage32 out;
                    (void)render(out);
                },
                test::EAllocations::kChecked);
            for (int at = 0; at < used; ++at) {
                TiledImage32 out;
                bool ok = false;
                const auto run = test::RunRefusingOnly(at, [&] { ok = render(out); }, test::EAllocations::kChecked);
                ASSERT_EQ(run.refused, 1) << at;
                if (ok) {
                    EXPECT_EQ(test::StoreDifferences(out, sound), 0) << "refused at " << at;
                }
            }
        }
    }
}

} // namespace pattern_tile_refusal_test
} // namespace vorn
