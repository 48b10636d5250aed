/*
 * Tests the PNG writer by taking its output apart with independent readers. RandomRows makes
 * packed rows, WriteRows feeds them through the row callback and collects the file from the sink,
 * ParseChunks and InflateImageData check the container with zlib, and ExpectedPixel turns the same
 * rows into the colours that Qt or ImageMagick should show. One test drives the callbacks directly
 * to make rows or the sink fail. Another compares the file size with that of Qt's own PNG writer.
 */
#include "engine/file/png_writer.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace vorn {
namespace png_writer_test {

struct Chunk {
    std::string type;
    std::vector<std::uint8_t> data;
};

// The bytes are widened before the shift, since a byte of 0x80 or more shifted by 24 would not fit
// an int. Bytes 00 00 03 F5 give 1013.
std::uint32_t BigEndian32(const std::uint8_t* p)
{
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// The file's chunks, each CRC checked; fails the test on a malformed file.
std::vector<Chunk> ParseChunks(const std::vector<std::uint8_t>& file)
{
    static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<Chunk> chunks;
    EXPECT_GE(file.size(), 8u);
    if (file.size() < 8 || std::memcmp(file.data(), kSignature, 8) != 0) {
        ADD_FAILURE() << "no PNG signature";
        return chunks;
    }
    std::size_t at = 8;
    // A chunk costs 12 bytes besides its data: length, type and CRC of 4 each. The claimed length
    // is checked against the file before anything is copied.
    while (at + 12 <= file.size()) {
        const std::uint32_t length = BigEndian32(&file[at]);
        if (at + 12 + length > file.size()) {
            ADD_FAILURE() << "chunk past the end";
            return chunks;
        }
        Chunk chunk;
        chunk.type.assign(reinterpret_cast<const char*>(&file[at + 4]), 4);
        chunk.data.assign(file.begin() + static_cast<std::ptrdiff_t>(at + 8),
                          file.begin() + static_cast<std::ptrdiff_t>(at + 8 + length));
        // The CRC covers type and data but not the length field, hence the start at + 4 and the 4
        // + length bytes.
        const uLong crc = crc32(0L, &file[at + 4], 4 + length);
        EXPECT_EQ(crc, BigEndian32(&file[at + 8 + length])) << chunk.type;
        chunks.push_back(std::move(chunk));
        at += 12 + length;
    }
    EXPECT_EQ(at, file.size()) << "bytes after the last chunk";
    return chunks;
}

// The joined IDAT stream inflated with zlib's own checks (Adler-32 included).
bool InflateImageData(const std::vector<Chunk>& chunks, std::size_t expected)
{
    // The stream may be split over several IDAT chunks at any byte, so it only makes sense joined
    // in file order.
    std::vector<std::uint8_t> stream;
    for (const Chunk& chunk : chunks)
        if (chunk.type == "IDAT")
            stream.insert(stream.end(), chunk.data.begin(), chunk.data.end());
    // One byte of slack lets a stream that is a byte too long inflate and then fail on its size; a
    // longer one fails in uncompress itself.
    std::vector<std::uint8_t> raw(expected + 1);
    uLongf size = static_cast<uLongf>(raw.size());
    const int result = uncompress(raw.data(), &size, stream.data(), static_cast<uLong>(stream.size()));
    EXPECT_EQ(result, Z_OK);
    return result == Z_OK && size == expected;
}

// Random pixels with runs and gradients, so that every filter wins somewhere.
std::vector<std::uint8_t> RandomRows(int width, int height, TPngPixels pixels, std::mt19937& random)
{
    const std::size_t rowBytes = PngRowBytes(width, pixels);
    std::vector<std::uint8_t> bytes(rowBytes * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        for (std::size_t i = 0; i < rowBytes; ++i) {
            // About one byte in four is noise; the rest climbs slowly along the row and by 2 per
            // row, so byte 7 of row 2 is 7 / 3 + 4 = 6. Noise is taken from bits 8 to 15, apart
            // from the two bits that make the choice.
            const unsigned r = random();
            const std::uint8_t smooth = static_cast<std::uint8_t>(i / 3 + static_cast<std::size_t>(y) * 2);
            bytes[static_cast<std::size_t>(y) * rowBytes + i] =
                (r & 3) == 0 ? static_cast<std::uint8_t>(r >> 8) : smooth;
        }
    return bytes;
}

// The pixel a reader shows for pixel x of a row, as 0xAARRGGBB.
QRgb ExpectedPixel(const std::uint8_t* row, int x, TPngPixels pixels)
{
    switch (pixels) {
    case TPngPixels::kGrey1:
        // The leftmost pixel is the highest bit: pixel 10 is in byte 1 at shift 7 - 2 = 5. A set
        // bit shows as white.
        return (row[x >> 3] >> (7 - (x & 7))) & 1 ? 0xffffffffu : 0xff000000u;
    case TPngPixels::kGrey8:
        return qRgb(row[x], row[x], row[x]);
    case TPngPixels::kRgb8:
        return qRgb(row[3 * x], row[3 * x + 1], row[3 * x + 2]);
    case TPngPixels::kRgba8:
        return qRgba(row[4 * x], row[4 * x + 1], row[4 * x + 2], row[4 * x + 3]);
    }
    return 0;
}

// Both callbacks always succeed, so a false result comes from WritePng itself. rows must hold
// height rows of PngRowBytes each, with no gaps. The row callback only reads from rows and keeps
// no state, so the order of its calls does not matter.
bool WriteRows(const std::vector<std::uint8_t>& rows, int width, int height, const TPngWriteOptions& options,
               std::vector<std::uint8_t>& file)
{
    const std::size_t rowBytes = PngRowBytes(width, options.pixels);
    return WritePng(
        width, height, options,
        [&](int, int y, std::uint8_t* row) {
            std::memcpy(row, rows.data() + static_cast<std::size_t>(y) * rowBytes, rowBytes);
            return true;
        },
        [&](const std::uint8_t* data, std::size_t size) {
            file.insert(file.end(), data, data + size);
            return true;
        });
}

QImage ReadWithQt(const std::vector<std::uint8_t>& file)
{
    return QImage::fromData(file.data(), static_cast<int>(file.size()), "PNG");
}

TEST(PngWriter, EveryPixelKindReadsBackThroughLibpng)
{
    struct Case {
        TPngPixels pixels;
        int bitDepth;
        int colourType;
    };
    const Case kinds[] = {{TPngPixels::kGrey1, 1, 0},
                          {TPngPixels::kGrey8, 8, 0},
                          {TPngPixels::kRgb8, 8, 2},
                          {TPngPixels::kRgba8, 8, 6}};
    struct Size {
        int w;
        int h;
    };
    // One band, and several bands (about a mebibyte each) with a short last one.
    const Size sizes[] = {{1, 1}, {37, 5}, {1013, 1100}};
    std::mt19937 random(5);
    for (const Case& kind : kinds)
        for (const Size size : sizes)
            for (const int level : {0, 1, 6, 9})
                for (const int workers : {1, 4}) {
                    // The big picture runs in five of its eight combinations: all levels with 4
                    // workers, and level 6 alone with one.
                    if (size.w > 100 && level != 6 && workers == 1)
                        continue;
                    SCOPED_TRACE(testing::Message() << "kind " << static_cast<int>(kind.pixels) << " size "
                                                    << size.w << "x" << size.h << " level " << level
                                                    << " workers " << workers);
                    const std::vector<std::uint8_t> rows = RandomRows(size.w, size.h, kind.pixels, random);
                    TPngWriteOptions options;
                    options.pixels = kind.pixels;
                    options.level = level;
                    options.maxWorkers = workers;
                    options.dotsPerMetre = 23622;
                    std::vector<std::uint8_t> file;
                    ASSERT_TRUE(WriteRows(rows, size.w, size.h, options, file));

                    const std::vector<Chunk> chunks = ParseChunks(file);
                    // IHDR, pHYs, IDAT and IEND are the least there can be, as a resolution is
                    // set.
                    ASSERT_GE(chunks.size(), 4u);
                    ASSERT_EQ(chunks.front().type, "IHDR");
                    EXPECT_EQ(chunks.back().type, "IEND");
                    // IHDR holds width at 0, height at 4, bit depth at 8 and colour type at 9.
                    EXPECT_EQ(BigEndian32(&chunks[0].data[0]), static_cast<std::uint32_t>(size.w));
                    EXPECT_EQ(BigEndian32(&chunks[0].data[4]), static_cast<std::uint32_t>(size.h));
                    EXPECT_EQ(chunks[0].data[8], kind.bitDepth);
                    EXPECT_EQ(chunks[0].data[9], kind.colourType);
                    const std::size_t rowBytes = PngRowBytes(size.w, kind.pixels);
                    // Each row has a filter byte in front: 37 by 5 in kRgb8 is (111 + 1) * 5 = 560
                    // bytes.
                    EXPECT_TRUE(InflateImageData(chunks, (rowBytes + 1) * static_cast<std::size_t>(size.h)));

                    const QImage back = ReadWithQt(file);
                    ASSERT_FALSE(back.isNull());
                    ASSERT_EQ(back.size(), QSize(size.w, size.h));
                    EXPECT_EQ(back.dotsPerMeterX(), 23622);
                    EXPECT_EQ(back.dotsPerMeterY(), 23622);
                    for (int y = 0; y < size.h; ++y)
                        for (int x = 0; x < size.w; ++x)
                            ASSERT_EQ(back.pixel(x, y),
                                      ExpectedPixel(rows.data() + static_cast<std::size_t>(y) * rowBytes, x,
                                                    kind.pixels))
                                << x << "," << y;
                }
}

TEST(PngWriter, ProfileAndResolutionChunksOnlyWhenGiven)
{
    std::mt19937 random(6);
    std::vector<std::uint8_t> profile(3000);
    for (std::uint8_t& b : profile)
        b = static_cast<std::uint8_t>(random() % 7);
    const std::vector<std::uint8_t> rows = RandomRows(20, 4, TPngPixels::kRgb8, random);
    for (const bool given : {false, true}) {
        TPngWriteOptions options;
        if (given) {
            options.iccProfile = profile;
            options.dotsPerMetre = 13780;
        }
        std::vector<std::uint8_t> file;
        ASSERT_TRUE(WriteRows(rows, 20, 4, options, file));
        const std::vector<Chunk> chunks = ParseChunks(file);
        const Chunk* icc = nullptr;
        const Chunk* physical = nullptr;
        // chunks.size() stands for no IDAT seen yet, so the check inside the loop compares against
        // it.
        std::size_t firstData = chunks.size();
        for (std::size_t i = 0; i < chunks.size(); ++i) {
            if (chunks[i].type == "iCCP")
                icc = &chunks[i];
            if (chunks[i].type == "pHYs")
                physical = &chunks[i];
            if (chunks[i].type == "IDAT" && firstData == chunks.size())
                firstData = i;
            // Both must come before the pixels for a reader to apply them.
            if (chunks[i].type == "iCCP" || chunks[i].type == "pHYs") {
                EXPECT_EQ(firstData, chunks.size()) << chunks[i].type << " after IDAT";
            }
        }
        EXPECT_EQ(icc != nullptr, given);
        EXPECT_EQ(physical != nullptr, given);
        if (!given)
            continue;
        ASSERT_EQ(physical->data.size(), 9u);
        EXPECT_EQ(BigEndian32(&physical->data[0]), 13780u);
        EXPECT_EQ(BigEndian32(&physical->data[4]), 13780u);
        EXPECT_EQ(physical->data[8], 1);
        // Name, zero, method 0, then the zlib stream of the profile.
        const std::size_t name = std::strlen(reinterpret_cast<const char*>(icc->data.data()));
        ASSERT_GE(name, 1u);
        ASSERT_LE(name, 79u);
        ASSERT_EQ(icc->data[name + 1], 0);
        std::vector<std::uint8_t> unpacked(profile.size() + 1);
        uLongf size = static_cast<uLongf>(unpacked.size());
        ASSERT_EQ(uncompress(unpacked.data(), &size, icc->data.data() + name + 2,
                             static_cast<uLong>(icc->data.size() - name - 2)),
                  Z_OK);
        unpacked.resize(size);
        EXPECT_EQ(unpacked, profile);
    }
}

TEST(PngWriter, FailuresStopTheWrite)
{
    TPngWriteOptions options;
    options.maxWorkers = 4;
    const auto rowsOk = [](int, int, std::uint8_t* row) {
        row[0] = 1;
        return true;
    };
    std::size_t taken = 0;
    const auto collect = [&taken](const std::uint8_t*, std::size_t size) {
        taken += size;
        return true;
    };
    // Impossible sizes have to be refused before the first call of the sink, so not even a
    // signature is written.
    EXPECT_FALSE(WritePng(0, 5, options, rowsOk, collect));
    EXPECT_FALSE(WritePng(5, -1, options, rowsOk, collect));
    EXPECT_EQ(taken, 0u);

    // A row that cannot be had, in the first band and in a later one.
    for (const int failing : {0, 3, 2999}) {
        bool ended = false;
        const bool written = WritePng(
            600, 3000, options,
            [failing](int, int y, std::uint8_t* row) {
                // 600 pixels of 3 bytes make 1800; the default pixel kind is relied on here, so
                // another kind needs another count.
                std::memset(row, y & 0xff, 1800);
                return y != failing;
            },
            [&ended](const std::uint8_t* data, std::size_t size) {
                // This relies on the chunk type arriving in a call of exactly 4 bytes; a writer
                // that joins it with other fields needs a different check here.
                if (size == 4 && std::memcmp(data, "IEND", 4) == 0)
                    ended = true;
                return true;
            });
        EXPECT_FALSE(written) << failing;
        EXPECT_FALSE(ended) << failing;
    }

    // A sink that fails at its n-th call.
    for (const int failAt : {1, 2, 5, 9}) {
        int calls = 0;
        EXPECT_FALSE(WritePng(600, 3000, options, rowsOk, [&calls, failAt](const std::uint8_t*, std::size_t) {
            return ++calls != failAt;
        })) << failAt;
        // Equality means that the sink is not called again once it has refused, and that the file
        // takes at least that many calls.
        EXPECT_EQ(calls, failAt);
    }
}

TEST(PngWriter, TiledPictureKeepsItsPixelsWithAndWithoutAlpha)
{
    std::mt19937 random(7);
    TiledImage32 picture;
    ASSERT_TRUE(picture.Resize(700, 450));
    // Every fifth diagonal gets a half-transparent colour, the rest random words, alpha included.
    for (int y = 0; y < 450; ++y)
        for (int x = 0; x < 700; ++x)
            picture.SetPixel(x, y, (x + y) % 5 ? static_cast<TBpp32>(random()) : 0x80102030u);
    if (picture.tilesAcross > 1)
        picture.SetTileFill(1, 0, 0x40336699u);
    for (const TPngPixels pixels : {TPngPixels::kRgb8, TPngPixels::kRgba8}) {
        TPngWriteOptions options;
        options.pixels = pixels;
        std::vector<std::uint8_t> file;
        ASSERT_TRUE(WritePngPicture(picture, options, [&file](const std::uint8_t* data, std::size_t size) {
            file.insert(file.end(), data, data + size);
            return true;
        }));
        const QImage back = ReadWithQt(file);
        ASSERT_EQ(back.size(), QSize(700, 450));
        for (int y = 0; y < 450; ++y)
            for (int x = 0; x < 700; ++x) {
                // The expected word is read after the fill was set. Dropping alpha must not blend:
                // 0x40336699 becomes 0xff336699 in kRgb8 and stays as it is in kRgba8.
                const TBpp32 word = picture.GetPixel(x, y);
                ASSERT_EQ(back.pixel(x, y), pixels == TPngPixels::kRgb8 ? (word | 0xff000000u) : word)
                    << x << "," << y;
            }
    }
}

// The bands cost almost nothing against one deflate stream: libpng's file of
// the same pixels at the same level and filters is at most 2 % smaller.
TEST(PngWriter, BandsCostAtMostTwoPercentAgainstOneStream)
{
    const int w = 1200;
    const int h = 1700;
    QImage reference(w, h, QImage::Format_RGB888);
    std::mt19937 random(8);
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(w) * 3 * h);
    for (int y = 0; y < h; ++y) {
        uchar* line = reference.scanLine(y);
        for (int x = 0; x < w; ++x) {
            // A smooth shade between 28 and 228 with a little noise, so filters and compression
            // both have work. The third channel can reach 228 + 40 + 8 = 276, hence the clamp.
            const double shade = 128 + 100 * std::sin(x * 0.01) * std::cos(y * 0.013);
            for (int c = 0; c < 3; ++c) {
                const int v = static_cast<int>(shade) + c * 20 + static_cast<int>(random() % 9);
                line[3 * x + c] = static_cast<uchar>(std::clamp(v, 0, 255));
            }
        }
        // Only the w * 3 pixel bytes are copied, so padding at the end of a QImage line would not
        // get into rows.
        std::memcpy(rows.data() + static_cast<std::size_t>(y) * w * 3, line, static_cast<std::size_t>(w) * 3);
    }
    QByteArray theirs;
    {
        QBuffer buffer(&theirs);
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
        QImageWriter writer(&buffer, "png");
        ASSERT_TRUE(writer.write(reference));
    }
    // Pixel kind and level stay at their defaults, and the comparison depends on them: rows hold 3
    // bytes per pixel, and the level has to match the one Qt uses.
    TPngWriteOptions options;
    options.maxWorkers = 4;
    std::vector<std::uint8_t> ours;
    ASSERT_TRUE(WriteRows(rows, w, h, options, ours));
    EXPECT_LE(static_cast<double>(ours.size()), 1.02 * theirs.size()) << ours.size() << " against " << theirs.size();
    EXPECT_EQ(ReadWithQt(ours), reference.convertToFormat(QImage::Format_RGB32));
}

// ImageMagick, a reader of its own, sees the same pixels.
TEST(PngWriter, ImageMagickReadsTheSamePixels)
{
    const QString convert = QStandardPaths::findExecutable(QStringLiteral("convert"));
    if (convert.isEmpty())
        GTEST_SKIP() << "ImageMagick convert is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::mt19937 random(9);
    for (const TPngPixels pixels : {TPngPixels::kGrey1, TPngPixels::kGrey8, TPngPixels::kRgb8, TPngPixels::kRgba8}) {
        const int w = 333;
        const int h = 3400; // several bands
        const std::vector<std::uint8_t> rows = RandomRows(w, h, pixels, random);
        TPngWriteOptions options;
        options.pixels = pixels;
        options.maxWorkers = 4;
        std::vector<std::uint8_t> file;
        ASSERT_TRUE(WriteRows(rows, w, h, options, file));
        const QString path = dir.filePath(QStringLiteral("p%1.png").arg(static_cast<int>(pixels)));
        {
            // The scope closes the file before convert starts, so no bytes are left in its buffer.
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            ASSERT_EQ(out.write(reinterpret_cast<const char*>(file.data()), static_cast<qint64>(file.size())),
                      static_cast<qint64>(file.size()));
        }
        QProcess process;
        // Raw output of 4 bytes per pixel, scaled to 8 bits, so a 1-bit pixel arrives as 0 or 255
        // in each colour.
        process.start(convert, {path, QStringLiteral("-depth"), QStringLiteral("8"), QStringLiteral("RGBA:-")});
        // waitForFinished also returns false if the program cannot start, and the limit of 60
        // seconds keeps a hung one from blocking the suite.
        ASSERT_TRUE(process.waitForFinished(60000));
        ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        const QByteArray seen = process.readAllStandardOutput();
        ASSERT_EQ(seen.size(), w * h * 4);
        const std::size_t rowBytes = PngRowBytes(w, pixels);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const QRgb expected = ExpectedPixel(rows.data() + static_cast<std::size_t>(y) * rowBytes, x, pixels);
                // ImageMagick's bytes come as red, green, blue, alpha; qRgba puts them in the
                // order of ExpectedPixel.
                const auto* p = reinterpret_cast<const std::uint8_t*>(seen.constData()) + (y * w + x) * 4;
                ASSERT_EQ(qRgba(p[0], p[1], p[2], p[3]), expected) << static_cast<int>(pixels) << " " << x << "," << y;
            }
    }
}

} // namespace png_writer_test
} // namespace vorn
