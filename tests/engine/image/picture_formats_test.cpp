// Pictures are read only in the formats an entry point lists: a TIFF, WebP,
// TGA or SVG renamed to a listed suffix, or without a suffix, is refused
// before its own reader sees it, as is a listed format under another listed
// format's suffix. The size is held by area as well as by side. Every file
// that declares a huge picture is read in a forked child whose address
// space is capped, so the test proves that nothing was decoded rather than
// trusting the result.
#include "engine/image/picture_file.h"

#include "support/capped_child.h"
#include "support/picture_fixtures.h"

#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <iostream>

namespace vorn {
namespace picture_formats_test {

// What a child hands back about one read.
enum Value { kResult, kReadError, kHasPixels, kBytes };

test::ChildValues report(const TPicture& picture)
{
    return {static_cast<std::int64_t>(picture.result), static_cast<std::int64_t>(picture.readError),
            picture.image.isNull() ? 0 : 1, picture.bytes};
}

// Room for the reader's own workings; a picture that was decoded would need
// far more.
constexpr std::int64_t kReaderRoom = std::int64_t{64} << 20;
constexpr long kUndecodedPeakKb = 16 * 1024;

void expectNothingDecoded(const test::ChildRun& run)
{
    ASSERT_TRUE(run.reported) << "the read did not come back";
    EXPECT_EQ(run.values[kHasPixels], 0);
    if (run.peakKb >= 0) {
        EXPECT_LT(run.peakKb, kUndecodedPeakKb) << "the picture was decoded";
    }
}

class PictureFormats : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The plug-ins load in the parent, not once per child.
        (void)QImageReader::supportedImageFormats();
    }

    QString file(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(test::writeBytes(path, bytes));
        return path;
    }

    QTemporaryDir dir;
};

