// PackBits as the PSD files carry it, the bounded cursor, stored channel
// rows and the blend keys.
#include "engine/document/manga_layer.h"
#include "engine/file/psd_codec.h"
#include "engine/support/file.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vorn {
namespace psd_codec_test {

using Bytes = std::vector<std::uint8_t>;

Bytes Encode(const Bytes& src)
{
    // A refused encode is reported by EXPECT but does not stop the caller, which still gets
    // whatever is in out.
    Bytes out;
    EXPECT_TRUE(PackBitsEncode(src, out));
    return out;
}

Bytes Repeat(int n, std::uint8_t v)
{
    // The parentheses choose the count-and-value constructor; braces would be read as a list of
    // byte values.
    return Bytes(static_cast<std::size_t>(n), v);
}

TEST(PsdPackBits, EncodeGivesTheDocumentedRuns)
{
    // No two neighbours are equal, so there is no run to find and the whole row must come out as
    // literals.
    Bytes alternating;
    for (int i = 0; i < 250; ++i)
        alternating.push_back(i % 2 ? 0x55 : 0xaa);
    // A literal code c stands for c + 1 bytes, so 0x7c (124) announces 125. The 250 bytes
    // therefore need exactly two literal blocks.
    Bytes twoLiterals = {0x7c};
    twoLiterals.insert(twoLiterals.end(), alternating.begin(), alternating.begin() + 125);
    twoLiterals.push_back(0x7c);
    twoLiterals.insert(twoLiterals.end(), alternating.begin() + 125, alternating.end());

    // A code read as signed c means c + 1 literal bytes when it is 0 or more, and 1 - c copies
    // when negative: 0xff is 2 copies, 0xfc is 5, 0x84 is 125. So 130 zeros split into 125 + 5,
    // and the last of 126 equal bytes becomes a one-byte literal. In A B B B C the first B joins
    // the literal before it, which leaves a run of two.
    const struct {
        const char* what;
        Bytes in;
        Bytes out;
    } cases[] = {
        {"empty", {}, {}},
        {"one byte", {7}, {0x00, 7}},
        {"two equal", {7, 7}, {0xff, 7}},
        {"two different", {7, 8}, {0x01, 7, 8}},
        {"A B B B C", {'A', 'B', 'B', 'B', 'C'}, {0x01, 'A', 'B', 0xff, 'B', 0x00, 'C'}},
        {"125 equal", Repeat(125, 9), {0x84, 9}},
        {"126 equal", Repeat(126, 9), {0x84, 9, 0x00, 9}},
        {"130 zeros", Repeat(130, 0), {0x84, 0, 0xfc, 0}},
        {"250 alternating", alternating, twoLiterals},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Encode(c.in), c.out) << c.what;
}

TEST(PsdPackBits, FillUsesRunsOf120)
{
    // 0x89 is -119, or 120 copies, so 245 gives 120 + 120 + 5. PackBitsEncode cuts at 125 instead,
    // so the two give different bytes for the same long row, though both decode to it. A count of
    // 0 succeeds and writes nothing.
    const struct {
        int n;
        Bytes out;
    } cases[] = {
        {0, {}},
        {1, {0x00, 5}},
        {2, {0xff, 5}},
        {121, {0x89, 5, 0x00, 5}},
        {240, {0x89, 5, 0x89, 5}},
        {245, {0x89, 5, 0x89, 5, 0xfc, 5}},
    };
    for (const auto& c : cases) {
        Bytes out;
        EXPECT_TRUE(PackBitsFill(c.n, 5, out));
        EXPECT_EQ(out, c.out) << c.n;
    }
}

// Random rows of runs and noise: every encoding decodes back, uses no code
// -128 and no run above 125 bytes, and any window of the output decodes to
// the same slice.
TEST(PsdPackBits, SeededRowsDecodeBackWhole)
{
    // The fixed seed repeats the same rows on every run. The unsigned product wraps by definition,
    // and the low 8 bits are dropped because they repeat with a short period in this kind of
    // generator.
    std::uint32_t s = 12345;
    const auto next = [&s] {
        s = s * 1664525u + 1013904223u;
        return s >> 8;
    };
    for (int trial = 0; trial < 400; ++trial) {
        Bytes row;
        const int length = static_cast<int>(next() % 700);
        // Lengths run from 0 to 699, so empty rows occur too. Runs reach 200 bytes, past the 125
        // limit, which makes the encoder split them; the last run is cut at the row's length.
        while (static_cast<int>(row.size()) < length) {
            const int run = 1 + static_cast<int>(next() % 200);
            const bool noise = next() % 2;
            const auto v = static_cast<std::uint8_t>(next());
            for (int i = 0; i < run && static_cast<int>(row.size()) < length; ++i)
                row.push_back(noise ? static_cast<std::uint8_t>(next()) : v);
        }
        const Bytes code = Encode(row);
        // This walks from code to code: a literal takes its code byte plus c + 1 data bytes, a run
        // takes two bytes. Code 0x02, for example, moves on by 4.
        for (std::size_t i = 0; i < code.size();) {
            const int c = static_cast<std::int8_t>(code[i]);
            ASSERT_NE(c, -128);
            ASSERT_LE(c >= 0 ? c + 1 : 1 - c, 125);
            i += c >= 0 ? static_cast<std::size_t>(c) + 2 : 2;
        }
        // The extra byte means the buffer is never empty, even for a row of length 0.
        Bytes back(row.size() + 1, 0xee);
        std::int64_t produced = 0;
        ASSERT_TRUE(PackBitsDecode(TPsdSpan{code.data(), code.size()}, back.data(), 0,
                                   static_cast<int>(row.size()), produced));
        ASSERT_EQ(produced, static_cast<std::int64_t>(row.size()));
        back.pop_back();
        ASSERT_EQ(back, row) << "trial " << trial;

        // More than 10 bytes keeps both divisors above zero. The window starts in the first half
        // and ends before the row's last byte: with 11 bytes and from = 4, len is at most 6.
        if (row.size() > 10) {
            const int from = static_cast<int>(next() % (row.size() / 2));
            const int len = static_cast<int>(next() % (row.size() - static_cast<std::size_t>(from)));
            Bytes window(static_cast<std::size_t>(len) + 1, 0xee);
            ASSERT_TRUE(PackBitsDecode(TPsdSpan{code.data(), code.size()}, window.data(), from, len, produced));
            EXPECT_EQ(window.back(), 0xee) << "nothing past the window";
            window.pop_back();
            EXPECT_EQ(window, Bytes(row.begin() + from, row.begin() + from + len));
        }
    }
}

TEST(PsdPackBits, DecodeRefusesCodesPastTheirData)
{
    std::uint8_t dst[8] = {};
    std::int64_t produced = 0;
    // Code 0x05 promises six literal bytes and only two follow.
    const Bytes shortLiteral = {0x05, 1, 2};
    EXPECT_FALSE(PackBitsDecode(TPsdSpan{shortLiteral.data(), shortLiteral.size()}, dst, 0, 8, produced));
    // 0xfd asks for four copies, but the byte to repeat is not there.
    const Bytes lonelyRepeat = {0xfd};
    EXPECT_FALSE(PackBitsDecode(TPsdSpan{lonelyRepeat.data(), lonelyRepeat.size()}, dst, 0, 8, produced));
    // 0x80 is skipped as a single byte with no data. Eight bytes were asked for and one was made,
    // yet the call succeeds, so a caller that needs a full row must compare produced itself.
    const Bytes noOp = {0x80, 0x00, 3};
    EXPECT_TRUE(PackBitsDecode(TPsdSpan{noOp.data(), noOp.size()}, dst, 0, 8, produced));
    EXPECT_EQ(produced, 1);
    EXPECT_EQ(dst[0], 3);

    // The stream form stops at exactly n bytes and drops what a run adds past them.
    const Bytes stream = {0xfd, 9, 0x01, 1, 2};
    // 0xfd, 9 gives exactly the four bytes wanted, so the literal after it is not needed.
    CPsdCursor c(TPsdSpan{stream.data(), stream.size()});
    std::uint8_t four[4] = {};
    EXPECT_TRUE(ReadPackBits(c, four, 4));
    EXPECT_EQ(Bytes(four, four + 4), (Bytes{9, 9, 9, 9}));
    // With room for three, the same run of four is one too many; the call reports failure.
    CPsdCursor overrun(TPsdSpan{stream.data(), stream.size()});
    std::uint8_t three[3] = {};
    EXPECT_FALSE(ReadPackBits(overrun, three, 3));
    // The first three bytes hold the run of four and a bare literal code. Six bytes are wanted, so
    // the input ends too soon, and unlike PackBitsDecode this form does not accept a short result.
    CPsdCursor truncated(TPsdSpan{stream.data(), 3});
    std::uint8_t six[6] = {};
    EXPECT_FALSE(ReadPackBits(truncated, six, 6));
}

TEST(PsdCursor, FailsAndStaysFailedPastTheEnd)
{
    const Bytes b = {0x12, 0x34, 0x56, 0x78, 0x9a};
    CPsdCursor c(TPsdSpan{b.data(), b.size()});
    // Values are read high byte first. One byte is left after this, too few for U16, which gives 0
    // and moves to the end; from then on each read gives 0 and Ok stays false.
    EXPECT_EQ(c.U32(), 0x12345678u);
    EXPECT_EQ(c.U16(), 0u);
    EXPECT_FALSE(c.Ok());
    EXPECT_EQ(c.Position(), b.size());
    EXPECT_EQ(c.U8(), 0u);
    EXPECT_FALSE(c.Ok());

    CPsdCursor d(TPsdSpan{b.data(), b.size()});
    EXPECT_EQ(d.I16(), 0x1234);
    // Taking exactly the last three bytes is allowed. One more gives a null span, so callers must
    // check data before using it.
    EXPECT_TRUE(d.Bytes(3).data != nullptr);
    EXPECT_EQ(d.Bytes(1).data, nullptr);
    EXPECT_FALSE(d.Seek(6));
    EXPECT_FALSE(d.Ok());
}

// Each PackBits row is decoded from exactly its own count: a row whose codes
// run past it is damaged, and a wrong count never shifts the rows after it.
TEST(PsdRowSource, KeepsEveryRowInsideItsCount)
{
    // Row 0: literal "1 2 3" (4 bytes); row 1: repeat 7 x3 (2 bytes).
    const Bytes data = {0x02, 1, 2, 3, 0xfe, 7};
    // Counts are big-endian 16-bit values, here 4 and 2, and the rows are 3 pixels wide.
    const Bytes goodCounts = {0, 4, 0, 2};
    CPsdRowSource rows;
    ASSERT_TRUE(rows.InitPackBits(TPsdSpan{goodCounts.data(), 4}, TPsdSpan{data.data(), data.size()}, 3, 2));
    ASSERT_TRUE(rows.SkipRows(1));
    std::uint8_t second[3] = {};
    ASSERT_TRUE(rows.Next(second, 0, 3));
    EXPECT_EQ(second[2], 7) << "skipping a row moves past its count";
    // Initialising again starts over at row 0.
    ASSERT_TRUE(rows.InitPackBits(TPsdSpan{goodCounts.data(), 4}, TPsdSpan{data.data(), data.size()}, 3, 2));
    std::uint8_t row[3] = {};
    ASSERT_TRUE(rows.Next(row, 0, 3));
    EXPECT_EQ(Bytes(row, row + 3), (Bytes{1, 2, 3}));
    ASSERT_TRUE(rows.Next(row, 0, 3));
    EXPECT_EQ(Bytes(row, row + 3), (Bytes{7, 7, 7}));
    EXPECT_FALSE(rows.Next(row, 0, 3)) << "no third row";

    // The counts still add up to the 6 bytes present, so InitPackBits accepts them. Row 0 then
    // gets only 02 01 02, one byte short of its three literals, and Next fails.
    const Bytes shortCounts = {0, 3, 0, 3};
    ASSERT_TRUE(rows.InitPackBits(TPsdSpan{shortCounts.data(), 4}, TPsdSpan{data.data(), data.size()}, 3, 2));
    EXPECT_FALSE(rows.Next(row, 0, 3)) << "the literal runs past its row's count";

    // 4 + 9 = 13 bytes are claimed and 6 exist, which is refused before any row is read.
    const Bytes greedyCounts = {0, 4, 0, 9};
    EXPECT_FALSE(rows.InitPackBits(TPsdSpan{greedyCounts.data(), 4}, TPsdSpan{data.data(), data.size()}, 3, 2))
        << "counts ask for more bytes than there are";

    const Bytes raw = {1, 2, 3, 4, 5, 6};
    // Raw data needs width * rows bytes: 4 * 2 = 8 is more than the 6 given, while 3 * 2 fits
    // exactly.
    EXPECT_FALSE(rows.InitRaw(TPsdSpan{raw.data(), raw.size()}, 4, 2));
    ASSERT_TRUE(rows.InitRaw(TPsdSpan{raw.data(), raw.size()}, 3, 2));
    // Skipping past the last row fails without moving: the skip of one row after it still starts
    // at row 0, so columns 1 and 2 of row 1 hold 5 and 6.
    EXPECT_FALSE(rows.SkipRows(3));
    ASSERT_TRUE(rows.SkipRows(1));
    ASSERT_TRUE(rows.Next(row, 1, 2));
    EXPECT_EQ(row[0], 5);
    EXPECT_EQ(row[1], 6);
}

TEST(PsdBlendKeys, MapEveryModeBothWays)
{
    // The index is the mode number. Keys are four characters, padded with a space where shorter.
    // Modes 1 and 4 share "norm", so mode 4 does not survive being written and read back.
    const char* const keys[] = {"pass", "norm", "mul ", "lddg", "norm", "fdiv", "over", "scrn", "lite", "dark",
                                "diff", "div ", "idiv", "sLit", "hLit", "hue ", "sat ", "colr", "lum "};
    for (int mode = 0; mode < 19; ++mode) {
        EXPECT_EQ(std::string(PsdBlendKeyForMode(mode)), keys[mode]) << mode;
        CMangaLayer layer;
        // Starting from 12 shows whether the key changed the mode; with 1 as the start, "norm"
        // would look the same either way.
        layer.mode = 12;
        PsdBlendKeyToMode(reinterpret_cast<const std::uint8_t*>(keys[mode]), layer);
        // "norm" (also what inverse writes) leaves the mode as it was.
        EXPECT_EQ(layer.mode, mode == 1 || mode == 4 ? 12 : mode) << keys[mode];
    }
    // Numbers on either side of 0 to 18 fall back to "norm" instead of reading outside the table.
    EXPECT_STREQ(PsdBlendKeyForMode(19), "norm");
    EXPECT_STREQ(PsdBlendKeyForMode(-1), "norm");
    const auto read = [](const char* key) {
        return PsdBlendModeForKey(reinterpret_cast<const std::uint8_t*>(key), 1);
    };
    EXPECT_EQ(read("DIV "), 1) << "keys are case-sensitive";
    EXPECT_EQ(read("smud"), 1) << "unknown keys stay normal";
    // The similar keys are easy to swap: "div " is mode 11 and "fdiv" is mode 5.
    EXPECT_EQ(read("div "), 11) << "colour dodge";
    EXPECT_EQ(read("fdiv"), 5) << "divide";
}

TEST(PsdChannelPlacement, PutsEachIdIntoItsLane)
{
    const Bytes plane = {10, 20};
    // Four different bytes make it visible when a call touches a lane other than its own. The
    // calls build on each other, so their order matters to the expected values.
    std::vector<TBpp32> row(2, 0x11223344u);
    PsdRgbChannelToLayer(row.data(), plane.data(), 2, 0);
    EXPECT_EQ(row[0], 0x110a3344u);
    PsdRgbChannelToLayer(row.data(), plane.data(), 2, 2);
    EXPECT_EQ(row[1], 0x11143314u);
    PsdRgbChannelToLayer(row.data(), plane.data(), 2, -1);
    EXPECT_EQ(row[0] >> 24, 10u);
    PsdRgbChannelToLayer(row.data(), plane.data(), 2, -2);
    EXPECT_EQ(row[0] >> 24, 10u) << "a user mask is not placed";

    // Plain grey replaces the whole pixel, with alpha forced to 0xff. The grey-with-alpha form
    // below instead fills the colour lanes from id 0 and alpha from id -1.
    PsdGreyChannelToLayer(row.data(), plane.data(), 2);
    EXPECT_EQ(row[1], 0xff141414u);
    std::vector<TBpp32> grey(2, 0);
    PsdGreyAlphaChannelToLayer(grey.data(), plane.data(), 2, 0);
    PsdGreyAlphaChannelToLayer(grey.data(), plane.data(), 2, -1);
    EXPECT_EQ(grey[0], 0x0a0a0a0au);

    // The four inks use up all 32 bits of the pixel, so transparency (id -1) needs a buffer of its
    // own. Ids 0 to 3 are C, M, Y, K with first values 1 to 4, which gives 0x01040203.
    std::vector<TBpp32> cmyk(2, 0);
    Bytes transparency(2, 0);
    for (int id = 0; id < 4; ++id) {
        const Bytes ink = {static_cast<std::uint8_t>(id + 1), static_cast<std::uint8_t>(id + 5)};
        PsdCmykChannelToLayer(cmyk.data(), transparency.data(), ink.data(), 2, id);
    }
    PsdCmykChannelToLayer(cmyk.data(), transparency.data(), plane.data(), 2, -1);
    EXPECT_EQ(cmyk[0], 0x01040203u) << "C alpha, K red, M green, Y blue";
    EXPECT_EQ(transparency, plane);
}

// One channel of a store rectangle as written: rows outside the store are
// zeros (raw and PackBits alike), rows of 8- and 1-bit stores give the
// colour's component as fill codes and the coverage as alpha.
TEST(PsdChannelWriting, RowsOutsideAreZerosAndColourRowsAreFills)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The 32-bit store is written through a 6 by 4 rectangle starting at (-1, -1), one pixel
    // larger on each side. Pixel (0, 0) therefore lands at byte 1 * 6 + 1 = 7 and pixel (3, 1) at
    // 2 * 6 + 4 = 16.
    TiledImage32 store32;
    ASSERT_TRUE(store32.Resize(4, 2));
    store32.SetPixel(0, 0, 0xff102030u);
    store32.SetPixel(3, 1, 0x80405060u);
    TiledImage8 store8;
    ASSERT_TRUE(store8.Resize(4, 2));
    store8.SetPixel(1, 1, 77);
    TiledImage1 store1;
    ASSERT_TRUE(store1.Resize(4, 2));
    store1.SetPixel(2, 0, 1);

