// An open keeps the tile records of a layer as parts of the block its entry
// was read into, not as copies. The records must keep that block alive as
// long as any of them is kept, whatever happens to the document, save the
// same bytes as records of their own, and a set must not hold a large block
// for a few small records.
#include "engine/document/tile_record_cache.h"
#include "engine/file/kvx_container.h"
#include "engine/image/tile_levels.h"
#include "kvx_fixture.h"
#include "pack_test_files.h"

#include <gtest/gtest.h>
#include <xxhash.h>

#include <memory>
#include <vector>

namespace vorn {
namespace kvx_record_blocks_test {

using KvxRecordBlocksTest = PackFileTest;

TTileRecordKey KeyOfTile(const CImage32& tile)
{
    constexpr std::size_t kTileBytes = 65536;
    const XXH128_hash_t h = XXH3_128bits(tile.Data(), kTileBytes);
    TTileRecordKey key;
    key.hashLow = h.low64;
    key.hashHigh = h.high64;
    key.depth = 32;
    key.rawBytes = kTileBytes;
    key.method = 0;
    return key;
}

// A painted layer of 3 x 2 tiles, each tile different.
void BuildPainted(CMangaDocument& doc)
{
    ASSERT_TRUE(doc.Create(384, 256, 2));
    test::Scribble(doc.GetLayer(0)->store32, 0, 0, 384, 256, 17u, [](std::uint32_t v) { return v | 0xff000000u; });
}

// The records of an opened file share one block per layer entry, outlive
// the document that read them, and a save that reuses them after that
// document is gone writes the pack a save without records writes.
TEST_F(KvxRecordBlocksTest, RecordsOfAnOpenedFileOutliveItsDocumentAndSaveTheSameBytes)
{
    CMangaDocument painted(nullptr, nullptr);
    BuildPainted(painted);
    ASSERT_TRUE(SaveKvxDocument(painted, Path("painted.kvx"), TKvxSaveOptions()));
    painted.tileRecords.Clear();
    ASSERT_TRUE(SaveKvxDocument(painted, Path("fresh.kvx"), TKvxSaveOptions()));

    const TiledImage32& store = painted.GetLayer(0)->store32;
    const TTileRecordKey first = KeyOfTile(*store.FindTile(0, 0));
    const TTileRecordKey last = KeyOfTile(*store.FindTile(2, 1));
    CTileRecordSet held;
    {
        auto opened = std::make_unique<CMangaDocument>(nullptr, nullptr);
        TKvxReadInfo info;
        ASSERT_TRUE(LoadKvxDocument(*opened, Path("painted.kvx"), nullptr, info, nullptr));
        const TTileRecordBytes a = opened->tileRecords.Find(first);
        const TTileRecordBytes b = opened->tileRecords.Find(last);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(a.Block(), b.Block()) << "records of one entry are not parts of one block";
        EXPECT_GT(a.BlockBytes(), a->size() + b->size());
        held.TakeFrom(opened->tileRecords);
    }
    ASSERT_EQ(held.Count(), 6);
    painted.tileRecords.TakeFrom(held);
    ASSERT_TRUE(SaveKvxDocument(painted, Path("reused.kvx"), TKvxSaveOptions()));
    const std::vector<std::uint8_t> reused = BinaryPart(Bytes("reused.kvx"));
    ASSERT_FALSE(reused.empty());
    EXPECT_TRUE(reused == BinaryPart(Bytes("fresh.kvx"))) << "binary parts differ";
    EXPECT_EQ(painted.tileRecords.Count(), 6);
}

// An open makes every raster layer's reduced levels, thumbnail and
// histograms from its pixels: rebuilding them afterwards changes nothing,
// for layers of every kind, several painted 32-bit layers and one with an
// edge effect among them.
TEST_F(KvxRecordBlocksTest, OpenedLayersHaveTheLevelsThumbnailAndHistogramsOfTheirPixels)
{
    CMangaDocument doc(nullptr, nullptr);
    test::BuildFixture(doc);
    for (int n = 0; n < 4; ++n) {
        CMangaLayer* layer = test::Append(doc, kLayer32bpp, 200 + n, L"Painted", 300, 200);
        ASSERT_NE(layer, nullptr);
        test::Scribble(layer->store32, 10 * n, 5 * n, 260, 150, 40u + static_cast<std::uint32_t>(n),
                       [](std::uint32_t v) { return v | 0x80000000u; });
        if (n == 2)
            layer->SetEdgeEffect(1);
    }
    ASSERT_TRUE(SaveKvxDocument(doc, Path("kinds.kvx"), TKvxSaveOptions()));
    CMangaDocument back(nullptr, nullptr);
    TKvxReadInfo info;
    ASSERT_TRUE(LoadKvxDocument(back, Path("kinds.kvx"), nullptr, info, nullptr));
    ASSERT_EQ(back.LayerCount(), doc.LayerCount());
    int checked = 0;
    for (int i = 0; i < back.LayerCount(); ++i) {
        CMangaLayer& layer = *back.GetLayer(i);
        if (layer.kind != kLayer32bpp && layer.kind != kLayerText)
            continue;
        SCOPED_TRACE(::testing::Message() << "layer " << i);
        ++checked;
        std::vector<TiledImage32> levels(kReducedLevelCount);
        for (int n = 0; n < kReducedLevelCount; ++n)
            ASSERT_TRUE(levels[static_cast<std::size_t>(n)].Assign(*layer.levels32.levels[n]));
        CImage32 thumbnail;
        ASSERT_TRUE(thumbnail.Assign(layer.thumbnail));
        const std::vector<std::int32_t> histogram = layer.histograms[0];
        layer.RebuildLevels();
        if (layer.kind == kLayer32bpp)
            layer.ComputeHistogram();
        for (int n = 0; n < kReducedLevelCount; ++n)
            test::ExpectSameStore(levels[static_cast<std::size_t>(n)], *layer.levels32.levels[n], "reduced level");
        test::ExpectSameStore(thumbnail, layer.thumbnail, "thumbnail");
        EXPECT_TRUE(histogram == layer.histograms[0]);
    }
    EXPECT_GE(checked, 5);
}

// A set that takes records of a shared block keeps the block only while
// the records use at least half of it; else they move to a block of their
// own with the same bytes, and the large block is let go.
TEST(KvxRecordBlocksSet, TakingRecordsGivesUpABlockTheyUseLessThanHalfOf)
{
    constexpr std::size_t kBlock = 1000;
    struct TCase {
        const char* what;
        std::vector<std::size_t> sizes;
        bool blockKept;
    };
    const TCase cases[] = {
        {"most of the block", {300, 300}, true},
        {"exactly half", {250, 250}, true},
        {"less than half", {200, 100, 50}, false},
        {"one small record", {5}, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto bytes = std::make_shared<std::vector<std::uint8_t>>(kBlock);
        for (std::size_t i = 0; i < kBlock; ++i)
            (*bytes)[i] = static_cast<std::uint8_t>(i * 7 + 3);
        std::weak_ptr<std::vector<std::uint8_t>> watch = bytes;
        const std::uint8_t* base = bytes->data();
        CTileRecordSet reading;
        std::vector<TTileRecordKey> keys;
        std::vector<std::vector<std::uint8_t>> expected;
        {
            const TTileRecordBytes entry(std::shared_ptr<const void>(std::move(bytes)), base, kBlock);
            std::size_t at = 10;
            for (std::size_t n = 0; n < c.sizes.size(); ++n) {
                TTileRecordKey key;
                key.hashLow = n + 1;
                key.depth = 32;
                key.rawBytes = 65536;
                const TTileRecordBytes part = entry.Part(base + at, c.sizes[n]);
                ASSERT_NE(part, nullptr);
                ASSERT_TRUE(reading.Keep(key, part));
                keys.push_back(key);
                expected.emplace_back(base + at, base + at + c.sizes[n]);
                at += c.sizes[n] + 16;
            }
        }
        CTileRecordSet document;
        document.TakeFrom(reading);
        EXPECT_EQ(document.Count(), static_cast<int>(c.sizes.size()));
        std::int64_t total = 0;
        for (std::size_t n = 0; n < keys.size(); ++n) {
            const TTileRecordBytes found = document.Find(keys[n]);
            ASSERT_NE(found, nullptr);
            EXPECT_TRUE(*found == expected[n]);
            EXPECT_EQ(found.Block() == static_cast<const void*>(watch.lock().get()), c.blockKept);
            total += static_cast<std::int64_t>(expected[n].size());
        }
        EXPECT_EQ(document.Bytes(), total);
        EXPECT_EQ(watch.expired(), !c.blockKept);
    }
}

// A part is had only inside the bytes it is cut from.
TEST(KvxRecordBlocksSet, APartLiesInsideItsBlock)
{
    auto bytes = std::make_shared<const std::vector<std::uint8_t>>(64, 1);
    const TTileRecordBytes whole(bytes);
    const std::uint8_t* base = bytes->data();
    EXPECT_NE(whole.Part(base, 64), nullptr);
    EXPECT_NE(whole.Part(base + 60, 4), nullptr);
    EXPECT_EQ(whole.Part(base + 60, 5), nullptr);
    const TTileRecordBytes middle = whole.Part(base + 8, 8);
    ASSERT_NE(middle, nullptr);
    EXPECT_EQ(middle.Part(base + 4, 8), nullptr);
    EXPECT_EQ(middle.Part(base + 12, 8), nullptr);
    EXPECT_EQ(middle.Block(), whole.Block());
    EXPECT_EQ(whole.Part(base, 65), nullptr);
    EXPECT_EQ(TTileRecordBytes().Part(base, 1), nullptr);
}

} // namespace kvx_record_blocks_test
} // namespace vorn
