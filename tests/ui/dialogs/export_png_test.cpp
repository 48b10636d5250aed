// The PNG, JPEG and WebP export written straight from the picture's tiles
// against the road through a QImage and Qt's writer: for both PNG choices
// the same pixels, colour type, bit depth and resolution, for JPEG and WebP
// the same file, with and without the white behind. The BMP and TIFF export
// and the clipboard, which take the picture into the one QImage Qt's writer
// needs, against a QImage of a copy kept whole beside it.
#include "ui/dialogs/dialog_export.h"
#include "ui/dialogs/export_image.h"

#include "engine/document/manga_document.h"
#include "engine/edit/engine_context.h"
#include "engine/file/psd_writer.h"
#include "engine/image/qt_image_exchange.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

namespace export_png_test {

// Returns an empty array when the file cannot be opened. Two unreadable files would therefore
// compare equal, which is why callers also check for an empty result or a known beginning.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Fills a picture that is hard on the writers: cells of 50 x 40 pixels, two of three with random
// colour and alpha, the third in one flat opaque colour. The generator is passed in and seeded by
// the test, so the pictures differ from case to case but repeat from run to run.
void randomPicture(vorn::TiledImage32& picture, std::mt19937& random)
{
    // At this width a 24-bit row takes 613 * 3 = 1839 bytes, which is no multiple of 4. QImage
    // pads such rows to 1840, so a writer that mixes up row length and stride shows at once.
    ASSERT_TRUE(picture.Resize(613, 301));
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            picture.SetPixel(x, y, (x / 50 + y / 40) % 3 ? static_cast<vorn::TBpp32>(random()) : 0xff204060u);
    // An absent tile keeps only its fill value.
    picture.SetTileFill(picture.tilesAcross - 1, 0, 0x00000000u);
}

// A random picture exported both ways, into <way><n>.<suffix>: "qt" through
// a QImage and Qt's writer, "direct" straight from the tiles.
void exportBothWays(const QTemporaryDir& dir, const ExportChoice& choice, double dpi, int n, const char* suffix,
                    std::mt19937& random, vorn::TiledImage32& picture, QString& viaQt, QString& direct)
{
    // The Qt road works on a copy, because exportQImage empties the picture it is given. The
    // original is left for the direct road.
    randomPicture(picture, random);
    vorn::TiledImage32 copy;
    ASSERT_TRUE(copy.Assign(picture));
    viaQt = dir.filePath(QStringLiteral("qt%1.%2").arg(n).arg(QLatin1String(suffix)));
    QImage image;
    ASSERT_TRUE(exportQImage(copy, choice, image));
    // writeExportFile takes no resolution, so the image must carry it, while writeExportPicture
    // gets the same value as an argument.
    vorn::SetQImageResolution(image, dpi);
    ASSERT_TRUE(writeExportFile(image, viaQt, choice));
    direct = dir.filePath(QStringLiteral("direct%1.%2").arg(n).arg(QLatin1String(suffix)));
    ASSERT_TRUE(writeExportPicture(picture, direct, choice, dpi));
}

// Compares pixels and header fields rather than whole files, since two PNG writers may compress
// the same rows into different bytes.
TEST(ExportImage_Png, TheSameFileAsThroughAQImage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        int format;
        bool keepAlpha;
        bool flattenOverWhite;
        double dpi;
        int colourType; // IHDR
    };
    // Colour type 2 is RGB and 6 is RGB with alpha. The rows also vary the resolution, including
    // 0, for which both roads must still agree.
    const Case cases[] = {{DialogExport::kFormatPng24, false, false, 600, 2},
                          {DialogExport::kFormatPng24, false, true, 72, 2},
                          {DialogExport::kFormatPngAlpha, true, false, 350, 6},
                          {DialogExport::kFormatPngAlpha, true, false, 0, 6}};
    std::mt19937 random(3);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        ExportChoice choice;
        choice.format = c.format;
        choice.keepAlpha = c.keepAlpha;
        choice.flattenOverWhite = c.flattenOverWhite;
        vorn::TiledImage32 picture;
        QString viaQt, direct;
        exportBothWays(dir, choice, c.dpi, n++, "png", random, picture, viaQt, direct);
        // A failed ASSERT in the helper leaves only the helper, so the test has to stop itself
        // before it reads files that may not exist.
        if (HasFatalFailure())
            return;

