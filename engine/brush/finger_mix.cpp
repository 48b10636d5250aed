// The finger (smudge) and mix brushes move colour already on the layer.
// Both work on a working plane loaded lazily from the layer one 128-pixel
// cell at a time (64-bit plane 4 for 32-bit layers, 16-bit plane 2 holding
// value x 256 for 8-bit layers); the composite copies the plane back.
//
// The finger drags the pixels around the previous dab to the current one
// with a Gaussian weight of at most 250/256 of a full replacement, reading
// from a snapshot so a dab never reads its own writes. The mix brush paints
// the mean colour under the dab back as one dab.
#include "engine/blend/blend_math.h"
#include "engine/brush/brush_renderer.h"

#include "engine/brush/brush_types.h"
#include "engine/brush/dab_coverage.h"
#include "engine/brush/dab_render.h"
#include "engine/brush/stroke_composite_blit.h"
#include "engine/brush/stroke_composite_rows.h"
#include "engine/image/tiled_work_buffer.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace vorn {

namespace {

// (t + (t >> 16) + 1) >> 16, the division by 65535 of the finger's blend.
inline std::uint64_t N16(std::uint64_t t)
{
    return (t + (t >> 16) + 1) >> 16;
}

// The geometry of one finger dab in the working plane.
struct TFingerDab {
    double x = 0.0; // plane position
    double y = 0.0;
    double r = 0.0;
    int R8 = 0;
    int R3 = 0;
    int Q = 0;
    int sx = 0; // source shift
    int sy = 0;
    bool antiAlias = true;
    std::vector<int> profile;

    // The pixel's weight 0..S, or -1 to skip it.
    int Weight(int px, int py, const TiledImage8* mask) const
    {
        const long long dx8 = static_cast<long long>(8.0 * x) - 4 - 8LL * px;
        const long long dy8 = static_cast<long long>(8.0 * y) - 4 - 8LL * py;
        const long long d2 = dx8 * dx8 + dy8 * dy8;
        if (!(d2 < R8) || R8 / 256 == 0)
            return -1;
        const long long i = ((d2 >> 8) * Q) / (R8 / 256);
        if (i < 0 || i >= static_cast<long long>(profile.size()) || profile[static_cast<std::size_t>(i)] == 0)
            return -1;
        long long w = profile[static_cast<std::size_t>(i)];
        if (mask) {
            if (px < 0 || py < 0 || px >= mask->width || py >= mask->height)
                return -1;
            const int m = mask->GetPixel(px, py);
            if (m == 0)
                return -1;
            w = ((w + 1) * m) / 256;
        }
        if (r <= 3.0) {
            int c = 0;
            const int tx = static_cast<int>(3.0 * x);
            const int ty = static_cast<int>(3.0 * y);
            for (int j = 0; j < 3; ++j) {
                for (int k = 0; k < 3; ++k) {
                    const long long ax = 3LL * px + k - tx;
                    const long long ay = 3LL * py + j - ty;
                    if (ax * ax + ay * ay < R3)
                        ++c;
                }
            }
            int v = 255 * c / 9;
            if (!antiAlias) {
                if (v < 128)
                    return -1;
                v = 255;
            }
            w = w * v / 255;
        }
        return static_cast<int>(w);
    }
};

// Sets up the dab; false when the radius is out of range or the box misses
// the plane.
bool SetUpFinger(TFingerDab& dab, const TDabState& state, double lastX, double lastY, int ox, int oy, int planeW,
                 int planeH, TRect& box)
{
    dab.x = state.x + ox;
    dab.y = state.y + oy;
    dab.r = state.radius;
    if (dab.r > 1000.0 || dab.r <= 0.0)
        return false;
    const int side = static_cast<int>(2.0 * dab.r + 2.0);
    box = TRect(static_cast<int>(dab.x - dab.r), static_cast<int>(dab.y - dab.r), side, side);
    box.ClipToSize(planeW, planeH);
    if (box.width <= 0 || box.height <= 0)
        return false;
    const int r8 = static_cast<int>(8.0 * dab.r);
    const int r3 = static_cast<int>(3.0 * dab.r);
    dab.R8 = r8 * r8;
    dab.R3 = r3 * r3;
    dab.Q = static_cast<int>(4.0 * dab.r);
    dab.profile = BuildSoftEdgeProfile(dab.r, std::min(state.alpha, 250) * 256, 1.0);
    dab.sx = static_cast<int>(lastX) + ox - static_cast<int>(dab.x);
    dab.sy = static_cast<int>(lastY) + oy - static_cast<int>(dab.y);
    dab.antiAlias = state.params->antiAlias;
    return true;
}

void CopyAround(TiledImage64& snapshot, const TiledImage64& plane, const TRect& q)
{
    TPaintOp64 copy;
    (void)BlitTiled64To64(copy, snapshot, q.x, q.y, plane, q.x, q.y, q.width, q.height);
}

void CopyAround(TiledImage16& snapshot, const TiledImage16& plane, const TRect& q)
{
    TPaintOp8 copy;
    (void)BlitTiled16To16(copy, snapshot, q.x, q.y, plane, q.x, q.y, q.width, q.height);
}

// Where the previous dab lay, and the layer's offset in the plane.
struct TFingerPlace {
    double lastX = 0.0;
    double lastY = 0.0;
    int offsetX = 0;
    int offsetY = 0;
};

// One finger dab on either working plane: each pixel under the dab is mixed,
// by its weight, with the pixel the drag points back at as it was before the
// dab. mix(source, destination, weight) gives the new pixel.
template <class TStore, class TMix>
void FingerDabOn(TStore& plane, const TiledImage8* mask, const TDabState& state, const TFingerPlace& place, TMix&& mix)
{
    TRect q(static_cast<int>(place.lastX) + place.offsetX, static_cast<int>(place.lastY) + place.offsetY, 1, 1);
    const int grow = static_cast<int>(2.0 * state.radius + 1.0);
    q.Inflate(grow, grow);
    TStore snapshot;
    if (!snapshot.Resize(plane.width, plane.height))
        return;
    CopyAround(snapshot, plane, q);

    TFingerDab dab;
    TRect box;
    if (!SetUpFinger(dab, state, place.lastX, place.lastY, place.offsetX, place.offsetY, plane.width, plane.height,
                     box))
        return;
    ForEachStoreRow(plane, box, [&](auto* row, int x0, int py, int count) {
        for (int k = 0; k < count; ++k) {
            const int px = x0 + k;
            const int w = dab.Weight(px, py, mask);
            if (w < 0)
                continue;
            const int sxp = std::clamp(px + dab.sx, 0, snapshot.width - 1);
            const int syp = std::clamp(py + dab.sy, 0, snapshot.height - 1);
            row[k] = mix(snapshot.GetPixel(sxp, syp), row[k], w);
        }
    });
}

} // namespace

