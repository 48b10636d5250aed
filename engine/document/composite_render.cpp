// Renders of the whole document, a range of rows, one band, one layer or
// one folder, all built on the band composite: a plain target takes its
// bands in place, other targets chunks of a band composited into a small
// scratch, copied or converted into them, so memory never holds the
// composite twice.
#include "engine/document/compositor.h"

#include "engine/compose/streamed_copy.h"
#include "engine/compose/tiled_blit.h"
#include "engine/document/composite_items.h"
#include "engine/document/manga_document.h"
#include "engine/image/image8.h"
#include "engine/image/image_band.h"

#include <algorithm>
#include <vector>

namespace vorn {
namespace {

bool BandMeetsRows(int band, int y, int height)
{
    const std::int64_t top = std::int64_t{kCompositeBandRows} * band;
    return top + kCompositeBandRows >= y && top < std::int64_t{y} + height;
}

// False, with the compositor's count of short composites raised, when the
// target cannot take the size: a target left at its old size (often none)
// would otherwise pass for a whole render of nothing.
template <class TStore>
bool EmptyToSize(CMangaCompositor& compositor, TStore& target, int w, int h)
{
    target.Clear();
    if ((target.width != w || target.height != h) && !target.Resize(w, h)) {
        compositor.NoteShortComposite();
        return false;
    }
    return true;
}

// Runs draw() into target and raises the compositor's count of short
// composites when a tile of the target could not be made: a render handed
// on with a hole would read as transparency there.
template <class TStore, class TDraw>
void DrawCountingHoles(CMangaCompositor& compositor, const TStore& target, TDraw&& draw)
{
    const std::uint32_t missed = target.MissedTiles();
    draw();
    if (target.MissedTiles() != missed)
        compositor.NoteShortComposite();
}

TCompositeOptions FolderOptions(const CMangaLayer& folder, bool rasterOnly)
{
    TCompositeOptions options;
    options.background = 0;
    options.folderId = folder.id;
    options.rasterOnly = rasterOnly;
    return options;
}

// The bands that meet rows y .. y + height composited chunk by chunk and
// handed to put(slot, x, band index, chunk, columns), which writes the
// chunk's first `columns` columns (those inside the target) into the
// target's tile row of that band; each band is one task's on every core.
template <class TStore, class TPut>
void ForBandsOnTiled(CMangaCompositor& compositor, TStore& target, const TCompositeOptions& options, int y, int height,
                     TProgressCallback progress, TPut&& put)
{
    const int last = target.height / kCompositeBandRows;
    std::vector<int> bands;
    for (int b = 0; b <= last; ++b)
        if (BandMeetsRows(b, y, height))
            bands.push_back(b);
    ForCompositeItems(compositor, options, target.width, bands, true, progress,
                      [&](int slot, int x, int b, const CImage32& chunk) {
        const int columns = std::min(chunk.width, target.width - x);
        put(slot, x, b, chunk, columns);
        // Each task drops the uniform tiles of its own tile row only.
        for (int col = x / kTileSize; col < (x + columns + kTileSize - 1) / kTileSize; ++col)
            target.CompactTile(col, b);
    });
    // The row under the last band, which the band-by-band loop visited too.
    if (!bands.empty())
        for (int col = 0; col < target.tilesAcross; ++col)
            target.CompactTile(col, bands.back() + 1);
}

// One layer drawn alone into an emptied target whose row 0 is document row
// `top`: at its offset, without its visibility, opacity, blend mode or
// colour (1- and 8-bit content in opaque black); a folder by drawFolder.
template <class TDrawFolder>
void DrawLayerAlone(TiledImage32& target, const CMangaLayer& layer, int top, TDrawFolder&& drawFolder)
{
    TPaintOp32 op;
    const int y = layer.ofsy - top;
    switch (layer.kind) {
    case kLayerFolder:
        drawFolder();
        break;
    case kLayer1bpp:
        op.mode = EPaintMode::kOr;
        if (layer.HasPixelContent())
            (void)BlitTiled1To32(op, target, layer.ofsx, y, layer.store1, 0, 0, layer.store1.width,
                                 layer.store1.height);
        break;
    case kLayer8bpp:
        op.mode = EPaintMode::kNormal;
        if (layer.HasPixelContent())
            (void)BlitTiledAll8To32(op, target, layer.ofsx, y, layer.store8);
        break;
    case kLayer32bpp:
        op.mode = EPaintMode::kOr;
        if (layer.HasPixelContent())
            (void)BlitTiledAll32To32(op, target, layer.ofsx, y, layer.store32);
        break;
    default:
        break;
    }
}

} // namespace

int CMangaCompositor::CompositeAll(CImage32& target, const TCompositeOptions& options, TProgressCallback progress)
{
    // Chunk by chunk, as the renders on every core go: a band of the whole
    // width outgrows the core's cache and goes back to memory once per layer.
    CComposeBuffer chunk;
    const bool chunked = chunk.Resize(kCompositeItemColumns, kCompositeItemRows);
    const int last = target.height / kCompositeBandRows;
    for (int b = 0; b <= last; ++b) {
        if (!chunked) {
            CompositeBandRows(target, options, b, -1, chunk);
        } else if (kCompositeBandRows * b < target.height) {
            for (int x = 0; x < target.width; x += kCompositeItemColumns) {
                Composite(chunk, options, b, -x, -1);
                (void)CopyImageStreamed(target, x, kCompositeBandRows * b, chunk);
            }
        }
        ReportProgressCount(progress, b, last);
    }
    return 1;
}

void CMangaCompositor::CompositeBandRows(CImage32& target, const TCompositeOptions& options, int band, int slot,
                                         CImage32& scratch)
{
    const int top = kCompositeBandRows * band;
    if (target.height - top >= kCompositeBandRows && CImageBand::CanBand(target)) {
        CImageBand rows(target, top, kCompositeBandRows);
        Composite(rows, options, band, 0, slot);
    } else if (target.height > top) {
        if (!scratch.Resize(target.width, kCompositeBandRows)) {
            NoteShortComposite();
            return;
        }
        Composite(scratch, options, band, 0, slot);
        (void)target.Copy(0, top, scratch);
    }
}

void CMangaCompositor::CompositeToTiled(TiledImage32& target, const TCompositeOptions& options)
{
    (void)CompositeToTiledWithProgress(target, options, 0, target.height, nullptr);
}

int CMangaCompositor::CompositeToTiledWithProgress(TiledImage32& target, const TCompositeOptions& options, int y,
                                                   int height, TProgressCallback progress)
{
    DrawCountingHoles(*this, target, [&] {
        ForBandsOnTiled(*this, target, options, y, height, progress,
                        [&](int slot, int x, int b, const CImage32& chunk, int columns) {
                            TPaintOp32 op;
                            op.mode = EPaintMode::kOr;
                            op.workerSlot = slot;
                            (void)BlitImage32ToTiled32(op, target, x, kCompositeBandRows * b, chunk, 0, 0, columns,
                                                       chunk.height);
                        });
    });
    return 1;
}

int CMangaCompositor::CompositeInkToTiled8(TiledImage8& target, const TCompositeOptions& options, int y, int height,
                                           TProgressCallback progress)
{
    DrawCountingHoles(*this, target, [&] {
        ForBandsOnTiled(*this, target, options, y, height, progress,
                        [&](int slot, int x, int b, const CImage32& chunk, int columns) {
                            TPaintOp8 op;
                            op.mode = EPaintMode::kDarkness;
                            op.workerSlot = slot;
                            (void)BlitImage32ToTiled8(op, target, x, kCompositeBandRows * b, chunk, 0, 0, columns,
                                                      chunk.height);
                        });
    });
    return 1;
}

bool CMangaCompositor::CompositeBandToTiled(TiledImage32& target, int band, const TCompositeOptions& options)
{
    if (!document)
        return false;
    const bool more = std::int64_t{document->height} >= std::int64_t{kCompositeBandRows} * band;
    if (!EmptyToSize(*this, target, document->width, kCompositeBandRows))
        return more;
    CComposeBuffer scratch;
    if (!scratch.Resize(document->width, kCompositeBandRows)) {
        NoteShortComposite();
        return more;
    }
    Composite(scratch, options, band, 0, -1);
    DrawCountingHoles(*this, target, [&] {
        TPaintOp32 op;
        (void)BlitImage32ToTiled32All(op, target, 0, 0, scratch);
    });
    target.CompactAll();
    return more;
}

void CMangaCompositor::CompositeToTiled8(TiledImage8& target, const TiledImage8* areaMask,
                                         const TCompositeOptions& options, TBpp32 keyColour)
{
    CComposeBuffer scratch;
    if (!scratch.Resize(kCompositeBandRows, kCompositeBandRows)) {
        NoteShortComposite();
        return;
    }
    TPaintOp8 op;
    op.mode = EPaintMode::kSelectByColour;
    op.selectColour = keyColour;
    op.selectTolerance = options.tolerance;
    for (int r = 0; r < target.tilesDown; ++r) {
        for (int c = 0; c < target.tilesAcross; ++c) {
            if (areaMask) {
                bool near = false;
                for (int dr = -1; dr <= 1 && !near; ++dr)
                    for (int dc = -1; dc <= 1 && !near; ++dc)
                        near = areaMask->TileHasContent(c + dc, r + dr);
                if (!near)
                    continue;
            }
            CompositeTile(scratch, options, c, r);
            (void)BlitImage32ToTiled8(op, target, kCompositeBandRows * c, kCompositeBandRows * r, scratch, 0, 0,
                                      kCompositeBandRows, kCompositeBandRows);
        }
    }
}

void CMangaCompositor::RenderLayerToTiled(TiledImage32& target, CMangaLayer& layer)
{
    if (!document)
        return;
    if (!EmptyToSize(*this, target, document->width, document->height))
        return;
    DrawCountingHoles(*this, target, [&] {
        DrawLayerAlone(target, layer, 0, [&] { CompositeToTiled(target, FolderOptions(layer, false)); });
    });
}

void CMangaCompositor::RenderLayerBandToTiled(TiledImage32& target, CMangaLayer& layer, int band)
{
    if (!document)
        return;
    if (!EmptyToSize(*this, target, document->width, kCompositeBandRows))
        return;
    DrawCountingHoles(*this, target, [&] {
        DrawLayerAlone(target, layer, kCompositeBandRows * band, [&] {
            ForCompositeItems(*this, FolderOptions(layer, false), target.width, {band}, true, nullptr,
                              [&](int slot, int x, int, const CImage32& chunk) {
                                  TPaintOp32 op;
                                  op.mode = EPaintMode::kOr;
                                  op.workerSlot = slot;
                                  (void)BlitImage32ToTiled32(op, target, x, 0, chunk, 0, 0,
                                                             std::min(chunk.width, target.width - x), chunk.height);
                              });
        });
    });
}

void CMangaCompositor::RenderFolderToTiled(TiledImage32& target, CMangaLayer& layer)
{
    if (!document || !layer.IsFolder())
        return;
    if (!EmptyToSize(*this, target, document->width, document->height))
        return;
    CompositeToTiled(target, FolderOptions(layer, true));
}

} // namespace vorn