        const QByteArray ours = fileBytes(direct);
        const QByteArray theirs = fileBytes(viaQt);
        // The bytes up to index 25 are read below, so both files must be longer than that.
        ASSERT_GT(ours.size(), 26);
        ASSERT_GT(theirs.size(), 26);
        // After the 8-byte signature and the 4-byte chunk length, "IHDR" starts at byte 12. Width
        // and height follow at 16 and 20, bit depth at 24 and colour type at 25, so 14 bytes cover
        // them all.
        EXPECT_EQ(ours.mid(12, 14), theirs.mid(12, 14)) << "IHDR";
        EXPECT_EQ(static_cast<int>(ours[25]), c.colourType);
        const QImage back(direct);
        const QImage reference(viaQt);
        ASSERT_FALSE(back.isNull());
        EXPECT_EQ(back.dotsPerMeterX(), reference.dotsPerMeterX());
        EXPECT_EQ(back.dotsPerMeterY(), reference.dotsPerMeterY());
        EXPECT_EQ(back.hasAlphaChannel(), c.keepAlpha);
        // Both are brought to one format first, so that only the pixels decide and not how Qt
        // chose to load each file.
        EXPECT_EQ(back.convertToFormat(QImage::Format_ARGB32), reference.convertToFormat(QImage::Format_ARGB32));
        if (c.flattenOverWhite) {
            // The last column of the top row lies in the tile that has only a transparent fill
            // value, so this shows that absent tiles are put over white too.
            EXPECT_EQ(back.pixel(picture.width - 1, 0), 0xffffffffu);
        }
    }
}

// Here the files must agree byte for byte, so quality, resolution and the rows handed to the
// encoder all have to be the same on both roads.
TEST(ExportImage_Jpeg, TheSameFileAsThroughAQImage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        int quality;
        bool flattenOverWhite;
        double dpi;
    };
    std::mt19937 random(4);
    int n = 0;
    // The rows pair a low, a usual and the highest quality with different resolutions, and one of
    // them flattens over white.
    for (const Case& c : {Case{90, false, 600}, Case{10, true, 72}, Case{100, false, 0}}) {
        SCOPED_TRACE(n);
        ExportChoice choice;
        choice.format = DialogExport::kFormatJpeg;
        choice.quality = c.quality;
        choice.flattenOverWhite = c.flattenOverWhite;
        vorn::TiledImage32 picture;
        randomPicture(picture, random);
        vorn::TiledImage32 copy;
        ASSERT_TRUE(copy.Assign(picture));
        const QString viaQt = dir.filePath(QStringLiteral("qt%1.jpg").arg(n));
        QImage image;
        ASSERT_TRUE(exportQImage(copy, choice, image));
        vorn::SetQImageResolution(image, c.dpi);
        ASSERT_TRUE(writeExportFile(image, viaQt, choice));
        const QString direct = dir.filePath(QStringLiteral("direct%1.jpg").arg(n++));
        ASSERT_TRUE(writeExportPicture(picture, direct, choice, c.dpi));
        const QByteArray ours = fileBytes(direct);
        // Rules out that both files were unreadable, since two empty arrays would pass the
        // comparison that follows.
        EXPECT_FALSE(ours.isEmpty());
        EXPECT_EQ(ours, fileBytes(viaQt));
    }
}

