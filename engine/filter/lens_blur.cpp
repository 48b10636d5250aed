/*
 * Blurs a tiled layer with a disc, averaging colours that are raised to a power and weighted by
 * alpha, then taking the root. The aperture keeps one ring of samples per span of the disc, so a
 * move of one pixel to the right replaces one sample per ring instead of reading the whole disc
 * again. CLensBlur::Setup copies the layer into source and result and must come first; Step or
 * StepParallel then fill result row by row until done or cancelled. Blurring reads source only, so
 * finished rows never feed into later ones.
 */
#include "engine/filter/lens_blur.h"

#include "engine/support/clock.h"
#include "engine/support/parallel.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace vorn {

namespace {

// Positions outside the layer repeat its nearest edge pixel. The inner max keeps the upper bound
// from falling below the lower one for an empty layer, which std::clamp does not allow.
TBpp32 ClampedPixel(const TiledImage32& layer, int x, int y)
{
    x = std::clamp(x, 0, std::max(0, layer.width - 1));
    y = std::clamp(y, 0, std::max(0, layer.height - 1));
    return layer.GetPixel(x, y);
}

// The common square is multiplied out, sparing a pow call for each channel of each sample.
double Powered(int channel, double gamma)
{
    return gamma == 2.0 ? static_cast<double>(channel) * channel : std::pow(static_cast<double>(channel), gamma);
}

// Extended precision for the running sums, stored back as doubles.
inline double Update(double sum, double out, double in)
{
    return static_cast<double>(static_cast<long double>(sum) - out + in);
}

// The negated range test also catches NaN, whose conversion to int would be undefined. Fractions
// are cut off: 200.9 gives 200.
inline int LowByte(long double v)
{
    if (!(v > -2147483648.0L && v < 2147483648.0L))
        return 0;
    return static_cast<int>(v) & 0xff;
}

// The blurred pixel of a window whose sums are averaged over n samples.
TBpp32 BlurredPixel(const CLensAperture& aperture, int n, double gamma)
{
    double a = 0.0;
    double r = 0.0;
    double g = 0.0;
    double b = 0.0;
    aperture.Sum(a, r, g, b);
    const long double sa = static_cast<long double>(a) / n;
    // A wholly transparent window has no colour, and the alpha mean is the divisor below.
    if (sa == 0.0L)
        return 0;
    // Dividing by the mean alpha undoes the weighting. With gamma 2, one opaque sample of red 100
    // and one transparent sample sum to 2550000; over 2 and over 127.5 that is 10000, whose root
    // is 100 again, with alpha 127.
    auto channel = [&](double sum) {
        const long double q = static_cast<long double>(sum) / n / sa;
        // Running sums can drift slightly below 0 through rounding, and a root of that would be
        // NaN.
        if (!(q > 0.0L))
            return 0;
        const long double v = gamma == 2.0 ? std::sqrt(q) : std::pow(q, 1.0L / gamma);
        return LowByte(v);
    };
    return static_cast<TBpp32>(LowByte(sa)) << 24 | static_cast<TBpp32>(channel(r)) << 16
        | static_cast<TBpp32>(channel(g)) << 8 | static_cast<TBpp32>(channel(b));
}

// The work of one row task. Source and context are shared and only read, while the aperture
// belongs to the row because sliding changes its rings.
struct TLensBlurRow {
    const TiledImage32* source = nullptr;
    TiledImage32* result = nullptr;
    CLensAperture aperture;
    double gamma = 2.0;
    int row = 0;
    int firstColumn = 0;
    int width = 0;
    const TFilterContext* context = nullptr;
};

void LensRowTask(void* param)
{
    int slot = 0;
    int count = 0;
    int serial = 0;
    auto* item = static_cast<TLensBlurRow*>(static_cast<TParallelFuncParam*>(param)->Get(slot, count, serial));
    CLensBlur::BlurRow(*item->source, *item->result, item->aperture, item->gamma, item->row, item->firstColumn,
                       item->width, *item->context, true);
}

} // namespace