TEST_F(PictureFormats, PicturesOfUnlistedFormatsAreRefusedUndecodedWhateverTheirName)
{
    const QByteArray tiff = test::tiffDeclaring(20000, 20000);
    const QByteArray webp = test::webpDeclaring(16383, 16383);
    ASSERT_FALSE(tiff.isEmpty());
    ASSERT_FALSE(webp.isEmpty());
    ASSERT_EQ(QImageReader::imageFormat(file(QStringLiteral("probe.tif"), tiff)), QByteArray("tiff"));
    ASSERT_EQ(QImageReader::imageFormat(file(QStringLiteral("probe.webp"), webp)), QByteArray("webp"));
    const QByteArray tga = test::tgaDeclaring(16000, 16000);
    const QByteArray svg = test::svgDeclaring(32000, 32000);
    ASSERT_LT(svg.size(), 200);

    struct Case {
        const char* name;
        QByteArray bytes;
        // Content that Qt's installed readers recognise as another format
        // is refused as such; content none of them knows (SVG and TGA,
        // depending on the plug-ins there are) as unreadable. Neither is
        // decoded, and both say the format is not supported.
        bool knownContent;
    };
    const Case cases[] = {
        {"tiff.png", tiff, true},  {"tiff.jpg", tiff, true}, {"tiff", tiff, true},    {"tiff.tif", tiff, true},
        {"webp.png", webp, true},  {"webp.gif", webp, true}, {"webp.webp", webp, true},
        {"tga.png", tga, false},   {"tga.bmp", tga, false},
        {"svg.png", svg, false},   {"svg", svg, false},     {"svg.svg", svg, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = file(QLatin1String(c.name), c.bytes);
        const test::ChildRun run = test::runCapped(kReaderRoom, [&] { return report(ReadPicture(path)); });
        expectNothingDecoded(run);
        EXPECT_EQ(run.values[kReadError], QImageReader::UnsupportedFormatError);
        if (c.knownContent) {
            EXPECT_EQ(run.values[kResult], static_cast<int>(EPictureRead::WrongFormat));
        } else {
            EXPECT_TRUE(run.values[kResult] == static_cast<int>(EPictureRead::WrongFormat) ||
                        run.values[kResult] == static_cast<int>(EPictureRead::Unreadable))
                << run.values[kResult];
        }
    }

    // The same bytes without a name (pasted, dropped as data) are refused
    // the same way, whatever type they are said to be.
    for (const QByteArray* bytes : {&tiff, &webp, &tga, &svg}) {
        for (const std::optional<EPictureFormat> declared :
             {std::optional<EPictureFormat>(), std::optional<EPictureFormat>(EPictureFormat::Png)}) {
            SCOPED_TRACE(bytes->left(4).toHex().toStdString());
            const test::ChildRun run = test::runCapped(kReaderRoom, [&] {
                return report(ReadPictureBytes(*bytes, kMaxImageSide, kPictureFiles, declared));
            });
            expectNothingDecoded(run);
            EXPECT_EQ(run.values[kReadError], QImageReader::UnsupportedFormatError);
        }
    }
}

TEST_F(PictureFormats, AListedFormatIsReadOnlyUnderItsOwnSuffixAndWhereItIsListed)
{
    const QImage picture = test::noisePicture(20, 14, QImage::Format_RGB32);
    const QByteArray png = test::encodedPicture(picture, "png");
    const QByteArray jpeg = test::encodedPicture(picture, "jpeg", 95);
    const QByteArray bmp = test::encodedPicture(picture, "bmp");
    const QByteArray gif = test::gifOf(picture);
    const TPictureFormats pngOnly{TPictureFormats::Bit(EPictureFormat::Png)};
    struct Case {
        const char* name;
        const QByteArray* bytes;
        TPictureFormats formats;
        EPictureRead expected;
    };
    const Case cases[] = {
        {"a.png", &png, kPictureFiles, EPictureRead::Ok},
        {"a.PNG", &png, kPictureFiles, EPictureRead::Ok},
        {"a.jpg", &jpeg, kPictureFiles, EPictureRead::Ok},
        {"a.JPEG", &jpeg, kPictureFiles, EPictureRead::Ok},
        {"a.bmp", &bmp, kPictureFiles, EPictureRead::Ok},
        {"a.gif", &gif, kPictureFiles, EPictureRead::Ok},
        {"png.jpg", &png, kPictureFiles, EPictureRead::WrongFormat},
        {"jpeg.png", &jpeg, kPictureFiles, EPictureRead::WrongFormat},
        {"bmp.gif", &bmp, kPictureFiles, EPictureRead::WrongFormat},
        {"gif.bmp", &gif, kPictureFiles, EPictureRead::WrongFormat},
        {"png", &png, kPictureFiles, EPictureRead::WrongFormat},
        {"png.tif", &png, kPictureFiles, EPictureRead::WrongFormat},
        {"b.png", &png, pngOnly, EPictureRead::Ok},
        {"b.jpg", &jpeg, pngOnly, EPictureRead::WrongFormat},
        {"b.gif", &gif, pngOnly, EPictureRead::WrongFormat},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = file(QLatin1String(c.name), *c.bytes);
        const TPicture read = ReadPicture(path, kMaxImageSide, c.formats);
        EXPECT_EQ(read.result, c.expected);
        EXPECT_EQ(read.image.isNull(), c.expected != EPictureRead::Ok);
        if (c.expected == EPictureRead::Ok) {
            EXPECT_EQ(read.image.size(), picture.size());
        }
    }
    // GIF pixels come through as well (the GIF is quantised to 6 levels).
    const TPicture fromGif = ReadPicture(file(QStringLiteral("c.gif"), gif));
    ASSERT_EQ(fromGif.result, EPictureRead::Ok);
    EXPECT_EQ(fromGif.image.pixel(0, 0), 0xff000000u);
    EXPECT_EQ(fromGif.image.pixel(19, 0), qRgb(51, 0, 0));

    // Bytes: the content decides, and a declared type must agree with it.
    EXPECT_EQ(ReadPictureBytes(jpeg).result, EPictureRead::Ok);
    EXPECT_EQ(ReadPictureBytes(jpeg, kMaxImageSide, kPictureFiles, EPictureFormat::Jpeg).result, EPictureRead::Ok);
    EXPECT_EQ(ReadPictureBytes(jpeg, kMaxImageSide, kPictureFiles, EPictureFormat::Png).result,
              EPictureRead::WrongFormat);
    EXPECT_EQ(ReadPictureBytes(gif, kMaxImageSide, pngOnly).result, EPictureRead::WrongFormat);

    // A file the program wrote in a known format reads whatever its name.
    const QString named = file(QStringLiteral("icon.jpg"), png);
    EXPECT_EQ(ReadPictureAs(named, EPictureFormat::Png).result, EPictureRead::Ok);
    EXPECT_EQ(ReadPictureAs(named, EPictureFormat::Jpeg).result, EPictureRead::WrongFormat);
    EXPECT_EQ(ReadPictureAs(dir.filePath(QStringLiteral("none.png")), EPictureFormat::Png).readError,
              QImageReader::FileNotFoundError);
}

TEST_F(PictureFormats, TheSuffixesAndTypesOfTheListedFormats)
{
    const struct {
        const char* name;
        std::optional<EPictureFormat> format;
    } suffixes[] = {
        {"png", EPictureFormat::Png}, {"JPG", EPictureFormat::Jpeg}, {"jpeg", EPictureFormat::Jpeg},
        {"Bmp", EPictureFormat::Bmp}, {"gif", EPictureFormat::Gif},  {"tif", std::nullopt},
        {"webp", std::nullopt},       {"svg", std::nullopt},         {"", std::nullopt},
        {"png.", std::nullopt},
    };
    for (const auto& s : suffixes)
        EXPECT_EQ(PictureFormatOfSuffix(QLatin1String(s.name)), s.format) << s.name;
    const struct {
        const char* type;
        std::optional<EPictureFormat> format;
    } types[] = {
        {"image/png", EPictureFormat::Png},      {"image/jpeg", EPictureFormat::Jpeg},
        {"image/bmp", EPictureFormat::Bmp},      {"image/x-bmp", EPictureFormat::Bmp},
        {"image/GIF", EPictureFormat::Gif},      {"image/svg+xml", std::nullopt},
        {"image/tiff", std::nullopt},            {"image/webp", std::nullopt},
        {"application/x-qt-image", std::nullopt},
    };
    for (const auto& t : types)
        EXPECT_EQ(PictureFormatOfMimeType(QLatin1String(t.type)), t.format) << t.type;
}

// The size a picture's pixels take once decoded is held to a bound, before
// decoding: a PNG of 23000 x 23000 RGBA or a cut JPEG of 30000 x 30000
// pixels (within the side limit, 2 and 3.4 GiB decoded) is refused, and a
// 16-bit picture counts 8 bytes a pixel.
TEST_F(PictureFormats, TheDecodedSizeIsHeldByAreaBeforeDecoding)
{
    const QByteArray jpeg = test::cutJpegDeclaring(30000, 30000, 640);
    ASSERT_FALSE(jpeg.isEmpty());
    const struct {
        const char* name;
        QByteArray bytes;
        int width, height;
        std::int64_t decodedBytes;
    } cases[] = {
        {"rgba.png", test::pngDeclaring(23000, 23000, 64), 23000, 23000, std::int64_t{23000} * 23000 * 4},
        {"cut.jpg", jpeg, 30000, 30000, std::int64_t{30000} * 30000 * 4},
        {"deep.png", test::pngDeclaring(10000, 10000, 8, 16, 6), 10000, 10000, std::int64_t{10000} * 10000 * 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_LT(c.width, kMaxImageSide);
        ASSERT_GT(c.decodedBytes, kMaxPictureBytes);
        const QString path = file(QLatin1String(c.name), c.bytes);
        const test::ChildRun run = test::runCapped(kReaderRoom, [&] { return report(ReadPicture(path)); });
        expectNothingDecoded(run);
        EXPECT_EQ(run.values[kResult], static_cast<int>(EPictureRead::TooLarge));
        EXPECT_EQ(run.values[kBytes], c.decodedBytes);
        const TPicture fromBytes = ReadPictureBytes(c.bytes);
        EXPECT_EQ(fromBytes.result, EPictureRead::TooLarge);
        EXPECT_FALSE(fromBytes.SideTooLarge());
        EXPECT_EQ(fromBytes.width, c.width);
        EXPECT_EQ(fromBytes.maxBytes, kMaxPictureBytes);
    }
}

// An A3 page at 600 dpi, RGBA, opens under a cap of the bound plus the
// reader's own room, and is held once, not twice.
TEST_F(PictureFormats, AnA3PageAt600DpiOpensWithinTheBound)
{
    constexpr int kWidth = 7016;
    constexpr int kHeight = 9921;
    constexpr std::int64_t kDecoded = std::int64_t{kWidth} * kHeight * 4;
    static_assert(kDecoded <= kMaxPictureBytes);
    const QString path = file(QStringLiteral("a3.png"), test::zeroPng(kWidth, kHeight, 8, 6));
    const test::ChildRun run =
        test::runCapped(kMaxPictureBytes + kReaderRoom, [&] { return report(ReadPicture(path)); });
    ASSERT_TRUE(run.reported) << "the read did not come back";
    EXPECT_EQ(run.values[kResult], static_cast<int>(EPictureRead::Ok));
    EXPECT_EQ(run.values[kBytes], kDecoded);
    EXPECT_EQ(run.values[kHasPixels], 1);
    if (run.peakKb >= 0) {
        std::cout << "  reading " << kWidth << " x " << kHeight << " RGBA (" << (kDecoded >> 20)
                  << " MiB decoded) peaked at " << run.peakKb / 1024 << " MiB more\n";
        EXPECT_LT(run.peakKb, kDecoded * 3 / 2 / 1024) << "held more than once";
    }
}

} // namespace picture_formats_test
} // namespace vorn
