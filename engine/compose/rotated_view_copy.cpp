#include "engine/compose/rotated_view_copy.h"

#include "engine/compose/rotated_view_rows.h"
#include "engine/image/image32.h"
#include "engine/image/rotated_copy_fixed.h"
#include "engine/image/rotated_copy_rect.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace vorn {
namespace {

constexpr double kQuarterTurn = 1.5707963267948966;

// Everything a destination row needs: the 16.16 source position of pixel
// (0, 0) with every offset already applied, and the column and row steps.
struct TViewGeometry {
    TFixed64 originU = 0;
    TFixed64 originV = 0;
    TFixed64 colStepU = 0;
    TFixed64 colStepV = 0;
    TFixed64 rowStepU = 0;
    TFixed64 rowStepV = 0;
    bool smooth = false;
    // Bilinear pixels outside the source less its last row and column become
    // 0 (else they keep their value).
    bool clearOutside = true;
};

void SetSteps(TViewGeometry& g, double angle, double scale, const double* aspect)
{
    const double c = 1.0 / scale;
    const double px = aspect ? aspect[0] : 1.0;
    g.colStepU = FixedStep(c * px * std::cos(angle) * 65536.0);
    g.colStepV = FixedStep(c * px * std::sin(angle) * 65536.0);
    g.rowStepU = FixedStep(c * std::cos(angle + kQuarterTurn) * 65536.0);
    g.rowStepV = FixedStep(c * std::sin(angle + kQuarterTurn) * 65536.0);
}

// Samples at pixel centres: half a step in each direction is added, and the
// bilinear position is lowered by half a source pixel so that the weights
// centre on source pixels.
TViewGeometry CentreSampling(int dstWidth, int dstHeight, double angle, double scale, bool smooth,
                             const double* aspect, int centreX, int centreY)
{
    TViewGeometry g;
    g.smooth = smooth;
    SetSteps(g, angle, scale, aspect);
    const double c = 1.0 / scale;
    const double px = aspect ? aspect[0] : 1.0;
    const double py = aspect ? aspect[1] : 1.0;
    const double gx = static_cast<double>(-dstWidth / 2) * px * c;
    const double gy = static_cast<double>(-dstHeight / 2) * py * c;
    const double cs = std::cos(angle);
    const double sn = std::sin(angle);
    const TFixed64 u0 = FixedPosition((centreX + cs * gx - sn * gy) * 65536.0);
    const TFixed64 v0 = FixedPosition((centreY + sn * gx + cs * gy) * 65536.0);
    const TFixed64 lower = smooth ? 0x8000 : 0;
    g.originU = u0 + g.colStepU / 2 + g.rowStepU / 2 - lower;
    g.originV = v0 + g.colStepV / 2 + g.rowStepV / 2 - lower;
    return g;
}

TViewGeometry CornerSampling(int dstWidth, int dstHeight, double angle, double scale, bool smooth,
                             const double* aspect, int centreX, int centreY)
{
    TViewGeometry g;
    g.smooth = smooth;
    g.clearOutside = false;
    SetSteps(g, angle, scale, aspect);
    const double c = 1.0 / scale;
    const double px = aspect ? aspect[0] : 1.0;
    const double py = aspect ? aspect[1] : 1.0;
    const double gx = static_cast<double>(-dstWidth / 2) * px;
    const double gy = static_cast<double>(-dstHeight / 2) * py;
    const double cs = std::cos(angle);
    const double sn = std::sin(angle);
    const double e = smooth ? 0.0 : 0.5;
    g.originU = FixedPosition(65536.0 * (cs * c * gx - c * gy * sn + centreX + e));
    g.originV = FixedPosition(65536.0 * (c * gx * sn + cs * c * gy + centreY + e));
    return g;
}

// The destination rows as a base pointer and a constant distance, taken once:
// asking the image for every row costs a call, and for a view over a Qt
// image a write to the image's shared record that every worker's rows would
// fight over.
struct TRotatedTarget {
    TBpp32* base = nullptr;
    std::ptrdiff_t stride = 0;
};

TRotatedTarget TargetOf(CImage32& dst)
{
    TRotatedTarget t;
    t.base = dst.PixelPtrFast(0, 0);
    t.stride = dst.height > 1 ? dst.PixelPtrFast(0, 1) - t.base : dst.width;
    return t;
}

// Destination pixels x .. x + w - 1 of row r; the rectangle lies inside.
void CopyRow(const TRotatedTarget& dst, const TRotatedSource& s, const TViewGeometry& g, int x, int w, int r)
{
    TBpp32* out = dst.base + r * dst.stride + x;
    const TFixed64 u = g.originU + g.colStepU * x + g.rowStepU * r;
    const TFixed64 v = g.originV + g.colStepV * x + g.rowStepV * r;
    if (!g.smooth)
        NearestRow()(s, out, w, u, v, g.colStepU, g.colStepV);
    else
        BilinearRow()(s, out, w, u, v, g.colStepU, g.colStepV, g.clearOutside);
}

// Rows first..end-1 of the rectangle's columns x..x+w-1, walked in strips of
// columns: a rotated row crosses many source rows, and a narrow strip keeps
// the source pixels of neighbouring destination rows in cache. Every pixel's
// position depends only on its own coordinates, so the bytes are those of a
// row-by-row walk.
void CopyRows(CImage32& dst, const TRotatedSource& s, const TViewGeometry& g, int x, int w, int first, int end)
{
    constexpr int kStrip = 64;
    const TRotatedTarget target = TargetOf(dst);
    for (int left = x; left < x + w; left += kStrip) {
        const int count = std::min(kStrip, x + w - left);
        for (int r = first; r < end; ++r)
            CopyRow(target, s, g, left, count, r);
    }
}

template <class TMakeGeometry>
void CopyRect(CImage32& dst, const CImage32& src, double angle, double scale, bool smooth, const double* aspect,
              int x, int y, int w, int h, int centreX, int centreY, TMakeGeometry makeGeometry)
{
    if (scale == 0.0 || !NormalizeClipRect(dst.width, dst.height, x, y, w, h))
        return;
    const TViewGeometry g = makeGeometry(dst.width, dst.height, angle, scale, smooth, aspect, centreX, centreY);
    CopyRows(dst, RotatedSourceOf(src), g, x, w, y, y + h);
}

} // namespace

