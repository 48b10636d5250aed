#pragma once
// Region finding: from a seed point, the 4-connected pixels that count as
// the same as the seed pixel within a tolerance, written as fillValue into a
// region mask (an 8-bit tiled image of the source's size, expected all 0 at
// the start: a non-zero mask pixel counts as already filled). The bucket
// fill paints such a region, the magic wand selects it and the gap closing
// runs the mask kernel over its own masks.
//
// One scanline algorithm serves every source. Queued points are taken first
// in, first out; each walks left and right along its row while the source
// stays the same as the seed, queues each run of same pixels in the rows
// above and below once (at the first pixel the walk meets), and paints the
// span it walked. Walks do not look at the mask, so they cross filled
// pixels; a queued point already filled is dropped. Only pixels directly
// above and below are examined, never diagonals.
//
// Same-pixel tests, always against the seed value: bits equal (1-bit);
// |v - seed| <= tolerance (8-bit); !ColorDiffers32 (32-bit and composite).
//
// Clip (optional): rows clip.y .. clip.y + clip.height, both included;
// columns clip.x .. clip.x + clip.width - 1. Area limit (optional, composite
// and mask-row kernels): after a span is painted, when the bounding box of
// all painted spans has an area of at least the limit, the kernel stops and
// returns false, keeping what it painted.
//
// Result: false when the seed lies outside the source (mask untouched) or
// the area limit stopped the fill; true when the queue ran out. The seed
// queue grows with the number of runs met and has no fixed bound. A span
// the region mask could not make a tile for ends the fill with bad_alloc:
// the mask would not hold the region it reports.
// Application thread; no locks.
#include "engine/image/tiled_image.h"
#include "engine/support/pixel_types.h"
#include "engine/support/rect.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vorn {

class CMangaDocument;

// Row-at-a-time reads of an 8-bit tiled mask, cached in aligned blocks of 64
// rows.
struct TMaskRowCache {
    static constexpr int kBlockRows = 64;

    const TiledImage8* source = nullptr; // not owned
    int rowCount = 0;
    std::vector<std::unique_ptr<std::uint8_t[]>> rows;

    // Ready to read source; bad_alloc when the table of rows cannot be had.
    void Attach(const TiledImage8& mask);
    // Row y of the source (absent tiles read as their fill); null when y
    // lies outside or its buffer cannot be allocated.
    const std::uint8_t* Row(int y);
    // Frees every row buffer and the table.
    void Release();

private:
    int RowBufferLength() const;
};

bool FloodFillTiled1(const TiledImage1& source, TiledImage8& region, int x, int y, std::uint8_t fillValue,
                     int tolerance, const TRect* clip);
bool FloodFillTiled8(const TiledImage8& source, TiledImage8& region, int x, int y, std::uint8_t fillValue,
                     int tolerance, const TRect* clip);
bool FloodFillTiled32(const TiledImage32& source, TiledImage8& region, int x, int y, std::uint8_t fillValue,
                      int tolerance, const TRect* clip);
// Over the document's composite rows (CMangaDocument::GetCompositeRow with
// markSelection); the caller releases them afterwards with
// ReleaseCompositeTiles. False also with markSelection and no selection
// mask. A row the fill needs that cannot be composited whole or kept ends
// it with bad_alloc, the rows already made released: the region would be
// another than the picture shows.
bool FloodFillComposite(CMangaDocument& document, TiledImage8& region, int x, int y, std::uint8_t fillValue,
                        int tolerance, bool markSelection, const TRect* clip, const int* areaLimit);
// Over the cache's rows; a row it needs that cannot be allocated ends the
// fill with bad_alloc, as above.
bool FloodFillMaskRows(TMaskRowCache& cache, TiledImage8& region, int x, int y, std::uint8_t fillValue,
                       int tolerance, const TRect* clip, const int* areaLimit);

} // namespace vorn
