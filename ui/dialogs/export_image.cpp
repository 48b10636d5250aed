#include "ui/dialogs/export_image.h"

#include "engine/document/compositor.h"
#include "engine/document/manga_document.h"
#include "engine/edit/engine_context.h"
#include "engine/file/jpeg_writer.h"
#include "engine/file/png_writer.h"
#include "engine/file/psd_writer.h"
#include "engine/file/webp_writer.h"
#include "engine/image/qt_image_exchange.h"
#include "engine/image/tiled_scale.h"
#include "engine/support/rect.h"
#include "ui/dialogs/dialog_export.h"
#include "ui/kit/file_replace.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QSaveFile>

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace {

constexpr vorn::TBpp32 kOpaqueWhite = 0xFFFFFFFFu;

// The export's file as its image writer sees it: writes and seeks pass to
// the file, and one that falls short is remembered. Qt's TIFF writer
// ignores a short write (a full disk, the file-size limit) and reports
// success, and a file that keeps no error for a short write would then be
// committed incomplete over the old one.
class ExportFileDevice : public QIODevice {
public:
    explicit ExportFileDevice(QSaveFile& file) : file_(file) { open(QIODevice::WriteOnly); }
    bool failed() const { return failed_; }
    bool isSequential() const override { return false; }
    qint64 size() const override { return file_.size(); }
    bool seek(qint64 pos) override
    {
        if (!file_.seek(pos)) {
            failed_ = true;
            return false;
        }
        return QIODevice::seek(pos);
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 len) override
    {
        const qint64 written = file_.write(data, len);
        if (written != len)
            failed_ = true;
        return written;
    }

private:
    QSaveFile& file_;
    bool failed_ = false;
};

// The files the export writes, one row per format code. The first suffix is
// the one a name without a known suffix gets; the others are also known.
struct ExportFileFormat {
    int code;
    const char* filter;
    const char* suffixes[2];
    const char* writer;
    bool holdsAlpha;
};

constexpr ExportFileFormat kFileFormats[] = {
    {DialogExport::kFormatPng24, "PNG (*.png)", {"png", nullptr}, "png", false},
    {DialogExport::kFormatPngAlpha, "PNG (*.png)", {"png", nullptr}, "png", true},
    {DialogExport::kFormatJpeg, "JPEG (*.jpg)", {"jpg", "jpeg"}, "jpg", false},
    {DialogExport::kFormatBmp, "Bitmap (*.bmp)", {"bmp", nullptr}, "bmp", false},
    {DialogExport::kFormatTiff, "TIFF (*.tif)", {"tif", "tiff"}, "tiff", true},
    {DialogExport::kFormatWebp, "WebP (*.webp)", {"webp", nullptr}, "webp", true},
    // Written by the engine's PSD writer, not by a QImageWriter.
    {DialogExport::kFormatPsd, "PSD (*.psd)", {"psd", nullptr}, nullptr, false},
};

const ExportFileFormat* fileFormat(int code)
{
    for (const ExportFileFormat& format : kFileFormats)
        if (format.code == code)
            return &format;
    return nullptr;
}

// The format a typed suffix names; of the two PNGs the one that keeps the
// picture's transparency when it has some.
const ExportFileFormat* fileFormatForSuffix(const QString& suffix, bool alpha)
{
    for (const ExportFileFormat& format : kFileFormats) {
        const bool named = std::any_of(std::begin(format.suffixes), std::end(format.suffixes),
                                       [&suffix](const char* s) { return s && suffix == QLatin1String(s); });
        if (named && (format.code != DialogExport::kFormatPng24 || !alpha) &&
            (format.code != DialogExport::kFormatPngAlpha || alpha))
            return &format;
    }
    return nullptr;
}

// Every pixel over opaque white. Absent tiles change their fill value only,
// so a large export allocates no tile for an empty area.
void compositeOverWhite(vorn::TiledImage32& picture)
{
    vorn::CImage32 one(1, 1);
    for (int row = 0; row < picture.tilesDown; ++row) {
        for (int col = 0; col < picture.tilesAcross; ++col) {
            if (picture.FindTile(col, row)) {
                picture.GetTile(col, row)->BitOp(4, kOpaqueWhite);
                continue;
            }
            one.Fill(picture.TileFill(col, row));
            one.BitOp(4, kOpaqueWhite);
            picture.SetTileFill(col, row, one.GetPixel(0, 0));
        }
    }
}

// The QImage the Qt writers take: ARGB32 when alpha is kept, else 24-bit.
QImage::Format exportQImageFormat(const ExportChoice& choice)
{
    if (choice.keepAlpha)
        return QImage::Format_ARGB32;
    // Qt's BMP writer takes any other picture without alpha to RGB32 whole
    // before it writes; it writes the same 24-bit rows from either.
    return choice.format == DialogExport::kFormatBmp ? QImage::Format_RGB32 : QImage::Format_RGB888;
}

} // namespace

