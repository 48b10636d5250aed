/*
 * Draws the gradient's pixels. Each drawing turns its line into a TRamp once, cuts the area down
 * with DrawArea, then for each pixel takes the mask weight, the ramp position and the colour, in
 * that order, before blending. The two-colour kernels find positions 0..255 with RampAt; the table
 * kernel finds 0..65535 with TableIndex, in floating point so that it can sample inside a pixel.
 * The tile forms collect one job per tile and hand them to ParallelFor, while the row forms pass a
 * lambda to RunRows. The jobs only borrow the ramp, target and rule, which have to outlive the
 * ParallelFor call.
 */
#include "engine/edit/gradient_kernels.h"

#include "engine/blend/blend_kernels.h"
#include "engine/blend/value_kernels.h"
#include "engine/document/dab_dither.h"
#include "engine/image/image1.h"
#include "engine/image/image32.h"
#include "engine/image/image8.h"
#include "engine/support/parallel.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vorn {
namespace {

// The ramp geometry shared by every pixel of one drawing.
struct TRamp {
    // Stays false when the squared length truncates to 0. The length and both matrix rows are then
    // 0, so nothing may divide by them before testing this.
    bool valid = false;
    int kind = 0;
    int mode = 0;
    double x0 = 0.0;
    double y0 = 0.0;
    // Squared length cut to a whole number: points 0.5 apart give 0.25, so 0, and count as no
    // line.
    std::int64_t l2 = 0;
    double length = 0.0;
    // First row of the line's matrix: position along the line, 0 at the
    // start point, 1 at the end point.
    double m00 = 0.0;
    double m01 = 0.0;
    double m02 = 0.0;
    // The same in 16.16.
    std::int64_t a = 0;
    std::int64_t b = 0;
    std::int64_t c = 0;
    // The circle's centre in whole pixels, for RampAt's integer distances; TableIndex measures
    // from the uncut x0, y0.
    std::int64_t cx = 0;
    std::int64_t cy = 0;
};

// Cuts toward zero. Converting a double outside the 64-bit range is undefined in C++, hence the
// clamp a little below 2^63; NaN would pass through the clamp, so it is caught first.
std::int64_t TruncTo64(double v)
{
    if (std::isnan(v))
        return 0;
    return static_cast<std::int64_t>(std::clamp(v, -9.0e18, 9.0e18));
}

// Example: from (10, 0) to (110, 0) the length is 100, m00 is 0.01 and m02 is -0.1, in 16.16 a =
// 655 and c = -6553. Pixel x = 60 gives 655 * 60 - 6553 = 32747, and RampAt's shift by 8 makes
// that 127.
TRamp RampOf(const TGradientLine& line)
{
    TRamp r;
    r.kind = line.shape;
    r.mode = line.repeat;
    r.x0 = line.x0;
    r.y0 = line.y0;
    const double dx = line.x1 - line.x0;
    const double dy = line.y1 - line.y0;
    r.l2 = TruncTo64(dx * dx + dy * dy);
    // Leaves before the divisions by the length below.
    if (r.l2 <= 0)
        return r;
    r.valid = true;
    r.length = std::sqrt(static_cast<double>(r.l2));
    // Scale(1/L) x Rot(-angle) x Translate(-x0, -y0), first row.
    const double angle = std::atan2(dy, dx);
    const double cs = std::cos(-angle);
    const double sn = std::sin(-angle);
    // With cos = dx / L and sin(-angle) = -dy / L this comes to ((x - x0) * dx + (y - y0) * dy) /
    // L², the projection of the pixel onto the line, so all pixels on a perpendicular share one
    // position.
    r.m00 = cs / r.length;
    r.m01 = -sn / r.length;
    r.m02 = (-cs * line.x0 + sn * line.y0) / r.length;
    r.a = TruncTo64(r.m00 * 65536.0);
    r.b = TruncTo64(r.m01 * 65536.0);
    r.c = TruncTo64(r.m02 * 65536.0);
    r.cx = TruncTo64(line.x0);
    r.cy = TruncTo64(line.y0);
    return r;
}

// Brings any position into 0..n. n has to be a power of two minus one (255 or 65535 here), because
// repeat and mirror use it as a bit mask. With n = 255, position 300 clamps to 255, repeats as 44
// and mirrors as 255 - 44 = 211; -1 repeats as 255.
std::int64_t Edge(std::int64_t t, int mode, std::int64_t n)
{
    switch (mode) {
    case 1:
        return t & n;
    case 2: {
        // Mirroring is symmetric about the start point, so the sign is dropped; odd periods then
        // run backwards.
        const std::int64_t a = t < 0 ? -t : t;
        return (a / (n + 1)) % 2 ? n - (a & n) : a & n;
    }
    default:
        return std::clamp<std::int64_t>(t, 0, n);
    }
}

// Ramp position 0..255 of a pixel, or -1 for a shape that draws nothing.
int RampAt(const TRamp& r, int x, int y)
{
    // The shift leaves steps of 1/256 and rounds down, so a point just before the start becomes
    // -1, which repeat reads as 255. The end point is nominally 256: clamped to 255, or wrapped to
    // 0 by repeat.
    if (r.kind == 0)
        return static_cast<int>(Edge((r.a * x + r.b * y + r.c) >> 8, r.mode, 255));
    if (r.kind != 1)
        return -1;
    const std::int64_t ex = x - r.cx;
    const std::int64_t ey = y - r.cy;
    const std::int64_t d2 = ex * ex + ey * ey;
    // A clamped circle ramps with the square of the distance: half the radius gives 255 * 2500 /
    // 10000 = 63 for a radius of 100. Repeat and mirror below go by the distance itself and give
    // 127 there.
    if (r.mode != 1 && r.mode != 2)
        return d2 >= r.l2 ? 255 : static_cast<int>(255 * d2 / r.l2);
    const std::int64_t t = d2 == 0 ? 0 : TruncTo64(std::sqrt(static_cast<double>(d2)) * 255.0 / r.length);
    return static_cast<int>(Edge(t, r.mode, 255));
}

int MaskWeight(const TGradientTarget& where, int x, int y)
{
    // No mask counts as full weight everywhere, so the callers need no separate path for it.
    return where.mask ? where.mask->GetPixel(x + where.offsetX, y + where.offsetY) : 255;
}

// The colour (or ink) and its coverage at a ramp position for a mask weight;
// false when nothing is drawn.
bool Paint32(int colourMode, TBpp32 fore, TBpp32 back, int t, int e, TBpp32& colour, int& coverage)
{
    switch (colourMode) {
    case kGradientForeToBack:
        colour = fore;
        // The ramp goes into the colour here and only the mask into the coverage; the other two
        // modes keep the fore colour and put the ramp into the coverage.
        BlendNormalKeepAlpha32(colour, back, static_cast<std::uint8_t>(t));
        coverage = e;
        return true;
    case kGradientForeToClear:
        colour = fore;
        // Example: mask 128 at position 100 gives 128 * 155 / 255 = 77. At position 255 the
        // coverage is 0 and the pixel is skipped.
        coverage = e * (255 - t) / 255;
        return coverage > 0;
    case kGradientClearToFore:
        colour = fore;
        coverage = e * t / 255;
        return coverage > 0;
    default:
        return false;
    }
}

// The same rule as Paint32 on single ink values; a change to the coverage of one belongs in the
// other too.
bool Paint8(int colourMode, std::uint8_t fore, std::uint8_t back, int t, int e, std::uint8_t& value, int& coverage)
{
    switch (colourMode) {
    case kGradientForeToBack:
        value = fore;
        BlendValue8(value, back, static_cast<std::uint8_t>(t));
        coverage = e;
        return true;
    case kGradientForeToClear:
        value = fore;
        coverage = e * (255 - t) / 255;
        return coverage > 0;
    case kGradientClearToFore:
        value = fore;
        coverage = e * t / 255;
        return coverage > 0;
    default:
        return false;
    }
}

// The area clipped to the store, and with protect alpha to the positions
// that have content, so empty parts of the layer get no tiles.
TRect DrawArea(const TRect& area, int width, int height, const TRect* contentBounds)
{
    TRect r = area;
    // The result may be empty; RunTiles tests for that and RunRows then loops over nothing.
    if (contentBounds)
        r.SetIntersection(r, *contentBounds);
    r.ClipToSize(width, height);
    return r;
}

// Per-pixel rule of the 32-bit and 8-bit two-colour kernels, applied to
// pixel (x, y) of a tile (tx, ty: the pixel within the tile).
struct TTwoColour32 {
    TBpp32 fore;
    TBpp32 back;
    int colourMode;
    bool keepAlpha;
    void Apply(CImage32& tile, int tx, int ty, int t, int e) const
    {
        TBpp32 colour = 0;
        int coverage = 0;
        if (!Paint32(colourMode, fore, back, t, e, colour, coverage))
            return;
        // Both calls take the same colour and coverage; GradationRows32 makes the same choice, and
        // the two have to agree for tiles and rows to give equal pixels.
        if (keepAlpha)
            tile.BlendPixelOpaque(tx, ty, colour, static_cast<std::uint8_t>(coverage));
        else
            tile.BlendPixel(tx, ty, colour, static_cast<std::uint8_t>(coverage));
    }
};

// Has no keepAlpha: for 8-bit stores a protected alpha acts only through the narrowed area that
// DrawArea gives.
struct TTwoColour8 {
    std::uint8_t fore;
    std::uint8_t back;
    int colourMode;
    void Apply(CImage8& tile, int tx, int ty, int t, int e) const
    {
        std::uint8_t value = 0;
        int coverage = 0;
        if (Paint8(colourMode, fore, back, t, e, value, coverage))
            tile.BlendPixel(tx, ty, value, static_cast<std::uint8_t>(coverage));
    }
};

// One tile's work. tileX and tileY are the tile's corner in store pixels, not its cell numbers.
// The pointers own nothing: the tile belongs to the store, the rest to the callers of RunTiles.
template <class T, class TRule>
struct TTileJob {
    T* tile;
    int tileX;
    int tileY;
    TRect clip;
    const TRamp* ramp;
    const TGradientTarget* where;
    const TRule* rule;
};

// The pixels of one tile inside the clip rectangle.
template <class T, class TRule>
void RunTileJob(const TTileJob<T, TRule>& job)
{
    // The cells were widened to whole tiles, so each tile is cut back to the clip, in its own
    // coordinates. A clip from 100 to 200 gives columns 100..127 of the tile at 0 and 0..71 of the
    // tile at 128.
    const int x0 = std::max(job.clip.x, job.tileX) - job.tileX;
    const int y0 = std::max(job.clip.y, job.tileY) - job.tileY;
    const int x1 = std::min(job.clip.x + job.clip.width, job.tileX + kTileSize) - job.tileX;
    const int y1 = std::min(job.clip.y + job.clip.height, job.tileY + kTileSize) - job.tileY;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            // The mask and the ramp take store coordinates, while Apply takes the position within
            // the tile.
            const int e = MaskWeight(*job.where, job.tileX + x, job.tileY + y);
            if (e == 0)
                continue;
            const int t = RampAt(*job.ramp, job.tileX + x, job.tileY + y);
            if (t >= 0)
                job.rule->Apply(*job.tile, x, y, t, e);
        }
}

