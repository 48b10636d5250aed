#include "engine/edit/mask_antialias.h"

#include "engine/compose/tiled_blit.h"

#include <algorithm>
#include <cstdint>

namespace vorn {
namespace {

// Ramp value of pixel i of a run of count pixels.
std::uint8_t RampValue(int profile, int i, int count)
{
    const int c = count + 2;
    const int half = count / 2;
    const int up = (i + 1) * 255 / c;
    switch (profile) {
    case 0:
        return static_cast<std::uint8_t>(up);
    case 1:
        return static_cast<std::uint8_t>(i < half ? 2 * up : 255 - 2 * ((i - half + 1) * 255 / c));
    case 2:
        return static_cast<std::uint8_t>(255 - up);
    default:
        return static_cast<std::uint8_t>(i < half ? 255 - 2 * up : 2 * ((i - half + 1) * 255 / c));
    }
}

// The pass along one axis. along runs over a line of the rectangle; the
// line's neighbours are line - 1 ("above" or "left") and line + 1 ("below"
// or "right"). read(along, line) gives the mask there, 0 outside.
template <class Read, class TileSkip, class Write>
void EdgePass(int alongStart, int alongEnd, int alongExtent, int lineStart, int lineEnd, const Read& read,
              const TileSkip& skipTile, const Write& write)
{
    for (int line = lineStart; line < lineEnd; ++line) {
        // Steps from the cursor while the line's pixel is not 255 and it and
        // the neighbour's pixel are not both 0; past the extent counts as
        // both 0. Gives the count and whether it ended on a filled pixel.
        const auto measure = [&](int from, int neighbour, bool& endsFilled) {
            int pos = from;
            endsFilled = false;
            while (pos < alongExtent) {
                const int own = read(pos, line);
                if (own == 255) {
                    endsFilled = true;
                    break;
                }
                if (own == 0 && read(pos, neighbour) == 0)
                    break;
                ++pos;
            }
            return pos - from;
        };
        int a = alongStart;
        while (a < alongEnd) {
            if ((a & (kTileSize - 1)) == 0 && skipTile(a, line)) {
                a += kTileSize;
                continue;
            }
            if (read(a, line) != 0) {
                ++a;
                continue;
            }
            bool wrote = false;
            bool onFilled = false;
            bool endsFilled = false;
            // 1: a filled run of the next line starts under the cursor.
            if (read(a - 1, line + 1) == 0 && read(a, line + 1) == 255) {
                const int count = measure(a, line + 1, endsFilled);
                write(endsFilled ? 0 : 1, a, line, count);
                a += count;
                wrote = true;
                onFilled = endsFilled;
            }
            // 2: the filled run of the next line began before the cursor.
            if (!onFilled && a >= 1 && read(a - 1, line + 1) == 255 && read(a, line + 1) == 255) {
                const int count = measure(a, line + 1, endsFilled);
                write(endsFilled ? 3 : 2, a, line, count);
                a += count;
                wrote = true;
                onFilled = endsFilled;
            }
            // 3: a filled run of the previous line starts over the cursor.
            if (!onFilled && read(a - 1, line - 1) == 0 && read(a, line - 1) == 255) {
                const int count = measure(a, line - 1, endsFilled);
                write(endsFilled ? 0 : 1, a, line, count);
                a += count;
                wrote = true;
                onFilled = endsFilled;
            }
            // 4: the filled run of the previous line began before it.
            if (!onFilled && line - 1 >= 0 && read(a - 1, line - 1) == 255 && read(a, line - 1) == 255) {
                const int count = measure(a, line - 1, endsFilled);
                write(endsFilled ? 3 : 2, a, line, count);
                a += count;
                wrote = true;
            }
            if (!wrote)
                ++a;
        }
    }
}

bool AbsentWithFill(const TiledImage8& mask, int x, int y)
{
    const int col = x >> kTileShift, row = y >> kTileShift;
    return mask.IsInGrid(col, row) && !mask.FindTile(col, row) && mask.TileFill(col, row) != 0;
}

} // namespace

void WriteEdgeRampH(TiledImage8& edges, int profile, int* x, int y, int count)
{
    for (int i = 0; i < count; ++i)
        edges.BlendPixel(*x + i, y, 255, RampValue(profile, i, count));
    *x += count;
}

void WriteEdgeRampV(TiledImage8& edges, int profile, int x, int* y, int count)
{
    for (int i = 0; i < count; ++i)
        edges.BlendPixel(x, *y + i, 255, RampValue(profile, i, count));
    *y += count;
}

void AntialiasEdgesH(const TRect& rect, const TiledImage8& mask, TiledImage8& edges)
{
    const int x0 = std::max(rect.x, 0), x1 = std::min(rect.x + rect.width, mask.width);
    const int y0 = std::max(rect.y, 0), y1 = std::min(rect.y + rect.height, mask.height);
    EdgePass(
        x0, x1, mask.width, y0, y1, [&](int a, int line) { return static_cast<int>(mask.GetPixel(a, line)); },
        [&](int a, int line) { return AbsentWithFill(mask, a, line); },
        [&](int profile, int a, int line, int count) { WriteEdgeRampH(edges, profile, &a, line, count); });
}

void AntialiasEdgesV(const TRect& rect, const TiledImage8& mask, TiledImage8& edges)
{
    const int x0 = std::max(rect.x, 0), x1 = std::min(rect.x + rect.width, mask.width);
    const int y0 = std::max(rect.y, 0), y1 = std::min(rect.y + rect.height, mask.height);
    EdgePass(
        y0, y1, mask.height, x0, x1, [&](int a, int line) { return static_cast<int>(mask.GetPixel(line, a)); },
        [&](int a, int line) { return AbsentWithFill(mask, line, a); },
        [&](int profile, int a, int line, int count) { WriteEdgeRampV(edges, profile, line, &a, count); });
}

bool AntialiasMaskEdges(TiledImage8& mask, const TRect& rect)
{
    mask.CompactAll();
    TiledImage8 edges;
    if (!edges.Resize(mask.width, mask.height))
        return false;
    AntialiasEdgesH(rect, mask, edges);
    AntialiasEdgesV(rect, mask, edges);
    if (edges.MissedTiles() != 0)
        return false;
    TPaintOp8 op;
    op.mode = EPaintMode::kOr;
    op.opacity = 255;
    const std::uint32_t missed = mask.MissedTiles();
    (void)mask.Blit(op, 0, 0, edges);
    return mask.MissedTiles() == missed;
}

} // namespace vorn
