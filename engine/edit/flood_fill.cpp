/*
 * Grows a region from a seed pixel and writes it into an 8-bit mask, reading from tiled images,
 * composite rows or cached mask rows. The public kernels check the seed, build a same-pixel test
 * from its value and hand both to ScanlineFill, which sees a source only through Width, Height and
 * RowAt. The region mask doubles as the record of finished pixels, so it has to start at 0 and
 * fillValue has to be non-zero. Lack of memory travels as std::bad_alloc, which leaves false for a
 * fill that could not start or that reached its area limit.
 */
#include "engine/edit/flood_fill.h"

#include "engine/blend/colour_tolerance.h"
#include "engine/document/manga_document.h"
#include "engine/edit/tiled_row_reader.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace vorn {
namespace {

struct TSeedPoint {
    int x;
    int y;
};

// A row given as a plain pointer (composite rows, cached mask rows); null
// when the row is not available.
template <class P>
class CPlainRow {
public:
    using Pixel = P;
    explicit CPlainRow(const P* row = nullptr) : row_(row) {}
    bool Valid() const { return row_ != nullptr; }
    P At(int x) const { return row_[x]; }

private:
    const P* row_;
};

// Gives a tiled image the shape ScanlineFill expects. The image is held by reference and must
// outlive the adapter.
template <class T>
struct TTiledSource {
    using Row = CTiledRowReader<T>;
    const TiledImage<T>& store;
    int Width() const { return store.width; }
    int Height() const { return store.height; }
    Row RowAt(int y) const { return Row(store, y); }
};

// The fill asks only for rows inside the source, so a row that is not there
// could not be had for lack of memory: the fill cannot tell its region and
// ends as memory running out, where reading the row as empty would fill or
// select another region than the picture shows.
template <class P>
const P* RowOrOutOfMemory(const P* row)
{
    if (!row)
        throw std::bad_alloc();
    return row;
}

// The fill holds pointers to three rows at once, so a composite row has to stay in place while its
// neighbours are fetched.
struct TCompositeSource {
    using Row = CPlainRow<TBpp32>;
    CMangaDocument& document;
    bool markSelection;
    int Width() const { return document.width; }
    int Height() const { return document.height; }
    Row RowAt(int y) const { return Row(RowOrOutOfMemory(document.GetCompositeRow(y, markSelection))); }
};

// An unattached cache gives width 0 and no rows, so SeedInside refuses the seed before a row is
// asked for.
struct TMaskRowsSource {
    using Row = CPlainRow<std::uint8_t>;
    TMaskRowCache& cache;
    int Width() const { return cache.source ? cache.source->width : 0; }
    int Height() const { return cache.rowCount; }
    Row RowAt(int y) const { return Row(RowOrOutOfMemory(cache.Row(y))); }
};

// Only the lowest bit counts; higher bits in either value are masked off.
struct TSameBit {
    TBpp1 seed;
    bool operator()(TBpp1 v) const { return (v & 1) == (seed & 1); }
};
// The difference is taken in int so that it can go negative. Seed 100 with tolerance 20 accepts 80
// to 120, and because the seed stays the reference, a slow gradient cannot drift past that range.
struct TSameLevel {
    int seed;
    int tolerance;
    bool operator()(std::uint8_t v) const { return std::abs(static_cast<int>(v) - seed) <= tolerance; }
};
struct TSameColour {
    TBpp32 seed;
    int tolerance;
    bool operator()(TBpp32 v) const { return !ColorDiffers32(v, seed, tolerance); }
};

// Looks at the pixel of a neighbour row under a walk: a same pixel starts a
// run, which is queued once while the row's flag is open.
template <class Row, class Same>
inline void ExamineNeighbour(const Row& row, int x, int y, const Same& same, bool& open,
                             std::vector<TSeedPoint>& queue)
{
    // ScanlineFill passes a default-made row for the one above row 0 and the one below the last
    // row.
    if (!row.Valid())
        return;
    if (same(row.At(x))) {
        if (open) {
            queue.push_back(TSeedPoint{x, y});
            // The flag stays shut until a differing pixel is met: same, same, other, same queues
            // the first and the fourth pixel only.
            open = false;
        }
    } else {
        open = true;
    }
}

// The scanline seed fill shared by every kernel (see flood_fill.h).
template <class Source, class Same>
bool ScanlineFill(const Source& source, const Same& same, TiledImage8& region, int x, int y,
                  std::uint8_t fillValue, const TRect* clip, const int* areaLimit)
{
    const int w = source.Width();
    const int h = source.Height();
    // The clip's columns are cut to the source's, so the walks never index outside a row.
    const int left = clip ? std::max(clip->x, 0) : 0;
    const int rightEnd = clip ? std::min(clip->x + clip->width, w) : w;
    // A span the region could not make a tile for would leave the region
    // short while the fill reports it found.
    const std::uint32_t missed = region.MissedTiles();
    const auto whole = [&region, missed] {
        if (region.MissedTiles() != missed)
            throw std::bad_alloc();
    };
    std::vector<TSeedPoint> queue;
    queue.push_back(TSeedPoint{x, y});
    TRect painted;
    for (std::size_t next = 0; next < queue.size(); ++next) {
        const TSeedPoint p = queue[next];
        // A run can be queued more than once, since both walks start at p.x with their flags open
        // and the rows on either side can reach the same run. The first copy paints it and the
        // others are dropped here.
        if (region.GetPixel(p.x, p.y) != 0)
            continue;
        if (clip && (p.y < clip->y || p.y > clip->y + clip->height))
            continue;
        const typename Source::Row row = source.RowAt(p.y);
        if (!row.Valid())
            continue;
        const typename Source::Row above = p.y > 0 ? source.RowAt(p.y - 1) : typename Source::Row();
        const typename Source::Row below = p.y + 1 < h ? source.RowAt(p.y + 1) : typename Source::Row();

        int k = p.x;
        bool openAbove = true, openBelow = true;
        for (; k >= left; --k) {
            if (!same(row.At(k)))
                break;
            ExamineNeighbour(above, k, p.y - 1, same, openAbove, queue);
            ExamineNeighbour(below, k, p.y + 1, same, openBelow, queue);
        }
        int j = p.x;
        openAbove = openBelow = true;
        for (; j < rightEnd; ++j) {
            if (!same(row.At(j)))
                break;
            ExamineNeighbour(above, j, p.y - 1, same, openAbove, queue);
            ExamineNeighbour(below, j, p.y + 1, same, openBelow, queue);
        }
        // Each walk stops one past its last same pixel. From p.x 5 with same pixels 3 to 8, k ends
        // at 2 and j at 9, which gives the span 3 to 8.
        const int x0 = std::max(k + 1, 0);
        const int x1 = std::min(j - 1, w - 1);
        if (x0 > x1)
            continue;
        (void)region.FillSpan(x0, x1, p.y, fillValue, 255);
        if (areaLimit) {
            painted.Unite(TRect(x0, p.y, x1 - x0 + 1, 1));
            // The area is formed in 64 bits: a box of 70000 by 70000 has 4,900,000,000 pixels,
            // more than a 32-bit int holds.
            if (static_cast<std::int64_t>(painted.width) * painted.height >= *areaLimit) {
                // The caller keeps what was painted before the limit, so a missing tile has to be
                // reported on this way out too.
                whole();
                return false;
            }
        }
    }
    whole();
    return true;
}

bool SeedInside(int x, int y, int w, int h)
{
    return x >= 0 && y >= 0 && x < w && y < h;
}

} // namespace

