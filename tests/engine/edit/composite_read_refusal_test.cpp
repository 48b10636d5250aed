// The reads of the composite behind the fill tools, the magic wand and the
// colour picks, made with each of their checked allocations refused in
// turn: a row, a buffer or a tile of the composite that cannot be had must
// end the read as memory running out, never read as transparent pixels.
// (The program's failing operator new comes from
// whole_write_sweep_test.cpp.)
#include "edit_fixture.h"

#include "engine/document/compositor.h"
#include "engine/edit/flood_fill.h"
#include "engine/image/image32.h"
#include "engine/image/tiled_image.h"
#include "support/failing_allocations.h"
#include "support/multithreading_switch.h"

#include "tests/support/layer_pixels.h"
#include <algorithm>
#include <ostream>
#include <vector>

namespace vorn::test {
namespace composite_read_refusal_test {

class CompositeReadRefusal : public EditFixture {
public:
    void SetUp() override
    {
        EditFixture::SetUp();
        // Folder 5 composited in its own buffers, the 8-bit layer clipped
        // to the 32-bit one in the base's clip buffers.
        doc->GetLayer(5)->mode = kBlendNormal;
        doc->GetLayer(1)->clipping = 1;
    }

    bool NoCompositeRowsKept() const
    {
        return std::all_of(doc->compositeRows.begin(), doc->compositeRows.end(),
                           [](const TBpp32* row) { return row == nullptr; });
    }
};

TEST_F(CompositeReadRefusal, FillOfTheCompositeFindsItsRegionOrRunsOutOfMemory)
{
    // Rows are composited on the calling thread, where allocations are
    // refused.
    const TMultithreading serial(false);
    // Seeded on transparency, where a row read as empty would widen the
    // region; and on the 32-bit layer's colour with the selection shown.
    SelectRect(40, 30, 120, 90);
    for (const bool markSelection : {false, true}) {
        SCOPED_TRACE(markSelection ? "selection shown" : "composite alone");
        const int x = markSelection ? 100 : 250;
        const int y = markSelection ? 60 : 180;
        // The region is sized before any refusal: only the fill's own
        // allocations are refused.
        const auto fill = [&](TiledImage8& region) {
            const bool found = FloodFillComposite(*doc, region, x, y, 255, 8, markSelection, nullptr, nullptr);
            doc->ReleaseCompositeTiles();
            EXPECT_TRUE(found);
        };
        TiledImage8 whole;
        ASSERT_TRUE(whole.Resize(kDocW, kDocH));
        const int used = CountAllocations([&] { fill(whole); }, EAllocations::kChecked);
        ASSERT_GT(used, 0);
        const std::vector<std::uint8_t> wholePixels = test::StorePixels(whole);

        int failures = 0;
        for (int at = 0; at < used; ++at) {
            TiledImage8 region;
            ASSERT_TRUE(region.Resize(kDocW, kDocH));
            const TRefusedRun run = RunRefusingOnly(at, [&] { fill(region); }, EAllocations::kChecked);
            EXPECT_TRUE(NoCompositeRowsKept()) << "allocation " << at;
            if (run.threw) {
                ++failures;
                continue;
            }
            EXPECT_TRUE(test::StorePixels(region) == wholePixels)
                << "allocation " << at << " of " << used << " refused, the fill found another region";
        }
        EXPECT_GT(failures, 0);
    }
}

TEST_F(CompositeReadRefusal, PickGivesThePictureColourOrRunsOutOfMemory)
{
    const TMultithreading serial(false);
    TCompositeOptions options;
    options.background = doc->checkerBG ? 0u : doc->bgColor;
    options.ignoreHalftone = true;
    CImage32 picture(kDocW, kDocH);
    (void)doc->compositor->CompositeAll(picture, options, nullptr);
    // The folder's and the clip buffers sized to a tile, so that the pick
    // sizes them anew.
    const auto otherComposite = [&] {
        CImage32 tile(kTileSize, kTileSize);
        doc->compositor->CompositeTile(tile, options, 0, 0);
    };
    // Over the folder's half-red layer, the clipped 8-bit layer and bare
    // ground.
    const int points[][2] = {{60, 50}, {120, 80}, {250, 180}};
    for (const auto& p : points) {
        SCOPED_TRACE(::testing::Message() << p[0] << "," << p[1]);
        otherComposite();
        TBpp32 whole = 0;
        const int used =
            CountAllocations([&] { whole = doc->PickCompositeColorRaw(p[0], p[1]); }, EAllocations::kChecked);
        EXPECT_EQ(whole, picture.GetPixel(p[0], p[1]));
        ASSERT_GT(used, 0);
        for (int at = 0; at < used; ++at) {
            otherComposite();
            TBpp32 picked = 0;
            const TRefusedRun run =
                RunRefusingOnly(at, [&] { picked = doc->PickCompositeColorRaw(p[0], p[1]); }, EAllocations::kChecked);
            // Every buffer a pick sizes is one its colour needs.
            EXPECT_TRUE(run.threw) << "allocation " << at << " of " << used << " refused, picked " << picked;
        }
    }
}

} // namespace composite_read_refusal_test
} // namespace vorn::test
