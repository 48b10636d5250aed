/*
 * Turns adjustment settings into 256-entry byte tables and runs pixels through them. Each tiled
 * entry point builds its tables on the stack, then hands them to a driver: ApplyTables32 or
 * ApplyTable8 for per-channel changes, ApplyPixelOperation for the luminance and chroma
 * posterisation, which mixes channels. The drivers take a direct path when the context has no mask
 * and otherwise weigh each pixel by its mask value. The plain-image functions at the end do the
 * same work on a single image, with an optional coverage image in place of the context.
 */
#include "engine/filter/tone_tables.h"

#include "engine/blend/blend_kernels.h"
#include "engine/filter/pixel_walk_kernels.h"
#include "engine/image/image32.h"
#include "engine/image/image8.h"

#include <cmath>

namespace vorn {

namespace {

// The low byte of trunc(v); values that no int can hold give 0.
std::uint8_t StoreTruncated(long double v)
{
    // Written as a negated range test so that NaN, which fails both comparisons, also gives 0. The
    // bounds are exclusive because truncation brings anything above -2147483649 back to a valid
    // int.
    if (!(v > -2147483649.0L && v < 2147483648.0L))
        return 0;
    // Going through int and unsigned makes negative values wrap: -3.7 truncates to -3 and is
    // stored as 253.
    return static_cast<std::uint8_t>(static_cast<unsigned>(static_cast<int>(v)) & 0xffu);
}

// Bits 16 to 23 go through r, 8 to 15 through g and 0 to 7 through b; the top byte is copied
// unchanged.
TBpp32 MapColour(TBpp32 p, const TToneTable& r, const TToneTable& g, const TToneTable& b)
{
    return (p & 0xff000000u) | static_cast<TBpp32>(r[(p >> 16) & 0xff]) << 16
        | static_cast<TBpp32>(g[(p >> 8) & 0xff]) << 8 | b[p & 0xff];
}

// Adapts ApplyTableYcc to the by-value call of the pixel walk. It only points at the table, so the
// table must outlive the walk.
struct TYccOp {
    const TToneTable* table = nullptr;
    TBpp32 operator()(TBpp32 p) const
    {
        ApplyTableYcc(p, *table);
        return p;
    }
};

} // namespace

void BuildLevelTable(TToneTable& table, const TLevel& level)
{
    // The test also catches NaN, and it keeps the division below away from zero.
    const double gamma = level.gamma > 0.0 ? level.gamma : 1.0;
    const double exponent = 1.0 / gamma;
    // May be negative: with outBlack 255 and outWhite 0 the table falls from 255 to 0 instead of
    // rising.
    const long double range = static_cast<long double>(level.outWhite) - level.outBlack;
    for (int i = 0; i < 256; ++i) {
        // The lower limit is applied first and the upper one last, so with inBlack above inWhite
        // every c ends at inWhite, t is 1 and the whole table holds outWhite.
        int c = i < level.inBlack ? level.inBlack : i;
        c = c > level.inWhite ? level.inWhite : c;
        double t = 0.0;
        // Equal points would divide by zero, so they take the threshold branch instead.
        if (level.inWhite != level.inBlack)
            t = static_cast<double>(c - level.inBlack) / static_cast<double>(level.inWhite - level.inBlack);
        else
            t = i > level.inBlack ? 1.0 : 0.0;
        const double u = std::pow(t, exponent);
        table[i] = StoreTruncated(static_cast<long double>(u) * range + level.outBlack);
    }
}

// With n = 4 a band is 63.75 wide: inputs 0 to 63 give 0, 64 to 127 give 85, 128 to 191 give 170
// and the rest 255.
void BuildPosterizeTable(TToneTable& table, int n)
{
    if (n < 1)
        n = 1;
    const long double width = 255.0L / n;
    for (int i = 0; i < 256; ++i) {
        const long double q = std::trunc(static_cast<long double>(i) / width);
        if (q == 0.0L) {
            table[i] = 0;
            continue;
        }
        // One level: only the top value reaches q = 1 and becomes white.
        const long double v = n == 1 ? 256.0L : q * (255.0L / (n - 1));
        // Input 255 lands on q = n, one past the last band: for n = 4 that is 4 x 85 = 340, which
        // the limit brings back to 255.
        table[i] = v > 255.0L ? 255 : StoreTruncated(v);
    }
}

void BuildPowerTable(TToneTable& table, double x)
{
    // NaN returns here too. Nothing has been written by then, so a caller must fill the table
    // beforehand if x may not be positive.
    if (!(x > 0.0))
        return;
    // With x = 2, entry 64 is the square root of 0.25 times 256, which is 128; x = 1 gives the
    // identity.
    for (int i = 0; i < 256; ++i)
        table[i] = StoreTruncated(std::pow(i / 256.0, 1.0 / x) * 256.0);
}

void BuildOpacityPosterizeTable(TToneTable& table, double x)
{
    // The step stays within 2 to 255, so the division below is defined: 0.01 x 255 already
    // truncates to 2, and x of 1 or more keeps 255.
    int step = 255;
    if (x < 0.01)
        step = 2;
    else if (x < 1.0)
        step = static_cast<int>(static_cast<long double>(x) * 255.0L);
    table[0] = 0;
    // With x = 0.5 the step is 127: inputs 1 to 126 give 127, 127 to 253 give 254, and 254 and 255
    // reach 381 and are held at 255. An exact multiple moves up to the next one.
    for (int i = 1; i < 256; ++i) {
        const int v = step * (i / step + 1);
        table[i] = static_cast<std::uint8_t>(v > 255 ? 255 : v);
    }
}

void BuildPercentTable(TToneTable& table, int percent)
{
    for (int i = 0; i < 256; ++i) {
        // The 64-bit product cannot overflow for any int percent. At 150 percent, 100 gives 150
        // and 200 gives 300, held at 255; a negative percent wraps, so -50 turns 100 into 206.
        const long long v = static_cast<long long>(percent) * i / 100;
        table[i] = v > 255 ? 255 : static_cast<std::uint8_t>(static_cast<unsigned long long>(v) & 0xffu);
    }
}

// Reads 256 doubles from curve, the size CToneCurve::Table() provides. Fractions are dropped, so
// 254.9 is stored as 254.
void BuildCurveTable(TToneTable& table, const double* curve)
{
    for (int i = 0; i < 256; ++i)
        table[i] = StoreTruncated(curve[i]);
}

void BuildInvertTable(TToneTable& table)
{
    for (int i = 0; i < 256; ++i)
        table[i] = static_cast<std::uint8_t>(255 - i);
}

void ApplyTables32(const TFilterContext& context, TiledImage32& store, const TToneTable& r, const TToneTable& g,
                   const TToneTable& b)
{
    // The offset only places a selection: without one, a layer moved off the
    // origin takes the full change as it would at the origin.
    const bool direct = !context.mask;
    WalkFilterTiles(context, store, false, [&](const TFilterTile<CImage32>& item, int visited, int total) {
        ReportTileWalkProgress(context, visited, total);
        TBpp32* px = item.tile->Data();
        // Runs over the whole tile buffer, including positions of an edge tile that lie beyond the
        // image.
        if (direct) {
            for (int k = 0; k < kTileSize * kTileSize; ++k)
                px[k] = MapColour(px[k], r, g, b);
            return;
        }
        for (int j = 0; j < kTileSize; ++j) {
            const int y = item.y + j;
            // Edge tiles can reach past the image, so the masked path stops at its height and
            // width.
            if (y >= store.height)
                break;
            for (int i = 0; i < kTileSize; ++i) {
                const int x = item.x + i;
                if (x >= store.width)
                    break;
                const std::uint8_t m = MaskValueAt(context, x, y);
                TBpp32& p = px[j * kTileSize + i];
                // A fully transparent pixel keeps its hidden colour here, unlike on the direct
                // path.
                if (m == 0 || (p >> 24) == 0)
                    continue;
                BlendNormalKeepAlpha32(p, MapColour(p, r, g, b), m);
            }
        }
    });
}

void ApplyTable8(const TFilterContext& context, TiledImage8& store, const TToneTable& table)
{
    const bool direct = !context.mask;
    WalkFilterTiles(context, store, true, [&](const TFilterTile<CImage8>& item, int visited, int total) {
        ReportTileWalkProgress(context, visited, total);
        TBpp8* px = item.tile->Data();
        if (direct) {
            for (int k = 0; k < kTileSize * kTileSize; ++k)
                px[k] = table[px[k]];
            return;
        }
        for (int j = 0; j < kTileSize; ++j)
            for (int i = 0; i < kTileSize; ++i) {
                const std::uint8_t m = MaskValueAt(context, item.x + i, item.y + j);
                if (m == 0)
                    continue;
                TBpp8& v = px[j * kTileSize + i];
                // With m = 128, old value 100 and table value 200, the mix is (25600 + 12700) /
                // 255 = 150. The case m = 255 gives the same result as the formula and just skips
                // the division.
                v = m == 255 ? table[v] : static_cast<TBpp8>((table[v] * m + v * (255 - m)) / 255);
            }
    });
    // Has to follow the walk, which makes tiles even where the result may turn out uniform.
    store.CompactAll();
}

void ApplyLevels32(const TFilterContext& context, TiledImage32& store, const TLevel& red, const TLevel& green,
                   const TLevel& blue)
{
    // The tables start uninitialised; BuildLevelTable writes all 256 entries before the driver
    // reads them.
    TToneTable r;
    TToneTable g;
    TToneTable b;
    BuildLevelTable(r, red);
    BuildLevelTable(g, green);
    BuildLevelTable(b, blue);
    ApplyTables32(context, store, r, g, b);
}

void ApplyLevels8(const TFilterContext& context, TiledImage8& store, const TLevel& level)
{
    TToneTable t;
    BuildLevelTable(t, level);
    ApplyTable8(context, store, t);
}

void Posterize32(const TFilterContext& context, TiledImage32& store, int n)
{
    TToneTable t;
    BuildPosterizeTable(t, n);
    ApplyTables32(context, store, t, t, t);
}

void Posterize8(const TFilterContext& context, TiledImage8& store, int n)
{
    TToneTable t;
    BuildPosterizeTable(t, n);
    ApplyTable8(context, store, t);
}

void ToneCurve32(const TFilterContext& context, TiledImage32& store, const double* red, const double* green,
                 const double* blue)
{
    TToneTable r;
    TToneTable g;
    TToneTable b;
    BuildCurveTable(r, red);
    BuildCurveTable(g, green);
    BuildCurveTable(b, blue);
    ApplyTables32(context, store, r, g, b);
}

void ToneCurve8(const TFilterContext& context, TiledImage8& store, const double* curve)
{
    TToneTable t;
    BuildCurveTable(t, curve);
    ApplyTable8(context, store, t);
}

void Invert32(const TFilterContext& context, TiledImage32& store)
{
    TToneTable t;
    BuildInvertTable(t);
    ApplyTables32(context, store, t, t, t);
}

void Invert8(const TFilterContext& context, TiledImage8& store)
{
    TToneTable t;
    BuildInvertTable(t);
    ApplyTable8(context, store, t);
}

// Flattens partial values to one level: v = 300 stores 44 in entries 1 to 255. Partial mask values
// still mix the old value back in.
void HomogenizeAlpha8(const TFilterContext& context, TiledImage8& store, int v)
{
    TToneTable t;
    t[0] = 0;
    for (int i = 1; i < 256; ++i)
        t[i] = static_cast<std::uint8_t>(v & 0xff);
    ApplyTable8(context, store, t);
}

void ScalePercent32(const TFilterContext& context, TiledImage32& store, int percentRed, int percentGreen,
                    int percentBlue)
{
    TToneTable r;
    TToneTable g;
    TToneTable b;
    BuildPercentTable(r, percentRed);
    BuildPercentTable(g, percentGreen);
    BuildPercentTable(b, percentBlue);
    ApplyTables32(context, store, r, g, b);
}

void PosterizeYcc32(const TFilterContext& context, TiledImage32& store, int n)
{
    TToneTable t;
    BuildPosterizeTable(t, n);
    // The operation holds the address of the local t, which stays alive until this call returns.
    ApplyPixelOperation(context, store, TYccOp{&t});
}

// The same table serves luminance, both chroma values and alpha. With the four-level posterise
// table, grey 100 has y = 100 and cb = cr = 128; these map to 85, 170 and 170, so the grey comes
// out as red 143, green 40, blue 159.
void ApplyTableYcc(TBpp32& pixel, const TToneTable& table)
{
    const int b = static_cast<int>(pixel & 0xff);
    const int g = static_cast<int>((pixel >> 8) & 0xff);
    const int r = static_cast<int>((pixel >> 16) & 0xff);
    const int a = static_cast<int>(pixel >> 24);
    // The weights add up to 65536, so y stays within 0 to 255. The chroma weights balance at 32768
    // on each side, which keeps cb and cr in that range too, so all three can index the table
    // without a check.
    const int y = (19595 * r + 38470 * g + 7471 * b) >> 16;
    const int cb = ((32768 * b - 11058 * r - 21710 * g) >> 16) + 128;
    const int cr = ((32768 * r - 27439 * g - 5329 * b) >> 16) + 128;
    const int y2 = table[y];
    const int cb2 = table[cb];
    // The 128 offset is removed from cr here, while cb2 keeps it: the constants 2886912 and
    // 14864640 below are 128 x 22554 and 128 x 116130.
    const int cr2 = table[cr] - 128;
    // Needed because the table moves luminance and chroma independently, so the converted colour
    // can fall outside 0 to 255.
    auto clamp = [](int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); };
    const int r2 = clamp((65536 * y2 + 91881 * cr2) >> 16);
    const int g2 = clamp((65536 * y2 + 2886912 - 22554 * cb2 - 46802 * cr2) >> 16);
    const int b2 = clamp((65536 * y2 + 116130 * cb2 - 14864640) >> 16);
    pixel = static_cast<TBpp32>(table[a]) << 24 | static_cast<TBpp32>(r2) << 16 | static_cast<TBpp32>(g2) << 8
        | static_cast<TBpp32>(b2);
}