// The item arrives as a void pointer, so T and TRule must be the very types RunTiles built its
// jobs with.
template <class T, class TRule>
void TileTask(void* param)
{
    int slot = 0, slots = 0, serial = 0;
    const auto* job
        = static_cast<TTileJob<T, TRule>*>(static_cast<TParallelFuncParam*>(param)->Get(slot, slots, serial));
    RunTileJob(*job);
}

template <class T, class TRule>
void RunTiles(TiledImage<T>& target, const TRect& clip, const TRamp& ramp, const TGradientTarget& where,
              const TRule& rule, TProgressCallback progress)
{
    // Leaves before any tile is asked for.
    if (clip.width <= 0 || clip.height <= 0)
        return;
    TRect cells = clip;
    cells.AlignToGridSquare(kTileSize);
    cells.Divide(kTileSize);
    std::vector<TTileJob<T, TRule>> jobs;
    for (int row = cells.y; row < cells.y + cells.height; ++row)
        for (int col = cells.x; col < cells.x + cells.width; ++col)
            if (T* tile = target.GetTile(col, row))
                jobs.push_back({tile, col * kTileSize, row * kTileSize, clip, &ramp, &where, &rule});
    // Addresses are taken only once the job list is complete: a later push_back could move the
    // jobs and leave these pointers dangling.
    std::vector<void*> items;
    for (auto& j : jobs)
        items.push_back(&j);
    ParallelFor(&TileTask<T, TRule>, items, progress);
}

