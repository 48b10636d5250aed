// Loading a material picture into the store of its depth: every pixel
// format gives, pixel for pixel, what converting the whole picture to
// straight ARGB words and reading each word gives, and a large 1-bit tone
// loads without ever taking a 32-bit copy of itself.
#include "engine/view/material_paste.h"

#include "tests/support/memory_cap.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

namespace vorn {
namespace material_paste_load_test {

// Past two tile columns and a tile row, past a few conversion bands, and a
// width that leaves spare bits in the last byte of a 1-bit row.
constexpr int kW = 301;
constexpr int kH = 150;

// What a material of the picture holds when the whole picture is made
// straight ARGB words first: its depth, and each pixel as its store holds
// it (1-bit: set where opaque enough and dark; 8-bit: darkness times
// opacity; 32-bit: the word).
struct TWholeConversion {
    int bpp = 0;
    std::vector<std::uint32_t> pixels;
};

TWholeConversion ConvertWhole(const QImage& picture)
{
    const QImage words = picture.convertToFormat(QImage::Format_ARGB32);
    TWholeConversion out;
    bool grey = true;
    for (int y = 0; y < words.height(); ++y)
        for (int x = 0; x < words.width(); ++x) {
            const QRgb c = words.pixel(x, y);
            grey = grey && qRed(c) == qGreen(c) && qGreen(c) == qBlue(c);
        }
    const bool mono = picture.format() == QImage::Format_Mono || picture.format() == QImage::Format_MonoLSB;
    out.bpp = mono ? 1 : (grey ? 8 : 32);
    for (int y = 0; y < words.height(); ++y)
        for (int x = 0; x < words.width(); ++x) {
            const QRgb c = words.pixel(x, y);
            if (out.bpp == 1)
                out.pixels.push_back(qAlpha(c) >= 128 && qGray(c) < 128 ? 1u : 0u);
            else if (out.bpp == 8)
                out.pixels.push_back(static_cast<std::uint32_t>((255 - qGray(c)) * qAlpha(c) / 255));
            else
                out.pixels.push_back(c);
        }
    return out;
}

std::vector<std::uint32_t> StorePixels(const CMangaMaterialPaste& paste)
{
    std::vector<std::uint32_t> out;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            if (paste.bpp == 1)
                out.push_back(paste.pixels1.GetPixel(x, y) & 1u);
            else if (paste.bpp == 8)
                out.push_back(paste.pixels8.GetPixel(x, y));
            else
                out.push_back(paste.pixels32.GetPixel(x, y));
        }
    return out;
}

// A seeded pattern with blank and solid tile-sized runs, so that compacted
// and present tiles both occur.
std::uint32_t Noise(int x, int y, std::uint32_t seed)
{
    if (x < 128 && y < 128)
        return 0;
    if (x >= 256 && y < 128)
        return 0xffffffffu;
    std::uint32_t s = seed ^ (static_cast<std::uint32_t>(x) * 73856093u) ^ (static_cast<std::uint32_t>(y) * 19349663u);
    s = s * 214013u + 2531011u;
    s ^= s >> 15;
    return s * 2654435761u;
}

QImage Picture(QImage::Format format, const QVector<QRgb>& table, int codeLimit)
{
    QImage picture(kW, kH, format);
    if (format == QImage::Format_Mono || format == QImage::Format_MonoLSB || format == QImage::Format_Indexed8)
        picture.setColorTable(table);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const std::uint32_t n = Noise(x, y, static_cast<std::uint32_t>(format));
            if (codeLimit > 0)
                picture.scanLine(y)[format == QImage::Format_Indexed8 ? x : x / 8] =
                    format == QImage::Format_Indexed8 ? static_cast<uchar>(n % codeLimit) : static_cast<uchar>(n);
            else
                picture.setPixel(x, y, n);
        }
    return picture;
}

QImage GreyWords(QImage::Format format)
{
    QImage picture = Picture(QImage::Format_ARGB32, {}, 0);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const QRgb c = picture.pixel(x, y);
            picture.setPixel(x, y, qRgba(qRed(c), qRed(c), qRed(c), qAlpha(c)));
        }
    return picture.convertToFormat(format);
}

QVector<QRgb> GreyTable(int size)
{
    QVector<QRgb> table;
    for (int i = 0; i < size; ++i)
        table.push_back(qRgb(i * 255 / (size - 1), i * 255 / (size - 1), i * 255 / (size - 1)));
    return table;
}

struct TLoadCase {
    const char* name;
    std::function<QImage()> picture;
    int bpp;
};

