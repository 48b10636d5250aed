// Colours and layers at a point of the picture: the eyedropper's and the
// fill tools' samples of the composite (one pixel composited per pick), the
// layer-walking pixel of small previews and the layers that show at a point.
// The layer-walking pixel leaves out vector objects and material overlays;
// the layers at a point count the material items and vector objects that
// show there.
#include "engine/blend/blend_kernels.h"
#include "engine/compose/layer_pixel_blend.h"
#include "engine/document/compositor.h"
#include "engine/document/manga_document.h"
#include "engine/document/onion_skin.h"
#include "engine/support/pixel_values.h"

#include <new>

namespace vorn {
namespace {

bool Inside(const CMangaDocument& doc, int x, int y)
{
    return static_cast<unsigned>(x) < static_cast<unsigned>(doc.width)
        && static_cast<unsigned>(y) < static_cast<unsigned>(doc.height);
}

TBpp32 OverWhite(TBpp32 c)
{
    TBpp32 d = kOpaqueWhite;
    BlendNormalKeepAlpha32(d, c, 255);
    return d;
}

// The one pixel composited into a one-pixel image, which holds its pixel
// without an allocation of its own; only the buffers of folders, clipping
// groups and vector layers, sized to it, need memory. A composite that could
// not have one of them ends the pick as memory running out: its pixel would
// be another colour than the picture's.
TBpp32 PickPixel(CMangaDocument& doc, const TCompositeOptions& options, int x, int y)
{
    // Beside the canvas nothing is composited, as a row of the canvas's
    // width has no pixel there.
    if (static_cast<unsigned>(x) >= static_cast<unsigned>(doc.width))
        return 0;
    CImage32 pixel;
    const std::uint32_t shortBefore = doc.compositor->ShortComposites();
    doc.compositor->CompositeBand(pixel, options, y, -x);
    if (doc.compositor->ShortComposites() != shortBefore)
        throw std::bad_alloc();
    return pixel.GetPixel(0, 0);
}

TCompositeOptions RawOptions(const CMangaDocument& doc)
{
    TCompositeOptions options;
    options.background = doc.checkerBG ? 0u : doc.bgColor;
    options.ignoreHalftone = true;
    return options;
}

// The layer's own pixel at a document point is empty; a vector layer's
// objects are drawn for the row to tell.
bool PixelIsEmpty(const CMangaLayer& layer, int x, int y)
{
    const int lx = x - layer.ofsx;
    const int ly = y - layer.ofsy;
    switch (layer.kind) {
    case kLayer32bpp:
        return ChA(layer.store32.GetPixel(lx, ly)) == 0;
    case kLayer8bpp:
        return layer.store8.GetPixel(lx, ly) == 0;
    case kLayer1bpp:
        return (layer.store1.GetPixel(lx, ly) & 1) == 0;
    case kLayerText:
        return ChA(layer.store32.GetPixel(lx - layer.tofsx, ly - layer.tofsy)) == 0;
    case kLayerVector:
        return layer.ObjectAt(lx, y) < 0;
    default:
        return true;
    }
}

} // namespace

TBpp32 CMangaDocument::ComputePixel(int x, int y) const
{
    TBpp32 value = checkerBG ? 0u : bgColor;
    if (!Inside(*this, x, y))
        return value;
    for (int i = 0; i < LayerCount(); ++i) {
        const CMangaLayer& layer = *GetLayer(i);
        if (!IsVisibleInTree(i))
            continue;
        if (onionSkin && onionSkin->enabled && !onionSkin->IsCurrentFrameLayer(i))
            continue;
        if (layer.masking || layer.alpha == 0)
            continue;
        const int lx = x - layer.ofsx;
        const int ly = y - layer.ofsy;
        TBpp32 source = layer.color;
        int opacity = 0;
        if (layer.kind == kLayer32bpp) {
            source = layer.store32.GetPixel(lx, ly);
            opacity = static_cast<int>(ChA(source)) * layer.alpha / 255;
        } else if (layer.kind == kLayer8bpp) {
            opacity = layer.store8.GetPixel(lx, ly) * layer.alpha / 255;
        } else if (layer.kind == kLayer1bpp) {
            opacity = (layer.store1.GetPixel(lx, ly) & 1) ? layer.alpha : 0;
        }
        if (opacity >= 1)
            BlendLayerPixel(layer.mode, value, source, static_cast<std::uint8_t>(opacity));
    }
    return OverWhite(value);
}

void CMangaDocument::RenderCompositePreview(const TRect& source, const TRect& size, CImage32& out) const
{
    if (size.width <= 0 || size.height <= 0 || !out.Resize(size.width, size.height))
        return;
    for (int i = 0; i < size.height; ++i)
        for (int j = 0; j < size.width; ++j)
            out.SetPixelFast(j, i,
                             ComputePixel(source.x + j * source.width / size.width,
                                          source.y + i * source.height / size.height));
}

TBpp32 CMangaDocument::PickCompositeColor(int x, int y)
{
    TCompositeOptions options;
    options.background = kOpaqueWhite;
    options.forceBlackOrWhite = true;
    options.ignoreHalftone = true;
    return PickPixel(*this, options, x, y);
}

TBpp32 CMangaDocument::PickCompositeColorRaw(int x, int y)
{
    return PickPixel(*this, RawOptions(*this), x, y);
}

TBpp32 CMangaDocument::PickCompositeColorOverWhite(int x, int y, bool monoBlack, bool excludeDrafts)
{
    TCompositeOptions options = RawOptions(*this);
    options.forceBlack = monoBlack;
    options.includeDrafts = !excludeDrafts;
    return OverWhite(PickPixel(*this, options, x, y));
}

TBpp32 CMangaDocument::GetActivePixel32(int x, int y, bool* is32) const
{
    const CMangaLayer* layer = ActiveLayer();
    if (!layer || layer->kind != kLayer32bpp) {
        *is32 = false;
        return 0;
    }
    *is32 = true;
    const TBpp32 p = layer->store32.GetPixel(x, y);
    return ChA(p) == 0 ? kOpaqueWhite : p;
}

bool CMangaDocument::FindLayersAtPoint(int x, int y, bool skipDrafts, std::vector<int>& out) const
{
    if (!Inside(*this, x, y))
        return false;
    for (int i = LayerCount() - 1; i >= 0; --i) {
        const CMangaLayer& layer = *GetLayer(i);
        if (!IsVisibleInTree(i) || (skipDrafts && layer.draft) || layer.masking || layer.alpha == 0)
            continue;
        bool found = true;
        const int base = FindClipBase(i, &found);
        if (base >= 0) {
            const CMangaLayer& b = *GetLayer(base);
            if (!b.visible)
                continue;
            const bool checked = !(b.IsFolder() || b.kind == kLayer64bpp);
            if (checked && PixelIsEmpty(b, x, y))
                continue;
        } else if (layer.clipping && !found) {
            continue;
        }
        int item = -1;
        if (layer.materials.HasItems() && (layer.materials.PixelAt(x, y, item) >> 24) != 0) {
            out.push_back(i);
            continue;
        }
        if (layer.IsFolder() || layer.kind == kLayer64bpp)
            continue;
        if (!PixelIsEmpty(layer, x, y))
            out.push_back(i);
    }
    return !out.empty();
}

} // namespace vorn
