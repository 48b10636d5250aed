#pragma once
// The document's compositor: turns the layer tree into pixels, one
// horizontal band (or one 128 x 128 tile) of the document per call, drawn
// into a 32-bit image. It keeps no pixels of its own; its scratch buffers
// are the layers' per-slot folder and clip buffers, so up to twelve parallel
// tasks can composite different bands of one document at once, each with
// its own worker slot.
//
// Threads: Composite takes no lock. Everything a call writes (the target,
// the slot's folder and clip buffers and their flags, the stores' slot row
// buffers) belongs to its slot; slot -1 uses the buffers of slot 0, so a
// call with slot -1 must not overlap a task with slot 0 on the same
// document. A folder-mode call clears and restores the folder's clipping
// and mask flags and must not overlap any other composite of the document.
// The layer tree must not change while a composite runs. With
// applyColorTransform the colour manager's transforms are built lazily on
// first use: a caller that composites on worker slots prepares them on its
// own thread first (CColorManager::PrepareTransforms).
#include "engine/image/image32.h"
#include "engine/image/tiled_image.h"
#include "engine/support/pixel_types.h"
#include "engine/support/progress.h"

#include <atomic>
#include <chrono>
#include <cstdint>

namespace vorn {

class CMangaDocument;
class CMangaLayer;

// Rows of one composited band: band b covers rows from kCompositeBandRows * b.
inline constexpr int kCompositeBandRows = 128;

struct TCompositeOptions {
    // The target is filled with it before any layer; 0 gives a transparent
    // result.
    TBpp32 background = 0xffffffffu;
    // The colour of 1- and 8-bit sources becomes opaque black or white by
    // the layer colour's luminance.
    bool forceBlackOrWhite = false;
    // 8-bit layers are drawn from their 8-bit store even with a halftone
    // screen (else from their halftone dots).
    bool ignoreHalftone = false;
    // The colour of 1- and 8-bit sources becomes opaque black (after
    // forceBlackOrWhite).
    bool forceBlack = false;
    // Draft layers, and layers inside draft folders, are drawn.
    bool includeDrafts = false;
    // Vector layers in their on-screen form.
    bool screenVectors = false;
    // Text layers' pixels are left out.
    bool excludeText = false;
    bool applyColorTransform = false;
    // Colour tolerance of the similarity conversion of a composite into an
    // 8-bit store; the composite itself does not read it.
    std::int32_t tolerance = 1;
    // -1 for the whole document, else the id of the one folder whose
    // contents alone are composited.
    std::int32_t folderId = -1;
    // Folder mode only: 64-bit, vector and text layers are hidden and drafts
    // included.
    bool rasterOnly = false;
};

// The composite the document's pixel queries read (GetCompositePixel and
// its tiles): over transparency, 8-bit layers from their store.
inline TCompositeOptions QueryCompositeOptions()
{
    TCompositeOptions options;
    options.background = 0;
    options.ignoreHalftone = true;
    return options;
}

class CMangaCompositor {
public:
    CMangaDocument* document = nullptr;

    void SetDocument(CMangaDocument* doc) { document = doc; }

    // Document pixel (X, Y) lands on target pixel (X + xOffset,
    // Y - band * target height). slot: -1 on the calling thread, 0..11 in a
    // parallel task; any other slot only fills the background.
    void Composite(CImage32& target, const TCompositeOptions& options, int band, int xOffset, int slot);
    void CompositeBand(CImage32& target, const TCompositeOptions& options, int band, int xOffset)
    {
        Composite(target, options, band, xOffset, -1);
    }
    // Tile (col, row) of the composite; an image that is not 128 x 128 is
    // left untouched.
    void CompositeTile(CImage32& target, const TCompositeOptions& options, int col, int row);

    // --- Renders built on Composite, band by band (128 rows) ------------------
    // Band b covers document rows 128 b .. 128 b + 127; the loops run b = 0 ..
    // height / 128 inclusive. After each band the tiled targets drop the
    // uniform tiles of that band (their colour kept as fill values).

