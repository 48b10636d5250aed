/*
 * Cuts a document's composite into bands of kCompositeBandRows rows and chunks of columns, and
 * writes each chunk to a tiled store, a plain image or a QImage as soon as it is composited.
 * ForCompositeItems runs the work and gives a callback the worker slot, the chunk's left column,
 * its band number and its pixels; the callback clips the chunk and places it. Callers that must
 * notice lost output compare the compositor's ShortComposites count before and after the run. The
 * frame renderers at the end do not use bands of chunks: they render one layer and, for the onion
 * skin, lay it over a base layer.
 */
#include "engine/document/banded_composite.h"

#include "engine/blend/row_blend.h"
#include "engine/compose/streamed_copy.h"
#include "engine/compose/tiled_blit.h"
#include "engine/document/composite_items.h"
#include "engine/document/manga_document.h"
#include "engine/document/onion_skin.h"
#include "engine/image/qt_image_exchange.h"

#include <algorithm>
#include <atomic>
#include <new>

namespace vorn {
namespace {

// Rounds up so that a partial last band is included: with 128 rows to a band, a height of 300
// gives (300 + 127) / 128 = 3, so bands 0, 1 and 2, and a height of 0 gives none.
std::vector<int> AllBands(const CMangaDocument& doc)
{
    std::vector<int> bands;
    for (int b = 0; b < (doc.height + kCompositeBandRows - 1) / kCompositeBandRows; ++b)
        bands.push_back(b);
    return bands;
}

} // namespace

void CompositeToTiled8(TiledImage8& target, CMangaDocument& document, const TCompositeOptions& options,
                       TBpp32 reference, const TRect* limit, TProgressCallback progress)
{
    std::vector<int> bands;
    // Both comparisons include equality, so a band that only touches the limit is computed too.
    // With 128-row bands, a limit at y 128 of height 10 takes band 0 (128 <= 128) and band 1, but
    // not band 2 (138 < 256).
    for (const int b : AllBands(document))
        if (!limit || (limit->y <= kCompositeBandRows * (b + 1) && limit->y + limit->height >= kCompositeBandRows * b))
            bands.push_back(b);
    // The argument after the bands is true for the tiled targets and false for the plain image and
    // the picture. A tiled store needs a band kept to one task, since chunks side by side can
    // share a tile.
    ForCompositeItems(*document.compositor, options, document.width, bands, true, progress,
                      [&](int slot, int x, int b, const CImage32& chunk) {
                          TPaintOp8 op;
                          op.mode = EPaintMode::kSelectByColour;
                          op.selectColour = reference;
                          op.selectTolerance = options.tolerance;
                          op.workerSlot = slot;
                          (void)BlitImage32ToTiled8(op, target, x, kCompositeBandRows * b, chunk, 0, 0,
                                                    std::min(chunk.width, document.width - x), chunk.height);
                      });
}

void CompositeToTiledParallel(TiledImage32* target32, TiledImage8* target8, CMangaDocument& document,
                              const TCompositeOptions& options, TProgressCallback progress)
{
    ForCompositeItems(*document.compositor, options, document.width, AllBands(document), true, progress,
                      [&](int slot, int x, int b, const CImage32& chunk) {
                          // A chunk may reach past the document's right edge, so only the columns
                          // inside it are written.
                          const int columns = std::min(chunk.width, document.width - x);
                          if (target32) {
                              TPaintOp32 op;
                              op.mode = EPaintMode::kCopy;
                              op.workerSlot = slot;
                              (void)BlitImage32ToTiled32(op, *target32, x, kCompositeBandRows * b, chunk, 0, 0, columns,
                                                         chunk.height);
                          }
                          if (target8) {
                              TPaintOp8 op;
                              op.mode = EPaintMode::kDarkness;
                              op.workerSlot = slot;
                              (void)BlitImage32ToTiled8(op, *target8, x, kCompositeBandRows * b, chunk, 0, 0, columns,
                                                        chunk.height);
                          }
                      });
}

void CompositeAllParallel(CImage32& target, CMangaDocument& document, const TCompositeOptions& options,
                          TProgressCallback progress)
{
    CompositeRowsParallel(target, document, options, 0, progress);
}

void CompositeRowsParallel(CImage32& target, CMangaDocument& document, const TCompositeOptions& options,
                           int firstBand, TProgressCallback progress)
{
    // The target's height sets the number of bands, not the document's. With firstBand 2 and 300
    // target rows the list is 2, 3, 4, and subtracting firstBand again puts them at target rows 0,
    // 128 and 256.
    std::vector<int> bands;
    for (int b = 0; b * kCompositeBandRows < target.height; ++b)
        bands.push_back(firstBand + b);
    ForCompositeItems(*document.compositor, options, target.width, bands, false, progress,
                      [&](int, int x, int b, const CImage32& chunk) {
                          (void)CopyImageStreamed(target, x, kCompositeBandRows * (b - firstBand), chunk);
                      });
}

CCompositeBandBlocks::CCompositeBandBlocks(CMangaDocument& document, const TCompositeOptions& options, int endBand,
                                           std::int64_t blockBytes)
    : document_(document), options_(options)
{
    // Mending comes before any band is composited, so that all blocks are made from the same edge
    // results.
    if (document.compositor)
        document.compositor->MendEdgeResults();
    const int bands = (document.height + kCompositeBandRows - 1) / kCompositeBandRows;
    endBand_ = endBand < 0 ? bands : std::min(endBand, bands);
    // 64-bit arithmetic keeps a wide document from overflowing, and a width of at least 1 keeps
    // the division below from dividing by zero. At width 10000 a band takes 10000 * 128 * 4 =
    // 5,120,000 bytes, so the default 32 MiB block holds 6 bands.
    const std::int64_t bandBytes = std::int64_t{std::max(document.width, 1)} * kCompositeBandRows * 4;
    int want = static_cast<int>(std::clamp<std::int64_t>(blockBytes / bandBytes, 1, 16));
    // A block never needs more bands than can be asked for; the outer max keeps one band when
    // endBand_ is 0.
    want = std::max(1, std::min(want, endBand_));
    // Fewer bands at a time where memory is short, down to one.
    for (; want >= 1; want /= 2) {
        // The size is checked as well as the result, because Band addresses rows by this width and
        // height. From 6 the tries are 6, 3 and 1; if all fail, blockBands_ stays 0 and Ready() is
        // false.
        if (block_.Resize(document.width, kCompositeBandRows * want) && block_.width == document.width
            && block_.height == kCompositeBandRows * want) {
            blockBands_ = want;
            break;
        }
    }
}

CCompositeBandBlocks::~CCompositeBandBlocks() = default;

CImage32* CCompositeBandBlocks::Band(int b)
{
    if (!Ready() || b < 0 || b >= endBand_)
        return nullptr;
    // A new block starts at the band asked for, not at a multiple of the block size. Asking in
    // rising order composites each band once, while stepping back before first_ composites again.
    if (b < first_ || b >= first_ + held_) {
        band_.reset();
        first_ = b;
        // The last block may be shorter: with endBand_ 10 and 4 bands to a block, asking for band
        // 8 holds only 8 and 9.
        held_ = std::min(blockBands_, endBand_ - b);
        CImageBand rows(block_, 0, kCompositeBandRows * held_);
        const std::uint32_t shortBefore = document_.compositor->ShortComposites();
        CompositeRowsParallel(rows, document_, options_, b, nullptr);
        // The count rises when a chunk or buffer could not be had, so a change means the block may
        // have holes. Setting held_ to 0 empties the held range, and the next request composites
        // again instead of returning those rows.
        if (document_.compositor->ShortComposites() != shortBefore) {
            held_ = 0;
            return nullptr;
        }
    }
    // The view is replaced on every successful call, even for a band already held, so a pointer
    // from an earlier call must not be kept.
    band_ = std::make_unique<CImageBand>(block_, kCompositeBandRows * (b - first_), kCompositeBandRows);
    return band_.get();
}

bool CompositeToQImage(QImage& out, CMangaDocument& document, const TCompositeOptions& options, const TRect& box,
                       const TiledImage8* cut, QImage::Format format)
{
    // The sums are 64-bit so that a box near the int limit cannot wrap round and pass the test.
    if (!document.compositor || box.width <= 0 || box.height <= 0 || box.x < 0 || box.y < 0 ||
        std::int64_t{box.x} + box.width > document.width || std::int64_t{box.y} + box.height > document.height)
        return false;
    document.compositor->MendEdgeResults();
    QImage picture(box.width, box.height, format);
    if (picture.isNull())
        return false;
    // A row of words and a row of the mask for each worker, made here: a
    // worker that cannot have its memory must not leave rows unwritten.
    std::vector<std::vector<TBpp32>> words;
    std::vector<std::vector<TBpp8>> maskRows;
    if (cut) {
        try {
            // A row of words holds kCompositeItemColumns pixels, the most a chunk may contribute
            // to a row. Each slot has its own buffers, so workers share none while cutting.
            words.assign(TParallelFuncParam::kSlotCount, std::vector<TBpp32>(kCompositeItemColumns));
            maskRows.assign(TParallelFuncParam::kSlotCount,
                            std::vector<TBpp8>(static_cast<std::size_t>(cut->tilesAcross + 1) * kTileSize));
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    std::vector<int> bands;
    for (int b = box.y / kCompositeBandRows; b <= (box.y + box.height - 1) / kCompositeBandRows; ++b)
        bands.push_back(b);
    // The pointer is taken once, before the workers start, because the non-const bits() may detach
    // the image. The workers then write through raw addresses only.
    std::uint8_t* const bits = picture.bits();
    const std::size_t stride = static_cast<std::size_t>(picture.bytesPerLine());
    const int right = box.x + box.width;
    const int bottom = box.y + box.height;
    TPaintOp32 keep;
    keep.mode = EPaintMode::kEraseInverse;
    // A worker whose chunk could not be had skips its chunks: counted, the
    // picture is then refused, as it is when a composite went short.
    std::atomic<int> written{0};
    const std::uint32_t shortBefore = document.compositor->ShortComposites();
    ForCompositeItems(*document.compositor, options, right, bands, false, nullptr,
                      [&](int slot, int x, int band, const CImage32& chunk) {
        // Counted before the early return, since chunks wholly left of the box are visited too and
        // belong to the expected total. Relaxed order is enough: only the sum matters, and it is
        // read after the run.
        written.fetch_add(1, std::memory_order_relaxed);
        const int top = kCompositeBandRows * band;
        const int x0 = std::max(x, box.x);
        const int x1 = std::min(x + chunk.width, right);
        if (x0 >= x1)
            return;
        const std::size_t worker = static_cast<std::size_t>(std::max(slot, 0));
        for (int y = std::max(top, box.y); y < std::min(top + chunk.height, bottom); ++y) {
            const TBpp32* row = chunk.ConstPixelPtrFast(x0 - x, y - top);
            // Without a mask, or below its last row, cutEnd equals x0 and the chunk's row is
            // written directly. Columns past the mask's width are written uncut.
            const int cutEnd = cut && y < cut->height ? std::min(x1, cut->width) : x0;
            if (cutEnd > x0) {
                TBpp32* own = words[worker].data();
                // The chunk is const, so the cut is made in a copy. The copy runs to x1, not
                // cutEnd, because the whole span is then written from it.
                std::copy(row, row + (x1 - x0), own);
                if (const TBpp8* mask = cut->ReadRow(maskRows[worker].data(), x0, y, cutEnd - x0))
                    BlendRow8To32(keep, mask, x0, own, 0, cutEnd - x0);
                row = own;
            }
            (void)WriteQImageWords(bits + stride * static_cast<std::size_t>(y - box.y), format, x0 - box.x, row,
                                   x1 - x0);
        }
    });
    // Chunks are counted from column 0, as the run was given right as its width. A right edge one
    // pixel past two chunks gives 3 across, so two bands must have counted 6.
    const int across = (right + kCompositeItemColumns - 1) / kCompositeItemColumns;
    if (written.load() != across * static_cast<int>(bands.size())
        || document.compositor->ShortComposites() != shortBefore)
        return false;
    out = picture;
    return true;
}

void CompositeToTiledAt(TiledImage32& target, CMangaDocument& document, const TCompositeOptions& options,
                        const TRect& source, int dx, int dy)
{
    // Document pixels that land inside the target.
    const int left = std::max({source.x, 0, -dx});
    // A negative offset pushes the first usable row down: with dy -50, document row 50 lands on
    // target row 0, so top is at least 50.
    const int top = std::max({source.y, 0, -dy});
    const int right = std::min({source.x + source.width, document.width, target.width - dx});
    const int bottom = std::min({source.y + source.height, document.height, target.height - dy});
    if (!document.compositor || left >= right || top >= bottom)
        return;
    // Two rounds keep bands written at once out of each other's tiles only
    // while a band is one tile row high.
    static_assert(kCompositeBandRows == kTileSize);
    // With dy 40, band 0 covers target rows 40 to 167 and band 1 rows 168 to 295, so both write
    // tile row 1. Band 2 starts at row 296, in tile row 2, which band 0 does not reach; hence even
    // and odd bands go separately.
    for (const int parity : {0, 1}) {
        std::vector<int> bands;
        for (int b = top / kCompositeBandRows; b <= (bottom - 1) / kCompositeBandRows; ++b)
            if (b % 2 == parity)
                bands.push_back(b);
        ForCompositeItems(*document.compositor, options, right, bands, true, nullptr,
                          [&](int slot, int x, int band, const CImage32& chunk) {
            const int x0 = std::max(x, left);
            const int x1 = std::min(x + chunk.width, right);
            const int y0 = std::max(kCompositeBandRows * band, top);
            const int y1 = std::min(kCompositeBandRows * band + chunk.height, bottom);
            if (x0 >= x1 || y0 >= y1)
                return;
            TPaintOp32 op;
            op.mode = EPaintMode::kOr;
            op.workerSlot = slot;
            (void)BlitImage32ToTiled32(op, target, x0 + dx, y0 + dy, chunk, x0 - x, y0 - kCompositeBandRows * band,
                                       x1 - x0, y1 - y0);
            // The - 1 makes the last row and column inclusive, so a chunk ending exactly on a tile
            // border does not compact the neighbouring tile, which another task may own.
            for (int row = (y0 + dy) / kTileSize; row <= (y1 - 1 + dy) / kTileSize; ++row)
                for (int col = (x0 + dx) / kTileSize; col <= (x1 - 1 + dx) / kTileSize; ++col)
                    target.CompactTile(col, row);
        });
    }
}

namespace {

// Frame k of the list drawn alone into target by render(store, layer), under
// it the base frame when the onion skin asks for one; false, target left as
// it was, when k names no layer.
template <class TRender>
bool RenderFrameWith(TiledImage32& target, CMangaDocument& document, const std::vector<int>& layerIndices, int k,
                     int baseIndex, TRender&& render)
{
    CMangaLayer* layer = k >= 0 && static_cast<std::size_t>(k) < layerIndices.size()
                             ? document.GetLayer(layerIndices[static_cast<std::size_t>(k)])
                             : nullptr;
    if (!layer)
        return false;
    CMangaLayer* base = document.GetLayer(baseIndex);
    // The frame is drawn alone when it is itself the base, when the base index names no layer, or
    // when the onion skin or its base frame is off.
    if (base == layer || !base || !document.onionSkin || !document.onionSkin->baseFrame) {
        render(target, *layer);
        return true;
    }
    // The frame gets a store of its own so that the target can take the base first and the frame
    // can then be blended over it.
    TiledImage32 frame;
    render(frame, *layer);
    render(target, *base);
    TPaintOp32 op;
    op.mode = EPaintMode::kNormal;
    // A tile the frame could not be laid into leaves a hole over the base.
    const std::uint32_t missed = target.MissedTiles();
    (void)target.BlitRect(op, 0, 0, frame, 0, 0, frame.width, frame.height);
    // MissedTiles is compared with its earlier value, so only tiles lost in this blit are reported
    // as a short composite.
    if (target.MissedTiles() != missed && document.compositor)
        document.compositor->NoteShortComposite();
    return true;
}

} // namespace

// When k names no layer the target keeps its old contents, whereas the band form below empties it.
void RenderFrameLayer(TiledImage32& target, CMangaDocument& document, const std::vector<int>& layerIndices, int k,
                      int baseIndex)
{
    (void)RenderFrameWith(target, document, layerIndices, k, baseIndex, [&](TiledImage32& store, CMangaLayer& layer) {
        document.compositor->RenderLayerToTiled(store, layer);
    });
}

void RenderFrameLayerBand(TiledImage32& target, CMangaDocument& document, const std::vector<int>& layerIndices,
                          int k, int baseIndex, int band)
{
    if (!RenderFrameWith(target, document, layerIndices, k, baseIndex, [&](TiledImage32& store, CMangaLayer& layer) {
            document.compositor->RenderLayerBandToTiled(store, layer, band);
        })) {
        // An empty band, or a short render when it cannot take the size: a
        // target left at another size would pass for the band.
        target.Clear();
        // The conditions run in order: Resize is tried only when the size is wrong, and the
        // shortage is noted only when Resize fails.
        if ((target.width != document.width || target.height != kCompositeBandRows)
            && !target.Resize(document.width, kCompositeBandRows) && document.compositor)
            document.compositor->NoteShortComposite();
    }
}

} // namespace vorn
