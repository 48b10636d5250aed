#pragma once
// Image-sized memory passes of the view's render (fills, copies) shared out
// to the workers in bands of rows, so that a pass runs at the machine's
// memory bandwidth rather than one core's. Each band touches only its own
// rows; the calls return when every band is done.
#include "engine/image/image32.h"
#include "engine/image/image_band.h"
#include "engine/support/parallel_indices.h"
#include "engine/support/rect.h"

#include <algorithm>

namespace vorn {

// fn(top, rows) for bands of 64 rows covering 0 .. height - 1.
template <class TFn>
void ForEachRowBand(int height, TFn&& fn)
{
    constexpr int kRows = 64;
    const int count = (height + kRows - 1) / kRows;
    ParallelForIndices(count, ParallelThreadCount(), [&](int, int k) {
        const int top = k * kRows;
        fn(top, std::min(kRows, height - top));
    });
}

// The image outside r set to the colour; r itself is left for a copy.
inline void FillAround(CImage32& image, const TRect& r, TBpp32 colour)
{
    ForEachRowBand(image.height, [&](int top, int rows) {
        const int end = top + rows;
        const int y0 = std::clamp(r.y, top, end);
        const int y1 = std::clamp(r.y + r.height, top, end);
        (void)image.FillRect(0, top, image.width, y0 - top, colour);
        (void)image.FillRect(0, y1, image.width, end - y1, colour);
        (void)image.FillRect(0, y0, r.x, y1 - y0, colour);
        (void)image.FillRect(r.x + r.width, y0, image.width - (r.x + r.width), y1 - y0, colour);
    });
}

// dst.Copy(dx, dy, src), band by band.
inline void CopyInBands(CImage32& dst, int dx, int dy, const CImage32& src)
{
    ForEachRowBand(src.height, [&](int top, int rows) {
        (void)dst.CopyRect(dx, dy + top, src, 0, top, src.width, rows);
    });
}

// dst.StretchCopyTo(dx, dy, dw, dh, src), band by band, when dw and dh are
// src's sides times one power of two (1 to 128): each destination row then
// reads the same source row as in the one call, whose positions are exact
// in 16.16 at such a step. Any other size, or a dst whose rows are not back
// to back, takes the one call.
inline void StretchCopyInBands(CImage32& dst, int dx, int dy, int dw, int dh, const CImage32& src)
{
    const int k = src.width > 0 ? dw / src.width : 0;
    const bool exact = k >= 1 && k <= 128 && (k & (k - 1)) == 0 && dw == k * src.width && dh == k * src.height;
    if (!exact || !CImageBand::CanBand(dst)) {
        (void)dst.StretchCopyTo(dx, dy, dw, dh, src);
        return;
    }
    ForEachRowBand(dst.height, [&](int top, int rows) {
        CImageBand band(dst, top, rows);
        (void)band.StretchCopyTo(dx, dy - top, dw, dh, src);
    });
}

} // namespace vorn
