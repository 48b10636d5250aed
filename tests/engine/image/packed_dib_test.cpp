/*
 * Builds packed DIBs byte by byte and checks that the reader accepts the sound ones, converts
 * their pixels exactly and refuses damaged ones. A TDibLayout describes a DIB, BuildDib turns it
 * into bytes, Lock parses them, and the conversions fill images already resized to the DIB's size.
 * Because a layout's pixel function can be called again, the tests work out each expected pixel
 * from the layout and not from the bytes. Later tests damage these same blocks, at chosen fields
 * or at random, and the last two go through LoadFile with files on disk.
 */
#include "engine/image/packed_dib.h"

#include "engine/image/image1.h"
#include "engine/image/image32.h"
#include "engine/image/image8.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace vorn {
namespace packed_dib_test {

using Bytes = std::vector<std::uint8_t>;

// Low byte first, with bits above the 16th dropped. The vector is not grown, so both bytes must
// already exist.
void Put16(Bytes& b, std::size_t at, std::uint32_t v)
{
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// Low byte first, into four bytes that must already exist. A negative height cast to unsigned
// keeps its two's complement form: -5 is stored as fb ff ff ff.
void Put32(Bytes& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A packed DIB laid out as Windows defines it, written here without the
// reader's help. pixel(x, y) gives the stored value of picture pixel (x, y),
// y counted from the top: an index for 1 and 8 bits, a 16-bit word, or
// 0xRRGGBB / 0xAARRGGBB for 24 and 32 bits.
struct TDibLayout {
    const char* what;
    // 12 selects the core header with 16-bit sizes and three-byte table entries; 40 is the plain
    // info header; anything longer holds the colour masks inside itself.
    std::uint32_t headerBytes = 40;
    int width = 0;
    int height = 0; // negative: top-down
    int bpp = 0;
    std::uint32_t compression = 0;
    std::uint32_t clrUsed = 0;
    // Table entries written (blue, green, red); 0: as many as the depth
    // asks for, with clrUsed taken first.
    std::vector<std::uint32_t> table;
    // Used with compression 3, where it also settles the other masks at 16 bits: 0x7e0 goes with
    // red 0xf800, any other value with red 0x7c00, and blue is 0x1f in both.
    std::uint32_t greenMask = 0;
    std::function<std::uint32_t(int x, int y)> pixel;
};

// Writes the header, what lies between it and the pixels, then the rows in stored order. Nothing
// is validated, so tests can ask for combinations a reader must refuse. The core header has no
// place for compression or clrUsed, so neither is written into it.
Bytes BuildDib(const TDibLayout& s)
{
    const bool core = s.headerBytes == 12;
    const int entryBytes = core ? 3 : 4;
    Bytes b(s.headerBytes, 0);
    Put32(b, 0, s.headerBytes);
    if (core) {
        Put16(b, 4, static_cast<std::uint32_t>(s.width));
        Put16(b, 6, static_cast<std::uint32_t>(s.height));
        Put16(b, 8, 1);
        Put16(b, 10, static_cast<std::uint32_t>(s.bpp));
    } else {
        Put32(b, 4, static_cast<std::uint32_t>(s.width));
        Put32(b, 8, static_cast<std::uint32_t>(s.height));
        Put16(b, 12, 1);
        Put16(b, 14, static_cast<std::uint32_t>(s.bpp));
        Put32(b, 16, s.compression);
        Put32(b, 32, s.clrUsed);
    }
    const bool bitFields = s.compression == 3;
    const std::uint32_t masks[3] = {s.bpp == 16 ? (s.greenMask == 0x7e0 ? 0xf800u : 0x7c00u) : 0xff0000u, s.greenMask,
                                    s.bpp == 16 ? 0x1fu : 0xffu};
    if (bitFields && s.headerBytes > 40)
        for (int i = 0; i < 3; ++i)
            Put32(b, 40 + 4 * i, masks[i]);
    std::size_t entries = s.clrUsed;
    // With no count given, 8 bits means 256 entries and 1 bit means 2; 16 bits and more get no
    // table.
    if (entries == 0 && s.bpp <= 8)
        entries = std::size_t{1} << s.bpp;
    for (std::size_t i = 0; i < entries; ++i) {
        // Entries beyond the layout's own list get a filler colour, entry 3 being 0x030609. The
        // mask 0x3f keeps each product within its byte, so no channel carries into the next.
        const std::uint32_t c = i < s.table.size() ? s.table[i] : 0x010203u * static_cast<std::uint32_t>(i & 0x3f);
        b.push_back(static_cast<std::uint8_t>(c));
        b.push_back(static_cast<std::uint8_t>(c >> 8));
        b.push_back(static_cast<std::uint8_t>(c >> 16));
        if (entryBytes == 4)
            b.push_back(0);
    }
    if (bitFields && s.headerBytes == 40)
        for (std::uint32_t m : masks)
            for (int i = 0; i < 4; ++i)
                b.push_back(static_cast<std::uint8_t>(m >> (8 * i)));
    const int rows = s.height < 0 ? -s.height : s.height;
    // Rows are padded to whole 32-bit words: 13 pixels of 8 bits are 104 bits, (104 + 31) / 32 = 4
    // words, so 16 bytes with 3 of padding.
    const std::size_t stride = ((static_cast<std::size_t>(s.width) * s.bpp + 31) / 32) * 4;
    for (int r = 0; r < rows; ++r) {
        // Stored row 0 is the bottom of the picture unless the height is negative: with 5 rows, r
        // = 0 gives y = 4.
        const int y = s.height < 0 ? r : rows - 1 - r;
        Bytes row(stride, 0);
        for (int x = 0; x < s.width; ++x) {
            const std::uint32_t v = s.pixel(x, y);
            switch (s.bpp) {
            case 1:
                // The leftmost pixel sits in the highest bit: x = 9 lands in byte 1 as 0x40.
                if (v & 1)
                    row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
                break;
            case 8:
                row[x] = static_cast<std::uint8_t>(v);
                break;
            case 16:
                Put16(row, 2 * x, v);
                break;
            case 24:
                row[3 * x] = static_cast<std::uint8_t>(v);
                row[3 * x + 1] = static_cast<std::uint8_t>(v >> 8);
                row[3 * x + 2] = static_cast<std::uint8_t>(v >> 16);
                break;
            default:
                Put32(row, 4 * x, v);
                break;
            }
        }
        b.insert(b.end(), row.begin(), row.end());
    }
    return b;
}

// Scatters values over the picture yet depends on x and y alone, so the builder and the checks get
// the same value for a pixel without storing it.
std::uint32_t Mix(int x, int y)
{
    return static_cast<std::uint32_t>(x * 2654435761u ^ y * 40503u ^ (x * y));
}

// Other tests pick layouts by position (2, 3, 8 and 9), so a new one belongs at the end. Each
// pixel function stays within its depth, and for 8 bits within the listed table entries.
std::vector<TDibLayout> WellFormed()
{
    return {
        {"1-bit", 40, 37, 5, 1, 0, 0, {}, 0, [](int x, int y) { return Mix(x, y) >> 7 & 1; }},
        {"1-bit top-down", 40, 37, -5, 1, 0, 0, {}, 0, [](int x, int y) { return Mix(x, y) >> 7 & 1; }},
        {"8-bit colour table", 40, 13, 7, 8, 0, 0, {0xffffff, 0x000000, 0xff0000, 0x00ff00, 0x0000ff, 0x808080}, 0,
         [](int x, int y) { return Mix(x, y) % 6; }},
        {"8-bit, short table in use", 40, 9, 4, 8, 0, 3, {0x102030, 0xa0b0c0, 0xffffff}, 0,
         [](int x, int y) { return Mix(x, y) % 3; }},
        {"8-bit core header", 12, 11, 3, 8, 0, 0, {0x203040, 0x405060}, 0, [](int x, int y) { return Mix(x, y) % 2; }},
        {"16-bit 5-5-5 without masks", 40, 7, 6, 16, 0, 0, {}, 0,
         [](int x, int y) { return Mix(x, y) & 0x7fff; }},
        {"16-bit bit fields 5-6-5", 40, 7, 6, 16, 3, 0, {}, 0x7e0, [](int x, int y) { return Mix(x, y) & 0xffff; }},
        {"16-bit bit fields 5-5-5", 40, 7, 6, 16, 3, 0, {}, 0x3e0, [](int x, int y) { return Mix(x, y) & 0x7fff; }},
        {"24-bit", 40, 5, 9, 24, 0, 0, {}, 0, [](int x, int y) { return Mix(x, y) & 0xffffff; }},
        {"24-bit with an optimisation table of 300 entries", 40, 5, 4, 24, 0, 300, {}, 0,
         [](int x, int y) { return Mix(x, y) & 0xffffff; }},
        {"32-bit, fourth bytes 0", 40, 6, 3, 32, 0, 0, {}, 0, [](int x, int y) { return Mix(x, y) & 0xffffff; }},
        {"32-bit with alpha", 40, 6, -3, 32, 0, 0, {}, 0, [](int x, int y) { return Mix(x, y); }},
        {"32-bit bit fields, 124-byte header", 124, 4, 4, 32, 3, 0, {}, 0xff00, [](int x, int y) { return Mix(x, y); }},
    };
}

int Rows(const TDibLayout& s)
{
    return s.height < 0 ? -s.height : s.height;
}

// 24 bits become opaque, while 32 bits keep their fourth byte as it is, even 0. For 16 bits the
// channels are shifted up and the low bits left 0, not filled by repetition: 5-5-5 white, 0x7fff,
// gives 0xfff8f8f8.
TBpp32 Expected32(const TDibLayout& s, std::uint32_t v)
{
    if (s.bpp == 24)
        return 0xff000000u | v;
    if (s.bpp == 32)
        return v;
    const std::uint32_t b = (v & 0x1f) << 3;
    const bool is565 = s.compression == 3 && s.greenMask == 0x7e0;
    const std::uint32_t g = is565 ? ((v >> 5) & 0x3f) << 2 : ((v >> 5) & 0x1f) << 3;
    const std::uint32_t r = is565 ? ((v >> 11) & 0x1f) << 3 : ((v >> 10) & 0x1f) << 3;
    return 0xff000000u | r << 16 | g << 8 | b;
}

// The grey of an entry with BT.601 weights scaled to 65535, then as ink.
int ExpectedInk(std::uint32_t entry)
{
    const int b = entry & 0xff;
    const int g = entry >> 8 & 0xff;
    const int r = entry >> 16 & 0xff;
    // The weights add up to exactly 65535, so white gives grey 255 and ink 0, and black gives ink
    // 255. Pure red is 255 * 19595 / 65535 = 76 after truncation, so ink 179.
    return 255 - (r * 19595 + g * 38469 + b * 7471) / 65535;
}

TEST(PackedDib, WellFormedDibsConvertEveryPixel)
{
    for (const TDibLayout& s : WellFormed()) {
        SCOPED_TRACE(s.what);
        const Bytes b = BuildDib(s);
        CPackedDib dib;
        ASSERT_TRUE(dib.Lock(b.data(), static_cast<std::int64_t>(b.size())));
        EXPECT_EQ(dib.Handle(), b.data());
        ASSERT_EQ(dib.PixelWidth(), s.width);
        ASSERT_EQ(dib.PixelHeight(), Rows(s));
        EXPECT_EQ(dib.bitsPerPixel, s.bpp);
        CImage1 i1;
        CImage8 i8;
        CImage32 i32;
        ASSERT_TRUE(i1.Resize(s.width, Rows(s)));
        ASSERT_TRUE(i8.Resize(s.width, Rows(s)));
        ASSERT_TRUE(i32.Resize(s.width, Rows(s)));
        // All three targets have the right size, so a refusal here can come from the depth alone:
        // each DIB converts to one kind of image and is turned down by the other two.
        EXPECT_EQ(dib.ToImage1(i1), s.bpp == 1);
        EXPECT_EQ(dib.ToImage8Grey(i8), s.bpp == 8);
        EXPECT_EQ(dib.ToImage32(i32), s.bpp >= 16);
        for (int y = 0; y < Rows(s); ++y)
            for (int x = 0; x < s.width; ++x) {
                const std::uint32_t v = s.pixel(x, y);
                if (s.bpp == 1) {
                    // Index 1 is paper: engine bit 0.
                    ASSERT_EQ(i1.GetPixel(x, y), static_cast<int>(v ^ 1)) << x << "," << y;
                } else if (s.bpp == 8) {
                    const std::uint32_t entry = v < s.table.size() ? s.table[v] : 0;
                    ASSERT_EQ(i8.GetPixel(x, y), ExpectedInk(entry)) << x << "," << y;
                } else {
                    ASSERT_EQ(i32.GetPixel(x, y), Expected32(s, v)) << x << "," << y;
                }
            }
    }
}

TEST(PackedDib, PaletteFollowsTheTableInUseAndGreyElsewhere)
{
    TDibLayout s = WellFormed()[3]; // 3 entries in use
    const Bytes b = BuildDib(s);
    CPackedDib dib;
    ASSERT_TRUE(dib.Lock(b.data(), static_cast<std::int64_t>(b.size())));
    EXPECT_EQ(dib.paletteCount, 3);
    // Entry 1 was given as 0xa0b0c0 and is held blue first, so element 0 is 0xc0 and element 2 is
    // 0xa0. Entry 200 lies past the three in use and reads as grey 200.
    EXPECT_EQ(dib.palette[1][0], 0xc0);
    EXPECT_EQ(dib.palette[1][2], 0xa0);
    EXPECT_EQ(dib.palette[200][0], 200);
    EXPECT_EQ(DibPaletteGrey(dib.palette[255]), 255);
    // A table longer than 256 entries is skipped, not used.
    const Bytes big = BuildDib(WellFormed()[9]);
    // Locked again without Unlock in between: the count of 3 from the previous block must not
    // survive.
    ASSERT_TRUE(dib.Lock(big.data(), static_cast<std::int64_t>(big.size())));
    EXPECT_EQ(dib.paletteCount, 0);
    // No table at all for 16 bits and more.
    const Bytes none = BuildDib(WellFormed()[8]);
    ASSERT_TRUE(dib.Lock(none.data(), static_cast<std::int64_t>(none.size())));
    EXPECT_EQ(dib.paletteCount, 0);
}

TEST(PackedDib, ConversionsRefuseOtherSizesAndAnUnlockedReader)
{
    const TDibLayout s = WellFormed()[8];
    const Bytes b = BuildDib(s);
    CPackedDib dib;
    CImage32 image;
    ASSERT_TRUE(image.Resize(s.width + 1, Rows(s)));
    image.Fill(0x11223344u);
    EXPECT_FALSE(dib.ToImage32(image));
    ASSERT_TRUE(dib.Lock(b.data(), static_cast<std::int64_t>(b.size())));
    EXPECT_FALSE(dib.ToImage32(image));
    // The refused conversions must leave the target as it was, which the fill colour shows.
    EXPECT_EQ(image.GetPixel(0, 0), 0x11223344u);
    dib.Unlock();
    // Now the size is right, so the refusal below can only be due to the released block.
    ASSERT_TRUE(image.Resize(s.width, Rows(s)));
    EXPECT_FALSE(dib.ToImage32(image));
    EXPECT_EQ(dib.Handle(), nullptr);
}

TEST(PackedDib, EveryTruncationAndCompressedDibsAreRefused)
{
    for (const TDibLayout& s : WellFormed()) {
        SCOPED_TRACE(s.what);
        const Bytes b = BuildDib(s);
        CPackedDib dib;
        // Length 0 up to one byte short of the whole: even a missing last padding byte must be
        // refused. The same reader goes through all the failures, and bits has to be null after
        // each one.
        for (std::size_t n = 0; n < b.size(); ++n) {
            const Bytes prefix(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(n));
            ASSERT_FALSE(dib.Lock(prefix.data(), static_cast<std::int64_t>(n))) << n;
            EXPECT_EQ(dib.bits, nullptr);
        }
    }
    // Run lengths (1, 2), JPEG (4), PNG (5), and bit fields on 24 bits.
    for (const std::uint32_t compression : {1u, 2u, 4u, 5u, 6u}) {
        TDibLayout s = WellFormed()[2];
        s.compression = compression;
        const Bytes b = BuildDib(s);
        CPackedDib dib;
        EXPECT_FALSE(dib.Lock(b.data(), static_cast<std::int64_t>(b.size()))) << compression;
    }
    TDibLayout s = WellFormed()[8];
    // BuildDib adds the three masks, so the block is complete and only the pairing of bit fields
    // with 24 bits is left to refuse.
    s.compression = 3;
    const Bytes b = BuildDib(s);
    CPackedDib dib;
    EXPECT_FALSE(dib.Lock(b.data(), static_cast<std::int64_t>(b.size())));
}

// Header fields set to values another program might put there.
TEST(PackedDib, HostileHeaderFieldsAreRefused)
{
    struct Case {
        const char* what;
        std::size_t offset;
        int bytes;
        std::uint32_t value;
    };
    // Each case changes one field of a DIB that is otherwise sound. Some values aim at arithmetic:
    // 0x40000000 entries of 4 bytes come to 0 in 32 bits, and 0x80000000 is a height whose
    // negative does not fit an int.
    const Case cases[] = {
        {"header size past the block", 0, 4, 0x7fffffff},
        {"header size between core and info", 0, 4, 20},
        {"header size 0", 0, 4, 0},
        {"width 0", 4, 4, 0},
        {"negative width", 4, 4, 0xffffffff},
        {"huge width", 4, 4, 0x7fffffff},
        {"height 0", 8, 4, 0},
        {"huge height", 8, 4, 0x7fffffff},
        {"most negative height", 8, 4, 0x80000000},
        {"depth 0", 14, 2, 0},
        {"depth 2", 14, 2, 2},
        {"depth 64", 14, 2, 64},
        {"colour count past the block", 32, 4, 0x40000000},
        {"colour count of all ones", 32, 4, 0xffffffff},
    };
    const Bytes base = BuildDib(WellFormed()[2]);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes b = base;
        if (c.bytes == 4)
            Put32(b, c.offset, c.value);
        else
            Put16(b, c.offset, c.value);
        CPackedDib dib;
        EXPECT_FALSE(dib.Lock(b.data(), static_cast<std::int64_t>(b.size())));
    }
}

// Damaged DIBs, seeded: truncations, bit flips mostly in the header and
// table, hostile field values. Whatever Lock accepts must have its pixels
// inside the block, and every conversion then reads only there (the block
// is an exact-size heap copy, so the address sanitizer sees any stray read).
TEST(PackedDib, RandomDamageNeverReadsOutsideTheBlock)
{
    // A fixed seed makes each run produce the same damage, so a failing iteration can be repeated.
    std::mt19937 rng(0x0d1b5eedu);
    const std::vector<TDibLayout> layouts = WellFormed();
    std::vector<Bytes> bases;
    for (const TDibLayout& s : layouts)
        bases.push_back(BuildDib(s));
    const std::uint32_t hostile[] = {0, 1, 2, 3, 4, 8, 12, 15, 16, 24, 32, 40, 255, 256, 257, 0x7fff, 0xffff,
                                     0x10000, 0x7fffffff, 0x80000000u, 0xffffffffu};
    int accepted = 0;
    int refused = 0;
    for (int iteration = 0; iteration < 20000; ++iteration) {
        Bytes b = bases[rng() % bases.size()];
        switch (rng() % 4) {
        case 0:
            // The + 1 lets the cut fall anywhere from an empty block to the whole one left intact.
            b.resize(rng() % (b.size() + 1));
            break;
        case 1:
            for (int k = 1 + static_cast<int>(rng() % 8); k > 0; --k) {
                // About half of the flips are confined to the first 64 bytes, a 40-byte header and
                // what follows it; spread evenly, most flips in the larger blocks would miss the
                // header. The block is still uncut here, so limit is not 0.
                const std::size_t limit = rng() % 2 ? std::min<std::size_t>(b.size(), 64) : b.size();
                const std::size_t at = rng() % limit;
                b[at] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
            }
            break;
        case 2: {
            // One of ten aligned words, offsets 0 to 36, which together span a 40-byte header. The
            // word at 12 overwrites two 16-bit fields at once, the depth among them.
            const std::size_t at = (rng() % 10) * 4;
            if (at + 4 <= b.size())
                Put32(b, at, hostile[rng() % (sizeof hostile / sizeof hostile[0])]);
            break;
        }
        default:
            b.resize(rng() % (b.size() + 1));
            if (!b.empty())
                b[rng() % b.size()] = static_cast<std::uint8_t>(rng());
            break;
        }
        // An exact-size copy on the heap.
        std::unique_ptr<std::uint8_t[]> block(new std::uint8_t[b.size()]);
        std::copy(b.begin(), b.end(), block.get());
        const auto size = static_cast<std::int64_t>(b.size());
        CPackedDib dib;
        if (!dib.Lock(block.get(), size)) {
            ++refused;
            EXPECT_EQ(dib.bits, nullptr);
            continue;
        }
        ++accepted;
        const std::int64_t w = dib.PixelWidth();
        const std::int64_t h = dib.PixelHeight();
        const std::int64_t stride = (w * dib.bitsPerPixel + 31) / 32 * 4;
        ASSERT_GE(dib.bits, block.get());
        // Worked out in 64 bits, since damaged sizes can be far larger than those of the original
        // layouts. The last row must end within the block.
        ASSERT_LE(dib.bits - block.get() + stride * h, size);
        if (w > 32760 || h > 32760)
            continue;
        CImage1 i1;
        CImage8 i8;
        CImage32 i32;
        ASSERT_TRUE(i1.Resize(static_cast<int>(w), static_cast<int>(h)));
        ASSERT_TRUE(i8.Resize(static_cast<int>(w), static_cast<int>(h)));
        ASSERT_TRUE(i32.Resize(static_cast<int>(w), static_cast<int>(h)));
        // Adds up the three results as 0 or 1. Lock accepts 4 bits per pixel, but no conversion
        // takes it, so the sum is 0 there and 1 for the other depths.
        const int converted = dib.ToImage1(i1) + dib.ToImage8Grey(i8) + dib.ToImage32(i32);
        EXPECT_EQ(converted, dib.bitsPerPixel == 4 ? 0 : 1);
    }
    // Guards the test itself: if nearly all blocks fell on one side, the other path would go all
    // but untested.
    EXPECT_GT(accepted, 1000);
    EXPECT_GT(refused, 1000);
}

// Qt's own BMP writer makes the files; what LoadFile reads must be what Qt
// was given.
TEST(PackedDib, FilesWrittenByQtReadBackPixelForPixel)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const int w = 23;
    const int h = 9;

    QImage mono(w, h, QImage::Format_Mono);
    mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    QImage grey(w, h, QImage::Format_Indexed8);
    QVector<QRgb> table;
    for (int i = 0; i < 256; ++i)
        table.push_back(qRgb(i, (i * 7) & 255, 255 - i));
    // The three channels of an entry differ, 10 giving (10, 70, 245), so red and blue exchanged
    // would change the expected ink.
    grey.setColorTable(table);
    QImage rgb(w, h, QImage::Format_RGB32);
    QImage argb(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint32_t v = Mix(x, y);
            mono.setPixel(x, y, v >> 9 & 1);
            grey.setPixel(x, y, v & 0xff);
            rgb.setPixel(x, y, 0xff000000u | (v & 0xffffff));
            argb.setPixel(x, y, v);
        }
    struct Case {
        const char* name;
        const QImage* image;
    };
    for (const Case c : {Case{"mono", &mono}, Case{"grey", &grey}, Case{"rgb", &rgb}, Case{"argb", &argb}}) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name) + ".bmp");
        ASSERT_TRUE(c.image->save(path, "BMP"));
        CPackedDib dib;
        ASSERT_TRUE(dib.LoadFile(path));
        ASSERT_EQ(dib.PixelWidth(), w);
        ASSERT_EQ(dib.PixelHeight(), h);
        // The branch follows the depth found in the file, because the writer, not this test,
        // decides how an image format is stored.
        if (dib.bitsPerPixel == 1) {
            CImage1 image;
            ASSERT_TRUE(image.Resize(w, h));
            ASSERT_TRUE(dib.ToImage1(image));
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    ASSERT_EQ(image.GetPixel(x, y), mono.pixelIndex(x, y) ^ 1) << x << "," << y;
        } else if (dib.bitsPerPixel == 8) {
            CImage8 image;
            ASSERT_TRUE(image.Resize(w, h));
            ASSERT_TRUE(dib.ToImage8Grey(image));
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const QRgb e = table[grey.pixelIndex(x, y)];
                    ASSERT_EQ(image.GetPixel(x, y), ExpectedInk(e & 0xffffff)) << x << "," << y;
                }
        } else {
            CImage32 image;
            ASSERT_TRUE(image.Resize(w, h));
            ASSERT_TRUE(dib.ToImage32(image));
            // Alpha is compared where both the file and the source image carry it; elsewhere the
            // colours alone must match.
            const bool alpha = dib.bitsPerPixel == 32 && c.image->hasAlphaChannel();
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const QRgb q = c.image->pixel(x, y);
                    ASSERT_EQ(image.GetPixel(x, y) & 0xffffffu, q & 0xffffffu) << x << "," << y;
                    if (alpha) {
                        ASSERT_EQ(image.GetPixel(x, y) >> 24, static_cast<std::uint32_t>(qAlpha(q)));
                    }
                }
        }
    }
}

