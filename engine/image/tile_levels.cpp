#include "engine/image/tile_levels.h"

#include "engine/blend/average2x2.h"
#include "engine/image/halve_row32.h"
#include "engine/image/new_tile.h"
#include "engine/image/tile_memory.h"
#include "engine/support/clip.h"
#include "engine/support/parallel_indices.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>

namespace vorn {

namespace {

constexpr int kQuadrant = kTileSize / 2;

enum class ERounding { Up, Down };

int Side(int side0, int level, ERounding rounding)
{
    double factor = 0.5;
    for (int n = 1; n < level; ++n)
        factor *= 0.5;
    int v = static_cast<int>(std::trunc(side0 * factor));
    if (v & 1)
        v += rounding == ERounding::Up ? 1 : -1;
    return std::max(v, 1);
}

// What each flavour makes of a source tile: the value of a quadrant from an
// absent tile's fill or a uniform tile's value, and the block reduction of
// a whole tile into a quadrant.
template <class TSrc, class TDst>
struct TReduction;

template <>
struct TReduction<CImage8, CImage8> {
    static TBpp8 OfFill(TBpp8 f) { return f; }
    static TBpp8 OfUniform(TBpp8 v) { return v; }
    static void Halve(const CImage8& tile, TBpp8* quadrant) { HalveTile8(tile.Data(), quadrant, 0); }
};

template <>
struct TReduction<CImage32, CImage32> {
    static TBpp32 OfFill(TBpp32 f) { return f; }
    static TBpp32 OfUniform(TBpp32 v) { return v; }
    static void Halve(const CImage32& tile, TBpp32* quadrant) { HalveTile32(tile.Data(), quadrant, 0); }
};

template <>
struct TReduction<CImage1, CImage8> {
    static TBpp8 OfFill(TBpp1 f) { return (f & 1) ? 255 : 0; }
    static TBpp8 OfUniform(TBpp1 bit) { return bit ? 255 : 0; }
    static void Halve(const CImage1& tile, TBpp8* quadrant) { HalveTile1To8(tile.Data(), quadrant, 0); }
};

// Whether a 2 x 2 block of v reduces to v itself, so that a level may read
// a fill of v where it would have reduced a tile holding v.
bool BlockKeeps(TBpp8 v)
{
    const TBpp8 block[4] = {v, v, v, v};
    return Average2x2_8(block, 2) == v;
}

bool BlockKeeps(TBpp32 v)
{
    const TBpp32 block[4] = {v, v, v, v};
    return Average2x2Weighted32(block, 2) == v;
}

// How far into a level, in its own pixels, anything shown reads: its own
// pixels, and those beyond its edge that a smaller level reduces into one
// of its own (a level may be more than half as wide as the level above).
// Pixels past the reach never show on any level, so what a destination
// tile holds there does not matter. The default reaches everywhere.
struct TReach {
    std::int64_t x = INT64_MAX;
    std::int64_t y = INT64_MAX;
};

// The reach of level n (1..7) from the sides of levels n..7; sides(m) gives
// level m's, or false when it has none (the reach is then everywhere).
template <class TSides>
TReach ReachOf(int n, TSides&& sides)
{
    TReach reach{0, 0};
    for (int m = kReducedLevelCount; m >= n; --m) {
        TSize side;
        if (!sides(m, side))
            return TReach{};
        reach.x = std::max<std::int64_t>(side.width, 2 * reach.x);
        reach.y = std::max<std::int64_t>(side.height, 2 * reach.y);
    }
    return reach;
}

template <class TBase, class TLevel>
TReach LevelReach(const TTilePyramid<TBase, TLevel>& p, int n)
{
    return ReachOf(n, [&p](int m, TSize& out) {
        const TiledImage<TLevel>* level = p.levels[m - 1];
        if (!level)
            return false;
        out = TSize{level->width, level->height};
        return true;
    });
}

template <class TPixel>
void FillQuadrant(TPixel* quadrant, TPixel value)
{
    for (int y = 0; y < kQuadrant; ++y)
        std::fill(quadrant + y * kTileSize, quadrant + y * kTileSize + kQuadrant, value);
}

// What one source tile gives its destination quadrant: a tile to reduce
// block by block, or one value. Positions outside the source grid read as
// the default fill, 0; with ignoreAbsentFills absent tiles read as 0 too.
template <class TSrc, class TDst>
struct TQuadSource {
    const TSrc* tile = nullptr;
    typename TiledImage<TDst>::Pixel value{};

