// Stores derived from a layer's pixels or items (the reduced levels a
// zoomed-out view and the navigator read, the material overlay, the
// composite cache) made with each of their tile allocations refused in
// turn: once memory is back, what the view shows and what goes out must
// equal a run that had all its memory, never a hole or the pixels from
// before the change. (The program's failing operator new comes from
// stroke_whole_sweep_test.cpp: one source file of a program defines it.)
#include "engine/document/compositor.h"
#include "engine/document/engine_settings.h"
#include "engine/document/manga_document.h"
#include "engine/document/material_list.h"
#include "engine/support/rect.h"
#include "engine/view/canvas_view.h"
#include "engine/view/display_compositor.h"
#include "engine/view/document_render.h"
#include "tests/engine/document/document_fixture.h"
#include "tests/support/failing_allocations.h"
#include "tests/support/frame_and_picture.h"
#include "tests/support/multithreading_switch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <vector>

namespace vorn::test {
namespace derived_cache_refusal_test {

// Wide enough that levels 1 and 2 have several tiles, so a change far from
// the first content needs level tiles the layer has not made yet.
constexpr int kDocW = 1024;
constexpr int kDocH = 512;
// The change, away from the content the layer starts with.
const TRect kChange(760, 300, 230, 180);

struct TLevelCase {
    const char* name;
    std::uint32_t kind;
};

void PrintTo(const TLevelCase& c, std::ostream* os)
{
    *os << c.name;
}

// A pattern every pixel of which differs from its neighbours, so a stale or
// missing level tile cannot read like the fresh one.
void Paint(CMangaLayer& layer, const TRect& r, int seed)
{
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x) {
            const std::uint32_t v = static_cast<std::uint32_t>(x * 7 + y * 13 + seed) * 2654435761u;
            if (layer.kind == kLayer32bpp)
                layer.store32.SetPixel(x, y, 0xff000000u | v >> 8);
            else if (layer.kind == kLayer8bpp)
                layer.store8.SetPixel(x, y, static_cast<TBpp8>(1 + (v >> 24) % 250));
            else
                layer.store1.SetPixel(x, y, static_cast<TBpp1>((v >> 20) & 1));
        }
}

// What the navigator shows at full size and at each reduced scale.
std::vector<CImage32> Pictures(CMangaDocument& doc)
{
    std::vector<CImage32> pictures;
    CMangaView view;
    view.SetDocument(&doc);
    for (int n = 0; n <= 3; ++n) {
        CImage32 picture(kDocW >> n, kDocH >> n);
        RenderDocumentThroughView(view, picture, 1.0 / (1 << n), 0xffffffffu);
        pictures.push_back(picture);
    }
    return pictures;
}

void ExpectSamePictures(const std::vector<CImage32>& shown, const std::vector<CImage32>& whole, const char* name,
                        int at, int used)
{
    for (std::size_t n = 0; n < whole.size(); ++n)
        EXPECT_TRUE(shown[n].Equals(whole[n]))
            << name << ": tile allocation " << at << " of " << used << " refused, level " << n
            << " shows other pixels than the whole run";
}

class ReducedLevelRefusal : public ::testing::TestWithParam<TLevelCase> {
protected:
    // A fresh document with its levels built, the change painted into the
    // layer's store and its levels updated by update().
    template <class TUpdate>
    void Changed(TUpdate&& update)
    {
        doc = std::make_unique<CMangaDocument>(nullptr, &settings);
        BuildLayers(*doc, {{GetParam().kind, 1, -1}}, kDocW, kDocH);
        CMangaLayer& layer = *doc->GetLayer(0);
        Paint(layer, TRect(0, 0, 300, 200), 1);
        layer.RebuildLevels();
        Paint(layer, kChange, 2);
        update([&] { layer.UpdateLevelsInRect(kChange.x, kChange.y, kChange.width, kChange.height); });
    }

