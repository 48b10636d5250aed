#include "engine/image/draw_cubic.h"

#include "engine/image/line_draw.h"
#include "engine/support/cubic_segment.h"

#include <cmath>

namespace vorn {

void DrawCubic32(CImage32& image, TBpp32 colour, const TCubicSegment& xs, const TCubicSegment& ys)
{
    const double length = SegmentLength(xs, ys, 4);
    // An infinite length would give a zero step and never end.
    if (!(length > 0.0) || !std::isfinite(length))
        return;
    const double step = 4.0 / length;
    for (long long k = 0; k * step < 1.0; ++k) {
        const double t = k * step;
        (void)DrawLine32(image, xs.Evaluate(t), ys.Evaluate(t), xs.Evaluate(t + step), ys.Evaluate(t + step), colour,
                         255);
    }
}

} // namespace vorn
