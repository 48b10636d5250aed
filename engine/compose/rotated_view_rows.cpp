/*
 * Fills a run of destination pixels by stepping a 16.16 position through a source image, nearest
 * or bilinear. A caller reduces the image to base, stride and size with RotatedSourceOf, then
 * calls the routine that NearestRow or BilinearRow chose once for this CPU. The AVX2 routines
 * handle eight pixels at a time while positions and indices fit 32-bit lanes, and pass the
 * remaining pixels, or the whole row, to the scalar ones. One row can therefore mix both paths, so
 * their arithmetic must stay bit for bit the same. Rows share nothing writable but their
 * destination.
 */
#include "engine/compose/rotated_view_rows.h"

#include "engine/blend/normal_over_rows.h"
#include "engine/image/flat_span_avx2.h"
#include "engine/image/image32.h"

#include <immintrin.h>

// The 32-byte helpers are always inlined into the AVX2 functions, so no
// vector crosses a call.
#pragma GCC diagnostic ignored "-Wpsabi"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

namespace vorn {
namespace {

const TBpp32* SourceRow(const TRotatedSource& s, TFixed64 y)
{
    // No range check here: callers test y against the height first. The stride counts pixels, not
    // bytes.
    return s.base + static_cast<std::ptrdiff_t>(y) * s.stride;
}

// Opaque mean of four pixels whose weights sum to 255; red and blue share
// one word (each lane stays below 65536, 255 * 255 + 510 at most).
inline TBpp32 WeightedOpaqueMean(TBpp32 p00, TBpp32 p10, TBpp32 p01, TBpp32 p11, int fx, int fy)
{
    // fx and fy are 0..255. Rounding each product down keeps the first three weights at 255 or
    // less in sum, so the remainder w11 is never negative. For fx = fy = 128 they are 63, 63 and
    // 64, which leaves 65.
    const std::uint32_t w00 = static_cast<std::uint32_t>(((256 - fx) * (255 - fy)) >> 8);
    const std::uint32_t w10 = static_cast<std::uint32_t>(((fx + 1) * (255 - fy)) >> 8);
    const std::uint32_t w01 = static_cast<std::uint32_t>(((256 - fx) * fy) >> 8);
    const std::uint32_t w11 = 255u - w00 - w10 - w01;
    const std::uint32_t rb = (p00 & 0x00ff00ffu) * w00 + (p10 & 0x00ff00ffu) * w10 + (p01 & 0x00ff00ffu) * w01
                           + (p11 & 0x00ff00ffu) * w11 + 0x01fe01feu;
    const std::uint32_t g = ((p00 >> 8) & 0xffu) * w00 + ((p10 >> 8) & 0xffu) * w10 + ((p01 >> 8) & 0xffu) * w01
                          + ((p11 >> 8) & 0xffu) * w11 + 510u;
    // Green was summed in the low bits, so its high byte already sits at bits 8..15 and needs no
    // shift. The sources' alpha is ignored and replaced by 255.
    return 0xff000000u | ((rb >> 8) & 0x00ff00ffu) | (g & 0xff00u);
}

// Whether every position of the row, and every gather index into the
// source, fits a 32-bit lane.
bool FitsLanes(const TRotatedSource& s, int count, TFixed64 u, TFixed64 v, TFixed64 du, TFixed64 dv)
{
    // Positions are linear in the pixel number, so testing the first and last bounds all between.
    // Source column 40000, for example, is position 2621440000, above 2147483647, and sends the
    // row to the scalar code.
    constexpr TFixed64 kLow = std::numeric_limits<std::int32_t>::min();
    constexpr TFixed64 kHigh = std::numeric_limits<std::int32_t>::max();
    const TFixed64 last = count - 1;
    const auto fits = [&](TFixed64 a) { return a >= kLow && a <= kHigh; };
    // The stride test also turns away negative strides (rows stored bottom up). The product bounds
    // every index of an inside pixel, with room for the neighbour to its right.
    return fits(u) && fits(v) && fits(u + du * last) && fits(v + dv * last) && fits(du * 8) && fits(dv * 8)
        && s.stride >= s.width && static_cast<TFixed64>(s.height) * s.stride + 1 <= kHigh;
}

// A unit step along the row with no vertical drift: the in-bounds run is a
// plain copy. True when the row was handled.
bool TranslatedRow(const TRotatedSource& s, TBpp32* out, int count, TFixed64 u, TFixed64 v, TFixed64 du,
                   TFixed64 dv)
{
    // With a whole-pixel step the fraction of u never changes which pixel is hit: pixel i reads
    // column sx + i.
    if (du != 65536 || dv != 0)
        return false;
    const TFixed64 sy = v >> 16;
    // A negative sy becomes a huge unsigned value, so one comparison rejects both sides. The
    // result is still true: the row is finished, with its pixels left as they were.
    if (static_cast<std::uint64_t>(sy) >= static_cast<std::uint64_t>(s.height))
        return true;
    const TFixed64 sx = u >> 16;
    // Clips the run to the source. With sx = -3, width 10 and count 20, first is 3 and end is 13:
    // source columns 0..9 land on pixels 3..12. Since memcpy does the work, source and destination
    // must not overlap.
    const TFixed64 first = std::max<TFixed64>(0, -sx);
    const TFixed64 end = std::min<TFixed64>(count, s.width - sx);
    if (first < end)
        std::memcpy(out + first, SourceRow(s, sy) + sx + first, static_cast<std::size_t>(end - first) * sizeof(TBpp32));
    return true;
}

// The target attribute enables AVX2 for these functions alone, so the rest of the code can still
// run on a CPU without it.
#define VORN_AVX2_INLINE __attribute__((target("avx2"), always_inline)) inline

// 0 <= a < limit lane by lane, as a mask.
VORN_AVX2_INLINE __m256i InRange(__m256i a, __m256i limit)
{
    // AVX2 compares 32-bit lanes only by signed greater-than, hence a > -1 for a >= 0.
    return _mm256_and_si256(_mm256_cmpgt_epi32(a, _mm256_set1_epi32(-1)), _mm256_cmpgt_epi32(limit, a));
}

// The positions of eight pixels in a row, lane k at start + step * k (the
// caller has checked that all of them fit a lane).
VORN_AVX2_INLINE __m256i LanePositions(TFixed64 start, TFixed64 step)
{
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    return _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(start)),
                            _mm256_mullo_epi32(lane, _mm256_set1_epi32(static_cast<int>(step))));
}

