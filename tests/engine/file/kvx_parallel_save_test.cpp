// A document saved with the engine's workers on and off: the binary parts
// (every layer's tile records, the thumbnail and the profiles) are the same
// bytes, and both files open to the same document. The fixture has 32-,
// 8- and 1-bit layers, uniform tiles that become fills, absent tiles with a
// fill that are written whole, and a layer larger than one batch of tiles.
#include "engine/file/kvx_container.h"
#include "engine/file/native_save_options.h"
#include "kvx_fixture.h"
#include "pack_test_files.h"
#include "tests/support/multithreading_switch.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace vorn {
namespace kvx_parallel_save_test {

using KvxParallelSaveTest = PackFileTest;


TEST_F(KvxParallelSaveTest, WorkersOnAndOffWriteTheSameEntriesAndReadTheSameDocument)
{
    CMangaDocument doc(nullptr, nullptr);
    test::BuildFixture(doc);
    // Layers of every depth over many tiles: noise, ramps, uniform tiles
    // and fills, more records than the writer keeps in flight.
    std::mt19937 rng(77u);
    for (const std::uint32_t kind : {kLayer32bpp, kLayer8bpp, kLayer1bpp}) {
        CMangaLayer* layer = test::Append(doc, kind, 100 + static_cast<int>(kind), L"Wide", 2600, 1300);
        ASSERT_NE(layer, nullptr);
        for (int row = 0; row < 11; ++row)
            for (int col = 0; col < 21; ++col) {
                const unsigned pick = rng() % 4;
                const int x = col * 128;
                const int y = row * 128;
                if (pick == 0)
                    continue;
                if (kind == kLayer32bpp) {
                    if (pick == 1)
                        layer->store32.SetTileFill(col, row, 0xff000000u | rng());
                    else if (pick == 2)
                        ASSERT_TRUE(layer->store32.FillRect(x, y, 128, 128, 0x80ffffffu & rng()));
                    else
                        test::Scribble(layer->store32, x, y, 128, 128, rng(), [](std::uint32_t v) { return v; });
                } else if (kind == kLayer8bpp) {
                    if (pick == 1)
                        layer->store8.SetTileFill(col, row, static_cast<TBpp8>(1 + rng() % 255));
                    else
                        test::Scribble(layer->store8, x, y, 128, pick == 2 ? 1 : 128, rng(),
                                       [](std::uint32_t v) { return static_cast<TBpp8>(v); });
                } else {
                    if (pick == 1)
                        layer->store1.SetTileFill(col, row, 1);
                    else
                        test::Scribble(layer->store1, x, y, 128, 128, rng(),
                                       [](std::uint32_t v) { return static_cast<TBpp1>(v & 1); });
                }
            }
    }
    {
        const test::TMultithreading off(false);
        ASSERT_TRUE(SaveKvxDocument(doc, Path("serial.kvx"), TKvxSaveOptions()));
    }
    {
        const test::TMultithreading on(true);
        ASSERT_TRUE(SaveKvxDocument(doc, Path("parallel.kvx"), TKvxSaveOptions()));
    }
    const std::vector<std::uint8_t> serial = BinaryPart(Bytes("serial.kvx"));
    ASSERT_GT(serial.size(), 100000u);
    EXPECT_TRUE(serial == BinaryPart(Bytes("parallel.kvx")));

    for (const char* name : {"serial.kvx", "parallel.kvx"}) {
        SCOPED_TRACE(name);
        for (const bool workers : {false, true}) {
            const test::TMultithreading threads(workers);
            CMangaDocument back(nullptr, nullptr);
            TKvxReadInfo info;
            ASSERT_TRUE(LoadKvxDocument(back, Path(name), nullptr, info, nullptr));
            EXPECT_TRUE(info.missingLayers.empty());
            // The save's revision and compaction are the document's now.
            back.revision = doc.revision;
            test::ExpectSameDocument(doc, back);
        }
    }
}

} // namespace kvx_parallel_save_test
} // namespace vorn
