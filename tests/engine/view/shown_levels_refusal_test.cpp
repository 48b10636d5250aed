// The stores a view shows at every zoom (a layer's levels after a move that
// resizes them, its watercolour-edge result and its levels, a material
// item's levels, the onion skin's inks, the top images) made with
// each of their checked allocations refused in turn: once memory is back,
// what the view shows after mending must equal a run that had all its
// memory, never a hole or the pixels from before the change. (The
// program's failing operator new comes from stroke_whole_sweep_test.cpp.)
#include "engine/document/engine_settings.h"
#include "engine/document/material_item.h"
#include "engine/document/manga_document.h"
#include "engine/document/onion_skin.h"
#include "engine/document/top_image_list.h"
#include "engine/support/rect.h"
#include "engine/view/canvas_view.h"
#include "engine/view/display_compositor.h"
#include "tests/engine/document/document_fixture.h"
#include "tests/support/failing_allocations.h"
#include "tests/support/multithreading_switch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <vector>

namespace vorn::test {
namespace shown_levels_refusal_test {

// Wide enough that the reduced levels have several tiles.
constexpr int kDocW = 1024;
constexpr int kDocH = 512;
const TRect kChange(760, 300, 230, 180);

TBpp32 PatternAt(int x, int y, int seed)
{
    return 0xff000000u | static_cast<std::uint32_t>(x * 7 + y * 13 + seed) * 2654435761u >> 8;
}

// A pattern every pixel of which differs from its neighbours, with holes
// of transparency so an edge effect has edges to draw.
void Paint(CMangaLayer& layer, const TRect& r, int seed)
{
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x)
            layer.store32.SetPixel(x, y, (x / 9 + y / 7) % 3 == 0 ? 0u : PatternAt(x, y, seed));
}

struct TShownCase {
    const char* name;
    // Readies the document before the change.
    std::function<void(CMangaDocument&)> prepare;
    // The change whose allocations are refused; false when it says it
    // failed, which must leave what the view shows as before.
    std::function<bool(CMangaDocument&)> change;
};

void PrintTo(const TShownCase& c, std::ostream* os)
{
    *os << c.name;
}

// What the canvas shows at full size and at each reduced level: the
// levels mended first, as before every composition of the canvas, then the
// composition with its inks and the top images over it.
std::vector<CImage32> Shown(CMangaDocument& doc)
{
    (void)MendShownLevels(doc);
    CMangaView view;
    view.SetDocument(&doc);
    std::vector<CImage32> pictures;
    for (unsigned n = 0; n <= 3; ++n) {
        CImage32 picture(kDocW >> n, kDocH >> n);
        const double scale = 1.0 / (1 << n);
        view.compositor->Compose(picture, TRect(0, 0, 0, 0), n, scale, true, -1, 0);
        (void)view.compositor->Finish(picture, TRect(0, 0, 0, 0), n, scale);
        pictures.push_back(picture);
    }
    return pictures;
}

// The layer made of the kind, its store of that kind painted across the
// canvas and its levels built: a level left at its old size would lose the
// right of the content once a move grows the store.
void PaintKind(CMangaLayer& layer, std::uint32_t kind)
{
    layer.kind = kind;
    const TRect r(0, 0, kDocW, 200);
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x) {
            const TBpp32 v = (x / 9 + y / 7) % 3 == 0 ? 0u : PatternAt(x, y, 3);
            if (kind == kLayer32bpp)
                layer.store32.SetPixel(x, y, v);
            else if (kind == kLayer8bpp)
                layer.store8.SetPixel(x, y, static_cast<TBpp8>(v >> 8));
            else
                layer.store1.SetPixel(x, y, static_cast<TBpp1>((v >> 8) & 1));
        }
    layer.RebuildLevels();
}

CImage32 Pattern(int w, int h, int seed)
{
    CImage32 image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.SetPixel(x, y, PatternAt(x, y, seed));
    return image;
}

