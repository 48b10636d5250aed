// Entries read in place: from the reader's reused buffer for a file, from
// the bytes themselves for a pack held in memory. The bytes must be the
// entry's whatever order entries of other sizes are read in, a large raw
// entry must come back whole from its pieces read on several threads, and
// a failure must hand out nothing.
#include "engine/file/pack_reader.h"
#include "engine/file/pack_writer.h"
#include "engine/file/read_budget.h"
#include "engine/support/file.h"

#include "pack_test_files.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace vorn {
namespace pack_in_place_test {

using PackInPlaceTest = PackFileTest;

// Bytes that differ from one position to the next over a long run, so a
// piece read into the wrong place shows.
std::vector<std::uint8_t> Pattern(std::size_t n, std::uint32_t seed)
{
    std::vector<std::uint8_t> v(n);
    std::uint32_t h = seed;
    for (std::size_t i = 0; i < n; ++i) {
        h = h * 1664525u + 1013904223u;
        v[i] = static_cast<std::uint8_t>(h >> 24);
    }
    return v;
}

struct TEntryCase {
    const char* name;
    std::size_t size;
    std::uint32_t compression;
};

// Small and large, raw and zlib, and one past several read pieces with an
// odd tail; read out of order, so the reused buffer grows and shrinks.
const TEntryCase kEntryCases[] = {
    {"small_raw", 300, kPacRaw},          {"large_raw", (9u << 20) + 123, kPacRaw},
    {"small_zlib", 5000, kPacZlib},       {"large_zlib", (6u << 20) + 7, kPacZlib},
    {"medium_raw", (1u << 20) + 1, kPacRaw}, {"empty", 0, kPacRaw},
};

std::vector<std::uint8_t> Content(const TEntryCase& c)
{
    return Pattern(c.size, static_cast<std::uint32_t>(c.size) + c.compression);
}

void WriteCases(const std::wstring& path)
{
    CFile f;
    ASSERT_TRUE(f.OpenWrite(path));
    for (const TEntryCase& c : kEntryCases) {
        const std::vector<std::uint8_t> data = Content(c);
        ASSERT_TRUE(WritePacEntry(f, data.data(), static_cast<int>(data.size()), c.name, c.compression)) << c.name;
    }
    ASSERT_TRUE(FinishPack(f));
}

// File offset of the data of the pack's entry number index.
std::size_t DataOffset(const std::vector<std::uint8_t>& pack, int index)
{
    std::size_t at = 0;
    for (int i = 0; i < index; ++i)
        at += kPacHeaderSize + U32At(pack, at + 12);
    return at + kPacHeaderSize;
}

TEST_F(PackInPlaceTest, EveryEntryReadsBackFromAFileAndFromMemoryInAnyOrder)
{
    WriteCases(Path("p.pac"));
    const std::vector<std::uint8_t> file = Bytes("p.pac");
    const std::uint8_t* const memoryEnd = file.data() + file.size();
    for (const bool fromMemory : {false, true}) {
        CPacReader reader;
        ASSERT_TRUE(fromMemory ? reader.OpenMemory(file.data(), file.size()) : reader.Open(Path("p.pac")));
        // Forward, backward, then forward again on the same reader.
        std::vector<const TEntryCase*> order;
        for (const TEntryCase& c : kEntryCases)
            order.push_back(&c);
        for (auto it = std::rbegin(kEntryCases); it != std::rend(kEntryCases); ++it)
            order.push_back(&*it);
        for (const TEntryCase& c : kEntryCases)
            order.push_back(&c);
        for (const TEntryCase* c : order) {
            SCOPED_TRACE(std::string(c->name) + (fromMemory ? " from memory" : " from a file"));
            TPacEntryHeader header;
            const std::uint8_t* data = nullptr;
            std::size_t size = 99;
            ASSERT_TRUE(reader.ReadEntryInPlace(c->name, header, data, size));
            EXPECT_EQ(header.compression, c->compression);
            ASSERT_EQ(size, c->size);
            if (size == 0)
                continue;
            EXPECT_EQ(std::vector<std::uint8_t>(data, data + size), Content(*c));
            // A raw entry of a pack in memory is those very bytes, not a copy.
            const bool inMemory = data >= file.data() && data < memoryEnd;
            EXPECT_EQ(inMemory, fromMemory && c->compression == kPacRaw);
        }
    }
}

TEST_F(PackInPlaceTest, RefusedEntriesHandOutNothing)
{
    WriteCases(Path("p.pac"));
    const std::vector<std::uint8_t> file = Bytes("p.pac");
    // The same pack cut inside the large raw entry, and with the large zlib
    // entry's stream changed inside: it no longer checks out.
    const std::size_t largeRawData = DataOffset(file, 1);
    std::vector<std::uint8_t> cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(largeRawData + 4096));
    Put("cut.pac", cut);
    std::vector<std::uint8_t> damaged = file;
    const std::size_t largeZlibData = DataOffset(file, 3);
    for (std::size_t i = 100000; i < 104096; ++i)
        damaged[largeZlibData + i] ^= 0x5a;
    Put("damaged.pac", damaged);

