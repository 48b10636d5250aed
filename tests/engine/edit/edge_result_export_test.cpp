// A layer's watercolour-edge result left incomplete by memory running out
// while it was updated, then read by what writes the picture out (the
// flattened page, the export's bands, the copy of the merged picture) once
// memory is back: each either gives the page a run with all its memory gives
// or says it failed, never a page with the result's holes in it. (The
// program's failing operator new comes from whole_write_sweep_test.cpp.)
#include "edit_fixture.h"

#include "engine/document/compositor.h"
#include "engine/document/flatten.h"
#include "engine/document/flatten_export.h"
#include "engine/image/image32.h"
#include "support/failing_allocations.h"
#include "support/multithreading_switch.h"

#include <functional>
#include <ostream>
#include <vector>

namespace vorn::test {
namespace edge_result_export_test {

const TRect kChange(150, 60, 130, 120);

// A pattern with holes of transparency, so that the effect has edges.
void Paint(CMangaLayer& layer, const TRect& r, int seed)
{
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x)
            layer.store32.SetPixel(x, y,
                                   (x / 9 + y / 7) % 3 == 0 ? 0u
                                                            : 0xff000000u | static_cast<TBpp32>(x * 7 + y * 13 + seed) * 2654435761u >> 8);
}

// What a reader of the page gave: whether it said it worked, and the page.
struct TPage {
    bool reported = false;
    std::vector<TBpp32> pixels;
};

struct TReadCase {
    const char* name;
    std::function<TPage(CMangaDocument&)> read;
};

void PrintTo(const TReadCase& c, std::ostream* os)
{
    *os << c.name;
}

TFlattenOptions PageOptions()
{
    TFlattenOptions options;
    options.cropType = kCropCanvas;
    options.composite.background = 0xffffffffu;
    return options;
}

TPage Flattened(CMangaDocument& doc)
{
    TiledImage32 flat;
    TPage page;
    page.reported = FlattenDocument(flat, doc, PageOptions());
    for (int y = 0; page.reported && y < flat.height; ++y)
        for (int x = 0; x < flat.width; ++x)
            page.pixels.push_back(flat.GetPixel(x, y));
    return page;
}

std::vector<TBpp32>* g_rows = nullptr;

int KeepBand(CImage32& band, int)
{
    for (int y = 0; y < band.height; ++y)
        for (int x = 0; x < band.width; ++x)
            g_rows->push_back(band.GetPixel(x, y));
    return 0;
}

TPage Exported(CMangaDocument& doc)
{
    TFlattenOptions options = PageOptions();
    TPage page;
    if (!options.ComputeCropRect(doc))
        return page;
    g_rows = &page.pixels;
    page.reported = FlattenBands32(doc, options, KeepBand, 0) == 0;
    g_rows = nullptr;
    if (!page.reported)
        page.pixels.clear();
    return page;
}

const std::vector<TReadCase>& Cases()
{
    static const std::vector<TReadCase> cases = {
        {"Flatten", Flattened},
        {"Export", Exported},
    };
    return cases;
}

class EdgeResultExport : public EditFixture, public ::testing::WithParamInterface<TReadCase> {
public:
    // The 32-bit layer under the watercolour edge, drawn whole, then
    // changed in kChange and updated there by run(update).
    template <class TRun>
    void ChangeEdgeLayer(TRun&& run)
    {
        SetUp();
        CMangaLayer& layer = *doc->GetLayer(0);
        layer.effect = 1;
        layer.wcEdgePx = 3;
        Paint(layer, TRect(0, 0, 120, kDocH), 1);
        layer.RebuildLevels();
        Paint(layer, kChange, 2);
        run([&] { layer.UpdateLevelsInRect(kChange.x, kChange.y, kChange.width, kChange.height); });
    }
};

TEST_P(EdgeResultExport, WritesTheWholePageOrFails)
{
    const TMultithreading serial(false);
    const TReadCase& c = GetParam();
    int used = 0;
    ChangeEdgeLayer([&](auto&& update) { used = CountAllocations(update, EAllocations::kChecked); });
    ASSERT_FALSE(doc->GetLayer(0)->edgeLevels.incomplete);
    const TPage whole = c.read(*doc);
    ASSERT_TRUE(whole.reported);
    ASSERT_EQ(whole.pixels.size(), static_cast<std::size_t>(kDocW) * kDocH);
    ASSERT_GT(used, 0);

    int incomplete = 0;
    for (int at = 0; at < used; ++at) {
        ChangeEdgeLayer([&](auto&& update) { (void)RunRefusingOnly(at, update, EAllocations::kChecked); });
        if (!doc->GetLayer(0)->edgeLevels.incomplete)
            continue;
        ++incomplete;
        const TPage page = c.read(*doc);
        EXPECT_TRUE(!page.reported || page.pixels == whole.pixels)
            << c.name << ": allocation " << at << " of " << used
            << " refused in the update, the page was written with the edge result's holes";
    }
    EXPECT_GT(incomplete, 0) << "no refusal left the edge result incomplete";
}

INSTANTIATE_TEST_SUITE_P(Readers, EdgeResultExport, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<TReadCase>& info) { return info.param.name; });

} // namespace edge_result_export_test
} // namespace vorn::test