void ApplyTableYccIf(TBpp32& pixel, int flag, const TToneTable& table)
{
    // Only the low byte of flag counts, so 256 leaves the pixel alone.
    if (flag & 0xff)
        ApplyTableYcc(pixel, table);
}

void ApplyTablesToImage32(CImage32& image, const TToneTable& r, const TToneTable& g, const TToneTable& b)
{
    TBpp32* px = image.Data();
    // Widened before multiplying so that a large image does not overflow int. The flat loop relies
    // on rows lying back to back.
    const std::int64_t count = static_cast<std::int64_t>(image.width) * image.height;
    for (std::int64_t k = 0; k < count; ++k)
        px[k] = MapColour(px[k], r, g, b);
}

void ApplyTablesMasked32(CImage32& image, const CImage8& coverage, const TToneTable& r, const TToneTable& g,
                         const TToneTable& b)
{
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const std::uint8_t c = coverage.GetPixel(x, y);
            if (c == 0)
                continue;
            TBpp32* p = image.PixelPtr(x, y);
            BlendNormalKeepAlpha32(*p, MapColour(*p, r, g, b), c);
        }
}

void ApplyTableToImage8(CImage8& image, const TToneTable& table)
{
    TBpp8* px = image.Data();
    const std::int64_t count = static_cast<std::int64_t>(image.width) * image.height;
    for (std::int64_t k = 0; k < count; ++k)
        px[k] = table[px[k]];
}

