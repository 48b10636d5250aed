// Files that try to make an open inflate far more than their layers can
// hold: many layers naming one huge zlib entry, tile records that repeat a
// position, an entry larger than its layer. Each is read through the
// reader's inflated-byte count, so the bound is checked without timing.
// And an open whose progress callback asks it to stop.
#include "engine/document/manga_document.h"
#include "engine/document/material_draw_allowance.h"
#include "engine/file/kvx_container.h"
#include "engine/file/native_save_options.h"
#include "engine/file/pack_reader.h"
#include "engine/file/read_budget.h"
#include "engine/file/row_blocks.h"
#include "engine/image/tile_memory.h"
#include "engine/support/parallel.h"
#include "engine/support/bit_buffer.h"
#include "engine/support/file_system.h"
#include "kvx_fixture.h"
#include "pack_test_files.h"
#include "support/fake_progress_clock.h"

#include <gtest/gtest.h>
#include <tinyxml.h>
#include <zlib.h>

#include <cstdio>
#include <functional>
#include <new>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vorn {
namespace kvx_read_budget_test {

constexpr std::int64_t kMiB = 1 << 20;

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// A zlib stream of `size` zero bytes, made piece by piece so the test never
// holds them.
std::vector<std::uint8_t> DeflatedZeros(std::int64_t size)
{
    std::vector<std::uint8_t> out;
    z_stream zs{};
    EXPECT_EQ(deflateInit(&zs, Z_DEFAULT_COMPRESSION), Z_OK);
    const std::vector<std::uint8_t> zeros(static_cast<std::size_t>(kMiB), 0);
    std::uint8_t chunk[65536];
    std::int64_t left = size;
    int rc = Z_OK;
    do {
        const std::int64_t piece = std::min<std::int64_t>(left, kMiB);
        zs.next_in = const_cast<Bytef*>(zeros.data());
        zs.avail_in = static_cast<uInt>(piece);
        left -= piece;
        const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        do {
            zs.next_out = chunk;
            zs.avail_out = sizeof chunk;
            rc = deflate(&zs, flush);
            out.insert(out.end(), chunk, chunk + (sizeof chunk - zs.avail_out));
        } while (zs.avail_out == 0);
    } while (left > 0);
    EXPECT_EQ(rc, Z_STREAM_END);
    deflateEnd(&zs);
    return out;
}

void AppendEntry(std::vector<std::uint8_t>& pack, const std::string& name, std::uint32_t compression,
                 const std::vector<std::uint8_t>& stored, std::uint32_t originalSize)
{
    std::vector<std::uint8_t> header(132, 0);
    std::memcpy(header.data(), "PAC ", 4);
    SetU32At(header, 4, static_cast<std::uint32_t>(stored.size() + 132));
    SetU32At(header, 8, compression);
    SetU32At(header, 12, static_cast<std::uint32_t>(stored.size()));
    SetU32At(header, 16, originalSize);
    std::memcpy(header.data() + 68, name.data(), name.size());
    pack.insert(pack.end(), header.begin(), header.end());
    pack.insert(pack.end(), stored.begin(), stored.end());
}

// Tile records of `count` records, all at column 0, row 0, each a zlib
// stream of one opaque 32-bit tile.
std::vector<std::uint8_t> RepeatedTileRecords(int count)
{
    std::vector<std::uint8_t> tile(128 * 128 * 4);
    for (std::size_t i = 0; i < tile.size(); i += 4)
        std::memcpy(&tile[i], "\x10\x20\x30\xff", 4);
    uLongf length = compressBound(static_cast<uLong>(tile.size()));
    std::vector<std::uint8_t> packed(length);
    EXPECT_EQ(compress(packed.data(), &length, tile.data(), static_cast<uLong>(tile.size())), Z_OK);
    packed.resize(length);
    std::vector<std::uint8_t> out;
    PutU32(out, static_cast<std::uint32_t>(count));
    PutU32(out, 128);
    for (int k = 0; k < count; ++k) {
        PutU32(out, 0);
        PutU32(out, 0);
        PutU32(out, 0);
        PutU32(out, static_cast<std::uint32_t>(packed.size()));
        out.insert(out.end(), packed.begin(), packed.end());
        while (out.size() % 4 != 0)
            out.push_back(0);
    }
    return out;
}

class KvxReadBudgetTest : public PackFileTest {
public:
    // A container of a canvas of side x side with the given layer elements
    // and binary part.
    std::wstring Container(int side, const std::string& layers, const std::vector<std::uint8_t>& pack)
    {
        const std::string s = std::to_string(side);
        const std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><Kvwapp width=\"" + s + "\" height=\"" + s +
                                "\"><Layers active=\"0\">" + layers + "</Layers></Kvwapp>";
        std::vector<std::uint8_t> f(20, 0);
        std::memcpy(f.data(), "kvwpack", 8);
        SetU32At(f, 12, static_cast<std::uint32_t>(xml.size()));
        SetU32At(f, 16, static_cast<std::uint32_t>(pack.size()));
        f.insert(f.end(), xml.begin(), xml.end());
        f.insert(f.end(), pack.begin(), pack.end());
        Put("budget.kvx", f);
        return Path("budget.kvx");
    }
};

std::string LayerElements(int count, int side, const std::string& bin)
{
    std::string out;
    for (int i = 0; i < count; ++i)
        out += "<Layer width=\"" + std::to_string(side) + "\" height=\"" + std::to_string(side) + "\" id=\"" +
               std::to_string(i) + "\" name=\"L" + std::to_string(i) + "\" binType=\"2\" bin=\"" +
               (bin.empty() ? "layer" + std::to_string(i) + "img" : bin) + "\" type=\"32bpp\" />";
    return out;
}

TEST_F(KvxReadBudgetTest, LayersSharingOneHugeEntryInflateItOnceAtMost)
{
    constexpr std::int64_t kHuge = 200 * kMiB;
    // Twenty layers name one entry of 200 MB of zeros (tile records with a
    // count of 0): a file of a few hundred kilobytes.
    std::vector<std::uint8_t> pack;
    AppendEntry(pack, "big", 1, DeflatedZeros(kHuge), static_cast<std::uint32_t>(kHuge));
    ASSERT_LT(pack.size(), static_cast<std::size_t>(kMiB));
    struct Case {
        int side;
        // Bytes the open may inflate: the entry once when one layer of the
        // canvas can hold it, nothing when none can.
        std::int64_t inflated;
        std::size_t missing;
    };
    const Case cases[] = {{8192, kHuge, 19}, {2000, 0, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        const std::wstring path = Container(c.side, LayerElements(20, c.side, "big"), pack);
        CMangaDocument doc(nullptr, nullptr);
        TKvxReadInfo info;
        ASSERT_TRUE(LoadKvxDocument(doc, path, nullptr, info, nullptr));
        EXPECT_EQ(info.inflatedBytes, c.inflated);
        EXPECT_EQ(info.missingLayers.size(), c.missing);
        EXPECT_EQ(doc.LayerCount(), 20);
    }
}

TEST_F(KvxReadBudgetTest, TileRecordsRepeatingAPositionPastTheBudgetAreRefused)
{
    // One 256 x 256 layer holds four tiles; what it may inflate is those and
    // the margin for the document's own entries, about 64 MB. Each record
    // inflates a 64 KiB tile.
    struct Case {
        int records;
        bool opens;
    };
    const Case cases[] = {{4, true}, {900, true}, {1200, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.records);
        std::vector<std::uint8_t> pack;
        const std::vector<std::uint8_t> records = RepeatedTileRecords(c.records);
        AppendEntry(pack, "layer0img", 0, records, static_cast<std::uint32_t>(records.size()));
        const std::wstring path = Container(256, LayerElements(1, 256, ""), pack);
        CMangaDocument doc(nullptr, nullptr);
        TKvxReadInfo info;
        EXPECT_EQ(LoadKvxDocument(doc, path, nullptr, info, nullptr), c.opens);
        EXPECT_EQ(info.error, c.opens ? EKvxReadError::kNone : EKvxReadError::kDamaged);
        // Nothing past the refused charge was inflated.
        EXPECT_EQ(info.inflatedBytes, c.opens ? std::int64_t{c.records} * 65536 : 0);
        if (c.opens) {
            EXPECT_EQ(doc.GetLayer(0)->store32.GetPixel(5, 5), 0xff302010u);
        }
    }
}

// A frame element draws over the whole canvas for a few dozen bytes, and a
// layer holds a thousand of them. The open draws what its allowance holds
// (32 canvases' worth here), keeps every item, names the layer, and a save
// writes every item back.
TEST_F(KvxReadBudgetTest, MaterialsPastTheDrawingAllowanceAreKeptUndrawn)
{
    constexpr int kSide = 1024;
    constexpr int kItems = 40;
    ASSERT_EQ(MaterialDrawAllowance(kSide, kSide), std::int64_t{32} * kSide * kSide);
    std::string items;
    for (int i = 0; i < kItems; ++i)
        items += "<Material type=\"frameRect\" x0=\"0\" y0=\"0\" x1=\"1024\" y1=\"1024\" fw=\"2\" red=\"" +
                 std::to_string(i) + "\" />";
    std::string layer = LayerElements(1, kSide, "");
    layer.replace(layer.size() - 2, 2, ">" + items + "</Layer>");
    const std::wstring path = Container(kSide, layer, {});

    CMangaDocument doc(nullptr, nullptr);
    TKvxReadInfo info;
    ASSERT_TRUE(LoadKvxDocument(doc, path, nullptr, info, nullptr));
    ASSERT_EQ(info.missingLayers.size(), 1u);
    EXPECT_EQ(info.missingLayers[0], L"L0");
    const CMangaMaterialList& list = doc.GetLayer(0)->materials;
    ASSERT_EQ(list.Count(), kItems);
    // Each frame is charged the whole canvas: the first 32 are drawn, the
    // 32nd last, on the frames' shared band.
    EXPECT_EQ(list.overlay.GetPixel(1, 500), 0xff1f0000u);

    const std::wstring again = Path("again.kvx");
    ASSERT_TRUE(SaveKvxDocument(doc, again, TKvxSaveOptions()));
    CMangaDocument reopened(nullptr, nullptr);
    TKvxReadInfo reread;
    ASSERT_TRUE(LoadKvxDocument(reopened, again, nullptr, reread, nullptr));
    ASSERT_EQ(reopened.GetLayer(0)->materials.Count(), kItems);
    EXPECT_EQ(reopened.GetLayer(0)->materials.Get(kItems - 1)->state.color, 0xff270000u);
}

// The row-block entry of a picture of one colour.
std::vector<std::uint8_t> FlatPictureEntry(int side, TBpp32 colour)
{
    TiledImage32 pixels;
    EXPECT_TRUE(pixels.Resize(side, side));
    EXPECT_TRUE(pixels.FillRect(0, 0, side, side, colour));
    CBitBuffer buffer(4096);
    EXPECT_TRUE(WriteKvxRows32(pixels, buffer));
    return std::vector<std::uint8_t>(buffer.data, buffer.data + buffer.bytePos);
}

// The address space the process holds now, in bytes; 0 when unknown.
rlim_t AddressSpaceHeld()
{
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f)
        return 0;
    char line[256];
    rlim_t kb = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmSize:", 7) == 0)
            kb = std::strtoull(line + 7, nullptr, 10);
    std::fclose(f);
    return kb * 1024;
}

// Runs open() in a forked child whose address space may grow by `more`
// bytes, on one thread; its exit code, or -1 when it ended otherwise
// (killed, or memory ran out where nothing catches it).
int ExitCodeUnderAddressCap(rlim_t more, const std::function<int()>& open)
{
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        SetMultithreadingEnabled(false);
        const rlimit cap{AddressSpaceHeld() + more, RLIM_INFINITY};
        if (cap.rlim_cur == more || ::setrlimit(RLIMIT_AS, &cap) != 0)
            ::_exit(99);
        int code = 98;
        try {
            code = open();
        } catch (const std::bad_alloc&) {
            code = 97;
        }
        std::fflush(nullptr);
        ::_exit(code);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// A few hundred bytes declare the largest canvas and items drawn over all
// of it: a frame as wide as the file allows, a picture of one colour grown
// past the canvas, pictures whose entries are missing grown as far as the
// file allows. Each costs tiles only where its pixels vary, and the open
// fits in a small fraction of what a canvas of tiles takes (3.4 GB), which a
// child process under a cap on its address space shows for the peak.
TEST_F(KvxReadBudgetTest, ItemsOverTheLargestCanvasMakeTilesOnlyWhereTheirPixelsVary)
{
    constexpr int kSide = 30000;
    const std::string missing = "<Material type=\"bitmap\" width=\"1\" height=\"1\" x=\"15000\" y=\"15000\" "
                                "mulx=\"65536\" muly=\"65536\" />";
    struct Case {
        const char* name;
        std::string items;
        bool picture;
        TBpp32 corner;
        TBpp32 centre;
    };
    const Case cases[] = {
        {"frame", "<Material type=\"frameRect\" x0=\"0\" y0=\"0\" x1=\"30000\" y1=\"30000\" fw=\"16384\" "
                  "red=\"200\" />", false, 0xffc80000u, 0u},
        {"picture", "<Material type=\"bitmap\" width=\"8\" height=\"8\" x=\"15000\" y=\"15000\" mulx=\"5000\" "
                    "muly=\"5000\" />", true, 0xff112233u, 0xff112233u},
        {"missing pictures", missing + missing + missing + missing + missing, false, 0u, 0u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> pack;
        if (c.picture) {
            const std::vector<std::uint8_t> entry = FlatPictureEntry(8, 0xff112233u);
            AppendEntry(pack, "layer0overlay0", 0, entry, static_cast<std::uint32_t>(entry.size()));
        }
        std::string layer = LayerElements(1, kSide, "");
        layer.replace(layer.size() - 2, 2, ">" + c.items + "</Layer>");
        const std::wstring path = Container(kSide, layer, pack);
#if !defined(__SANITIZE_ADDRESS__)
        // AddressSanitizer reserves address space of its own as it goes.
        const int capped = ExitCodeUnderAddressCap(rlim_t{512} << 20, [&path] {
            CMangaDocument doc(nullptr, nullptr);
            TKvxReadInfo info;
            if (!LoadKvxDocument(doc, path, nullptr, info, nullptr))
                return 1;
            return doc.GetLayer(0)->materials.overlayIncomplete ? 2 : 0;
        });
        EXPECT_EQ(capped, 0);
#endif
        CMangaDocument doc(nullptr, nullptr);
        TKvxReadInfo info;
        const bool opened = LoadKvxDocument(doc, path, nullptr, info, nullptr);
        ASSERT_TRUE(opened);
        CMangaMaterialList& list = doc.GetLayer(0)->materials;
        EXPECT_FALSE(list.overlayIncomplete);
        for (const auto& [x, y] : {std::pair{0, 0}, {kSide - 1, 0}, {0, kSide - 1}, {kSide - 1, kSide - 1}})
            EXPECT_EQ(list.overlay.GetPixel(x, y), c.corner) << x << ", " << y;
        EXPECT_EQ(list.overlay.GetPixel(kSide / 2, kSide / 2), c.centre);
        // The frame's tiles lie on its inner edge; the levels' on the edges
        // of their regions and of the canvas.
        EXPECT_LE(AllocatedTiles(list.overlay), 64);
        std::int64_t levelTiles = 0;
        for (int n = 0; n < kReducedLevelCount; ++n)
            levelTiles += list.levels.levels[n] ? AllocatedTiles(*list.levels.levels[n]) : 0;
        EXPECT_LE(levelTiles, 1024);
    }
}

TEST(KvxReadAllowance, CountsEveryLayerKindAndDeclaredPicture)
{
    TiXmlDocument xml;
    xml.Parse("<Layers>"
              "<Layer width=\"200\" height=\"100\" type=\"32bpp\" />"
              "<Layer width=\"128\" height=\"128\" type=\"8bpp\" />"
              "<Layer width=\"129\" height=\"1\" type=\"1bpp\" />"
              "<Layer width=\"50\" height=\"50\" type=\"folder\" />"
              "<Layer width=\"0\" height=\"50\" type=\"32bpp\" />"
              "<Layer width=\"10\" height=\"10\" type=\"vector\"><S width=\"65\" height=\"2\" /></Layer>"
              "</Layers>");
    const std::int64_t margin = KvxReadAllowance(nullptr);
    const std::int64_t layer32 = 2 * 1 * 65536 + 128 * 4 + 8;
    const std::int64_t layer8 = 16384 + 128 * 4 + 8;
    const std::int64_t layer1 = 2 * 2048 + 128 * 4 + 8;
    const std::int64_t picture = 2 * (4 + 128 * 4);
    EXPECT_EQ(KvxReadAllowance(xml.FirstChildElement("Layers")), margin + layer32 + layer8 + layer1 + picture);
    // An entry of a layer may be its tiles stored even when they do not
    // compress.
    EXPECT_EQ(KvxLayerEntryLimit(kLayer32bpp, 200, 100), 8 + 2 * (20 + 2 * 65536));
    EXPECT_EQ(KvxLayerEntryLimit(kLayerFolder, 200, 100), 0);
}

TEST_F(KvxReadBudgetTest, AReaderUnderABudgetHandsEachEntryOutOnceAndChargesItsInflation)
{
    std::vector<std::uint8_t> pack;
    const std::vector<std::uint8_t> raw(100, 7);
    AppendEntry(pack, "raw", 0, raw, 100);
    AppendEntry(pack, "zip", 1, DeflatedZeros(5000), 5000);
    Put("p.pac", pack);
    struct Case {
        std::int64_t limit;
        bool zipRead;
    };
    for (const Case c : {Case{5000, true}, Case{4999, false}}) {
        SCOPED_TRACE(c.limit);
        CPacReader reader;
        ASSERT_TRUE(reader.Open(Path("p.pac")));
        CReadBudget budget(c.limit);
        reader.budget = &budget;
        TPacEntryHeader header;
        std::vector<std::uint8_t> data;
        EXPECT_TRUE(reader.ReadEntry("raw", header, data));
        EXPECT_EQ(data, raw);
        EXPECT_FALSE(reader.ReadEntry("raw", header, data));
        EXPECT_TRUE(data.empty());
        EXPECT_EQ(reader.ReadEntry("zip", header, data), c.zipRead);
        EXPECT_EQ(data.size(), c.zipRead ? 5000u : 0u);
        EXPECT_EQ(budget.Inflated(), c.zipRead ? 5000 : 0);
        EXPECT_EQ(budget.Exceeded(), !c.zipRead);
        // Only headers are scanned: an entry can still be found.
        EXPECT_TRUE(reader.FindEntry("raw", header));
    }
    // Without a budget an entry reads as often as asked, within the size
    // the caller allows.
    CPacReader reader;
    ASSERT_TRUE(reader.Open(Path("p.pac")));
    TPacEntryHeader header;
    std::vector<std::uint8_t> data;
    EXPECT_TRUE(reader.ReadEntry("zip", header, data));
    EXPECT_TRUE(reader.ReadEntry("zip", header, data));
    EXPECT_FALSE(reader.ReadEntry("zip", header, data, 4999));
    EXPECT_TRUE(data.empty());
}

int g_reports = 0;
int g_stopAt = 0;

int StopAtReport(TNumberVariant)
{
    return ++g_reports >= g_stopAt ? 0 : 1;
}

TEST_F(KvxReadBudgetTest, AProgressAnswerOfZeroCancelsTheOpenAndLeavesNoPartFile)
{
    CMangaDocument saved(nullptr, nullptr);
    test::BuildFixture(saved);
    ASSERT_TRUE(SaveKvxDocument(saved, Path("good.kvx"), TKvxSaveOptions()));
    // The read's first report is passed on.
    const test::TFakeProgressClock clock;
    g_reports = 0;
    g_stopAt = 1;
    CMangaDocument doc(nullptr, nullptr);
    TKvxReadInfo info;
    EXPECT_FALSE(LoadKvxDocument(doc, Path("good.kvx"), nullptr, info, StopAtReport));
    EXPECT_EQ(g_reports, 1);
    EXPECT_EQ(info.error, EKvxReadError::kCancelled);
    EXPECT_FALSE(FileExists(KvxXmlPartPath(KvxTempFolder())));
    // A callback that lets it go on gives the whole document.
    g_stopAt = 1 << 30;
    CMangaDocument whole(nullptr, nullptr);
    TKvxReadInfo wholeInfo;
    ASSERT_TRUE(LoadKvxDocument(whole, Path("good.kvx"), nullptr, wholeInfo, StopAtReport));
    test::ExpectSameDocument(saved, whole);
}

} // namespace kvx_read_budget_test
} // namespace vorn
