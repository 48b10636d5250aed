/*
 * Counts channel values into bins and draws the bins as column charts. For 32-bit pixels two
 * walkers, one for plain images and one for tiled stores, pass a pixel value and a weight to a
 * callback, which alone decides the bins to raise. The drawing functions map each target column to
 * a bin, scale its bar by the largest count and shade the column last, over the bar.
 */
#include "engine/filter/histogram.h"

#include "engine/image/image32.h"
#include "engine/image/image8.h"

#include <algorithm>

namespace vorn {

namespace {

// The callback gets a weight of 1 here so that it can also serve CountTiled32, where one call may
// stand for a whole tile.
template <class TCount>
void CountPixels32(const TBpp32* p, std::int64_t n, TCount&& count)
{
    for (std::int64_t i = 0; i < n; ++i)
        if (p[i] >> 24)
            count(p[i], 1u);
}

// Every pixel of the store, absent tiles counted in one step by their fill.
template <class TCount>
void CountTiled32(const TiledImage32& store, TCount&& count)
{
    for (int row = 0; row < store.tilesDown; ++row) {
        // Tiles on the lower and right edges may reach past the store. A height of 300 with tiles
        // of 128 leaves 44 rows in the third.
        const int rows = std::min(kTileSize, store.height - row * kTileSize);
        for (int col = 0; col < store.tilesAcross; ++col) {
            const int columns = std::min(kTileSize, store.width - col * kTileSize);
            const CImage32* tile = store.FindTile(col, row);
            if (!tile) {
                // One call with the tile's area gives the same bins as visiting its pixels: 128 by
                // 44 adds 5632 at once.
                const TBpp32 fill = store.TileFill(col, row);
                if (fill >> 24)
                    count(fill, static_cast<std::uint32_t>(rows * columns));
                continue;
            }
            // Rows lie kTileSize apart even where the tile is clipped, so each visible row is
            // counted on its own.
            for (int y = 0; y < rows; ++y)
                CountPixels32(tile->Data() + y * kTileSize, columns, count);
        }
    }
}

// Column 300 of 512 gives bin 150. A target narrower than 256 skips bins: at width 100, column 1
// shows bin 2. Width must not be 0, which holds for callers looping over the columns.
int BinOfColumn(int j, int width)
{
    const int b = static_cast<int>(static_cast<double>(j) / width * 256.0);
    return b > 255 ? 255 : b;
}

// m is the maximum so far, so calls can be chained over several channels.
std::uint32_t LargestCount(const THistogramBins& bins, std::uint32_t m)
{
    for (std::uint32_t c : bins)
        m = std::max(m, c);
    return m;
}

// Both low and high count as inside. If low is greater than high, every column is shaded.
void ShadeOutside(CImage32& target, int j, int bin, int low, int high)
{
    if (bin < low || bin > high)
        target.BlendVSpan(j, 0, target.height - 1, 0xffa0a0a0u, 64);
}

} // namespace

void Histogram32(THistogramBins& bins, const CImage32& image)
{
    // The width is widened before multiplying, so a large image does not overflow 32 bits.
    CountPixels32(image.Data(), static_cast<std::int64_t>(image.width) * image.height, [&](TBpp32 p, std::uint32_t k) {
        bins[(p >> 16) & 0xff] += k;
        bins[(p >> 8) & 0xff] += k;
        bins[p & 0xff] += k;
    });
}

void HistogramRgb32(THistogramBins& red, THistogramBins& green, THistogramBins& blue, const CImage32& image)
{
    CountPixels32(image.Data(), static_cast<std::int64_t>(image.width) * image.height, [&](TBpp32 p, std::uint32_t k) {
        red[(p >> 16) & 0xff] += k;
        green[(p >> 8) & 0xff] += k;
        blue[p & 0xff] += k;
    });
}

// With no alpha to test, every pixel counts, value 0 included.
void Histogram8(THistogramBins& bins, const CImage8& image)
{
    const TBpp8* p = image.Data();
    const std::int64_t n = static_cast<std::int64_t>(image.width) * image.height;
    for (std::int64_t i = 0; i < n; ++i)
        ++bins[p[i]];
}

void HistogramTiled32(THistogramBins& bins, const TiledImage32& store)
{
    CountTiled32(store, [&](TBpp32 p, std::uint32_t k) {
        bins[(p >> 16) & 0xff] += k;
        bins[(p >> 8) & 0xff] += k;
        bins[p & 0xff] += k;
    });
}

void HistogramRgbTiled32(THistogramBins& red, THistogramBins& green, THistogramBins& blue,
                         const TiledImage32& store)
{
    CountTiled32(store, [&](TBpp32 p, std::uint32_t k) {
        red[(p >> 16) & 0xff] += k;
        green[(p >> 8) & 0xff] += k;
        blue[p & 0xff] += k;
    });
}

void HistogramTiled8(THistogramBins& bins, const TiledImage8& store)
{
    for (int row = 0; row < store.tilesDown; ++row) {
        const int rows = std::min(kTileSize, store.height - row * kTileSize);
        for (int col = 0; col < store.tilesAcross; ++col) {
            const int columns = std::min(kTileSize, store.width - col * kTileSize);
            const CImage8* tile = store.FindTile(col, row);
            if (!tile) {
                // Unlike the 32-bit walker this has no fill to skip; an absent tile of value 0
                // raises bin 0.
                bins[store.TileFill(col, row)] += static_cast<std::uint32_t>(rows * columns);
                continue;
            }
            for (int y = 0; y < rows; ++y) {
                const TBpp8* p = tile->Data() + y * kTileSize;
                for (int x = 0; x < columns; ++x)
                    ++bins[p[x]];
            }
        }
    }
}

void DrawHistogram(const THistogramBins& red, const THistogramBins& green, const THistogramBins& blue,
                   CImage32& target, double scale, int low, int high)
{
    target.Fill(0xff404040u);
    // One maximum over all three channels keeps their bars comparable in height.
    const std::uint32_t m = LargestCount(blue, LargestCount(green, LargestCount(red, 0)));
    const int h = target.height;
    const THistogramBins* channels[3] = {&red, &green, &blue};
    const TBpp32 colours[3] = {0xffff0000u, 0xff00ff00u, 0xff0000ffu};
    for (int j = 0; j < target.width; ++j) {
        const int bin = BinOfColumn(j, target.width);
        // With all bins empty the division is skipped, while background and shading are still
        // drawn.
        if (m != 0)
            for (int c = 0; c < 3; ++c) {
                // A count of 50 with a maximum of 200 gives 0.25; at height 100 and scale 1, k is
                // 25 and rows 99 to 75 are filled.
                const double share = static_cast<double>((*channels[c])[bin]) / m;
                const int k = static_cast<int>(scale * (h * share));
                // The test for y >= 0 cuts off bars that a scale above 1 would carry past the top.
                for (int y = h - 1; y >= h - k && y >= 0; --y)
                    target.AddPixel(j, y, colours[c], 162);
            }
        ShadeOutside(target, j, bin, low, high);
    }
}

void DrawHistogramSingle(const THistogramBins& bins, CImage32& target, double scale, TBpp32 colour, int low,
                         int high)
{
    target.Fill(0xffffffffu);
    const std::uint32_t m = LargestCount(bins, 0);
    const int h = target.height;
    for (int j = 0; j < target.width; ++j) {
        const int bin = BinOfColumn(j, target.width);
        if (m != 0) {
            // A count of 0 gives h - 1, the bottom row; the largest count at scale 1 gives -1,
            // which is raised to 0 below.
            const int top = h - static_cast<int>(scale * (static_cast<double>(bins[bin]) / m * h)) - 1;
            target.BlendVSpan(j, h - 1, top < 0 ? 0 : top, colour, 255);
        }
        ShadeOutside(target, j, bin, low, high);
    }
}

} // namespace vorn