void TMaskRowCache::Attach(const TiledImage8& mask)
{
    Release();
    // The table is sized before source is set, so a failed resize leaves the cache detached, as
    // Release left it.
    rows.resize(static_cast<std::size_t>(mask.height));
    source = &mask;
    rowCount = mask.height;
}

int TMaskRowCache::RowBufferLength() const
{
    // The length is in whole tiles of the longer side, at least one: 3 tiles across and 5 down
    // give 5 * kTileSize.
    return source ? std::max(std::max(source->tilesAcross, source->tilesDown), 1) * kTileSize : kTileSize;
}

// Reads a block when one of its rows is first wanted and hands out the kept copy afterwards, so
// later writes to the mask do not show in rows already read. A returned pointer holds until
// Release or the next Attach.
const std::uint8_t* TMaskRowCache::Row(int y)
{
    if (!source || y < 0 || y >= rowCount)
        return nullptr;
    if (rows[static_cast<std::size_t>(y)])
        return rows[static_cast<std::size_t>(y)].get();
    // With blocks of 64 and 150 rows, y 130 gives first 128 and last 149.
    const int first = y / kBlockRows * kBlockRows;
    const int last = std::min(first + kBlockRows - 1, rowCount - 1);
    const int length = RowBufferLength();
    for (int r = first; r <= last; ++r) {
        auto& buffer = rows[static_cast<std::size_t>(r)];
        // Buffers already made are left alone, because the fill may still hold pointers to them.
        if (buffer)
            continue;
        // A row refused here stays null and is tried again when it is next asked for; only a
        // failure for y itself shows in this call's result.
        buffer.reset(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(length)]);
        if (buffer)
            (void)source->ReadRow(buffer.get(), 0, r, source->width);
    }
    return rows[static_cast<std::size_t>(y)].get();
}