const std::vector<TShownCase>& Cases()
{
    static const std::vector<TShownCase> cases = {
        {"EdgeEffect",
         [](CMangaDocument& doc) {
             CMangaLayer& layer = *doc.GetLayer(0);
             layer.effect = 1;
             layer.wcEdgePx = 3;
             Paint(layer, TRect(0, 0, 300, 200), 1);
             layer.RebuildLevels();
             Paint(layer, kChange, 2);
         },
         [](CMangaDocument& doc) {
             doc.GetLayer(0)->UpdateLevelsInRect(kChange.x, kChange.y, kChange.width, kChange.height);
             return true;
         }},
        // Frames 0, 1 and 2 on the three layers, frame 1 current: the inks
        // of its neighbours drawn in their tints.
        {"OnionSkinInks",
         [](CMangaDocument& doc) {
             for (int i = 0; i < 3; ++i)
                 Paint(*doc.GetLayer(i), TRect(100 * i, 50, 500, 300), i);
             doc.SetActiveLayer(1);
             doc.onionSkin->enabled = true;
             doc.onionSkin->SetCurrentFrameFromLayer(1);
         },
         [](CMangaDocument& doc) {
             doc.onionSkin->UpdateNeighbourFrames(1);
             return true;
         }},
        // Moved up and left past the canvas, the store grows by a tile row
        // and column, and every level takes a new size.
        {"MovedLayer32", [](CMangaDocument& doc) { PaintKind(*doc.GetLayer(0), kLayer32bpp); },
         [](CMangaDocument& doc) { return doc.GetLayer(0)->ApplyOffset(-40, -30); }},
        {"MovedLayer8", [](CMangaDocument& doc) { PaintKind(*doc.GetLayer(0), kLayer8bpp); },
         [](CMangaDocument& doc) { return doc.GetLayer(0)->ApplyOffset(-40, -30); }},
        {"MovedLayer1", [](CMangaDocument& doc) { PaintKind(*doc.GetLayer(0), kLayer1bpp); },
         [](CMangaDocument& doc) { return doc.GetLayer(0)->ApplyOffset(-40, -30); }},
        {"MaterialItem", [](CMangaDocument&) {},
         [](CMangaDocument& doc) {
             static const CImage32 picture = Pattern(500, 300, 7);
             // Scaled, the picture is drawn from its levels.
             TMaterialState placed;
             placed.x = 600;
             placed.y = 250;
             placed.mulx = 0.5;
             placed.muly = 0.5;
             return doc.GetLayer(0)->materials.AddBitmap(picture, placed, true);
         }},
        {"TopImage", [](CMangaDocument&) {},
         [](CMangaDocument& doc) {
             // Made on the first, unrefused run: only the adding is refused.
             static const CImage32 picture = Pattern(400, 300, 5);
             TTopImage* entry = doc.topImages->AddImage(picture);
             if (entry)
                 entry->SetPosition(560, 150);
             return entry != nullptr;
         }},
    };
    return cases;
}

class ShownLevelsRefusal : public ::testing::TestWithParam<TShownCase> {
protected:
    // A fresh document readied for the case, then the change made by run;
    // whether the change said it worked.
    template <class TRun>
    bool Changed(TRun&& run)
    {
        doc = std::make_unique<CMangaDocument>(nullptr, &settings);
        BuildLayers(*doc, {{kLayer32bpp, 1, -1}, {kLayer32bpp, 2, -1}, {kLayer32bpp, 3, -1}}, kDocW, kDocH);
        GetParam().prepare(*doc);
        bool worked = false;
        run([&] { worked = GetParam().change(*doc); });
        return worked;
    }

    CEngineSettings settings;
    std::unique_ptr<CMangaDocument> doc;
};

TEST_P(ShownLevelsRefusal, ViewShowsTheChangeOnceMemoryIsBack)
{
    // Everything is made on the calling thread, where allocations are
    // refused.
    const TMultithreading serial(false);
    (void)Changed([](auto&&) {});
    const std::vector<CImage32> before = Shown(*doc);
    int used = 0;
    ASSERT_TRUE(Changed([&](auto&& change) { used = CountAllocations(change, EAllocations::kChecked); }));
    ASSERT_GT(used, 0);
    const std::vector<CImage32> whole = Shown(*doc);

    int refused = 0;
    for (const TRefusalSweep& sweep : kRefusalSweeps)
        for (int at = 0; at < used; ++at) {
            const bool worked = Changed([&](auto&& change) {
                refused += RunRefusing(at, sweep.refusals, EAllocations::kChecked, change).refused;
            });
            const std::vector<CImage32> shown = Shown(*doc);
            const std::vector<CImage32>& expected = worked ? whole : before;
            for (std::size_t n = 0; n < whole.size(); ++n)
                EXPECT_TRUE(shown[n].Equals(expected[n]))
                    << GetParam().name << ": " << sweep.what << " at " << at << " of " << used
                    << ", the change said it " << (worked ? "worked" : "failed") << ", level " << n
                    << " shows other pixels";
        }
    EXPECT_GT(refused, 0);
}

INSTANTIATE_TEST_SUITE_P(Stores, ShownLevelsRefusal, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<TShownCase>& info) { return info.param.name; });

} // namespace shown_levels_refusal_test
} // namespace vorn::test
