/*
 * Checks pack writing and reading against each other and against the bytes on disk. A test writes
 * entries in an inner scope, ends the pack with FinishPack and then opens the file with
 * CPacReader, because the reader works from the finished file. An entry is a 132-byte header
 * followed by its stored bytes, with nothing between entries, so offsets are worked out by hand
 * and header fields are compared or patched at fixed places. Failed reads are also expected to
 * leave the output vector empty.
 */
#include "engine/file/pack_reader.h"
#include "engine/file/pack_writer.h"
#include "engine/support/file.h"

#include "pack_test_files.h"

#include <zlib.h>
#include <unistd.h>

#include <cstring>
#include <numeric>
#include <string>

namespace vorn {
namespace pack_test {

using PackTest = PackFileTest;

// A pattern that repeats every 13 bytes, 0, 7, 1, 8, 2 and so on, so it packs well. A shorter
// sample is the start of a longer one, and only the length tells them apart.
std::vector<std::uint8_t> Sample(int n)
{
    std::vector<std::uint8_t> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        v[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>((i * 7) % 13);
    return v;
}

// zlib's own default-level stream of the data, for an independent check of
// the stored bytes.
std::vector<std::uint8_t> ZlibReference(const std::vector<std::uint8_t>& data)
{
    // compressBound gives the worst case; compress2 then sets size to the length it really used,
    // and the buffer is cut to that.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::vector<std::uint8_t> out(size);
    // HeaderBytesRawAndZlib compares this byte for byte with the pack, so writer and reference
    // have to use the same level.
    EXPECT_EQ(compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), Z_DEFAULT_COMPRESSION), Z_OK);
    out.resize(size);
    return out;
}

// Checks one header at offset at: magic at 0, entry size at 4, compression at 8, stored size at
// 12, original size at 16, zeros from 20 to 67 and the name from 68 to 131. All numbers are
// little-endian.
void ExpectHeader(const std::vector<std::uint8_t>& file, std::size_t at, std::uint32_t compression,
                  std::uint32_t stored, std::uint32_t original, const std::string& name)
{
    ASSERT_GE(file.size(), at + kPacHeaderSize);
    EXPECT_EQ(std::string(file.begin() + static_cast<long>(at), file.begin() + static_cast<long>(at) + 4), "PAC ");
    EXPECT_EQ(U32At(file, at + 4), stored + 132);
    EXPECT_EQ(U32At(file, at + 8), compression);
    EXPECT_EQ(U32At(file, at + 12), stored);
    EXPECT_EQ(U32At(file, at + 16), original);
    for (std::size_t i = 20; i < 68; ++i)
        EXPECT_EQ(file[at + i], 0) << "reserved byte " << i;
    std::string field(file.begin() + static_cast<long>(at + 68), file.begin() + static_cast<long>(at + 132));
    EXPECT_EQ(field, name + std::string(64 - name.size(), '\0'));
}

TEST_F(PackTest, HeaderBytesRawAndZlib)
{
    const std::vector<std::uint8_t> raw = Sample(300);
    const std::vector<std::uint8_t> packed = ZlibReference(raw);
    {
        CFile f;
        ASSERT_TRUE(f.OpenWrite(Path("a.pac")));
        ASSERT_TRUE(WritePacEntry(f, raw.data(), 300, "icc_rgb", kPacRaw));
        ASSERT_TRUE(WritePacEntry(f, raw.data(), 300, "thumb", kPacZlib));
        ASSERT_TRUE(FinishPack(f));
    }
    const std::vector<std::uint8_t> file = Bytes("a.pac");
    // Raw data starts at 132, the second header at 132 + 300 = 432 and its stream at 564; the
    // exact total rules out padding.
    ASSERT_EQ(file.size(), 132u + 300u + 132u + packed.size());
    ExpectHeader(file, 0, 0, 300, 300, "icc_rgb");
    EXPECT_TRUE(std::equal(raw.begin(), raw.end(), file.begin() + 132));
    ExpectHeader(file, 432, 1, static_cast<std::uint32_t>(packed.size()), 300, "thumb");
    EXPECT_TRUE(std::equal(packed.begin(), packed.end(), file.begin() + 564));

    CPacReader reader;
    ASSERT_TRUE(reader.Open(Path("a.pac")));
    EXPECT_EQ(reader.FileSize(), static_cast<std::int64_t>(file.size()));
    for (const char* name : {"icc_rgb", "thumb"}) {
        TPacEntryHeader header;
        std::vector<std::uint8_t> data;
        ASSERT_TRUE(reader.ReadEntry(name, header, data)) << name;
        EXPECT_EQ(header.name, name);
        EXPECT_EQ(data, raw) << name;
    }
}

TEST_F(PackTest, NameOf63BytesFitsAnd64IsRefused)
{
    const std::string name63(63, 'n');
    const std::string name64(64, 'n');
    const std::vector<std::uint8_t> data = Sample(10);
    {
        CFile f;
        ASSERT_TRUE(f.OpenWrite(Path("n.pac")));
        // The name field has 64 bytes and one is kept for the closing zero, so 63 is the limit. A
        // refused entry must not leave a part of itself behind, hence the check of the position.
        EXPECT_FALSE(WritePacEntry(f, data.data(), 10, name64, kPacRaw));
        EXPECT_FALSE(WritePacEntry(f, data.data(), 10, name64, kPacZlib));
        EXPECT_EQ(f.position, 0);
        std::int64_t at = 0;
        WritePacPlaceholder(f, at);
        f.Write(data.data(), 10);
        EXPECT_FALSE(RewritePacHeader(f, at, 10, name64));
        EXPECT_TRUE(RewritePacHeader(f, at, 10, name63));
        // The explicit length keeps the zero inside the string. In a zero-padded field such a name
        // could not be told from plain nul.
        EXPECT_FALSE(WritePacEntry(f, data.data(), 10, std::string("nul\0inside", 10), kPacRaw));
        ASSERT_TRUE(FinishPack(f));
    }
    EXPECT_EQ(Bytes("n.pac").size(), 142u);
    CPacReader reader;
    ASSERT_TRUE(reader.Open(Path("n.pac")));
    TPacEntryHeader header;
    std::vector<std::uint8_t> got;
    ASSERT_TRUE(reader.ReadEntry(name63, header, got));
    EXPECT_EQ(got, data);
    // Names must match in full; neither a longer one nor a 62-byte beginning may find the entry.
    EXPECT_FALSE(reader.FindEntry(name64, header));
    EXPECT_FALSE(reader.FindEntry(name63.substr(0, 62), header));

    CFile target;
    ASSERT_TRUE(target.OpenWrite(Path("copy.pac")));
    EXPECT_FALSE(reader.CopyEntry(name63, name64, target));
    EXPECT_EQ(target.position, 0);
    target.Discard();
}

TEST_F(PackTest, StreamedEntryIsRawAndWritingGoesOnWhereItStood)
{
    const std::vector<std::uint8_t> data = Sample(1000);
    {
        CFile f;
        ASSERT_TRUE(f.OpenWrite(Path("s.pac")));
        ASSERT_TRUE(WritePacEntry(f, data.data(), 5, "first", kPacZlib));
        std::int64_t at = 0;
        // For data whose size is not known yet: reserve the header, note where the data starts,
        // write it, then fill in the header at the saved offset with the difference of positions.
        WritePacPlaceholder(f, at);
        const std::int64_t start = f.position;
        f.Write(data.data(), 1000);
        const std::int64_t before = f.position;
        ASSERT_TRUE(RewritePacHeader(f, at, f.position - start, "layer0img"));
        // The rewrite goes back to the header, so it has to return to the end; otherwise the next
        // entry would overwrite the streamed data.
        EXPECT_EQ(f.position, before);
        ASSERT_TRUE(WritePacEntry(f, data.data(), 0, "empty", kPacRaw));
        ASSERT_TRUE(FinishPack(f));
    }
    CPacReader reader;
    ASSERT_TRUE(reader.Open(Path("s.pac")));
    TPacEntryHeader header;
    std::vector<std::uint8_t> got;
    ASSERT_TRUE(reader.ReadEntry("layer0img", header, got));
    EXPECT_EQ(header.compression, kPacRaw);
    EXPECT_EQ(header.storedSize, 1000u);
    EXPECT_EQ(header.originalSize, 1000u);
    EXPECT_EQ(header.entrySize, 1132u);
    EXPECT_EQ(got, data);
    // The entry after the streamed one is reached through its stored size.
    got.assign(3, 1);
    ASSERT_TRUE(reader.ReadEntry("empty", header, got));
    EXPECT_EQ(header.originalSize, 0u);
    EXPECT_TRUE(got.empty());
}

TEST_F(PackTest, LookupsByNameOffsetAndDuplicates)
{
    const std::vector<std::uint8_t> a = Sample(20);
    const std::vector<std::uint8_t> b = Sample(33);
    std::int64_t secondAt = 0;
    {
        CFile f;
        ASSERT_TRUE(f.OpenWrite(Path("d.pac")));
        const char prefix[] = "<xml part>";
        // Ten bytes, without the closing zero of the literal, so the pack starts at 10 and the
        // second entry at 10 + 132 + 20 = 162.
        f.Write(prefix, 10);
        ASSERT_TRUE(WritePacEntry(f, a.data(), 20, "dup", kPacRaw));
        secondAt = f.position;
        ASSERT_TRUE(WritePacEntry(f, b.data(), 33, "dup", kPacZlib));
        ASSERT_TRUE(FinishPack(f));
    }
    CPacReader reader;
    ASSERT_TRUE(reader.Open(Path("d.pac")));
    TPacEntryHeader header;
    std::vector<std::uint8_t> got;
    // From the start the scan meets the XML text: no magic, nothing found.
    EXPECT_FALSE(reader.FindEntry("dup", header));
    reader.SetBaseOffset(10);
    // Of two entries with one name the first after the base offset wins; moving the base past it
    // reaches the second.
    ASSERT_TRUE(reader.ReadEntry("dup", header, got));
    EXPECT_EQ(got, a);
    EXPECT_FALSE(reader.ReadEntry("missing", header, got));
    EXPECT_TRUE(got.empty());
    reader.SetBaseOffset(secondAt);
    ASSERT_TRUE(reader.ReadEntry("dup", header, got));
    EXPECT_EQ(got, b);
    // One byte off, the scan finds no magic and must stop, not search on for the next header.
    reader.SetBaseOffset(secondAt + 1);
    EXPECT_FALSE(reader.FindEntry("dup", header));

    ASSERT_TRUE(ReadPacEntryFromFile(Path("d.pac"), 10, "dup", header, got));
    EXPECT_EQ(got, a);
    EXPECT_FALSE(ReadPacEntryFromFile(Path("none.pac"), 0, "dup", header, got));
    EXPECT_FALSE(reader.Open(Path("none.pac")));
}

// The headers are read once per open and base offset: a pack of thousands
// of entries finds each of them, and what a reader found in one pack never
// answers for the next it opens, from a file or from memory.
TEST_F(PackTest, ManyEntriesAreFoundAndAReopenedReaderSeesOnlyTheNewPack)
{
    constexpr int kEntries = 20000;
    {
        CFile f;
        ASSERT_TRUE(f.OpenWrite(Path("many.pac")));
        for (int i = 0; i < kEntries; ++i) {
            const std::uint8_t byte = static_cast<std::uint8_t>(i);
            ASSERT_TRUE(WritePacEntry(f, &byte, 1, "e" + std::to_string(i), kPacRaw));
        }
        ASSERT_TRUE(FinishPack(f));
        CFile g;
        ASSERT_TRUE(g.OpenWrite(Path("other.pac")));
        const std::uint8_t byte = 77;
        ASSERT_TRUE(WritePacEntry(g, &byte, 1, "other", kPacRaw));
        ASSERT_TRUE(FinishPack(g));
    }
    CPacReader reader;
    ASSERT_TRUE(reader.Open(Path("many.pac")));
    TPacEntryHeader header;
    std::vector<std::uint8_t> got;
    for (int i = 0; i < kEntries; ++i) {
        ASSERT_TRUE(reader.ReadEntry("e" + std::to_string(i), header, got)) << i;
        ASSERT_EQ(got, std::vector<std::uint8_t>{static_cast<std::uint8_t>(i)});
        // A miss has to be cheap as well: reading 20000 headers again for each of 20000 misses
        // would come to 400 million.
        ASSERT_FALSE(reader.FindEntry("missing" + std::to_string(i), header));
    }

    const std::vector<std::uint8_t> other = Bytes("other.pac");
    for (const bool fromMemory : {false, true}) {
        SCOPED_TRACE(fromMemory ? "memory" : "file");
        ASSERT_TRUE(reader.Open(Path("many.pac")));
        // This lookup makes the reader gather the headers of many.pac first, so that a leftover
        // from them could show up after the switch.
        ASSERT_TRUE(reader.FindEntry("e5", header));
        if (fromMemory)
            ASSERT_TRUE(reader.OpenMemory(other.data(), other.size()));
        else
            ASSERT_TRUE(reader.Open(Path("other.pac")));
        EXPECT_FALSE(reader.FindEntry("e5", header));
        ASSERT_TRUE(reader.ReadEntry("other", header, got));
        EXPECT_EQ(got, std::vector<std::uint8_t>{77});
    }
}

TEST_F(PackTest, CopyKeepsStoredBytesUnderTheNewName)
{
    const std::vector<std::uint8_t> data = Sample(5000);
    {
        CFile f;
        ASSERT_TRUE(f.OpenWrite(Path("src.pac")));
        ASSERT_TRUE(WritePacEntry(f, data.data(), 5000, "layer3img", kPacRaw));
        ASSERT_TRUE(WritePacEntry(f, data.data(), 5000, "thumb", kPacZlib));
        ASSERT_TRUE(FinishPack(f));
    }
    CPacReader reader;
    ASSERT_TRUE(reader.Open(Path("src.pac")));
    {
        CFile target;
        ASSERT_TRUE(target.OpenWrite(Path("dst.pac")));
        EXPECT_TRUE(reader.CopyEntry("thumb", "thumb2", target));
        EXPECT_TRUE(reader.CopyEntry("layer3img", "layer0img", target));
        EXPECT_FALSE(reader.CopyEntry("absent", "x", target));
        ASSERT_TRUE(FinishPack(target));
    }
    const std::vector<std::uint8_t> src = Bytes("src.pac");
    const std::vector<std::uint8_t> dst = Bytes("dst.pac");
    ASSERT_EQ(src.size(), dst.size());
    // The zlib entry comes first in the copy: same header but the name, same bytes.
    const std::size_t zlibAt = 132 + 5000;
    // The first 68 bytes are all the header fields before the name. zlibAt is 5132, and as the
    // zlib entry is last in the source, its stored bytes run to the end of the file.
    EXPECT_TRUE(std::equal(src.begin() + zlibAt, src.begin() + zlibAt + 68, dst.begin()));
    EXPECT_TRUE(std::equal(src.begin() + zlibAt + 132, src.end(), dst.begin() + 132));
    TPacEntryHeader header;
    std::vector<std::uint8_t> got;
    ASSERT_TRUE(ReadPacEntryFromFile(Path("dst.pac"), 0, "thumb2", header, got));
    EXPECT_EQ(header.compression, kPacZlib);
    EXPECT_EQ(got, data);
    ASSERT_TRUE(ReadPacEntryFromFile(Path("dst.pac"), 0, "layer0img", header, got));
    EXPECT_EQ(got, data);
}

// Headers that lie: each must end in a clean failure without reading or
// allocating what the header claims.
TEST_F(PackTest, ForgedHeadersFailCleanly)
{
    const std::vector<std::uint8_t> data = Sample(64);
    {
        CFile f;
        ASSERT_TRUE(f.OpenWrite(Path("ok.pac")));
        ASSERT_TRUE(WritePacEntry(f, data.data(), 64, "raw", kPacRaw));
        ASSERT_TRUE(WritePacEntry(f, data.data(), 64, "zip", kPacZlib));
        ASSERT_TRUE(FinishPack(f));
    }
    const std::vector<std::uint8_t> good = Bytes("ok.pac");
    const std::size_t zipAt = 132 + 64;
    struct Case {
        const char* what;
        std::size_t at;
        std::uint32_t value;
        const char* name;
    };
    // Offsets such as 12 patch the header of raw and zipAt + n that of zip; name is the entry that
    // must then be lost. A bad stored size in raw also hides zip, because the scan steps over raw
    // by that size. The magic case writes at zipAt + 3, which hits the last magic byte and three
    // bytes of the entry size.
    const Case cases[] = {
        // A stored size that would step backwards: the scan must not loop.
        {"stored size -132", 12, 0xFFFFFF7Cu, "zip"},
        {"stored size past the end", 12, 0xFFFFFFFFu, "zip"},
        {"stored size one past the end", 12, static_cast<std::uint32_t>(good.size() - 132 + 1), "raw"},
        {"raw original larger than stored", 16, 0x7FFFFFFFu, "raw"},
        {"raw original smaller than stored", 16, 63, "raw"},
        {"zlib original of 4 GiB", zipAt + 16, 0xFFFFFFFFu, "zip"},
        {"zlib original far beyond its stream", zipAt + 16, 0x10000000u, "zip"},
        {"zlib original one short", zipAt + 16, 63, "zip"},
        {"zlib original one long", zipAt + 16, 65, "zip"},
        {"unknown compression", zipAt + 8, 2, "zip"},
        {"zlib entry with a raw stored size", zipAt + 12, 64, "zip"},
        {"bad magic", zipAt + 3, 0x11111111u, "zip"},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bytes = good;
        SetU32At(bytes, c.at, c.value);
        Put("bad.pac", bytes);
        TPacEntryHeader header;
        // Filled beforehand, so an empty vector proves that the failed read cleared it.
        std::vector<std::uint8_t> got{1, 2, 3};
        EXPECT_FALSE(ReadPacEntryFromFile(Path("bad.pac"), 0, c.name, header, got)) << c.what;
        EXPECT_TRUE(got.empty()) << c.what;
    }
    // Corrupt deflate data under a sound header.
    std::vector<std::uint8_t> bytes = good;
    // Offset 134 skips the 132-byte header and the 2-byte zlib header, so the damage falls in the
    // compressed data and the checksum.
    for (std::size_t i = zipAt + 134; i < bytes.size(); ++i)
        bytes[i] ^= 0x5A;
    Put("bad.pac", bytes);
    TPacEntryHeader header;
    std::vector<std::uint8_t> got;
    EXPECT_FALSE(ReadPacEntryFromFile(Path("bad.pac"), 0, "zip", header, got));
    EXPECT_TRUE(got.empty());
    EXPECT_TRUE(ReadPacEntryFromFile(Path("bad.pac"), 0, "raw", header, got));
}

TEST_F(PackTest, FinishReportsAFailedWrite)
{
    // Writes to /dev/full fail with a full disk error on Linux; where the device is missing there
    // is nothing to test with.
    if (::access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "no /dev/full";
    std::vector<std::uint8_t> data(1 << 16, 7);
    CFile f;
    ASSERT_TRUE(f.OpenWrite(L"/dev/full"));
    // The entry writer cannot see a buffered write fail; the finish can.
    EXPECT_TRUE(WritePacEntry(f, data.data(), static_cast<int>(data.size()), "big", kPacRaw));
    EXPECT_FALSE(FinishPack(f));
}

}  // namespace pack_test
} // namespace vorn
