/*
 * Previews a motion blur of a layer in a small picture. DrawFittedLayer paints the layer on white
 * and returns its fitted width, from which RenderMotionBlurThumbnail scales the distance. The
 * pixels then pass through a tiled image, because MotionBlur32 works on that type, and the last
 * loop alone writes the caller's picture.
 */
#include "engine/filter/motion_blur_thumbnail.h"

#include "engine/document/manga_layer.h"
#include "engine/filter/filter_context.h"
#include "engine/filter/motion_blur.h"
#include "engine/image/image8.h"
#include "engine/image/tiled_image.h"
#include "engine/support/numeric.h"
#include "engine/support/rect.h"

#include <algorithm>

namespace vorn {

namespace {

// The layer's thumbnail blended centred onto the white picture; the fitted
// width, or 0 with the picture untouched when the thumbnail finds no memory.
int DrawFittedLayer(CImage32& picture, const CMangaLayer& layer)
{
    const int w = picture.width;
    const int h = picture.height;
    TRect fit;
    FitAspect(w, h, layer.GetWidth(), layer.GetHeight(), fit);
    // A very narrow or flat layer could fit to 0 pixels. At least 1 keeps the buffers usable and
    // keeps 0 free to mean failure.
    const int fw = std::max(1, fit.width);
    const int fh = std::max(1, fit.height);
    CImage32 colour;
    CImage8 coverage;
    if (!colour.Resize(fw, fh) || !coverage.Resize(fw, fh))
        return 0;
    colour.Fill(0);
    coverage.Fill(0);
    layer.DrawThumbnail(colour, coverage);
    picture.Fill(0xffffffffu);
    const int left = w / 2 - fw / 2;
    const int top = h / 2 - fh / 2;
    for (int y = 0; y < fh; ++y)
        for (int x = 0; x < fw; ++x) {
            if (layer.kind == kLayer32bpp) {
                const TBpp32 p = colour.GetPixel(x, y);
                // The alpha goes in as the blend's strength and the colour is made opaque, so
                // transparency is not applied twice.
                picture.BlendPixel(left + x, top + y, p | 0xff000000u, static_cast<std::uint8_t>(p >> 24));
            } else if (layer.kind == kLayer8bpp) {
                picture.BlendPixel(left + x, top + y, 0xff000000u, coverage.GetPixel(x, y));
            }
        }
    return fw;
}

} // namespace

void RenderMotionBlurThumbnail(CImage32& picture, const CMangaLayer& layer, int distance, double angle)
{
    const int w = picture.width;
    const int h = picture.height;
    if (w < 1 || h < 1)
        return;
    // Drawn and blurred aside: the picture changes only once the whole
    // thumbnail is made.
    CImage32 drawn;
    TiledImage32 blurred;
    if (!drawn.Resize(w, h) || !blurred.Resize(w, h))
        return;
    const int fittedWidth = DrawFittedLayer(drawn, layer);
    if (fittedWidth == 0)
        return;
    const double scale = static_cast<double>(fittedWidth) / std::max(1, layer.GetWidth());
    // A 2000 pixel wide layer fitted to 200 has scale 0.1, so distance 45 becomes 4 and distance 5
    // becomes 1 instead of 0.
    const int shrunk = std::max(1, static_cast<int>(distance * scale));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            blurred.SetPixel(x, y, drawn.GetPixel(x, y));
    TFilterContext context;
    context.Setup32(blurred, 0, 0, nullptr, nullptr);
    // The missed-tile count is read after the blur, so it covers the copy loop above too, where
    // SetPixel reports nothing.
    if (!MotionBlur32(context, blurred, shrunk, angle) || blurred.MissedTiles() != 0)
        return;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            picture.SetPixel(x, y, blurred.GetPixel(x, y));
}

} // namespace vorn
