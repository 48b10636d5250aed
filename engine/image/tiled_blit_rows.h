#pragma once
// The one row walk behind every blit between plain images and tiled stores.
// A store kind is reached through TBlitRowAccess, which picks the row buffer
// of the paint record's worker slot once and then reads and writes rows
// through the row interface: a tiled store copies its tile segments into that
// buffer and back, a plain image hands out its own row, so the walk itself
// never knows which kind it holds. Included only by the blit sources.
//
// Rows are addressed at pixel 0 (1-bit rows: byte 0) and the span of a row
// sits at its own x, so a row function takes (source row, source x,
// destination row, destination x, count) whatever the stores are. Two walks
// hand the row function tile rows themselves instead of buffered rows, with
// the same bytes: a 32-bit tiled source into a plain image, and tiled stores
// of 8 bits a pixel and more at the same column inside a tile (which spread
// large blits over the cores).
#include "engine/blend/paint_op.h"
#include "engine/blend/row_blend.h"
#include "engine/blend/row_fill.h"
#include "engine/image/image1.h"
#include "engine/image/image32.h"
#include "engine/image/image64.h"
#include "engine/image/image8.h"
#include "engine/image/tiled_image.h"
#include "engine/support/clip.h"
#include "engine/support/parallel.h"
#include "engine/support/rect.h"

#include <algorithm>
#include <type_traits>
#include <vector>

namespace vorn {

template <class TStore>
struct TBlitRowAccess;

// Tiled stores: slot -1 takes the shared buffer, 0..count-1 a worker buffer;
// any other slot, or a buffer that was never made (a freed store), leaves the
// access unusable and the blit refused.
template <class T>
struct TBlitRowAccess<TiledImage<T>> {
    using Store = TiledImage<T>;
    using Pixel = typename Store::Pixel;
    static constexpr bool kTiled = true;

    Pixel* buffer = nullptr;

    TBlitRowAccess(const Store& store, int slot)
    {
        if (slot == -1)
            buffer = store.rowBuffer;
        else if (slot >= 0 && slot < store.workerRowBufferCount && store.workerRowBuffers)
            buffer = store.workerRowBuffers[slot];
    }
    bool Usable() const { return buffer != nullptr; }
    static bool HasContent(const Store& store, int x, int y, int w) { return store.RowHasContent(x, y, w); }
    const Pixel* Read(const Store& store, int x, int y, int w) const { return store.ReadRow(buffer, x, y, w); }
    Pixel* ReadForWrite(Store& store, int x, int y, int w) const { return store.ReadRow(buffer, x, y, w); }
    static void Write(Store& store, const Pixel* row, int x, int y, int w) { (void)store.WriteRow(row, x, y, w); }
};

// Plain images: the row itself, changed in place; no slot, nothing to skip.
template <class TImage, class TPixel>
struct TPlainBlitRowAccess {
    using Store = TImage;
    using Pixel = TPixel;
    static constexpr bool kTiled = false;