// Weighting by alpha keeps the hidden colour of transparent pixels out of the average. Alpha 128
// and red 10 at gamma 2 give 128 * 100 = 12800.
void LensSample(TBpp32 pixel, double gamma, double& alpha, double& red, double& green, double& blue)
{
    alpha = static_cast<double>(pixel >> 24);
    red = alpha * Powered(static_cast<int>((pixel >> 16) & 0xff), gamma);
    green = alpha * Powered(static_cast<int>((pixel >> 8) & 0xff), gamma);
    blue = alpha * Powered(static_cast<int>(pixel & 0xff), gamma);
}

// Reads count pixels rightwards from (x, y). On failure the ring is left empty with n 0, which
// Push then ignores.
bool CLensApertureRing::Fill(const TiledImage32& layer, int x, int y, int count, double gamma)
{
    Free();
    if (count < 1)
        return false;
    // The nothrow form yields null instead of an exception; the four arrays are kept together or
    // not at all.
    alphas.reset(new (std::nothrow) double[static_cast<std::size_t>(count)]);
    reds.reset(new (std::nothrow) double[static_cast<std::size_t>(count)]);
    greens.reset(new (std::nothrow) double[static_cast<std::size_t>(count)]);
    blues.reset(new (std::nothrow) double[static_cast<std::size_t>(count)]);
    if (!alphas || !reds || !greens || !blues) {
        Free();
        return false;
    }
    n = count;
    // Marks the oldest sample, at first the leftmost pixel.
    position = 0;
    long double sa = 0.0L;
    long double sr = 0.0L;
    long double sg = 0.0L;
    long double sb = 0.0L;
    for (int k = 0; k < count; ++k) {
        LensSample(ClampedPixel(layer, x + k, y), gamma, alphas[k], reds[k], greens[k], blues[k]);
        sa += alphas[k];
        sr += reds[k];
        sg += greens[k];
        sb += blues[k];
    }
    sumAlpha = static_cast<double>(sa);
    sumRed = static_cast<double>(sr);
    sumGreen = static_cast<double>(sg);
    sumBlue = static_cast<double>(sb);
    return true;
}

// Replaces the oldest sample. A ring of A, B, C at position 0 becomes D, B, C at position 1, so B
// is the next to go.
void CLensApertureRing::Push(double alpha, double red, double green, double blue)
{
    if (n == 0)
        return;
    const int p = position;
    // The sums come before the stores because they need the outgoing values that the stores
    // overwrite.
    sumAlpha = Update(sumAlpha, alphas[p], alpha);
    sumRed = Update(sumRed, reds[p], red);
    sumGreen = Update(sumGreen, greens[p], green);
    sumBlue = Update(sumBlue, blues[p], blue);
    alphas[p] = alpha;
    reds[p] = red;
    greens[p] = green;
    blues[p] = blue;
    position = p + 1 == n ? 0 : p + 1;
}

void CLensApertureRing::GetSums(double& alpha, double& red, double& green, double& blue) const
{
    alpha = sumAlpha;
    red = sumRed;
    green = sumGreen;
    blue = sumBlue;
}

// Adds to what the arguments hold, so the caller has to set them first.
void CLensApertureRing::AddSums(double& alpha, double& red, double& green, double& blue) const
{
    alpha += sumAlpha;
    red += sumRed;
    green += sumGreen;
    blue += sumBlue;
}

void CLensApertureRing::Free()
{
    alphas.reset();
    reds.reset();
    greens.reset();
    blues.reset();
    n = 0;
    position = 0;
    sumAlpha = sumRed = sumGreen = sumBlue = 0.0;
}

// Rings already filled still follow the old spans, so Start has to run again before the next
// Slide.
void CLensAperture::SetRadius(int r)
{
    spans.clear();
    BuildCircleSpans(spans, r);
}

