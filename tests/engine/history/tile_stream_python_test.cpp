// Our tile streams read by an independent parser: a Python script walks the
// byte layout (entry heads, codes, values, lengths, zero padding to 4) and
// decompresses the Snappy blocks with python3-snappy; a block that Python
// compresses is read back by our reader. Skipped without python3 and its
// snappy module.
#include "engine/history/tile_stream.h"

#include "engine/support/bit_buffer.h"

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace vorn {
namespace tile_stream_python_test {

// Walks the stream by the layout alone and fails on any deviation.
constexpr const char* kParser = R"PY(
import json, struct, sys, snappy
data = open(sys.argv[1], 'rb').read()
tile, vb = int(sys.argv[2]), int(sys.argv[3])
out = open(sys.argv[4], 'wb')
pos = 0
def u32():
    global pos
    v = struct.unpack_from('<I', data, pos)[0]
    pos += 4
    return v
def pad():
    global pos
    while pos % 4:
        assert data[pos] == 0, 'padding byte not 0 at %d' % pos
        pos += 1
n = u32()
entries = []
for _ in range(n):
    assert pos % 4 == 0, 'entry not aligned'
    col, row, code = struct.unpack_from('<iiI', data, pos)
    pos += 12
    e = {'col': col, 'row': row, 'code': code}
    if code == 255:
        e['value'] = data[pos:pos + vb].hex()
        pos += vb
        pad()
    elif code in (0, 2):
        length = u32()
        block = data[pos:pos + length]
        assert len(block) == length, 'block runs past the end'
        pos += length
        pad()
        raw = snappy.uncompress(block) if code == 2 else block
        assert len(raw) == tile, 'tile of %d bytes' % len(raw)
        out.write(raw)
    else:
        assert code == 128, 'unknown code %d' % code
    entries.append(e)
assert pos == len(data), 'trailing bytes'
pattern = bytes(((i * 7) ^ (i >> 7)) & 255 for i in range(tile))
open(sys.argv[5], 'wb').write(snappy.compress(pattern))
print(json.dumps(entries))
)PY";

// Returns the first interpreter that starts and can import snappy, or an empty string when none
// does, which makes the test skip itself. waitForFinished also returns false when the program does
// not exist or takes longer than 20 seconds, so such a candidate is passed over like one without
// the module.
QString SnappyPython()
{
    for (const QString& candidate : {QStringLiteral("python3"), QStringLiteral("/usr/bin/python3")}) {
        QProcess p;
        p.start(candidate, {"-c", "import snappy"});
        if (p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
            return candidate;
    }
    return QString();
}

// Has to stay the same formula as `pattern` in kParser, or the last comparison of the test fails.
// The term i >> 7 changes every 128 bytes: i = 128 gives (896 ^ 1) & 255 = 129, where i * 7 alone
// would repeat every 256 bytes.
std::uint8_t Pattern(int i)
{
    return static_cast<std::uint8_t>(((i * 7) ^ (i >> 7)) & 255);
}

// Left undefined on purpose of the typed test: a pixel kind without a specialization below does
// not compile.
template <class T>
struct TKind;

template <>
struct TKind<CImage32> {
    // 128 x 128 pixels of 4 bytes. The script gets this number as `tile` and holds every raw or
    // decompressed block to it.
    static constexpr int kTileBytes = 65536;
    static constexpr int kValueBytes = 4;
    static bool Write(TTileStream& s, const TiledImage32& img, const TRect* r) { return s.Write32(img, r); }
    static bool Restore(const TTileStream& s, TiledImage32& img) { return s.Restore32(img); }
    // Four different bytes, so a wrong byte order shows: the stream must hold ee ff c0 80.
    static TBpp32 Value() { return 0x80c0ffeeu; }
    // The top byte is set and the sum stays far below 24 bits (at most 383 * 131 + 126 * 7 =
    // 51,055), so a dot is never 0, the value of the pixels around it.
    static TBpp32 Dot(int x, int y) { return 0xff000000u | static_cast<TBpp32>(x * 131 + y * 7); }
};

template <>
struct TKind<CImage8> {
    static constexpr int kTileBytes = 16384;
    static constexpr int kValueBytes = 1;
    static bool Write(TTileStream& s, const TiledImage8& img, const TRect* r) { return s.Write8(img, r); }
    static bool Restore(const TTileStream& s, TiledImage8& img) { return s.Restore8(img); }
    static TBpp8 Value() { return 0xa5; }
    static TBpp8 Dot(int x, int y) { return static_cast<TBpp8>(x * 3 + y); }
};

template <>
struct TKind<CImage1> {
    // One bit per pixel: 128 x 128 / 8. A uniform value still takes a whole byte in the stream,
    // hence kValueBytes of 1.
    static constexpr int kTileBytes = 2048;
    static constexpr int kValueBytes = 1;
    static bool Write(TTileStream& s, const TiledImage1& img, const TRect* r) { return s.Write1(img, r); }
    static bool Restore(const TTileStream& s, TiledImage1& img) { return s.Restore1(img); }
    static TBpp1 Value() { return 1; }
    static TBpp1 Dot(int x, int y) { return static_cast<TBpp1>((x ^ y) & 1); }
};

// The value's bytes in stream order, little-endian.
QString ValueHex(std::uint64_t v, int bytes)
{
    // Built byte by byte so that the result does not depend on the host. The digits come out in
    // lower case, as Python's hex() prints them.
    QByteArray b;
    for (int i = 0; i < bytes; ++i)
        b.append(static_cast<char>((v >> (8 * i)) & 0xff));
    return QString::fromLatin1(b.toHex());
}

// A file that cannot be opened gives an empty array, which the size and emptiness checks of the
// caller turn into a failure.
QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

template <class T>
class TileStreamPython : public ::testing::Test {};
using PythonKinds = ::testing::Types<CImage32, CImage8, CImage1>;
TYPED_TEST_SUITE(TileStreamPython, PythonKinds);

TYPED_TEST(TileStreamPython, PythonReadsOurStreamsAndWeReadItsBlocks)
{
    using K = TKind<TypeParam>;
    const QString python = SnappyPython();
    if (python.isEmpty())
        GTEST_SKIP() << "python3 with the snappy module (Debian python3-snappy) is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    // Tiles across row 0: (-1) outside the grid, (0) absent with fill 0,
    // (1) absent with a non-zero fill, (2) present and varied, (3) present
    // and uniform.
    TiledImage<TypeParam> img;
    // Four tiles across and one down, columns 0 to 3.
    ASSERT_TRUE(img.Resize(4 * 128, 128));
    img.SetTileFill(1, 0, K::Value());
    for (int y = 0; y < 128; y += 3)
        for (int x = 256; x < 384; x += 5)
            img.SetPixel(x, y, K::Dot(x, y));
    // Gives every column a tile, so that the fill of column 3 and the clearing of columns 0 and 1
    // below start from the same state.
    ASSERT_TRUE(img.FillAbsentTiles(0));
    img.FillRect(384, 0, 128, 128, K::Value());
    for (int col : {0, 1})
        img.ClearTile(col, 0);
    // Set again after the clearing, so the entry expected for column 1 does not rest on what the
    // calls above left there.
    img.SetTileFill(1, 0, K::Value());
    ASSERT_NE(img.FindTile(2, 0), nullptr);
    ASSERT_NE(img.FindTile(3, 0), nullptr);

    TTileStream stream(kTileStreamSnappy);
    // Covers x from -10 to 511 and y from 0 to 99: pixel -10 lies in column -1, pixel 511 in
    // column 3, and all rows lie in tile row 0. That makes five entries.
    const TRect r(-10, 0, 4 * 128 + 10, 100);
    ASSERT_TRUE(K::Write(stream, img, &r));
    const QString streamPath = dir.filePath("stream.bin");
    {
        // The inner block closes the file, and so flushes it, before Python opens it.
        QFile f(streamPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(stream.data->data), stream.data->bytePos);
    }

    QProcess p;
    // With -c the script's argv[0] is "-c", so the stream path is argv[1] and the other arguments
    // follow in the order the script reads them.
    p.start(python, {"-c", kParser, streamPath, QString::number(K::kTileBytes), QString::number(K::kValueBytes),
                     dir.filePath("tiles.bin"), dir.filePath("block.bin")});
    ASSERT_TRUE(p.waitForFinished(60000));
    // A failed assert in the script ends it with a non-zero code, and its traceback on standard
    // error becomes the failure message.
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QJsonArray entries = QJsonDocument::fromJson(p.readAllStandardOutput()).array();

    struct TExpected {
        int col;
        int code;
    };
    // An absent tile with fill 0 and a position outside the grid both give 128, which carries no
    // payload. A non-zero fill and a present uniform tile both give 255 with the value.
    const TExpected expected[] = {{-1, 128}, {0, 128}, {1, 255}, {2, kTileStreamSnappy}, {3, 255}};
    ASSERT_EQ(entries.size(), 5);
    for (int i = 0; i < 5; ++i) {
        const QJsonObject e = entries[i].toObject();
        EXPECT_EQ(e["col"].toInt(), expected[i].col) << i;
        EXPECT_EQ(e["row"].toInt(), 0) << i;
        EXPECT_EQ(e["code"].toInt(), expected[i].code) << i;
        // The script adds the "value" key for code 255 alone.
        if (expected[i].code == 255) {
            EXPECT_EQ(e["value"].toString(), ValueHex(K::Value(), K::kValueBytes)) << i;
        }
    }
    // Python's decompression of our one Snappy block is the tile's buffer.
    const QByteArray tiles = ReadFile(dir.filePath("tiles.bin"));
    // Entries of codes 128 and 255 write nothing to this file, so its size is that of column 2's
    // tile.
    ASSERT_EQ(tiles.size(), K::kTileBytes);
    EXPECT_EQ(std::memcmp(tiles.constData(), img.FindTile(2, 0)->Data(), K::kTileBytes), 0);

    // The other way: a stream around Python's block restores its pattern.
    const QByteArray block = ReadFile(dir.filePath("block.bin"));
    ASSERT_FALSE(block.isEmpty());
    std::vector<std::uint8_t> bytes;
    // Count 1, then column 1, row 0, code 2 and the block's length: 20 bytes, little-endian. The
    // length leaves out the padding added below.
    for (std::uint32_t v : {1u, 1u, 0u, 2u, static_cast<std::uint32_t>(block.size())})
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    bytes.insert(bytes.end(), block.begin(), block.end());
    while (bytes.size() % 4 != 0)
        bytes.push_back(0);
    TTileStream theirs;
    ASSERT_TRUE(theirs.data->WriteBytes(bytes.data(), static_cast<int>(bytes.size())));
    // A successful write sets this flag itself. These bytes went straight into the buffer, so it
    // is set by hand.
    theirs.present = true;
    TiledImage<TypeParam> target;
    // Two tiles wide, so that column 1 of the entry lies inside the grid.
    ASSERT_TRUE(target.Resize(256, 128));
    ASSERT_TRUE(K::Restore(theirs, target));
    ASSERT_NE(target.FindTile(1, 0), nullptr);
    const auto* got = reinterpret_cast<const std::uint8_t*>(target.FindTile(1, 0)->Data());
    for (int i = 0; i < K::kTileBytes; ++i)
        ASSERT_EQ(got[i], Pattern(i)) << i;
}

}  // namespace tile_stream_python_test
} // namespace vorn