void TMaskRowCache::Release()
{
    rows.clear();
    rows.shrink_to_fit();
    source = nullptr;
    rowCount = 0;
}

bool FloodFillTiled1(const TiledImage1& source, TiledImage8& region, int x, int y, std::uint8_t fillValue,
                     int /*tolerance*/, const TRect* clip)
{
    if (!SeedInside(x, y, source.width, source.height))
        return false;
    const TSameBit same{source.GetPixel(x, y)};
    return ScanlineFill(TTiledSource<CImage1>{source}, same, region, x, y, fillValue, clip, nullptr);
}

bool FloodFillTiled8(const TiledImage8& source, TiledImage8& region, int x, int y, std::uint8_t fillValue,
                     int tolerance, const TRect* clip)
{
    if (!SeedInside(x, y, source.width, source.height))
        return false;
    const TSameLevel same{source.GetPixel(x, y), tolerance};
    return ScanlineFill(TTiledSource<CImage8>{source}, same, region, x, y, fillValue, clip, nullptr);
}

bool FloodFillTiled32(const TiledImage32& source, TiledImage8& region, int x, int y, std::uint8_t fillValue,
                      int tolerance, const TRect* clip)
{
    if (!SeedInside(x, y, source.width, source.height))
        return false;
    const TSameColour same{source.GetPixel(x, y), tolerance};
    return ScanlineFill(TTiledSource<CImage32>{source}, same, region, x, y, fillValue, clip, nullptr);
}

bool FloodFillComposite(CMangaDocument& document, TiledImage8& region, int x, int y, std::uint8_t fillValue,
                        int tolerance, bool markSelection, const TRect* clip, const int* areaLimit)
{
    if (!SeedInside(x, y, document.width, document.height) || (markSelection && !document.CurrentSelectionMask()))
        return false;
    try {
        const TCompositeSource source{document, markSelection};
        // Fetching the seed's row can already run out of memory, so it stands inside the try
        // together with the fill.
        const TSameColour same{source.RowAt(y).At(x), tolerance};
        return ScanlineFill(source, same, region, x, y, fillValue, clip, areaLimit);
    } catch (const std::bad_alloc&) {
        // Whatever rows were made go back before the caller hears of it.
        document.ReleaseCompositeTiles();
        throw;
    }
}

bool FloodFillMaskRows(TMaskRowCache& cache, TiledImage8& region, int x, int y, std::uint8_t fillValue,
                       int tolerance, const TRect* clip, const int* areaLimit)
{
    const TMaskRowsSource source{cache};
    if (!SeedInside(x, y, source.Width(), source.Height()))
        return false;
    const TSameLevel same{source.RowAt(y).At(x), tolerance};
    return ScanlineFill(source, same, region, x, y, fillValue, clip, areaLimit);
}

} // namespace vorn
