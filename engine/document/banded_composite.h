#pragma once
// Whole-document composites into tiled stores and plain images on every
// core, split as composite_items.h describes (a tiled store's band is one
// task's, so no two tasks write one tile row), each task compositing with
// its own slot; and the render of one animation frame over the base frame.
//
// The document must not change while they run, and no other composite of it
// may run meanwhile. With the options' colour transform the transforms are
// built on the calling thread before the bands start.
#include "engine/document/compose_buffer.h"
#include "engine/document/compositor.h"
#include "engine/image/image_band.h"
#include "engine/image/tiled_image.h"
#include "engine/support/progress.h"
#include "engine/support/rect.h"

#include <QImage>

#include <cstdint>
#include <memory>
#include <vector>

namespace vorn {

class CMangaDocument;

// The target (already of the document's size) gets 0 where the composite
// equals the reference colour and 255 where it differs, by
// options.tolerance (kSelectByColour). With a limit only the bands that meet
// or touch it are computed; the other rows keep what they held.
void CompositeToTiled8(TiledImage8& target, CMangaDocument& document, const TCompositeOptions& options,
                       TBpp32 reference, const TRect* limit, TProgressCallback progress);
// Every band copied into the 32-bit target and/or converted into the 8-bit
// target as ink, (255 - luminance) x alpha. Either target may be null; the
// given ones must have the document's size.
void CompositeToTiledParallel(TiledImage32* target32, TiledImage8* target8, CMangaDocument& document,
                              const TCompositeOptions& options, TProgressCallback progress);
// CompositeAll on every core: the target, of any size, takes document
// pixel (x, y) at (x, y) with the background around the document.
void CompositeAllParallel(CImage32& target, CMangaDocument& document, const TCompositeOptions& options,
                          TProgressCallback progress);
// The same from band firstBand on: target row 0 is document row
// 128 * firstBand.
void CompositeRowsParallel(CImage32& target, CMangaDocument& document, const TCompositeOptions& options,
                           int firstBand, TProgressCallback progress);

// The composite handed out band by band, for a caller that takes the bands
// in order (a file writer): band b holds the bytes CompositeBand gives into
// an image of the document's width and 128 rows. The bands are composited a
// block at a time on every core; a block holds as many bands as fit in
// blockBytes (at least one, at most 16).
class CCompositeBandBlocks {
public:
    static constexpr std::int64_t kBlockBytes = std::int64_t{32} << 20;

    // Bands 0 .. endBand - 1 can be asked for; -1 runs to the document's
    // last band. The layers' incomplete edge results are mended first
    // (CMangaCompositor::MendEdgeResults), on the calling thread.
    CCompositeBandBlocks(CMangaDocument& document, const TCompositeOptions& options, int endBand = -1,
                         std::int64_t blockBytes = kBlockBytes);
    CCompositeBandBlocks(const CCompositeBandBlocks&) = delete;
    CCompositeBandBlocks& operator=(const CCompositeBandBlocks&) = delete;
    ~CCompositeBandBlocks();

    // False when not even one band's memory could be had.
    bool Ready() const { return blockBands_ > 0; }
    // Band b, valid until the next call; its block is composited when the
    // band is not held. Null outside 0 .. endBand - 1, when not ready, or
    // when its block could not be composited whole (a chunk or a buffer of
    // the composite could not be had): a writer then has no band to write.
    CImage32* Band(int b);

private:
    CMangaDocument& document_;
    TCompositeOptions options_;
    int endBand_ = 0;
    int blockBands_ = 0;
    int first_ = 0;
    int held_ = 0;
    CComposeBuffer block_;
    std::unique_ptr<CImageBand> band_;
};

// The composite over `box` (document pixels, inside the document) written
// chunk by chunk, on every core, straight into the rows of a new picture of
// the box's size in `format` (one WriteQImageWords writes): no composite of
// the box is held beside the picture. With `cut` (a mask of the document's
// size) each pixel first loses opacity where the mask is not full, as a copy
// of the selection is cut out (kEraseInverse). False, `out` untouched, for
// an empty box or one outside the document, or when the memory of the
// picture, of a chunk or of a buffer the composite needed could not be had.
// The layers' incomplete edge results are mended first, on the calling
// thread.
[[nodiscard]] bool CompositeToQImage(QImage& out, CMangaDocument& document, const TCompositeOptions& options,
                                     const TRect& box, const TiledImage8* cut, QImage::Format format);

// The composite over `source` (document pixels, inside the document) blended
// (kOr) into the target with document pixel (x, y) at (x + dx, y + dy),
// clipped to the target, a chunk at a time on every core: no composite of
// the document is held beside the target. The bands go in two rounds, even
// then odd, as one band may straddle two tile rows of the target wherever
// dy puts it, and two bands of one parity never meet in one. Each task drops
// the uniform tiles of the rows it wrote.
void CompositeToTiledAt(TiledImage32& target, CMangaDocument& document, const TCompositeOptions& options,
                        const TRect& source, int dx, int dy);

// Layer layerIndices[k] rendered alone into the target (sized to the
// document), drawn over the layer at baseIndex while the onion skin's base
// frame is on.
void RenderFrameLayer(TiledImage32& target, CMangaDocument& document, const std::vector<int>& layerIndices, int k,
                      int baseIndex);
// Band `band` of the same: the target emptied and sized to the document's
// width x 128, its row 0 document row 128 band.
void RenderFrameLayerBand(TiledImage32& target, CMangaDocument& document, const std::vector<int>& layerIndices,
                          int k, int baseIndex, int band);

} // namespace vorn
