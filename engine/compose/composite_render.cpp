// Renders of the whole document, a range of rows, one band, one layer or
// one folder, all built on the band composite: a plain target takes its
// bands in place, other targets a scratch image one band high, copied or
// converted into them, so memory never holds the composite twice.
#include "engine/compose/compositor.h"

#include "engine/compose/tiled_blit.h"
#include "engine/document/manga_document.h"
#include "engine/image/image8.h"
#include "engine/image/image_band.h"

namespace vorn {
namespace {

constexpr int kBandRows = 128;

// Reports whether a band touches the rows from y on. A band that ends exactly at y counts as well:
// for y = 256 and height = 10, bands 1 and 2 pass, while band 3 (top 384) does not. The sums are
// 64-bit so that large row numbers cannot overflow.
bool BandMeetsRows(int band, int y, int height)
{
    const std::int64_t top = std::int64_t{kBandRows} * band;
    return top + kBandRows >= y && top < std::int64_t{y} + height;
}

template <class TStore>
void EmptyToSize(TStore& target, int w, int h)
{
    // Clear comes before the size test, so old content is dropped even when the target already has
    // the right size.
    target.Clear();
    if (target.width != w || target.height != h)
        (void)target.Resize(w, h);
}

TCompositeOptions FolderOptions(const CMangaLayer& folder, bool rasterOnly)
{
    TCompositeOptions options;
    options.background = 0;
    options.folderId = folder.id;
    options.rasterOnly = rasterOnly;
    return options;
}

} // namespace

int CMangaCompositor::CompositeAll(CImage32& target, const TCompositeOptions& options, TProgressCallback progress)
{
    CImage32 scratch;
    // The loops run up to and including this band, which covers a short last one: height 300 gives
    // bands 0 to 2, the last with 44 rows. Height 256 also gives 2, and band 2 then starts at row
    // 256, where CompositeBandRows finds no rows and does nothing.
    const int last = target.height / kBandRows;
    for (int b = 0; b <= last; ++b) {
        CompositeBandRows(target, options, b, -1, scratch);
        ReportProgressCount(progress, b, last);
    }
    return 1;
}

void CMangaCompositor::CompositeBandRows(CImage32& target, const TCompositeOptions& options, int band, int slot,
                                         CImage32& scratch)
{
    const int top = kBandRows * band;
    // Drawing in place needs a full 128 rows below top. A shorter last band, or a target that
    // cannot be banded, goes through a scratch of full band height instead; if that cannot be
    // sized, the band's rows stay as they were.
    if (target.height - top >= kBandRows && CImageBand::CanBand(target)) {
        CImageBand rows(target, top, kBandRows);
        Composite(rows, options, band, 0, slot);
    } else if (target.height > top && scratch.Resize(target.width, kBandRows)) {
        Composite(scratch, options, band, 0, slot);
        (void)target.Copy(0, top, scratch);
    }
}

void CMangaCompositor::CompositeToTiled(TiledImage32& target, const TCompositeOptions& options)
{
    (void)CompositeToTiledWithProgress(target, options, 0, target.height, nullptr);
}

// y and height choose whole bands, not single rows: a band that meets the range is rendered and
// written in full, including its rows outside the range.
int CMangaCompositor::CompositeToTiledWithProgress(TiledImage32& target, const TCompositeOptions& options, int y,
                                                   int height, TProgressCallback progress)
{
    CImage32 scratch(target.width, kBandRows);
    TPaintOp32 op;
    op.mode = 2;
    const int last = target.height / kBandRows;
    for (int b = 0; b <= last; ++b) {
        // Reported before the range test, so progress also advances over skipped bands.
        ReportProgressCount(progress, b, last);
        if (!BandMeetsRows(b, y, height))
            continue;
        Composite(scratch, options, b, 0, -1);
        (void)BlitImage32ToTiled32All(op, target, 0, kBandRows * b, scratch);
        // A band is exactly one row of tiles, so compacting it here touches no tile that a later
        // band still has to write.
        target.Compact(TRect(0, kBandRows * b, target.width, kBandRows));
    }
    return 1;
}

// The same walk over bands as CompositeToTiledWithProgress; only the blit differs, reducing each
// composed band to 8 bits.
int CMangaCompositor::CompositeInkToTiled8(TiledImage8& target, const TCompositeOptions& options, int y, int height,
                                           TProgressCallback progress)
{
    CImage32 scratch(target.width, kBandRows);
    TPaintOp8 op;
    op.mode = 28;
    const int last = target.height / kBandRows;
    for (int b = 0; b <= last; ++b) {
        ReportProgressCount(progress, b, last);
        if (!BandMeetsRows(b, y, height))
            continue;
        Composite(scratch, options, b, 0, -1);
        (void)BlitImage32ToTiled8(op, target, 0, kBandRows * b, scratch, 0, 0, scratch.width, scratch.height);
        target.Compact(TRect(0, kBandRows * b, target.width, kBandRows));
    }
    return 1;
}

bool CMangaCompositor::CompositeBandToTiled(TiledImage32& target, int band, const TCompositeOptions& options)
{
    if (!document)
        return false;
    // The target is one band high, so the band lands at row 0 whatever its place in the document.
    EmptyToSize(target, document->width, kBandRows);
    CImage32 scratch(document->width, kBandRows);
    Composite(scratch, options, band, 0, -1);
    TPaintOp32 op;
    (void)BlitImage32ToTiled32All(op, target, 0, 0, scratch);
    target.CompactAll();
    // Tested only after rendering, so the target is refilled even when the answer is false. Height
    // 300 gives true for bands 0 to 2; height 256 still gives true for band 2, matching the
    // inclusive last band of the loops above.
    return std::int64_t{document->height} >= std::int64_t{kBandRows} * band;
}

// Works tile by tile. With a mask, only tiles near its content are rendered, and skipped tiles
// keep what the target held; a null mask means that every tile is rendered.
void CMangaCompositor::CompositeToTiled8(TiledImage8& target, const TiledImage8* areaMask,
                                         const TCompositeOptions& options, TBpp32 keyColour)
{
    CImage32 scratch(kBandRows, kBandRows);
    TPaintOp8 op;
    op.mode = 37;
    op.selectColour = keyColour;
    op.selectTolerance = options.tolerance;
    for (int r = 0; r < target.tilesDown; ++r) {
        for (int c = 0; c < target.tilesAcross; ++c) {
            if (areaMask) {
                bool near = false;
                // Looks at the tile and its eight neighbours. For tile (0, 0) this asks for column
                // and row -1, so TileHasContent has to accept indexes outside the grid.
                for (int dr = -1; dr <= 1 && !near; ++dr)
                    for (int dc = -1; dc <= 1 && !near; ++dc)
                        near = areaMask->TileHasContent(c + dc, r + dr);
                if (!near)
                    continue;
            }
            CompositeTile(scratch, options, c, r);
            (void)BlitImage32ToTiled8(op, target, kBandRows * c, kBandRows * r, scratch, 0, 0, kBandRows,
                                      kBandRows);
        }
    }
}

void CMangaCompositor::RenderLayerToTiled(TiledImage32& target, CMangaLayer& layer)
{
    if (!document)
        return;
    // Emptied before the kind is looked at, so a layer without pixels, or of a kind not handled
    // below, gives an empty page of document size.
    EmptyToSize(target, document->width, document->height);
    TPaintOp32 op;
    switch (layer.kind) {
    case kLayerFolder:
        CompositeToTiled(target, FolderOptions(layer, false));
        break;
    case kLayer1bpp:
        op.mode = 2;
        if (layer.HasPixelContent())
            (void)BlitTiled1To32(op, target, layer.ofsx, layer.ofsy, layer.store1, 0, 0, layer.store1.width,
                                 layer.store1.height);
        break;
    case kLayer8bpp:
        op.mode = 39;
        if (layer.HasPixelContent())
            (void)BlitTiledAll8To32(op, target, layer.ofsx, layer.ofsy, layer.store8);
        break;
    case kLayer32bpp:
        op.mode = 2;
        if (layer.HasPixelContent())
            (void)BlitTiledAll32To32(op, target, layer.ofsx, layer.ofsy, layer.store32);
        break;
    default:
        break;
    }
}

// Differs from RenderLayerToTiled in passing rasterOnly as true and in leaving the target
// untouched when the layer is no folder.
void CMangaCompositor::RenderFolderToTiled(TiledImage32& target, CMangaLayer& layer)
{
    if (!document || !layer.IsFolder())
        return;
    EmptyToSize(target, document->width, document->height);
    CompositeToTiled(target, FolderOptions(layer, true));
}

} // namespace vorn
