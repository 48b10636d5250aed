#include "ui/dialogs/export_image.h"

#include "engine/compose/compositor.h"
#include "engine/document/manga_document.h"
#include "engine/file/psd_writer.h"
#include "engine/image/qt_image_exchange.h"
#include "engine/image/tiled_scale.h"
#include "engine/support/engine_context.h"
#include "engine/support/rect.h"
#include "ui/dialogs/dialog_export.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImageWriter>
#include <QSaveFile>

#include <algorithm>

namespace {

constexpr vorn::TBpp32 kOpaqueWhite = 0xFFFFFFFFu;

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

} // namespace

ExportChoice exportChoice(DialogExport& dialog)
{
    ExportChoice choice;
    choice.format = dialog.format();
    choice.keepAlpha = dialog.keepAlpha();
    choice.forceBlackWhite = dialog.forceBlackWhite();
    choice.quality = dialog.quality();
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
    document.compositor->CompositeToTiled(out, options);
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

bool exportQImage(const vorn::TiledImage32& picture, const ExportChoice& choice, QImage& out)
{
    QImage image(picture.width, picture.height, choice.keepAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB888);
    if (image.isNull())
        return false;
    vorn::TiledImageToQImage(picture, image, -1);
    out = image;
    return true;
}

QString exportFileFilter(int format)
{
    switch (format) {
    case DialogExport::kFormatPng24:
    case DialogExport::kFormatPngAlpha:
        return QStringLiteral("PNG (*.png)");
    case DialogExport::kFormatJpeg:
        return QStringLiteral("JPEG (*.jpg)");
    case DialogExport::kFormatBmp:
        return QStringLiteral("Bitmap (*.bmp)");
    case DialogExport::kFormatTiff:
        return QStringLiteral("TIFF (*.tif)");
    case DialogExport::kFormatWebp:
        return QStringLiteral("WebP (*.webp)");
    case DialogExport::kFormatPsd:
        return QStringLiteral("PSD (*.psd)");
    default:
        return {};
    }
}

bool writeExportPsd(const vorn::TiledImage32& picture, const QString& path, int dpi)
{
    auto document = vorn::GetEngineContext()->NewDocument();
    if (!document || path.isEmpty() || !document->NewFromTiled32(picture))
        return false;
    document->SetResolution(dpi);
    vorn::CImage32 thumbnail;
    if (!vorn::MakePsdThumbnail(*document, thumbnail))
        return false;
    return vorn::WritePsd(path.toStdWString(), *document, vorn::TPsdSaveOptions(), &thumbnail,
                          vorn::EncodePsdJpegThumbnail, nullptr);
}

bool writeExportFile(const QImage& image, const QString& path, const ExportChoice& choice)
{
    const char* format = nullptr;
    int quality = -1;
    switch (choice.format) {
    case DialogExport::kFormatPng24:
    case DialogExport::kFormatPngAlpha:
        format = "png";
        break;
    case DialogExport::kFormatJpeg:
        format = "jpg";
        quality = choice.quality;
        break;
    case DialogExport::kFormatBmp:
        format = "bmp";
        break;
    case DialogExport::kFormatTiff:
        format = "tiff";
        break;
    case DialogExport::kFormatWebp:
        format = "webp";
        quality = choice.quality;
        break;
    default:
        return false;
    }
    if (image.isNull() || path.isEmpty())
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QImageWriter writer(&file, format);
    writer.setQuality(quality);
    if (!writer.write(image)) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool copyExportToClipboard(const vorn::TiledImage32& picture)
{
    QImage image(picture.width, picture.height, QImage::Format_ARGB32);
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (image.isNull() || !clipboard)
        return false;
    vorn::TiledImageToQImage(picture, image, -1);
    clipboard->setImage(image, QClipboard::Clipboard);
    return true;
}