TEST(ExportImage_Webp, TheSameFileAsThroughAQImage)
{
    // The reference file comes from Qt's own writer, which needs the plug-in. Without it there is
    // nothing to compare with.
    if (!QImageWriter::supportedImageFormats().contains("webp"))
        GTEST_SKIP() << "Qt's WebP plug-in is not installed";
    // Makes sure WebP counts as a format written from the tiles before the two roads are compared.
    ASSERT_TRUE(exportWritesFromTiles(DialogExport::kFormatWebp));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        int quality; // 100 is what the dialog gives for lossless
        bool keepAlpha;
        bool flattenOverWhite;
    };
    std::mt19937 random(5);
    int n = 0;
    // Lossy and lossless are each tried with and without alpha, and the lossless opaque row also
    // flattens over white.
    const Case cases[] = {{90, true, false}, {100, true, false}, {100, false, true}, {40, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        ExportChoice choice;
        choice.format = DialogExport::kFormatWebp;
        choice.quality = c.quality;
        choice.keepAlpha = c.keepAlpha;
        choice.flattenOverWhite = c.flattenOverWhite;
        vorn::TiledImage32 picture;
        QString viaQt, direct;
        exportBothWays(dir, choice, 600, n++, "webp", random, picture, viaQt, direct);
        if (HasFatalFailure())
            return;
        const QByteArray ours = fileBytes(direct);
        // A WebP file is a RIFF container. The check also fails for an empty array, so the
        // comparison after it cannot pass on two missing files.
        EXPECT_TRUE(ours.startsWith("RIFF"));
        EXPECT_EQ(ours, fileBytes(viaQt));
        const QImage back(direct);
        ASSERT_FALSE(back.isNull());
        EXPECT_EQ(back.hasAlphaChannel(), c.keepAlpha);
    }
}

// The old road: the picture's copy written into a QImage of the format the
// export made before, 24-bit rows as RGB888 for every writer.
void putOverWhite(vorn::TiledImage32& picture)
{
    // Each pixel is blended alone in a 1 x 1 image. This is slow, but it shares no tile handling
    // with the export it serves as a reference for.
    vorn::CImage32 one(1, 1);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            one.Fill(picture.GetPixel(x, y));
            one.BitOp(4, 0xFFFFFFFFu);
            picture.SetPixel(x, y, one.GetPixel(0, 0));
        }
}

// Builds the reference image from a copy, so the caller's picture stays whole and can still be
// exported afterwards. EXPECT is used because the function returns a value.
QImage keptCopyImage(const vorn::TiledImage32& picture, const ExportChoice& choice)
{
    vorn::TiledImage32 copy;
    EXPECT_TRUE(copy.Assign(picture));
    if (choice.flattenOverWhite)
        putOverWhite(copy);
    QImage image(copy.width, copy.height, choice.keepAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB888);
    vorn::TiledImageToQImage(copy, image, -1);
    return image;
}

TEST(ExportImage_QtWriters, TheSameFileAsFromAKeptCopyAndThePictureLetGo)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        int format;
        bool keepAlpha;
        bool flattenOverWhite;
        const char* suffix;
    };
    std::mt19937 random(6);
    int n = 0;
    for (const Case& c : {Case{DialogExport::kFormatBmp, false, false, "bmp"},
                          Case{DialogExport::kFormatBmp, false, true, "bmp"},
                          Case{DialogExport::kFormatTiff, false, false, "tif"},
                          Case{DialogExport::kFormatTiff, true, false, "tif"},
                          Case{DialogExport::kFormatTiff, false, true, "tif"}}) {
        SCOPED_TRACE(n);
        ExportChoice choice;
        choice.format = c.format;
        choice.keepAlpha = c.keepAlpha;
        choice.flattenOverWhite = c.flattenOverWhite;
        vorn::TiledImage32 picture;
        randomPicture(picture, random);
        // The reference must be made before exportQImage runs, since that call empties the
        // picture.
        QImage kept = keptCopyImage(picture, choice);
        vorn::SetQImageResolution(kept, 350);
        const QString viaCopy = dir.filePath(QStringLiteral("copy%1.%2").arg(n).arg(QLatin1String(c.suffix)));
        ASSERT_TRUE(writeExportFile(kept, viaCopy, choice));
        QImage image;
        ASSERT_TRUE(exportQImage(picture, choice, image));
        // The picture gives up its tiles while the image is filled, so the two need not be held in
        // memory in full together. Code that calls exportQImage must not read the picture's pixels
        // afterwards.
        EXPECT_FALSE(picture.HasTiles() || picture.HasContent()) << "let go as it was written";
        vorn::SetQImageResolution(image, 350);
        const QString taken = dir.filePath(QStringLiteral("taken%1.%2").arg(n++).arg(QLatin1String(c.suffix)));
        ASSERT_TRUE(writeExportFile(image, taken, choice));
        const QByteArray ours = fileBytes(taken);
        EXPECT_FALSE(ours.isEmpty());
        EXPECT_EQ(ours, fileBytes(viaCopy));
    }

    vorn::TiledImage32 picture;
    randomPicture(picture, random);
    ExportChoice alpha;
    alpha.keepAlpha = true;
    // Made with alpha, because the clipboard keeps the picture's transparency. As before, it has
    // to come before the copy that empties the picture.
    const QImage kept = keptCopyImage(picture, alpha);
    ASSERT_TRUE(copyExportToClipboard(picture));
    EXPECT_FALSE(picture.HasTiles() || picture.HasContent());
    EXPECT_TRUE(QGuiApplication::clipboard()->image() == kept);
}