TEST(MaterialPasteLoad, EachFormatGivesWhatTheWholePictureInWordsGives)
{
    const QVector<QRgb> colourTable{qRgb(10, 10, 10), qRgb(200, 0, 0), qRgb(90, 90, 90), qRgba(0, 0, 0, 100)};
    const std::vector<TLoadCase> cases{
        {"mono, table white then black", [] { return Picture(QImage::Format_Mono, {0xffffffffu, 0xff000000u}, 256); }, 1},
        {"mono, table black then white", [] { return Picture(QImage::Format_Mono, {0xff000000u, 0xffffffffu}, 256); }, 1},
        {"mono, clear and black", [] { return Picture(QImage::Format_MonoLSB, {0u, 0xff000000u}, 256); }, 1},
        {"mono, two dark colours", [] { return Picture(QImage::Format_Mono, {qRgb(120, 0, 0), qRgb(0, 0, 90)}, 256); }, 1},
        {"mono, two light colours", [] { return Picture(QImage::Format_MonoLSB, {qRgb(250, 200, 0), qRgb(200, 200, 255)}, 256); }, 1},
        {"mono, no table", [] { return Picture(QImage::Format_Mono, {}, 256); }, 1},
        {"indexed, grey table", [] { return Picture(QImage::Format_Indexed8, GreyTable(256), 256); }, 8},
        {"indexed, codes past a short table", [] { return Picture(QImage::Format_Indexed8, GreyTable(4), 7); }, 8},
        {"indexed, colour table, grey codes used", [&] { return Picture(QImage::Format_Indexed8, colourTable, 1); }, 8},
        {"indexed, colour codes used", [&] { return Picture(QImage::Format_Indexed8, colourTable, 4); }, 32},
        {"grey bytes", [] { return Picture(QImage::Format_Grayscale8, {}, 0); }, 8},
        {"grey words with alpha", [] { return GreyWords(QImage::Format_ARGB32); }, 8},
        {"grey, 16 bits a channel", [] { return GreyWords(QImage::Format_RGBA64); }, 8},
        {"colour words with alpha", [] { return Picture(QImage::Format_ARGB32, {}, 0); }, 32},
        {"colour words, premultiplied", [] { return Picture(QImage::Format_ARGB32_Premultiplied, {}, 0); }, 32},
        {"colour bytes", [] { return Picture(QImage::Format_RGB888, {}, 0); }, 32},
    };
    CMangaMaterialPaste paste(nullptr);
    for (const TLoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage picture = c.picture();
        ASSERT_FALSE(picture.isNull());
        const TWholeConversion whole = ConvertWhole(picture);
        ASSERT_EQ(whole.bpp, c.bpp);
        ASSERT_TRUE(paste.LoadImage(picture, L"m", false));
        ASSERT_EQ(paste.bpp, c.bpp);
        EXPECT_TRUE(StorePixels(paste) == whole.pixels);
    }
}

TEST(MaterialPasteLoad, ALargeOneBitToneLoadsWithoutAThirtyTwoBitCopy)
{
    // 16384 x 8192 at 1 bit: 16 MiB; as 32-bit words it would take 512 MiB.
    QImage tone(16384, 8192, QImage::Format_Mono);
    ASSERT_FALSE(tone.isNull());
    tone.setColorTable({0xffffffffu, 0xff000000u});
    for (int y = 0; y < tone.height(); ++y)
        std::memset(tone.scanLine(y), y % 4 == 0 ? 0x88 : 0x00, static_cast<std::size_t>(tone.bytesPerLine()));
    CMangaMaterialPaste paste(nullptr);
    {
        const ::test::TOneThreadScope oneThread;
        const ::test::TMemoryCap cap(RLIMIT_DATA, rlim_t{160} << 20);
        if (!cap.active())
            GTEST_SKIP() << "the memory cannot be limited here";
        // The cap refuses the whole picture as words...
        EXPECT_TRUE(tone.convertToFormat(QImage::Format_ARGB32).isNull());
        // ...and takes the tone with its reduced levels.
        ASSERT_TRUE(paste.LoadImage(tone, L"tone", true));
    }
    ASSERT_EQ(paste.bpp, 1);
    ASSERT_EQ(paste.pixels1.width, 16384);
    ASSERT_EQ(paste.pixels1.height, 8192);
    // Mono rows are most significant bit first: 0x88 marks x % 4 == 0.
    const std::initializer_list<std::pair<int, int>> probes{{0, 0},         {4, 0},         {1, 0},   {0, 1},
                                                            {16380, 8188}, {16383, 8188}, {9000, 4001}};
    for (const auto& [x, y] : probes)
        EXPECT_EQ(paste.pixels1.GetPixel(x, y) & 1, x % 4 == 0 && y % 4 == 0 ? 1 : 0) << x << ", " << y;
    ASSERT_NE(paste.levels1.levels[0], nullptr);
    EXPECT_EQ(paste.levels1.levels[0]->width, 8192);
    EXPECT_NE(paste.levels1.levels[0]->GetPixel(100, 100), 0);
}

} // namespace material_paste_load_test
} // namespace vorn
