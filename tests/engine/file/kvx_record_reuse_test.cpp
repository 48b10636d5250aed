// Saving a document again reuses the compressed tile records of the file
// it last saved or opened. The file must be the very file a save without
// any records writes: every case below saves once with the records and once
// with none, and the two binary parts must be the same bytes and open to
// the same pixels. The document's records must then be those the new file
// holds, and a save that fails must leave the records it had.
#include "engine/document/tile_record_cache.h"
#include "engine/file/kvx_container.h"
#include "engine/file/layer_xml.h"
#include "engine/file/native_save_options.h"
#include "engine/file/pack_reader.h"
#include "engine/file/tile_records.h"
#include "engine/history/manga_history.h"
#include "engine/history/undo_redo_step.h"
#include "kvx_fixture.h"
#include "pack_test_files.h"

#include <gtest/gtest.h>
#include <snappy.h>
#include <xxhash.h>
#include <zlib.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace vorn {
namespace kvx_record_reuse_test {

using KvxRecordReuseTest = PackFileTest;
using TRecords = std::set<std::vector<std::uint8_t>>;


// The records of one tile-record entry: (method, bytes) in entry order.
std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>> ParseEntry(const std::vector<std::uint8_t>& data)
{
    std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>> out;
    if (data.size() < 8)
        return out;
    const std::uint32_t count = U32At(data, 0);
    std::size_t pos = 8;
    for (std::uint32_t i = 0; i < count && pos + 16 <= data.size(); ++i) {
        const std::uint32_t method = U32At(data, pos + 8);
        const std::uint32_t length = U32At(data, pos + 12);
        pos += 16;
        if (pos + length > data.size())
            break;
        out.emplace_back(method, std::vector<std::uint8_t>(data.begin() + static_cast<std::ptrdiff_t>(pos),
                                                           data.begin() + static_cast<std::ptrdiff_t>(pos + length)));
        pos += (length + 3u) & ~3u;
    }
    return out;
}

// The distinct zlib tile records of every layer image of a saved file.
TRecords ZlibRecordsOf(const std::wstring& path, int layerCount)
{
    TRecords records;
    std::vector<char> xml;
    std::int64_t start = 0;
    std::int64_t end = 0;
    CPacReader pack;
    if (!ReadKvxXmlToMemory(path, xml, start, end) || !pack.Open(path))
        return records;
    pack.SetBaseOffset(start);
    for (int i = 0; i < layerCount; ++i) {
        TPacEntryHeader header;
        std::vector<std::uint8_t> data;
        if (!pack.FindEntry(KvxLayerImageEntry(i), header) || !pack.ReadEntry(KvxLayerImageEntry(i), header, data))
            continue;
        for (auto& record : ParseEntry(data))
            if (record.first == 0)
                records.insert(std::move(record.second));
    }
    return records;
}

std::int64_t TotalBytes(const TRecords& records)
{
    std::int64_t n = 0;
    for (const auto& r : records)
        n += static_cast<std::int64_t>(r.size());
    return n;
}

// The fixture's layers of every kind, and a wide 32-bit layer of many
// tiles, some painted, some uniform, some only a fill.
void BuildDocument(CMangaDocument& doc)
{
    test::BuildFixture(doc);
    CMangaLayer* wide = test::Append(doc, kLayer32bpp, 90, L"Wide", 300, 200);
    ASSERT_NE(wide, nullptr);
    test::Scribble(wide->store32, 0, 0, 300, 120, 91u, [](std::uint32_t v) { return v | 0x40000000u; });
    wide->store32.SetTileFill(2, 1, 0xff336699u);
}

void Stroke(CMangaLayer& layer, std::uint32_t seed)
{
    test::Scribble(layer.store32, 20, 20, 30, 6, seed, [](std::uint32_t v) { return v | 0xff000000u; });
}

CMangaLayer& LayerById(CMangaDocument& doc, int id)
{
    return *doc.GetLayer(doc.FindLayerIndexById(id));
}

void ExpectSameLayers(const CMangaDocument& a, const CMangaDocument& b)
{
    ASSERT_EQ(a.LayerCount(), b.LayerCount());
    for (int i = 0; i < a.LayerCount(); ++i)
        test::ExpectSameLayer(*a.GetLayer(i), *b.GetLayer(i));
}

// Saves the document with its records to `cached`, then with none to
// `fresh`: the binary parts must be equal, both files must open to the
// document's layers, and the records left must be those of the file.
void ExpectSaveLikeFresh(const PackFileTest& files, CMangaDocument& doc, const char* cached, const char* fresh)
{
    ASSERT_TRUE(SaveKvxDocument(doc, files.Path(cached), TKvxSaveOptions()));
    const TRecords inFile = ZlibRecordsOf(files.Path(cached), doc.LayerCount());
    ASSERT_FALSE(inFile.empty());
    EXPECT_EQ(doc.tileRecords.Count(), static_cast<int>(inFile.size()));
    EXPECT_EQ(doc.tileRecords.Bytes(), TotalBytes(inFile));

    doc.tileRecords.Clear();
    ASSERT_TRUE(SaveKvxDocument(doc, files.Path(fresh), TKvxSaveOptions()));
    const std::vector<std::uint8_t> withRecords = BinaryPart(files.Bytes(cached));
    ASSERT_FALSE(withRecords.empty());
    EXPECT_TRUE(withRecords == BinaryPart(files.Bytes(fresh))) << "binary parts differ";

    for (const char* name : {cached, fresh}) {
        SCOPED_TRACE(name);
        CMangaDocument back(nullptr, nullptr);
        TKvxReadInfo info;
        ASSERT_TRUE(LoadKvxDocument(back, files.Path(name), nullptr, info, nullptr));
        EXPECT_TRUE(info.missingLayers.empty());
        ExpectSameLayers(doc, back);
    }
}

TEST_F(KvxRecordReuseTest, ASaveWithTheRecordsOfTheLastFileWritesTheFileASaveWithoutThemWrites)
{
    struct TCase {
        const char* what;
        std::function<void(CMangaDocument&, const PackFileTest&)> change;
    };
    const TCase cases[] = {
        {"unchanged page", [](CMangaDocument&, const PackFileTest&) {}},
        {"one stroke on one layer", [](CMangaDocument& d, const PackFileTest&) { Stroke(LayerById(d, 90), 5u); }},
        {"a layer added",
         [](CMangaDocument& d, const PackFileTest&) {
             CMangaLayer* added = test::Append(d, kLayer32bpp, 95, L"Added", 300, 200);
             ASSERT_NE(added, nullptr);
             Stroke(*added, 6u);
             // A copy of a saved tile's content in a new place.
             (void)added->store32.FillRect(128, 128, 128, 72, 0xff00ff00u);
         }},
        {"a layer removed", [](CMangaDocument& d, const PackFileTest&) { d.DeleteLayer(d.FindLayerIndexById(1)); }},
        {"layers reordered",
         [](CMangaDocument& d, const PackFileTest&) {
             ASSERT_TRUE(d.layers.Move(0, d.FindLayerIndexById(90)));
         }},
        {"a layer made 8-bit",
         [](CMangaDocument& d, const PackFileTest&) {
             ASSERT_TRUE(d.ConvertLayerTo8bpp(&LayerById(d, 90), false, nullptr));
         }},
        {"a stroke undone back to the saved state",
         [](CMangaDocument& d, const PackFileTest&) {
             CMangaHistory history;
             const int index = d.FindLayerIndexById(90);
             history.RecordPixels32(d.GetLayer(index)->store32, TRect(0, 0, 300, 200), index, "Brush");
             Stroke(*d.GetLayer(index), 7u);
             int kind = 0;
             bool complete = false;
             ASSERT_NE(UndoRedoStep(0, nullptr, &d, nullptr, &history, &kind, &complete), 0);
             ASSERT_TRUE(complete);
         }},
        {"the saved file opened",
         [](CMangaDocument& d, const PackFileTest& files) {
             d.tileRecords.Clear();
             TKvxReadInfo info;
             ASSERT_TRUE(LoadKvxDocument(d, files.Path("first.kvx"), nullptr, info, nullptr));
             EXPECT_GT(d.tileRecords.Count(), 0);
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        CMangaDocument doc(nullptr, nullptr);
        BuildDocument(doc);
        ASSERT_TRUE(SaveKvxDocument(doc, Path("first.kvx"), TKvxSaveOptions()));
        ASSERT_GT(doc.tileRecords.Count(), 0);
        c.change(doc, *this);
        ExpectSaveLikeFresh(*this, doc, "cached.kvx", "fresh.kvx");
    }
}

TEST_F(KvxRecordReuseTest, AStrokeUndoneAfterASaveInBetweenStillSavesLikeAFreshSave)
{
    CMangaDocument doc(nullptr, nullptr);
    BuildDocument(doc);
    ASSERT_TRUE(SaveKvxDocument(doc, Path("first.kvx"), TKvxSaveOptions()));
    const int index = doc.FindLayerIndexById(90);
    CMangaHistory history;
    history.RecordPixels32(doc.GetLayer(index)->store32, TRect(0, 0, 300, 200), index, "Brush");
    Stroke(*doc.GetLayer(index), 8u);
    // The stroke's tile replaces the saved one among the records.
    ASSERT_TRUE(SaveKvxDocument(doc, Path("stroke.kvx"), TKvxSaveOptions()));
    int kind = 0;
    ASSERT_NE(UndoRedoStep(0, nullptr, &doc, nullptr, &history, &kind), 0);
    ExpectSaveLikeFresh(*this, doc, "cached.kvx", "fresh.kvx");
    // The page is the saved page again, and so is its binary part.
    EXPECT_TRUE(BinaryPart(Bytes("cached.kvx")) == BinaryPart(Bytes("first.kvx")));
}

// A zlib stream of a whole tile that the writer would not make itself
// (zlib at its fastest level), for records planted among the known ones.
std::vector<std::uint8_t> ForeignStream(const std::uint8_t* raw, std::size_t size)
{
    std::vector<std::uint8_t> out(compressBound(static_cast<uLong>(size)));
    uLongf length = static_cast<uLongf>(out.size());
    EXPECT_EQ(compress2(out.data(), &length, raw, static_cast<uLong>(size), 1), Z_OK);
    out.resize(length);
    return out;
}

TTileRecordKey KeyOf(const std::uint8_t* raw, std::size_t size, std::uint32_t depth, std::uint32_t method)
{
    const XXH128_hash_t h = XXH3_128bits(raw, size);
    TTileRecordKey key;
    key.hashLow = h.low64;
    key.hashHigh = h.high64;
    key.depth = depth;
    key.rawBytes = static_cast<std::uint32_t>(size);
    key.method = method;
    return key;
}

// The writer takes a tile's record from the document's records by the
// tile's content, and only for the key of its depth, size and method: a
// planted stream for the right key lands in the file, one planted for
// another method does not.
TEST_F(KvxRecordReuseTest, TheWriterTakesARecordByContentDepthAndMethod)
{
    CMangaDocument doc(nullptr, nullptr);
    ASSERT_TRUE(doc.Create(256, 128, 2));
    CMangaLayer& layer = *doc.GetLayer(0);
    test::Scribble(layer.store32, 0, 0, 256, 128, 3u, [](std::uint32_t v) { return v | 0xff000000u; });
    const auto* left = reinterpret_cast<const std::uint8_t*>(layer.store32.FindTile(0, 0)->Data());
    const auto* right = reinterpret_cast<const std::uint8_t*>(layer.store32.FindTile(1, 0)->Data());
    constexpr std::size_t kTile = 65536;
    const std::vector<std::uint8_t> plantedLeft = ForeignStream(left, kTile);
    const std::vector<std::uint8_t> plantedRight = ForeignStream(right, kTile);

    CTileRecordSet planted;
    ASSERT_TRUE(planted.Keep(KeyOf(left, kTile, 32, 0),
                             std::make_shared<const std::vector<std::uint8_t>>(plantedLeft)));
    ASSERT_TRUE(planted.Keep(KeyOf(right, kTile, 32, 1),
                             std::make_shared<const std::vector<std::uint8_t>>(plantedRight)));
    doc.tileRecords.TakeFrom(planted);
    ASSERT_TRUE(SaveKvxDocument(doc, Path("planted.kvx"), TKvxSaveOptions()));

    const TRecords records = ZlibRecordsOf(Path("planted.kvx"), 1);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records.count(plantedLeft), 1u);
    EXPECT_EQ(records.count(plantedRight), 0u);
    CMangaDocument back(nullptr, nullptr);
    TKvxReadInfo info;
    ASSERT_TRUE(LoadKvxDocument(back, Path("planted.kvx"), nullptr, info, nullptr));
    test::ExpectSameLayer(layer, *back.GetLayer(0));
}

// A save that does not complete leaves the records of the last file, and
// an auto-save's Snappy file leaves them too; the next whole save is still
// the file a fresh save writes.
TEST_F(KvxRecordReuseTest, SavesThatDoNotEndInAZlibFileKeepTheRecordsOfTheLastOne)
{
    CMangaDocument doc(nullptr, nullptr);
    BuildDocument(doc);
    ASSERT_TRUE(SaveKvxDocument(doc, Path("first.kvx"), TKvxSaveOptions()));
    const TRecords saved = ZlibRecordsOf(Path("first.kvx"), doc.LayerCount());
    ASSERT_EQ(doc.tileRecords.Count(), static_cast<int>(saved.size()));
    Stroke(LayerById(doc, 90), 9u);

    struct TCase {
        const char* what;
        std::function<bool()> save;
    };
    const TCase cases[] = {
        {"a folder that does not exist",
         [&] { return SaveKvxDocument(doc, Path("missing/page.kvx"), TKvxSaveOptions()); }},
        {"a folder in place of the file", [&] { return SaveKvxDocument(doc, Path(""), TKvxSaveOptions()); }},
        {"an auto-save in Snappy records",
         [&] {
             TKvxSaveOptions snappy;
             snappy.zlibTiles = false;
             return SaveKvxDocument(doc, Path("auto.kvx"), snappy);
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        (void)c.save();
        EXPECT_EQ(doc.tileRecords.Count(), static_cast<int>(saved.size()));
        EXPECT_EQ(doc.tileRecords.Bytes(), TotalBytes(saved));
    }
    EXPECT_TRUE(ZlibRecordsOf(Path("auto.kvx"), doc.LayerCount()).empty());
    ExpectSaveLikeFresh(*this, doc, "cached.kvx", "fresh.kvx");
}

// Opening keeps the records of the file, and only of a whole document:
// layers added from another file bring none, and a read that fails leaves
// none behind.
TEST_F(KvxRecordReuseTest, OpeningAFileLeavesTheDocumentItsRecords)
{
    CMangaDocument source(nullptr, nullptr);
    BuildDocument(source);
    ASSERT_TRUE(SaveKvxDocument(source, Path("page.kvx"), TKvxSaveOptions()));
    const TRecords inFile = ZlibRecordsOf(Path("page.kvx"), source.LayerCount());

    CMangaDocument opened(nullptr, nullptr);
    TKvxReadInfo info;
    ASSERT_TRUE(LoadKvxDocument(opened, Path("page.kvx"), nullptr, info, nullptr));
    EXPECT_EQ(opened.tileRecords.Count(), static_cast<int>(inFile.size()));
    EXPECT_EQ(opened.tileRecords.Bytes(), TotalBytes(inFile));

    CMangaDocument appended(nullptr, nullptr);
    ASSERT_TRUE(appended.Create(300, 200, 2));
    TKvxReadInfo append;
    append.appendLayers = true;
    ASSERT_TRUE(LoadKvxDocument(appended, Path("page.kvx"), nullptr, append, nullptr));
    EXPECT_GT(appended.LayerCount(), 1);
    EXPECT_EQ(appended.tileRecords.Count(), 0);

    // The file cut short in its binary part: the read fails.
    std::vector<std::uint8_t> bytes = Bytes("page.kvx");
    bytes.resize(bytes.size() - 1000);
    Put("short.kvx", bytes);
    CMangaDocument damaged(nullptr, nullptr);
    TKvxReadInfo failed;
    EXPECT_FALSE(LoadKvxDocument(damaged, Path("short.kvx"), nullptr, failed, nullptr));
    EXPECT_EQ(damaged.tileRecords.Count(), 0);
}

// One tile-record entry of a 256 x 128 store, built by hand.
struct TEntry {
    std::vector<std::uint8_t> bytes;

    explicit TEntry(std::uint32_t count)
    {
        Put(count);
        Put(128);
    }
    void Put(std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void Record(std::uint32_t col, std::uint32_t method, const std::vector<std::uint8_t>& data)
    {
        Put(col);
        Put(0);
        Put(method);
        Put(static_cast<std::uint32_t>(data.size()));
        bytes.insert(bytes.end(), data.begin(), data.end());
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
    }
};

// The reader keeps a record only when it is exactly the stream of a whole
// tile: what follows a stream, a stream of part of a tile, a Snappy block
// and a damaged stream are not kept, whatever the tile reads as.
TEST(KvxRecordReuseReader, KeepsOnlyZlibStreamsOfAWholeTileEndingWithTheirRecord)
{
    std::vector<std::uint8_t> raw(65536);
    for (std::size_t i = 0; i < raw.size(); ++i)
        raw[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 13);
    const std::vector<std::uint8_t> stream = ForeignStream(raw.data(), raw.size());
    std::vector<std::uint8_t> trailing = stream;
    trailing.insert(trailing.end(), {1, 2, 3});
    const std::vector<std::uint8_t> half = ForeignStream(raw.data(), raw.size() / 2);
    std::string snappyBlock;
    snappy::Compress(reinterpret_cast<const char*>(raw.data()), raw.size(), &snappyBlock);
    const std::vector<std::uint8_t> snappyBytes(snappyBlock.begin(), snappyBlock.end());
    std::vector<std::uint8_t> damaged = stream;
    damaged[damaged.size() / 2] ^= 0x55;

    struct TCase {
        const char* what;
        std::uint32_t method;
        const std::vector<std::uint8_t>* data;
        bool readOk;
        bool kept;
    };
    const TCase cases[] = {
        {"a whole stream", 0, &stream, true, true},
        {"bytes after the stream", 0, &trailing, true, false},
        {"half a tile", 0, &half, true, false},
        {"a Snappy block", 1, &snappyBytes, true, false},
        {"a damaged stream", 0, &damaged, false, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TEntry entry(2);
        entry.Record(0, c.method, *c.data);
        // A second record of the same content, so a record is never kept
        // twice.
        entry.Record(1, c.method, *c.data);
        TiledImage32 store;
        ASSERT_TRUE(store.Resize(256, 128));
        CTileRecordSet kept;
        EXPECT_EQ(ReadKvxTiles32(store, entry.bytes.data(), static_cast<int>(entry.bytes.size()), nullptr, &kept),
                  c.readOk);
        EXPECT_EQ(kept.Count(), c.kept ? 1 : 0);
        const TTileRecordBytes found = kept.Find(KeyOf(raw.data(), raw.size(), 32, 0));
        EXPECT_EQ(found != nullptr, c.kept);
        if (found) {
            EXPECT_TRUE(*found == stream);
        }
    }
}

TEST(KvxRecordReuseSet, KeepsOneRecordAKeyWithinItsBoundAndHandsItsRecordsOver)
{
    const auto bytes = [](std::size_t n, std::uint8_t v) {
        return std::make_shared<const std::vector<std::uint8_t>>(n, v);
    };
    TTileRecordKey a;
    a.hashLow = 1;
    a.depth = 32;
    a.rawBytes = 65536;
    TTileRecordKey b = a;
    b.hashHigh = 2;
    TTileRecordKey c = a;
    c.depth = 8;
    c.rawBytes = 16384;

    CTileRecordSet set(100);
    EXPECT_TRUE(set.Keep(a, bytes(40, 1)));
    EXPECT_FALSE(set.Keep(a, bytes(10, 2)));
    EXPECT_TRUE(set.Keep(b, bytes(60, 3)));
    // Past the bound: not kept, and nothing else changes.
    EXPECT_FALSE(set.Keep(c, bytes(1, 4)));
    EXPECT_FALSE(set.Keep(c, nullptr));
    EXPECT_EQ(set.Count(), 2);
    EXPECT_EQ(set.Bytes(), 100);
    ASSERT_NE(set.Find(a), nullptr);
    EXPECT_EQ(set.Find(a)->front(), 1);
    EXPECT_EQ(set.Find(c), nullptr);

    CTileRecordSet other;
    ASSERT_TRUE(other.Keep(c, bytes(5, 5)));
    set.TakeFrom(other);
    EXPECT_EQ(set.Count(), 1);
    EXPECT_EQ(set.Bytes(), 5);
    EXPECT_EQ(set.Find(a), nullptr);
    EXPECT_NE(set.Find(c), nullptr);
    EXPECT_EQ(other.Count(), 0);
    EXPECT_EQ(other.Bytes(), 0);
    set.Clear();
    EXPECT_EQ(set.Count(), 0);
    EXPECT_EQ(set.Bytes(), 0);
}

} // namespace kvx_record_reuse_test
} // namespace vorn