// Red and blue of p weighted by w, in one word.
VORN_AVX2_INLINE __m256i RedBlueTimes(__m256i p, __m256i w)
{
    // With w at most 255 a product is at most 65025, so blue never carries into red.
    return _mm256_mullo_epi32(_mm256_and_si256(p, _mm256_set1_epi32(0x00ff00ff)), w);
}

// Green of p weighted by w (below 65536: a 16-bit multiply).
VORN_AVX2_INLINE __m256i GreenTimes(__m256i p, __m256i w)
{
    return _mm256_mullo_epi16(_mm256_and_si256(_mm256_srli_epi32(p, 8), _mm256_set1_epi32(255)), w);
}

} // namespace

// Reference for the nearest sampling of a row; pixels outside the source keep their value. Also
// finishes the AVX2 rows, so a count of 0 is normal and does nothing.
void NearestRowScalar(const TRotatedSource& s, TBpp32* out, int count, TFixed64 u, TFixed64 v, TFixed64 du,
                      TFixed64 dv)
{
    const auto sw = static_cast<std::uint64_t>(s.width);
    const auto sh = static_cast<std::uint64_t>(s.height);
    for (int i = 0; i < count; ++i, u += du, v += dv) {
        const TFixed64 sx = u >> 16;
        const TFixed64 sy = v >> 16;
        if (static_cast<std::uint64_t>(sx) < sw && static_cast<std::uint64_t>(sy) < sh)
            out[i] = SourceRow(s, sy)[sx];
    }
}

void BilinearRowScalar(const TRotatedSource& s, TBpp32* out, int count, TFixed64 u, TFixed64 v, TFixed64 du,
                       TFixed64 dv, bool clearOutside)
{
    // The four neighbours must lie inside: the last row and column are out.
    const auto limitX = static_cast<std::uint64_t>(s.width - 1);
    // A source one pixel wide or high gives a limit of 0, so every pixel counts as outside.
    const auto limitY = static_cast<std::uint64_t>(s.height - 1);
    for (int i = 0; i < count; ++i, u += du, v += dv) {
        const TFixed64 sx = u >> 16;
        const TFixed64 sy = v >> 16;
        if (static_cast<std::uint64_t>(sx) < limitX && static_cast<std::uint64_t>(sy) < limitY) {
            const TBpp32* top = SourceRow(s, sy) + sx;
            const TBpp32* bottom = top + s.stride;
            const TBpp32 p00 = top[0];
            const TBpp32 p10 = top[1];
            const TBpp32 p01 = bottom[0];
            const TBpp32 p11 = bottom[1];
            // More than a shortcut: the rounding term would turn four equal values of 100 into
            // (100 * 255 + 510) >> 8 = 101. Copying keeps flat areas exact, and keeps their alpha
            // byte too.
            if (p00 == p10 && p00 == p01 && p00 == p11)
                out[i] = p00;
            else
                out[i] = WeightedOpaqueMean(p00, p10, p01, p11, static_cast<int>((u >> 8) & 255),
                                            static_cast<int>((v >> 8) & 255));
        } else if (clearOutside) {
            out[i] = 0;
        }
    }
}