// Row by row through the store's pixel operations, which make a tile only
// where the pixel drawn differs from what its absent tile reads as.
template <class TPixelFn>
bool RunRows(const TRect& clip, TProgressCallback progress, TPixelFn&& pixel)
{
    // Progress is reported after each row, counting from 1 to the height. A stop answered after
    // the last row still gives false, though every row is drawn; an empty clip reports nothing and
    // gives true.
    for (int y = clip.y; y < clip.y + clip.height; ++y) {
        for (int x = clip.x; x < clip.x + clip.width; ++x)
            pixel(x, y);
        if (!ReportProgress(progress, y - clip.y + 1, clip.height))
            return false;
    }
    return true;
}

int ChannelDelta(TBpp32 a, TBpp32 b, int shift)
{
    // Both channels become int before the subtraction, as an unsigned difference would wrap
    // instead of going negative.
    return std::abs(static_cast<int>((a >> shift) & 255) - static_cast<int>((b >> shift) & 255));
}

// Position along the ramp for points that need not be whole pixels. Unlike RampAt, every shape
// other than 1 is taken as linear, and circles go by the distance in all three edge modes.
// TruncTo64 cuts toward zero, so a point less than one step before the start still gives 0.
int TableIndex(const TRamp& r, double x, double y)
{
    constexpr std::int64_t n = 65535;
    // The table kernel turns such a line away itself, but GradationTableIndex and
    // GradationTableSampleAA arrive here without a check.
    if (!r.valid)
        return 0;
    std::int64_t t;
    if (r.kind == 1)
        t = TruncTo64(std::sqrt((x - r.x0) * (x - r.x0) + (y - r.y0) * (y - r.y0)) * 65535.0 / r.length);
    else
        t = TruncTo64((x * r.m00 + y * r.m01 + r.m02) * 65535.0);
    return static_cast<int>(Edge(t, r.mode, n));
}