ExportChoice exportChoice(DialogExport& dialog)
{
    ExportChoice choice;
    choice.format = dialog.format();
    choice.keepAlpha = dialog.keepAlpha();
    choice.forceBlackWhite = dialog.forceBlackWhite();
    choice.quality = dialog.quality();
    choice.jpegQuality = dialog.jpegQuality();
    choice.webpQuality = dialog.webpQuality();
    choice.tiffCompression = dialog.tiffCompression();
    choice.limitSize = dialog.sizeLimit(choice.limitWidth, choice.limitHeight);
    return choice;
}

QSize exportImageSize(int documentWidth, int documentHeight, const ExportChoice& choice)
{
    const QSize own(documentWidth, documentHeight);
    if (!choice.limitSize || choice.limitWidth <= 0 || choice.limitHeight <= 0)
        return own;
    if (choice.limitWidth >= documentWidth && choice.limitHeight >= documentHeight)
        return own;
    vorn::TRect fitted;
    vorn::FitAspect(choice.limitWidth, choice.limitHeight, documentWidth, documentHeight, fitted);
    return {std::clamp(fitted.width, 1, documentWidth), std::clamp(fitted.height, 1, documentHeight)};
}

bool renderExportImage(vorn::CMangaDocument& document, const ExportChoice& choice, vorn::TiledImage32& out)
{
    const bool transparentBackground = document.checkerBG != 0;
    if (!document.compositor || !out.Resize(document.width, document.height))
        return false;
    vorn::TCompositeOptions options;
    options.background = transparentBackground ? 0u : document.bgColor;
    options.forceBlackOrWhite = choice.forceBlackWhite;
    options.applyColorTransform = true;
    options.folderId = -1;
    // What memory left stale is made again first; a composite that still
    // ran short (a tile or a buffer it could not have, pixels still stale)
    // would be written as a whole picture with holes or stale parts.
    document.compositor->MendEdgeResults();
    const std::uint32_t shortBefore = document.compositor->ShortComposites();
    document.compositor->CompositeToTiled(out, options);
    if (document.compositor->ShortComposites() != shortBefore)
        return false;
    if (!choice.keepAlpha && transparentBackground)
        compositeOverWhite(out);

    const QSize size = exportImageSize(document.width, document.height, choice);
    if (size == QSize(document.width, document.height))
        return true;
    vorn::TiledImage32 scaled;
    if (!scaled.Resize(size.width(), size.height()) ||
        !vorn::ScaleTiled32(scaled, out, 0, 0, size.width(), size.height(), vorn::kScaleBoxAverage, nullptr))
        return false;
    return out.Assign(scaled);
}

bool exportQImage(vorn::TiledImage32& picture, const ExportChoice& choice, QImage& out)
{
    QImage image(picture.width, picture.height, exportQImageFormat(choice));
    if (image.isNull())
        return false;
    if (choice.flattenOverWhite)
        compositeOverWhite(picture);
    vorn::TakeTiledImageIntoQImage(picture, image, -1);
    out = image;
    return true;
}

QString exportFileFilter(int format)
{
    const ExportFileFormat* file = fileFormat(format);
    return file ? QLatin1String(file->filter) : QString();
}

QString exportFileName(const QString& documentName, int format)
{
    QString name = QFileInfo(documentName).completeBaseName();
    if (name.isEmpty())
        name = QStringLiteral("Untitled");
    const ExportFileFormat* file = fileFormat(format);
    return file ? name + QLatin1Char('.') + QLatin1String(file->suffixes[0]) : name;
}

ExportChoice exportChoiceForFile(const ExportChoice& chosen, QString& path)
{
    const ExportFileFormat* typed = fileFormatForSuffix(QFileInfo(path).suffix().toLower(), chosen.keepAlpha);
    if (!typed) {
        if (const ExportFileFormat* file = fileFormat(chosen.format)) {
            if (!path.endsWith(QLatin1Char('.')))
                path += QLatin1Char('.');
            path += QLatin1String(file->suffixes[0]);
        }
        return chosen;
    }
    ExportChoice file = chosen;
    file.format = typed->code;
    file.keepAlpha = chosen.keepAlpha && typed->holdsAlpha;
    file.flattenOverWhite = chosen.flattenOverWhite || (chosen.keepAlpha && !file.keepAlpha);
    file.quality = typed->code == DialogExport::kFormatJpeg   ? chosen.jpegQuality
                   : typed->code == DialogExport::kFormatWebp ? chosen.webpQuality
                                                               : -1;
    return file;
}