void RotateCopyBandTask(void* param)
{
    const auto* slotRecord = static_cast<const TParallelFuncParam*>(param);
    TRotateCopyTask task = *static_cast<const TRotateCopyTask*>(slotRecord->item);
    if (!task.dst || !task.src || task.scale == 0.0 || task.rowsPerTask <= 0)
        return;
    if (!NormalizeClipRect(task.dst->width, task.dst->height, task.x, task.y, task.w, task.h))
        return;
    const std::int64_t first = std::int64_t{task.y} + std::int64_t{task.band} * task.rowsPerTask;
    const std::int64_t end = std::min<std::int64_t>(first + task.rowsPerTask, std::int64_t{task.y} + task.h);
    if (task.band < 0 || first >= end)
        return;
    const TViewGeometry g = CentreSampling(task.dst->width, task.dst->height, task.angle, task.scale, task.smooth,
                                           task.aspect, task.centreX, task.centreY);
    CopyRows(*task.dst, RotatedSourceOf(*task.src), g, task.x, task.w, static_cast<int>(first), static_cast<int>(end));
}

void RotateCopyRect(CImage32& dst, const CImage32& src, double angle, double scale, bool smooth,
                    const double* aspect, int x, int y, int w, int h, int centreX, int centreY)
{
    CopyRect(dst, src, angle, scale, smooth, aspect, x, y, w, h, centreX, centreY, CentreSampling);
}

void RotateCopy(CImage32& dst, const CImage32& src, double angle, double scale, bool smooth, const double* aspect,
                int centreX, int centreY)
{
    RotateCopyRect(dst, src, angle, scale, smooth, aspect, 0, 0, dst.width, dst.height, centreX, centreY);
}

