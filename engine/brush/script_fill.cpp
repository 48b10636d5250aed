// Polygon and path fills of brush scripts (bs_fill, the outline branch of
// bs_ellipse). One point list, or several filled together by the even-odd
// rule, rasterised row by row into the current target or the script's
// scratch images, then routed by target depth and script mode like the
// other script primitives (script_draw.cpp).
//
// The scanline keeps its crossings in a growable list: a script can hand
// over any outline, so a scanline meeting thousands of edges is filled like
// any other instead of ending the fill. What one fill may cost is bounded
// instead (points, and pixels plus edge rows inside the target), checked
// before anything is drawn.
//
// Coverage: with anti-aliasing (the stroke's switch) each row is sampled on
// four sub-scanlines whose span ends cover fractional pixels, and the
// column means become the pixels' opacity; without, one scanline per row at
// its top and whole pixels from rounded span ends.
#include "engine/brush/brush_renderer.h"

#include "engine/brush/script_host.h"

#include "engine/compose/tiled_blit.h"
#include "engine/image/tiled_work_buffer.h"
#include "engine/support/polygon_edges.h"
#include "engine/support/scanline_crossings.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vorn {

namespace {

constexpr int kSubScanlines = 4;

struct TFillEdge {
    double x0 = 0.0;
    double y0 = 0.0;
    double top = 0.0;
    double bottom = 0.0;
    double slope = 0.0;
};

// The edges of the lists (each closed back to its first point), leaving out
// horizontal edges and those wholly above row 0 or below the last row.
void BuildEdges(const TPointList* const* lists, int count, int height, std::vector<TFillEdge>& out, double& minY,
                double& maxY)
{
    out.clear();
    minY = 0.0;
    maxY = -1.0;
    bool any = false;
    std::size_t points = 0;
    for (int l = 0; l < count; ++l)
        points += lists[l]->Size();
    out.reserve(points);
    for (int l = 0; l < count; ++l) {
        const TPointList& list = *lists[l];
        const std::size_t n = list.Size();
        if (n < 3)
            continue;
        for (std::size_t i = 0; i < n; ++i) {
            const TPointD& a = list[i];
            const TPointD& b = list[(i + 1) % n];
            if ((a.y < 0.0 && b.y < 0.0) || (a.y >= height && b.y >= height))
                continue;
            if (!any) {
                minY = maxY = a.y;
                any = true;
            }
            minY = std::min({minY, a.y, b.y});
            maxY = std::max({maxY, a.y, b.y});
            if (a.y == b.y)
                continue;
            TFillEdge e;
            e.x0 = a.x;
            e.y0 = a.y;
            e.top = std::min(a.y, b.y);
            e.bottom = std::max(a.y, b.y);
            e.slope = (b.x - a.x) / (b.y - a.y);
            out.push_back(e);
        }
    }
    std::sort(out.begin(), out.end(), [](const TFillEdge& p, const TFillEdge& q) { return p.top < q.top; });
}

// Crossings of scanline y (already shifted) with the active edges, sorted.
// Only where a crossing lies against [0, width] counts, so each is cut to
// [-1, width + 1]; a nearly flat edge between far points, whose slope
// overflows, gives no number and is taken as left of the target.
void Crossings(const std::vector<const TFillEdge*>& active, double y, int width, std::vector<double>& xs)
{
    xs.clear();
    const double right = width + 1.0;
    for (const TFillEdge* e : active) {
        if (y >= e->top && y < e->bottom) {
            const double x = e->x0 + (y - e->y0) * e->slope;
            xs.push_back(x == x ? std::clamp(x, -1.0, right) : -1.0);
        }
    }
    std::sort(xs.begin(), xs.end());
}

// plot(x, y, coverage 1..255) for every covered pixel of the target.
template <class TPlot>
void ScanFill(const TPointList* const* lists, int count, int width, int height, int alpha, bool antialias,
              TPlot&& plot)
{
    if (width <= 0 || height <= 0 || alpha <= 0)
        return;
    std::vector<TFillEdge> edges;
    double minY = 0.0;
    double maxY = -1.0;
    BuildEdges(lists, count, height, edges, minY, maxY);
    if (edges.empty() || minY >= height || maxY < 0.0)
        return;
    // minY < height and maxY >= 0 here; cut to the rows before the
    // conversion, which a far point would overflow.
    const int firstRow = std::max(static_cast<int>(std::max(minY, 0.0)) - 1, 0);
    const int lastRow = std::min(static_cast<int>(std::min(maxY, height - 1.0)) + 1, height - 1);

    // At most every edge is active, with one crossing each, on a row.
    std::vector<const TFillEdge*> active;
    std::vector<double> xs;
    active.reserve(edges.size());
    xs.reserve(edges.size());
    std::vector<int> sums(antialias ? static_cast<std::size_t>(width) : 0, 0);
    std::size_t next = 0;
    for (int y = firstRow; y <= lastRow; ++y) {
        while (next < edges.size() && edges[next].top < y + 1.0)
            active.push_back(&edges[next++]);
        active.erase(std::remove_if(active.begin(), active.end(), [y](const TFillEdge* e) { return e->bottom < y; }),
                     active.end());
        if (active.empty())
            continue;
        if (antialias) {
            int left = width;
            int right = -1;
            for (int k = 0; k < kSubScanlines; ++k) {
                Crossings(active, y + (k + 0.5) / kSubScanlines + kScanlineShift, width, xs);
                for (std::size_t j = 0; j + 1 < xs.size(); j += 2) {
                    const double x0 = std::max(xs[j], 0.0);
                    const double x1 = std::min(xs[j + 1], static_cast<double>(width));
                    if (x1 <= x0)
                        continue;
                    const int c0 = static_cast<int>(x0);
                    const int c1 = std::min(static_cast<int>(std::ceil(x1)) - 1, width - 1);
                    for (int c = c0; c <= c1; ++c) {
                        const double cover = std::min(x1, c + 1.0) - std::max(x0, static_cast<double>(c));
                        sums[static_cast<std::size_t>(c)] += static_cast<int>(alpha * cover + 0.5);
                    }
                    left = std::min(left, c0);
                    right = std::max(right, c1);
                }
            }
            for (int c = left; c <= right; ++c) {
                const int cover = std::min(sums[static_cast<std::size_t>(c)] / kSubScanlines, 255);
                sums[static_cast<std::size_t>(c)] = 0;
                if (cover > 0)
                    plot(c, y, cover);
            }
        } else {
            Crossings(active, y + kScanlineShift, width, xs);
            if (xs.empty() || xs.size() % 2 != 0)
                continue;
            for (std::size_t j = 0; j + 1 < xs.size(); j += 2) {
                if (xs[j + 1] < 0.0 || xs[j] >= width || xs[j] == xs[j + 1])
                    continue;
                const TPixelSpan span = RoundSpan(ClampSpanEnd(std::max(xs[j], 0.0), width),
                                                  ClampSpanEnd(std::min(xs[j + 1], static_cast<double>(width)), width));
                for (int c = std::max(span.first, 0); c <= std::min(span.last, width - 1); ++c)
                    plot(c, y, alpha);
            }
        }
    }
}

bool Finite(const TPointD& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// Far outside any image, so what is drawn does not change.
int Clamped(double v)
{
    return static_cast<int>(std::clamp(v, -double{kScriptCoordLimit}, double{kScriptCoordLimit}));
}

// The fill's work: its box's pixels inside the target plus the rows there
// that its edges cross, once per sub-scanline.
double FillWork(const TPointList* const* lists, int count, const TRect& bounds, int width, int height,
                bool antialias)
{
    TRect inside = bounds;
    inside.ClipToSize(width, height);
    double work = inside.width > 0 && inside.height > 0 ? static_cast<double>(inside.width) * inside.height : 0.0;
    const double perRow = antialias ? kSubScanlines : 1.0;
    for (int l = 0; l < count; ++l) {
        const TPointList& list = *lists[l];
        const std::size_t n = list.Size();
        for (std::size_t i = 0; n >= 3 && i < n; ++i) {
            const double a = list[i].y;
            const double b = list[(i + 1) % n].y;
            const double top = std::clamp(std::min(a, b), 0.0, static_cast<double>(height));
            const double bottom = std::clamp(std::max(a, b), 0.0, static_cast<double>(height));
            work += (bottom - top + 1.0) * perRow;
        }
    }
    return work;
}

} // namespace

std::size_t ScriptFillWorkBytes(std::size_t points, int width)
{
    return points * (sizeof(TFillEdge) + sizeof(const TFillEdge*) + sizeof(double) + sizeof(const TPointList*))
        + static_cast<std::size_t>(std::max(width, 0)) * sizeof(int);
}

bool CBrushRenderer::FillPath(const TPointList& points, TBpp32 colour, int alpha)
{
    const TPointList* list = &points;
    return FillShape(&list, 1, colour, alpha);
}

bool CBrushRenderer::FillPolygon(const std::vector<TPointList>& lists, TBpp32 colour, int alpha)
{
    std::vector<const TPointList*> pointers;
    pointers.reserve(lists.size());
    for (const TPointList& l : lists)
        pointers.push_back(&l);
    return FillShape(pointers.data(), static_cast<int>(pointers.size()), colour, alpha);
}

bool CBrushRenderer::FillShape(const TPointList* const* lists, int count, TBpp32 colour, int alpha)
{
    std::size_t points = 0;
    for (int l = 0; l < count; ++l)
        points += lists[l]->Size();
    if (points > kMaxScriptFillPoints)
        return false;
    bool any = false;
    double x0 = 0.0;
    double y0 = 0.0;
    double x1 = 0.0;
    double y1 = 0.0;
    for (int l = 0; l < count; ++l) {
        for (const TPointD& p : *lists[l]) {
            // A script may compute NaN or infinite points; such an outline
            // has no area to fill.
            if (!Finite(p))
                return true;
            if (!any) {
                x0 = x1 = p.x;
                y0 = y1 = p.y;
                any = true;
            }
            x0 = std::min(x0, p.x);
            x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y);
            y1 = std::max(y1, p.y);
        }
    }
    if (!any)
        return true;
    const int left = Clamped(x0) - 2;
    const int top = Clamped(y0) - 2;
    const TRect bounds(left, top, Clamped(x1) + 3 - left, Clamped(y1) + 3 - top);
    const int mode = g_brushScriptMode;
    const bool antialias = scriptAntiAlias;
    const TSize target = TargetSize();
    if (FillWork(lists, count, bounds, target.width, target.height, antialias) > kMaxScriptFillWork)
        return false;
    alpha = std::clamp(alpha, 0, 255);
    TiledImage8* selection = Selection();
    const int ox = layerOffsetX;
    const int oy = layerOffsetY;

