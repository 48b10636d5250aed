#include "engine/image/tiled_turn.h"

#include "engine/image/new_tile.h"
#include "engine/support/memory.h"
#include "engine/support/parallel_indices.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace vorn {

namespace {

using ETurn = EStoreTurn;

bool IsQuarter(ETurn turn)
{
    return turn == ETurn::kRight || turn == ETurn::kLeft;
}

// Where destination pixel (x, y) takes its value from in the W x H source.
struct TSourceOf {
    ETurn turn;
    int W;
    int H;

    void operator()(int x, int y, int& sx, int& sy) const
    {
        switch (turn) {
        case ETurn::kRight: sx = y; sy = H - 1 - x; break;
        case ETurn::kLeft: sx = W - 1 - y; sy = x; break;
        case ETurn::kHalf: sx = W - 1 - x; sy = H - 1 - y; break;
        case ETurn::kMirrorX: sx = W - 1 - x; sy = y; break;
        case ETurn::kMirrorY: sx = x; sy = H - 1 - y; break;
        }
    }
};

// Whether any source position that destination rectangle (x0, y0, w, h)
// takes its values from has a tile or a fill other than 0.
template <class TTile>
bool ReadsAny(const TiledImage<TTile>& copy, const TSourceOf& sourceOf, int x0, int y0, int w, int h)
{
    int ax = 0;
    int ay = 0;
    int bx = 0;
    int by = 0;
    sourceOf(x0, y0, ax, ay);
    sourceOf(x0 + w - 1, y0 + h - 1, bx, by);
    for (int row = std::min(ay, by) >> kTileShift; row <= std::max(ay, by) >> kTileShift; ++row)
        for (int col = std::min(ax, bx) >> kTileShift; col <= std::max(ax, bx) >> kTileShift; ++col) {
            const int position = row * copy.tilesAcross + col;
            if (copy.tiles[position] || TTiledTraits<TTile>::ReadFill(copy.fills[position]) != 0)
                return true;
        }
    return false;
}

// The source step for one step right in the destination: quarter turns walk
// a source column, the others a source row.
void SourceStep(ETurn turn, int& dx, int& dy)
{
    dx = turn == ETurn::kHalf || turn == ETurn::kMirrorX ? -1 : turn == ETurn::kMirrorY ? 1 : 0;
    dy = turn == ETurn::kRight ? -1 : turn == ETurn::kLeft ? 1 : 0;
}

// The values of destination pixels x0 .. x0 + w - 1 of row y into out, one
// run per source tile crossed; whether any differs from `empty`, which
// positions that are not read give.
template <class TTile>
bool ReadRun(const TiledImage<TTile>& copy, const TSourceOf& sourceOf, int x0, int y, int w,
             typename TTiledTraits<TTile>::Pixel empty, typename TTiledTraits<TTile>::Pixel* out)
{
    using Traits = TTiledTraits<TTile>;
    using Pixel = typename Traits::Pixel;
    constexpr int kLast = kTileSize - 1;
    int dx = 0;
    int dy = 0;
    SourceStep(sourceOf.turn, dx, dy);
    const int stride = dy * kTileSize + dx;
    Pixel differs{};
    for (int x = 0; x < w;) {
        int sx = 0;
        int sy = 0;
        sourceOf(x0 + x, y, sx, sy);
        const int lx = sx & kLast;
        const int ly = sy & kLast;
        int n = w - x;
        n = std::min(n, dx < 0 ? lx + 1 : dx > 0 ? kTileSize - lx : n);
        n = std::min(n, dy < 0 ? ly + 1 : dy > 0 ? kTileSize - ly : n);
        const int position = (sy >> kTileShift) * copy.tilesAcross + (sx >> kTileShift);
        const TTile* tile = copy.tiles[position];
        const Pixel fill = Traits::ReadFill(copy.fills[position]);
        Pixel* to = out + x;
        if (!tile) {
            const Pixel v = fill != Pixel{} ? fill : empty;
            std::fill(to, to + n, v);
            differs |= static_cast<Pixel>(Traits::ReadFill(v) ^ empty);
        } else if constexpr (Traits::kSegmentElements == kTileSize) {
            const Pixel* from = Traits::TileRow(*tile, ly) + lx;
            // A reversed run is read forward and turned round where it
            // lands: memory read backwards stalls on every load.
            if (stride == 1 || stride == -1) {
                std::copy(stride == 1 ? from : from - (n - 1), (stride == 1 ? from : from - (n - 1)) + n, to);
                if (stride == -1)
                    std::reverse(to, to + n);
            } else {
                for (int k = 0; k < n; ++k)
                    to[k] = from[static_cast<std::ptrdiff_t>(k) * stride];
            }
            for (int k = 0; k < n; ++k)
                differs |= static_cast<Pixel>(to[k] ^ empty);
        } else {
            for (int k = 0; k < n; ++k) {
                const Pixel v = Traits::GetTilePixel(*tile, lx + k * dx, ly + k * dy);
                to[k] = v;
                differs |= static_cast<Pixel>(v ^ empty);
            }
        }
        x += n;
    }
    return differs != Pixel{};
}

// Fills img, emptied to its default fill, from copy (the image before the
// turn, W x H), one destination tile at a time over every core. Source
// positions without a tile and with fill 0 are not read: what they turn to
// keeps the default fill. A destination tile is made only when some value
// read for it differs from the default fill, and holds the default fill
// where nothing lands (past the image's edge).
template <class TTile>
void Refill(TiledImage<TTile>& img, const TiledImage<TTile>& copy, ETurn turn, TProgressCallback progress)
{
    using Traits = TTiledTraits<TTile>;
    using Pixel = typename Traits::Pixel;
    const TSourceOf sourceOf{turn, copy.width, copy.height};
    const Pixel empty = Traits::ReadFill(img.defaultFill);
    const int across = img.tilesAcross;
    std::vector<std::vector<Pixel>> scratch(static_cast<std::size_t>(ParallelThreadCount()));
    ParallelForIndices(
        img.tilesDown, ParallelThreadCount(),
        [&](int worker, int row) {
            for (int col = 0; col < across; ++col) {
                const int x0 = col * kTileSize;
                const int y0 = row * kTileSize;
                const int w = std::min(kTileSize, img.width - x0);
                const int h = std::min(kTileSize, img.height - y0);
                if (!ReadsAny(copy, sourceOf, x0, y0, w, h))
                    continue;
                bool differs = false;
                if constexpr (Traits::kSegmentElements == kTileSize) {
                    // Read straight into a new tile, kept only when it
                    // differs from the fill it would otherwise read as.
                    std::unique_ptr<TTile> tile = NewTile<TTile>();
                    if (!tile) {
                        img.NoteMissedTile();
                        continue;
                    }
                    for (int y = 0; y < kTileSize; ++y) {
                        Pixel* to = Traits::TileRow(*tile, y);
                        const int read = y < h ? w : 0;
                        if (read > 0)
                            differs |= ReadRun(copy, sourceOf, x0, y0 + y, w, empty, to);
                        std::fill(to + read, to + kTileSize, img.defaultFill);
                    }
                    if (differs)
                        (void)img.AdoptTile(col, row, std::move(tile));
                } else {
                    std::vector<Pixel>& values = scratch[static_cast<std::size_t>(worker)];
                    values.resize(static_cast<std::size_t>(kTileSize) * kTileSize);
                    for (int y = 0; y < h; ++y)
                        differs |= ReadRun(copy, sourceOf, x0, y0 + y, w, empty,
                                           values.data() + static_cast<std::ptrdiff_t>(y) * kTileSize);
                    TTile* to = differs ? img.GetTileUnchecked(col, row) : nullptr;
                    if (!to)
                        continue;
                    for (int y = 0; y < h; ++y)
                        for (int x = 0; x < w; ++x)
                            Traits::SetTilePixel(*to, x, y, values[static_cast<std::size_t>(y) * kTileSize + x]);
                }
            }
        },
        progress);
}

// The source's tiles move into copy (no pixel is copied); img is then
// emptied, re-sized for a quarter turn, and refilled from copy. A failed
// re-size gives the tiles back.
template <class TTile>
bool TurnTiled(TiledImage<TTile>& img, TiledImage<TTile>& copy, ETurn turn, TProgressCallback progress)
{
    if (&img == &copy)
        return false;
    copy.defaultFill = img.defaultFill;
    if (!TakeTiles(copy, img))
        return false;
    if (IsQuarter(turn)) {
        if (!img.Resize(img.height, img.width)) {
            (void)TakeTiles(img, copy);
            return false;
        }
    } else {
        img.Clear();
    }
    const std::uint32_t missed = img.MissedTiles();
    const bool refilled = FalseWhenOutOfMemory([&] {
        Refill(img, copy, turn, progress);
        return true;
    });
    if (refilled && img.MissedTiles() == missed)
        return true;
    // A tile of the result could not be made: the store takes its own tiles
    // back rather than keep a turn with holes.
    (void)TakeTiles(img, copy);
    return false;
}

template <class TTile>
bool TurnTiledAside(const TiledImage<TTile>& from, TiledImage<TTile>& to, ETurn turn)
{
    if (&from == &to)
        return false;
    to.defaultFill = from.defaultFill;
    const bool quarter = IsQuarter(turn);
    if (!to.Resize(quarter ? from.height : from.width, quarter ? from.width : from.height))
        return false;
    to.Clear();
    const std::uint32_t missed = to.MissedTiles();
    const bool refilled = FalseWhenOutOfMemory([&] {
        Refill(to, from, turn, nullptr);
        return true;
    });
    return refilled && to.MissedTiles() == missed;
}

template <class TTile>
bool TurnTiledOwnCopy(TiledImage<TTile>& img, ETurn turn, TProgressCallback progress)
{
    TiledImage<TTile> copy;
    return TurnTiled(img, copy, turn, progress);
}

// A quarter turn through a copy; sourceOf(j, i, W, H) names the pixel of
// the W x H copy that destination pixel (j, i) takes.
template <class TSource>
bool TurnImage32(CImage32& img, TSource sourceOf, TProgressCallback progress)
{
    CImage32 copy;
    if (!copy.Assign(img))
        return false;
    const int W = copy.width;
    const int H = copy.height;
    if (!img.Resize(H, W))
        return false;
    for (int i = 0; i < img.height; ++i) {
        TBpp32* row = img.PixelPtrFast(0, i);
        for (int j = 0; j < img.width; ++j) {
            const std::pair<int, int> s = sourceOf(j, i, W, H);
            row[j] = copy.GetPixelFast(s.first, s.second);
        }
        ReportProgress(progress, i, img.height);
    }
    return true;
}

} // namespace

