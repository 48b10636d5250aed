// The commands that read the whole composite into an image of their own
// (the flattened page, the selection by colour, the boundary the leak
// check fills within), run once with each of their checked allocations
// refused in turn: a composite that went short of a buffer must end the
// command as failed, never as a picture with the part left out. (The
// program's failing operator new comes from whole_write_sweep_test.cpp.)
#include "edit_fixture.h"

#include "engine/brush/tool_settings.h"
#include "engine/document/compositor.h"
#include "engine/document/flatten.h"
#include "engine/edit/leak_check.h"
#include "engine/edit/selection_commands.h"
#include "engine/image/image32.h"
#include "engine/image/tiled_image.h"
#include "support/failing_allocations.h"
#include "support/multithreading_switch.h"

#include "tests/support/layer_pixels.h"
#include <algorithm>
#include <cstdint>
#include <ostream>
#include <vector>

namespace vorn::test {
namespace composite_short_refusal_test {

// What a flatten gave: whether it said it worked, and its pixels.
struct TFlattened {
    bool reported = false;
    int width = 0;
    int height = 0;
    std::vector<TBpp32> pixels;
};

struct TFlattenCase {
    const char* name;
    bool selected;
    // The page wider than the canvas, with the crop marks around it.
    bool marks = false;
};

void PrintTo(const TFlattenCase& c, std::ostream* os)
{
    *os << c.name;
}

class CompositeShortRefusal : public EditFixture {
public:
    void SetUp() override
    {
        EditFixture::SetUp();
        // Folder 5 composited in its own buffers, and the 8-bit layer
        // clipped to the 32-bit one below it in the base's clip buffers.
        doc->GetLayer(5)->mode = kBlendNormal;
        doc->GetLayer(1)->clipping = 1;
    }
};

class FlattenShortRefusal : public CompositeShortRefusal, public ::testing::WithParamInterface<TFlattenCase> {
public:
    TFlattened Flatten()
    {
        // The folder's and the clip buffers sized to a tile first, so that
        // every flatten sizes them anew.
        CImage32 tile(kTileSize, kTileSize);
        doc->compositor->CompositeTile(tile, TCompositeOptions{}, 0, 0);
        TFlattenOptions options;
        options.cropType = GetParam().selected ? kCropSelection : GetParam().marks ? kCropMarks : kCropCanvas;
        doc->comicGuide.visible = GetParam().marks;
        options.composite.background = 0xffffffffu;
        TiledImage32 flat;
        TFlattened out;
        out.reported = FlattenDocument(flat, *doc, options);
        out.width = flat.width;
        out.height = flat.height;
        for (int y = 0; y < flat.height; ++y)
            for (int x = 0; x < flat.width; ++x)
                out.pixels.push_back(flat.GetPixel(x, y));
        // A flatten that failed leaves no page the caller could mistake
        // for one.
        if (!out.reported) {
            EXPECT_TRUE(flat.width <= 0 || flat.height <= 0 || flat.MissedTiles() != 0);
        }
        return out;
    }
};

TEST_P(FlattenShortRefusal, FlattenSaysItFailedOrGivesTheWholePage)
{
    // The composite's buffers are taken on the calling thread, where
    // allocations are refused.
    const TMultithreading serial(false);
    if (GetParam().selected)
        SelectRect(40, 30, 120, 90);
    TFlattened whole;
    const int used = CountAllocations([&] { whole = Flatten(); }, EAllocations::kChecked);
    ASSERT_TRUE(whole.reported);
    ASSERT_GT(whole.width, 0);
    ASSERT_GT(used, 0);

    int failures = 0;
    for (int at = 0; at < used; ++at) {
        TFlattened refused;
        const TRefusedRun run = RunRefusingOnly(at, [&] { refused = Flatten(); }, EAllocations::kChecked);
        if (run.threw || !refused.reported) {
            ++failures;
            continue;
        }
        EXPECT_TRUE(refused.width == whole.width && refused.height == whole.height
                    && refused.pixels == whole.pixels)
            << GetParam().name << ": allocation " << at << " of " << used
            << " refused, success reported with a page unlike the whole one";
    }
    EXPECT_GT(failures, 0) << GetParam().name << ": no refusal reached a buffer the flatten needs";
}

TEST_F(CompositeShortRefusal, SelectRangeSelectsFromTheWholePictureOrChangesNothing)
{
    const TMultithreading serial(false);
    CToolSettings settings;
    // The 32-bit layer's colour where nothing covers it.
    settings.SetForeColor(0xff336699u);
    context.toolSettings = &settings;
    TiledImage8& mask = doc->CurrentSelectionMask()->mask;
    const auto select = [&] {
        SelectRect(40, 30, 120, 90);
        CImage32 tile(kTileSize, kTileSize);
        doc->compositor->CompositeTile(tile, TCompositeOptions{}, 0, 0);
        SelectRange(context);
    };
    SelectRect(40, 30, 120, 90);
    const std::vector<std::uint8_t> before = test::StorePixels(mask);
    const int used = CountAllocations(select, EAllocations::kChecked);
    const std::vector<std::uint8_t> whole = test::StorePixels(mask);
    ASSERT_GT(std::count(whole.begin(), whole.end(), 255), 1000);
    ASSERT_GT(used, 0);

    int failures = 0;
    for (int at = 0; at < used; ++at) {
        const TRefusedRun run = RunRefusingOnly(at, select, EAllocations::kChecked);
        const std::vector<std::uint8_t> after = test::StorePixels(mask);
        if (run.threw) {
            ++failures;
            EXPECT_TRUE(after == before) << "allocation " << at << " refused, the failed command changed the mask";
            continue;
        }
        EXPECT_TRUE(after == whole) << "allocation " << at << " of " << used
                                    << " refused, the selection was made from a picture with holes";
    }
    EXPECT_GT(failures, 0);
}

struct TBoundaryCase {
    const char* name;
    // Only the bands meeting this rectangle, when it is not empty; only the
    // tiles next to the near mask's content, when there is one.
    TRect bands;
    bool near = false;
};

void PrintTo(const TBoundaryCase& c, std::ostream* os)
{
    *os << c.name;
}

class LeakBoundaryShortRefusal : public CompositeShortRefusal,
                                 public ::testing::WithParamInterface<TBoundaryCase> {};

TEST_P(LeakBoundaryShortRefusal, LeakBoundaryIsWholeOrRunsOutOfMemory)
{
    const TMultithreading serial(false);
    const TBoundaryCase& c = GetParam();
    TiledImage8 near;
    ASSERT_TRUE(near.Resize(kDocW, kDocH));
    near.FillRect(60, 50, 10, 10, 255);
    const auto build = [&](TiledImage8& boundary) {
        CImage32 tile(kTileSize, kTileSize);
        doc->compositor->CompositeTile(tile, TCompositeOptions{}, 0, 0);
        BuildCompositeBoundary(*doc, boundary, 60, 50, 1, c.bands.IsNull() ? nullptr : &c.bands,
                               c.near ? &near : nullptr);
    };
    TiledImage8 whole;
    const int used = CountAllocations([&] { build(whole); }, EAllocations::kChecked);
    const std::vector<std::uint8_t> wholePixels = test::StorePixels(whole);
    ASSERT_GT(std::count(wholePixels.begin(), wholePixels.end(), 255), 1000);
    ASSERT_GT(used, 0);

    int failures = 0;
    for (int at = 0; at < used; ++at) {
        TiledImage8 boundary;
        const TRefusedRun run = RunRefusingOnly(at, [&] { build(boundary); }, EAllocations::kChecked);
        if (run.threw) {
            ++failures;
            continue;
        }
        EXPECT_TRUE(test::StorePixels(boundary) == wholePixels)
            << "allocation " << at << " of " << used << " refused, the boundary has holes";
    }
    EXPECT_GT(failures, 0);
}

INSTANTIATE_TEST_SUITE_P(Crops, FlattenShortRefusal,
                         ::testing::Values(TFlattenCase{"Canvas", false}, TFlattenCase{"Selection", true},
                                           TFlattenCase{"Marks", false, true}),
                         [](const ::testing::TestParamInfo<TFlattenCase>& info) { return info.param.name; });
INSTANTIATE_TEST_SUITE_P(Areas, LeakBoundaryShortRefusal,
                         ::testing::Values(TBoundaryCase{"Whole", TRect()},
                                           TBoundaryCase{"Bands", TRect(40, 140, 100, 30)},
                                           TBoundaryCase{"Near", TRect(), true}),
                         [](const ::testing::TestParamInfo<TBoundaryCase>& info) { return info.param.name; });

} // namespace composite_short_refusal_test
} // namespace vorn::test
