#include "engine/edit/floating_levels.h"

#include "engine/support/parallel_indices.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

namespace vorn {
namespace {

constexpr int kWindowPixels = kTileSize * kTileSize;
constexpr int kHalfTile = kTileSize / 2;

void HalveWindow(const TBpp32* window, TBpp32* quadrant)
{
    HalveTile32(window, quadrant, 0);
}
void HalveWindow(const TBpp8* window, TBpp8* quadrant)
{
    HalveTile8(window, quadrant, 0);
}

// The 128 x 128 pixels from (x, y) of the store, rows 128 apart; 0 outside
// the store, as its reads give.
template <class T>
void GatherWindow(const TiledImage<T>& store, int x, int y, typename TiledImage<T>::Pixel* out)
{
    using Pixel = typename TiledImage<T>::Pixel;
    std::fill(out, out + kWindowPixels, Pixel{});
    const int x0 = std::max(x, 0), x1 = std::min(x + kTileSize, store.width);
    for (int j = 0; j < kTileSize; ++j) {
        const int row = y + j;
        if (row < 0 || row >= store.height || x0 >= x1)
            continue;
        Pixel* to = out + j * kTileSize - x;
        for (int at = x0; at < x1;) {
            const int col = at >> kTileShift;
            const int stop = std::min(x1, (col + 1) << kTileShift);
            if (const T* tile = store.FindTile(col, row >> kTileShift))
                std::memcpy(to + at, TTiledTraits<T>::TileRow(*tile, row & (kTileSize - 1)) + (at & (kTileSize - 1)),
                            static_cast<std::size_t>(stop - at) * sizeof(Pixel));
            else
                std::fill(to + at, to + stop, store.TileFill(col, row >> kTileShift));
            at = stop;
        }
    }
}

// Level 1 of the image: destination tile (c, r) from the image's tiles
// (2c..2c+1, 2r..2r+1), each a window of the store. The image's own store
// would hold a window that is all 0 as no tile and a window of one value as
// a tile of that value, and the reduction gives either one value: so does
// this; a destination tile whose four quadrants are one value becomes that
// fill, as there.
template <class T>
bool ReduceWindows(TiledImage<T>& level1, const TiledImage<T>& store, const TRect& image)
{
    using Pixel = typename TiledImage<T>::Pixel;
    const int across = (image.width + kTileSize - 1) / kTileSize;
    const int down = (image.height + kTileSize - 1) / kTileSize;
    constexpr int kParallelTiles = 32;
    const int workers =
        std::int64_t{level1.tilesAcross} * level1.tilesDown >= kParallelTiles ? ParallelThreadCount() : 1;
    std::vector<std::unique_ptr<Pixel[]>> scratch(static_cast<std::size_t>(ParallelWorkersFor(level1.tilesDown, workers)));
    for (auto& windows : scratch) {
        windows.reset(new (std::nothrow) Pixel[4 * kWindowPixels]);
        if (!windows)
            return false;
    }
    std::atomic<bool> ok{true};
    ParallelForIndices(level1.tilesDown, workers, [&](int worker, int r) {
        Pixel* const windows = scratch[static_cast<std::size_t>(worker)].get();
        for (int c = 0; c < level1.tilesAcross; ++c) {
            bool reduce[4] = {};
            Pixel value[4] = {};
            for (int k = 0; k < 4; ++k) {
                const int sc = 2 * c + (k & 1), sr = 2 * r + (k >> 1);
                if (sc >= across || sr >= down)
                    continue;
                Pixel* window = windows + k * kWindowPixels;
                GatherWindow(store, image.x + sc * kTileSize, image.y + sr * kTileSize, window);
                value[k] = window[0];
                reduce[k] = std::any_of(window + 1, window + kWindowPixels, [&](Pixel p) { return p != value[k]; });
            }
            const bool oneValue = !reduce[0] && !reduce[1] && !reduce[2] && !reduce[3] && value[1] == value[0] &&
                                  value[2] == value[0] && value[3] == value[0];
            if (oneValue) {
                level1.SetTileFill(c, r, value[0]);
                continue;
            }
            std::unique_ptr<T> tile(new (std::nothrow) T());
            if (!tile || !tile->Resize(kTileSize, kTileSize)) {
                ok = false;
                continue;
            }
            for (int k = 0; k < 4; ++k) {
                Pixel* quadrant = tile->Data() + (k >> 1) * kHalfTile * kTileSize + (k & 1) * kHalfTile;
                if (reduce[k]) {
                    HalveWindow(windows + k * kWindowPixels, quadrant);
                    continue;
                }
                for (int y = 0; y < kHalfTile; ++y)
                    std::fill(quadrant + y * kTileSize, quadrant + y * kTileSize + kHalfTile, value[k]);
            }
            if (!level1.AdoptTile(c, r, std::move(tile)))
                ok = false;
        }
    });
    return ok;
}

template <class T>
bool LevelsOfWindows(TiledImage<T>* const (&levels)[kReducedLevelCount], const TiledImage<T>& store,
                     const TRect& image)
{
    // A store of the image's size without tiles gives the levels their
    // sizes.
    std::uint64_t missed = 0;
    for (const TiledImage<T>* level : levels)
        missed += level->MissedTiles();
    TiledImage<T> sized;
    if (!sized.Resize(image.width, image.height))
        return false;
    TTilePyramid<T, T> pyramid;
    pyramid.base = &sized;
    std::copy(std::begin(levels), std::end(levels), std::begin(pyramid.levels));
    bool sizedOk = false;
    if constexpr (std::is_same_v<T, CImage32>)
        sizedOk = ResizeLevels32(pyramid);
    else
        sizedOk = ResizeLevels8(pyramid);
    if (!sizedOk || !ReduceWindows(*levels[0], store, image))
        return false;
    for (int n = 1; n < kReducedLevelCount; ++n) {
        if constexpr (std::is_same_v<T, CImage32>)
            HalveTiled32(levels[n], levels[n - 1]);
        else
            HalveTiled8(levels[n], levels[n - 1]);
    }
    // A level tile that could not be made would show and draw the image
    // with a hole when it is scaled down.
    for (const TiledImage<T>* level : levels)
        missed -= level->MissedTiles();
    return missed == 0;
}

} // namespace

bool FloatImageLevels(TiledImage32* const (&levels)[kReducedLevelCount], const TiledImage32& store,
                      const TRect& image)
{
    return LevelsOfWindows(levels, store, image);
}

bool FloatImageLevels(TiledImage8* const (&levels)[kReducedLevelCount], const TiledImage8& store,
                      const TRect& image)
{
    return LevelsOfWindows(levels, store, image);
}

bool FloatImageLevels(TiledImage8* const (&levels)[kReducedLevelCount], const TiledImage1& store,
                      const TRect& image)
{
    // 1-bit windows would have to be shifted bit by bit; the image is small
    // enough to copy out.
    TiledImage1 copy;
    if (!copy.Resize(image.width, image.height))
        return false;
    TiledImage1::PaintOp op;
    op.mode = EPaintMode::kCopy;
    (void)copy.BlitRect(op, 0, 0, store, image.x, image.y, image.width, image.height);
    TTilePyramid1 pyramid;
    pyramid.base = &copy;
    std::copy(std::begin(levels), std::end(levels), std::begin(pyramid.levels));
    const std::uint64_t missed = MissedLevelTiles(pyramid);
    return copy.MissedTiles() == 0 && ResizeLevels1(pyramid) && RecomputeLevels1(pyramid) &&
           MissedLevelTiles(pyramid) == missed;
}

} // namespace vorn