bool RotateTiled1Right(TiledImage1& img, TiledImage1& scratch, TProgressCallback progress)
{
    return TurnTiled(img, scratch, ETurn::kRight, progress);
}
bool RotateTiled1Left(TiledImage1& img, TiledImage1& scratch, TProgressCallback progress)
{
    return TurnTiled(img, scratch, ETurn::kLeft, progress);
}
bool RotateTiled1By180(TiledImage1& img, TiledImage1& scratch, TProgressCallback progress)
{
    return TurnTiled(img, scratch, ETurn::kHalf, progress);
}
bool RotateTiled32Right(TiledImage32& img, TiledImage32& scratch, TProgressCallback progress)
{
    return TurnTiled(img, scratch, ETurn::kRight, progress);
}
bool RotateTiled32Left(TiledImage32& img, TiledImage32& scratch, TProgressCallback progress)
{
    return TurnTiled(img, scratch, ETurn::kLeft, progress);
}
bool RotateTiled32By180(TiledImage32& img, TiledImage32& scratch, TProgressCallback progress)
{
    return TurnTiled(img, scratch, ETurn::kHalf, progress);
}
bool RotateTiled8RightWithScratch(TiledImage8& img, TiledImage8& scratch, TProgressCallback progress)
{
    return TurnTiled(img, scratch, ETurn::kRight, progress);
}
bool RotateTiled8LeftWithScratch(TiledImage8& img, TiledImage8& scratch, TProgressCallback progress)
{
    return TurnTiled(img, scratch, ETurn::kLeft, progress);
}
bool RotateTiled8By180WithScratch(TiledImage8& img, TiledImage8& scratch, TProgressCallback progress)
{
    return TurnTiled(img, scratch, ETurn::kHalf, progress);
}
bool RotateTiled8Right(TiledImage8& img, TProgressCallback progress)
{
    TiledImage8 scratch;
    return RotateTiled8RightWithScratch(img, scratch, progress);
}
bool RotateTiled8Left(TiledImage8& img, TProgressCallback progress)
{
    TiledImage8 scratch;
    return RotateTiled8LeftWithScratch(img, scratch, progress);
}
bool RotateTiled8By180(TiledImage8& img, TProgressCallback progress)
{
    TiledImage8 scratch;
    return RotateTiled8By180WithScratch(img, scratch, progress);
}