    // The whole document into an image of any size. Returns 1.
    int CompositeAll(CImage32& target, const TCompositeOptions& options, TProgressCallback progress);
    // Band `band` into the target's rows from 128 band on, composited 128
    // rows high (vector objects are drawn within the band's size): in place
    // when the band lies whole inside a target whose rows lie back to back,
    // else in `scratch` (sized here) whose rows inside the target are
    // copied. A band past the target's last row is left out.
    void CompositeBandRows(CImage32& target, const TCompositeOptions& options, int band, int slot, CImage32& scratch);
    // Over the target's own size, blended (kOr) into what it holds. These
    // tiled renders take their bands on every core (slots 0..11), except a
    // folder's render, which keeps to the calling thread.
    void CompositeToTiled(TiledImage32& target, const TCompositeOptions& options);
    // CompositeToTiled limited to the bands that meet rows y .. y + height
    // (a band whose bottom edge touches y included). Returns 1.
    int CompositeToTiledWithProgress(TiledImage32& target, const TCompositeOptions& options, int y, int height,
                                     TProgressCallback progress);
    // The same into an 8-bit store: (255 - luminance) x alpha / 255 per
    // pixel. Returns 1.
    int CompositeInkToTiled8(TiledImage8& target, const TCompositeOptions& options, int y, int height,
                             TProgressCallback progress);
    // The target becomes one tile row (document width x 128) holding band
    // `band`. True while the document reaches that band (height >= 128 band).
    bool CompositeBandToTiled(TiledImage32& target, int band, const TCompositeOptions& options);
    // Per tile of the target: 255 where the composite differs from the key
    // colour beyond options.tolerance, else 0. With an area mask only the
    // tiles next to (or on) a mask tile with content are computed.
    void CompositeToTiled8(TiledImage8& target, const TiledImage8* areaMask, const TCompositeOptions& options,
                           TBpp32 keyColour);
    // The target emptied and sized to the document, then one layer drawn at
    // its offset without its visibility, opacity, blend mode or colour (1- and
    // 8-bit content in opaque black); a folder as the composite of its
    // contents; other kinds leave it empty.
    void RenderLayerToTiled(TiledImage32& target, CMangaLayer& layer);
    // Band `band` of the same: the target emptied and sized to the document's
    // width x 128, its row 0 document row 128 band.
    void RenderLayerBandToTiled(TiledImage32& target, CMangaLayer& layer, int band);
    // For a folder only (else nothing): its raster contents, drafts included,
    // as the canvas shows the folder.
    void RenderFolderToTiled(TiledImage32& target, CMangaLayer& layer);

    // The layers' watercolour-edge results that an update could not make
    // whole are drawn again, the levels of vector objects' pictures made
    // again and material overlays with holes rendered again, so that a page
    // read for a save, an export or a copy holds them whole. A composite
    // that still reads an edge result, a picture's level or an overlay that
    // is not counts as short (below). On the thread that owns the document,
    // before a render and never while one runs.
    void MendEdgeResults();

    // Composites that left part of their result out, since the compositor
    // was made, because a buffer they needed (a chunk, a folder's or a
    // clipping group's buffer, a vector layer's scratch) could not be had,
    // or because a layer's edge result, a vector picture's reduced level or
    // a material overlay they read was not whole.
    // Such a composite says so only here; a caller that must not take gaps
    // for the result compares the count before and after. Any thread.
    std::uint32_t ShortComposites() const { return shortComposites_.load(std::memory_order_relaxed); }
    void NoteShortComposite() { shortComposites_.fetch_add(1, std::memory_order_relaxed); }

    // The canvas's last try at mending what it shows of this document
    // (MendShownLevels), kept per document so that one document whose
    // mending fails while memory is short does not hold back another's.
    struct TMendPace {
        bool lastTryFailed = false;
        std::chrono::steady_clock::time_point lastTry{};
    };
    TMendPace mendPace;

private:
    std::atomic<std::uint32_t> shortComposites_{0};
};

} // namespace vorn