    CEngineSettings settings;
    std::unique_ptr<CMangaDocument> doc;
};

TEST_P(ReducedLevelRefusal, ViewShowsTheChangeOnceMemoryIsBack)
{
    // Level tiles are made on the calling thread, where allocations are
    // refused.
    const TMultithreading serial(false);
    int used = 0;
    Changed([&](auto&& update) { used = CountAllocations(update, EAllocations::kChecked); });
    ASSERT_GT(used, 0) << "the update must make level tiles for the refusals to mean anything";
    const std::vector<CImage32> whole = Pictures(*doc);

    int refused = 0;
    for (int at = 0; at < used; ++at) {
        Changed([&](auto&& update) { refused += RunRefusingOnly(at, update, EAllocations::kChecked).refused; });
        ExpectSamePictures(Pictures(*doc), whole, GetParam().name, at, used);
    }
    EXPECT_GT(refused, 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ReducedLevelRefusal,
                         ::testing::Values(TLevelCase{"Colour32", kLayer32bpp}, TLevelCase{"Grey8", kLayer8bpp},
                                           TLevelCase{"Ink1", kLayer1bpp}),
                         [](const ::testing::TestParamInfo<TLevelCase>& info) { return info.param.name; });

// A tone scaled and turned (drawn from its own levels) and a panel frame
// over an empty layer, far from the overlay's first tiles.
class MaterialOverlayRefusal : public ::testing::Test {
protected:
    void SetUp() override
    {
        BuildLayers(doc, {{kLayer32bpp, 1, -1}}, kDocW, kDocH);
        CMangaMaterialList& list = Materials();
        list.ResizeOverlay(kDocW, kDocH);
        CImage32 tone(300, 200);
        for (int y = 0; y < tone.height; ++y)
            for (int x = 0; x < tone.width; ++x)
                tone.SetPixel(x, y, 0xff000000u | static_cast<std::uint32_t>(x * 7 + y * 13) * 2654435761u >> 8);
        TMaterialState placed;
        placed.x = 760;
        placed.y = 330;
        placed.mulx = 0.6;
        placed.muly = 0.45;
        placed.rot = 0.3;
        placed.x0 = 420;
        placed.y0 = 260;
        placed.x1 = 1000;
        placed.y1 = 500;
        placed.fw = 6;
        AddFrameAndPicture(list, tone, placed);
    }

    CMangaMaterialList& Materials() { return doc.GetLayer(0)->materials; }

    // The tone's levels made again and every item drawn, as when a tone is
    // placed.
    void Draw()
    {
        Materials().Get(1)->RebuildLevels();
        Materials().Render();
    }

    // The document as an export composites it.
    CImage32 Output()
    {
        CImage32 image(kDocW, kDocH);
        TCompositeOptions options;
        (void)doc.compositor->CompositeAll(image, options, nullptr);
        return image;
    }

    CEngineSettings settings;
    CMangaDocument doc{nullptr, &settings};
};

TEST_F(MaterialOverlayRefusal, ViewAndOutputShowTheItemsWholeOnceMemoryIsBack)
{
    const TMultithreading serial(false);
    const int used = CountAllocations([&] { Draw(); }, EAllocations::kChecked);
    ASSERT_GT(used, 0);
    const std::vector<CImage32> whole = Pictures(doc);
    const CImage32 output = Output();

    for (int at = 0; at < used; ++at) {
        (void)RunRefusingOnly(at, [&] { Draw(); }, EAllocations::kChecked);
        ExpectSamePictures(Pictures(doc), whole, "view", at, used);
        (void)RunRefusingOnly(at, [&] { Draw(); }, EAllocations::kChecked);
        // What a save or export asks before it draws the overlays.
        EXPECT_TRUE(MendMaterialOverlays(doc)) << "allocation " << at;
        EXPECT_TRUE(Output().Equals(output)) << "tile allocation " << at << " of " << used
                                             << " refused, the output differs from the whole run";
    }
}

TEST_F(MaterialOverlayRefusal, OutputRefusedWhileTheOverlayCannotBeWhole)
{
    const TMultithreading serial(false);
    bool mended = true;
    (void)RunRefusing(0, -1, EAllocations::kChecked, [&] {
        Draw();
        mended = MendMaterialOverlays(doc);
    });
    EXPECT_FALSE(mended);
    EXPECT_TRUE(MendMaterialOverlays(doc));
}

// Every stale tile of the composite cache refreshed, as the idle refresher
// does, with a bound in case a tile never gets whole.
void RefreshCompositeCache(CMangaDocument& doc)
{
    int percent = 0;
    for (std::size_t i = 0; i < 2 * doc.compositeValid.size() && !doc.RefreshNextCompositeCacheTile(&percent); ++i) {
    }
}

// The view shows the composite cache instead of walking the layers once
// every tile of it is valid.
std::vector<CImage32> CachedPictures(CMangaDocument& doc)
{
    CMangaView view;
    view.SetDocument(&doc);
    std::vector<CImage32> pictures;
    for (unsigned n = 0; n <= 2; ++n) {
        CImage32 picture(kDocW >> n, kDocH >> n);
        view.compositor->Compose(picture, TRect(0, 0, 0, 0), n, 1.0 / (1 << n), false, -1, 0);
        pictures.push_back(picture);
    }
    return pictures;
}

TEST(CompositeCacheRefusal, ViewShowsNoHoleOnceMemoryIsBack)
{
    const TMultithreading serial(false);
    CEngineSettings settings;
    const auto fresh = [&settings] {
        auto doc = std::make_unique<CMangaDocument>(nullptr, &settings);
        BuildLayers(*doc, {{kLayer32bpp, 1, -1}}, kDocW, kDocH);
        Paint(*doc->GetLayer(0), TRect(0, 0, kDocW, kDocH), 3);
        doc->GetLayer(0)->RebuildLevels();
        doc->compositeCacheEnabled = 1;
        return doc;
    };
    auto doc = fresh();
    const int used = CountAllocations([&] { RefreshCompositeCache(*doc); }, EAllocations::kChecked);
    ASSERT_TRUE(doc->IsCompositeComplete());
    const std::vector<CImage32> whole = CachedPictures(*doc);

    for (int at = 0; at < used; ++at) {
        doc = fresh();
        (void)RunRefusingOnly(at, [&] { RefreshCompositeCache(*doc); }, EAllocations::kChecked);
        RefreshCompositeCache(*doc);
        ASSERT_TRUE(doc->IsCompositeComplete());
        ExpectSamePictures(CachedPictures(*doc), whole, "composite cache", at, used);
    }
}

} // namespace derived_cache_refusal_test
} // namespace vorn::test