void RotateCopyRectCentred(CImage32& dst, const CImage32& src, double angle, double scale, bool smooth,
                           const double* aspect, int x, int y, int w, int h, int centreX, int centreY)
{
    CopyRect(dst, src, angle, scale, smooth, aspect, x, y, w, h, centreX, centreY, CornerSampling);
}

void RotateCopyRectParallel(CImage32& dst, const CImage32& src, double angle, double scale, bool smooth,
                            const double* aspect, int x, int y, int w, int h, int centreX, int centreY)
{
    // Bands are cut from the normalised rectangle: cut from a negative
    // height they would be empty and nothing would be copied.
    if (scale == 0.0 || !NormalizeClipRect(dst.width, dst.height, x, y, w, h))
        return;
    const int n = WorkerCount4To12();
    TRotateCopyTask shared;
    shared.dst = &dst;
    shared.src = &src;
    shared.rowsPerTask = (h + n - 1) / n;
    shared.angle = angle;
    shared.scale = scale;
    shared.smooth = smooth;
    shared.aspect = aspect;
    shared.x = x;
    shared.y = y;
    shared.w = w;
    shared.h = h;
    shared.centreX = centreX;
    shared.centreY = centreY;
    std::vector<TRotateCopyTask> tasks(static_cast<std::size_t>(n), shared);
    std::vector<void*> items;
    items.reserve(tasks.size());
    for (int k = 0; k < n; ++k) {
        tasks[static_cast<std::size_t>(k)].band = k;
        items.push_back(&tasks[static_cast<std::size_t>(k)]);
    }
    ParallelFor(RotateCopyBandTask, items, nullptr);
}

void RotateCopyParallel(CImage32& dst, const CImage32& src, double angle, double scale, bool smooth,
                        const double* aspect, int centreX, int centreY)
{
    RotateCopyRectParallel(dst, src, angle, scale, smooth, aspect, 0, 0, dst.width, dst.height, centreX, centreY);
}

TRotatedFootprint RotateCopyFootprint(int dstWidth, int dstHeight, double angle, double scale, const double* aspect,
                                      int centreX, int centreY)
{
    TRotatedFootprint f;
    if (scale == 0.0 || dstWidth < 1 || dstHeight < 1)
        return f;
    const TViewGeometry g = CentreSampling(dstWidth, dstHeight, angle, scale, false, aspect, centreX, centreY);
    const int cornerX[4] = {0, dstWidth - 1, dstWidth - 1, 0};
    const int cornerY[4] = {0, 0, dstHeight - 1, dstHeight - 1};
    for (int k = 0; k < 4; ++k) {
        f.x[k] = static_cast<double>(g.originU + g.colStepU * cornerX[k] + g.rowStepU * cornerY[k]) / 65536.0;
        f.y[k] = static_cast<double>(g.originV + g.colStepV * cornerX[k] + g.rowStepV * cornerY[k]) / 65536.0;
    }
    return f;
}

bool TRotatedFootprint::Columns(int top, int rows, double margin, int& x0, int& x1) const
{
    // The parallelogram is convex: across a strip of rows its columns run
    // from the least to the greatest x of its corners inside the strip and
    // of its edges' crossings with the strip's two sides.
    const double low = top - margin;
    const double high = top + rows - 1 + margin;
    double least = 0.0;
    double greatest = 0.0;
    bool any = false;
    const auto take = [&](double px) {
        least = any ? std::min(least, px) : px;
        greatest = any ? std::max(greatest, px) : px;
        any = true;
    };
    for (int k = 0; k < 4; ++k) {
        const double ax = x[k];
        const double ay = y[k];
        const double bx = x[(k + 1) % 4];
        const double by = y[(k + 1) % 4];
        if (ay >= low && ay <= high)
            take(ax);
        for (const double side : {low, high}) {
            if ((ay - side) * (by - side) < 0.0)
                take(ax + (bx - ax) * (side - ay) / (by - ay));
        }
    }
    if (!any)
        return false;
    x0 = static_cast<int>(std::floor(least - margin));
    x1 = static_cast<int>(std::ceil(greatest + margin)) + 1;
    return true;
}

} // namespace vorn
