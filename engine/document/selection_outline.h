#pragma once
// The border of a selection mask as a flat list of unit edges, one for each
// side of a pixel where a selected pixel (mask value not 0) meets an
// unselected pixel or the canvas border. The edges are not chained into
// paths: the view draws each one as a short dashed run, so the list only has
// to be complete, not ordered. Edges on the left and top canvas border (and
// on the right or bottom one where it falls on a tile boundary) may be listed
// twice by Build; drawing is unaffected.
//
// Built and read on the application thread only.
#include "engine/image/tiled_image.h"

#include <cstdint>
#include <vector>

namespace vorn {

struct TSelectionEdge {
    std::int32_t x = 0;
    std::int32_t y = 0;
    // true: the left side of pixel (x, y), from point (x, y) to (x, y + 1);
    // false: its top side, from (x, y) to (x + 1, y). x == width or
    // y == height lies on the right or bottom canvas border.
    bool vertical = false;
};

inline bool operator==(const TSelectionEdge& a, const TSelectionEdge& b)
{
    return a.x == b.x && a.y == b.y && a.vertical == b.vertical;
}

struct TSelectionOutline {
    std::vector<TSelectionEdge> edges;
    // Drawing state, written by the view before every drawing and by nothing
    // else; 99999 stands for an unlimited rectangle until the first drawing.
    std::int32_t clipX = 0;
    std::int32_t clipY = 0;
    std::int32_t clipWidth = 99999;
    std::int32_t clipHeight = 99999;
    // Size of the mask the edges were built from.
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t offsetX = 0;
    std::int32_t offsetY = 0;
    double angle = 0.0;
    double scale = 1.0;
    bool mirrored = false;

    // The border of the rectangle (x, y, w, h), which the caller has clipped
    // to the canvas; the mask gives only its size. 2w + 2h edges.
    void BuildRect(const TiledImage8& mask, int x, int y, int w, int h);
    // The border of the selected pixels of the mask (absent tiles read as
    // their fill). Visits only the tiles with content plus one tile column
    // and row beyond them, and compares inner pixels of allocated tiles only.
    void Build(const TiledImage8& mask);
};

} // namespace vorn