bool TurnTiledInto(const TiledImage1& from, TiledImage1& to, EStoreTurn turn)
{
    return TurnTiledAside(from, to, turn);
}
bool TurnTiledInto(const TiledImage8& from, TiledImage8& to, EStoreTurn turn)
{
    return TurnTiledAside(from, to, turn);
}
bool TurnTiledInto(const TiledImage32& from, TiledImage32& to, EStoreTurn turn)
{
    return TurnTiledAside(from, to, turn);
}

bool MirrorTiled1Horizontal(TiledImage1& img, TProgressCallback progress)
{
    return TurnTiledOwnCopy(img, ETurn::kMirrorX, progress);
}
bool MirrorTiled1Vertical(TiledImage1& img, TProgressCallback progress)
{
    return TurnTiledOwnCopy(img, ETurn::kMirrorY, progress);
}
bool MirrorTiled8Horizontal(TiledImage8& img, TProgressCallback progress)
{
    return TurnTiledOwnCopy(img, ETurn::kMirrorX, progress);
}
bool MirrorTiled8Vertical(TiledImage8& img, TProgressCallback progress)
{
    return TurnTiledOwnCopy(img, ETurn::kMirrorY, progress);
}
bool MirrorTiled32Horizontal(TiledImage32& img, TProgressCallback progress)
{
    return TurnTiledOwnCopy(img, ETurn::kMirrorX, progress);
}
bool MirrorTiled32Vertical(TiledImage32& img, TProgressCallback progress)
{
    return TurnTiledOwnCopy(img, ETurn::kMirrorY, progress);
}