// The PSD export hands the picture's tiles to the document it writes: the
// same file as from a document made from a copy of them.
TEST(ExportImage_Psd, TheSameFileAsFromACopyAndThePictureTaken)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::mt19937 random(8);
    for (const bool overWhite : {false, true}) {
        SCOPED_TRACE(overWhite);
        ExportChoice choice;
        choice.format = DialogExport::kFormatPsd;
        choice.flattenOverWhite = overWhite;
        vorn::TiledImage32 picture;
        randomPicture(picture, random);
        vorn::TiledImage32 copy;
        // Needed because writeExportPsd takes the tiles away from the picture. The reference
        // document is built from this copy afterwards.
        ASSERT_TRUE(copy.Assign(picture));
        const QString taken = dir.filePath(QStringLiteral("taken%1.psd").arg(overWhite));
        ASSERT_TRUE(writeExportPsd(picture, taken, choice, 350));
        EXPECT_FALSE(picture.HasTiles()) << "its tiles moved, none copied";

        if (overWhite)
            putOverWhite(copy);
        auto document = vorn::GetEngineContext()->NewDocument();
        ASSERT_TRUE(document && document->NewFromTiled32(copy));
        // Must match the 350 given to writeExportPsd, as the resolution is part of the compared
        // file.
        document->SetResolution(350);
        vorn::CImage32 thumbnail;
        // The thumbnail is embedded in the PSD, so the reference needs one made from its own
        // document, after the flattening, for the files to be equal byte for byte.
        ASSERT_TRUE(vorn::MakePsdThumbnail(*document, thumbnail));
        const QString viaCopy = dir.filePath(QStringLiteral("copy%1.psd").arg(overWhite));
        ASSERT_TRUE(vorn::WritePsd(viaCopy.toStdWString(), *document, vorn::TPsdSaveOptions(), &thumbnail,
                                   vorn::EncodePsdJpegThumbnail, nullptr));
        const QByteArray ours = fileBytes(taken);
        EXPECT_FALSE(ours.isEmpty());
        EXPECT_EQ(ours, fileBytes(viaCopy));
    }
}

// Whatever makes the direct writer fail, the target must keep its old bytes. One target serves all
// the calls, and it is read once at the end.
TEST(ExportImage_Png, FailuresLeaveTheOldFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString target = dir.filePath(QStringLiteral("keep.png"));
    {
        // The inner scope closes the file, so the old contents are on disk before the first
        // attempt.
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old contents");
    }
    vorn::TiledImage32 picture;
    ASSERT_TRUE(picture.Resize(40, 30));
    picture.Fill(0xff808080u);
    ExportChoice bmp;
    bmp.format = DialogExport::kFormatBmp;
    // BMP is not written straight from the tiles, so this function refuses it. The next call fails
    // on a path that leads through a file, and the one after on a picture without a size.
    EXPECT_FALSE(writeExportPicture(picture, target, bmp, 72));
    EXPECT_FALSE(writeExportPicture(picture, target + QStringLiteral("/inside.png"), ExportChoice(), 72));
    vorn::TiledImage32 empty;
    EXPECT_FALSE(writeExportPicture(empty, target, ExportChoice(), 72));
    ExportChoice webp;
    webp.format = DialogExport::kFormatWebp;
    webp.quality = 90;
    vorn::TiledImage32 tooWide;
    // WebP allows at most 16383 pixels a side, so a width of 16384 is one too many; the height of
    // 2 keeps the picture small.
    ASSERT_TRUE(tooWide.Resize(16384, 2));
    EXPECT_FALSE(writeExportPicture(tooWide, target, webp, 72));
    EXPECT_EQ(fileBytes(target), QByteArray("old contents"));
}

} // namespace export_png_test
