// The picture export under a file-size limit (ulimit -f) smaller than the
// picture, in every file format it writes: with the program's start-up
// signal dispositions the writing process lives on, the export reports its
// failure, the previous file stays byte for byte and no temporary file is
// left beside it, whether the limit stops the write early or in its last
// bytes. Each write runs in a forked child that has the limit.
#include "support/file_size_limit.h"
#include "ui/dialogs/dialog_export.h"
#include "ui/dialogs/export_image.h"

#include "engine/image/tiled_image.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

namespace export_size_limit_test {

constexpr rlim_t kLimitBytes = 64 * 1024;
constexpr int kSide = 384;

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// Noise compresses to about its raw size in every format, several times
// the limit (the limit holds back writes only: the first, plain version may
// be larger).
void makePicture(vorn::TiledImage32& out, bool noise)
{
    EXPECT_TRUE(out.Resize(kSide, kSide));
    std::mt19937 random(11);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            out.SetPixel(x, y, noise ? 0xff000000u | (random() & 0xffffffu) : 0xffffffffu);
}

TEST(ExportSizeLimit, EveryFormatFailsCleanly)
{
    const struct {
        int format;
        const char* name;
        int quality;
    } cases[] = {
        {DialogExport::kFormatPng24, "page.png", -1},  {DialogExport::kFormatPngAlpha, "alpha.png", -1},
        {DialogExport::kFormatJpeg, "page.jpg", 95},   {DialogExport::kFormatBmp, "page.bmp", -1},
        {DialogExport::kFormatTiff, "page.tif", -1},   {DialogExport::kFormatWebp, "page.webp", 100},
        {DialogExport::kFormatPsd, "page.psd", -1},
    };
    const QList<QByteArray> writable = QImageWriter::supportedImageFormats();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.format == DialogExport::kFormatWebp && !writable.contains("webp"))
            continue;
        if (c.format == DialogExport::kFormatTiff && !writable.contains("tiff"))
            continue;
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString path = folder.filePath(QString::fromLatin1(c.name));
        ExportChoice choice;
        choice.format = c.format;
        choice.quality = c.quality;
        choice.keepAlpha = c.format == DialogExport::kFormatPngAlpha;
        const auto write = [&](bool noise) {
            vorn::TiledImage32 pixels;
            makePicture(pixels, noise);
            if (c.format == DialogExport::kFormatPsd)
                return writeExportPsd(pixels, path, choice, 300) ? test::kWritten : test::kFailedToWrite;
            // The formats the dialog writes straight from the tiles go that way.
            if (exportWritesFromTiles(c.format))
                return writeExportPicture(pixels, path, choice, 300) ? test::kWritten : test::kFailedToWrite;
            QImage image;
            if (!exportQImage(pixels, choice, image))
                return test::kFailedOtherwise;
            return writeExportFile(image, path, choice) ? test::kWritten : test::kFailedToWrite;
        };

        ASSERT_EQ(write(true), test::kWritten);
        const rlim_t noiseBytes = static_cast<rlim_t>(bytesOf(path).size());
        ASSERT_GT(noiseBytes, 2 * kLimitBytes);
        ASSERT_EQ(write(false), test::kWritten);
        const QByteArray old = bytesOf(path);
        ASSERT_FALSE(old.isEmpty());
        const QStringList files = filesIn(folder.path());

        // Stopped early, and stopped in the last few bytes, which a buffered
        // file only writes when it is closed.
        for (const rlim_t limit : {kLimitBytes, noiseBytes - 16}) {
            SCOPED_TRACE(limit);
            const test::TLimitedWrite run = test::writeUnderFileSizeLimit(limit, [&] { return write(true); });
            EXPECT_TRUE(run.reportedFailure()) << run.describe();
            EXPECT_EQ(bytesOf(path), old);
            EXPECT_EQ(filesIn(folder.path()), files) << "no temporary beside the target";
        }

        // The limit failed it: without one the same export is written.
        EXPECT_EQ(write(true), test::kWritten);
        EXPECT_NE(bytesOf(path), old);
    }
}

} // namespace export_size_limit_test
