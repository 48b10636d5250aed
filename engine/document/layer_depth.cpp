// Conversions between the three raster depths of a layer, and two whole-layer
// pixel operations of the same shape.
//
// The source is read pixel by pixel (absent tiles read as their fill); rows
// that certainly read as 0 are skipped, since every rule maps 0 to the
// target's empty value. The target is written through setters that create a
// tile only where a value differs from its fill, and compacted at the end,
// so empty regions of a large canvas cost no memory.
#include "engine/blend/blend_kernels.h"
#include "engine/blend/paint_op.h"
#include "engine/document/document_lock.h"
#include "engine/document/halftone_screen_render.h"
#include "engine/document/manga_document.h"
#include "engine/support/parallel_indices.h"
#include "engine/support/pixel_values.h"

#include <algorithm>
#include <cstdint>

namespace vorn {

namespace {

// Target sized to the source and filled by `convert(x, y, sourceValue)`,
// tile row by tile row over every core with progress, then compacted; false when the target cannot be
// sized (the layer is then left alone).
template <class TDst, class TSrc, class TConvert>
bool ConvertStore(TDst& dst, const TSrc& src, TProgressCallback progress, TConvert convert)
{
    if (!dst.Resize(src.width, src.height))
        return false;
    // Each pixel's rule reads only that pixel, so tile rows go to the cores
    // in any order; a task writes only the target's tiles of its own row.
    const int tileRows = (src.height + kTileSize - 1) / kTileSize;
    ParallelForIndices(
        tileRows, ParallelThreadCount(),
        [&](int, int row) {
            for (int y = row * kTileSize; y < std::min(src.height, (row + 1) * kTileSize); ++y) {
                if (!src.RowHasContent(0, y, src.width))
                    continue;
                for (int x = 0; x < src.width; ++x)
                    convert(x, y, src.GetPixel(x, y));
            }
        },
        progress);
    dst.CompactAll();
    return true;
}

// Steps shared by every conversion once the target holds the pixels: the old
// store and its levels emptied, backup and levels of the new kind fresh.
template <class TSrc, class TSrcLevels>
void FinishConversion(CMangaDocument& doc, CMangaLayer& layer, TSrc& src, TSrcLevels& srcLevels,
                      void (*clearLevels)(TSrcLevels&))
{
    src.Clear();
    clearLevels(srcLevels);
    doc.SnapshotActiveLayer();
    switch (layer.kind) {
    case kLayer1bpp:
        (void)ResizeLevels1(layer.levels1);
        break;
    case kLayer8bpp:
        (void)ResizeLevels8(layer.levels8);
        break;
    default:
        (void)ResizeLevels32(layer.levels32);
        break;
    }
    layer.RebuildLevels();
    // Pictures on a grey or black-and-white layer lose their colour with it.
    if ((layer.kind == kLayer1bpp || layer.kind == kLayer8bpp) && layer.materials.HasItems()) {
        layer.materials.GreyBitmaps();
        layer.materials.Render();
    }
}

} // namespace

bool CMangaDocument::ConvertLayerTo1bpp(CMangaLayer* layer, TProgressCallback progress)
{
    if (!layer || layer->kind == kLayer1bpp)
        return false;
    const bool fromDots = layer->kind == kLayer8bpp && layer->halftoneType != 0;
    const bool from8 = layer->kind == kLayer8bpp && layer->halftoneType == 0;
    const bool from32 = layer->kind == kLayer32bpp;
    if (!fromDots && !from8 && !from32)
        return false;
    CDocumentLockScope lock(*this);
    TiledImage1& dst = layer->store1;
    if (fromDots) {
        // The bits are exactly the dots the layer showed; a screen not built
        // yet (a layer just read or restored) is built first.
        if (!dst.Resize(layer->store8.width, layer->store8.height))
            return false;
        if (!layer->halftoneScreen.cells)
            layer->BuildHalftoneScreen(false);
        HalftoneRect(dst, layer->store8, layer->store8.TileBounds(), layer->halftoneScreen,
                     layer->GetHalftoneOrigin(), layer->GetToneTable());
        dst.CompactAll();
        layer->kind = kLayer1bpp;
        FinishConversion(*this, *layer, layer->store8, layer->levels8, ClearLevels8);
    } else if (from8) {
        if (!ConvertStore(dst, layer->store8, progress,
                          [&dst](int x, int y, TBpp8 v) { dst.SetPixel(x, y, v >= 128 ? 1 : 0); }))
            return false;
        layer->kind = kLayer1bpp;
        FinishConversion(*this, *layer, layer->store8, layer->levels8, ClearLevels8);
    } else {
        if (!ConvertStore(dst, layer->store32, progress, [&dst](int x, int y, TBpp32 p) {
                if ((p >> 24) == 0)
                    return;
                TBpp32 overWhite = 0xffffffffu;
                BlendNormal32(overWhite, p, 255);
                if (LuminanceOf(overWhite) < 128)
                    dst.SetPixel(x, y, 1);
            }))
            return false;
        layer->kind = kLayer1bpp;
        FinishConversion(*this, *layer, layer->store32, layer->levels32, ClearLevels32);
    }
    return true;
}

bool CMangaDocument::ConvertLayerTo8bpp(CMangaLayer* layer, bool useColorGrey, TProgressCallback progress)
{
    if (!layer || (layer->kind != kLayer1bpp && layer->kind != kLayer32bpp))
        return false;
    CDocumentLockScope lock(*this);
    TiledImage8& dst = layer->store8;
    if (layer->kind == kLayer1bpp) {
        const TBpp8 value = useColorGrey ? static_cast<TBpp8>(255 - LuminanceOf(layer->color)) : 255;
        if (!ConvertStore(dst, layer->store1, progress, [&dst, value](int x, int y, TBpp1 bit) {
                if (bit & 1)
                    dst.SetPixel(x, y, value);
            }))
            return false;
        if (useColorGrey)
            layer->color = 0xff000000u;
        layer->kind = kLayer8bpp;
        FinishConversion(*this, *layer, layer->store1, layer->levels1, ClearLevels1);
    } else {
        if (!ConvertStore(dst, layer->store32, progress, [&dst](int x, int y, TBpp32 p) {
                const int alpha = static_cast<int>(p >> 24);
                const int lum = LuminanceOf(p);
                if (alpha != 0 && lum != 255)
                    dst.MixPixel(x, y, static_cast<TBpp8>(255 - lum), static_cast<std::uint8_t>(alpha));
            }))
            return false;
        layer->kind = kLayer8bpp;
        FinishConversion(*this, *layer, layer->store32, layer->levels32, ClearLevels32);
    }
    return true;
}

bool CMangaDocument::ConvertLayerTo32bpp(CMangaLayer* layer, TProgressCallback progress)
{
    if (!layer)
        return false;
    TiledImage32& dst = layer->store32;
    const TBpp32 color = layer->color;
    switch (layer->kind) {
    case kLayer1bpp: {
        CDocumentLockScope lock(*this);
        if (!ConvertStore(dst, layer->store1, progress, [&dst, color](int x, int y, TBpp1 bit) {
                if (bit & 1)
                    dst.SetPixel(x, y, color);
            }))
            return false;
        layer->kind = kLayer32bpp;
        FinishConversion(*this, *layer, layer->store1, layer->levels1, ClearLevels1);
        return true;
    }
    case kLayer8bpp: {
        CDocumentLockScope lock(*this);
        if (!ConvertStore(dst, layer->store8, progress, [&dst, color](int x, int y, TBpp8 v) {
                if (v != 0)
                    dst.BlendPixel(x, y, color, v);
            }))
            return false;
        layer->kind = kLayer32bpp;
        FinishConversion(*this, *layer, layer->store8, layer->levels8, ClearLevels8);
        return true;
    }
    case kLayerText: {
        CDocumentLockScope lock(*this);
        TiledImage32 text;
        if (!text.Assign(layer->store32) || !layer->Resize(width, height))
            return false;
        TPaintOp32 normal;
        normal.mode = EPaintMode::kNormal;
        (void)layer->store32.Blit(normal, layer->tofsx, layer->tofsy, text);
        layer->store32.CompactAll();
        layer->ResizeThumbnail();
        layer->kind = kLayer32bpp;
        SnapshotActiveLayer();
        (void)ResizeLevels32(layer->levels32);
        layer->RebuildLevels();
        return true;
    }
    default:
        return false;
    }
}

void CMangaDocument::ConvertAllTo32bpp()
{
    for (int i = 0; i < LayerCount(); ++i) {
        CMangaLayer* layer = GetLayer(i);
        if (layer && !layer->IsFolder())
            (void)ConvertLayerTo32bpp(layer, nullptr);
    }
}

void CMangaDocument::PromoteLayerKinds()
{
    for (int i = 0; i < LayerCount(); ++i) {
        CMangaLayer* layer = GetLayer(i);
        if (layer->kind == kLayer8bpp) {
            layer->ClearHalftone(false);
            layer->RefreshHalftone();
        } else if (layer->kind == kLayer1bpp) {
            (void)ConvertLayerTo8bpp(layer, false, nullptr);
        } else if (layer->kind == kLayerVector) {
            // Refused while the layer has no raster form: its objects stay.
            (void)ConvertLayerTo32bpp(layer, nullptr);
        }
    }
}

void CMangaDocument::EntrenchActiveHalftone()
{
    CMangaLayer* layer = ActiveLayer();
    if (!layer || layer->kind != kLayer8bpp)
        return;
    CDocumentLockScope lock(*this);
    layer->EntrenchHalftone(this);
    SnapshotActiveLayer();
    layer->RebuildLevels();
}

namespace {

// Every tile position of the store made real and changed by `change`, tile
// row by tile row, then compacted.
template <class TChange>
void ChangeEveryTile(TiledImage32& store, TProgressCallback progress, TChange change)
{
    for (int row = 0; row < store.tilesDown; ++row) {
        for (int col = 0; col < store.tilesAcross; ++col) {
            if (CImage32* tile = store.GetTile(col, row))
                change(*tile);
        }
        ReportProgressCount(progress, row, store.tilesDown);
    }
    store.CompactAll();
}

} // namespace

void CMangaDocument::FlattenActiveOverWhite(TProgressCallback progress)
{
    CMangaLayer* layer = ActiveLayer();
    if (!layer || layer->kind != kLayer32bpp)
        return;
    CDocumentLockScope lock(*this);
    ChangeEveryTile(layer->store32, progress, [](CImage32& tile) {
        (void)tile.BitOpRect(0, 0, tile.width, tile.height, 4, 0xffffffffu);
    });
    SnapshotActiveLayer();
    (void)ResizeLevels32(layer->levels32);
    layer->RebuildLevels();
}

void CMangaDocument::ActiveDarknessToAlpha(TBpp32 c, TProgressCallback progress)
{
    CMangaLayer* layer = ActiveLayer();
    if (!layer || layer->kind != kLayer32bpp)
        return;
    CDocumentLockScope lock(*this);
    ChangeEveryTile(layer->store32, progress,
                    [c](CImage32& tile) { (void)tile.BitOpRect(0, 0, tile.width, tile.height, 5, c); });
    SnapshotActiveLayer();
    (void)ResizeLevels32(layer->levels32);
    layer->RebuildLevels();
}

} // namespace vorn
