// A picture cut short or corrupt is read as Damaged, never as whole: the
// decoders' warnings (libjpeg fills a cut JPEG with grey and only warns) and
// a reader that stops early (a cut PNG) both mark it, as does a BMP or GIF
// whose data ends before its structure does, and what was decoded
// comes with it, the rows never reached left empty rather than holding
// whatever the memory held. Warnings about ancillary data do not count, and
// the message handler that listens is put back after each read.
#include "engine/image/picture_completeness.h"
#include "engine/image/picture_decode_warnings.h"
#include "engine/image/picture_file.h"

#include "support/capped_child.h"
#include "support/picture_fixtures.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace vorn {
namespace picture_damage_test {

// Rows [first, last) of two pictures the same.
bool sameRows(const QImage& a, const QImage& b, int first, int last)
{
    for (int y = first; y < last; ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return false;
    return true;
}

bool uniformRow(const QImage& image, int y)
{
    for (int x = 1; x < image.width(); ++x)
        if (image.pixel(x, y) != image.pixel(0, y))
            return false;
    return true;
}

// A PNG chunk with its length and CRC.
QByteArray pngChunk(const char type[4], const QByteArray& data)
{
    QByteArray chunk(4, '\0');
    qToBigEndian<quint32>(static_cast<quint32>(data.size()), chunk.data());
    const QByteArray body = QByteArray(type, 4) + data;
    chunk += body;
    QByteArray crc(4, '\0');
    qToBigEndian<quint32>(
        static_cast<quint32>(::crc32(0, reinterpret_cast<const Bytef*>(body.constData()), body.size())),
        crc.data());
    return chunk + crc;
}

TEST(PictureDamage, ACutJpegIsDamagedWithTheRowsBeforeTheCut)
{
    const QImage picture = test::noisePicture(160, 120, QImage::Format_RGB32);
    const QByteArray whole = test::encodedPicture(picture, "jpeg", 90);
    const QImage intact = QImage::fromData(whole, "JPEG");
    ASSERT_FALSE(intact.isNull());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray cut = whole.left(whole.size() / 2);
    const QString path = dir.filePath(QStringLiteral("cut.jpg"));
    ASSERT_TRUE(test::writeBytes(path, cut));

    for (const TPicture& read : {ReadPicture(path), ReadPictureBytes(cut)}) {
        ASSERT_EQ(read.result, EPictureRead::Damaged);
        ASSERT_EQ(read.image.size(), picture.size());
        // The first rows are as the whole file gives them; the last are the
        // decoder's grey, one colour.
        EXPECT_TRUE(sameRows(read.image, intact, 0, 16));
        EXPECT_TRUE(uniformRow(read.image, 119));
        EXPECT_FALSE(sameRows(read.image, intact, 119, 120));
    }
    CImage32 image;
    EXPECT_EQ(ReadPictureImage(path, image), EPictureRead::Damaged);
    EXPECT_EQ(image.width, 160);

    // The whole file reads as whole.
    EXPECT_EQ(ReadPictureBytes(whole).result, EPictureRead::Ok);
}

TEST(PictureDamage, ACutPngIsDamagedAndItsUnreadRowsAreEmpty)
{
    const QImage picture = test::noisePicture(90, 200, QImage::Format_ARGB32);
    const QByteArray whole = test::encodedPicture(picture, "png");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("cut.png"));
    // Cut in the pixel data: the reader fails part way.
    const QByteArray cut = whole.left(whole.size() * 2 / 3);
    ASSERT_TRUE(test::writeBytes(path, cut));

    for (const TPicture& read : {ReadPicture(path), ReadPictureBytes(cut)}) {
        ASSERT_EQ(read.result, EPictureRead::Damaged);
        ASSERT_EQ(read.image.size(), picture.size());
        EXPECT_EQ(read.readError, QImageReader::InvalidDataError);
        EXPECT_TRUE(sameRows(read.image.convertToFormat(QImage::Format_ARGB32), picture, 0, 40));
        for (int x = 0; x < 90; ++x)
            ASSERT_EQ(read.image.pixel(x, 199), 0u) << x;
    }
    EXPECT_EQ(ReadPictureBytes(whole).result, EPictureRead::Ok);

    // Cut in the last chunk of its pixel data.
    const QByteArray zeros = test::zeroPng(40, 40, 8, 6);
    const TPicture lastChunkCut = ReadPictureBytes(zeros.left(zeros.size() - 20));
    EXPECT_EQ(lastChunkCut.result, EPictureRead::Damaged);
    EXPECT_EQ(lastChunkCut.image.size(), QSize(40, 40));
}

// A chunk other than the pixel data that declares more bytes than the file
// holds: libpng takes a text chunk's or a suggested palette's length at its
// word and fills a buffer of that size before it finds the end. The reader
// is shown the file up to that chunk: before the pixel data the picture is
// refused, after it the picture comes whole but marked damaged, as a file
// cut there, and either way the read holds no more than a small picture's
// memory. Sound text chunks on both sides leave a picture whole.
TEST(PictureDamage, AChunkDeclaringMoreThanTheFileHoldsIsNotBelieved)
{
    (void)QImageReader::supportedImageFormats();
    const QImage picture = test::noisePicture(24, 16, QImage::Format_ARGB32);
    const QByteArray png = test::encodedPicture(picture, "png");
    // The signature and the header chunk; the end chunk.
    const int afterHeader = 33;
    const int beforeEnd = png.size() - 12;
    ASSERT_EQ(png.mid(beforeEnd + 4, 4), QByteArray("IEND"));
    const QByteArray text = pngChunk("tEXt", QByteArray("Comment\0hello", 13));
    const QByteArray compressed = pngChunk("zTXt", QByteArray("Comment\0\0", 9) + qCompress(QByteArray(500, 'x')).mid(4));
    const QByteArray sound = png.left(afterHeader) + compressed + png.mid(afterHeader, beforeEnd - afterHeader) + text
        + png.mid(beforeEnd);
    ASSERT_EQ(ReadPictureBytes(sound).result, EPictureRead::Ok);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Within the child's room, so that a reader believing it shows in the
    // peak rather than failing to allocate.
    constexpr quint32 kDeclared = 48u << 20;
    constexpr std::int64_t kReaderRoom = std::int64_t{96} << 20;
    constexpr long kSmallPictureKb = 16 * 1024;
    for (const char* type : {"tEXt", "zTXt", "iTXt", "sPLT"}) {
        QByteArray lying(4, '\0');
        qToBigEndian<quint32>(kDeclared, lying.data());
        lying += QByteArray(type, 4) + QByteArray("Comment\0\0hello", 14);
        for (const bool afterPixels : {false, true}) {
            const int at = afterPixels ? beforeEnd : afterHeader;
            const QByteArray bytes = png.left(at) + lying + png.mid(at);
            const QString path = dir.filePath(QStringLiteral("lying.png"));
            ASSERT_TRUE(test::writeBytes(path, bytes));
            const std::string where = std::string(type) + (afterPixels ? " after the pixels" : " before the pixels");
            for (const TPicture& read : {ReadPicture(path), ReadPictureBytes(bytes)}) {
                if (!afterPixels) {
                    EXPECT_EQ(read.result, EPictureRead::Unreadable) << where;
                    continue;
                }
                ASSERT_EQ(read.result, EPictureRead::Damaged) << where;
                ASSERT_EQ(read.image.size(), picture.size()) << where;
                EXPECT_TRUE(sameRows(read.image.convertToFormat(QImage::Format_ARGB32), picture, 0, 16)) << where;
            }
            const test::ChildRun run = test::runCapped(kReaderRoom, [&] {
                const TPicture read = ReadPictureBytes(bytes);
                return test::ChildValues{static_cast<std::int64_t>(read.result), 0, 0, 0};
            });
            ASSERT_TRUE(run.reported) << where;
            if (run.peakKb >= 0) {
                EXPECT_LT(run.peakKb, kSmallPictureKb) << where;
            }
        }
    }
}

// Where each scan of a JPEG starts and ends (its marker to the next one).
std::vector<std::pair<int, int>> jpegScans(const QByteArray& jpeg)
{
    std::vector<std::pair<int, int>> scans;
    const auto byte = [&jpeg](int at) { return static_cast<unsigned char>(jpeg[at]); };
    int at = 2;
    while (at + 4 <= jpeg.size() && byte(at) == 0xff && byte(at + 1) != 0xd9) {
        int next = at + 2 + (byte(at + 2) << 8 | byte(at + 3));
        if (byte(at + 1) == 0xda) {
            while (next + 1 < jpeg.size() &&
                   !(byte(next) == 0xff && byte(next + 1) != 0 && (byte(next + 1) < 0xd0 || byte(next + 1) > 0xd7)))
                ++next;
            scans.emplace_back(at, next);
        }
        at = next;
    }
    return scans;
}

// Each scan of a progressive JPEG is a pass over the whole picture, however
// few its bytes, and libjpeg reads any number without a word. A file with a
// scan repeated past the most any encoder writes is read up to that many
// scans and marked damaged; one with exactly that many reads whole.
TEST(PictureDamage, AJpegIsReadUpToTheMostScansAnEncoderWrites)
{
    QBuffer out;
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    QImageWriter writer(&out, "jpeg");
    writer.setProgressiveScanWrite(true);
    // A flat picture: its scans hold next to nothing, and a scan repeated
    // reads as sound as the first.
    QImage flat(64, 48, QImage::Format_RGB32);
    flat.fill(0xff996633u);
    ASSERT_TRUE(writer.write(flat));
    const QByteArray jpeg = out.data();
    const std::vector<std::pair<int, int>> scans = jpegScans(jpeg);
    ASSERT_GT(scans.size(), 1u);
    const auto smallest = *std::min_element(scans.begin(), scans.end(), [](const auto& a, const auto& b) {
        return a.second - a.first < b.second - b.first;
    });
    const QByteArray scan = jpeg.mid(smallest.first, smallest.second - smallest.first);
    const int end = scans.back().second;
    ASSERT_EQ(ReadPictureBytes(jpeg).result, EPictureRead::Ok);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const int written = static_cast<int>(scans.size());
    for (const int total : {kMaxJpegScans, kMaxJpegScans + 1, 4 * kMaxJpegScans}) {
        const QByteArray bytes = jpeg.left(end) + scan.repeated(total - written) + jpeg.mid(end);
        ASSERT_EQ(static_cast<int>(jpegScans(bytes).size()), total);
        const QString path = dir.filePath(QStringLiteral("scans.jpg"));
        ASSERT_TRUE(test::writeBytes(path, bytes));
        for (const TPicture& read : {ReadPicture(path), ReadPictureBytes(bytes)}) {
            EXPECT_EQ(read.result, total > kMaxJpegScans ? EPictureRead::Damaged : EPictureRead::Ok) << total;
            EXPECT_EQ(read.image.size(), QSize(64, 48)) << total;
        }
    }
}

// Qt's BMP and GIF readers take a cut file without a word; the file's own
// structure tells. Every cut of a small BMP or GIF is refused or damaged,
// never whole (a GIF that lacks only its trailer byte has its picture
// whole); a cut BMP's rows past the end are the empty rows made ready.
TEST(PictureDamage, EveryCutOfABmpOrGifIsDamagedOrRefused)
{
    const QImage picture = test::noisePicture(20, 14, QImage::Format_RGB32);
    const QByteArray bmp = test::encodedPicture(picture, "bmp");
    const QByteArray gif = test::gifOf(picture);
    ASSERT_EQ(ReadPictureBytes(bmp).result, EPictureRead::Ok);
    ASSERT_EQ(ReadPictureBytes(gif).result, EPictureRead::Ok);
    EXPECT_EQ(ReadPictureBytes(gif.left(gif.size() - 1)).result, EPictureRead::Ok);
    // Where the pixel data starts: after BMP's two headers; after GIF's
    // screen, colour table, image descriptor, code size and the length of
    // its first data block.
    const struct {
        const QByteArray* whole;
        int dataAt;
        int wholeFrom;
    } files[] = {{&bmp, 54, bmp.size()}, {&gif, 13 + 768 + 10 + 2, gif.size() - 1}};
    for (const auto& f : files) {
        for (int n = 0; n < f.wholeFrom; ++n) {
            const EPictureRead result = ReadPictureBytes(f.whole->left(n)).result;
            ASSERT_NE(result, EPictureRead::Ok) << n << " of " << f.whole->size();
            if (n > f.dataAt) {
                ASSERT_EQ(result, EPictureRead::Damaged) << n << " of " << f.whole->size();
            }
        }
    }

    // BMP rows go bottom up: a cut keeps the bottom rows.
    const TPicture cut = ReadPictureBytes(bmp.left(bmp.size() / 2));
    ASSERT_EQ(cut.result, EPictureRead::Damaged);
    const QImage intact = QImage::fromData(bmp, "BMP");
    EXPECT_TRUE(sameRows(cut.image, intact, 13, 14));
    for (int x = 0; x < 20; ++x)
        ASSERT_EQ(cut.image.pixel(x, 0), 0xff000000u) << x;
}

// A BMP with the oldest info header (12 bytes, 16-bit sizes) is read, and
// cut short it is damaged as the longer kinds are; a header of a size no
// BMP has leaves a picture without its rows, which is damaged too (Qt's
// reader decodes such a 33-byte file as a picture of 8704 x 16683).
TEST(PictureDamage, ABmpOfAnyHeaderSizeCutShortIsDamaged)
{
    const auto le = [](quint32 value, int bytes) {
        QByteArray out(bytes, '\0');
        for (int i = 0; i < bytes; ++i)
            out[i] = static_cast<char>((value >> (8 * i)) & 0xff);
        return out;
    };
    // 4 x 3 pixels of 24 bits: 12 bytes a row, bottom row first.
    QByteArray rows;
    for (int i = 0; i < 36; ++i)
        rows += static_cast<char>(i * 7);
    const QByteArray core = "BM" + le(26 + 36, 4) + le(0, 4) + le(26, 4) + le(12, 4) + le(4, 2) + le(3, 2) + le(1, 2) +
                            le(24, 2) + rows;
    const TPicture whole = ReadPictureBytes(core);
    ASSERT_EQ(whole.result, EPictureRead::Ok);
    ASSERT_EQ(whole.image.size(), QSize(4, 3));
    EXPECT_EQ(whole.image.pixel(0, 2) & 0xffffffu, 0x0e0700u);
    for (int n = 27; n < core.size(); ++n)
        EXPECT_NE(ReadPictureBytes(core.left(n)).result, EPictureRead::Ok) << n;

    const QByteArray noSize = QByteArray::fromHex("424d3700360000000028000022000000000000222b410100010004000000490000");
    EXPECT_NE(ReadPictureBytes(noSize).result, EPictureRead::Ok);
}

TEST(PictureDamage, OnlyWarningsAboutThePixelsMeanDamage)
{
    const struct {
        const char* message;
        bool damage;
    } cases[] = {
        {"Corrupt JPEG data: premature end of data segment", true},
        {"Corrupt JPEG data: bad Huffman code", true},
        {"Premature end of JPEG file", true},
        {"libpng warning: Not enough image data", true},
        {"libpng warning: iCCP: known incorrect sRGB profile", false},
        {"libpng warning: tEXt: CRC error", false},
        {"Warning: unknown JFIF revision number 3.00", false},
        {"QImage::pixel: coordinate (5,5) out of range", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsPictureDamageWarning(QLatin1String(c.message)), c.damage) << c.message;

    // A PNG whose colour profile is garbage warns, and reads whole.
    const QByteArray png = test::encodedPicture(test::noisePicture(8, 8), "png");
    const QByteArray profile = QByteArray("junk\0\0", 6) + qCompress(QByteArray(300, 'x')).mid(4);
    const QByteArray withProfile = png.left(33) + pngChunk("iCCP", profile) + png.mid(33);
    EXPECT_EQ(ReadPictureBytes(withProfile).result, EPictureRead::Ok);
}

QStringList g_heard;
void HearMessage(QtMsgType, const QMessageLogContext&, const QString& message)
{
    g_heard << message;
}

TEST(PictureDamage, TheListeningHandlerIsPutBackAndPassesMessagesOn)
{
    g_heard.clear();
    const QtMessageHandler before = qInstallMessageHandler(HearMessage);
    const QByteArray whole = test::encodedPicture(test::noisePicture(64, 64, QImage::Format_RGB32), "jpeg");
    {
        const CDecodeWarnings outer;
        EXPECT_EQ(ReadPictureBytes(whole.left(whole.size() / 2)).result, EPictureRead::Damaged);
        // A damaged read inside marks its own listener only.
        EXPECT_FALSE(outer.Damaged());
        qWarning("Corrupt JPEG data: found marker 0xd9 instead of RST3");
        EXPECT_TRUE(outer.Damaged());
    }
    const QtMessageHandler after = qInstallMessageHandler(before);
    EXPECT_EQ(after, &HearMessage);
    ASSERT_EQ(g_heard.size(), 2) << g_heard.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(g_heard[0].contains(QLatin1String("Corrupt JPEG data"))) << g_heard[0].toStdString();
    EXPECT_TRUE(g_heard[1].contains(QLatin1String("RST3")));
}

} // namespace picture_damage_test
} // namespace vorn