    TPlainBlitRowAccess(const Store&, int) {}
    static bool Usable() { return true; }
    static bool HasContent(const Store& store, int x, int y, int w) { return store.RowHasContent(x, y, w); }
    static Pixel* ReadForWrite(Store& store, int x, int y, int w)
    {
        Pixel* row = store.RowBuffer(x, y, w);
        store.ReadRow(row, x, y, w);
        return row;
    }
    static void Write(Store& store, const Pixel* row, int x, int y, int w) { (void)store.WriteRow(row, x, y, w); }
};

template <>
struct TBlitRowAccess<CImage32> : TPlainBlitRowAccess<CImage32, TBpp32> {
    using TPlainBlitRowAccess::TPlainBlitRowAccess;
    static const TBpp32* Read(const CImage32& image, int, int y, int) { return image.ConstPixelPtr(0, y); }
};
template <>
struct TBlitRowAccess<CImage8> : TPlainBlitRowAccess<CImage8, TBpp8> {
    using TPlainBlitRowAccess::TPlainBlitRowAccess;
    static const TBpp8* Read(const CImage8& image, int, int y, int) { return image.ConstPixelPtr(0, y); }
};
template <>
struct TBlitRowAccess<CImage1> : TPlainBlitRowAccess<CImage1, TBpp1> {
    using TPlainBlitRowAccess::TPlainBlitRowAccess;
    static const TBpp1* Read(const CImage1& image, int, int y, int) { return image.ConstRowPtr(y); }
};

// The pixel kind of a store: the tile class of a tiled store, the image class
// of a plain one.
template <class TStore>
struct TBlitKind {
    using Type = TStore;
};
template <class T>
struct TBlitKind<TiledImage<T>> {
    using Type = T;
};

// The row blend of each pair of pixel kinds, by source and destination kind.
template <class TSrcKind, class TDstKind>
struct TBlitRowBlend;

#define VORN_BLIT_ROW_BLEND(SrcKind, DstKind, Op, Call)                                                          \
    template <>                                                                                                  \
    struct TBlitRowBlend<SrcKind, DstKind> {                                                                     \
        template <class TSrcPixel, class TDstPixel>                                                              \
        static void Run(const Op& op, const TSrcPixel* src, int sx, TDstPixel* dst, int dx, int count)           \
        {                                                                                                        \
            Call;                                                                                                \
        }                                                                                                        \
    };

VORN_BLIT_ROW_BLEND(CImage32, CImage32, TPaintOp32, BlendRow32To32(op, src, sx, dst, dx, count))
VORN_BLIT_ROW_BLEND(CImage8, CImage32, TPaintOp32, BlendRow8To32(op, src, sx, dst, dx, count))
VORN_BLIT_ROW_BLEND(CImage1, CImage32, TPaintOp32, BlendRow1To32(op, src, sx, dst, dx, count))
VORN_BLIT_ROW_BLEND(CImage64, CImage32, TPaintOp32, BlendRow64To32(op, src, sx, dst, dx, count))
VORN_BLIT_ROW_BLEND(CImage8, CImage8, TPaintOp8, BlendRow8To8(op, src, sx, dst, dx, count))
VORN_BLIT_ROW_BLEND(CImage32, CImage8, TPaintOp8, BlendRow32To8(op, src, sx, dst, dx, count))
VORN_BLIT_ROW_BLEND(CImage1, CImage8, TPaintOp8, BlendRow1To8(op.mode, src, sx, dst, dx, count))
VORN_BLIT_ROW_BLEND(CImage8, CImage1, TPaintOp8, BlendRow8To1(op, src, sx, dst, dx, count))
VORN_BLIT_ROW_BLEND(CImage32, CImage1, TPaintOp8, BlendRow32To1(op, src, sx, dst, dx, count))
VORN_BLIT_ROW_BLEND(CImage1, CImage1, TPaintOp8, BlendRow1To1(op.mode, src, sx, dst, dx, count))

#undef VORN_BLIT_ROW_BLEND

// What a blit does with the record's changedRect: the blits into plain
// images (and the 64-bit into 32-bit one) widen it by the ends of every row
// they combine, the rest leave it alone.
enum class EChangedRect { kKeep, kUniteRowEnds };

// True when blending a clear 32-bit source pixel (0) leaves any destination
// pixel as it was: every mode but plain copy (0), "and" (1) and inverse
// erase (31).
constexpr bool ClearSource32IsNoOp(EPaintMode mode)
{
    return mode != EPaintMode::kCopy && mode != EPaintMode::kAnd && mode != EPaintMode::kEraseInverse;
}

// The row walk of a 32-bit tiled source into a plain image, tile segment by
// tile segment: a present tile's row is blended straight from tile memory,
// an absent one as its fill colour (a buffer refilled only when the colour
// changes; an opaque colour under normal over at full opacity is stored
// outright), and an absent tile of a clear default fill not at all where the
// mode leaves the destination alone for clear pixels. Every pixel gets the
// same row function on the same values as through a row copy, so the bytes
// and the changed rectangle are those of the row walk in BlitRows.
// skipColumns, when given, marks destination columns (128 pixels wide from
// x 0) whose segments are left out; the caller keeps segments and columns
// aligned for those.
//
// The rows of a tiled source's tiles a walk asks into the cache ahead of
// the row it blends: the tiles of a row lie apart in memory, each read once,
// and a blend would otherwise wait on every load (two rows ahead measured
// best, a sixth off a 10-layer composite).
inline constexpr int kTileRowsAhead = 2;

// `count` pixels from `from` asked into the cache, one request per cache
// line; kLocality as __builtin_prefetch takes it (3: every level, 2: not the
// first).
template <int kLocality = 3>
inline void PrefetchPixels(const TBpp32* from, int count)
{
    const auto* p = reinterpret_cast<const char*>(from);
    for (int b = 0; b < count * static_cast<int>(sizeof(TBpp32)); b += 64)
        __builtin_prefetch(p + b, 0, kLocality);
}

// The `count` pixels kTileRowsAhead rows below `row` (row rowInTile of its
// tile), while those lie inside the tile, asked into the cache.
inline void PrefetchTileRowAhead(const TBpp32* row, int rowInTile, int count)
{
    if (rowInTile + kTileRowsAhead < kTileSize)
        PrefetchPixels(row + kTileRowsAhead * kTileSize, count);
}

// Row rowInTile of a tile, `count` pixels from pixel inTile, asked into the
// cache. A walk that reads tiles one after another asks for the next tile's
// rows while it blends the current one's: the processor's own prefetch
// follows a tile only once its reads are under way, so each tile's first
// rows were otherwise waited on (four tile starts to a chunk of 512 columns
// on every layer: about a tenth of a one-thread page composite).
template <int kLocality = 3>
inline void PrefetchTileRow(const CImage32& tile, int rowInTile, int inTile, int count)
{
    PrefetchPixels<kLocality>(TTiledTraits<CImage32>::TileRow(tile, rowInTile) + inTile, count);
}

// The segments of a tile row are sorted out once for its rows, so a row
// costs only what it blends: an absent tile left alone costs nothing per
// row, and a tile row with nothing to blend is passed over whole. The present
// tiles' rows are asked into the cache ahead of their blend.
template <EChangedRect kChanged, class TOp, class TDst, class TRowFn>
void BlitTiledRowsBySegment(TOp& op, TDst& dst, const TiledImage32& src, const TBlitRect& r, bool skipEmpty,
                            TBpp32* fillBuffer, TRowFn& rowFn, const std::uint8_t* skipColumns = nullptr)
{
    const bool skipClear = src.defaultFill == 0 && ClearSource32IsNoOp(op.mode);
    // Normal over at full opacity turns every pixel under an opaque colour
    // into that colour.
    const bool opaqueFillCopies = op.mode == EPaintMode::kNormal && op.opacity == 255;
    bool bufferFilled = false;
    TBpp32 bufferColour = 0;
    struct TSegment {
        int column;
        int at;
        int inTile;
        int count;
        const CImage32* tile;
        TBpp32 fill;
    };
    // The source tile columns to visit, and the segments of the current
    // tile row among them.
    std::vector<TSegment> visited;
    for (int c = r.srcX >> kTileShift; c <= (r.srcX + r.width - 1) >> kTileShift; ++c) {
        const int from = std::max(r.srcX, c << kTileShift);
        const int at = r.dstX + (from - r.srcX);
        if (!skipColumns || !skipColumns[at >> kTileShift])
            visited.push_back({c, at, from - (c << kTileShift),
                               std::min(r.srcX + r.width, (c + 1) << kTileShift) - from, nullptr, 0});
    }
    std::vector<TSegment> segments;
    segments.reserve(visited.size());
    int segmentsTileRow = -1;
    const auto uniteRow = [&](int d) {
        if constexpr (kChanged == EChangedRect::kUniteRowEnds) {
            op.changedRect.UnitePoint(r.dstX, d);
            op.changedRect.UnitePoint(r.dstX + r.width + 1, d);
        }
    };
    for (int i = 0; i < r.height && !visited.empty(); ++i) {
        const int s = r.srcY + i;
        const int d = r.dstY + i;
        const int tileRow = s >> kTileShift;
        const int rowInTile = s & (kTileSize - 1);
        if (tileRow != segmentsTileRow) {
            segmentsTileRow = tileRow;
            segments.clear();
            // Every row of the tile row that a row walk would visit.
            const int rows = std::min(r.height - i, kTileSize - rowInTile);
            if (skipEmpty && !src.RowHasContent(r.srcX, s, r.width)) {
                i += rows - 1;
                continue;
            }
            for (TSegment segment : visited) {
                segment.tile = src.FindTile(segment.column, tileRow);
                if (!segment.tile) {
                    segment.fill = src.TileFill(segment.column, tileRow);
                    if (segment.fill == src.defaultFill && skipClear)
                        continue;
                }
                segments.push_back(segment);
            }
            if (segments.empty()) {
                // The rows' ends are all the changed rectangle learns of them.
                uniteRow(d);
                uniteRow(d + rows - 1);
                i += rows - 1;
                continue;
            }
        }
        const auto blendSegmentRow = [&](const TSegment& segment, int inTileRow, auto* to) {
            if (segment.tile) {
                const TBpp32* row = TTiledTraits<CImage32>::TileRow(*segment.tile, inTileRow);
                PrefetchTileRowAhead(row + segment.inTile, inTileRow, segment.count);
                rowFn(row, segment.inTile, to, segment.at, segment.count);
                return;
            }
            if (opaqueFillCopies && (segment.fill >> 24) == 255) {
                FillMemory32(to + segment.at, sizeof(TBpp32) * segment.count, segment.fill);
                return;
            }
            if (!bufferFilled || segment.fill != bufferColour) {
                std::fill(fillBuffer, fillBuffer + kTileSize, segment.fill);
                bufferFilled = true;
                bufferColour = segment.fill;
            }
            rowFn(static_cast<const TBpp32*>(fillBuffer), segment.inTile, to, segment.at, segment.count);
        };
        if constexpr (!TBlitRowAccess<TDst>::kTiled) {
            // A plain destination holds every row of the tile row at once, so
            // the tile row is taken segment by segment: each source tile is
            // read as one run through its memory rather than a row of each
            // tile in turn, which a one-thread composite of full layers reads
            // a tenth faster.
            const int rows = std::min(r.height - i, kTileSize - rowInTile);
            typename TBlitRowAccess<TDst>::Pixel* to[kTileSize];
            for (int k = 0; k < rows; ++k)
                to[k] = TBlitRowAccess<TDst>::ReadForWrite(dst, r.dstX, d + k, r.width);
            for (std::size_t j = 0; j < segments.size(); ++j) {
                const TSegment* next = j + 1 < segments.size() && segments[j + 1].tile ? &segments[j + 1] : nullptr;
                for (int k = 0; k < rows; ++k) {
                    if (next)
                        PrefetchTileRow(*next->tile, rowInTile + k, next->inTile, next->count);
                    if (to[k])
                        blendSegmentRow(segments[j], rowInTile + k, to[k]);
                }
            }
            for (int k = 0; k < rows; ++k) {
                if (!to[k])
                    continue;
                TBlitRowAccess<TDst>::Write(dst, to[k], r.dstX, d + k, r.width);
                uniteRow(d + k);
            }
            i += rows - 1;
        } else {
            auto* to = TBlitRowAccess<TDst>::ReadForWrite(dst, r.dstX, d, r.width);
            if (!to)
                continue;
            for (const TSegment& segment : segments)
                blendSegmentRow(segment, rowInTile, to);
            TBlitRowAccess<TDst>::Write(dst, to, r.dstX, d, r.width);
            uniteRow(d);
        }
    }
}

// Tiled stores into tiled stores whose rectangles sit at the same column
// inside a tile (srcX and dstX equal modulo 128), for pixels of 8 bits and
// more: each tile segment of a row is blended straight from the source's
// tile (or its fill, read as ReadRow would) into the destination's tile,
// without the two copies through a row buffer. A segment over an absent
// destination tile is blended in a segment of that position's fill and
// stored, creating the tile, only when it came out different, as WriteRow
// does; so the pixels and the tiles made are those of the row walk. Needs
// no row buffer, so large blits on the calling thread (slot -1, no changed
// rectangle to unite) share their destination tile rows out over the
// cores, each task writing only its own tile rows.
template <class TDst, class TSrc>
constexpr bool kTiledSegmentsAlign = false;
template <class TDstTile, class TSrcTile>
constexpr bool kTiledSegmentsAlign<TiledImage<TDstTile>, TiledImage<TSrcTile>> =
    TTiledTraits<TDstTile>::kSegmentElements == kTileSize && TTiledTraits<TSrcTile>::kSegmentElements == kTileSize;

// Pixels from which an aligned tiled blit on the calling thread takes the
// cores, and the most tasks.
inline constexpr std::int64_t kParallelTiledBlitPixels = 256 * 1024;

template <class TDstTile, class TSrcTile, class TRowFn>
void BlitTiledRowsAligned(TiledImage<TDstTile>& dst, const TiledImage<TSrcTile>& src, const TBlitRect& r,
                          bool skipEmpty, int firstRow, int endRow, TRowFn& rowFn)
{
    using SrcTraits = TTiledTraits<TSrcTile>;
    using DstTraits = TTiledTraits<TDstTile>;
    using SrcPixel = typename SrcTraits::Pixel;
    using DstPixel = typename DstTraits::Pixel;
    SrcPixel srcFill[kTileSize];
    bool srcFillSet = false;
    SrcPixel srcFillValue{};
    DstPixel segment[kTileSize];
    for (int i = firstRow; i < endRow; ++i) {
        const int s = r.srcY + i;
        const int d = r.dstY + i;
        if (skipEmpty && !src.RowHasContent(r.srcX, s, r.width))
            continue;
        const int srcTileRow = s >> kTileShift;
        const int dstTileRow = d >> kTileShift;
        for (int x = 0; x < r.width;) {
            const int sx = r.srcX + x;
            const int dx = r.dstX + x;
            const int inTile = sx & (kTileSize - 1);
            const int count = std::min(r.width - x, kTileSize - inTile);
            const int srcColumn = sx >> kTileShift;
            const SrcPixel* from = nullptr;
            if (const TSrcTile* tile = src.FindTile(srcColumn, srcTileRow)) {
                from = SrcTraits::TileRow(*tile, s & (kTileSize - 1));
            } else {
                const SrcPixel fill = SrcTraits::ReadFill(src.TileFill(srcColumn, srcTileRow));
                if (!srcFillSet || fill != srcFillValue) {
                    std::fill(srcFill, srcFill + kTileSize, fill);
                    srcFillSet = true;
                    srcFillValue = fill;
                }
                from = srcFill;
            }
            const int dstColumn = dx >> kTileShift;
            const int position = dstTileRow * dst.tilesAcross + dstColumn;
            if (TDstTile* tile = dst.tiles[position]) {
                rowFn(from, inTile, DstTraits::TileRow(*tile, d & (kTileSize - 1)), inTile, count);
            } else {
                const DstPixel fill = dst.fills[position];
                DstTraits::FillSegment(segment, fill);
                rowFn(from, inTile, segment, inTile, count);
                if (!DstTraits::SegmentEquals(segment, fill)) {
                    if (TDstTile* made = dst.GetTile(dstColumn, dstTileRow))
                        std::copy(segment, segment + kTileSize, DstTraits::TileRow(*made, d & (kTileSize - 1)));
                }
            }
            x += count;
        }
    }
}

template <class TDstTile, class TSrcTile, class TRowFn>
struct TAlignedBlitBand {
    TiledImage<TDstTile>* dst = nullptr;
    const TiledImage<TSrcTile>* src = nullptr;
    const TBlitRect* rect = nullptr;
    bool skipEmpty = false;
    int firstRow = 0;
    int endRow = 0;
    TRowFn* rowFn = nullptr;

