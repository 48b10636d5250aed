#include "engine/edit/transform_kernels.h"

#include "engine/blend/blend_kernels.h"
#include "engine/blend/row_blend.h"
#include "engine/compose/tiled_pixel_write.h"
#include "engine/edit/keys_cubic.h"
#include "engine/edit/tiled_row_reader.h"
#include "engine/edit/transform_rows.h"
#include "engine/image/bilinear.h"
#include "engine/image/tiled_blit_rows.h"
#include "engine/support/catmull_rom.h"
#include "engine/support/line.h"
#include "engine/support/numeric.h"
#include "engine/support/parallel_indices.h"
#include "engine/support/point_queries.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace vorn {
namespace {

inline int Clamp(int v, int lo, int hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

// The 4 x 4 block of pixels from (x0, y0); outside the image reads 0. A
// block inside the image is read row by row through the tile rows.
template <class T, class P>
void FetchBlock(const TiledImage<T>& src, int x0, int y0, P (&out)[4][4])
{
    if (x0 >= 0 && y0 >= 0 && x0 + 3 < src.width && y0 + 3 < src.height) {
        for (int j = 0; j < 4; ++j) {
            const CTiledRowReader<T> row(src, y0 + j);
            for (int i = 0; i < 4; ++i)
                out[j][i] = row.At(x0 + i);
        }
        return;
    }
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            out[j][i] = src.GetPixel(x0 + i, y0 + j);
}

// --- Samplers and writers per depth ---------------------------------------

struct TDepth1 {
    using Image = TiledImage1;
    using Pixel = std::uint8_t;
    static Pixel Sample(const Image& src, int u, int v, int) { return src.GetPixel(u >> 16, v >> 16) & 1; }
    static void Write(Image& dst, int x, int y, Pixel s, std::uint8_t m, const TMapPen&)
    {
        if (m == 255)
            SetPixelTiled1(dst, x, y, s);
        else if (m != 0)
            SetPixelTiled1AA(dst, x, y, s, m);
    }
};

struct TDepth8 {
    using Image = TiledImage8;
    using Pixel = std::uint8_t;
    static Pixel Sample(const Image& src, int u, int v, int interpolation)
    {
        if (interpolation == 1) {
            TBpp8 out = 0;
            (void)SampleBilinear8(src, u, v, out);
            return out;
        }
        if (interpolation == 2) {
            const float fx = static_cast<float>((u >> 8) & 255) / 255.0f;
            const float fy = static_cast<float>((v >> 8) & 255) / 255.0f;
            std::uint8_t p[4][4];
            FetchBlock(src, (u >> 16) - 1, (v >> 16) - 1, p);
            std::uint8_t rows[4];
            for (int j = 0; j < 4; ++j)
                rows[j] = CubicInterpolate8(p[j][0], p[j][1], p[j][2], p[j][3], fx);
            return CubicInterpolate8(rows[0], rows[1], rows[2], rows[3], fy);
        }
        return src.GetPixel(u >> 16, v >> 16);
    }
    static void Write(Image& dst, int x, int y, Pixel s, std::uint8_t m, const TMapPen& pen)
    {
        if (m == 255)
            BlendPixelTiled8(dst, x, y, s, pen);
        else if (m != 0)
            BlendPixelTiled8AA(dst, x, y, s, m, pen);
    }
};

struct TDepth32 {
    using Image = TiledImage32;
    using Pixel = TBpp32;
    static Pixel Sample(const Image& src, int u, int v, int interpolation)
    {
        if (interpolation == 1) {
            TBpp32 out = 0;
            (void)SampleBilinear32(src, u, v, out);
            return out;
        }
        if (interpolation == 2) {
            const float fx = static_cast<float>((u >> 8) & 255) / 255.0f;
            const float fy = static_cast<float>((v >> 8) & 255) / 255.0f;
            TBpp32 p[4][4];
            FetchBlock(src, (u >> 16) - 1, (v >> 16) - 1, p);
            TBpp32 rows[4];
            for (int j = 0; j < 4; ++j)
                rows[j] = CubicInterpolate32(p[j][0], p[j][1], p[j][2], p[j][3], fx);
            return CubicInterpolate32(rows[0], rows[1], rows[2], rows[3], fy);
        }
        return src.GetPixel(u >> 16, v >> 16);
    }
    static void Write(Image& dst, int x, int y, Pixel s, std::uint8_t m, const TMapPen& pen)
    {
        if (m == 255)
            BlendPixelTiled32(dst, x, y, s, pen);
        else if (m != 0)
            BlendPixelTiled32AA(dst, x, y, s, m, pen);
    }
};

// The nearest pixel of a 32-bit store at 16.16 (u, v), 0 outside, read
// through the last tile used: along a span the pointer mostly stays in one
// tile, so the tile lookup is paid once per tile, not per pixel.
class CNearestReader32 {
public:
    explicit CNearestReader32(const TiledImage32& image) : src_(image) {}
    TBpp32 operator()(int u, int v)
    {
        const int x = u >> 16, y = v >> 16;
        if (static_cast<unsigned>(x) >= static_cast<unsigned>(src_.width) ||
            static_cast<unsigned>(y) >= static_cast<unsigned>(src_.height))
            return 0;
        const int col = x >> kTileShift, row = y >> kTileShift;
        if (col != col_ || row != row_) {
            col_ = col;
            row_ = row;
            tile_ = src_.FindTile(col, row);
            fill_ = src_.TileFill(col, row);
        }
        return tile_ ? TTiledTraits<CImage32>::GetTilePixel(*tile_, x & (kTileSize - 1), y & (kTileSize - 1)) : fill_;
    }

private:
    const TiledImage32& src_;
    int col_ = -1;
    int row_ = -1;
    const CImage32* tile_ = nullptr;
    TBpp32 fill_ = 0;
};

// The pixels first..end - 1 of row y of a 32-bit store, sampled in order
// at (u, v) stepping by (stepU, stepV) and painted over at the opacity,
// each exactly as BlendPixelTiled32 paints it: an absent tile is made by
// the first value that differs from its fill, values before it are
// dropped. The tile and its row are found once per tile.
template <class Sampler>
void PaintSpan32(TiledImage32& dst, int y, int first, int end, int u, int v, int stepU, int stepV,
                 std::uint8_t opacity, Sampler&& sample)
{
    const int row = y >> kTileShift;
    const int inTile = y & (kTileSize - 1);
    for (int x = first; x < end;) {
        const int col = x >> kTileShift;
        const int stop = std::min(end, (col + 1) << kTileShift);
        const TBpp32 fill = dst.TileFill(col, row);
        TBpp32* line = nullptr;
        if (dst.FindTile(col, row) != nullptr)
            line = TTiledTraits<CImage32>::TileRow(*dst.GetTileUnchecked(col, row), inTile);
        for (; x < stop; ++x, u += stepU, v += stepV) {
            const TBpp32 s = sample(u, v);
            if (line == nullptr) {
                if (s == fill)
                    continue;
                CImage32* tile = dst.GetTileUnchecked(col, row);
                if (tile == nullptr)
                    continue;
                line = TTiledTraits<CImage32>::TileRow(*tile, inTile);
            }
            BlendOverPixel32(line[x & (kTileSize - 1)], s, opacity);
        }
    }
}

// One row's span of a quad: pixels first..end - 1 of row y, sampled at 16.16
// (u, v) stepping by (stepU, stepV).
struct TQuadSpan {
    int y = 0;
    int first = 0;
    int end = 0;
    int u = 0;
    int v = 0;
    int stepU = 0;
    int stepV = 0;
};

// The k in [0, n) for which low <= start + k * step <= high, as [from, to).
struct TStepRange {
    std::int64_t from = 0;
    std::int64_t to = 0;
};

std::int64_t FloorDiv(std::int64_t a, std::int64_t b)
{
    const std::int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

TStepRange StepsWithin(std::int64_t start, std::int64_t step, std::int64_t n, std::int64_t low, std::int64_t high)
{
    TStepRange r{0, n};
    if (step == 0) {
        if (start < low || start > high)
            r.to = 0;
        return r;
    }
    const std::int64_t a = step > 0 ? low : high, b = step > 0 ? high : low;
    r.from = std::max<std::int64_t>(0, -FloorDiv(start - a, step));
    r.to = std::min<std::int64_t>(n, FloorDiv(b - start, step) + 1);
    r.to = std::max(r.to, r.from);
    return r;
}

// A piece of a span whose neighbourhoods all lie inside the source; its
// samples go to out.
struct TInteriorPiece {
    int count = 0;
    int u = 0;
    int v = 0;
    int stepU = 0;
    int stepV = 0;
    TBpp32* out = nullptr;
};

// The rows of the 32-bit filler: each band's spans are cut at the tile
// columns; within one tile the pixels whose bilinear (2 x 2) or bicubic
// (4 x 4) neighbourhood lies inside the source are sampled by the vector
// rows from a flat copy of the source block they read, the rest by the
// per-pixel sampler, and the row is then painted as PaintSpan32 paints it.
// Within a tile the pixels are painted in the same order as row by row, so
// the tiles made and the values left are the same.
class CBandSampler32 {
public:
    CBandSampler32(const TiledImage32& src, int interpolation)
        : src_(src), interpolation_(interpolation), margin_(interpolation == 2 ? 1 : 0),
          reach_(interpolation == 2 ? 2 : interpolation),
          rows_(interpolation == 2 ? BicubicSpan32() : interpolation == 1 ? BilinearSpan32() : NearestSpan32())
    {
    }

    void Paint(TiledImage32& dst, const std::vector<TQuadSpan>& spans, std::uint8_t opacity)
    {
        Run(spans, [&](const TQuadSpan& s, int a, int b, const TBpp32* sample) {
            PaintSpan32(dst, s.y, a, b, 0, 0, 0, 0, opacity, [&](int, int) { return *sample++; });
        });
    }

    // The spans sampled a tile column at a time; write(span, a, b, samples)
    // takes the samples of pixels a..b - 1 of each span in that column.
    template <class TWrite>
    void Run(const std::vector<TQuadSpan>& spans, TWrite&& write)
    {
        if (spans.empty())
            return;
        int lo = spans[0].first, hi = spans[0].end;
        for (const TQuadSpan& s : spans) {
            lo = std::min(lo, s.first);
            hi = std::max(hi, s.end);
        }
        samples_.resize(spans.size() * kTileSize);
        for (int col = lo >> kTileShift; col <= (hi - 1) >> kTileShift; ++col) {
            const int left = col << kTileShift, right = left + kTileSize;
            pieces_.clear();
            for (std::size_t r = 0; r < spans.size(); ++r) {
                const TQuadSpan& s = spans[r];
                const int a = std::max(s.first, left), b = std::min(s.end, right);
                if (a < b)
                    Sample(s, a, b, samples_.data() + r * kTileSize + (a - left));
            }
            SampleInterior(pieces_.data(), static_cast<int>(pieces_.size()));
            for (std::size_t r = 0; r < spans.size(); ++r) {
                const TQuadSpan& s = spans[r];
                const int a = std::max(s.first, left), b = std::min(s.end, right);
                if (a >= b)
                    continue;
                write(s, a, b, samples_.data() + r * kTileSize + (a - left));
            }
        }
    }

private:
    // Pixels a..b - 1 of the span into out: the edges now, the interior
    // as a piece for later.
    void Sample(const TQuadSpan& s, int a, int b, TBpp32* out)
    {
        const int n = b - a;
        const int u = s.u + (a - s.first) * s.stepU, v = s.v + (a - s.first) * s.stepV;
        const auto inside = [&](int start, int step, int size) {
            return StepsWithin(start, step, n, std::int64_t{margin_} * 65536,
                               std::int64_t{size - 1 - reach_} * 65536 + 0xffff);
        };
        const TStepRange across = inside(u, s.stepU, src_.width), down = inside(v, s.stepV, src_.height);
        const int from = static_cast<int>(std::max(across.from, down.from));
        const int to = std::max(from, static_cast<int>(std::min(across.to, down.to)));
        for (int k = 0; k < n; ++k) {
            if (k == from && from < to) {
                pieces_.push_back(TInteriorPiece{to - from, u + k * s.stepU, v + k * s.stepV, s.stepU, s.stepV, out + k});
                k = to - 1;
                continue;
            }
            out[k] = TDepth32::Sample(src_, u + k * s.stepU, v + k * s.stepV, interpolation_);
        }
    }

    // The source rectangle a list of pieces reads.
    TRect Reads(const TInteriorPiece* pieces, int count) const
    {
        int x0 = INT32_MAX, y0 = INT32_MAX, x1 = INT32_MIN, y1 = INT32_MIN;
        for (int i = 0; i < count; ++i) {
            const TInteriorPiece& p = pieces[i];
            for (const int k : {0, p.count - 1}) {
                const int x = (p.u + k * p.stepU) >> 16, y = (p.v + k * p.stepV) >> 16;
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
        }
        return TRect{x0 - margin_, y0 - margin_, x1 - x0 + margin_ + reach_ + 1, y1 - y0 + margin_ + reach_ + 1};
    }

    // Pieces whose reads fit one flat block go through the vector rows
    // together; larger sets are halved, and a short piece whose reads are
    // still too large (steps of hundreds of pixels) is sampled pixel by
    // pixel.
    void SampleInterior(TInteriorPiece* pieces, int count)
    {
        constexpr std::int64_t kMaxBlockPixels = 1 << 18;
        if (count == 0)
            return;
        const TRect r = Reads(pieces, count);
        if (std::int64_t{r.width} * r.height <= kMaxBlockPixels) {
            const TFlatSource32 flat = CopyBlock(r);
            for (int i = 0; i < count; ++i) {
                const TInteriorPiece& p = pieces[i];
                rows_(flat, p.out, p.count, p.u, p.v, p.stepU, p.stepV);
            }
            return;
        }
        if (count > 1) {
            SampleInterior(pieces, count / 2);
            SampleInterior(pieces + count / 2, count - count / 2);
            return;
        }
        const TInteriorPiece p = pieces[0];
        if (p.count <= 8) {
            for (int k = 0; k < p.count; ++k)
                p.out[k] = TDepth32::Sample(src_, p.u + k * p.stepU, p.v + k * p.stepV, interpolation_);
            return;
        }
        const int half = p.count / 2;
        TInteriorPiece split[2] = {p, p};
        split[0].count = half;
        split[1].count = p.count - half;
        split[1].u += half * p.stepU;
        split[1].v += half * p.stepV;
        split[1].out += half;
        SampleInterior(split, 2);
    }

    TFlatSource32 CopyBlock(const TRect& r)
    {
        block_.resize(static_cast<std::size_t>(r.width) * r.height);
        TBpp32* to = block_.data();
        for (int y = r.y; y < r.y + r.height; ++y, to += r.width) {
            for (int x = r.x; x < r.x + r.width;) {
                const int col = x >> kTileShift;
                const int stop = std::min(r.x + r.width, (col + 1) << kTileShift);
                const int row = y >> kTileShift;
                if (const CImage32* tile = src_.FindTile(col, row))
                    std::memcpy(to + (x - r.x), TTiledTraits<CImage32>::TileRow(*tile, y & (kTileSize - 1)) + (x & (kTileSize - 1)),
                                static_cast<std::size_t>(stop - x) * sizeof(TBpp32));
                else
                    std::fill(to + (x - r.x), to + (stop - r.x), src_.TileFill(col, row));
                x = stop;
            }
        }
        return TFlatSource32{block_.data(), r.width, r.x, r.y, r.width, r.height};
    }

    const TiledImage32& src_;
    int interpolation_;
    int margin_;
    int reach_;
    TSpanSampler32 rows_;
    std::vector<TBpp32> samples_;
    std::vector<TInteriorPiece> pieces_;
    std::vector<TBpp32> block_;
};

// The rows of a quad on a destination of the given size: each row's span
// between the first two edges it meets, at the row's centre, with u and v
// interpolated linearly and stepped in 16.16 fixed point (lowered by half a
// pixel for resampling).
class CQuadSpans {
public:
    CQuadSpans(const TMapQuad& quad, int width, int height, int interpolation)
        : width_(width), interpolation_(interpolation)
    {
        double minY = quad.vertices[0].y, maxY = minY;
        for (int i = 0; i < quad.count; ++i) {
            minY = std::min(minY, quad.vertices[i].y);
            maxY = std::max(maxY, quad.vertices[i].y);
            (void)edges_.Add(&quad.vertices[i], &quad.vertices[(i + 1) % quad.count]);
        }
        if (width > 0 && height > 0) {
            first = Clamp(static_cast<int>(minY), 0, height - 1);
            last = Clamp(static_cast<int>(maxY), 0, height - 1);
        }
    }

    // Rows first..last may hold spans (none when last < first).
    int first = 0;
    int last = -1;

    // The span of row y, false for none.
    bool Of(int y, TQuadSpan& out) const
    {
        const double line = y + 0.5;
        double hx[2], hu[2], hv[2];
        int hits = 0;
        for (int e = 0; e < edges_.count && hits < 2; ++e)
            if (edges_.IntersectRow(e, line, hx[hits], hu[hits], hv[hits]))
                ++hits;
        if (hits < 2 || hx[0] == hx[1])
            return false;
        const int l = hx[0] < hx[1] ? 0 : 1, r = 1 - l;
        double xL = hx[l], uL = hu[l], vL = hv[l];
        const double span = hx[r] - xL;
        const double du = (hu[r] - uL) / span, dv = (hv[r] - vL) / span;
        if (std::fabs(du) > 1000.0 || std::fabs(dv) > 1000.0)
            return false;
        double b;
        out.y = y;
        if (xL < 0.0) {
            uL += du * -xL;
            vL += dv * -xL;
            out.first = 0;
            b = 0.5;
        } else {
            out.first = static_cast<int>(xL);
            b = 0.5 - (xL - out.first);
        }
        out.end = static_cast<int>(std::min(hx[r], static_cast<double>(width_)));
        out.u = static_cast<int>((uL + du * b) * 65536.0);
        out.v = static_cast<int>((vL + dv * b) * 65536.0);
        out.stepU = static_cast<int>(du * 65536.0);
        out.stepV = static_cast<int>(dv * 65536.0);
        if (interpolation_ > 0) {
            out.u -= 0x8000;
            out.v -= 0x8000;
        }
        return true;
    }

private:
    TMapEdgeList edges_;
    int width_;
    int interpolation_;
};

// A span without a mask: 32-bit stores take the row painter above; other
// depths (and masked spans) go pixel by pixel.
template <class D>
void FillSpan(typename D::Image& dst, const typename D::Image& src, int y, int first, int end, int u, int v,
              int stepU, int stepV, const TMapOptions& options, const TMapPen& pen)
{
    if constexpr (std::is_same_v<D, TDepth32>) {
        if (options.interpolation == 0) {
            PaintSpan32(dst, y, first, end, u, v, stepU, stepV, pen.opacity, CNearestReader32(src));
        } else {
            PaintSpan32(dst, y, first, end, u, v, stepU, stepV, pen.opacity,
                        [&](int su, int sv) { return D::Sample(src, su, sv, options.interpolation); });
        }
    } else {
        for (int x = first; x < end; ++x, u += stepU, v += stepV)
            D::Write(dst, x, y, D::Sample(src, u, v, options.interpolation), 255, pen);
    }
}

template <class D>
bool FillQuad(typename D::Image& dst, const typename D::Image& src, const TiledImage8* mask, int maskX, int maskY,
              const TMapQuad& quad, const TMapOptions& options)
{
    if (quad.count < 3)
        return false;
    const CQuadSpans rows(quad, dst.width, dst.height, options.interpolation);
    if (rows.last < rows.first)
        return true;
    const int y0 = rows.first, y1 = rows.last;
    TMapPen pen;
    pen.opacity = options.opacity;
    pen.interpolation = options.interpolation;
    const auto fillRow = [&](const TQuadSpan& s) {
        int u = s.u, v = s.v;
        if (mask == nullptr) {
            FillSpan<D>(dst, src, s.y, s.first, s.end, u, v, s.stepU, s.stepV, options, pen);
            return;
        }
        for (int x = s.first; x < s.end; ++x, u += s.stepU, v += s.stepV) {
            const std::uint8_t m = mask->GetPixel(maskX + x, maskY + s.y);
            if (m != 0)
                D::Write(dst, x, s.y, D::Sample(src, u, v, options.interpolation), m, pen);
        }
    };
    // Unmasked resampled 32-bit spans go a band at a time through the
    // vector rows.
    const bool byBands = std::is_same_v<D, TDepth32> && mask == nullptr && options.interpolation > 0;
    // Rows of one tile row write only that row's tiles, so tile rows are
    // shared out over the cores once the quad is large enough to pay for it.
    constexpr std::int64_t kParallelPixels = 1 << 18;
    const int firstBand = y0 / kTileSize;
    const int bands = y1 / kTileSize - firstBand + 1;
    const std::int64_t pixels = std::int64_t{y1 - y0 + 1} * dst.width;
    ParallelForIndices(bands, pixels >= kParallelPixels ? ParallelThreadCount() : 1, [&](int, int k) {
        const int band = firstBand + k;
        std::vector<TQuadSpan> spans;
        for (int y = std::max(y0, band * kTileSize); y <= std::min(y1, band * kTileSize + kTileSize - 1); ++y) {
            TQuadSpan s;
            if (!rows.Of(y, s))
                continue;
            if (byBands) {
                if (s.first < s.end)
                    spans.push_back(s);
            } else {
                fillRow(s);
            }
        }
        if constexpr (std::is_same_v<D, TDepth32>)
            if (byBands)
                CBandSampler32(src, options.interpolation).Paint(dst, spans, options.opacity);
    });
    return true;
}

template <class D>
bool AffineOf(typename D::Image& dst, double cx, double cy, double angle, double sx, double sy, bool flipped,
              const typename D::Image& src, const TMapOptions& options)
{
    const double w = src.width, h = src.height;
    const double c = std::cos(angle), s = std::sin(angle);
    const double corners[4][2] = {{-w / 2, -h / 2}, {w / 2, -h / 2}, {w / 2, h / 2}, {-w / 2, h / 2}};
    const double u0 = flipped ? w : 0.0, u1 = flipped ? 0.0 : w;
    const double uv[4][2] = {{u0, 0.0}, {u1, 0.0}, {u1, h}, {u0, h}};
    TMapQuad quad;
    for (int i = 0; i < 4; ++i) {
        const double x = corners[i][0], y = corners[i][1];
        (void)quad.AddVertex(c * sx * x - s * sy * y + cx, s * sx * x + c * sy * y + cy, uv[i][0], uv[i][1]);
    }
    return FillQuad<D>(dst, src, nullptr, 0, 0, quad, options);
}

TMapQuad QuadOf(const TMapVertex& a, const TMapVertex& b, const TMapVertex& c, const TMapVertex& d)
{
    TMapQuad q;
    for (const TMapVertex* p : {&a, &b, &c, &d})
        (void)q.AddVertex(p->x, p->y, p->u, p->v);
    return q;
}

template <class D>
void GridOf(const TQuadGridMapper& m, typename D::Image& dst, const typename D::Image& src, const TMapQuad& quad,
            const TMapOptions& options)
{
    const int n = m.cellsPerSide;
    if (n <= 0 || quad.count < 4)
        return;
    for (int j = 1; j <= n; ++j)
        for (int i = 0; i < n; ++i)
            (void)FillQuad<D>(dst, src, nullptr, 0, 0,
                              QuadOf(m.NodeAt(quad, i, j - 1), m.NodeAt(quad, i + 1, j - 1), m.NodeAt(quad, i + 1, j),
                                     m.NodeAt(quad, i, j)),
                              options);
}

void SnapNearVertical(TLineD& line)
{
    double a = std::atan2(line.y0 - line.y1, line.x0 - line.x1);
    if (a < 0.0)
        a += 2.0 * kPi;
    const double degrees = a / (2.0 * kPi) * 360.0;
    if (std::fabs(degrees - 90.0) < 0.05 || std::fabs(degrees - 270.0) < 0.05)
        line.x0 = line.x1;
}

bool IntersectSnapped(TLineD a, TLineD b, TPointD& out)
{
    SnapNearVertical(a);
    SnapNearVertical(b);
    return a.Intersect(b, out);
}

double DirectionDegrees(const TPointD& from, const TPointD& to)
{
    double a = std::atan2(from.y - to.y, from.x - to.x);
    if (a < 0.0)
        a += 2.0 * kPi;
    return a / (2.0 * kPi) * 360.0;
}

TLineD LineOf(const TPointD& p, const TPointD& q)
{
    TLineD l;
    l.SetPoints(p, q);
    return l;
}

// The vanishing point of edges a0-a1 and b0-b1 (both running the same way),
// or a point in their common direction from the centre when they are
// parallel within 0.05 degrees.
bool VanishingPoint(const TPointD& a0, const TPointD& a1, const TPointD& b0, const TPointD& b1,
                    const TPointD& centre, TPointD& out)
{
    if (std::fabs(DirectionDegrees(a0, a1) - DirectionDegrees(b0, b1)) < 0.05) {
        out = TPointD{centre.x + (a0.x - a1.x) + (b0.x - b1.x), centre.y + (a0.y - a1.y) + (b0.y - b1.y)};
        return true;
    }
    return IntersectSnapped(LineOf(a0, a1), LineOf(b0, b1), out);
}

struct TNode {
    TPointD p;
    double u = 0.0;
    double v = 0.0;
};

template <class D>
bool PerspectiveOf(const TPerspectiveMapper& m, typename D::Image& dst, const typename D::Image& src,
                   const TMapQuad& quad, const TMapOptions& options)
{
    if (quad.count < 4)
        return false;
    TPointList outline;
    for (int i = 0; i < 4; ++i)
        outline.Push(quad.vertices[i].x, quad.vertices[i].y);
    if (IsConvexPolygon(outline) != 1)
        return false;
    const int c = m.depth < 1 ? 1 : 1 << std::min(m.depth, 12);
    const int side = c + 1;
    std::vector<TNode> nodes(static_cast<std::size_t>(side) * side);
    const auto at = [&](int i, int j) -> TNode& { return nodes[static_cast<std::size_t>(j) * side + i]; };
    const auto set = [&](int i, int j, const TMapVertex& v) { at(i, j) = TNode{TPointD{v.x, v.y}, v.u, v.v}; };
    set(0, 0, quad.vertices[0]);
    set(c, 0, quad.vertices[1]);
    set(c, c, quad.vertices[2]);
    set(0, c, quad.vertices[3]);
    for (int cells = 1; cells < c; cells *= 2) {
        const int step = c / cells, half = step / 2;
        for (int j = 0; j < c; j += step) {
            for (int i = 0; i < c; i += step) {
                const TNode &tl = at(i, j), &tr = at(i + step, j), &bl = at(i, j + step), &br = at(i + step, j + step);
                TPointD centre, top, bottom, left, right;
                if (!PerspectiveSplit(tl.p, tr.p, bl.p, br.p, centre, top, bottom, left, right))
                    return false;
                const auto mean = [](const TNode& a, const TNode& b, TPointD p) {
                    return TNode{p, (a.u + b.u) / 2, (a.v + b.v) / 2};
                };
                const TNode mid{centre, (tl.u + tr.u + bl.u + br.u) / 4, (tl.v + tr.v + bl.v + br.v) / 4};
                const TNode t = mean(tl, tr, top), b = mean(bl, br, bottom), l = mean(tl, bl, left),
                            r = mean(tr, br, right);
                at(i + half, j + half) = mid;
                at(i + half, j) = t;
                at(i + half, j + step) = b;
                at(i, j + half) = l;
                at(i + step, j + half) = r;
            }
        }
    }
    const auto vertex = [&](int i, int j) {
        const TNode& n = at(i, j);
        return TMapVertex{n.p.x, n.p.y, n.u, n.v};
    };
    for (int j = 0; j < c; ++j)
        for (int i = 0; i < c; ++i)
            (void)FillQuad<D>(dst, src, nullptr, 0, 0,
                              QuadOf(vertex(i, j), vertex(i + 1, j), vertex(i + 1, j + 1), vertex(i, j + 1)), options);
    return true;
}

template <class D>
void CornerOf(const TCornerMapper& m, typename D::Image& dst, const typename D::Image& src, const TMapQuad& quad,
              const TMapOptions& options)
{
    if (m.perspective && TPerspectiveMapper{m.depth}.Draw(dst, src, quad, options))
        return;
    TQuadGridMapper{m.cellsPerSide}.Draw(dst, src, quad, options);
}

template <class D>
void MeshOf(const TMeshMapper& m, typename D::Image& dst, const typename D::Image& src, const TMeshRows& rows,
            const TMapOptions& options)
{
    const int n = m.cellsPerSide;
    const int rowCount = static_cast<int>(rows.size());
    if (rowCount < 2 || n <= 0)
        return;
    int columns = static_cast<int>(rows[0].size());
    for (const auto& row : rows)
        columns = std::min(columns, static_cast<int>(row.size()));
    if (columns < 2)
        return;
    // A mesh point, extrapolated linearly one step past each edge.
    const auto inRow = [&](int r, int c) -> TPointD {
        const auto& row = rows[static_cast<std::size_t>(r)];
        if (c < 0)
            return TPointD{2 * row[0].x - row[1].x, 2 * row[0].y - row[1].y};
        if (c >= columns) {
            const TMapVertex& a = row[static_cast<std::size_t>(columns - 1)];
            const TMapVertex& b = row[static_cast<std::size_t>(columns - 2)];
            return TPointD{2 * a.x - b.x, 2 * a.y - b.y};
        }
        return TPointD{row[static_cast<std::size_t>(c)].x, row[static_cast<std::size_t>(c)].y};
    };
    const auto point = [&](int r, int c) -> TPointD {
        if (r < 0) {
            const TPointD a = inRow(0, c), b = inRow(1, c);
            return TPointD{2 * a.x - b.x, 2 * a.y - b.y};
        }
        if (r >= rowCount) {
            const TPointD a = inRow(rowCount - 1, c), b = inRow(rowCount - 2, c);
            return TPointD{2 * a.x - b.x, 2 * a.y - b.y};
        }
        return inRow(r, c);
    };
    std::vector<TMapVertex> grid(static_cast<std::size_t>(n + 1) * (n + 1));
    for (int r = 0; r + 1 < rowCount; ++r) {
        for (int i = 0; i + 1 < columns; ++i) {
            TPointD block[4][4];
            for (int a = 0; a < 4; ++a)
                for (int b = 0; b < 4; ++b)
                    block[a][b] = point(r - 1 + a, i - 1 + b);
            const TMapVertex& origin = rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(i)];
            const double du = rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(i + 1)].u - origin.u;
            const double dv = rows[static_cast<std::size_t>(r + 1)][static_cast<std::size_t>(i)].v - origin.v;
            for (int a = 0; a <= n; ++a) {
                TPointD across[4];
                for (int k = 0; k < 4; ++k)
                    CatmullRomPoint(across[k], block[k][0], block[k][1], block[k][2], block[k][3],
                                    static_cast<double>(a) / n);
                for (int b = 0; b <= n; ++b) {
                    TPointD p;
                    CatmullRomPoint(p, across[0], across[1], across[2], across[3], static_cast<double>(b) / n);
                    grid[static_cast<std::size_t>(b) * (n + 1) + a] =
                        TMapVertex{p.x, p.y, origin.u + a * du / n, origin.v + b * dv / n};
                }
            }
            const auto g = [&](int a, int b) -> const TMapVertex& {
                return grid[static_cast<std::size_t>(b) * (n + 1) + a];
            };
            for (int b = 1; b <= n; ++b)
                for (int a = 0; a < n; ++a)
                    (void)FillQuad<D>(dst, src, nullptr, 0, 0,
                                      QuadOf(g(a, b - 1), g(a + 1, b - 1), g(a + 1, b), g(a, b)), options);
        }
    }
}

} // namespace

bool MapQuad1(TiledImage1& dst, const TiledImage1& src, const TiledImage8* mask, int maskX, int maskY,
              const TMapQuad& quad, const TMapOptions& options)
{
    return FillQuad<TDepth1>(dst, src, mask, maskX, maskY, quad, options);
}
bool MapQuad8(TiledImage8& dst, const TiledImage8& src, const TiledImage8* mask, int maskX, int maskY,
              const TMapQuad& quad, const TMapOptions& options)
{
    return FillQuad<TDepth8>(dst, src, mask, maskX, maskY, quad, options);
}
bool MapQuad32(TiledImage32& dst, const TiledImage32& src, const TiledImage8* mask, int maskX, int maskY,
               const TMapQuad& quad, const TMapOptions& options)
{
    return FillQuad<TDepth32>(dst, src, mask, maskX, maskY, quad, options);
}

bool MapQuad32ToImage(CImage32& dst, TPaintOp32& op, const TiledImage32& src, const TMapQuad& quad,
                      const TMapOptions& options)
{
    if (quad.count < 3 || !ClearSource32IsNoOp(op.mode))
        return false;
    const CQuadSpans rows(quad, dst.width, dst.height, options.interpolation);
    CBandSampler32 sampler(src, options.interpolation);
    std::vector<TQuadSpan> spans;
    TBpp32 painted[kTileSize];
    for (int top = rows.first; top <= rows.last; top += kTileSize) {
        spans.clear();
        for (int y = top; y <= std::min(rows.last, top + kTileSize - 1); ++y) {
            TQuadSpan s;
            if (rows.Of(y, s) && s.first < s.end)
                spans.push_back(s);
        }
        sampler.Run(spans, [&](const TQuadSpan& s, int a, int b, const TBpp32* sample) {
            // Each sample as the store would hold it: painted over its
            // empty (clear) pixel at the opacity.
            if (options.opacity != 255) {
                for (int i = 0; i < b - a; ++i) {
                    painted[i] = 0;
                    BlendOverPixel32(painted[i], sample[i], options.opacity);
                }
                sample = painted;
            }
            using TRows = TBlitRowAccess<CImage32>;
            TBpp32* row = TRows::ReadForWrite(dst, 0, s.y, dst.width);
            if (row == nullptr)
                return;
            BlendRow32To32(op, sample, 0, row, a, b - a);
            TRows::Write(dst, row, 0, s.y, dst.width);
            op.changedRect.UnitePoint(0, s.y);
            op.changedRect.UnitePoint(dst.width + 1, s.y);
        });
    }
    return true;
}

bool MapAffine1(TiledImage1& dst, double cx, double cy, double angle, double sx, double sy, bool flipped,
                const TiledImage1& src, const TMapOptions& options)
{
    return AffineOf<TDepth1>(dst, cx, cy, angle, sx, sy, flipped, src, options);
}
bool MapAffine8(TiledImage8& dst, double cx, double cy, double angle, double sx, double sy, bool flipped,
                const TiledImage8& src, const TMapOptions& options)
{
    return AffineOf<TDepth8>(dst, cx, cy, angle, sx, sy, flipped, src, options);
}
bool MapAffine32(TiledImage32& dst, double cx, double cy, double angle, double sx, double sy, bool flipped,
                 const TiledImage32& src, const TMapOptions& options)
{
    return AffineOf<TDepth32>(dst, cx, cy, angle, sx, sy, flipped, src, options);
}

TMapVertex TQuadGridMapper::NodeAt(const TMapQuad& quad, int i, int j) const
{
    const double s = static_cast<double>(i) / cellsPerSide, t = static_cast<double>(j) / cellsPerSide;
    const TMapVertex* v = quad.vertices;
    const auto mix = [&](double a0, double a1, double a2, double a3) {
        return (1 - t) * ((1 - s) * a0 + s * a1) + t * ((1 - s) * a3 + s * a2);
    };
    return TMapVertex{mix(v[0].x, v[1].x, v[2].x, v[3].x), mix(v[0].y, v[1].y, v[2].y, v[3].y),
                      mix(v[0].u, v[1].u, v[2].u, v[3].u), mix(v[0].v, v[1].v, v[2].v, v[3].v)};
}

void TQuadGridMapper::Draw(TiledImage1& d, const TiledImage1& s, const TMapQuad& q, const TMapOptions& o) const
{
    GridOf<TDepth1>(*this, d, s, q, o);
}
void TQuadGridMapper::Draw(TiledImage8& d, const TiledImage8& s, const TMapQuad& q, const TMapOptions& o) const
{
    GridOf<TDepth8>(*this, d, s, q, o);
}
void TQuadGridMapper::Draw(TiledImage32& d, const TiledImage32& s, const TMapQuad& q, const TMapOptions& o) const
{
    GridOf<TDepth32>(*this, d, s, q, o);
}

bool TPerspectiveMapper::Draw(TiledImage1& d, const TiledImage1& s, const TMapQuad& q, const TMapOptions& o) const
{
    return PerspectiveOf<TDepth1>(*this, d, s, q, o);
}
bool TPerspectiveMapper::Draw(TiledImage8& d, const TiledImage8& s, const TMapQuad& q, const TMapOptions& o) const
{
    return PerspectiveOf<TDepth8>(*this, d, s, q, o);
}
bool TPerspectiveMapper::Draw(TiledImage32& d, const TiledImage32& s, const TMapQuad& q, const TMapOptions& o) const
{
    return PerspectiveOf<TDepth32>(*this, d, s, q, o);
}

void TCornerMapper::Draw(TiledImage1& d, const TiledImage1& s, const TMapQuad& q, const TMapOptions& o) const
{
    CornerOf<TDepth1>(*this, d, s, q, o);
}
void TCornerMapper::Draw(TiledImage8& d, const TiledImage8& s, const TMapQuad& q, const TMapOptions& o) const
{
    CornerOf<TDepth8>(*this, d, s, q, o);
}
void TCornerMapper::Draw(TiledImage32& d, const TiledImage32& s, const TMapQuad& q, const TMapOptions& o) const
{
    CornerOf<TDepth32>(*this, d, s, q, o);
}

void TMeshMapper::Draw(TiledImage1& d, const TiledImage1& s, const TMeshRows& r, const TMapOptions& o) const
{
    MeshOf<TDepth1>(*this, d, s, r, o);
}
void TMeshMapper::Draw(TiledImage8& d, const TiledImage8& s, const TMeshRows& r, const TMapOptions& o) const
{
    MeshOf<TDepth8>(*this, d, s, r, o);
}
void TMeshMapper::Draw(TiledImage32& d, const TiledImage32& s, const TMeshRows& r, const TMapOptions& o) const
{
    MeshOf<TDepth32>(*this, d, s, r, o);
}

bool PerspectiveSplit(const TPointD& tl, const TPointD& tr, const TPointD& bl, const TPointD& br,
                      TPointD& outCentre, TPointD& outTop, TPointD& outBottom, TPointD& outLeft,
                      TPointD& outRight)
{
    if (!IntersectSnapped(LineOf(tl, br), LineOf(tr, bl), outCentre))
        return false;
    TPointD vp;
    if (!VanishingPoint(tl, bl, tr, br, outCentre, vp))
        return false;
    const TLineD towards = LineOf(outCentre, vp);
    if (!IntersectSnapped(towards, LineOf(tl, tr), outTop) || !IntersectSnapped(towards, LineOf(bl, br), outBottom))
        return false;
    if (!VanishingPoint(tl, tr, bl, br, outCentre, vp))
        return false;
    const TLineD across = LineOf(outCentre, vp);
    return IntersectSnapped(across, LineOf(tl, bl), outLeft) && IntersectSnapped(across, LineOf(tr, br), outRight);
}

std::uint8_t CubicInterpolate8(std::uint8_t p0, std::uint8_t p1, std::uint8_t p2, std::uint8_t p3, float t)
{
    if (p0 == p1 && p1 == p2 && p2 == p3)
        return p0;
    const TKeysWeights k(t);
    const float sum = k.w[0] * p0 + k.w[1] * p1 + k.w[2] * p2 + k.w[3] * p3 + kKeysRoundBias;
    const int lo = std::min(std::min(p0, p1), std::min(p2, p3));
    const int hi = std::max(std::max(p0, p1), std::max(p2, p3));
    return static_cast<std::uint8_t>(Clamp(static_cast<int>(sum), lo, hi));
}

TBpp32 CubicInterpolate32(TBpp32 p0, TBpp32 p1, TBpp32 p2, TBpp32 p3, float t)
{
    if (p0 == p1 && p1 == p2 && p2 == p3)
        return p0;
    const TKeysWeights k(t);
    const TBpp32 p[4] = {p0, p1, p2, p3};
    // c[channel][input], channel 0 blue .. 3 alpha.
    int c[4][4];
    for (int i = 0; i < 4; ++i)
        for (int ch = 0; ch < 4; ++ch)
            c[ch][i] = static_cast<int>((p[i] >> (8 * ch)) & 255u);
    const bool opaque = c[3][0] == 255 && c[3][1] == 255 && c[3][2] == 255 && c[3][3] == 255;
    int alpha = 255;
    if (!opaque)
        alpha = static_cast<int>(k.w[0] * c[3][0] + k.w[1] * c[3][1] + k.w[2] * c[3][2] + k.w[3] * c[3][3] +
                                 kKeysRoundBias);
    TBpp32 out = 0;
    for (int ch = 0; ch < 4; ++ch) {
        int value;
        if (ch == 3) {
            value = alpha;
        } else if (opaque) {
            value = static_cast<int>(k.w[0] * c[ch][0] + k.w[1] * c[ch][1] + k.w[2] * c[ch][2] +
                                     k.w[3] * c[ch][3] + kKeysRoundBias);
        } else {
            float sum = kKeysRoundBias;
            for (int i = 0; i < 4; ++i)
                sum += k.w[i] * c[3][i] * c[ch][i];
            value = static_cast<int>(sum);
            if (alpha != 0)
                value /= alpha;
        }
        const int lo = std::min(std::min(c[ch][0], c[ch][1]), std::min(c[ch][2], c[ch][3]));
        const int hi = std::max(std::max(c[ch][0], c[ch][1]), std::max(c[ch][2], c[ch][3]));
        out |= static_cast<TBpp32>(Clamp(value, lo, hi)) << (8 * ch);
    }
    return out;
}

} // namespace vorn
