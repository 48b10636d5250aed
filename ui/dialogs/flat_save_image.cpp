#include "ui/dialogs/flat_save_image.h"

#include "engine/document/compositor.h"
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
    if (!document.compositor)
        return false;
    vorn::TiledImage32 composite;
    if (!composite.Resize(document.width, document.height))
        return false;
    vorn::TCompositeOptions options;
    if (png && transparentPng)
        options.background = 0u;
    else
        options.background = document.checkerBG ? 0xFFFFFFFFu : document.bgColor;
    document.compositor->CompositeToTiled(composite, options);
    const bool rgb = png && !transparentPng;
    QImage image(document.width, document.height, rgb ? QImage::Format_RGB888 : QImage::Format_ARGB32);
    if (image.isNull())
        return false;
    vorn::TiledImageToQImage(composite, image, document.GetResolution());
    out = image;
    return true;
}
