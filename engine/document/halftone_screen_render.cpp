/*
 * Draws halftone dots tile by tile into a 1-bit or an 8-bit destination through one shared
 * template. The calling thread walks the tiles under the rectangle, clears those with nothing to
 * draw, creates the rest and deals them out to work lists. Parallel tasks then draw the lists,
 * sharing the source, the screen and the tone table but writing separate tiles, so they take no
 * lock. Nothing may change the source, the screen or the destination grid during that run.
 */
#include "engine/document/halftone_screen_render.h"

#include "engine/document/halftone_screen.h"
#include "engine/support/parallel.h"

#include <algorithm>
#include <array>
#include <vector>

namespace vorn {

namespace {

struct TTilePos {
    int col = 0;
    int row = 0;
};

// One parallel task's share: whole destination tiles, created before the
// task runs.
template <class TDst>
struct THalftoneWork {
    TDst* dst = nullptr;
    const TiledImage8* src = nullptr;
    const CHalftoneScreen* screen = nullptr;
    TScreenOrigin origin;
    // Never null by the time a task runs: a null from the caller is replaced by the identity
    // table, so the pixel loop indexes it without a test.
    const std::uint8_t* tone = nullptr;
    std::vector<TTilePos> tiles;
};

// A dot as the destination stores it: a bit, or 0 / 255.
void PutDot(CImage1& tile, int x, int y, TBpp1 dot)
{
    tile.SetPixelFast(x, y, dot);
}

void PutDot(CImage8& tile, int x, int y, TBpp1 dot)
{
    tile.SetPixel(x, y, dot ? 255 : 0);
}

template <class TDst>
void DrawTile(const THalftoneWork<TDst>& w, TTilePos p)
{
    // FindTile looks without creating, which leaves the grid alone while other tasks run. The cast
    // is there because this task is the one writer of the tile.
    auto* out = const_cast<typename TDst::Tile*>(w.dst->FindTile(p.col, p.row));
    if (!out)
        return;
    const CImage8* in = w.src->FindTile(p.col, p.row);
    // Without a source tile the whole position has one value, so its level is looked up once.
    const std::uint8_t fillLevel = w.tone[w.src->TileFill(p.col, p.row)];
    // Positions count from the store's corner, not the tile's, so the dot pattern runs on across
    // tile borders.
    const int baseX = p.col * kTileSize + w.origin.x;
    const int baseY = p.row * kTileSize + w.origin.y;
    for (int y = 0; y < kTileSize; ++y)
        for (int x = 0; x < kTileSize; ++x) {
            const std::uint8_t level = in ? w.tone[in->GetPixel(x, y)] : fillLevel;
            PutDot(*out, x, y, w.screen->GetDot(baseX + x, baseY + y, level));
        }
}

template <class TDst>
void* HalftoneTileTask(void* item)
{
    const auto* work = static_cast<const THalftoneWork<TDst>*>(item);
    for (const TTilePos& p : work->tiles)
        DrawTile(*work, p);
    return nullptr;
}

template <class TDst>
void HalftoneRectInto(TDst& dst, const TiledImage8& src, const TRect& r, const CHalftoneScreen& screen,
                      TScreenOrigin origin, const std::uint8_t* tone)
{
    TRect area = r;
    area.ClipToSize(dst.width, dst.height);
    if (area.width <= 0 || area.height <= 0)
        return;
    area.AlignToGridSquare(kTileSize);
    area.Divide(kTileSize);

    // At least one list, because the dealing below takes next modulo lists.
    const int lists = std::clamp(ParallelThreadCount(), 1, 12);
    std::vector<THalftoneWork<TDst>> work(static_cast<std::size_t>(lists));
    for (THalftoneWork<TDst>& w : work) {
        w.dst = &dst;
        w.src = &src;
        w.screen = &screen;
        w.origin = origin;
        w.tone = tone ? tone : IdentityToneTable();
    }
    // Tiles are created here, before any task runs, so the tasks only write
    // pixels of tiles that exist and never touch the grid.
    int next = 0;
    for (int row = area.y; row < area.y + area.height; ++row)
        for (int col = area.x; col < area.x + area.width; ++col) {
            if (!dst.IsInGrid(col, row))
                continue;
            // The fill is tested as stored, before the tone table.
            const bool sourceEmpty = !src.IsInGrid(col, row)
                || (!src.FindTile(col, row) && src.TileFill(col, row) == 0);
            if (sourceEmpty) {
                dst.ClearTile(col, row);
                continue;
            }
            if (!dst.GetTile(col, row))
                continue;
            // Dealing in turn keeps the lists within one tile of each other: 5 tiles over 2 lists
            // give 3 and 2.
            work[static_cast<std::size_t>(next)].tiles.push_back(TTilePos{col, row});
            next = (next + 1) % lists;
        }
    // The items point into work, which must not grow from here on.
    std::vector<void*> items;
    for (THalftoneWork<TDst>& w : work)
        if (!w.tiles.empty())
            items.push_back(&w);
    ParallelRun(static_cast<int>(items.size()), HalftoneTileTask<TDst>, items);
}

} // namespace

const std::uint8_t* IdentityToneTable()
{
    // Initialised once even when threads arrive together, and alive until the program ends, so
    // callers may keep the pointer.
    static const std::array<std::uint8_t, 256> table = [] {
        std::array<std::uint8_t, 256> t{};
        for (int i = 0; i < 256; ++i)
            t[i] = static_cast<std::uint8_t>(i);
        return t;
    }();
    return table.data();
}

void HalftoneRectTo1(TiledImage1& dst, const TiledImage8& src, const TRect& r, const CHalftoneScreen& screen,
                     TScreenOrigin origin, const std::uint8_t* tone)
{
    HalftoneRectInto(dst, src, r, screen, origin, tone);
}

void HalftoneRect(TiledImage1& dst, const TiledImage8& src, const TRect& r, const CHalftoneScreen& screen,
                  TScreenOrigin origin, const std::uint8_t* tone)
{
    HalftoneRectTo1(dst, src, r, screen, origin, tone);
}

void RenderHalftoneLevels8(TTilePyramid8& dst, const TTilePyramid8& src, const TRect& r,
                           const CHalftoneScreen* const screens[kReducedLevelCount], TScreenOrigin origin,
                           const std::uint8_t* tone)
{
    for (int n = 1; n <= kReducedLevelCount; ++n) {
        TiledImage8* out = dst.levels[n - 1];
        const TiledImage8* in = src.levels[n - 1];
        const CHalftoneScreen* screen = screens[n - 1];
        if (!out || !in || !screen)
            continue;
        // Level 3 has step 8, so an origin x of 40 becomes 5 there.
        const int step = 1 << n;
        TRect scaled = r;
        scaled.Divide(step);
        const TScreenOrigin levelOrigin{origin.x / step, origin.y / step};
        HalftoneRectInto(*out, *in, scaled, *screen, levelOrigin, tone);
    }
}

} // namespace vorn
