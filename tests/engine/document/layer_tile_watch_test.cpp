// A layer written while the tile its write needs is refused: whichever of
// the layer's stores the write meets, a watch over the layer and the
// document's count of missed tiles both see it, so a command or a reader
// that watches them learns that its write left a hole. This program's
// failing operator new comes from this file.
#include "engine/document/layer_tile_watch.h"
#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "tests/engine/document/document_fixture.h"
#include "tests/support/failing_allocations.h"
#include "tests/support/failing_new.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

namespace vorn::test {
namespace layer_tile_watch_test {

struct TStoreCase {
    const char* name;
    std::uint32_t kind;
    // Sizes the layer's store of that depth.
    std::function<bool(CMangaLayer&)> size;
    // A pixel written where the store has no tile yet.
    std::function<void(CMangaLayer&)> write;
};

void PrintTo(const TStoreCase& c, std::ostream* os)
{
    *os << c.name;
}

template <class TStore>
TStoreCase Case(const char* name, std::uint32_t kind, TStore CMangaLayer::*store, typename TStore::Pixel value)
{
    return {name, kind, [store](CMangaLayer& layer) { return (layer.*store).Resize(300, 200); },
            [store, value](CMangaLayer& layer) { (layer.*store).SetPixel(170, 150, value); }};
}

class LayerTileWatch : public ::testing::TestWithParam<TStoreCase> {};

TEST_P(LayerTileWatch, ATileRefusedInAnyStoreOfTheLayerIsSeenOnce)
{
    CMangaDocument doc(nullptr, nullptr);
    BuildLayers(doc, {{GetParam().kind, 1, -1}}, 300, 200);
    CMangaLayer& layer = *doc.GetLayer(0);
    ASSERT_TRUE(GetParam().size(layer));
    const std::uint64_t documentMissed = MissedDocumentTiles(doc);

    const CLayerTileWatch refused(layer);
    const TRefusedRun run = RunRefusingOnly(0, [&] { GetParam().write(layer); }, EAllocations::kChecked);
    ASSERT_EQ(run.refused, 1) << "the write needed a tile";
    EXPECT_FALSE(refused.Whole());
    EXPECT_EQ(MissedDocumentTiles(doc), documentMissed + 1);

    const CLayerTileWatch again(layer);
    GetParam().write(layer);
    EXPECT_TRUE(again.Whole()) << "memory is back";
}

INSTANTIATE_TEST_SUITE_P(
    Stores, LayerTileWatch,
    ::testing::Values(Case("Colour16PerChannel", kLayer64bpp, &CMangaLayer::store64, TBpp64{0xffff123456789abcu}),
                      Case("Colour", kLayer32bpp, &CMangaLayer::store32, TBpp32{0xff336699u}),
                      Case("Grey", kLayer8bpp, &CMangaLayer::store8, TBpp8{180}),
                      Case("Ink", kLayer1bpp, &CMangaLayer::store1, TBpp1{1})),
    [](const ::testing::TestParamInfo<TStoreCase>& info) { return std::string(info.param.name); });

} // namespace layer_tile_watch_test
} // namespace vorn::test