    // A tile at hand, not yet in the store.
    explicit TQuadSource(const TSrc& t)
    {
        typename TTiledTraits<TSrc>::Pixel uniform{};
        if (TTiledTraits<TSrc>::IsUniformGet(t, uniform))
            value = TReduction<TSrc, TDst>::OfUniform(uniform);
        else
            tile = &t;
    }

    TQuadSource(const TiledImage<TSrc>& src, int sc, int sr, bool ignoreAbsentFills)
    {
        using R = TReduction<TSrc, TDst>;
        using SrcTraits = TTiledTraits<TSrc>;
        if (!src.IsInGrid(sc, sr))
            return;
        if (const TSrc* t = src.FindTile(sc, sr)) {
            typename SrcTraits::Pixel uniform{};
            if (SrcTraits::IsUniformGet(*t, uniform))
                value = R::OfUniform(uniform);
            else
                tile = t;
        } else if (!ignoreAbsentFills) {
            value = R::OfFill(src.TileFill(sc, sr));
        }
    }
};

// Writes quadrant k (0 top left, 1 top right, 2 bottom left, 3 bottom
// right) of a destination tile from its source.
template <class TSrc, class TDst>
void WriteQuadrantInto(TDst& tile, int k, const TQuadSource<TSrc, TDst>& q)
{
    auto* quadrant = tile.Data() + (k >> 1) * kQuadrant * kTileSize + (k & 1) * kQuadrant;
    if (q.tile)
        TReduction<TSrc, TDst>::Halve(*q.tile, quadrant);
    else
        FillQuadrant(quadrant, q.value);
}

// Writes the quadrant of destination tile (sc / 2, sr / 2) that source tile
// (sc, sr) feeds. A value that the absent destination position already reads
// as creates no tile.
template <class TSrc, class TDst>
void WriteQuadrant(TiledImage<TDst>& dst, int sc, int sr, const TQuadSource<TSrc, TDst>& q)
{
    const int c = sc >> 1;
    const int r = sr >> 1;
    if (!dst.IsInGrid(c, r))
        return;
    if (!q.tile && !dst.FindTile(c, r) && TTiledTraits<TDst>::ReadFill(dst.TileFill(c, r)) == q.value)
        return;
    if (TDst* tile = dst.GetTileUnchecked(c, r))
        WriteQuadrantInto(*tile, (sc & 1) | ((sr & 1) << 1), q);
}

// The four sources of destination tile (c, r), in quadrant order.
template <class TSrc, class TDst>
struct TQuadSources {
    using Quad = TQuadSource<TSrc, TDst>;
    Quad quads[4];

