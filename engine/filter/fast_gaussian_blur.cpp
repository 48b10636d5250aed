#include "engine/filter/fast_gaussian_blur.h"

#include "engine/filter/sum_lanes.h"
#include "engine/image/image32.h"
#include "engine/image/image8.h"
#include "engine/support/parallel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace vorn {

namespace {

// Beyond this sigma every window spans any image the engine can hold.
constexpr double kMaxSigma = 1.0e6;

// Floor division of non-negative sums through a reciprocal, corrected to the
// exact quotient: integer division per channel and pass would dominate the
// blur's time. Sums stay far below 2^53, so the estimate is off by at most 1.
struct TDivisor {
    std::int64_t d = 1;
    double inverse = 1.0;

    explicit TDivisor(std::int64_t divisor)
        : d(divisor), inverse(1.0 / static_cast<double>(divisor))
    {
    }
    std::int64_t Quotient(std::int64_t n) const
    {
        std::int64_t q = static_cast<std::int64_t>(static_cast<double>(n) * inverse);
        if ((q + 1) * d <= n)
            ++q;
        else if (q * d > n)
            --q;
        return q;
    }
};

// Sums of the 32-bit passes: colour weighted by alpha, and alpha.
struct TSum32 {
    std::int64_t b = 0;
    std::int64_t g = 0;
    std::int64_t r = 0;
    std::int64_t a = 0;
};

struct TPixel32Traits {
    using Pixel = TBpp32;
    using Sum = TSum32;
    static void Add(Sum& s, Pixel p, std::int64_t times)
    {
        const std::int64_t a = (p >> 24) * times;
        if (a == 0)
            return;
        s.a += a;
        s.r += a * ((p >> 16) & 0xffu);
        s.g += a * ((p >> 8) & 0xffu);
        s.b += a * (p & 0xffu);
    }
    static void Move(Sum& s, Pixel in, Pixel out)
    {
        Add(s, in, 1);
        Add(s, out, -1);
    }
    // Means round to nearest: six truncating passes would darken the
    // result by up to three steps. Colour is the alpha-weighted mean
    // (sumC / sumA), exact for a one-colour source at any alpha.
    // opaque: the divisor 255 w of a window of opaque pixels, the common case.
    static Pixel Out(const Sum& s, const TDivisor& w, const TDivisor& opaque)
    {
        std::int64_t a = w.Quotient(s.a + w.d / 2);
        if (a > 254)
            a = 255;
        if (a <= 0 || s.a <= 0)
            return 0;
        const TDivisor alpha = s.a == opaque.d ? opaque : TDivisor(s.a);
        const std::int64_t half = s.a / 2;
        const auto channel = [&](std::int64_t c) {
            return static_cast<TBpp32>(std::min<std::int64_t>(alpha.Quotient(c + half), 255));
        };
        return static_cast<TBpp32>(a) << 24 | channel(s.r) << 16 | channel(s.g) << 8 | channel(s.b);
    }
};

struct TPixel8Traits {
    using Pixel = TBpp8;
    using Sum = std::int64_t;
    static void Add(Sum& s, Pixel p, std::int64_t times) { s += p * times; }
    static void Move(Sum& s, Pixel in, Pixel out) { s += static_cast<int>(in) - static_cast<int>(out); }
    static Pixel Out(const Sum& s, const TDivisor& w, const TDivisor&)
    {
        return static_cast<Pixel>(std::min<std::int64_t>(w.Quotient(s + w.d / 2), 255));
    }
};

// `lines` lines side by side (lineStep apart), each `length` pixels long
// (stride apart): d[j] = mean of s over [j - r, j + r], positions outside
// the line replaced by its nearest end. Reads stay inside the line for any
// length and radius.
template <class TTraits>
void BoxLines(typename TTraits::Pixel* dst, const typename TTraits::Pixel* src, int lines, std::ptrdiff_t lineStep,
              int length, std::ptrdiff_t stride, int r, std::vector<typename TTraits::Sum>& sums)
{
    using Sum = typename TTraits::Sum;
    const TDivisor w(2 * std::int64_t{r} + 1);
    const TDivisor opaque(255 * w.d);
    const int last = length - 1;
    sums.assign(static_cast<std::size_t>(lines), Sum{});
    // Window of j = 0: r copies of the first pixel, pixels 0..min(r, last),
    // and the last pixel for the positions past the end.
    for (int k = 0; k < lines; ++k) {
        const auto* s = src + k * lineStep;
        Sum& sum = sums[static_cast<std::size_t>(k)];
        TTraits::Add(sum, s[0], r);
        const int inside = std::min(r, last);
        for (int i = 0; i <= inside; ++i)
            TTraits::Add(sum, s[i * stride], 1);
        if (r > last)
            TTraits::Add(sum, s[last * stride], r - last);
    }
    for (int j = 0; j < length; ++j) {
        auto* d = dst + j * stride;
        if (j > 0) {
            const std::ptrdiff_t in = std::min<std::int64_t>(std::int64_t{j} + r, last) * stride;
            const std::ptrdiff_t out = std::max<std::int64_t>(std::int64_t{j} - r - 1, 0) * stride;
            for (int k = 0; k < lines; ++k) {
                const auto* s = src + k * lineStep;
                TTraits::Move(sums[static_cast<std::size_t>(k)], s[in], s[out]);
            }
        }
        for (int k = 0; k < lines; ++k)
            d[k * lineStep] = TTraits::Out(sums[static_cast<std::size_t>(k)], w, opaque);
    }
}

// --- 32-bit passes on eight lanes ----------------------------------------------
// The same means as TPixel32Traits with 32-bit sums, for every window whose
// sums stay below 2^31 (255 x 255 x w plus the rounding halves); quotients
// come exact from doubles (sum_lanes.h), so the bytes equal the scalar road.

using namespace sum_lanes;

constexpr int kMaxLaneWindow = 32767;

VORN_VECTOR_INLINE vu8 LoadPixels8(const TBpp32* p, int lanes)
{
    if (lanes == kLanes)
        return LoadV<vu8>(p);
    vu8 v = {};
    std::memcpy(&v, p, sizeof(TBpp32) * static_cast<std::size_t>(lanes));
    return v;
}

VORN_VECTOR_INLINE void StorePixels8(TBpp32* p, const vu8& v, int lanes)
{
    if (lanes == kLanes)
        StoreV(p, v);
    else
        std::memcpy(p, &v, sizeof(TBpp32) * static_cast<std::size_t>(lanes));
}

// Rounded means of eight windows of w = 2r + 1 pixels: alpha (SA + r) / w,
// colour (SC + SA / 2) / SA, the pixel 0 where alpha rounds to 0.
// The divisors of one window width w = 2r + 1.
struct TLaneWindow {
    int r = 0;
    std::int32_t opaque = 255;  // SA of a window of opaque pixels
    double invW = 1.0;
    double invOpaque = 1.0 / 255.0;
    explicit TLaneWindow(int radius)
        : r(radius), opaque(255 * (2 * radius + 1)), invW(1.0 / (2 * radius + 1)), invOpaque(1.0 / opaque)
    {
    }
};

VORN_VECTOR_INLINE vu8 RoundedMeans8(const vi8& sa, const vi8& sr, const vi8& sg, const vi8& sb,
                                     const TLaneWindow& win)
{
    const vd4 invW = {win.invW, win.invW, win.invW, win.invW};
    vi8 a = Quotient8(sa + win.r, invW, invW);
    a = a > 255 ? 255 : a;
    // Windows of opaque pixels, the usual case, share one divisor.
    vd4 lo;
    vd4 hi;
    if (AllLanes(sa == win.opaque))
        lo = hi = vd4{win.invOpaque, win.invOpaque, win.invOpaque, win.invOpaque};
    else
        Reciprocal8(sa - (sa == 0), lo, hi);
    const vi8 half = sa >> 1;
    auto channel = [&](const vi8& c) {
        const vi8 q = Quotient8(c + half, lo, hi);
        return (vu8)(q > 255 ? 255 : q);
    };
    const vu8 packed = (vu8)a << 24 | channel(sr) << 16 | channel(sg) << 8 | channel(sb);
    return packed & ~(vu8)(a == 0);
}

// One vertical pass over columns [x, x + count) of `height` rows, `stride`
// pixels apart; sums holds 4 x RoundUp8(count) ints.
VORN_VECTOR_CLONES
void LaneColumns32(TBpp32* dst, const TBpp32* src, std::ptrdiff_t stride, int count, int height, int r,
                   std::int32_t* sums)
{
    const int padded = RoundUp8(count);
    std::int32_t* sa = sums;
    std::int32_t* sr = sums + padded;
    std::int32_t* sg = sums + 2 * padded;
    std::int32_t* sb = sums + 3 * padded;
    const int last = height - 1;
    auto add = [&](int k, int lanes, const TBpp32* row, std::int32_t times) {
        vi8 a;
        vi8 cr;
        vi8 cg;
        vi8 cb;
        Weighted8(LoadPixels8(row + k, lanes), a, cr, cg, cb);
        StoreV(sa + k, LoadV<vi8>(sa + k) + a * times);
        StoreV(sr + k, LoadV<vi8>(sr + k) + cr * times);
        StoreV(sg + k, LoadV<vi8>(sg + k) + cg * times);
        StoreV(sb + k, LoadV<vi8>(sb + k) + cb * times);
    };
    std::memset(sums, 0, sizeof(std::int32_t) * 4 * static_cast<std::size_t>(padded));
    for (int k = 0; k < count; k += kLanes) {
        const int lanes = std::min(kLanes, count - k);
        add(k, lanes, src, r + 1);
        for (int i = 1; i <= std::min(r, last); ++i)
            add(k, lanes, src + i * stride, 1);
        if (r > last)
            add(k, lanes, src + last * stride, r - last);
    }
    const TLaneWindow win(r);
    for (int j = 0; j < height; ++j) {
        const TBpp32* in = src + std::min(j + r, last) * stride;
        const TBpp32* out = src + std::max(j - r - 1, 0) * stride;
        TBpp32* d = dst + j * stride;
        for (int k = 0; k < count; k += kLanes) {
            const int lanes = std::min(kLanes, count - k);
            vi8 a = LoadV<vi8>(sa + k);
            vi8 cr = LoadV<vi8>(sr + k);
            vi8 cg = LoadV<vi8>(sg + k);
            vi8 cb = LoadV<vi8>(sb + k);
            if (j > 0) {
                // Rows lie a stride apart: fetch the next row's pixels ahead.
                __builtin_prefetch(in + stride + k);
                vi8 ia, ir, ig, ib, oa, orr, og, ob;
                Weighted8(LoadPixels8(in + k, lanes), ia, ir, ig, ib);
                Weighted8(LoadPixels8(out + k, lanes), oa, orr, og, ob);
                a += ia - oa;
                cr += ir - orr;
                cg += ig - og;
                cb += ib - ob;
                StoreV(sa + k, a);
                StoreV(sr + k, cr);
                StoreV(sg + k, cg);
                StoreV(sb + k, cb);
            }
            StorePixels8(d + k, RoundedMeans8(a, cr, cg, cb, win), lanes);
        }
    }
}

// One band of one pass: rows [first, end) for a horizontal pass, columns
// for a vertical one (handled a strip of columns at a time, reading whole
// rows, which keeps the memory walk sequential).
template <class TTraits>
struct TBoxBlurBand {
    typename TTraits::Pixel* dst = nullptr;
    const typename TTraits::Pixel* src = nullptr;
    int width = 0;
    int height = 0;
    int radius = 0;
    int first = 0;
    int end = 0;
    bool vertical = false;
};

template <class TTraits>
void* BoxBlurBandTask(void* param)
{
    const auto* b = static_cast<const TBoxBlurBand<TTraits>*>(param);
    std::vector<typename TTraits::Sum> sums;
    if (!b->vertical) {
        for (int y = b->first; y < b->end; ++y) {
            const std::ptrdiff_t row = static_cast<std::ptrdiff_t>(y) * b->width;
            BoxLines<TTraits>(b->dst + row, b->src + row, 1, 0, b->width, 1, b->radius, sums);
        }
        return nullptr;
    }
    constexpr int kStrip = 256;
    for (int x = b->first; x < b->end; x += kStrip) {
        const int n = std::min(kStrip, b->end - x);
        BoxLines<TTraits>(b->dst + x, b->src + x, n, 1, b->height, b->width, b->radius, sums);
    }
    return nullptr;
}

// Rows go through the column pass too: a block of rows is turned into
// columns in a scratch, blurred down, and turned back.
void* LaneBandTask(void* param)
{
    const auto* b = static_cast<const TBoxBlurBand<TPixel32Traits>*>(param);
    constexpr int kStrip = 256;
    std::vector<std::int32_t> sums(4 * static_cast<std::size_t>(kStrip));
    if (b->vertical) {
        for (int x = b->first; x < b->end; x += kStrip)
            LaneColumns32(b->dst + x, b->src + x, b->width, std::min(kStrip, b->end - x), b->height, b->radius,
                          sums.data());
        return nullptr;
    }
    constexpr int kBlock = 32;
    const std::size_t width = static_cast<std::size_t>(b->width);
    std::vector<TBpp32> across(width * kBlock);
    std::vector<TBpp32> blurred(width * kBlock);
    for (int y = b->first; y < b->end; y += kBlock) {
        const int rows = std::min(kBlock, b->end - y);
        for (int i = 0; i < rows; ++i) {
            const TBpp32* row = b->src + static_cast<std::size_t>(y + i) * width;
            for (std::size_t x = 0; x < width; ++x)
                across[x * kBlock + static_cast<std::size_t>(i)] = row[x];
        }
        LaneColumns32(blurred.data(), across.data(), kBlock, rows, b->width, b->radius, sums.data());
        for (int i = 0; i < rows; ++i) {
            TBpp32* row = b->dst + static_cast<std::size_t>(y + i) * width;
            for (std::size_t x = 0; x < width; ++x)
                row[x] = blurred[x * kBlock + static_cast<std::size_t>(i)];
        }
    }
    return nullptr;
}

template <class TTraits>
void RunPass(typename TTraits::Pixel* dst, const typename TTraits::Pixel* src, int width, int height, int radius,
             bool vertical)
{
    const int count = vertical ? width : height;
    int n = std::max(1, FilterThreadCount());
    n = std::min(n, count);
    std::vector<TBoxBlurBand<TTraits>> bands(static_cast<std::size_t>(n));
    std::vector<void*> items;
    for (int i = 0; i < n; ++i) {
        const TRowBand band = RowBand(count, n, i);
        bands[static_cast<std::size_t>(i)] =
            TBoxBlurBand<TTraits>{dst, src, width, height, radius, band.top, band.top + band.rows, vertical};
        items.push_back(&bands[static_cast<std::size_t>(i)]);
    }
    void* (*task)(void*) = BoxBlurBandTask<TTraits>;
    if constexpr (std::is_same_v<TTraits, TPixel32Traits>)
        if (2 * radius + 1 <= kMaxLaneWindow)
            task = LaneBandTask;
    if (n == 1) {
        task(items[0]);
        return;
    }
    ParallelRun(n, task, items);
}

// False when the scratch image cannot be had, or when progress, reported
// after each box, answers 0 (the image then holds the boxes done).
template <class TTraits, class TImage>
bool Passes(TImage& image, double sigma, TProgressCallback progress)
{
    const TBoxSizes sizes = BoxSizesForSigma(sigma);
    const int w = image.width;
    const int h = image.height;
    TImage scratch;
    if (!scratch.Resize(w, h) || scratch.width != w || scratch.height != h)
        return false;
    for (int i = 0; i < 3; ++i) {
        const int r = sizes.Radius(i);
        RunPass<TTraits>(scratch.Data(), image.Data(), w, h, r, false);
        RunPass<TTraits>(image.Data(), scratch.Data(), w, h, r, true);
        if (ReportProgress(progress, i + 1, 3) == 0)
            return false;
    }
    return true;
}

template <class TTraits, class TImage, class T>
bool BlurTiled(const TFilterContext& context, TiledImage<T>& store, double sigma)
{
    using Pixel = typename TTraits::Pixel;
    if (!(sigma > 0))
        return true;
    const TRect content = GetFilterTileRect(context, store, false);
    if (content.IsNull())
        return true;
    const int margin = BoxSizesForSigma(sigma).Margin();
    const int x0 = std::max(content.x - margin, 0);
    const int y0 = std::max(content.y - margin, 0);
    const int x1 = static_cast<int>(std::min<std::int64_t>(std::int64_t{content.x} + content.width + margin, store.width));
    const int y1 = static_cast<int>(std::min<std::int64_t>(std::int64_t{content.y} + content.height + margin, store.height));
    const TRect grown(x0, y0, x1 - x0, y1 - y0);
    TImage plain;
    if (!plain.Resize(grown.width, grown.height) || plain.width != grown.width || plain.height != grown.height)
        return false;
    std::vector<Pixel> row(static_cast<std::size_t>(store.tilesAcross + 1) * kTileSize);
    for (int y = 0; y < grown.height; ++y) {
        Pixel* out = plain.Data() + static_cast<std::ptrdiff_t>(y) * grown.width;
        if (store.ReadRow(row.data(), grown.x, grown.y + y, grown.width))
            std::copy_n(row.data() + grown.x, grown.width, out);
        else
            std::fill_n(out, grown.width, Pixel{});
    }
    if (!Passes<TTraits>(plain, sigma, context.progress))
        return false;
    std::vector<std::uint8_t> maskRow;
    if (context.mask)
        maskRow.resize(static_cast<std::size_t>(context.mask->tilesAcross + 1) * kTileSize);
    for (int y = 0; y < grown.height; ++y) {
        const int ty = grown.y + y;
        if (!store.ReadRow(row.data(), grown.x, ty, grown.width))
            continue;
        const Pixel* blurred = plain.Data() + static_cast<std::ptrdiff_t>(y) * grown.width;
        if (!context.mask) {
            std::copy_n(blurred, grown.width, row.data() + grown.x);
        } else {
            // Mask positions outside the mask select nothing.
            for (int i = 0; i < grown.width; ++i)
                if (MaskValueAt(context, grown.x + i, ty))
                    row[static_cast<std::size_t>(grown.x + i)] = blurred[i];
        }
        store.WriteRow(row.data(), grown.x, ty, grown.width);
    }
    return true;
}

} // namespace

