#include "engine/document/halftone_screen_render.h"

#include "engine/document/halftone_screen.h"
#include "engine/support/parallel.h"

#include <algorithm>
#include <vector>

namespace vorn {

namespace {

struct TTilePos {
    int col = 0;
    int row = 0;
};

struct THalftoneWork {
    TiledImage1* dst = nullptr;
    const TiledImage8* src = nullptr;
    const CHalftoneScreen* screen = nullptr;
    TScreenOrigin origin;
    const std::uint8_t* tone = nullptr;
    std::vector<TTilePos> tiles;
};

const std::uint8_t* IdentityTone()
{
    static const std::vector<std::uint8_t> table = [] {
        std::vector<std::uint8_t> t(256);
        for (int i = 0; i < 256; ++i)
            t[i] = static_cast<std::uint8_t>(i);
        return t;
    }();
    return table.data();
}

void DrawTile(const THalftoneWork& w, TTilePos p)
{
    CImage1* out = const_cast<CImage1*>(w.dst->FindTile(p.col, p.row));
    if (!out)
        return;
    const CImage8* in = w.src->FindTile(p.col, p.row);
    const std::uint8_t fillLevel = w.tone[w.src->TileFill(p.col, p.row)];
    const int baseX = p.col * kTileSize + w.origin.x;
    const int baseY = p.row * kTileSize + w.origin.y;
    for (int y = 0; y < kTileSize; ++y)
        for (int x = 0; x < kTileSize; ++x) {
            const std::uint8_t level = in ? w.tone[in->GetPixel(x, y)] : fillLevel;
            out->SetPixelFast(x, y, w.screen->GetDot(baseX + x, baseY + y, level));
        }
}

void* HalftoneTileTask1(void* item)
{
    const auto* work = static_cast<const THalftoneWork*>(item);
    for (const TTilePos& p : work->tiles)
        DrawTile(*work, p);
    return nullptr;
}

} // namespace

void HalftoneRectTo1(TiledImage1& dst, const TiledImage8& src, const TRect& r, const CHalftoneScreen& screen,
                     TScreenOrigin origin, const std::uint8_t* tone)
{
    TRect area = r;
    area.ClipToSize(dst.width, dst.height);
    if (area.width <= 0 || area.height <= 0)
        return;
    area.AlignToGridSquare(kTileSize);
    area.Divide(kTileSize);

    const int lists = std::clamp(ParallelThreadCount(), 1, 12);
    std::vector<THalftoneWork> work(static_cast<std::size_t>(lists));
    for (THalftoneWork& w : work) {
        w.dst = &dst;
        w.src = &src;
        w.screen = &screen;
        w.origin = origin;
        w.tone = tone ? tone : IdentityTone();
    }
    // Tiles are created here, before any task runs, so the tasks only
    // write bits of tiles that exist.
    int next = 0;
    for (int row = area.y; row < area.y + area.height; ++row)
        for (int col = area.x; col < area.x + area.width; ++col) {
            if (!dst.IsInGrid(col, row))
                continue;
            const bool sourceEmpty = !src.IsInGrid(col, row)
                || (!src.FindTile(col, row) && src.TileFill(col, row) == 0);
            if (sourceEmpty) {
                dst.ClearTile(col, row);
                continue;
            }
            if (!dst.GetTile(col, row))
                continue;
            work[static_cast<std::size_t>(next)].tiles.push_back(TTilePos{col, row});
            next = (next + 1) % lists;
        }
    std::vector<void*> items;
    for (THalftoneWork& w : work)
        if (!w.tiles.empty())
            items.push_back(&w);
    ParallelRun(static_cast<int>(items.size()), HalftoneTileTask1, items);
}

void HalftoneRect(TiledImage1& dst, const TiledImage8& src, const TRect& r, const CHalftoneScreen& screen,
                  TScreenOrigin origin, const std::uint8_t* tone)
{
    HalftoneRectTo1(dst, src, r, screen, origin, tone);
}

} // namespace vorn