    TQuadSources(const TiledImage<TSrc>& src, int c, int r, bool ignoreAbsentFills)
        : quads{Quad(src, 2 * c, 2 * r, ignoreAbsentFills), Quad(src, 2 * c + 1, 2 * r, ignoreAbsentFills),
                Quad(src, 2 * c, 2 * r + 1, ignoreAbsentFills), Quad(src, 2 * c + 1, 2 * r + 1, ignoreAbsentFills)}
    {
    }
    // Whether destination tile (c, r) may be one fill value: its quadrants
    // within the reach hold one value, and those past it hold the same, or
    // the value survives the block reduction, which a level below would
    // have applied to the tile's pixels where it now reads the fill.
    bool OneValue(int c, int r, const TReach& reach) const
    {
        bool one = true;
        bool past = false;
        for (int k = 0; k < 4; ++k) {
            const Quad& q = quads[k];
            const bool same = !q.tile && q.value == quads[0].value;
            const std::int64_t x = std::int64_t{kTileSize} * c + kQuadrant * (k & 1);
            const std::int64_t y = std::int64_t{kTileSize} * r + kQuadrant * (k >> 1);
            if (k != 0 && (x >= reach.x || y >= reach.y))
                past = past || !same;
            else
                one = one && same;
        }
        return one && (!past || BlockKeeps(quads[0].value));
    }
};

// Recomputes destination tile (c, r) from its four source tiles; quadrants
// of one value (OneValue) become that fill value without a tile. A tile the
// position lacks is made without its fill, since all four quadrants are
// written over it.
template <class TSrc, class TDst>
void ReduceTile(TiledImage<TDst>& dst, const TiledImage<TSrc>& src, int c, int r, bool ignoreAbsentFills,
                const TReach& reach)
{
    const TQuadSources<TSrc, TDst> sources(src, c, r, ignoreAbsentFills);
    if (sources.OneValue(c, r, reach)) {
        dst.SetTileFill(c, r, sources.quads[0].value);
        return;
    }
    if (!dst.FindTile(c, r)) {
        if (std::unique_ptr<TDst> tile = NewTile<TDst>()) {
            for (int k = 0; k < 4; ++k)
                WriteQuadrantInto(*tile, k, sources.quads[k]);
            (void)dst.AdoptTile(c, r, std::move(tile));
            return;
        }
    }
    for (int k = 0; k < 4; ++k)
        WriteQuadrant(dst, 2 * c + (k & 1), 2 * r + (k >> 1), sources.quads[k]);
}

// Below this many destination tiles a reduction runs on the calling thread.
constexpr int kParallelTiles = 32;

// Each destination tile is written by the task that reduces its row alone
// and reads only the source level, so rows are shared out over the cores.
template <class TSrc, class TDst>
void ReduceTiles(TiledImage<TDst>& dst, const TiledImage<TSrc>& src, int col0, int row0, int col1, int row1,
                 bool ignoreAbsentFills, const TReach& reach)
{
    col0 = std::max(col0, 0);
    row0 = std::max(row0, 0);
    col1 = std::min(col1, dst.tilesAcross - 1);
    row1 = std::min(row1, dst.tilesDown - 1);
    const int rows = row1 - row0 + 1;
    const int cols = col1 - col0 + 1;
    if (rows <= 0 || cols <= 0)
        return;
    const int workers = std::int64_t{rows} * cols >= kParallelTiles ? ParallelThreadCount() : 1;
    ParallelForIndices(rows, workers, [&](int, int k) {
        for (int c = col0; c <= col1; ++c)
            ReduceTile(dst, src, c, row0 + k, ignoreAbsentFills, reach);
    });
}

// Rewrites the quadrants fed by source tiles col0..col1 x row0..row1 (both
// ends inclusive, inside the source grid). The other quadrants of those
// destination tiles depend on unchanged source tiles and stay as they are;
// a destination tile whose four source tiles all changed is recomputed
// whole, as the full rebuild makes it. The two source rows that feed one
// destination row go to one task, so the rows are shared out over the cores
// as in ReduceTiles.
template <class TSrc, class TDst>
void ReduceQuadrants(TiledImage<TDst>& dst, const TiledImage<TSrc>& src, int col0, int row0, int col1, int row1,
                     const TReach& reach = TReach{})
{
    if (row0 > row1 || col0 > col1)
        return;
    const int first = row0 >> 1;
    const int rows = (row1 >> 1) - first + 1;
    const int workers =
        std::int64_t{row1 - row0 + 1} * (col1 - col0 + 1) >= 4 * kParallelTiles ? ParallelThreadCount() : 1;
    const auto inside = [&](int sc, int sr) { return sc >= col0 && sc <= col1 && sr >= row0 && sr <= row1; };
    ParallelForIndices(rows, workers, [&](int, int k) {
        const int dr = first + k;
        for (int dc = col0 >> 1; dc <= col1 >> 1; ++dc) {
            if (inside(2 * dc, 2 * dr) && inside(2 * dc + 1, 2 * dr + 1)) {
                if (dst.IsInGrid(dc, dr))
                    ReduceTile(dst, src, dc, dr, false, reach);
                continue;
            }
            for (int q = 0; q < 4; ++q) {
                const int sc = 2 * dc + (q & 1);
                const int sr = 2 * dr + (q >> 1);
                if (inside(sc, sr))
                    WriteQuadrant(dst, sc, sr, TQuadSource<TSrc, TDst>(src, sc, sr, false));
            }
        }
    });
}

template <class TSrc, class TDst>
void HalveRect(TiledImage<TDst>* dst, const TiledImage<TSrc>* src, int x, int y, int w, int h)
{
    if (!dst || !src)
        return;
    // Clipped to the source's tiles rather than its size: pixels beyond the
    // edge inside an edge tile feed the next level too (a level may be more
    // than half as wide as the one above), and the levels below must see
    // their changes.
    const auto gridSide = [](int tiles) {
        return static_cast<int>(std::min<std::int64_t>(std::int64_t{tiles} * kTileSize, INT_MAX));
    };
    TRect r(x, y, w, h);
    if (!ClipRectToSize(TSize{gridSide(src->tilesAcross), gridSide(src->tilesDown)}, r))
        return;
    ReduceQuadrants(*dst, *src, r.x / kTileSize, r.y / kTileSize, (r.x + r.width - 1) / kTileSize,
                    (r.y + r.height - 1) / kTileSize);
}

template <class TSrc, class TDst>
void HalveWhole(TiledImage<TDst>* dst, const TiledImage<TSrc>* src, bool ignoreAbsentFills = false,
                const TReach& reach = TReach{})
{
    if (!dst || !src)
        return;
    ReduceTiles(*dst, *src, 0, 0, dst->tilesAcross - 1, dst->tilesDown - 1, ignoreAbsentFills, reach);
}

template <class TBase, class TLevel>
void RecomputeBelow(TTilePyramid<TBase, TLevel>& p, int first)
{
    for (int n = std::max(first, 1); n < kReducedLevelCount; ++n)
        HalveWhole(p.levels[n], p.levels[n - 1], false, LevelReach(p, n + 1));
}

// Whether every level is present and of the size the rule gives it for
// level 0 (none is needed without level 0).
template <class TBase, class TLevel>
bool LevelsSized(const TTilePyramid<TBase, TLevel>& p, ERounding rounding)
{
    if (!p.base)
        return true;
    for (int n = 1; n <= kReducedLevelCount; ++n) {
        const TiledImage<TLevel>* level = p.levels[n - 1];
        if (!level || level->width != Side(p.base->width, n, rounding)
            || level->height != Side(p.base->height, n, rounding))
            return false;
    }
    return true;
}

// Whether every level exists; a missing one leaves the pyramid marked
// incomplete, as nothing can be shown from it.
template <class TBase, class TLevel>
bool LevelsPresent(TTilePyramid<TBase, TLevel>& p)
{
    for (TiledImage<TLevel>* level : p.levels)
        if (!level) {
            p.incomplete = true;
            return false;
        }
    return true;
}

// Runs a whole recomputation of the levels, which are then incomplete
// exactly when it missed a tile or a level lacks the size the rule gives
// it (a resize memory stopped): either way some level does not show level
// 0, and the mark has readers and the next update make them again.
template <class TBase, class TLevel, class TWork>
void Whole(TTilePyramid<TBase, TLevel>& p, ERounding rounding, TWork&& work)
{
    const std::uint64_t missed = MissedLevelTiles(p);
    work();
    p.incomplete = MissedLevelTiles(p) != missed || !LevelsSized(p, rounding);
}

template <class TBase, class TLevel>
bool Recompute(TTilePyramid<TBase, TLevel>& p)
{
    if (!p.base)
        return false;
    Whole(p, ERounding::Up, [&] {
        HalveWhole(p.levels[0], p.base, false, LevelReach(p, 1));
        RecomputeBelow(p, 1);
    });
    return true;
}

// A level that cannot be sized leaves the pyramid marked incomplete: the
// levels no longer show level 0 until they are made again.
template <class TBase, class TLevel>
bool Resize(TTilePyramid<TBase, TLevel>& p, ERounding rounding, bool onlyWhenDifferent)
{
    if (!p.base)
        return true;
    for (int n = 1; n <= kReducedLevelCount; ++n) {
        TiledImage<TLevel>* level = p.levels[n - 1];
        if (!level)
            continue;
        const int w = Side(p.base->width, n, rounding);
        const int h = Side(p.base->height, n, rounding);
        if (onlyWhenDifferent && level->width == w && level->height == h)
            level->Clear();
        else if (!level->Resize(w, h)) {
            p.incomplete = true;
            return false;
        }
    }
    return true;
}

template <class TBase, class TLevel>
bool Rebuild(TTilePyramid<TBase, TLevel>& p, ERounding rounding, bool ignoreAbsentFills)
{
    if (!p.base || !LevelsPresent(p) || !Resize(p, rounding, true))
        return false;
    // The 1-bit level 0 always goes through its fills; the alternative
    // reading of absent tiles applies to sources of at least one whole tile.
    const auto ignore = [ignoreAbsentFills](int w, int h) {
        return ignoreAbsentFills && w >= kTileSize && h >= kTileSize;
    };
    // A level tile made a fill would read as 0 to a level below that
    // ignores absent fills, where its pixels read as they are: with that
    // reading every quadrant counts.
    const auto reach = [&](int n) { return ignoreAbsentFills ? TReach{} : LevelReach(p, n); };
    Whole(p, rounding, [&] {
        HalveWhole(p.levels[0], p.base, ignore(p.base->width, p.base->height), reach(1));
        for (int n = 1; n < kReducedLevelCount; ++n)
            HalveWhole(p.levels[n], p.levels[n - 1], ignore(p.levels[n - 1]->width, p.levels[n - 1]->height),
                       reach(n + 1));
    });
    return true;
}

// The levels sized where their size differs from the rule, then
// recomputed; levels already sized keep their tiles for the recomputation
// to overwrite. False when a level is missing or cannot be sized (marked
// incomplete).
template <class TBase, class TLevel>
bool Remake(TTilePyramid<TBase, TLevel>& p)
{
    if (!p.base)
        return false;
    if (!LevelsSized(p, ERounding::Up) && (!LevelsPresent(p) || !Resize(p, ERounding::Up, true)))
        return false;
    return Recompute(p);
}

template <class TBase, class TLevel>
void Clear(TTilePyramid<TBase, TLevel>& p)
{
    if (!p.base)
        return;
    for (TiledImage<TLevel>* level : p.levels)
        if (level)
            level->Clear();
}

template <class TBase, class TLevel>
void Delete(TTilePyramid<TBase, TLevel>& p)
{
    for (TiledImage<TLevel>*& level : p.levels) {
        delete level;
        level = nullptr;
    }
}

template <class TBase, class TLevel>
void UpdateRect(TTilePyramid<TBase, TLevel>& p, int x, int y, int width, int height)
{
    TRect changed(x, y, width, height);
    if (!ClipRectToSize(TSize{p.base->width, p.base->height}, changed))
        return;
    // Changed tiles of the level above, both ends inclusive; each one
    // changes the quadrant it feeds, so the changed tiles of the next level
    // are these divided by 2.
    int col0 = changed.x / kTileSize;
    int row0 = changed.y / kTileSize;
    int col1 = (changed.x + changed.width - 1) / kTileSize;
    int row1 = (changed.y + changed.height - 1) / kTileSize;
    if (!p.levels[0])
        return;
    ReduceQuadrants(*p.levels[0], *p.base, col0, row0, col1, row1, LevelReach(p, 1));
    for (int n = 1; n < kReducedLevelCount; ++n) {
        col0 >>= 1;
        row0 >>= 1;
        col1 = std::min(col1 >> 1, p.levels[n - 1]->tilesAcross - 1);
        row1 = std::min(row1 >> 1, p.levels[n - 1]->tilesDown - 1);
        if (col0 > col1 || row0 > row1 || !p.levels[n])
            return;
        ReduceQuadrants(*p.levels[n], *p.levels[n - 1], col0, row0, col1, row1, LevelReach(p, n + 1));
    }
}

// Levels that missed a tile in an earlier update are stale somewhere
// outside this rectangle too: they are recomputed whole instead.
template <class TBase, class TLevel>
void Update(TTilePyramid<TBase, TLevel>& p, int x, int y, int width, int height)
{
    if (!p.base || width <= 0 || height <= 0)
        return;
    if (p.incomplete) {
        (void)Remake(p);
        return;
    }
    const std::uint64_t missed = MissedLevelTiles(p);
    UpdateRect(p, x, y, width, height);
    p.incomplete = MissedLevelTiles(p) != missed || !LevelsSized(p, ERounding::Up);
}

} // namespace

int LevelSide(int side0, int level)
{
    return Side(side0, level, ERounding::Up);
}

int LevelSideRoundedDown(int side0, int level)
{
    return Side(side0, level, ERounding::Down);
}

void HalveTile8(const TBpp8* src, TBpp8* dstQuadrant, TBpp8 fill)
{
    if (!src) {
        FillQuadrant(dstQuadrant, fill);
        return;
    }
    for (int y = 0; y < kQuadrant; ++y) {
        const TBpp8* top = src + 2 * y * kTileSize;
        TBpp8* out = dstQuadrant + y * kTileSize;
        for (int x = 0; x < kQuadrant; ++x)
            out[x] = Average2x2_8(top + 2 * x, kTileSize);
    }
}

void HalveTile32(const TBpp32* src, TBpp32* dstQuadrant, TBpp32 fill)
{
    if (!src) {
        FillQuadrant(dstQuadrant, fill);
        return;
    }
    const THalveRow32Fn halve = HalveRow32();
    for (int y = 0; y < kQuadrant; ++y) {
        const TBpp32* top = src + 2 * y * kTileSize;
        halve(top, top + kTileSize, dstQuadrant + y * kTileSize, kQuadrant);
    }
}

void HalveTile1To8(const TBpp1* src, TBpp8* dstQuadrant, TBpp1 fill)
{
    if (!src) {
        FillQuadrant<TBpp8>(dstQuadrant, (fill & 1) ? 255 : 0);
        return;
    }
    static constexpr TBpp8 kCoverage[5] = {0, 64, 128, 192, 255};
    constexpr int kRowBytes = kTileSize / 8;
    for (int y = 0; y < kQuadrant; ++y) {
        const TBpp1* top = src + 2 * y * kRowBytes;
        const TBpp1* bottom = top + kRowBytes;
        TBpp8* out = dstQuadrant + y * kTileSize;
        // Byte j of a row holds pixels 8j..8j+7 and gives four block values.
        for (int j = 0; j < kRowBytes; ++j) {
            const unsigned a = top[j];
            const unsigned b = bottom[j];
            for (int pair = 0; pair < 4; ++pair) {
                const unsigned bits = ((a >> (2 * pair)) & 3u) | (((b >> (2 * pair)) & 3u) << 2);
                out[4 * j + pair] = kCoverage[(bits & 1) + ((bits >> 1) & 1) + ((bits >> 2) & 1) + (bits >> 3)];
            }
        }
    }
}

void HalveTiled8(TiledImage8* dst, const TiledImage8* src)
{
    HalveWhole(dst, src);
}

void HalveTiled32(TiledImage32* dst, const TiledImage32* src)
{
    HalveWhole(dst, src);
}

void HalveTiled1To8(TiledImage8* dst, const TiledImage1* src)
{
    HalveWhole(dst, src);
}

bool HalveTiled32ToLevel(TiledImage32& out, const TiledImage32& source, int level)
{
    if (!out.Assign(source))
        return false;
    for (int n = 1; n <= level; ++n) {
        TiledImage32 next;
        if (!next.Resize(LevelSideRoundedDown(source.width, n), LevelSideRoundedDown(source.height, n)))
            return false;
        HalveTiled32(&next, &out);
        if (!out.Assign(next))
            return false;
    }
    return true;
}

void HalveTiled8Rect(TiledImage8* dst, const TiledImage8* src, int x, int y, int w, int h)
{
    HalveRect(dst, src, x, y, w, h);
}

void HalveTiled32Rect(TiledImage32* dst, const TiledImage32* src, int x, int y, int w, int h)
{
    HalveRect(dst, src, x, y, w, h);
}

void HalveTiled1To8Rect(TiledImage8* dst, const TiledImage1* src, int x, int y, int w, int h)
{
    HalveRect(dst, src, x, y, w, h);
}

bool ResizeLevels8(TTilePyramid8& pyramid)
{
    return Resize(pyramid, ERounding::Up, false);
}

bool ResizeLevels32(TTilePyramid32& pyramid)
{
    return Resize(pyramid, ERounding::Up, false);
}

bool ResizeLevels1(TTilePyramid1& pyramid)
{
    return Resize(pyramid, ERounding::Up, false);
}

void ClearLevels8(TTilePyramid8& pyramid)
{
    Clear(pyramid);
}

void ClearLevels32(TTilePyramid32& pyramid)
{
    Clear(pyramid);
}

void ClearLevels1(TTilePyramid1& pyramid)
{
    Clear(pyramid);
}

void DeleteLevels8(TTilePyramid8& pyramid)
{
    Delete(pyramid);
}

void DeleteLevels8(TTilePyramid1& pyramid)
{
    Delete(pyramid);
}

void DeleteLevels32(TTilePyramid32& pyramid)
{
    Delete(pyramid);
}

bool RecomputeLevels8(TTilePyramid8& pyramid)
{
    return Recompute(pyramid);
}

bool RecomputeLevels32(TTilePyramid32& pyramid)
{
    return Recompute(pyramid);
}

void RecomputeLevels32Below(TTilePyramid32& pyramid, int first)
{
    Whole(pyramid, ERounding::Up, [&] { RecomputeBelow(pyramid, first); });
}

bool RecomputeLevels1(TTilePyramid1& pyramid)
{
    return Recompute(pyramid);
}

bool MendLevels8(TTilePyramid8& pyramid)
{
    return !pyramid.incomplete || (Remake(pyramid) && !pyramid.incomplete);
}

bool MendLevels32(TTilePyramid32& pyramid)
{
    return !pyramid.incomplete || (Remake(pyramid) && !pyramid.incomplete);
}

bool MendLevels1(TTilePyramid1& pyramid)
{
    return !pyramid.incomplete || (Remake(pyramid) && !pyramid.incomplete);
}

bool RebuildLevels8(TTilePyramid8& pyramid)
{
    return Rebuild(pyramid, ERounding::Up, false);
}

bool RebuildLevels1(TTilePyramid1& pyramid)
{
    return Rebuild(pyramid, ERounding::Up, false);
}

bool RebuildLevels32(TTilePyramid32& pyramid)
{
    return Remake(pyramid);
}

bool RebuildLevels8Alt(TTilePyramid8& pyramid)
{
    return Rebuild(pyramid, ERounding::Down, true);
}

void UpdateLevelsInRect8(TTilePyramid8& pyramid, int x, int y, int width, int height)
{
    Update(pyramid, x, y, width, height);
}

void UpdateLevelsInRect32(TTilePyramid32& pyramid, int x, int y, int width, int height)
{
    Update(pyramid, x, y, width, height);
}

void UpdateLevelsInRect1(TTilePyramid1& pyramid, int x, int y, int width, int height)
{
    Update(pyramid, x, y, width, height);
}

bool PrepareHalfLevel32(TiledImage32& level1, const TiledImage32& base, const std::vector<std::uint8_t>& incoming)
{
    if (incoming.size() != static_cast<std::size_t>(base.tileCount))
        return false;
    const auto arriving = [&](int sc, int sr) {
        return base.IsInGrid(sc, sr) && incoming[static_cast<std::size_t>(sr) * base.tilesAcross + sc] != 0;
    };
    // Level 1 of a pyramid whose levels below it take the sides of the rule.
    const bool ruled = level1.width == LevelSide(base.width, 1) && level1.height == LevelSide(base.height, 1);
    const TReach reach = !ruled ? TReach{} : ReachOf(1, [&base](int m, TSize& out) {
        out = TSize{LevelSide(base.width, m), LevelSide(base.height, m)};
        return true;
    });
    std::atomic<bool> ok{true};
    // Each task makes the tiles of its own rows of level 1, as ReduceTiles.
    ParallelForIndices(level1.tilesDown, ParallelThreadCount(), [&](int, int r) {
        for (int c = 0; c < level1.tilesAcross; ++c) {
            bool fed = false;
            for (int k = 0; k < 4; ++k)
                fed = fed || arriving(2 * c + (k & 1), 2 * r + (k >> 1));
            if (!fed) {
                ReduceTile(level1, base, c, r, false, reach);
                continue;
            }
            CImage32* tile = level1.tiles[static_cast<std::size_t>(r) * level1.tilesAcross + c];
            if (!tile) {
                std::unique_ptr<CImage32> made = NewTile<CImage32>();
                tile = made.get();
                if (!tile || !level1.AdoptTile(c, r, std::move(made))) {
                    ok.store(false, std::memory_order_relaxed);
                    continue;
                }
            }
            for (int k = 0; k < 4; ++k) {
                const int sc = 2 * c + (k & 1);
                const int sr = 2 * r + (k >> 1);
                if (!arriving(sc, sr))
                    WriteQuadrantInto(*tile, k, TQuadSource<CImage32, CImage32>(base, sc, sr, false));
            }
        }
    });
    return ok.load();
}

void WriteHalfQuadrant32(TiledImage32& level1, int col, int row, const CImage32& tile)
{
    const int c = col >> 1;
    const int r = row >> 1;
    if (!level1.IsInGrid(c, r))
        return;
    if (CImage32* into = level1.tiles[static_cast<std::size_t>(r) * level1.tilesAcross + c])
        WriteQuadrantInto(*into, (col & 1) | ((row & 1) << 1), TQuadSource<CImage32, CImage32>(tile));
}

void CompactLevels32InRect(TTilePyramid32& pyramid, int x, int y, int width, int height)
{
    for (int n = 1; n <= kReducedLevelCount; ++n) {
        TiledImage32* level = pyramid.levels[n - 1];
        if (!level)
            continue;
        TRect r(x, y, width, height);
        r.AlignToGridSquare(1 << n);
        r.Divide(1 << n);
        // The tiles the store's Compact visits; each is looked at and
        // dropped by the task of its row alone, so a large rectangle's rows
        // are shared out over the cores.
        TRect cells = r;
        cells.AlignToGridSquare(kTileSize);
        cells.Divide(kTileSize);
        const int col0 = std::max(cells.x, 0);
        const int row0 = std::max(cells.y, 0);
        const int col1 =
            static_cast<int>(std::min<std::int64_t>(std::int64_t{cells.x} + cells.width, level->tilesAcross - 1));
        const int row1 =
            static_cast<int>(std::min<std::int64_t>(std::int64_t{cells.y} + cells.height, level->tilesDown - 1));
        if (col0 > col1 || row0 > row1)
            continue;
        const int rows = row1 - row0 + 1;
        const int workers = std::int64_t{rows} * (col1 - col0 + 1) >= kParallelTiles ? ParallelThreadCount() : 1;
        ParallelForIndices(rows, workers, [&](int, int k) {
            for (int col = col0; col <= col1; ++col)
                level->CompactTile(col, row0 + k);
        });
    }
}

std::int64_t LevelsMemory32(const TTilePyramid32& pyramid)
{
    std::int64_t tiles = 0;
    for (const TiledImage32* level : pyramid.levels)
        tiles += level ? AllocatedTiles(*level) : 0;
    return tiles * kTileSize * kTileSize * static_cast<std::int64_t>(sizeof(TBpp32));
}

} // namespace vorn