// --- Plain images ---------------------------------------------------------------

bool RotateImage32Right(CImage32& img, TProgressCallback progress)
{
    // Destination (j, i) of an H x W result comes from (i, H - 1 - j).
    return TurnImage32(img, [](int j, int i, int, int H) { return std::make_pair(i, H - 1 - j); },
                       progress);
}

bool RotateImage32Left(CImage32& img, TProgressCallback progress)
{
    return TurnImage32(img, [](int j, int i, int W, int) { return std::make_pair(W - 1 - i, j); },
                       progress);
}

void RotateImage32By180(CImage32& img, TProgressCallback progress)
{
    // Row y swaps with row H - 1 - y, both reversed; the middle row of an
    // odd height is reversed alone.
    const int W = img.width;
    const int H = img.height;
    for (int y = 0; y < (H + 1) / 2; ++y) {
        TBpp32* top = img.PixelPtrFast(0, y);
        TBpp32* bottom = img.PixelPtrFast(0, H - 1 - y);
        if (top == bottom) {
            std::reverse(top, top + W);
        } else {
            std::swap_ranges(top, top + W, bottom);
            std::reverse(top, top + W);
            std::reverse(bottom, bottom + W);
        }
        ReportProgress(progress, y, (H + 1) / 2);
    }
}

void MirrorImage32Horizontal(CImage32& img, TProgressCallback progress)
{
    for (int y = 0; y < img.height; ++y) {
        TBpp32* row = img.PixelPtrFast(0, y);
        std::reverse(row, row + img.width);
        ReportProgress(progress, y, img.height);
    }
}

void MirrorImage32Vertical(CImage32& img, TProgressCallback progress)
{
    for (int y = 0; y < img.height / 2; ++y) {
        TBpp32* top = img.PixelPtrFast(0, y);
        std::swap_ranges(top, top + img.width, img.PixelPtrFast(0, img.height - 1 - y));
        ReportProgress(progress, y, img.height / 2);
    }
}

bool TurnImage32InPlace(CImage32& img, EStoreTurn turn)
{
    switch (turn) {
    case EStoreTurn::kRight:
        return RotateImage32Right(img, nullptr);
    case EStoreTurn::kLeft:
        return RotateImage32Left(img, nullptr);
    case EStoreTurn::kHalf:
        RotateImage32By180(img, nullptr);
        return true;
    case EStoreTurn::kMirrorX:
        MirrorImage32Horizontal(img, nullptr);
        return true;
    default:
        MirrorImage32Vertical(img, nullptr);
        return true;
    }
}

} // namespace vorn
