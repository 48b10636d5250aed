/*
 * Finds, hands out and empties the entries of a fixed array of tiles, searched linearly.
 * LookupTile returns a hit or prepares an entry that the caller must fill with pixels. A serial
 * lookup may replace the least recently used tile, while a parallel one takes empty entries only
 * and appends its result to the work list. Recency comes from a shared counter stamped into an
 * entry at each serial hit and each handout.
 */
#include "engine/view/display_tile_cache.h"

#include "engine/image/image32.h"

namespace vorn {
namespace {

// The null image alone marks an entry empty, and lookups test it before the key. hits and used
// keep old values here; LookupTile sets both when it hands the entry out again.
void MakeEmpty(TDisplayTile& entry)
{
    entry.image.reset();
    entry.lastUse = 0;
    entry.x = -999;
    entry.y = -999;
    entry.scale = 0.99;
}

} // namespace

CDisplayTileCache::CDisplayTileCache() = default;
CDisplayTileCache::~CDisplayTileCache() = default;

void CDisplayTileCache::SetCapacity(int n)
{
    useClock_ = 0;
    if (n == count_) {
        ResetAll();
        return;
    }
    entries_.reset();
    // Zeroed before the allocation, so if that throws the cache is left consistently empty.
    count_ = 0;
    if (n <= 0)
        return;
    entries_ = std::make_unique<TDisplayTile[]>(static_cast<std::size_t>(n));
    count_ = n;
}

void CDisplayTileCache::ResetAll()
{
    useClock_ = 0;
    for (int i = 0; i < count_; ++i)
        MakeEmpty(entries_[static_cast<std::size_t>(i)]);
}

void CDisplayTileCache::InvalidateRect(int x, int y, int w, int h)
{
    for (int i = 0; i < count_; ++i) {
        TDisplayTile& entry = entries_[static_cast<std::size_t>(i)];
        if (!entry.image)
            continue;
        // Tile side in document units: at scale 0.5 it is 256 / 0.5 = 512, so a change at x = 600
        // reaches the tile starting at 512. Testing the tile's corner against the grown rectangle
        // is then enough.
        const int side = static_cast<int>(kDisplayTileSide / entry.scale);
        TRect grown(x, y, w, h);
        grown.AlignToGrid(side, side);
        if (grown.Contains(entry.x, entry.y))
            MakeEmpty(entry);
    }
}

void CDisplayTileCache::SetTagAll(std::uint8_t v)
{
    for (int i = 0; i < count_; ++i)
        entries_[static_cast<std::size_t>(i)].used = v;
}

void CDisplayTileCache::EmptyEntry(TDisplayTile& entry)
{
    MakeEmpty(entry);
}

TDisplayTile* CDisplayTileCache::LookupTile(const TRect& rect, int level, double scale, bool& found, bool parallel,
                                            int column, int row)
{
    found = false;
    if (!entries_)
        return nullptr;
    for (int i = 0; i < count_; ++i) {
        TDisplayTile& entry = entries_[static_cast<std::size_t>(i)];
        if (entry.image && entry.x == rect.x && entry.y == rect.y && entry.scale == scale) {
            found = true;
            entry.used = 1;
            if (parallel)
                work.push_back(TTileWork{&entry, rect, level, scale, column, row, 1, 0});
            ++useClock_;
            ++entry.hits;
            entry.lastUse = useClock_;
            return &entry;
        }
    }

    TDisplayTile* chosen = nullptr;
    for (int i = 0; i < count_ && !chosen; ++i) {
        if (!entries_[static_cast<std::size_t>(i)].image)
            chosen = &entries_[static_cast<std::size_t>(i)];
    }
    // A parallel pass never evicts, since the oldest entry may already be in the work list for
    // another tile.
    if (!chosen && !parallel) {
        int oldest = 999999;
        for (int i = 0; i < count_; ++i) {
            TDisplayTile& entry = entries_[static_cast<std::size_t>(i)];
            // With lastUse 7, 3, 5 the second entry is chosen; on a tie the lowest index wins.
            if (entry.lastUse < oldest) {
                oldest = entry.lastUse;
                chosen = &entry;
            }
        }
    }
    if (chosen) {
        // Built apart from the entry, so a failed Resize leaves an evicted candidate's old tile
        // intact.
        auto image = std::make_unique<CImage32>();
        if (!image->Resize(kDisplayTileSide, kDisplayTileSide))
            chosen = nullptr;
        else
            chosen->image = std::move(image);
    }
    if (!chosen) {
        if (parallel)
            work.push_back(TTileWork{nullptr, rect, level, scale, column, row, 0, 1});
        return nullptr;
    }
    // The key is set before the pixels exist. A caller that cannot compose the tile must call
    // EmptyEntry, or the next lookup reports it as found.
    chosen->x = rect.x;
    chosen->y = rect.y;
    chosen->scale = scale;
    ++useClock_;
    chosen->lastUse = useClock_;
    chosen->hits = 0;
    chosen->used = 1;
    if (parallel)
        work.push_back(TTileWork{chosen, rect, level, scale, column, row, 0, 0});
    return chosen;
}

int CDisplayTileCache::GetMemoryUse(int& images, int& entries) const
{
    images = 0;
    entries = count_;
    int bytes = 0;
    for (int i = 0; i < count_; ++i) {
        const TDisplayTile& entry = entries_[static_cast<std::size_t>(i)];
        if (entry.image) {
            ++images;
            // Four bytes a pixel: a full tile counts 256 * 4 * 256 = 262144 bytes.
            bytes += entry.image->width * 4 * entry.image->height;
        }
    }
    return bytes;
}

} // namespace vorn
