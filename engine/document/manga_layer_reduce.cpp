// Lossless depth reduction of imported layers: a 32-bit layer drawn in one
// colour keeps only its coverage, an 8-bit layer of pure 0 and 255 only its
// bits. The smaller store is allocated before anything changes.
#include "engine/document/manga_layer.h"
#include "engine/image/tiled_image_traits.h"

#include <algorithm>

namespace vorn {

namespace {

// Calls visit(col, row, tile, x0, y0, w, h) for every tile position of the
// store, tile null where absent; (x0, y0, w, h) is the part inside the store.
template <class T, class TVisit>
bool VisitTiles(const TiledImage<T>& store, TVisit&& visit)
{
    // Edge tiles are clipped: in a store one and a half tiles wide, the second column gets a w of
    // half a tile, so visitors stay inside the store. The first visit that returns false ends the
    // walk, and a store without tiles gives true.
    for (int row = 0; row < store.tilesDown; ++row)
        for (int col = 0; col < store.tilesAcross; ++col) {
            const int x0 = col * kTileSize;
            const int y0 = row * kTileSize;
            const int w = std::min(kTileSize, store.width - x0);
            const int h = std::min(kTileSize, store.height - y0);
            if (w > 0 && h > 0 && !visit(col, row, store.FindTile(col, row), x0, y0, w, h))
                return false;
        }
    return true;
}

template <class T>
const typename TiledImage<T>::Pixel* TileRow(const T* tile, int y)
{
    // Rows step by the tile's own width, not by the clipped w of the visit, which can be smaller
    // at the right edge.
    return tile->Data() + static_cast<std::ptrdiff_t>(y) * tile->width;
}

} // namespace

// One step per call is enough. A 32-bit layer goes to 8 bits when some alpha lies in 1..254, and
// Reduce8To1 would refuse that coverage anyway.
bool CMangaLayer::ReduceDepthIfLossless()
{
    switch (kind) {
    case kLayer32bpp:
        return ReduceSingleColour32();
    case kLayer8bpp:
        return Reduce8To1();
    default:
        return false;
    }
}

bool CMangaLayer::ReduceSingleColour32()
{
    if (kind != kLayer32bpp)
        return false;
    bool haveColour = false;
    std::uint32_t rgb = 0;
    bool allOpaque = true;
    // Fully transparent pixels are skipped whatever their RGB, so they neither set the colour nor
    // clear allOpaque. For 0x00123456, 0xff0000ff, 0x800000ff the colour is 0x0000ff and allOpaque
    // ends false, which selects the 8-bit store.
    const auto look = [&](TBpp32 p) {
        if ((p >> 24) == 0)
            return true;
        if (!haveColour) {
            haveColour = true;
            rgb = p & 0xffffffu;
        } else if ((p & 0xffffffu) != rgb) {
            return false;
        }
        allOpaque = allOpaque && (p >> 24) == 255;
        return true;
    };
    const bool single = VisitTiles(store32, [&](int col, int row, const CImage32* tile, int, int, int w, int h) {
        if (!tile)
            return look(store32.TileFill(col, row));
        for (int y = 0; y < h; ++y) {
            const TBpp32* p = TileRow<CImage32>(tile, y);
            for (int x = 0; x < w; ++x)
                if (!look(p[x]))
                    return false;
        }
        return true;
    });
    if (!single)
        return false;

    // Every visible pixel has alpha 255 here, so one bit holds the coverage. A wholly transparent
    // layer also takes this branch, with rgb still 0.
    if (allOpaque) {
        if (!store1.Resize(store32.width, store32.height))
            return false;
        VisitTiles(store32, [&](int col, int row, const CImage32* tile, int x0, int y0, int w, int h) {
            if (!tile) {
                // The scan has shown that a fill's alpha is 0 or 255, so testing for non-zero
                // loses nothing. Setting the fill keeps an absent tile from being written pixel by
                // pixel.
                store1.SetTileFill(col, row, (store32.TileFill(col, row) >> 24) != 0 ? 1 : 0);
                return true;
            }
            for (int y = 0; y < h; ++y) {
                const TBpp32* p = TileRow<CImage32>(tile, y);
                for (int x = 0; x < w; ++x)
                    if ((p[x] >> 24) == 255)
                        store1.SetPixel(x0 + x, y0 + y, 1);
            }
            return true;
        });
        // The kind changes before the calls below because the thumbnail, level and histogram
        // methods choose their store by it.
        kind = kLayer1bpp;
        (void)ResizeLevels1(levels1);
    } else {
        if (!store8.Resize(store32.width, store32.height))
            return false;
        VisitTiles(store32, [&](int col, int row, const CImage32* tile, int x0, int y0, int w, int h) {
            if (!tile) {
                store8.SetTileFill(col, row, static_cast<TBpp8>(store32.TileFill(col, row) >> 24));
                return true;
            }
            for (int y = 0; y < h; ++y) {
                const TBpp32* p = TileRow<CImage32>(tile, y);
                for (int x = 0; x < w; ++x)
                    store8.SetPixel(x0 + x, y0 + y, static_cast<TBpp8>(p[x] >> 24));
            }
            return true;
        });
        kind = kLayer8bpp;
        (void)ResizeLevels8(levels8);
    }
    // The store now holds just coverage, so the shared RGB moves to the layer colour with full
    // alpha; 0x800000ff becomes coverage 128 and colour 0xff0000ff.
    color = 0xff000000u | rgb;
    ResizeThumbnail();
    RebuildLevels();
    ComputeHistogram();
    // The source is released last, after its pixels have been copied and the kind no longer points
    // to it.
    store32.Clear();
    return true;
}

bool CMangaLayer::Reduce8To1()
{
    if (kind != kLayer8bpp)
        return false;
    const auto twoLevel = [](TBpp8 v) { return v == 0 || v == 255; };
    const bool bits = VisitTiles(store8, [&](int col, int row, const CImage8* tile, int, int, int w, int h) {
        if (!tile)
            return twoLevel(store8.TileFill(col, row));
        for (int y = 0; y < h; ++y) {
            const TBpp8* p = TileRow<CImage8>(tile, y);
            for (int x = 0; x < w; ++x)
                if (!twoLevel(p[x]))
                    return false;
        }
        return true;
    });
    // The scan comes first, so a layer with a single grey value such as 128 is refused before
    // store1 is resized. The layer colour is left as it is in this reduction.
    if (!bits || !store1.Resize(store8.width, store8.height))
        return false;
    VisitTiles(store8, [&](int col, int row, const CImage8* tile, int x0, int y0, int w, int h) {
        if (!tile) {
            store1.SetTileFill(col, row, store8.TileFill(col, row) == 255 ? 1 : 0);
            return true;
        }
        for (int y = 0; y < h; ++y) {
            const TBpp8* p = TileRow<CImage8>(tile, y);
            // Only covered pixels are written; the others count on reading 0 in the store just
            // resized.
            for (int x = 0; x < w; ++x)
                if (p[x] == 255)
                    store1.SetPixel(x0 + x, y0 + y, 1);
        }
        return true;
    });
    kind = kLayer1bpp;
    (void)ResizeLevels1(levels1);
    ResizeThumbnail();
    RebuildLevels();
    ComputeHistogram();
    store8.Clear();
    return true;
}

} // namespace vorn