    static void Run(void* param)
    {
        auto* band = static_cast<TAlignedBlitBand*>(static_cast<TParallelFuncParam*>(param)->item);
        BlitTiledRowsAligned(*band->dst, *band->src, *band->rect, band->skipEmpty, band->firstRow, band->endRow,
                             *band->rowFn);
    }
};

// The aligned walk over the whole rectangle; `shared` lets a large one run
// as bands of whole destination tile rows on the pool.
template <class TDstTile, class TSrcTile, class TRowFn>
void BlitTiledAligned(TiledImage<TDstTile>& dst, const TiledImage<TSrcTile>& src, const TBlitRect& r,
                      bool skipEmpty, bool shared, TRowFn& rowFn)
{
    const int firstTileRow = r.dstY >> kTileShift;
    const int tileRows = ((r.dstY + r.height - 1) >> kTileShift) - firstTileRow + 1;
    const int bands = std::min(ParallelThreadCount(), tileRows);
    if (!shared || bands < 2 || std::int64_t{r.width} * r.height < kParallelTiledBlitPixels) {
        BlitTiledRowsAligned(dst, src, r, skipEmpty, 0, r.height, rowFn);
        return;
    }
    using Band = TAlignedBlitBand<TDstTile, TSrcTile, TRowFn>;
    std::vector<Band> work(static_cast<std::size_t>(bands));
    std::vector<void*> items;
    for (int b = 0; b < bands; ++b) {
        // Band b takes tile rows [b n / bands, (b + 1) n / bands) of the n.
        const auto rowOf = [&](int k) {
            const int tileRow = firstTileRow + k * tileRows / bands;
            return std::clamp((tileRow << kTileShift) - r.dstY, 0, r.height);
        };
        Band& band = work[static_cast<std::size_t>(b)];
        band = {&dst, &src, &r, skipEmpty, b == 0 ? 0 : rowOf(b), b == bands - 1 ? r.height : rowOf(b + 1), &rowFn};
        items.push_back(&band);
    }
    ParallelFor(&Band::Run, items, nullptr);
}

// The rows of a clipped blit one by one through the stores' row interface:
// each row read into the slot's row buffers, combined and written back. The
// way of every pair of stores the walks above do not take, and their twin.
template <EChangedRect kChanged, class TOp, class TDst, class TSrc, class TRowFn>
void BlitRowsBuffered(TOp& op, TDst& dst, const TSrc& src, const TBlitRect& r, bool skipEmpty,
                      const TBlitRowAccess<TSrc>& in, const TBlitRowAccess<TDst>& out, TRowFn& rowFn)
{
    for (int i = 0; i < r.height; ++i) {
        const int s = r.srcY + i;
        const int d = r.dstY + i;
        if (skipEmpty && !TBlitRowAccess<TSrc>::HasContent(src, r.srcX, s, r.width))
            continue;
        const auto* from = in.Read(src, r.srcX, s, r.width);
        auto* to = out.ReadForWrite(dst, r.dstX, d, r.width);
        if (!from || !to)
            continue;
        rowFn(from, r.srcX, to, r.dstX, r.width);
        TBlitRowAccess<TDst>::Write(dst, to, r.dstX, d, r.width);
        if constexpr (kChanged == EChangedRect::kUniteRowEnds) {
            op.changedRect.UnitePoint(r.dstX, d);
            op.changedRect.UnitePoint(r.dstX + r.width + 1, d);
        }
    }
}

// Clips the blit of the source rectangle (sx, sy, w, h) to (dx, dy) against
// both stores and combines row by row with rowFn(source row, sx, destination
// row, dx, count). A source row that reads as the default fill everywhere is
// skipped when the mode allows it. False when nothing is left after clipping
// or when source and destination are one store (a row buffer cannot be read
// from and written to at once), and when a tiled store has no row buffer for
// the slot: nothing is touched then, and a caller that needs the pixels must
// not take the blit as done. True otherwise.
// kSegmentWalk: a 32-bit tiled source into a 32-bit plain image through
// BlendRow32To32, walked by BlitTiledRowsBySegment. Tiled stores at the
// same column inside a tile take BlitTiledAligned; any other pair
// BlitRowsBuffered.
template <EChangedRect kChanged, bool kSegmentWalk = false, class TOp, class TDst, class TSrc, class TRowFn>
bool BlitRows(TOp& op, TDst& dst, int dx, int dy, const TSrc& src, int sx, int sy, int w, int h, TRowFn&& rowFn)
{
    if constexpr (std::is_same_v<TDst, TSrc>) {
        if (&dst == &src)
            return false;
    }
    TBlitRect r{sx, sy, w, h, dx, dy};
    if (!ClipBlit(TSize{src.width, src.height}, TSize{dst.width, dst.height}, r))
        return false;
    const TBlitRowAccess<TSrc> in(src, op.workerSlot);
    const TBlitRowAccess<TDst> out(dst, op.workerSlot);
    if (!in.Usable() || !out.Usable())
        return false;
    const bool skipEmpty = TBlitRowAccess<TSrc>::kTiled && SkipsEmptySource(op.mode);
    if constexpr (kTiledSegmentsAlign<TDst, TSrc> && kChanged == EChangedRect::kKeep) {
        if (((r.srcX ^ r.dstX) & (kTileSize - 1)) == 0) {
            BlitTiledAligned(dst, src, r, skipEmpty, op.workerSlot == -1, rowFn);
            return true;
        }
    }
    if constexpr (kSegmentWalk) {
        BlitTiledRowsBySegment<kChanged>(op, dst, src, r, skipEmpty, in.buffer, rowFn);
        return true;
    }
    BlitRowsBuffered<kChanged>(op, dst, src, r, skipEmpty, in, out, rowFn);
    return true;
}

// BlitRows with the row blend of the two stores' pixel kinds.
template <EChangedRect kChanged, class TOp, class TDst, class TSrc>
bool BlitStores(TOp& op, TDst& dst, int dx, int dy, const TSrc& src, int sx, int sy, int w, int h)
{
    using Blend = TBlitRowBlend<typename TBlitKind<TSrc>::Type, typename TBlitKind<TDst>::Type>;
    constexpr bool kSegmentWalk = std::is_same_v<TSrc, TiledImage32> && std::is_same_v<TDst, CImage32>;
    return BlitRows<kChanged, kSegmentWalk>(op, dst, dx, dy, src, sx, sy, w, h,
                              [&op](const auto* from, int fromX, auto* to, int toX, int count) {
                                  Blend::Run(op, from, fromX, to, toX, count);
                              });
}

} // namespace vorn