// Fills a ring for each span around (cx, cy) and returns the total number of samples, which is the
// divisor for the averages. If one ring fails, all are dropped and the answer is 0.
int CLensAperture::Start(const TiledImage32& layer, int cx, int cy, double gamma)
{
    FreeRings();
    const std::size_t count = spans.size() / 2;
    rings.reserve(count);
    int total = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const TIntPoint left = spans[2 * i];
        const TIntPoint right = spans[2 * i + 1];
        auto ring = std::make_unique<CLensApertureRing>();
        // Both ends belong to the span: -3 to 3 makes 7 samples.
        const int n = right.x - left.x + 1;
        if (!ring->Fill(layer, cx + left.x, cy + left.y, n, gamma)) {
            FreeRings();
            return 0;
        }
        total += n;
        rings.push_back(std::move(ring));
    }
    return total;
}

// (cx, cy) is the new centre, which must lie exactly one pixel right of the last. For a span of -3
// to 3 moving from 10 to 11, pixel 14 enters and pixel 7 leaves.
void CLensAperture::Slide(const TiledImage32& layer, int cx, int cy, double gamma)
{
    for (std::size_t i = 0; i < rings.size() && 2 * i + 1 < spans.size(); ++i) {
        const TIntPoint right = spans[2 * i + 1];
        double a = 0.0;
        double r = 0.0;
        double g = 0.0;
        double b = 0.0;
        LensSample(ClampedPixel(layer, cx + right.x, cy + right.y), gamma, a, r, g, b);
        rings[i]->Push(a, r, g, b);
    }
}

// Adds up the ring totals without visiting samples; the results are sums, not averages.
void CLensAperture::Sum(double& alpha, double& red, double& green, double& blue) const
{
    long double a = 0.0L;
    long double r = 0.0L;
    long double g = 0.0L;
    long double b = 0.0L;
    for (const auto& ring : rings) {
        a += ring->sumAlpha;
        r += ring->sumRed;
        g += ring->sumGreen;
        b += ring->sumBlue;
    }
    alpha = static_cast<double>(a);
    red = static_cast<double>(r);
    green = static_cast<double>(g);
    blue = static_cast<double>(b);
}

void CLensAperture::FreeRings()
{
    rings.clear();
}

void CLensBlur::BlurRow(const TiledImage32& source, TiledImage32& result, CLensAperture& aperture, double gamma, int y,
                        int x0, int width, const TFilterContext& context, bool parallel)
{
    int n = 0;
    for (int x = x0; x < x0 + width; ++x) {
        // n is 0 at the first column and after a failed Start, and the window is then built from
        // scratch. Otherwise it slides and n stays as it was.
        n = n == 0 ? aperture.Start(source, x, y, gamma) : (aperture.Slide(source, x, y, gamma), n);
        // The pixel keeps the value it has in result, and the next column tries a full start
        // again.
        if (n == 0)
            continue;
        TBpp32 value = BlurredPixel(aperture, n, gamma);
        // The mask is looked at only after the slide: skipping a masked column earlier would leave
        // the rings one pixel behind.
        if (context.mask) {
            const int mx = x + context.offsetX;
            const int my = y + context.offsetY;
            if (static_cast<unsigned>(mx) >= static_cast<unsigned>(context.mask->width)
                || static_cast<unsigned>(my) >= static_cast<unsigned>(context.mask->height))
                continue;
            const std::uint32_t m = MaskByteAt(*context.mask, mx, my);
            if (m == 0)
                continue;
            // Partly selected pixels mix all four channels, alpha included. Old 100, blurred 200
            // and m 51 give (100 * 204 + 200 * 51) / 255 = 120.
            if (m < 255) {
                const TBpp32 o = source.GetPixel(x, y);
                TBpp32 mixed = 0;
                for (int shift = 0; shift < 32; shift += 8) {
                    const std::uint32_t oc = (o >> shift) & 0xff;
                    const std::uint32_t bc = (value >> shift) & 0xff;
                    mixed |= ((oc * (255 - m) + bc * m) / 255) << shift;
                }
                value = mixed;
            }
        }
        if (static_cast<unsigned>(x) >= static_cast<unsigned>(result.width)
            || static_cast<unsigned>(y) >= static_cast<unsigned>(result.height))
            continue;
        if (parallel) {
            // Row tasks share tiles, so none may make one; all exist unless
            // their allocation failed at setup.
            if (CImage32* tile = const_cast<CImage32*>(result.FindTile(x >> 7, y >> 7)))
                tile->Data()[(y & (kTileSize - 1)) * kTileSize + (x & (kTileSize - 1))] = value;
        } else {
            result.SetPixel(x, y, value);
        }
    }
}

