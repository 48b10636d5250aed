/*
 * Checks packing and unpacking of zlib streams held in memory. Compress makes the blocks and
 * Sample the repeatable data; tests then inflate the blocks whole, damaged, cut short or into too
 * little room. The contract they share is that a refused block leaves the destination untouched,
 * while the reported length still tells the full size if the stream itself was sound. The in-place
 * reader is measured against the checked one, and Python's zlib serves as an outside judge of the
 * format.
 */
#include "engine/support/byte_buffer.h"
#include "engine/support/zlib_block.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <random>
#include <vector>

namespace vorn {
namespace zlib_block_test {

using Bytes = std::vector<std::uint8_t>;

// Packs src with 64 bytes of room beyond its own size, which covers short inputs whose header and
// checksum outweigh the saving. The block is then cut to the length reported. Empty input gives an
// empty vector, not a stream without content.
Bytes Compress(const Bytes& src)
{
    int outLen = -1;
    Bytes block(src.size() + 64);
    EXPECT_TRUE(ZlibCompress(src.data(), static_cast<int>(src.size()), block.data(), outLen,
                             static_cast<int>(block.size())));
    block.resize(static_cast<std::size_t>(outLen));
    return block;
}

// About one byte in seven is random and the others rise by one every 64 positions, wrapping at
// 256: byte 130 is 2 unless it is a random one. The data therefore shrinks, but not to almost
// nothing as zeros do. The same seed gives the same bytes on each run.
Bytes Sample(std::size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    Bytes bytes(n);
    for (std::size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<std::uint8_t>(rng() % 7 == 0 ? rng() : i / 64);
    return bytes;
}

// The block with some bits of one byte flipped: a damaged stream in the
// middle, a wrong checksum at the end.
Bytes Flipped(Bytes block, std::size_t at, std::uint8_t bits)
{
    block[at] ^= bits;
    return block;
}

TEST(ZlibBlock_RoundTrip, PlainStreamWithoutQtPrefix)
{
    const Bytes zeros(1000, 0);
    const Bytes block = Compress(zeros);
    // Two header bytes and a four-byte checksum are the least a zlib stream has around its data.
    // Qt's qCompress would put a four-byte big-endian length in front, so for 1000 the block would
    // begin with 0, not 0x78.
    ASSERT_GE(block.size(), 6u);
    EXPECT_EQ(block[0], 0x78);
    EXPECT_EQ(block[1], 0x9c);

    struct Case {
        int expectedSize;
        bool ok;
    };
    // The size given is an upper bound, not a demand: 4000 accepts a stream of 1000 bytes. With
    // 999 or 0 the call fails, yet reports 1000, so a caller can make room and try again.
    for (const Case& c : {Case{1000, true}, Case{4000, true}, Case{999, false}, Case{0, false}}) {
        Bytes out(static_cast<std::size_t>(c.expectedSize), 0x55);
        int outLen = -1;
        EXPECT_EQ(ZlibDecompress(block.data(), static_cast<int>(block.size()), out.data(), outLen, c.expectedSize), c.ok)
            << c.expectedSize;
        EXPECT_EQ(outLen, 1000) << "the inflated length is told in every complete case";
        if (c.ok)
            EXPECT_TRUE(std::equal(zeros.begin(), zeros.end(), out.begin()));
        else
            EXPECT_EQ(out, Bytes(out.size(), 0x55)) << "a refused block leaves the destination untouched";
    }

    // The inflated bytes go behind what the buffer already holds: 2 + 1000 = 1002.
    CByteBuffer buffer;
    buffer.AppendString("hd");
    EXPECT_TRUE(ZlibDecompressToBuffer(block.data(), static_cast<int>(block.size()), buffer));
    ASSERT_EQ(buffer.Size(), 1002);
    EXPECT_EQ(std::memcmp(buffer.Data() + 2, zeros.data(), 1000), 0);

    for (unsigned seed : {1u, 2u, 3u}) {
        // The seed changes the length as well as the content: 100777, 101554 and 102331 bytes.
        const Bytes data = Sample(100000 + seed * 777, seed);
        const Bytes packed = Compress(data);
        Bytes out(data.size());
        int outLen = 0;
        ASSERT_TRUE(ZlibDecompress(packed.data(), static_cast<int>(packed.size()), out.data(), outLen,
                                   static_cast<int>(out.size())));
        EXPECT_EQ(out, data);
    }
}

TEST(ZlibBlock_Compress, SmallCapacityTellsTheNeededLengthAndEmptyInputGivesEmptyBlock)
{
    const Bytes data = Sample(5000, 9);
    const Bytes block = Compress(data);
    // One byte too few is the closest refusal there is; the length reported must be the full one,
    // not the capacity.
    Bytes small(block.size() - 1, 0xee);
    int outLen = 0;
    EXPECT_FALSE(ZlibCompress(data.data(), 5000, small.data(), outLen, static_cast<int>(small.size())));
    EXPECT_EQ(outLen, static_cast<int>(block.size()));
    EXPECT_EQ(small, Bytes(block.size() - 1, 0xee)) << "the destination stays untouched";

    outLen = -1;
    // With nothing to pack, null pointers and zero capacity are accepted, and the result has no
    // zlib header at all.
    EXPECT_TRUE(ZlibCompress(nullptr, 0, nullptr, outLen, 0));
    EXPECT_EQ(outLen, 0);
}

// Blocks come from files: none of these may crash, hang or allocate what the
// block claims.
TEST(ZlibBlock_Hostile, TruncatedGarbageAndOversizedBlocksFailCleanly)
{
    const Bytes data = Sample(20000, 4);
    const Bytes block = Compress(data);
    const Bytes corrupt = Flipped(block, block.size() / 2, 0x5a);
    // The last byte belongs to the checksum, so the data inflates correctly and only the final
    // comparison can refuse the block.
    const Bytes badChecksum = Flipped(block, block.size() - 1, 1);
    Bytes garbage = Sample(300, 5);
    // The low four bits of the first byte name the method, and deflate is 8. With 2 there, the
    // header itself is wrong.
    garbage[0] = 0x12;
    // This block has zero bytes, because empty input packs to nothing; reading it back is a
    // failure, not an empty result.
    const Bytes emptyStream = Compress(Bytes());

    struct Case {
        const char* what;
        Bytes bytes;
    };
    const std::vector<Case> cases = {
        {"truncated", Bytes(block.begin(), block.begin() + static_cast<long>(block.size() / 2))},
        {"header only", Bytes(block.begin(), block.begin() + 2)},
        {"flipped byte", corrupt},
        {"bad checksum", badChecksum},
        {"garbage", garbage},
        {"empty stream", emptyStream},
    };
    for (const Case& c : cases) {
        Bytes out(data.size(), 0x3c);
        // A damaged stream has no length to tell, so -7 must still be there afterwards. That sets
        // it apart from a sound stream that is merely too long, where the length is written.
        int outLen = -7;
        EXPECT_FALSE(ZlibDecompress(c.bytes.data(), static_cast<int>(c.bytes.size()), out.data(), outLen,
                                    static_cast<int>(out.size())))
            << c.what;
        EXPECT_EQ(outLen, -7) << c.what;
        EXPECT_EQ(out, Bytes(data.size(), 0x3c)) << c.what;
        CByteBuffer buffer;
        EXPECT_FALSE(ZlibDecompressToBuffer(c.bytes.data(), static_cast<int>(c.bytes.size()), buffer)) << c.what;
        EXPECT_EQ(buffer.Size(), 0) << c.what;
    }
    int outLen = 0;
    // Null source, zero source length and negative room are each refused. The destination is null
    // in these calls, so they must end before anything is written.
    EXPECT_FALSE(ZlibDecompress(nullptr, 10, nullptr, outLen, 10));
    EXPECT_FALSE(ZlibDecompress(block.data(), 0, nullptr, outLen, 0));
    EXPECT_FALSE(ZlibDecompress(block.data(), static_cast<int>(block.size()), nullptr, outLen, -1));

    // Trailing record padding after the end of the stream is ignored.
    Bytes padded = block;
    padded.insert(padded.end(), 3, 0);
    Bytes out(data.size());
    EXPECT_TRUE(ZlibDecompress(padded.data(), static_cast<int>(padded.size()), out.data(), outLen,
                               static_cast<int>(out.size())));
    EXPECT_EQ(out, data);
}

TEST(ZlibBlock_Hostile, OutputBeyondTheCallersBoundIsNeverStored)
{
    // 16 MiB of zeros packs into about 16 KiB: a record that claims a small
    // size but carries this must not make us allocate the whole output.
    const int big = 16 << 20;
    const Bytes block = Compress(Bytes(static_cast<std::size_t>(big), 0));
    ASSERT_LT(block.size(), 20000u);

    Bytes tile(4096, 0x11);
    int outLen = 0;
    // A zlib stream does not carry its inflated length, so 16777216 can only come from decoding to
    // the end, even though just 4096 bytes may be stored.
    EXPECT_FALSE(ZlibDecompress(block.data(), static_cast<int>(block.size()), tile.data(), outLen, 4096));
    EXPECT_EQ(outLen, big);
    EXPECT_EQ(tile, Bytes(4096, 0x11)) << "no part of a too long stream reaches the destination";

    // Destinations of several MiB take another route to the same contract.
    const int large = 6 << 20;
    Bytes wide(static_cast<std::size_t>(large), 0x22);
    EXPECT_FALSE(ZlibDecompress(block.data(), static_cast<int>(block.size()), wide.data(), outLen, large));
    EXPECT_EQ(outLen, big);
    EXPECT_EQ(wide, Bytes(static_cast<std::size_t>(large), 0x22));
    // Half a stream has to fail on this route as well, again without a byte reaching the
    // destination.
    const Bytes truncated(block.begin(), block.begin() + static_cast<long>(block.size() / 2));
    EXPECT_FALSE(ZlibDecompress(truncated.data(), static_cast<int>(truncated.size()), wide.data(), outLen, large));
    EXPECT_EQ(wide, Bytes(static_cast<std::size_t>(large), 0x22));
    // The ten bytes beyond the stream show that a successful call writes no further than the
    // inflated length.
    Bytes roomy(static_cast<std::size_t>(big) + 10, 0x22);
    EXPECT_TRUE(ZlibDecompress(block.data(), static_cast<int>(block.size()), roomy.data(), outLen,
                               static_cast<int>(roomy.size())));
    EXPECT_EQ(outLen, big);
    EXPECT_TRUE(std::all_of(roomy.begin(), roomy.begin() + big, [](std::uint8_t b) { return b == 0; }));
    EXPECT_EQ(roomy.back(), 0x22);

    CByteBuffer buffer;
    buffer.AppendString("keep");
    // The last argument limits the bytes added, not the buffer's total size: below, a limit of
    // exactly 16777216 passes although four bytes are already stored, while one less fails.
    EXPECT_FALSE(ZlibDecompressToBuffer(block.data(), static_cast<int>(block.size()), buffer, 1 << 20));
    EXPECT_EQ(buffer.Size(), 4) << "a refused block leaves the buffer as it was";
    EXPECT_STREQ(reinterpret_cast<const char*>(buffer.Data()), "keep");
    EXPECT_FALSE(ZlibDecompressToBuffer(block.data(), static_cast<int>(block.size()), buffer, big - 1));
    EXPECT_TRUE(ZlibDecompressToBuffer(block.data(), static_cast<int>(block.size()), buffer, big));
    EXPECT_EQ(buffer.Size(), big + 4);
}

TEST(ZlibBlock_Into, AnswersAsTheCheckedReaderDoes)
{
    // The in-place inflate gives ZlibDecompress's answer and length for
    // blocks that fit exactly, fall short, run over by one byte or by many,
    // and for damaged ones; after a true its bytes are the stream's.
    const Bytes data = Sample(20000, 6);
    const Bytes block = Compress(data);
    const Bytes corrupt = Flipped(block, block.size() / 2, 0x5a);
    const Bytes badChecksum = Flipped(block, block.size() - 1, 1);
    Bytes padded = block;
    padded.insert(padded.end(), 3, 0);
    // In the truncated case the nine missing bytes are the four of the checksum and five of the
    // packed data before it.
    const struct {
        const char* what;
        Bytes bytes;
        int room;
    } cases[] = {
        {"exact", block, 20000},        {"room to spare", block, 20100},
        {"one byte short", block, 19999}, {"far too small", block, 100},
        {"padded", padded, 20000},      {"truncated", Bytes(block.begin(), block.end() - 9), 20000},
        {"flipped byte", corrupt, 20000}, {"bad checksum", badChecksum, 20000},
        {"empty stream", Compress(Bytes()), 20000}, {"no room", block, 0},
    };
    for (const auto& c : cases) {
        // One byte more than the room is allocated and filled with 0x3c, so that a write past the
        // end changes it. It also keeps the pointer usable when the room is 0.
        Bytes checked(static_cast<std::size_t>(c.room) + 1, 0x3c), into(static_cast<std::size_t>(c.room) + 1, 0x3c);
        int checkedLen = -7, intoLen = -7;
        const bool want = ZlibDecompress(c.bytes.data(), static_cast<int>(c.bytes.size()), checked.data(),
                                         checkedLen, c.room);
        const bool got = ZlibDecompressInto(c.bytes.data(), static_cast<int>(c.bytes.size()), into.data(), intoLen,
                                            c.room);
        EXPECT_EQ(got, want) << c.what;
        // After a refusal neither length nor bytes are compared, so the in-place reader may have
        // written part of its output by then.
        if (!want)
            continue;
        EXPECT_EQ(intoLen, checkedLen) << c.what;
        // The whole vectors are compared: with a room of 20100, the 101 bytes after the stream
        // must also match what the checked reader leaves.
        EXPECT_EQ(into, checked) << c.what;
        EXPECT_EQ(into.back(), 0x3c) << c.what << ": nothing past the room";
    }
}

// Our blocks are the plain zlib format: Python's zlib module reads them, and
// we read the ones it writes.
TEST(ZlibBlock_CrossCheck, PythonZlibReadsOursAndWeReadPythons)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        GTEST_SKIP() << "python3 is not installed; zlib cross-check not run";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    const Bytes data = Sample(70000, 21);
    const Bytes ours = Compress(data);
    // Hex keeps each block on one line. Raw bytes could contain a newline and end Python's
    // readline too early.
    const QByteArray oursHex = QByteArray(reinterpret_cast<const char*>(ours.data()), static_cast<int>(ours.size())).toHex();
    const QByteArray dataHex = QByteArray(reinterpret_cast<const char*>(data.data()), static_cast<int>(data.size())).toHex();

    // Python gets our block and the data; it checks one against the other and
    // answers with its own compressed block of the same data.
    const QString script = QStringLiteral(
        "import sys, zlib\n"
        "ours = bytes.fromhex(sys.stdin.readline().strip())\n"
        "data = bytes.fromhex(sys.stdin.readline().strip())\n"
        "if zlib.decompress(ours) != data:\n"
        "    sys.exit(3)\n"
        "sys.stdout.write(zlib.compress(data, -1).hex())\n");
    QProcess process;
    process.start(python, {QStringLiteral("-c"), script});
    ASSERT_TRUE(process.waitForStarted(10000));
    process.write(oursHex + '\n' + dataHex + '\n');
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished(60000));
    // The exit code means something only after a normal exit, so this is checked first. Code 3 is
    // the script's own sign that our block inflated to other data.
    ASSERT_EQ(process.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(process.exitCode(), 0) << "Python could not inflate our block: " << process.readAllStandardError().toStdString();

    const QByteArray theirs = QByteArray::fromHex(process.readAllStandardOutput());
    ASSERT_GT(theirs.size(), 2);
    EXPECT_EQ(static_cast<std::uint8_t>(theirs[0]), 0x78);
    Bytes out(data.size());
    int outLen = 0;
    // Only the inflated data is compared, not the packed bytes, since two compressors may pack the
    // same data differently.
    ASSERT_TRUE(ZlibDecompress(reinterpret_cast<const std::uint8_t*>(theirs.constData()), theirs.size(), out.data(),
                               outLen, static_cast<int>(out.size())));
    EXPECT_EQ(outLen, static_cast<int>(data.size()));
    EXPECT_EQ(out, data);
}

}  // namespace zlib_block_test
} // namespace vorn
