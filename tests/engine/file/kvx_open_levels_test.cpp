// An open makes the first reduced level of its 32-bit layers while it
// decodes their tiles and the rest after the last layer. Whatever way the
// levels come about, every layer must leave the open with the reduced
// levels, thumbnail and histogram a rebuild from its pixels gives: painted,
// filled and empty tiles, a size that ends inside a tile, an edge effect, a
// painted paper layer over the whole page, and an offset off the tile grid,
// whose pixels the read moves after decoding them.
#include "engine/document/manga_document.h"
#include "engine/file/kvx_container.h"
#include "engine/file/native_save_options.h"
#include "kvx_fixture.h"
#include "pack_test_files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace vorn {
namespace kvx_open_levels_test {

using KvxOpenLevelsTest = PackFileTest;

// Every pixel of a level's tile grid, beyond its size too, then the
// thumbnail's pixels and the histograms: what a rebuild must reproduce.
std::vector<std::uint32_t> Finished(const CMangaLayer& layer)
{
    std::vector<std::uint32_t> out;
    for (const TiledImage32* level : layer.levels32.levels) {
        if (!level)
            continue;
        for (int y = 0; y < level->tilesDown * 128; ++y)
            for (int x = 0; x < level->tilesAcross * 128; ++x) {
                const CImage32* tile = level->FindTile(x / 128, y / 128);
                out.push_back(tile ? tile->Data()[(y % 128) * 128 + x % 128] : level->TileFill(x / 128, y / 128));
            }
    }
    for (int y = 0; y < layer.thumbnail.height; ++y)
        for (int x = 0; x < layer.thumbnail.width; ++x)
            out.push_back(layer.thumbnail.Data()[static_cast<std::size_t>(y) * layer.thumbnail.width + x]);
    for (const std::vector<std::int32_t>& h : layer.histograms)
        out.insert(out.end(), h.begin(), h.end());
    return out;
}

TEST_F(KvxOpenLevelsTest, OpenedLayersHoldTheLevelsAndThumbnailOfARebuild)
{
    CMangaDocument doc(nullptr, nullptr);
    ASSERT_TRUE(doc.Reset(1500, 1100));
    const auto paint = [](std::uint32_t v) { return 0xff000000u | v; };
    CMangaLayer* painted = test::Append(doc, kLayer32bpp, 1, L"painted", 1500, 1100);
    test::Scribble(painted->store32, 100, 90, 900, 700, 3, paint);
    painted->store32.SetTileFill(10, 7, 0xff808080u);
    painted->store32.SetTileFill(11, 8, 0x40102030u);
    CMangaLayer* edged = test::Append(doc, kLayer32bpp, 2, L"edged", 1500, 1100);
    test::Scribble(edged->store32, 700, 500, 500, 400, 4, [](std::uint32_t v) { return v | 0x01000000u; });
    edged->SetEdgeEffect(1);
    CMangaLayer* paper = test::Append(doc, kLayer32bpp, 3, L"paper", 1500, 1100);
    test::Scribble(paper->store32, 0, 0, 1500, 1100, 5, [](std::uint32_t v) { return 0xfff0e0d0u ^ (v & 0x070707u); });
    CMangaLayer* shifted = test::Append(doc, kLayer32bpp, 4, L"shifted", 1500, 1100);
    test::Scribble(shifted->store32, 200, 150, 700, 500, 6, paint);
    shifted->ofsx = 37;
    shifted->ofsy = -21;
    ASSERT_TRUE(SaveKvxDocument(doc, Path("page.kvx"), TKvxSaveOptions()));

    CMangaDocument back(nullptr, nullptr);
    TKvxReadInfo info;
    ASSERT_TRUE(LoadKvxDocument(back, Path("page.kvx"), nullptr, info, nullptr));
    ASSERT_EQ(back.LayerCount(), 4);
    EXPECT_TRUE(info.missingLayers.empty());
    for (int i = 0; i < back.LayerCount(); ++i) {
        CMangaLayer& layer = *back.GetLayer(i);
        SCOPED_TRACE(i);
        const std::vector<std::uint32_t> opened = Finished(layer);
        layer.RebuildLevels();
        layer.ComputeHistogram();
        EXPECT_TRUE(opened == Finished(layer));
        EXPECT_GT(opened.size(), 0u);
    }
}

} // namespace kvx_open_levels_test
} // namespace vorn
