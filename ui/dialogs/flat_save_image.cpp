#include "ui/dialogs/flat_save_image.h"

#include "engine/document/composite_items.h"
#include "engine/document/compositor.h"
#include "engine/document/manga_document.h"
#include "engine/image/qt_image_exchange.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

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
    const bool rgb = png && !transparentPng;
    QImage image(document.width, document.height, rgb ? QImage::Format_RGB888 : QImage::Format_ARGB32);
    if (image.isNull())
        return false;
    vorn::TCompositeOptions options;
    if (png && transparentPng)
        options.background = 0u;
    else
        options.background = document.checkerBG ? 0xFFFFFFFFu : document.bgColor;
    // Chunk by chunk straight into the picture's rows: a composite of the
    // whole document beside the picture would take as much again.
    std::vector<int> bands((document.height + vorn::kCompositeBandRows - 1) / vorn::kCompositeBandRows);
    std::iota(bands.begin(), bands.end(), 0);
    std::uint8_t* const bits = image.bits();
    const std::size_t stride = static_cast<std::size_t>(image.bytesPerLine());
    const QImage::Format format = image.format();
    vorn::ForCompositeItems(*document.compositor, options, document.width, bands, false, nullptr,
                            [&](int, int x, int band, const vorn::CImage32& chunk) {
                                const int top = vorn::kCompositeBandRows * band;
                                const int rows = std::min(chunk.height, document.height - top);
                                const int columns = std::min(chunk.width, document.width - x);
                                for (int r = 0; r < rows; ++r)
                                    (void)vorn::WriteQImageWords(bits + stride * static_cast<std::size_t>(top + r),
                                                                 format, x, chunk.ConstPixelPtrFast(0, r), columns);
                            });
    vorn::SetQImageResolution(image, document.GetResolution());
    out = image;
    return true;
}
