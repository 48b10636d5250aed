/*
 * Blurs 32- and 8-bit tiled images with separable passes, rows first and columns after. A radius
 * that truncates to 8 or less uses a sampled Gaussian kernel, and a larger one goes to the box
 * variant, composed here as three rounds of running averages. The entry functions first try
 * gauss_detail::BlurRegion and compose passes between whole stores only when it answers kTooLarge.
 * Under a mask the composed road blurs into a separate store and mixes that into the layer at the
 * end, so the layer's own pixels survive until then. CGaussianBlurJob wraps this for copies it
 * holds: Setup, then Run, then CopyResult.
 */
#include "engine/filter/gaussian_blur.h"

#include "engine/filter/gaussian_kernels.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vorn {

namespace {

// Beyond this half-width every weight is 0 for any radius a line can use.
constexpr int kMaxHalfWidth = 1 << 20;

// Drops the fraction, so 8.9 gives 8. Written as a negated comparison so that a NaN lands on 0
// with the negative values; the upper clamp avoids converting a double that does not fit an int,
// which is undefined.
int TruncatedRadius(double radius)
{
    if (!(radius > 0.0))
        return 0;
    return radius >= 2147483647.0 ? 2147483647 : static_cast<int>(radius);
}

// Clips the work rectangle to the image; false means nothing is left, and callers return before
// they size buffers or divide by the line count.
bool LineRange(const TFilterContext& context, int width, int height, TRect& out)
{
    out = context.work;
    out.ClipToSize(width, height);
    return out.width > 0 && out.height > 0;
}

// Weighted mean of b and o with m out of 255, divided by 255 with shifts and rounded down. For b
// 200, o 100, m 128 the sum is 38300, q is 38301, and (38301 + 149) >> 8 gives 150.
inline std::uint32_t MixByte(std::uint32_t b, std::uint32_t o, std::uint32_t m)
{
    const std::uint32_t q = b * m + o * (255 - m) + 1;
    return (q + (q >> 8)) >> 8;
}

// Turns sums into a pixel: alpha is averaged over the weights, colour over the alpha-weighted sum,
// so transparent neighbours do not darken it. Opaque red beside an empty pixel of equal weight 64
// gives w 128 and sa 16320, so alpha 127 with red still 255. The test guards both divisors.
TBpp32 Finish32(std::uint64_t w, std::uint64_t sa, std::uint64_t sr, std::uint64_t sg, std::uint64_t sb)
{
    if (w == 0 || sa == 0)
        return 0;
    return static_cast<TBpp32>((sa / w) << 24 | (sr / sa) << 16 | (sg / sa) << 8 | (sb / sa));
}

// Sampled kernel along one line of n pixels (all inside the range).
template <class TPixel>
void KernelLine(const std::vector<TPixel>& in, std::vector<TPixel>& out, const std::vector<std::uint32_t>& w)
{
    const int n = static_cast<int>(in.size());
    // The table holds one side of a symmetric kernel: entry i serves the pixels at distance i on
    // both sides, entry 0 the centre.
    const int h = static_cast<int>(w.size()) - 1;
    out.assign(in.size(), 0);
    for (int k = 0; k < n; ++k) {
        std::uint64_t W = 0;
        std::uint64_t sa = 0;
        std::uint64_t sr = 0;
        std::uint64_t sg = 0;
        std::uint64_t sb = 0;
        // Cuts the window at the ends of the line. With 5 pixels, a half-width of 3 and k at 1, i
        // runs from -1 to 3.
        const int lo = std::max(-h, -k);
        const int hi = std::min(h, n - 1 - k);
        for (int i = lo; i <= hi; ++i) {
            const std::uint64_t wi = w[static_cast<std::size_t>(std::abs(i))];
            const std::uint32_t p = in[static_cast<std::size_t>(k + i)];
            // Only the weights really used are summed, so dividing by W makes up for the cut
            // window and the ends of a line do not fade.
            W += wi;
            if constexpr (sizeof(TPixel) == 4) {
                // Colour is weighted by alpha as well, which Finish32 divides out again through
                // sa.
                const std::uint64_t a = wi * (p >> 24);
                sa += a;
                sr += a * ((p >> 16) & 0xff);
                sg += a * ((p >> 8) & 0xff);
                sb += a * (p & 0xff);
            } else {
                // An 8-bit pixel has a single channel, kept in sa; the colour sums stay 0.
                sa += wi * p;
            }
        }
        // The centre is always inside the window and GaussianKernelWeights gives it 64, so W is
        // not 0 for its tables.
        if constexpr (sizeof(TPixel) == 4)
            out[static_cast<std::size_t>(k)] = Finish32(W, sa, sr, sg, sb);
        else
            out[static_cast<std::size_t>(k)] = static_cast<TPixel>(W ? sa / W : 0);
    }
}

template <class T>
void GaussianPass(const TFilterContext& context, const TiledImage<T>& source, TiledImage<T>& destination, double s,
                  bool horizontal)
{
    using Pixel = typename TiledImage<T>::Pixel;
    TRect range;
    // An empty range leaves the destination as it was and reports no progress.
    if (!LineRange(context, source.width, source.height, range))
        return;
    // The table depends on s alone, so it is built once and shared by every line of the pass.
    const std::vector<std::uint32_t> w = GaussianKernelWeights(s);
    // From here on a line is a row or a column: first and lines walk across the lines, start and
    // length along each one.
    const int first = horizontal ? range.y : range.x;
    const int lines = horizontal ? range.height : range.width;
    const int start = horizontal ? range.x : range.y;
    const int length = horizontal ? range.width : range.height;
    // Holds just the clipped range, so pixels outside the work area have no part in the blur.
    std::vector<Pixel> in(static_cast<std::size_t>(length));
    std::vector<Pixel> out;
    for (int line = first; line < first + lines; ++line) {
        bool any = false;
        for (int k = 0; k < length; ++k) {
            const Pixel p = horizontal ? source.GetPixel(start + k, line) : source.GetPixel(line, start + k);
            in[static_cast<std::size_t>(k)] = p;
            any = any || p != 0;
        }
        // A line of zero pixels can only blur to zero, so the kernel is skipped. Nothing is
        // written for it either: the destination keeps what it held there.
        if (any) {
            KernelLine(in, out, w);
            for (int k = 0; k < length; ++k) {
                if (horizontal)
                    destination.SetPixel(start + k, line, out[static_cast<std::size_t>(k)]);
                else
                    destination.SetPixel(line, start + k, out[static_cast<std::size_t>(k)]);
            }
        }
        // The horizontal pass reports 0 to 50 and the vertical one 50 to 100. Halfway through its
        // lines, the first reports 25 and the second 75.
        if (line % 10 == 0)
            ReportProgressPercent(context.progress, 50.0 * (line - first) / lines + (horizontal ? 0.0 : 50.0));
    }
}

// One box line: positions [start, end) of the line, the source read from
// start - r to end + r (clamped to the extent) for the all-zero test.
template <class T, class TGet, class TSet>
void BoxLine(int start, int end, int r, int extent, typename TiledImage<T>::Pixel* buffer, TGet&& get, TSet&& set)
{
    using Pixel = typename TiledImage<T>::Pixel;
    // Worked out in 64 bits because r can be as large as the int limit, where start - r or end + r
    // would overflow.
    const int a = static_cast<int>(std::max<std::int64_t>(0, std::int64_t{start} - r));
    const int b = static_cast<int>(std::min<std::int64_t>(extent - 1, std::int64_t{end} - 1 + r));
    bool any = false;
    for (int q = a; q <= b; ++q) {
        // The buffer is indexed by position in the image, not from start, so it needs extent
        // entries. It also keeps the source values, which the sums need again when a pixel leaves
        // the window.
        buffer[q] = get(q);
        any = any || buffer[q] != 0;
    }
    // Returns without calling set, so the destination line keeps its content.
    if (!any)
        return;
    // Counts the pixels now in the window. It is the divisor, so a window cut short at start or
    // end averages over fewer pixels.
    std::uint64_t n = 0;
    // Alpha and the three colours multiplied by alpha; an 8-bit line uses the first entry alone.
    std::uint64_t s[4] = {};
    // Adds a pixel to the sums or takes it out again. The sums are integers, so what was added is
    // removed exactly and no error builds up along the line.
    auto add = [&](int q, int sign) {
        const Pixel p = buffer[q];
        n = sign > 0 ? n + 1 : n - 1;
        std::uint64_t v[4];
        if constexpr (sizeof(Pixel) == 4) {
            const std::uint64_t alpha = p >> 24;
            v[0] = alpha;
            v[1] = alpha * ((p >> 16) & 0xff);
            v[2] = alpha * ((p >> 8) & 0xff);
            v[3] = alpha * (p & 0xff);
        } else {
            v[0] = p;
            v[1] = v[2] = v[3] = 0;
        }
        for (int c = 0; c < 4; ++c)
            s[c] = sign > 0 ? s[c] + v[c] : s[c] - v[c];
    };
    // The window of the first position, then one step at a time.
    const std::int64_t firstEnd = std::min<std::int64_t>(std::int64_t{start} + r, end - 1);
    // Positions before start never enter, though they were read for the zero test. With start 0,
    // end 10 and r 3 this loads 0 to 3, so the first average is over 4 pixels.
    for (int q = start; q <= firstEnd; ++q)
        add(q, 1);
    for (int p = start; p < end; ++p) {
        Pixel out = 0;
        if constexpr (sizeof(Pixel) == 4)
            out = Finish32(n, s[0], s[1], s[2], s[3]);
        else
            out = static_cast<Pixel>(n ? s[0] / n : 0);
        set(p, out);
        // Moves the window on for p + 1. In the same example, after p = 3 pixel 7 enters and pixel
        // 0 leaves, so p = 4 averages 1 to 7.
        const std::int64_t entering = std::int64_t{p} + r + 1;
        if (entering < end)
            add(static_cast<int>(entering), 1);
        const std::int64_t leaving = std::int64_t{p} - r;
        if (leaving >= start)
            add(static_cast<int>(leaving), -1);
    }
}

template <class T>
void BoxPass(const TFilterContext& context, const TiledImage<T>& source, TiledImage<T>& destination, int r, int pass,
             bool horizontal)
{
    using Pixel = typename TiledImage<T>::Pixel;
    TRect range;
    if (!LineRange(context, source.width, source.height, range))
        return;
    const int extent = horizontal ? source.width : source.height;
    // Sized to the whole row or column, since BoxLine stores pixels at their image position, and
    // reused for each line.
    std::vector<Pixel> buffer(static_cast<std::size_t>(extent));
    const int first = horizontal ? range.y : range.x;
    const int lines = horizontal ? range.height : range.width;
    const int start = horizontal ? range.x : range.y;
    const int end = start + (horizontal ? range.width : range.height);
    for (int line = first; line < first + lines; ++line) {
        if constexpr (sizeof(Pixel) == 4) {
            if (horizontal)
                BoxRowH32(line, start, end, r, extent, buffer.data(), source, destination);
            else
                BoxColumnV32(line, start, end, r, extent, buffer.data(), source, destination);
        } else {
            if (horizontal)
                BoxRowH8(line, start, end, r, extent, buffer.data(), source, destination);
            else
                BoxColumnV8(line, start, end, r, extent, buffer.data(), source, destination);
        }
        // Six passes share the scale, each starting at 16 times its number. Halfway through its
        // lines, pass 2 reports 32 + 8.33, about 40.3.
        if (line % 10 == 0)
            ReportProgressPercent(context.progress, 16.0 * pass + 100.0 / 6.0 * (line - first) / lines);
    }
}

template <class T>
void MergeUnderMask(const TFilterContext& context, const TiledImage<T>& blurred, TiledImage<T>& layer)
{
    TRect range;
    if (!LineRange(context, blurred.width, blurred.height, range))
        return;
    for (int y = range.y; y < range.y + range.height; ++y)
        for (int x = range.x; x < range.x + range.width; ++x) {
            const std::uint32_t m = MaskValueAt(context, x, y);
            // Outside the selection the layer's pixel is not touched at all.
            if (m == 0)
                continue;
            const auto b = blurred.GetPixel(x, y);
            // Full coverage takes the blurred pixel as it is and needs no read of the layer.
            if (m == 255) {
                layer.SetPixel(x, y, b);
                continue;
            }
            const auto o = layer.GetPixel(x, y);
            if constexpr (sizeof(b) == 4) {
                // The old alpha decides how colour is mixed: a pixel with alpha 0 shows no colour
                // of its own, so the blurred colour is taken whole. Opaque red over an empty pixel
                // at mask 128 gives alpha 128 and red 255, not a darkened red.
                const std::uint32_t oa = o >> 24;
                TBpp32 out = MixByte(b >> 24, oa, m) << 24;
                for (int shift : {16, 8, 0}) {
                    const std::uint32_t bc = (b >> shift) & 0xff;
                    out |= (oa ? MixByte(bc, (o >> shift) & 0xff, m) : bc) << shift;
                }
                layer.SetPixel(x, y, out);
            } else {
                layer.SetPixel(x, y, static_cast<TBpp8>(MixByte(b, o, m)));
            }
        }
}

// The passes composed between stores: the road for jobs the buffered road
// declines (sums beyond 31 bits).
// False when an intermediate store or a tile of the layer could not be had.
template <class T>
bool ComposeKernel(const TFilterContext& context, TiledImage<T>& layer, double s)
{
    // t1 takes the horizontal result. t2 takes the vertical one when there is a mask, and gets its
    // size only then.
    TiledImage<T> t1;
    TiledImage<T> t2;
    if (!t1.Resize(layer.width, layer.height) || (context.mask && !t2.Resize(layer.width, layer.height)))
        return false;
    // The layer may have counted missed tiles before this call, so only a rise from here on is a
    // failure of this blur.
    const std::uint32_t missedBefore = layer.MissedTiles();
    if constexpr (sizeof(typename TiledImage<T>::Pixel) == 4) {
        GaussianPassH32(context, layer, t1, s);
        // The layer has been read in full into t1, so without a mask it can be overwritten
        // directly. With one, the result waits in t2 because the merge still needs the old pixels.
        GaussianPassV32(context, t1, context.mask ? t2 : layer, s);
        if (context.mask)
            MergeUnderMask32(context, t2, layer);
    } else {
        GaussianPassH8(context, layer, t1, s);
        GaussianPassV8(context, t1, context.mask ? t2 : layer, s);
        if (context.mask)
            MergeUnderMask8(context, t2, layer);
    }
    // Checked after the work, so on false the layer may already hold part of the result.
    return t1.MissedTiles() == 0 && t2.MissedTiles() == 0 && layer.MissedTiles() == missedBefore;
}

// False when an intermediate store or a tile of the layer could not be had.
template <class T>
bool ComposeBox(const TFilterContext& context, TiledImage<T>& layer, int r)
{
    TiledImage<T> t1;
    TiledImage<T> t2;
    if (!t1.Resize(layer.width, layer.height) || (context.mask && !t2.Resize(layer.width, layer.height)))
        return false;
    const std::uint32_t missedBefore = layer.MissedTiles();
    // Every round ends in d: the layer itself without a mask, t2 with one.
    TiledImage<T>& d = context.mask ? t2 : layer;
    // Three rounds of a horizontal and a vertical pass, numbered 0 to 5 for the progress scale.
    // Repeated box averages come close to a Gaussian shape.
    for (int pass = 0; pass < 6; pass += 2) {
        if constexpr (sizeof(typename TiledImage<T>::Pixel) == 4) {
            // Only the first round reads the layer; the later ones go on from d. Under a mask t2
            // holds no result before round one has finished.
            BoxPassH32(context, pass == 0 ? layer : d, t1, r, pass);
            BoxPassV32(context, t1, d, r, pass + 1);
        } else {
            BoxPassH8(context, pass == 0 ? layer : d, t1, r, pass);
            BoxPassV8(context, t1, d, r, pass + 1);
        }
    }
    // Done once after the last round; merging in between would feed partly mixed pixels to the
    // next round.
    if (context.mask) {
        if constexpr (sizeof(typename TiledImage<T>::Pixel) == 4)
            MergeUnderMask32(context, t2, layer);
        else
            MergeUnderMask8(context, t2, layer);
    }
    return t1.MissedTiles() == 0 && t2.MissedTiles() == 0 && layer.MissedTiles() == missedBefore;
}

} // namespace