TEST(PackedDib, FilesThatAreNotBitmapsAreRefused)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CPackedDib dib;
    EXPECT_FALSE(dib.LoadFile(dir.filePath("missing.bmp")));
    const Bytes dibBytes = BuildDib(WellFormed()[8]);
    struct Case {
        const char* what;
        std::string head;
        bool ok;
    };
    // A file header with a pixel offset past the file: the DIB's own layout
    // is used.
    std::string header("BM", 2);
    // These 8 bytes and the 4 after them complete the 14-byte file header, the last four being the
    // pixel offset 0x7fffffff, low byte first.
    header.append(8, '\0');
    header.append("\xff\xff\xff\x7f", 4);
    const Case cases[] = {
        {"no signature", std::string("XX") + header.substr(2), false},
        {"bad pixel offset", header, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath("f.bmp");
        QFile f(path);
        // Both cases write to the same name, so the earlier contents are cut away first.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.head.data(), static_cast<qint64>(c.head.size()));
        f.write(reinterpret_cast<const char*>(dibBytes.data()), static_cast<qint64>(dibBytes.size()));
        // Closing flushes the buffered bytes, which LoadFile needs in order to find the whole
        // file.
        f.close();
        EXPECT_EQ(dib.LoadFile(path), c.ok);
    }
    QFile tiny(dir.filePath("tiny.bmp"));
    ASSERT_TRUE(tiny.open(QIODevice::WriteOnly));
    // The signature is right but the file ends there, well short of a full file header.
    tiny.write("BM", 2);
    tiny.close();
    EXPECT_FALSE(dib.LoadFile(tiny.fileName()));
}

}  // namespace packed_dib_test
} // namespace vorn