TBpp32 TableSampleAA(const TRamp& r, const TBpp32* table, int x, int y)
{
    const TBpp32 c00 = table[TableIndex(r, x, y)];
    const TBpp32 c10 = table[TableIndex(r, x + 1, y)];
    const TBpp32 c01 = table[TableIndex(r, x, y + 1)];
    const TBpp32 c11 = table[TableIndex(r, x + 1, y + 1)];
    bool flat = true;
    // The three differences from the first corner are summed per channel, alpha included: 6, 5 and
    // 6 make 17 and call for sampling, though none alone passes 16.
    for (int shift = 0; shift < 32 && flat; shift += 8)
        flat = ChannelDelta(c10, c00, shift) + ChannelDelta(c01, c00, shift) + ChannelDelta(c11, c00, shift) <= 16;
    if (flat)
        return c00;
    std::uint64_t sa = 0, sr = 0, sg = 0, sb = 0;
    // Offsets run from 0.0 to 0.9, so the samples stay within the pixel's own square.
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j) {
            const TBpp32 c = table[TableIndex(r, x + 0.1 * j, y + 0.1 * i)];
            const std::uint64_t a = c >> 24;
            sa += a;
            sr += a * ((c >> 16) & 255);
            sg += a * ((c >> 8) & 255);
            sb += a * (c & 255);
        }
    // All samples are transparent: there is no colour to average, and the divisions below would be
    // by zero.
    if (sa == 0)
        return 0;
    // Alpha is averaged over the 100 samples, the colours over the summed alpha, so transparent
    // samples do not tint the result. Fifty opaque red and fifty clear blue samples give alpha 127
    // and pure red.
    return static_cast<TBpp32>((sa / 100) << 24 | (sr / sa) << 16 | (sg / sa) << 8 | (sb / sa));
}

