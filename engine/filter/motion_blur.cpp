/*
 * Averages pixels along a line through each target pixel, tile by tile. A pass turns distance and
 * angle into fixed-point steps and a weight table, makes the target tiles with one work item per
 * tile, and then hands the items to ParallelFor. The tasks share the source, the weights and the
 * context read-only and write to separate tiles. Neighbouring tiles read each other's pixels, so
 * source and target must be different images; the in-place form copies the store first. The items
 * point at locals of the pass, which must stay alive until the tasks have finished.
 */
#include "engine/filter/motion_blur.h"

#include "engine/support/parallel.h"

#include <cmath>
#include <cstdlib>
#include <new>

namespace vorn {

namespace {

struct TMotionSteps {
    int n = 0;
    std::int64_t stepX = 0;
    std::int64_t stepY = 0;
    int margin = 1;
};

// Distance 10.3 at angle 0 gives n = 20, stepX = 32768 (half of 65536) and stepY = 0. A distance
// or angle that is not finite counts as 0.
TMotionSteps MotionSteps(double distance, double angle)
{
    TMotionSteps s;
    const long double twice = static_cast<long double>(std::isfinite(distance) ? distance : 0.0) * 2.0L;
    // The upper bound is tested before the cast, so a huge distance cannot overflow int. A
    // negative distance ends as n = 0, which leaves the centre tap alone.
    s.n = twice <= 0.0L ? 0 : (twice >= 1e6L ? 1000000 : static_cast<int>(twice));
    const double a = std::isfinite(angle) ? angle : 0.0;
    s.stepX = static_cast<std::int64_t>(static_cast<long double>(std::cos(a)) * 65536.0L * 0.5L);
    s.stepY = static_cast<std::int64_t>(static_cast<long double>(std::sin(a)) * 65536.0L * 0.5L);
    // Tiles as far as the blur reaches: n half pixels, plus the tile itself.
    s.margin = s.n < 128 ? 1 : (s.n < 256 ? 2 : 3);
    // n / 2 is the reach in whole pixels, rounded up here to tiles. Without it the margin would
    // stop at 3 and content further along a long blur would be missed.
    const int reach = (s.n / 2 + kTileSize - 1) / kTileSize;
    s.margin = std::max(s.margin, reach);
    return s;
}

// The work of one task. It owns nothing: weights, source, context and tile are borrowed, and x and
// y are the tile's top left pixel in the image.
template <class T>
struct TMotionBlurItem {
    TMotionSteps steps;
    const std::vector<std::uint32_t>* weights = nullptr;
    T* tile = nullptr;
    const TiledImage<T>* source = nullptr;
    int x = 0;
    int y = 0;
    const TFilterContext* context = nullptr;
};

// take(sx, sy, weight) for each tap of the blur line through (x, y) that
// lies inside the source.
template <class T, class TTake>
void ForEachLineTap(const TMotionBlurItem<T>& item, int x, int y, TTake take)
{
    const TiledImage<T>& src = *item.source;
    const int n = item.steps.n;
    for (int l = -n; l <= n; ++l) {
        // The shift floors, so with stepX = 32768 and n = 2 the offsets for l = -2..2 are -1, -1,
        // 0, 0, 1. The product is 64-bit, as l can reach a million.
        const std::int64_t sx = x + ((l * item.steps.stepX) >> 16);
        const std::int64_t sy = y + ((l * item.steps.stepY) >> 16);
        // A tap outside adds to neither the value sum nor the weight sum, which is what keeps
        // borders from darkening.
        if (sx < 0 || sy < 0 || sx >= src.width || sy >= src.height)
            continue;
        const std::uint64_t weight = (*item.weights)[static_cast<std::size_t>(std::abs(l))];
        take(static_cast<int>(sx), static_cast<int>(sy), weight);
    }
}

// With m in 0..255 the result stays a byte: m = 128, result 200 and old 100 give 38300 / 255 =
// 150. At 0 and 255 one input comes back exactly.
std::uint32_t MixChannel(std::uint32_t m, std::uint32_t result, std::uint32_t old)
{
    return (m * result + (255 - m) * old) / 255;
}

// Colour is summed by weight times alpha and alpha by weight, so transparent pixels dilute the
// opacity but not the colour. An opaque red and an empty tap of weight 100 each give alpha 25500 /
// 200 = 127 with red still 255.
TBpp32 BlurPixel(const TMotionBlurItem<CImage32>& item, int x, int y)
{
    const TiledImage32& src = *item.source;
    std::uint64_t sb = 0;
    std::uint64_t sg = 0;
    std::uint64_t sr = 0;
    std::uint64_t su = 0;
    std::uint64_t sw = 0;
    ForEachLineTap(item, x, y, [&](int sx, int sy, std::uint64_t t) {
        const TBpp32 c = src.GetPixel(sx, sy);
        const std::uint64_t u = t * (c >> 24);
        sb += u * (c & 0xff);
        sg += u * ((c >> 8) & 0xff);
        sr += u * ((c >> 16) & 0xff);
        su += u;
        sw += t;
    });
    // The centre tap is the pixel itself with weight 100, so this holds for no pixel inside the
    // source; it guards the divisions below.
    if (sw == 0)
        return 0;
    if (su > 0)
        return static_cast<TBpp32>((su / sw) << 24 | (sr / su) << 16 | (sg / su) << 8 | (sb / su));
    // Nothing opaque on the line: transparent, with the colour of its far end.
    const int n = item.steps.n;
    const std::int64_t ex = x + ((n * item.steps.stepX) >> 16);
    const std::int64_t ey = y + ((n * item.steps.stepY) >> 16);
    if (ex < 0 || ey < 0 || ex >= src.width || ey >= src.height)
        return 0;
    return src.GetPixel(static_cast<int>(ex), static_cast<int>(ey)) & 0x00ffffffu;
}

TBpp8 BlurPixel(const TMotionBlurItem<CImage8>& item, int x, int y)
{
    const TiledImage8& src = *item.source;
    std::uint64_t sv = 0;
    std::uint64_t sw = 0;
    ForEachLineTap(item, x, y, [&](int sx, int sy, std::uint64_t t) {
        sv += t * src.GetPixel(sx, sy);
        sw += t;
    });
    return static_cast<TBpp8>(sw ? sv / sw : 0);
}

TBpp32 Mix(TBpp32 result, TBpp32 old, std::uint32_t m)
{
    TBpp32 out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= MixChannel(m, (result >> shift) & 0xff, (old >> shift) & 0xff) << shift;
    return out;
}

TBpp8 Mix(TBpp8 result, TBpp8 old, std::uint32_t m)
{
    return static_cast<TBpp8>(MixChannel(m, result, old));
}

// Computes one whole tile, cut at the image's right and bottom edges. The work rectangle chose the
// tile but does not limit the pixels: without a mask all of them are replaced.
template <class T>
void MotionBlurTileTask(void* param)
{
    int slot = 0;
    int count = 0;
    int serial = 0;
    const auto* item =
        static_cast<const TMotionBlurItem<T>*>(static_cast<TParallelFuncParam*>(param)->Get(slot, count, serial));
    const TiledImage<T>& src = *item->source;
    const TFilterContext& context = *item->context;
    for (int i = 0; i < kTileSize; ++i) {
        const int y = item->y + i;
        if (y >= src.height)
            break;
        for (int j = 0; j < kTileSize; ++j) {
            const int x = item->x + j;
            if (x >= src.width)
                break;
            auto value = BlurPixel(*item, x, y);
            if (context.mask) {
                const std::uint32_t m = MaskValueAt(context, x, y);
                // The old pixel comes from the source, since the target's tile is being
                // overwritten.
                if (m < 255)
                    value = Mix(value, src.GetPixel(x, y), m);
            }
            item->tile->Data()[i * kTileSize + j] = value;
        }
    }
}

// Every allocation comes before the first pixel is written: a refusal ends
// the pass with the target reading as it did (a tile it made holds the
// position's fill).
template <class T>
int MotionBlurPassOrThrow(const TFilterContext& context, const TiledImage<T>& source, TiledImage<T>& target,
                          double distance, double angle)
{
    const TMotionSteps steps = MotionSteps(distance, angle);
    const std::vector<std::uint32_t> weights = MotionBlurWeights(steps.n);
    std::vector<TMotionBlurItem<T>> items;
    bool whole = true;
    int firstColumn = 0;
    int firstRow = 0;
    int columns = 0;
    int rows = 0;
    GetTileRectWithMargin(context.work, firstColumn, firstRow, columns, rows);
    // True when a source tile within the margin is stored or has a fill other than the default.
    // Asked before GetTile, it keeps target tiles from being made where the blur has nothing to
    // spread.
    auto near = [&](int column, int row) {
        for (int r = row - steps.margin; r <= row + steps.margin; ++r)
            for (int c = column - steps.margin; c <= column + steps.margin; ++c)
                if (source.IsInGrid(c, r) && (source.FindTile(c, r) || source.TileFill(c, r) != source.defaultFill))
                    return true;
        return false;
    };
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const int column = firstColumn + c;
            const int row = firstRow + r;
            if (!target.IsInGrid(column, row) || !near(column, row))
                continue;
            T* tile = target.GetTile(column, row);
            if (!tile) {
                // Blurring the rest would leave this tile as it was among
                // blurred ones.
                whole = false;
                break;
            }
            items.push_back(
                TMotionBlurItem<T>{steps, &weights, tile, &source, column * kTileSize, row * kTileSize, &context});
        }
    // The break above leaves just the column loop, but whole stays false through the later rows,
    // so the pass ends here with no pixel blurred.
    if (!whole)
        return 0;
    // Addresses are taken once items is complete, because push_back may move its elements.
    std::vector<void*> pointers;
    pointers.reserve(items.size());
    for (auto& item : items)
        pointers.push_back(&item);
    ParallelFor(MotionBlurTileTask<T>, pointers, context.progress);
    return 1;
}

template <class T>
int MotionBlurPass(const TFilterContext& context, const TiledImage<T>& source, TiledImage<T>& target,
                   double distance, double angle)
{
    // The weight table, the item list and the pointer list can also run out of memory; that
    // becomes the same 0 as a refused tile.
    try {
        return MotionBlurPassOrThrow(context, source, target, distance, angle);
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

// The store blurred from a copy of itself; when the copy or the pass runs
// out of memory the store keeps (or takes back) what it held.
template <class T>
int MotionBlurInPlace(const TFilterContext& context, TiledImage<T>& store, double distance, double angle)
{
    TiledImage<T> copy;
    if (!copy.Assign(store))
        return 0;
    if (!MotionBlurPass(context, copy, store, distance, angle)) {
        // Swapping needs no new pixel copy, so the old content comes back even when memory is
        // short.
        store.SwapContent(copy);
        return 0;
    }
    return 1;
}

} // namespace

// For n = 2, s is 0.66 and the weights are 100, 31 and 1. As s grows with n, the last weight is 1
// for any positive n, so the farthest taps still count.
std::vector<std::uint32_t> MotionBlurWeights(int n)
{
    if (n <= 0)
        return {100};
    std::vector<std::uint32_t> w(static_cast<std::size_t>(n) + 1);
    const long double s = 0.33L * n;
    for (int i = 0; i <= n; ++i) {
        const double e = std::exp(static_cast<double>(-(static_cast<long double>(i) * i) / (2.0L * s * s)));
        w[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(100.0 * e);
    }
    return w;
}

int MotionBlurPass32(const TFilterContext& context, const TiledImage32& source, TiledImage32& target,
                     double distance, double angle)
{
    return MotionBlurPass(context, source, target, distance, angle);
}

int MotionBlurPass8(const TFilterContext& context, const TiledImage8& source, TiledImage8& target, double distance,
                    double angle)
{
    return MotionBlurPass(context, source, target, distance, angle);
}

int MotionBlur32(const TFilterContext& context, TiledImage32& store, double distance, double angle)
{
    return MotionBlurInPlace(context, store, distance, angle);
}

int MotionBlur8(const TFilterContext& context, TiledImage8& store, double distance, double angle)
{
    return MotionBlurInPlace(context, store, distance, angle);
}

} // namespace vorn
