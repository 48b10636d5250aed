#include "engine/filter/fast_gaussian_blur.h"

#include "engine/image/image32.h"
#include "engine/image/image8.h"
#include "engine/support/parallel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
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
    if (n == 1) {
        BoxBlurBandTask<TTraits>(items[0]);
        return;
    }
    ParallelRun(n, BoxBlurBandTask<TTraits>, items);
}

template <class TTraits, class TImage>
bool Passes(TImage& image, double sigma)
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
    if (!Passes<TTraits>(plain, sigma))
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
    return Passes<TPixel32Traits>(image, sigma);
}

bool BoxBlurPasses8(CImage8& image, double sigma)
{
    return Passes<TPixel8Traits>(image, sigma);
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
