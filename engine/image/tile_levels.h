#pragma once
// The seven reduced levels of a tiled store. Level n (1..7) holds the store
// at scale 2^-n, each level the 2:1 reduction of the one above it; level 0 is
// the store itself. Readers that draw a store at a scale s <= 1/2 read the
// level n with 2^-(n+1) < s <= 2^-n.
//
// Three flavours, fixed by level 0: 32-bit colour (32-bit levels), 8-bit
// (8-bit levels) and 1-bit (8-bit coverage levels: 0, 64, 128, 192 or 255 for
// 0..4 set pixels of a block, then 8-bit means).
//
// One mechanism fills every level: destination tile (c, r) of level n+1 is
// made from the four tiles (2c..2c+1, 2r..2r+1) of level n, each 128 x 128
// source tile giving one 64 x 64 quadrant. A quadrant of an absent source
// tile takes the tile's fill value, of a uniform tile its value (not a mean),
// of any other tile the block reductions of all its pixels, those beyond the
// store's edge included. A destination tile whose four quadrants come out as
// one value becomes that fill value without a tile; so does one whose
// quadrants differ only past what any level shows or reduces from (the
// pixels beyond a level's edge that a smaller level reads), when a block of
// the value reduces to the value itself, so that every shown pixel keeps its
// bytes and a uniform store makes no level tile along its edges. This holds
// for the pyramids below, whose levels are known, except the alternative
// rebuild, which reads absent tiles as 0; a lone reduction (HalveTiled8 and
// the like) keeps every quadrant too. A destination tile
// therefore depends on four source tiles only, and the rectangle update
// recomputes exactly the destination tiles over the changed source tiles,
// level after level, so it always equals a full rebuild.
//
// Everything runs on the calling thread; nothing else may use the levels or
// level 0 meanwhile.
#include "engine/image/tiled_image.h"

#include <cstdint>
#include <vector>