    struct TRefusal {
        const char* file;
        const char* entry;
        std::int64_t maxSize;
    };
    const TRefusal refusals[] = {
        {"p.pac", "missing", INT32_MAX},
        {"p.pac", "large_raw", static_cast<std::int64_t>(kEntryCases[1].size) - 1},
        {"p.pac", "large_zlib", 1 << 20},
        {"cut.pac", "large_raw", INT32_MAX},
        {"cut.pac", "large_zlib", INT32_MAX},
        {"damaged.pac", "large_zlib", INT32_MAX},
    };
    for (const TRefusal& r : refusals) {
        SCOPED_TRACE(std::string(r.file) + " " + r.entry);
        CPacReader reader;
        ASSERT_TRUE(reader.Open(Path(r.file)));
        // A good read first, so a failure cannot hand out its bytes.
        TPacEntryHeader header;
        const std::uint8_t* data = nullptr;
        std::size_t size = 0;
        ASSERT_TRUE(reader.ReadEntryInPlace("small_raw", header, data, size));
        EXPECT_FALSE(reader.ReadEntryInPlace(r.entry, header, data, size, r.maxSize));
        EXPECT_EQ(data, nullptr);
        EXPECT_EQ(size, 0u);
    }
}

TEST_F(PackInPlaceTest, UnderABudgetAnEntryIsHandedOutOnceAndItsInflationIsPaidFirst)
{
    WriteCases(Path("p.pac"));
    CPacReader reader;
    ASSERT_TRUE(reader.Open(Path("p.pac")));
    CReadBudget budget(static_cast<std::int64_t>(kEntryCases[3].size) + 100);
    reader.budget = &budget;
    TPacEntryHeader header;
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    ASSERT_TRUE(reader.ReadEntryInPlace("large_zlib", header, data, size));
    EXPECT_EQ(budget.Inflated(), static_cast<std::int64_t>(kEntryCases[3].size));
    EXPECT_FALSE(reader.ReadEntryInPlace("large_zlib", header, data, size));
    // A raw entry costs no inflation; a second zlib one passes the limit.
    EXPECT_TRUE(reader.ReadEntryInPlace("large_raw", header, data, size));
    EXPECT_FALSE(reader.ReadEntryInPlace("small_zlib", header, data, size));
    EXPECT_TRUE(budget.Exceeded());
}

// The descriptors the process holds.
int OpenDescriptors()
{
    int n = 0;
    for (auto it = std::filesystem::directory_iterator("/proc/self/fd"); it != std::filesystem::directory_iterator();
         ++it)
        ++n;
    return n;
}

TEST_F(PackInPlaceTest, ReadingAheadLeavesTheEntriesWholeAndLetsGoOfTheFileOnceDone)
{
    WriteCases(Path("p.pac"));
    const int before = OpenDescriptors();
    for (int round = 0; round < 3; ++round) {
        CPacReader reader;
        ASSERT_TRUE(reader.Open(Path("p.pac")));
        reader.ReadAheadToEnd();
        for (const TEntryCase& c : kEntryCases) {
            SCOPED_TRACE(c.name);
            TPacEntryHeader header;
            const std::uint8_t* data = nullptr;
            std::size_t size = 0;
            ASSERT_TRUE(reader.ReadEntryInPlace(c.name, header, data, size));
            ASSERT_EQ(size, c.size);
            if (size > 0) {
                EXPECT_EQ(std::vector<std::uint8_t>(data, data + size), Content(c));
            }
        }
    }
    // The reading ahead runs on a thread of its own and may outlast the readers.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (OpenDescriptors() > before && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(OpenDescriptors(), before);
}

} // namespace pack_in_place_test
} // namespace vorn