    auto fill32 = [&](TiledImage32& image, TBpp32 c, int a) {
        ScanFill(lists, count, image.width, image.height, a, antialias,
                 [&](int x, int y, int cover) { image.BlendPixel(x, y, c, static_cast<std::uint8_t>(cover)); });
    };
    auto fill8 = [&](TiledImage8& image, TBpp8 v, int a) {
        ScanFill(lists, count, image.width, image.height, a, antialias,
                 [&](int x, int y, int cover) { image.BlendPixel(x, y, v, static_cast<std::uint8_t>(cover)); });
    };
    auto fill1 = [&](TiledImage1& image, int bit) {
        ScanFill(lists, count, image.width, image.height, 255, antialias, [&](int x, int y, int cover) {
            if (cover >= 128)
                image.SetPixel(x, y, static_cast<TBpp1>(bit));
        });
    };
    auto fillBits = [&]() {
        const int bit = InkBit(colour);
        if (!selection && !eraseMode) {
            fill1(*store1, bit);
            return;
        }
        if (!EnsureScratch())
            return;
        fill1(*scratch1, 1);
        if (selection) {
            TPaintOp8 keep;
            keep.mode = EPaintMode::kSubtractInverse;
            BlitTiled8To1(keep, *scratch1, bounds.x, bounds.y, *selection, bounds.x + ox, bounds.y + oy,
                          bounds.width, bounds.height);
        }
        TPaintOp8 combine;
        combine.mode = CoverageMode1(bit == 1 && !eraseMode);
        BlitTiled1To1(combine, *store1, bounds.x, bounds.y, *scratch1, bounds.x, bounds.y, bounds.width,
                      bounds.height);
        scratch1->Clear();
    };

