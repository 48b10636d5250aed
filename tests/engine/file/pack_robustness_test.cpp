// Seeded sweeps of damaged packs and tile records: truncations, bit flips
// and hostile size fields over valid data. Every case must end in a clean
// result (a bool, no crash, no read outside the data, no allocation the
// file merely asks for); the sanitizer build runs the same sweeps.
#include "engine/file/pack_reader.h"
#include "engine/file/pack_writer.h"
#include "engine/file/row_blocks.h"
#include "engine/file/tile_records.h"
#include "engine/support/bit_buffer.h"
#include "engine/support/file.h"

#include "pack_test_files.h"
#include "support/peak_memory.h"

#include <random>
#include <string>

namespace vorn {
namespace pack_robustness_test {

using PackRobustnessTest = PackFileTest;

// Values that break careless size arithmetic. 0xFFFFFF7C is 2^32 - 132, so adding the 132-byte
// entry header in 32 bits gives 0 and a scan that trusted it would stay on the spot; 0x7FFFFFFF
// and 0x80000000 lie on either side of the signed limit.
constexpr std::uint32_t kHostile[] = {0,           1,           3,           4,           63,
                                      64,          128,         0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu,
                                      0xFFFFFF7Cu, 0xFFFFFFF0u, 0x00010000u, 0x00100000u, 0x10000000u};

struct TSweepEntry {
    std::string name;
    int depth = 0; // 0: plain bytes; 32, 8 or 1: tile records of that depth
};

// The order must match the order of writing in DamagedPacksFailCleanly, because one index e picks
// both the name here and the end offset in entryEnds.
const TSweepEntry kEntries[] = {{"thumb", 0}, {"icc_rgb", 0}, {"layer0img", 32}, {"layer1img", 8},
                                {"layer2img", 1}, {"empty", 0}};

// With this size the sweeps expect a grid of 2 by 2 tiles, and Paint needs tile (1, 1) to exist,
// so a new size has to keep both true.
constexpr int kStoreWidth = 200;
constexpr int kStoreHeight = 150;

// Scatters single pixels and then fills one tile, so that a written store holds both kinds of
// content.
template <class T>
void Paint(TiledImage<T>& s, std::mt19937& rng, std::uint32_t fill)
{
    ASSERT_TRUE(s.Resize(kStoreWidth, kStoreHeight));
    for (int i = 0; i < 400; ++i)
        s.SetPixel(static_cast<int>(rng() % kStoreWidth), static_cast<int>(rng() % kStoreHeight),
                   static_cast<typename TiledImage<T>::Pixel>(rng() | 1));
    s.SetTileFill(1, 1, static_cast<typename TiledImage<T>::Pixel>(fill));
}

// Decodes an entry read from a damaged pack as its layer store.
bool DecodeAsStore(int depth, const std::vector<std::uint8_t>& data)
{
    const int n = static_cast<int>(data.size());
    // Each reader gets a store already resized to the painted size, as the records are decoded
    // into an existing grid. Depth 0 has nothing to decode and counts as success.
    switch (depth) {
    case 32: {
        TiledImage32 s;
        return s.Resize(kStoreWidth, kStoreHeight) && ReadKvxTiles32(s, data.data(), n);
    }
    case 8: {
        TiledImage8 s;
        return s.Resize(kStoreWidth, kStoreHeight) && ReadKvxTiles8(s, data.data(), n);
    }
    case 1: {
        TiledImage1 s;
        return s.Resize(kStoreWidth, kStoreHeight) && ReadKvxTiles1(s, data.data(), n);
    }
    default:
        return true;
    }
}

// Applies one random kind of damage: a quarter of the draws cut the data, a quarter flip bits and
// half overwrite a field. outCut is the length that remains, which equals the full size unless the
// data was cut. At least 4 bytes must come in, since the size divided by 4 serves as a modulus.
void Damage(std::vector<std::uint8_t>& bytes, std::mt19937& rng, std::size_t& outCut)
{
    outCut = bytes.size();
    switch (rng() % 4) {
    case 0:
        outCut = rng() % bytes.size();
        bytes.resize(outCut);
        break;
    case 1:
        // One to eight flips. Two may hit the same bit and cancel out, so callers cannot demand
        // that such a case fails.
        for (unsigned flips = 1 + rng() % 8; flips > 0; --flips)
            bytes[rng() % bytes.size()] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
        break;
    default:
        // A hostile value in a 4-byte field, most often a size field.
        SetU32At(bytes, (rng() % (bytes.size() / 4)) * 4, kHostile[rng() % (sizeof kHostile / sizeof kHostile[0])]);
        break;
    }
}

TEST_F(PackRobustnessTest, DamagedPacksFailCleanly)
{
    std::mt19937 rng(20261212);
    std::vector<std::uint8_t> original;
    // End offset of each entry, which is also the number of bytes that must survive for it to be
    // read: thumb takes 132 + 200 bytes, so a cut at 331 has to lose it.
    std::vector<std::size_t> entryEnds;
    {
        TiledImage32 s32;
        TiledImage8 s8;
        TiledImage1 s1;
        Paint(s32, rng, 0xFF336699u);
        Paint(s8, rng, 0x40);
        Paint(s1, rng, 1);
        std::vector<std::uint8_t> noise(200);
        for (auto& b : noise)
            b = static_cast<std::uint8_t>(rng());
        std::vector<std::uint8_t> text(3000);
        for (std::size_t i = 0; i < text.size(); ++i)
            text[i] = static_cast<std::uint8_t>("profile "[i % 8]);
        CFile f;
        ASSERT_TRUE(f.OpenWrite(Path("valid.pac")));
        ASSERT_TRUE(WritePacEntry(f, noise.data(), 200, "thumb", kPacRaw));
        entryEnds.push_back(static_cast<std::size_t>(f.position));
        ASSERT_TRUE(WritePacEntry(f, text.data(), 3000, "icc_rgb", kPacZlib));
        entryEnds.push_back(static_cast<std::size_t>(f.position));
        ASSERT_TRUE(WriteKvxTileEntry(f, "layer0img", s32, false));
        entryEnds.push_back(static_cast<std::size_t>(f.position));
        ASSERT_TRUE(WriteKvxTileEntry(f, "layer1img", s8, true));
        entryEnds.push_back(static_cast<std::size_t>(f.position));
        ASSERT_TRUE(WriteKvxTileEntry(f, "layer2img", s1, true));
        entryEnds.push_back(static_cast<std::size_t>(f.position));
        ASSERT_TRUE(WritePacEntry(f, nullptr, 0, "empty", kPacRaw));
        entryEnds.push_back(static_cast<std::size_t>(f.position));
        ASSERT_TRUE(FinishPack(f));
        original = Bytes("valid.pac");
        // Equality shows that FinishPack adds nothing after the last entry, so the end offsets
        // hold for the file on disk.
        ASSERT_EQ(original.size(), entryEnds.back());
    }

    [[maybe_unused]] const long peakBefore = ::test::peakResidentKb();
    int cases = 0;
    int failures = 0;
    for (; cases < 2500; ++cases) {
        std::vector<std::uint8_t> bytes = original;
        std::size_t cut = 0;
        Damage(bytes, rng, cut);
        Put("damaged.pac", bytes);
        CPacReader reader;
        // Opening has to work even for a file cut to 0 bytes; damage shows up when an entry is
        // looked for.
        ASSERT_TRUE(reader.Open(Path("damaged.pac")));
        CFile target;
        ASSERT_TRUE(target.OpenWrite(Path("copy.pac")));
        for (std::size_t e = 0; e < sizeof kEntries / sizeof kEntries[0]; ++e) {
            TPacEntryHeader header;
            std::vector<std::uint8_t> data;
            const bool read = reader.ReadEntry(kEntries[e].name, header, data);
            failures += !read;
            if (read) {
                ASSERT_EQ(data.size(), header.originalSize) << "case " << cases;
                (void)DecodeAsStore(kEntries[e].depth, data);
            } else {
                ASSERT_TRUE(data.empty()) << "case " << cases;
            }
            // Nothing whose bytes were cut away can be read.
            if (entryEnds[e] > cut && kEntries[e].name != "empty") {
                // Without a cut, cut is the full size and no end lies beyond it, so this applies
                // to shortened files only.
                ASSERT_FALSE(read) << "case " << cases << " entry " << kEntries[e].name;
            }
            // A copy never carries more than the damaged file holds.
            const std::int64_t before = target.position;
            (void)reader.CopyEntry(kEntries[e].name, "copy", target);
            // The copies of one case pile up in the same target, so the bound is put on what each
            // call adds.
            ASSERT_LE(target.position - before, static_cast<std::int64_t>(bytes.size()));
        }
        target.Discard();
    }
    EXPECT_GT(failures, 0);
#if !defined(__SANITIZE_ADDRESS__)
    // The largest honest allocation is a few hundred KiB; a size field
    // taken at its word would ask for up to 4 GiB.
    EXPECT_LT(::test::peakResidentKb() - peakBefore, 64 * 1024) << "KiB";
#endif
}

// Tile records straight from memory: many more cases, each checked against
// what a clean reader must report.
template <class T>
void SweepRecords(const std::vector<std::uint8_t>& original, std::mt19937& rng, int count,
                  bool (*read)(TiledImage<T>&, const std::uint8_t*, int))
{
    // The shortest prefix that still holds every record (the final padding
    // may be missing).
    std::size_t shortest = original.size();
    // Strips at most 3 trailing zeros. If 100 bytes end in two zeros, shortest is 98: a cut at 97
    // must fail, while 98 or 99 may go either way.
    while (shortest > 0 && original.size() - shortest < 3 && original[shortest - 1] == 0)
        --shortest;
    for (int i = 0; i < count; ++i) {
        std::vector<std::uint8_t> bytes = original;
        std::size_t cut = 0;
        Damage(bytes, rng, cut);
        TiledImage<T> store;
        ASSERT_TRUE(store.Resize(kStoreWidth, kStoreHeight));
        const bool ok = read(store, bytes.data(), static_cast<int>(bytes.size()));
        if (cut < shortest) {
            ASSERT_FALSE(ok) << "cut at " << cut;
        }
        // The grid and the tile sizes must hold after a failed read too, since nothing in the
        // damaged bytes may reshape the store.
        ASSERT_EQ(store.tilesAcross, 2);
        ASSERT_EQ(store.tilesDown, 2);
        for (int t = 0; t < store.tileCount; ++t)
            if (store.tiles[t]) {
                ASSERT_EQ(store.tiles[t]->width, kTileSize);
                ASSERT_EQ(store.tiles[t]->height, kTileSize);
            }
    }
}

TEST_F(PackRobustnessTest, DamagedTileRecordsFailCleanly)
{
    std::mt19937 rng(77);
    for (bool zlib : {true, false}) {
        SCOPED_TRACE(zlib ? "zlib" : "snappy");
        TiledImage32 s32;
        TiledImage8 s8;
        TiledImage1 s1;
        Paint(s32, rng, 0xFF000000u);
        Paint(s8, rng, 0x80);
        Paint(s1, rng, 1);
        CFile f;
        ASSERT_TRUE(f.OpenWrite(Path("r32.bin")));
        ASSERT_TRUE(WriteKvxTiles32(s32, f, zlib));
        ASSERT_TRUE(f.Close());
        ASSERT_TRUE(f.OpenWrite(Path("r8.bin")));
        ASSERT_TRUE(WriteKvxTiles8(s8, f, zlib));
        ASSERT_TRUE(f.Close());
        ASSERT_TRUE(f.OpenWrite(Path("r1.bin")));
        ASSERT_TRUE(WriteKvxTiles1(s1, f, zlib));
        ASSERT_TRUE(f.Close());
        SweepRecords<CImage32>(Bytes("r32.bin"), rng, 1500, &ReadKvxTiles32);
        SweepRecords<CImage8>(Bytes("r8.bin"), rng, 1500, &ReadKvxTiles8);
        SweepRecords<CImage1>(Bytes("r1.bin"), rng, 1500, &ReadKvxTiles1);
    }
}

TEST_F(PackRobustnessTest, DamagedRowBlocksFailCleanly)
{
    std::mt19937 rng(91);
    TiledImage32 source;
    Paint(source, rng, 0xFF000000u);
    CBitBuffer buffer(0x100000);
    ASSERT_TRUE(WriteKvxRows32(source, buffer));
    const std::vector<std::uint8_t> original(buffer.data, buffer.data + buffer.bytePos);
    const std::size_t block = 4 + 256 * 4;
    ASSERT_EQ(original.size() % block, 0u);
    for (int i = 0; i < 2000; ++i) {
        std::vector<std::uint8_t> bytes = original;
        std::size_t cut = 0;
        Damage(bytes, rng, cut);
        TiledImage32 store;
        ASSERT_TRUE(store.Resize(kStoreWidth, kStoreHeight));
        const bool ok = ReadKvxRows32(store, bytes.data(), static_cast<int>(bytes.size()));
        // A block is 4 + 256 * 4 = 1028 bytes. A cut at 2056 leaves two whole blocks and proves
        // nothing, but a cut at 2057 leaves a torn one that has to be refused.
        if (cut % block != 0) {
            ASSERT_FALSE(ok) << "cut at " << cut;
        }
        for (int t = 0; t < store.tileCount; ++t)
            if (store.tiles[t]) {
                ASSERT_EQ(store.tiles[t]->width, kTileSize);
            }
    }
}

}  // namespace pack_robustness_test
} // namespace vorn