void CBrushRenderer::FingerCommonStart(TDabState& state)
{
    UniteDabBox(state);
    TRect q(static_cast<int>(lastDabX), static_cast<int>(lastDabY), 1, 1);
    const int grow = static_cast<int>(2.0 * state.radius + 1.0);
    q.Inflate(grow, grow);
    if (firstDab) {
        if (depth == 32 && wet32)
            loadedCells.Create(wet32->width, wet32->height, 128);
        else if (depth == 8 && air8)
            loadedCells.Create(air8->width, air8->height, 128);
    }
    q.x += layerOffsetX;
    q.y += layerOffsetY;
    if (depth == 32)
        LoadCells32(q);
    else
        LoadCells8(q);
}

void CBrushRenderer::RenderFinger(TDabState& state, double dabDistance, bool& dabDrawn)
{
    if (type != kBrushFinger || (!firstDab && dabDistance < 0.05))
        return;
    const TFingerPlace place{lastDabX, lastDabY, layerOffsetX, layerOffsetY};
    if (depth == 32 && store32 && wet32) {
        FingerCommonStart(state);
        const bool keepAlpha = protectAlpha;
        FingerDabOn(*wet32, selection32, state, place, [keepAlpha](TBpp64 src, TBpp64 D, int w) {
            const std::uint64_t srcA = Ch16(src, 3);
            const std::uint64_t dA = Ch16(D, 3);
            const std::uint64_t a = N16(srcA * w);
            const std::uint64_t d = N16(dA * 0xffff);
            const std::uint64_t outA = N16(srcA * w + dA * 0xffff - a * d);
            if (outA == 0)
                return D;
            const std::uint64_t dw = N16(d * (0xffff - a));
            TBpp64 out = 0;
            for (int c = 0; c < 3; ++c) {
                const std::uint64_t s = Ch16(src, c);
                const std::uint64_t v = Ch16(D, c);
                out |= (s != v ? (s * a + v * dw) / outA : v) << (16 * c);
            }
            const std::uint64_t alpha =
                keepAlpha ? dA : N16((0xffff - static_cast<std::uint64_t>(w)) * dA + srcA * w);
            return out | (alpha & 0xffff) << 48;
        });
    } else if (depth == 8 && store8 && air8) {
        FingerCommonStart(state);
        FingerDabOn(*air8, selection8, state, place, [](std::uint64_t src, std::uint64_t D, int w) {
            return static_cast<TBpp16>(N16(D * (0xffff - static_cast<std::uint64_t>(w)) + src * w));
        });
    } else {
        return;
    }
    dabDrawn = true;
}

void CBrushRenderer::RenderMix(TDabState& state, bool& dabDrawn)
{
    const bool on32 = depth == 32 && store32 && wet32;
    const bool on8 = depth == 8 && store8 && air8;
    if (!on32 && !on8)
        return;
    FingerCommonStart(state);
    int n = static_cast<int>(state.radius / mixRadiusDivisor + 0.5);
    if (n <= 0)
        n = 1;
    const double cx = state.x + layerOffsetX;
    const double cy = state.y + layerOffsetY;
    const int icx = static_cast<int>(cx);
    const int icy = static_cast<int>(cy);
    const bool antiAlias = state.params->antiAlias;
    if (on32) {
        const TBpp64 mean = CircleMean64(*wet32, icx, icy, n);
        if ((mean >> 48) != 0) {
            TDabParams64 p;
            p.value = mean;
            p.opacity = static_cast<std::uint16_t>(std::clamp(state.alpha, 0, 255) * 256);
            p.antialias = antiAlias ? 1 : 0;
            p.subSamples = 3;
            p.subStepX = 1;
            p.subStepY = 1;
            p.softEdge = 0;
            RenderDab64Mix(*wet32, selection32, 0, 0, cx, cy, state.radius, p);
        }
    } else {
        const TBpp16 mean = CircleMean16(*air8, icx, icy, n);
        if (mean != 0) {
            TDabParams16 p;
            p.value = mean;
            p.opacity = static_cast<std::uint16_t>(std::clamp(state.alpha, 0, 255) * 256);
            p.antialias = antiAlias ? 1 : 0;
            p.subSamples = 3;
            p.subStepX = 1;
            p.subStepY = 1;
            p.softEdge = 0;
            RenderDab16(*air8, selection8, 0, 0, cx, cy, state.radius, p);
        }
    }
    dabDrawn = true;
}

} // namespace vorn