// Carries the table and the smoothing choice in place of a colour rule; ramp, where and table are
// borrowed from GradationTableTiles32.
struct TTableJob {
    CImage32* tile;
    int tileX;
    int tileY;
    TRect clip;
    const TRamp* ramp;
    bool smooth;
    bool keepAlpha;
    const TGradientTarget* where;
    const TBpp32* table;
};

void TableTask(void* param)
{
    int slot = 0, slots = 0, serial = 0;
    const auto& job = *static_cast<TTableJob*>(static_cast<TParallelFuncParam*>(param)->Get(slot, slots, serial));
    const int x0 = std::max(job.clip.x, job.tileX) - job.tileX;
    const int y0 = std::max(job.clip.y, job.tileY) - job.tileY;
    const int x1 = std::min(job.clip.x + job.clip.width, job.tileX + kTileSize) - job.tileX;
    const int y1 = std::min(job.clip.y + job.clip.height, job.tileY + kTileSize) - job.tileY;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const int px = job.tileX + x;
            const int py = job.tileY + y;
            if (MaskWeight(*job.where, px, py) == 0)
                continue;
            // Smoothing costs 4 lookups on a flat pixel and 104 on one that is sampled.
            const TBpp32 colour =
                job.smooth ? TableSampleAA(*job.ramp, job.table, px, py) : job.table[TableIndex(*job.ramp, px, py)];
            if (job.keepAlpha)
                job.tile->BlendPixelOpaque(x, y, colour, 255);
            else
                job.tile->BlendPixel(x, y, colour, 255);
        }
}

} // namespace

// True says only that the line had a length. What the progress callback answers while the tiles
// run does not show in the result.
bool GradationTiles32(TiledImage32& target, const TGradientTarget& where, const TGradientLine& line, TBpp32 fore,
                      TBpp32 back, int colourMode, TProgressCallback progress)
{
    const TRamp ramp = RampOf(line);
    if (!ramp.valid)
        return false;
    // Read before RunTiles asks for tiles, so that the area follows the content as it was before
    // the drawing.
    const TRect bounds = target.TileBounds();
    const TRect clip = DrawArea(where.area, target.width, target.height, line.keepAlpha ? &bounds : nullptr);
    RunTiles(target, clip, ramp, where, TTwoColour32{fore, back, colourMode, line.keepAlpha}, progress);
    return true;
}

bool GradationTiles8(TiledImage8& target, const TGradientTarget& where, const TGradientLine& line, std::uint8_t fore,
                     std::uint8_t back, int colourMode, TProgressCallback progress)
{
    const TRamp ramp = RampOf(line);
    if (!ramp.valid)
        return false;
    const TRect bounds = target.TileBounds();
    const TRect clip = DrawArea(where.area, target.width, target.height, line.keepAlpha ? &bounds : nullptr);
    RunTiles(target, clip, ramp, where, TTwoColour8{fore, back, colourMode}, progress);
    return true;
}

bool GradationRows32(TiledImage32& target, const TGradientTarget& where, const TGradientLine& line, TBpp32 fore,
                     TBpp32 back, int colourMode, TProgressCallback progress)
{
    const TRamp ramp = RampOf(line);
    if (!ramp.valid)
        return false;
    const TRect bounds = target.TileBounds();
    const TRect clip = DrawArea(where.area, target.width, target.height, line.keepAlpha ? &bounds : nullptr);
    return RunRows(clip, progress, [&](int x, int y) {
        const int e = MaskWeight(where, x, y);
        // A masked-out pixel gets the same -1 as a shape that draws nothing, so one test drops
        // both, and no ramp position is worked out for it.
        const int t = e == 0 ? -1 : RampAt(ramp, x, y);
        TBpp32 colour = 0;
        int coverage = 0;
        if (t < 0 || !Paint32(colourMode, fore, back, t, e, colour, coverage))
            return;
        if (line.keepAlpha)
            target.BlendPixelOpaque(x, y, colour, static_cast<std::uint8_t>(coverage));
        else
            target.BlendPixel(x, y, colour, static_cast<std::uint8_t>(coverage));
    });
}