    // The file is closed before it is read back, so all its bytes are on hand. Every call reuses
    // the name, so OpenWrite must replace the old contents, or the returned count would not match
    // the size.
    const auto write = [&](auto&& call) {
        const QString path = dir.filePath(QStringLiteral("channel.bin"));
        CFile file;
        EXPECT_TRUE(file.OpenWrite(path.toStdWString()));
        const std::int64_t n = call(file);
        EXPECT_TRUE(file.Close());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray a = f.readAll();
        EXPECT_EQ(n, a.size());
        return Bytes(a.begin(), a.end());
    };
    // Red of x -1..4, y -1..2: raw.
    EXPECT_EQ(write([&](CFile& f) { return PsdWriteChannel32(f, store32, 0, false, -1, -1, 6, 4); }),
              (Bytes{0, 0, 0, 0, 0, 0, 0, 0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0x40, 0, 0, 0, 0, 0, 0, 0}));
    // Alpha, PackBits: four counts, then the rows.
    EXPECT_EQ(write([&](CFile& f) { return PsdWriteChannel32(f, store32, 3, true, -1, -1, 6, 4); }),
              (Bytes{0, 2, 0, 6, 0, 5, 0, 2,             // row counts
                     0xfb, 0,                           // outside: a fill of zeros
                     0x02, 0, 0xff, 0, 0xfe, 0,         // 0 255 0 | 0 0 0
                     0xfd, 0, 0x01, 0x80, 0,            // 0 0 0 0 | 128 0
                     0xfb, 0}));
    // 8-bit, green of colour 0xff112233: fill codes of 0x22; alpha the values.
    EXPECT_EQ(write([&](CFile& f) { return PsdWriteChannel8(f, store8, 0xff112233u, 1, true, 0, 0, 4, 2); }),
              (Bytes{0, 2, 0, 2, 0xfd, 0x22, 0xfd, 0x22}));
    // Component 3 is alpha in these writers, where the reading functions use id -1. The store's
    // own value is written, 77 at byte 1 * 4 + 1 = 5, and not the 0xff alpha of the colour.
    EXPECT_EQ(write([&](CFile& f) { return PsdWriteChannel8(f, store8, 0xff112233u, 3, false, 0, 0, 4, 2); }),
              (Bytes{0, 0, 0, 0, 0, 77, 0, 0}));
    // A set bit becomes full coverage, 255, and a clear one 0.
    EXPECT_EQ(write([&](CFile& f) { return PsdWriteChannel1(f, store1, 0xff112233u, 3, false, 0, 0, 4, 2); }),
              (Bytes{0, 0, 255, 0, 0, 0, 0, 0}));
}

}  // namespace psd_codec_test
} // namespace vorn
