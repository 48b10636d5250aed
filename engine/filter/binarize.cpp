/*
 * Reduces a layer to two values by comparing each pixel's ink measure with one threshold, which
 * the caller gives or a histogram supplies. The automatic calls count the whole layer into 256
 * bins, pick the split that separates the two groups best and pass it on to the fixed-threshold
 * calls. Those hand a small operator to ApplyPixelOperation, which runs it over the layer.
 */
#include "engine/filter/binarize.h"

#include "engine/filter/pixel_walk_kernels.h"

#include <algorithm>

namespace vorn {

namespace {

// Transparent pixels have darkness 0, so a threshold of 0 turns even them into opaque black.
struct TBinarizeOp32 {
    int threshold = 0;
    TBpp32 operator()(TBpp32 p) const { return Darkness32(p) >= threshold ? 0xff000000u : 0u; }
};

struct TBinarizeOp8 {
    int threshold = 0;
    TBpp8 operator()(TBpp8 v) const { return v >= threshold ? 255 : 0; }
};

// Every pixel of the store's width and height, absent tiles by their fill,
// counted through the value function.
template <class T, class TValue>
void CountLayer(const TiledImage<T>& layer, std::uint32_t (&bins)[256], TValue&& value)
{
    for (int row = 0; row < layer.tilesDown; ++row) {
        // Tiles in the last row and column may reach past the layer, so the counts are clipped to
        // its size and padding never enters the histogram.
        const int rows = std::min(kTileSize, layer.height - row * kTileSize);
        for (int col = 0; col < layer.tilesAcross; ++col) {
            const int columns = std::min(kTileSize, layer.width - col * kTileSize);
            const T* tile = layer.FindTile(col, row);
            if (!tile) {
                // An absent tile has one value throughout, so its clipped area goes into a single
                // bin at once.
                bins[value(layer.TileFill(col, row))] += static_cast<std::uint32_t>(rows * columns);
                continue;
            }
            for (int y = 0; y < rows; ++y) {
                const auto* p = tile->Data() + y * kTileSize;
                for (int x = 0; x < columns; ++x)
                    ++bins[value(p[x])];
            }
        }
    }
}

} // namespace

int OtsuThresholdOfHistogram(const std::uint32_t (&bins)[256])
{
    // Both sums are 64-bit because a count multiplied by a value of up to 255 can outgrow the
    // 32-bit bins.
    std::uint64_t total = 0;
    std::uint64_t moment = 0;
    for (int i = 0; i < 256; ++i) {
        total += bins[i];
        moment += static_cast<std::uint64_t>(i) * bins[i];
    }
    int best = -1;
    double bestScore = 0.0;
    std::uint64_t w0 = 0;
    std::uint64_t m = 0;
    // Split t puts values 0..t in the lower group. 255 is left out because it would leave the
    // upper group empty.
    for (int t = 0; t < 255; ++t) {
        w0 += bins[t];
        m += static_cast<std::uint64_t>(t) * bins[t];
        const std::uint64_t w1 = total - w0;
        // An empty group has no mean, and skipping it also avoids a division by zero.
        if (w0 == 0 || w1 == 0)
            continue;
        const double mean0 = static_cast<double>(m) / static_cast<double>(w0);
        const double mean1 = static_cast<double>(moment - m) / static_cast<double>(w1);
        const double d = mean0 - mean1;
        const double score = static_cast<double>(w0) * static_cast<double>(w1) * d * d;
        // The strict comparison keeps the lowest of equal splits. With only the values 0 and 200
        // present, splits 0..199 all score the same, so best stays 0 and the threshold becomes 1.
        if (score > bestScore) {
            bestScore = score;
            best = t;
        }
    }
    // The lower group includes best itself while ink starts at the threshold, hence the + 1.
    return best < 0 ? 128 : best + 1;
}

int OtsuThreshold32(const TiledImage32& layer)
{
    std::uint32_t bins[256] = {};
    CountLayer(layer, bins, [](TBpp32 p) { return Darkness32(p); });
    return OtsuThresholdOfHistogram(bins);
}

int OtsuThreshold8(const TiledImage8& layer)
{
    std::uint32_t bins[256] = {};
    CountLayer(layer, bins, [](TBpp8 v) { return static_cast<int>(v); });
    return OtsuThresholdOfHistogram(bins);
}

void Binarize32(const TFilterContext& context, TiledImage32& layer, int threshold)
{
    // The mask wraps instead of clamping, so 256 acts as 0 and makes everything ink.
    ApplyPixelOperation(context, layer, TBinarizeOp32{threshold & 0xff});
}

void Binarize8(const TFilterContext& context, TiledImage8& layer, int threshold)
{
    ApplyPixelOperation(context, layer, TBinarizeOp8{threshold & 0xff});
}

void BinarizeAuto32(const TFilterContext& context, TiledImage32& layer)
{
    // The argument is evaluated before the call begins, so the histogram is complete before any
    // pixel is overwritten.
    Binarize32(context, layer, OtsuThreshold32(layer));
}

void BinarizeAuto8(const TFilterContext& context, TiledImage8& layer)
{
    Binarize8(context, layer, OtsuThreshold8(layer));
}

} // namespace vorn