void CLensBlur::Setup(const TFilterContext& given, const TiledImage32& layer, int r, double g)
{
    context = given;
    // Result starts as a copy too, so pixels that BlurRow skips already hold their original value.
    if (!source.Assign(layer) || !result.Assign(layer)) {
        // Nothing to blur into: the job ends at once, the layer untouched.
        area.Clear();
        done = true;
        cancelled = false;
        return;
    }
    result.AllocateTiles(TRect(0, 0, result.width, result.height));
    radius = r;
    gamma = g;
    area = context.work;
    // The only progress kept between steps; rows above it are finished.
    nextRow = area.y;
    done = false;
    cancelled = false;
}

// Does at least one row whatever the budget, since the time is checked after the row. A cancelled
// job is not marked done, so the caller has to look at both flags.
void CLensBlur::Step(unsigned budget)
{
    if (done)
        return;
    if (area.height <= 0) {
        done = true;
        return;
    }
    CLensAperture aperture;
    aperture.SetRadius(radius);
    const std::int64_t start = ElapsedMs();
    for (;;) {
        BlurRow(source, result, aperture, gamma, nextRow, area.x, area.width, context, false);
        // Reported before nextRow moves on, so the last of 200 rows reports 99.5. An answer of 0
        // cancels.
        if (ReportProgressPercent(context.progress, 100.0 * (nextRow - area.y) / area.height) == 0) {
            cancelled = true;
            return;
        }
        if (++nextRow >= area.y + area.height) {
            done = true;
            return;
        }
        if (static_cast<std::uint32_t>(ElapsedMs() - start) >= budget)
            return;
    }
}

// Like Step, but in batches of up to kSlotCount rows; budget and cancelling are looked at only
// between batches.
void CLensBlur::StepParallel(unsigned budget)
{
    if (done)
        return;
    if (area.height <= 0) {
        done = true;
        return;
    }
    const std::int64_t start = ElapsedMs();
    const int end = area.y + area.height;
    for (;;) {
        // Owns the tasks while items lends out their addresses; these stay valid when rows grows
        // because each task is a separate allocation.
        std::vector<std::unique_ptr<TLensBlurRow>> rows;
        std::vector<void*> items;
        for (int k = 0; k < TParallelFuncParam::kSlotCount && nextRow + k < end; ++k) {
            auto row = std::make_unique<TLensBlurRow>();
            row->source = &source;
            row->result = &result;
            row->aperture.SetRadius(radius);
            row->gamma = gamma;
            row->row = nextRow + k;
            row->firstColumn = area.x;
            row->width = area.width;
            row->context = &context;
            items.push_back(row.get());
            rows.push_back(std::move(row));
        }
        // The tasks die at the end of this pass and nextRow then moves past them, so the whole
        // batch must have finished by then.
        ParallelFor(LensRowTask, items, nullptr);
        if (ReportProgressPercent(context.progress, 100.0 * (nextRow - area.y) / area.height) == 0) {
            cancelled = true;
            return;
        }
        // The last batch may be short and carry nextRow beyond the end: 10 rows in batches of 4 go
        // 4, 8, 12, hence the >= below.
        nextRow += TParallelFuncParam::kSlotCount;
        if (nextRow >= end) {
            done = true;
            return;
        }
        if (static_cast<std::uint32_t>(ElapsedMs() - start) >= budget)
            return;
    }
}

// Releases both copies, so the result has to be taken out first. Flags and nextRow stay as they
// are.
void CLensBlur::Clear()
{
    source.Clear();
    result.Clear();
}

} // namespace vorn
