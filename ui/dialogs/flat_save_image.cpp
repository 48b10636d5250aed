/*
 * Makes the one flat picture for file formats without layers and tells beforehand whether layers
 * would be lost. The two png flags settle background and pixel format first, then the document is
 * composited once at full size, and the resolution is set on the finished image.
 */
#include "ui/dialogs/flat_save_image.h"

#include "engine/document/banded_composite.h"
#include "engine/document/manga_document.h"
#include "engine/image/qt_image_exchange.h"

bool flatSaveLosesLayers(const vorn::CMangaDocument& document, const QString& suffix)
{
    const QString s = suffix.toLower();
    const bool flat = s == QLatin1String("png") || s == QLatin1String("jpg") || s == QLatin1String("jpeg") ||
                      s == QLatin1String("bmp");
    return flat && document.LayerCount() > 1;
}

bool flatSaveImage(vorn::CMangaDocument& document, bool png, bool transparentPng, QImage& out)
{
    const bool rgb = png && !transparentPng;
    vorn::TCompositeOptions options;
    if (png && transparentPng)
        options.background = 0u;
    else
        options.background = document.checkerBG ? 0xFFFFFFFFu : document.bgColor;
    // Straight into the picture's rows: a composite of the whole document
    // beside the picture would take as much again.
    QImage image;
    if (!vorn::CompositeToQImage(image, document, options, vorn::TRect(0, 0, document.width, document.height),
                                 nullptr, rgb ? QImage::Format_RGB888 : QImage::Format_ARGB32))
        return false;
    vorn::SetQImageResolution(image, document.GetResolution());
    // The result is handed over only after every step succeeded; QImage shares its pixels on
    // assignment, so no second picture is made.
    out = image;
    return true;
}