void ApplyTableMasked8(CImage8& image, const CImage8& coverage, const TToneTable& table)
{
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const TBpp8 v = image.GetPixel(x, y);
            image.BlendPixel(x, y, table[v], coverage.GetPixel(x, y));
        }
}

void InvertImage32(CImage32& image)
{
    TBpp32* px = image.Data();
    const std::int64_t count = static_cast<std::int64_t>(image.width) * image.height;
    // Flipping all bits of a byte equals 255 minus it, so one XOR inverts three channels and
    // spares alpha: 0x80102030 becomes 0x80efdfcf.
    for (std::int64_t k = 0; k < count; ++k)
        px[k] ^= 0x00ffffffu;
}

void InvertImageMasked32(CImage32& image, const CImage8& coverage)
{
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (coverage.GetPixel(x, y))
                *image.PixelPtr(x, y) ^= 0x00ffffffu;
}

void InvertImage8(CImage8& image)
{
    TBpp8* px = image.Data();
    const std::int64_t count = static_cast<std::int64_t>(image.width) * image.height;
    for (std::int64_t k = 0; k < count; ++k)
        px[k] = static_cast<TBpp8>(255 - px[k]);
}

void InvertImageMasked8(CImage8& image, const CImage8& coverage)
{
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (coverage.GetPixel(x, y))
                *image.PixelPtr(x, y) = static_cast<TBpp8>(255 - image.GetPixel(x, y));
}

} // namespace vorn