// Builds one side of the kernel as whole numbers, 64 * exp(-i * i / (2 * s * s)) rounded down. For
// s = 1 the half-width is 3 and the table is 64, 38, 8, 0. Zero, negative and NaN values give the
// centre weight alone.
std::vector<std::uint32_t> GaussianKernelWeights(double s)
{
    if (!(s > 0.0))
        return {64};
    const long double h3 = 3.0L * s;
    // The cap is tested before the conversion, so a huge s cannot overflow the int.
    const int h = h3 >= kMaxHalfWidth ? kMaxHalfWidth : static_cast<int>(h3);
    // Zeroed from the start, so the loop below may stop early and leave a valid tail.
    std::vector<std::uint32_t> w(static_cast<std::size_t>(h) + 1, 0);
    w[0] = 64;
    const long double twoS2 = 2.0L * s * s;
    for (int i = 1; i <= h; ++i) {
        const double e = std::exp(static_cast<double>(-(static_cast<long double>(i) * i) / twoS2));
        w[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(64.0 * e);
        if (w[static_cast<std::size_t>(i)] == 0)
            break;  // the rest of the tail is 0 as well
    }
    return w;
}

void GaussianPassH32(const TFilterContext& context, const TiledImage32& source, TiledImage32& destination, double s)
{
    GaussianPass(context, source, destination, s, true);
}

void GaussianPassV32(const TFilterContext& context, const TiledImage32& source, TiledImage32& destination, double s)
{
    GaussianPass(context, source, destination, s, false);
}

void GaussianPassH8(const TFilterContext& context, const TiledImage8& source, TiledImage8& destination, double s)
{
    GaussianPass(context, source, destination, s, true);
}

void GaussianPassV8(const TFilterContext& context, const TiledImage8& source, TiledImage8& destination, double s)
{
    GaussianPass(context, source, destination, s, false);
}

void BoxRowH32(int line, int start, int end, int r, int extent, TBpp32* lineBuffer, const TiledImage32& source,
               TiledImage32& destination)
{
    // The position along the line is x here and y in the column versions; that swap is the whole
    // difference between them.
    BoxLine<CImage32>(start, end, r, extent, lineBuffer, [&](int q) { return source.GetPixel(q, line); },
                      [&](int p, TBpp32 v) { destination.SetPixel(p, line, v); });
}

void BoxColumnV32(int line, int start, int end, int r, int extent, TBpp32* lineBuffer, const TiledImage32& source,
                  TiledImage32& destination)
{
    BoxLine<CImage32>(start, end, r, extent, lineBuffer, [&](int q) { return source.GetPixel(line, q); },
                      [&](int p, TBpp32 v) { destination.SetPixel(line, p, v); });
}

void BoxRowH8(int line, int start, int end, int r, int extent, TBpp8* lineBuffer, const TiledImage8& source,
              TiledImage8& destination)
{
    BoxLine<CImage8>(start, end, r, extent, lineBuffer, [&](int q) { return source.GetPixel(q, line); },
                     [&](int p, TBpp8 v) { destination.SetPixel(p, line, v); });
}

void BoxColumnV8(int line, int start, int end, int r, int extent, TBpp8* lineBuffer, const TiledImage8& source,
                 TiledImage8& destination)
{
    BoxLine<CImage8>(start, end, r, extent, lineBuffer, [&](int q) { return source.GetPixel(line, q); },
                     [&](int p, TBpp8 v) { destination.SetPixel(line, p, v); });
}

void BoxPassH32(const TFilterContext& context, const TiledImage32& source, TiledImage32& destination, int r, int pass)
{
    // The pass number only sets where the progress report starts; it has no effect on the pixels.
    BoxPass(context, source, destination, r, pass, true);
}

void BoxPassV32(const TFilterContext& context, const TiledImage32& source, TiledImage32& destination, int r, int pass)
{
    BoxPass(context, source, destination, r, pass, false);
}

void BoxPassH8(const TFilterContext& context, const TiledImage8& source, TiledImage8& destination, int r, int pass)
{
    BoxPass(context, source, destination, r, pass, true);
}

void BoxPassV8(const TFilterContext& context, const TiledImage8& source, TiledImage8& destination, int r, int pass)
{
    BoxPass(context, source, destination, r, pass, false);
}

void MergeUnderMask32(const TFilterContext& context, const TiledImage32& blurred, TiledImage32& layer)
{
    MergeUnderMask(context, blurred, layer);
}

void MergeUnderMask8(const TFilterContext& context, const TiledImage8& blurred, TiledImage8& layer)
{
    MergeUnderMask(context, blurred, layer);
}

// Uses the sampled kernel whatever the size of s, without the switch to box passes. Only kTooLarge
// leads to the composed road; any other result but kDone is returned as false.
bool GaussianBlurExact32(const TFilterContext& context, TiledImage32& layer, double s)
{
    const gauss_detail::EBlurResult result = gauss_detail::BlurRegion32(context, layer, s, true);
    if (result == gauss_detail::EBlurResult::kTooLarge)
        return ComposeKernel(context, layer, s);
    return result == gauss_detail::EBlurResult::kDone;
}

bool GaussianBlurMask8(const TFilterContext& context, TiledImage8& image, double s)
{
    const gauss_detail::EBlurResult result = gauss_detail::BlurRegion8(context, image, s, true);
    if (result == gauss_detail::EBlurResult::kTooLarge)
        return ComposeKernel(context, image, s);
    return result == gauss_detail::EBlurResult::kDone;
}

bool GaussianBlur32(const TFilterContext& context, TiledImage32& layer, double radius)
{
    const int r = TruncatedRadius(radius);
    // The test is on the truncated radius, so 8.9 still uses the kernel and 9.0 is the first to
    // take the box road. A NaN truncates to 0 and ends up with the kernel too.
    if (r <= 8)
        return GaussianBlurExact32(context, layer, radius);
    const gauss_detail::EBlurResult result = gauss_detail::BlurRegion32(context, layer, radius, false);
    // The composed boxes take the whole-pixel radius, while the buffered road above was given the
    // fraction as well.
    if (result == gauss_detail::EBlurResult::kTooLarge)
        return ComposeBox(context, layer, r);
    return result == gauss_detail::EBlurResult::kDone;
}

bool GaussianBlur8(const TFilterContext& context, TiledImage8& layer, double radius)
{
    const int r = TruncatedRadius(radius);
    // The same limit as for 32-bit layers, so both depths change method at the same radius.
    if (r <= 8)
        return GaussianBlurMask8(context, layer, radius);
    const gauss_detail::EBlurResult result = gauss_detail::BlurRegion8(context, layer, radius, false);
    if (result == gauss_detail::EBlurResult::kTooLarge)
        return ComposeBox(context, layer, r);
    return result == gauss_detail::EBlurResult::kDone;
}

// --- Blur job ---------------------------------------------------------------------

bool CGaussianBlurJob::Setup8(const TiledImage8* selection, int ofsX, int ofsY, const TiledImage8& layer)
{
    offsetX = ofsX;
    offsetY = ofsY;
    // Empties the copy of the other depth, so a job used again does not hold on to an earlier
    // image.
    bitDepth = 8;
    (void)copy32.Resize(0, 0);
    // A selection without content counts as none, and the whole layer is blurred.
    hasMask = selection && selection->HasContent();
    // With a selection this is in the selection's coordinates; Run shifts it into those of the
    // layer.
    work = hasMask ? selection->TileBounds() : TRect(0, 0, layer.width, layer.height);
    if (!copy8.Assign(layer))
        return false;
    // The mask is assigned only when it will be used, so without a selection an older one may
    // remain; Run looks at hasMask before it points to it.
    return !hasMask || mask.Assign(*selection);
}

bool CGaussianBlurJob::Setup32(const TiledImage8* selection, int ofsX, int ofsY, const TiledImage32& layer)
{
    offsetX = ofsX;
    offsetY = ofsY;
    bitDepth = 32;
    (void)copy8.Resize(0, 0);
    hasMask = selection && selection->HasContent();
    // Selection coordinates with a mask, layer coordinates without, as in Setup8.
    work = hasMask ? selection->TileBounds() : TRect(0, 0, layer.width, layer.height);
    if (!copy32.Assign(layer))
        return false;
    return !hasMask || mask.Assign(*selection);
}

// Blurs the job's copy in place, so a second Run without a new Setup starts from pixels that are
// already blurred.
bool CGaussianBlurJob::Run(double radius)
{
    TFilterContext context;
    context.offsetX = offsetX;
    context.offsetY = offsetY;
    context.work = work;
    if (hasMask) {
        context.mask = &mask;
        // From selection to layer coordinates: tile bounds starting at x 100 with an offset of 30
        // give a work area starting at 70. It is done on the local context, so the stored work
        // stays valid for another Run.
        context.work.x -= offsetX;
        context.work.y -= offsetY;
    }
    if (bitDepth == 32)
        return GaussianBlur32(context, copy32, radius);
    // Any depth other than 32 or 8 ends in false without a blur.
    return bitDepth == 8 && GaussianBlur8(context, copy8, radius);
}

bool CGaussianBlurJob::CopyResult(TiledImage8* target8, TiledImage32* target32) const
{
    // The target has to match the depth of the last Setup. A target of the other depth is ignored,
    // and a null one where a match is needed gives false.
    if (bitDepth == 32 && target32) {
        if (!target32->Assign(copy32))
            return false;
        // Runs only after a successful assignment and acts on the target, so the job's own copy is
        // left as it is.
        target32->CompactAll();
        return true;
    }
    if (bitDepth == 8 && target8) {
        if (!target8->Assign(copy8))
            return false;
        target8->CompactAll();
        return true;
    }
    return false;
}

} // namespace vorn