    if (mode == 0) {
        if (depth == 32 && store32) {
            if (!selection && !protectAlpha && !eraseMode) {
                fill32(*store32, colour, alpha);
            } else if (EnsureScratch()) {
                fill32(*scratch32, colour, alpha);
                if (selection) {
                    TPaintOp32 keep;
                    keep.mode = EPaintMode::kEraseInverse;
                    BlitTiled8To32(keep, *scratch32, bounds.x, bounds.y, *selection, bounds.x + ox, bounds.y + oy,
                                   bounds.width, bounds.height);
                }
                TPaintOp32 blend;
                blend.mode = CoverageMode32(eraseMode, protectAlpha);
                BlitTiled32To32(blend, *store32, bounds.x, bounds.y, *scratch32, bounds.x, bounds.y, bounds.width,
                                bounds.height);
                scratch32->Clear();
            }
        } else if (depth == 8 && store8) {
            const TBpp8 v = InkLevel8(colour);
            if (!selection && !eraseMode) {
                fill8(*store8, v, alpha);
            } else if (EnsureScratch()) {
                fill8(*scratch8, 255, 255);
                if (selection) {
                    TPaintOp8 keep;
                    keep.mode = EPaintMode::kSubtractInverse;
                    BlitTiled8To8(keep, *scratch8, bounds.x, bounds.y, *selection, bounds.x + ox, bounds.y + oy,
                                  bounds.width, bounds.height);
                }
                TPaintOp8 blend;
                blend.mode = CoverageMode8(eraseMode);
                blend.opacity = static_cast<std::uint8_t>(alpha);
                blend.coverageColour = v;
                BlitTiled8To8(blend, *store8, bounds.x, bounds.y, *scratch8, bounds.x, bounds.y, bounds.width,
                              bounds.height);
                scratch8->Clear();
            }
        } else if (depth == 1 && store1) {
            fillBits();
        }
    } else if (mode == 1) {
        if ((depth == 32 || depth == 8) && CoveragePlane() && EnsureScratch()) {
            fill8(*scratch8, 255, alpha);
            if (selection) {
                TPaintOp8 keep;
                keep.mode = EPaintMode::kSubtractInverse;
                BlitTiled8To8(keep, *scratch8, bounds.x, bounds.y, *selection, bounds.x + ox, bounds.y + oy,
                              bounds.width, bounds.height);
            }
            TPaintOp8 maximum;
            maximum.mode = EPaintMode::kMax;
            BlitTiled8To8(maximum, *CoveragePlane(), bounds.x + ox, bounds.y + oy, *scratch8, bounds.x, bounds.y,
                          bounds.width, bounds.height);
            scratch8->Clear();
        } else if (depth == 1 && store1) {
            fillBits();
        }
    }
    AddDirtyRect(bounds);
    return true;
}

} // namespace vorn
