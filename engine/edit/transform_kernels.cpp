#include "engine/edit/transform_kernels.h"

#include "engine/blend/blend_kernels.h"
#include "engine/blend/row_blend.h"
#include "engine/compose/tiled_pixel_write.h"
#include "engine/edit/keys_cubic.h"
#include "engine/edit/tiled_row_reader.h"
#include "engine/edit/transform_rows.h"
#include "engine/image/bilinear.h"
#include "engine/image/tiled_blit_rows.h"
#include "engine/support/parallel_indices.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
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
    CQuadSpans(const TMapQuad& quad, int width, int height, const TMapOptions& options)
        : width_(width), interpolation_(options.interpolation), sourceX_(options.sourceX), sourceY_(options.sourceY)
    {
        for (int i = 0; i < quad.count; ++i)
            (void)edges_.Add(&quad.vertices[i], &quad.vertices[(i + 1) % quad.count]);
        // A quad wholly beside the destination meets no row centre and
        // leaves every span empty: it gets no rows at all.
        const TQuadExtent e = QuadExtent(quad);
        if (QuadMeetsImage(e, width, height)) {
            first = Clamp(static_cast<int>(e.minY), 0, height - 1);
            last = Clamp(static_cast<int>(e.maxY), 0, height - 1);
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
        out.u += sourceX_ * 65536;
        out.v += sourceY_ * 65536;
        return true;
    }

private:
    TMapEdgeList edges_;
    int width_;
    int interpolation_;
    int sourceX_;
    int sourceY_;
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

// The quads of a list that reach rows top..bottom of the destination,
// filled there in list order.
template <class D>
class CBandFiller {
public:
    CBandFiller(typename D::Image& dst, const typename D::Image& src, const TiledImage8* mask, int maskX, int maskY,
                const TMapOptions& options)
        : dst_(dst), src_(src), mask_(mask), maskX_(maskX), maskY_(maskY), options_(options),
          byBands_(std::is_same_v<D, TDepth32> && mask == nullptr && options.interpolation > 0)
    {
        pen_.opacity = options.opacity;
        pen_.interpolation = options.interpolation;
    }

    void Fill(const CQuadSpans& rows, int top, int bottom)
    {
        for (int y = std::max(rows.first, top); y <= std::min(rows.last, bottom); ++y) {
            TQuadSpan s;
            if (!rows.Of(y, s))
                continue;
            if (byBands_) {
                if (s.first < s.end)
                    spans_.push_back(s);
            } else {
                FillRow(s);
            }
        }
        if constexpr (std::is_same_v<D, TDepth32>) {
            // Unmasked resampled 32-bit spans go through the vector rows,
            // one quad's spans together.
            if (byBands_ && !spans_.empty()) {
                if (!sampler_)
                    sampler_.emplace(src_, options_.interpolation);
                sampler_->Paint(dst_, spans_, options_.opacity);
                spans_.clear();
            }
        }
    }

private:
    void FillRow(const TQuadSpan& s)
    {
        int u = s.u, v = s.v;
        if (mask_ == nullptr) {
            FillSpan<D>(dst_, src_, s.y, s.first, s.end, u, v, s.stepU, s.stepV, options_, pen_);
            return;
        }
        for (int x = s.first; x < s.end; ++x, u += s.stepU, v += s.stepV) {
            const std::uint8_t m = mask_->GetPixel(maskX_ + x, maskY_ + s.y);
            if (m != 0)
                D::Write(dst_, x, s.y, D::Sample(src_, u, v, options_.interpolation), m, pen_);
        }
    }

    typename D::Image& dst_;
    const typename D::Image& src_;
    const TiledImage8* mask_;
    int maskX_;
    int maskY_;
    const TMapOptions& options_;
    TMapPen pen_;
    bool byBands_;
    std::vector<TQuadSpan> spans_;
    std::optional<CBandSampler32> sampler_;
};

// Quads filled in list order. Rows of one tile row write only that row's
// tiles, so tile rows are shared out over the cores once the quads cover
// enough rows to pay for it; each tile row takes the quads in list order,
// so every pixel and every tile sees its writes in the order of a fill
// quad after quad.
template <class D>
void FillQuadList(typename D::Image& dst, const typename D::Image& src, const TiledImage8* mask, int maskX, int maskY,
                  const TMapQuad* quads, std::size_t count, const TMapOptions& options)
{
    std::vector<CQuadSpans> rows;
    rows.reserve(count);
    int y0 = std::numeric_limits<int>::max(), y1 = -1;
    for (std::size_t i = 0; i < count; ++i) {
        if (quads[i].count < 3)
            continue;
        rows.emplace_back(quads[i], dst.width, dst.height, options);
        if (rows.back().last < rows.back().first) {
            rows.pop_back();
            continue;
        }
        y0 = std::min(y0, rows.back().first);
        y1 = std::max(y1, rows.back().last);
    }
    if (rows.empty())
        return;
    constexpr std::int64_t kParallelPixels = 1 << 18;
    const int firstBand = y0 / kTileSize;
    const int bands = y1 / kTileSize - firstBand + 1;
    const std::int64_t pixels = std::int64_t{y1 - y0 + 1} * dst.width;
    ParallelForIndices(bands, pixels >= kParallelPixels ? ParallelThreadCount() : 1, [&](int, int k) {
        const int top = std::max(y0, (firstBand + k) * kTileSize);
        const int bottom = std::min(y1, (firstBand + k) * kTileSize + kTileSize - 1);
        CBandFiller<D> filler(dst, src, mask, maskX, maskY, options);
        for (const CQuadSpans& r : rows)
            if (r.first <= bottom && r.last >= top)
                filler.Fill(r, top, bottom);
    });
}

template <class D>
bool FillQuad(typename D::Image& dst, const typename D::Image& src, const TiledImage8* mask, int maskX, int maskY,
              const TMapQuad& quad, const TMapOptions& options)
{
    if (quad.count < 3)
        return false;
    FillQuadList<D>(dst, src, mask, maskX, maskY, &quad, 1, options);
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
    const CQuadSpans rows(quad, dst.width, dst.height, options);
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

TQuadExtent QuadExtent(const TMapQuad& quad)
{
    TQuadExtent e;
    if (quad.count <= 0)
        return e;
    e.minX = e.maxX = quad.vertices[0].x;
    e.minY = e.maxY = quad.vertices[0].y;
    for (int i = 1; i < quad.count; ++i) {
        e.minX = std::min(e.minX, quad.vertices[i].x);
        e.maxX = std::max(e.maxX, quad.vertices[i].x);
        e.minY = std::min(e.minY, quad.vertices[i].y);
        e.maxY = std::max(e.maxY, quad.vertices[i].y);
    }
    return e;
}

bool QuadMeetsImage(const TQuadExtent& e, int width, int height)
{
    // A row centre lies at y + 0.5 (and a little below) for 0 <= y < height;
    // a span reaches pixel x only from an edge crossing left of x + 1 and
    // one right of x.
    return width > 0 && height > 0 && e.maxY >= 0.0 && e.minY < height && e.maxX > 0.0 && e.minX < width;
}

void MapQuadList(TiledImage1& dst, const TiledImage1& src, const std::vector<TMapQuad>& quads,
                  const TMapOptions& options)
{
    FillQuadList<TDepth1>(dst, src, nullptr, 0, 0, quads.data(), quads.size(), options);
}
void MapQuadList(TiledImage8& dst, const TiledImage8& src, const std::vector<TMapQuad>& quads,
                  const TMapOptions& options)
{
    FillQuadList<TDepth8>(dst, src, nullptr, 0, 0, quads.data(), quads.size(), options);
}
void MapQuadList(TiledImage32& dst, const TiledImage32& src, const std::vector<TMapQuad>& quads,
                   const TMapOptions& options)
{
    FillQuadList<TDepth32>(dst, src, nullptr, 0, 0, quads.data(), quads.size(), options);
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