TBoxSizes BoxSizesForSigma(double sigma)
{
    TBoxSizes sizes;
    if (!(sigma > 0))
        return sizes;
    sigma = std::min(sigma, kMaxSigma);
    const double ideal = std::sqrt(12.0 * sigma * sigma / 3.0 + 1.0);
    int wl = static_cast<int>(std::floor(ideal));
    if (wl % 2 == 0)
        --wl;
    const int wu = wl + 2;
    const double mIdeal = (12.0 * sigma * sigma - 3.0 * wl * wl - 12.0 * wl - 9.0) / (-4.0 * wl - 4.0);
    const double m = mIdeal < 0 ? -std::floor(-mIdeal + 0.5) : std::floor(mIdeal + 0.5);
    for (int i = 0; i < 3; ++i)
        sizes.width[i] = i < m ? wl : wu;
    return sizes;
}

bool BoxBlurPasses32(CImage32& image, double sigma)
{
    return Passes<TPixel32Traits>(image, sigma, nullptr);
}

bool BoxBlurPasses8(CImage8& image, double sigma)
{
    return Passes<TPixel8Traits>(image, sigma, nullptr);
}

bool FastGaussianBlurTiled32(const TFilterContext& context, TiledImage32& image, double sigma)
{
    return BlurTiled<TPixel32Traits, CImage32>(context, image, sigma);
}

bool FastGaussianBlurTiled8(const TFilterContext& context, TiledImage8& image, double sigma)
{
    return BlurTiled<TPixel8Traits, CImage8>(context, image, sigma);
}

} // namespace vorn