__attribute__((target("avx2"))) void NearestRowAvx2(const TRotatedSource& s, TBpp32* out, int count, TFixed64 u,
                                                     TFixed64 v, TFixed64 du, TFixed64 dv)
{
    // Must come before the vector loop: a true result means the whole row is done, even if nothing
    // was copied.
    if (TranslatedRow(s, out, count, u, v, du, dv))
        return;
    int i = 0;
    if (count >= 8 && FitsLanes(s, count, u, v, du, dv)) {
        __m256i uu = LanePositions(u, du);
        __m256i vv = LanePositions(v, dv);
        const __m256i du8 = _mm256_set1_epi32(static_cast<int>(du * 8));
        const __m256i dv8 = _mm256_set1_epi32(static_cast<int>(dv * 8));
        const __m256i width = _mm256_set1_epi32(s.width);
        const __m256i height = _mm256_set1_epi32(s.height);
        const __m256i stride = _mm256_set1_epi32(static_cast<int>(s.stride));
        const auto* base = reinterpret_cast<const int*>(s.base);
        for (; i + 8 <= count; i += 8) {
            const __m256i sx = _mm256_srai_epi32(uu, 16);
            const __m256i sy = _mm256_srai_epi32(vv, 16);
            const __m256i inside = _mm256_and_si256(InRange(sx, width), InRange(sy, height));
            // Stepped before the early continue, or a skipped group would leave the next one at
            // the wrong position. The step after the last group may wrap, but its result is not
            // used.
            uu = _mm256_add_epi32(uu, du8);
            vv = _mm256_add_epi32(vv, dv8);
            if (_mm256_testz_si256(inside, inside))
                continue;
            // Lanes outside may hold a wrapped product; the mask turns their index into 0.
            const __m256i index = _mm256_and_si256(_mm256_add_epi32(_mm256_mullo_epi32(sy, stride), sx), inside);
            auto* to = reinterpret_cast<__m256i*>(out + i);
            const __m256i old = _mm256_loadu_si256(to);
            // The gather reads memory only for inside lanes and takes the others from old, so
            // storing all eight leaves outside pixels unchanged.
            _mm256_storeu_si256(to, _mm256_mask_i32gather_epi32(old, base, index, inside, 4));
        }
    }
    // Restarts from the 64-bit position of pixel i, the same value the scalar loop would have
    // reached. When the vector loop was not entered, i is 0 and this draws the whole row.
    NearestRowScalar(s, out + i, count - i, u + du * i, v + dv * i, du, dv);
}