bool GradationRows8(TiledImage8& target, const TGradientTarget& where, const TGradientLine& line, std::uint8_t fore,
                    std::uint8_t back, int colourMode, TProgressCallback progress)
{
    const TRamp ramp = RampOf(line);
    if (!ramp.valid)
        return false;
    const TRect bounds = target.TileBounds();
    const TRect clip = DrawArea(where.area, target.width, target.height, line.keepAlpha ? &bounds : nullptr);
    return RunRows(clip, progress, [&](int x, int y) {
        const int e = MaskWeight(where, x, y);
        const int t = e == 0 ? -1 : RampAt(ramp, x, y);
        std::uint8_t value = 0;
        int coverage = 0;
        if (t >= 0 && Paint8(colourMode, fore, back, t, e, value, coverage))
            target.MixPixel(x, y, value, static_cast<std::uint8_t>(coverage));
    });
}

bool GradationRows1(TiledImage1& target, const TGradientTarget& where, const TGradientLine& line, std::uint8_t fore,
                    std::uint8_t back, int colourMode, const TDabDither* dither, TProgressCallback progress)
{
    const TRamp ramp = RampOf(line);
    if (!ramp.valid)
        return false;
    const auto test = [dither](int x, int y, int v) {
        // The value already lies in 0..255: ink 200 to 50 at position 100 gives 200 - 58 = 142,
        // which sets the bit when there is no dither.
        const std::uint8_t g = static_cast<std::uint8_t>(v & 255);
        return dither ? dither->Test(std::max(x, 0), std::max(y, 0), g) : g >= 128;
    };
    // No content bounds are passed, so the line's keepAlpha plays no part for 1-bit stores.
    const TRect clip = DrawArea(where.area, target.width, target.height, nullptr);
    const int f = fore;
    const int k = back;
    return RunRows(clip, progress, [&](int x, int y) {
        // A bit cannot be partly covered, so the mask only lets a pixel take part or not.
        if (where.mask && MaskWeight(where, x, y) < 128)
            return;
        const int t = RampAt(ramp, x, y);
        if (t < 0)
            return;
        switch (colourMode) {
        case kGradientForeToBack:
            // This mode writes both 0 and 1 and so replaces what was there; the two clear modes
            // only ever set bits and leave the others as they are.
            target.SetPixel(x, y, test(x, y, f + (k - f) * t / 255) ? 1 : 0);
            break;
        case kGradientForeToClear:
            if (test(x, y, (255 - t) * f / 255))
                target.SetPixel(x, y, 1);
            break;
        case kGradientClearToFore:
            if (test(x, y, t * f / 255))
                target.SetPixel(x, y, 1);
            break;
        default:
            break;
        }
    });
}

// Works the ramp out anew on each call, so it suits single points rather than whole areas. A line
// of zero length gives index 0.
int GradationTableIndex(const TGradientLine& line, double x, double y)
{
    return TableIndex(RampOf(line), x, y);
}

// The table must not be null here; with a line of zero length every lookup falls on entry 0, which
// is then the result.
TBpp32 GradationTableSampleAA(const TGradientLine& line, const TBpp32* table, int x, int y)
{
    return TableSampleAA(RampOf(line), table, x, y);
}

bool GradationTableTiles32(TiledImage32& target, const TGradientTarget& where, const TGradientLine& line,
                           const TBpp32* table, TProgressCallback progress)
{
    const TRamp ramp = RampOf(line);
    if (!table || !ramp.valid)
        return false;
    const TRect clip = DrawArea(where.area, target.width, target.height, nullptr);
    // An empty area counts as drawn, unlike a missing table or a line without length.
    if (clip.width <= 0 || clip.height <= 0)
        return true;
    TRect cells = clip;
    cells.AlignToGridSquare(kTileSize);
    cells.Divide(kTileSize);
    std::vector<TTableJob> jobs;
    for (int row = cells.y; row < cells.y + cells.height; ++row)
        for (int col = cells.x; col < cells.x + cells.width; ++col)
            if (CImage32* tile = target.GetTile(col, row))
                jobs.push_back({tile, col * kTileSize, row * kTileSize, clip, &ramp, line.antialias, line.keepAlpha,
                                &where, table});
    // As in RunTiles, pointers into the job list are taken only after it has stopped growing.
    std::vector<void*> items;
    for (auto& j : jobs)
        items.push_back(&j);
    ParallelFor(&TableTask, items, progress);
    return true;
}

} // namespace vorn