bool writeExportPsd(vorn::TiledImage32& picture, const QString& path, const ExportChoice& choice, int dpi)
{
    if (choice.format != DialogExport::kFormatPsd)
        return false;
    if (choice.flattenOverWhite)
        compositeOverWhite(picture);
    // The document's one layer takes the picture's tiles: a copy of them
    // would sit beside the picture for the whole write. It is made empty at
    // the picture's size, and its levels and histogram made again once it
    // holds the tiles.
    auto document = vorn::GetEngineContext()->NewDocument();
    vorn::TiledImage32 empty;
    if (!document || path.isEmpty() || !empty.Resize(picture.width, picture.height) ||
        !document->NewFromTiled32(empty))
        return false;
    vorn::CMangaLayer* layer = document->ActiveLayer();
    if (!layer || !vorn::TakeTiles(layer->store32, picture))
        return false;
    layer->RebuildLevels();
    layer->ComputeHistogram();
    document->SetResolution(dpi);
    vorn::CImage32 thumbnail;
    if (!vorn::MakePsdThumbnail(*document, thumbnail))
        return false;
    return vorn::WritePsd(path.toStdWString(), *document, vorn::TPsdSaveOptions(), &thumbnail,
                          vorn::EncodePsdJpegThumbnail, nullptr);
}

bool exportWritesFromTiles(int format)
{
    return format == DialogExport::kFormatPng24 || format == DialogExport::kFormatPngAlpha ||
           format == DialogExport::kFormatJpeg || format == DialogExport::kFormatWebp;
}

bool writeExportPicture(vorn::TiledImage32& picture, const QString& path, const ExportChoice& choice, double dpi)
{
    if (!exportWritesFromTiles(choice.format) || path.isEmpty() || picture.width < 1 || picture.height < 1)
        return false;
    if (choice.flattenOverWhite)
        compositeOverWhite(picture);
    const int dotsPerMetre =
        dpi > 0 ? vorn::DotsPerMetre(dpi) : QImage(1, 1, QImage::Format_RGB888).dotsPerMeterX();
    return replaceFileWith(path, [&](QSaveFile& target) {
        const auto sink = [&target](const std::uint8_t* data, std::size_t size) {
            return target.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) ==
                   static_cast<qint64>(size);
        };
        if (choice.format == DialogExport::kFormatJpeg) {
            vorn::TJpegWriteOptions options;
            options.quality = choice.quality;
            options.dotsPerMetre = dotsPerMetre;
            return vorn::WriteJpegPicture(picture, options, sink);
        }
        if (choice.format == DialogExport::kFormatWebp) {
            vorn::TWebpWriteOptions options;
            options.quality = choice.quality;
            options.keepAlpha = choice.keepAlpha;
            return vorn::WriteWebpPicture(picture, options, sink);
        }
        vorn::TPngWriteOptions options;
        options.pixels = choice.keepAlpha ? vorn::TPngPixels::kRgba8 : vorn::TPngPixels::kRgb8;
        options.dotsPerMetre = dotsPerMetre;
        return vorn::WritePngPicture(picture, options, sink);
    });
}

bool writeExportFile(const QImage& image, const QString& path, const ExportChoice& choice)
{
    const ExportFileFormat* file = fileFormat(choice.format);
    if (!file || !file->writer || image.isNull() || path.isEmpty())
        return false;
    return replaceFileWith(path, [&](QSaveFile& target) {
        ExportFileDevice device(target);
        QImageWriter writer(&device, file->writer);
        writer.setQuality(choice.quality);
        if (choice.format == DialogExport::kFormatTiff)
            writer.setCompression(choice.tiffCompression);
        return writer.write(image) && !device.failed();
    });
}

bool copyExportToClipboard(vorn::TiledImage32& picture)
{
    QImage image(picture.width, picture.height, QImage::Format_ARGB32);
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (image.isNull() || !clipboard)
        return false;
    vorn::TakeTiledImageIntoQImage(picture, image, -1);
    clipboard->setImage(image, QClipboard::Clipboard);
    return true;
}