__attribute__((target("avx2"))) void BilinearRowAvx2(const TRotatedSource& s, TBpp32* out, int count, TFixed64 u,
                                                      TFixed64 v, TFixed64 du, TFixed64 dv, bool clearOutside)
{
    int i = 0;
    // Below 2 x 2 no pixel has four neighbours, and the row below the first, which the loop
    // addresses directly, might not exist.
    if (count >= 8 && s.width >= 2 && s.height >= 2 && FitsLanes(s, count, u, v, du, dv)) {
        __m256i uu = LanePositions(u, du);
        __m256i vv = LanePositions(v, dv);
        const __m256i du8 = _mm256_set1_epi32(static_cast<int>(du * 8));
        const __m256i dv8 = _mm256_set1_epi32(static_cast<int>(dv * 8));
        const __m256i limitX = _mm256_set1_epi32(s.width - 1);
        const __m256i limitY = _mm256_set1_epi32(s.height - 1);
        const __m256i stride = _mm256_set1_epi32(static_cast<int>(s.stride));
        const __m256i zero = _mm256_setzero_si256();
        const __m256i byte = _mm256_set1_epi32(255);
        const __m256i redBlue = _mm256_set1_epi32(0x00ff00ff);
        const TBpp32* top = s.base;
        // Starting one row down lets the same index serve the upper and lower pixel pairs.
        const TBpp32* below = s.base + s.stride;
        for (; i + 8 <= count; i += 8) {
            const __m256i sx = _mm256_srai_epi32(uu, 16);
            const __m256i sy = _mm256_srai_epi32(vv, 16);
            // The top eight bits of the 16-bit fraction, as in the scalar code; the mask drops the
            // sign bits that the arithmetic shift brings in.
            const __m256i fx = _mm256_and_si256(_mm256_srai_epi32(uu, 8), byte);
            const __m256i fy = _mm256_and_si256(_mm256_srai_epi32(vv, 8), byte);
            const __m256i inside = _mm256_and_si256(InRange(sx, limitX), InRange(sy, limitY));
            uu = _mm256_add_epi32(uu, du8);
            vv = _mm256_add_epi32(vv, dv8);
            auto* to = reinterpret_cast<__m256i*>(out + i);
            if (_mm256_testz_si256(inside, inside)) {
                if (clearOutside)
                    _mm256_storeu_si256(to, zero);
                continue;
            }
            // PixelPairs is given no mask, so outside lanes are pointed at index 0, which has all
            // its neighbours in a source of at least 2 x 2. What they yield is discarded by the
            // last blend.
            const __m256i index = _mm256_and_si256(_mm256_add_epi32(_mm256_mullo_epi32(sy, stride), sx), inside);
            __m256i p00;
            __m256i p10;
            __m256i p01;
            __m256i p11;
            flat_span::PixelPairs(top, index, p00, p10);
            flat_span::PixelPairs(below, index, p01, p11);
            // Weights below 65536, so 16-bit multiplies give them exactly.
            const __m256i ix = _mm256_sub_epi32(_mm256_set1_epi32(256), fx);
            const __m256i iy = _mm256_sub_epi32(byte, fy);
            const __m256i w00 = _mm256_srli_epi32(_mm256_mullo_epi16(ix, iy), 8);
            const __m256i w10 = _mm256_srli_epi32(_mm256_mullo_epi16(_mm256_add_epi32(fx, _mm256_set1_epi32(1)), iy), 8);
            const __m256i w01 = _mm256_srli_epi32(_mm256_mullo_epi16(ix, fy), 8);
            const __m256i w11 = _mm256_sub_epi32(_mm256_sub_epi32(_mm256_sub_epi32(byte, w00), w10), w01);
            const __m256i rb = _mm256_add_epi32(
                _mm256_add_epi32(_mm256_add_epi32(RedBlueTimes(p00, w00), RedBlueTimes(p10, w10)), _mm256_add_epi32(RedBlueTimes(p01, w01), RedBlueTimes(p11, w11))),
                _mm256_set1_epi32(0x01fe01fe));
            const __m256i g = _mm256_add_epi32(
                _mm256_add_epi32(_mm256_add_epi32(GreenTimes(p00, w00), GreenTimes(p10, w10)), _mm256_add_epi32(GreenTimes(p01, w01), GreenTimes(p11, w11))),
                _mm256_set1_epi32(510));
            __m256i mean = _mm256_or_si256(
                _mm256_or_si256(_mm256_set1_epi32(static_cast<int>(0xff000000u)),
                                _mm256_and_si256(_mm256_srli_epi32(rb, 8), redBlue)),
                _mm256_and_si256(g, _mm256_set1_epi32(0xff00)));
            const __m256i same = _mm256_and_si256(_mm256_and_si256(_mm256_cmpeq_epi32(p00, p10), _mm256_cmpeq_epi32(p00, p01)),
                                                  _mm256_cmpeq_epi32(p00, p11));
            // Matches the scalar test for four equal pixels, alpha included; without it flat areas
            // would differ between the vector part and the tail.
            mean = _mm256_blendv_epi8(mean, p00, same);
            // Outside lanes get either 0 or the pixel already there, so one full store serves both
            // modes.
            const __m256i outside = clearOutside ? zero : _mm256_loadu_si256(to);
            _mm256_storeu_si256(to, _mm256_blendv_epi8(outside, mean, inside));
        }
    }
    BilinearRowScalar(s, out + i, count - i, u + du * i, v + dv * i, du, dv, clearOutside);
}

// For CPUs without AVX2: the plain copy where it applies, else pixel by pixel.
void NearestRowSse2(const TRotatedSource& s, TBpp32* out, int count, TFixed64 u, TFixed64 v, TFixed64 du,
                    TFixed64 dv)
{
    if (!TranslatedRow(s, out, count, u, v, du, dv))
        NearestRowScalar(s, out, count, u, v, du, dv);
}

// The result points into src's pixels and owns nothing, so they must stay in place while it is
// used.
TRotatedSource RotatedSourceOf(const CImage32& src)
{
    TRotatedSource s;
    s.width = src.width;
    s.height = src.height;
    s.base = src.ConstPixelPtrFast(0, 0);
    // The distance between the first two rows stands for all, so rows must be evenly spaced. A
    // single row has no second one to measure, and the width serves instead.
    s.stride = src.height > 1 ? src.ConstPixelPtrFast(0, 1) - s.base : src.width;
    return s;
}

TNearestRowFn NearestRow()
{
    // The static is set on the first call, safely even from several threads, so the CPU is asked
    // once.
    static const TNearestRowFn fn = CpuHasAvx2() ? NearestRowAvx2 : NearestRowSse2;
    return fn;
}

TBilinearRowFn BilinearRow()
{
    // Both choices take clearOutside and treat outside pixels alike, so the caller need not know
    // which one it got.
    static const TBilinearRowFn fn = CpuHasAvx2() ? BilinearRowAvx2 : BilinearRowScalar;
    return fn;
}

} // namespace vorn