namespace vorn {

inline constexpr int kReducedLevelCount = 7;

// Level 0 is the holder's own store (not owned through the record, may be
// null); levels[n - 1] is level n, owned by the holder, created empty with
// the store and deleted with DeleteLevels8 or DeleteLevels32.
template <class TBase, class TLevel>
struct TTilePyramid {
    TiledImage<TBase>* base = nullptr;
    TiledImage<TLevel>* levels[kReducedLevelCount] = {};
    // Some level does not show level 0: the last recomputation or update
    // could not make a tile (stale pixels or a fill somewhere), or a level
    // could not be sized or is missing. The next update sizes and
    // recomputes every level, and readers that show the levels mend them
    // first (MendLevels). Set by every sizing, rebuild, recomputation and
    // update here, never by their callers.
    bool incomplete = false;
};
template <class TBase, class TLevel>
using TLevelPyramid = TTilePyramid<TBase, TLevel>;

// Gives the pyramid new empty levels over the base (null for none).
template <class TBase, class TLevel>
void CreateLevels(TTilePyramid<TBase, TLevel>& pyramid, TiledImage<TBase>* base = nullptr)
{
    pyramid.base = base;
    for (TiledImage<TLevel>*& level : pyramid.levels)
        level = new TiledImage<TLevel>();
}

// Tiles that levels 1..7 could not make so far. A level that missed one
// reads there as before the update (stale pixels or its fill), so a holder
// compares this count around an update to know whether its levels are whole.
template <class TBase, class TLevel>
std::uint64_t MissedLevelTiles(const TTilePyramid<TBase, TLevel>& pyramid)
{
    std::uint64_t missed = 0;
    for (const TiledImage<TLevel>* level : pyramid.levels)
        if (level)
            missed += level->MissedTiles();
    return missed;
}

using TTilePyramid32 = TTilePyramid<CImage32, CImage32>;
using TTilePyramid8 = TTilePyramid<CImage8, CImage8>;
using TTilePyramid1 = TTilePyramid<CImage1, CImage8>;

// --- Geometry ---------------------------------------------------------------

// Side of level n (1..7) for a level-0 side: trunc(side0 * 0.5^n), made even
// (odd values rounded up, or down for the alternative rebuild), at least 1.
// Every level is computed from level 0, never from the level before it.
int LevelSide(int side0, int level);
int LevelSideRoundedDown(int side0, int level);

// --- Quadrant kernels ---------------------------------------------------------

// One 128 x 128 source tile (rows 128 pixels apart; 1-bit: 16 bytes) reduced
// into the 64 x 64 quadrant that starts at dstQuadrant inside a 128-pixel-wide
// tile. A null source sets the quadrant to the fill (1-bit: 255 when bit 0 of
// the fill is set, else 0).
void HalveTile8(const TBpp8* src, TBpp8* dstQuadrant, TBpp8 fill);
void HalveTile32(const TBpp32* src, TBpp32* dstQuadrant, TBpp32 fill);
void HalveTile1To8(const TBpp1* src, TBpp8* dstQuadrant, TBpp1 fill);

// --- Whole-store reduction ------------------------------------------------------

// The destination becomes the 2:1 reduction of the whole source. The
// destination keeps its size (normally the next level's); either may be null,
// and then nothing happens.
void HalveTiled8(TiledImage8* dst, const TiledImage8* src);
void HalveTiled32(TiledImage32* dst, const TiledImage32* src);
void HalveTiled1To8(TiledImage8* dst, const TiledImage1* src);

// out becomes the source reduced `level` times (0: a copy), every level
// sized from the source by LevelSideRoundedDown, each halved from the one
// before. For a store that is not a layer's, such as a pattern tile drawn at
// a preview's scale. False when a store cannot be made.
[[nodiscard]] bool HalveTiled32ToLevel(TiledImage32& out, const TiledImage32& source, int level);

// After the source changed inside the rectangle (x, y, w, h) of source
// pixels: every source tile the rectangle touches (clipped to the source's
// tile grid, which reaches past its edge) is reduced again into its
// destination quadrant. Callers that walk the levels
// themselves pass, for level i, the changed rectangle of level 0 widened to
// multiples of 2^(i+1) and divided by 2^i; the levels then equal a full
// rebuild. Either store may be null, and then nothing happens.
void HalveTiled8Rect(TiledImage8* dst, const TiledImage8* src, int x, int y, int w, int h);
void HalveTiled32Rect(TiledImage32* dst, const TiledImage32* src, int x, int y, int w, int h);
void HalveTiled1To8Rect(TiledImage8* dst, const TiledImage1* src, int x, int y, int w, int h);

// --- Whole pyramids -------------------------------------------------------------

// Levels 1..7 sized from level 0 (emptied), only when level 0 is present.
// False when a level cannot be sized; the levels before it are sized, and
// the pyramid is marked incomplete.
[[nodiscard]] bool ResizeLevels8(TTilePyramid8& pyramid);
[[nodiscard]] bool ResizeLevels32(TTilePyramid32& pyramid);
[[nodiscard]] bool ResizeLevels1(TTilePyramid1& pyramid);

// Every tile of levels 1..7 dropped and every fill reset, when level 0 is
// present.
void ClearLevels8(TTilePyramid8& pyramid);
void ClearLevels32(TTilePyramid32& pyramid);
void ClearLevels1(TTilePyramid1& pyramid);

// Deletes levels 1..7 and nulls them.
void DeleteLevels8(TTilePyramid8& pyramid);
void DeleteLevels8(TTilePyramid1& pyramid);
void DeleteLevels32(TTilePyramid32& pyramid);

// Levels 1..7 recomputed from level 0, in order; the levels must have their
// sizes. A step whose source or destination is missing is skipped. False
// when level 0 is null.
bool RecomputeLevels8(TTilePyramid8& pyramid);
bool RecomputeLevels32(TTilePyramid32& pyramid);
bool RecomputeLevels1(TTilePyramid1& pyramid);

// Levels first+1..7 recomputed from level first (1..6), in order, for a
// caller that made level first itself; the levels must have their sizes.
void RecomputeLevels32Below(TTilePyramid32& pyramid, int first);

// Levels that are incomplete sized where their size differs from the rule
// and recomputed whole; true when they are whole now. Readers that show the
// levels call it before drawing, on the thread that owns them.
bool MendLevels8(TTilePyramid8& pyramid);
bool MendLevels32(TTilePyramid32& pyramid);
bool MendLevels1(TTilePyramid1& pyramid);

// Sized where a level's size differs from the rule, then recomputed. False
// when level 0 or a level is missing or a level cannot be sized (levels from
// that one on are left as they were, and the pyramid is marked incomplete).
[[nodiscard]] bool RebuildLevels8(TTilePyramid8& pyramid);
[[nodiscard]] bool RebuildLevels1(TTilePyramid1& pyramid);
// The same for 32-bit levels, where levels already of their size keep their
// tiles for the recomputation to overwrite instead of being emptied first.
[[nodiscard]] bool RebuildLevels32(TTilePyramid32& pyramid);
// The variant whose level sides round odd values down, and whose reduction of
// sources of at least 128 x 128 reads absent source tiles as 0 whatever their
// fill value.
[[nodiscard]] bool RebuildLevels8Alt(TTilePyramid8& pyramid);

// After level 0 changed inside (x, y, width, height): the rectangle widened
// to whole tiles and clipped to level 0, then on every level the tiles over
// the changed tiles of the level above are recomputed. Stops at the first
// missing level. The levels must have their sizes.
void UpdateLevelsInRect8(TTilePyramid8& pyramid, int x, int y, int width, int height);
void UpdateLevelsInRect32(TTilePyramid32& pyramid, int x, int y, int width, int height);
void UpdateLevelsInRect1(TTilePyramid1& pyramid, int x, int y, int width, int height);

// --- Level 1 made while level 0 is read ---------------------------------------

// A read that decodes level 0 tile by tile on many threads makes level 1
// from each tile while the tile is still in the decoding core's cache: a
// later rebuild would read every tile from memory once more. Before the
// read, PrepareHalfLevel32 gives level 1 a tile at every position that one
// of the incoming level-0 positions feeds (incoming holds one byte per
// level-0 position, row major, non-zero where the read will put a tile),
// makes the quadrants the other positions feed from level 0 as it stands,
// and recomputes the rest of level 1. During the read, WriteHalfQuadrant32
// writes the quadrant of one incoming tile; it may run on any thread, for
// distinct positions at once. When every incoming position got exactly the
// tile that level 0 then holds there (or reads as, once compacted), level 1
// reads as HalveTiled32 of level 0 wherever a level shows or reduces from.
// False when a tile cannot be had or the sizes disagree; level 1 must then
// be recomputed.
[[nodiscard]] bool PrepareHalfLevel32(TiledImage32& level1, const TiledImage32& base,
                                      const std::vector<std::uint8_t>& incoming);
void WriteHalfQuadrant32(TiledImage32& level1, int col, int row, const CImage32& tile);

// Uniform tiles of levels 1..7 over a rectangle of level 0 become fill
// values (one tile column and row past the rectangle on each level, like the
// store's own Compact). Never changes what a level reads.
void CompactLevels32InRect(TTilePyramid32& pyramid, int x, int y, int width, int height);

// Bytes of the allocated tiles of levels 1..7 (65,536 per 32-bit tile).
std::int64_t LevelsMemory32(const TTilePyramid32& pyramid);

} // namespace vorn
