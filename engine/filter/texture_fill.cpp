/*
 * Paints a pattern into target tiles by mapping each target pixel back to a pattern position. Fill
 * computes one transform, cuts the area into one TTileTask per tile and hands the list to
 * ParallelFor with the body that matches the pattern's type. Each body lets WalkTile step through
 * the tile and gets the pattern position and mask coverage of each pixel, then samples the pattern
 * and paints into whichever tile pointer the task holds. Positions stay 64-bit until they are
 * wrapped or range-checked, so far offsets do not overflow. The tasks share the pattern, mask,
 * parameters and dither read-only.
 */
#include "engine/filter/texture_fill.h"

#include "engine/blend/blend_math.h"
#include "engine/blend/colour_models.h"
#include "engine/document/dab_dither.h"
#include "engine/image/bilinear.h"
#include "engine/image/image1.h"
#include "engine/image/image32.h"
#include "engine/image/image8.h"
#include "engine/support/parallel.h"
#include "engine/support/pixel_values.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace vorn {
namespace {

// cos(pi / 2) as a double: the row step is the column step turned by it.
constexpr double kCosQuarterTurn = 6.123233995736766e-17;
// The limit is inclusive: a 255 x 257 pattern (65,535 pixels) is still copied, a 256 x 256 one
// (65,536) is not.
constexpr std::int64_t kMaxHueCopyPixels = 65535;

// A double truncated toward zero into an int, saturated (not a number: 0).
std::int32_t TruncInt(double v)
{
    // Tested first because std::clamp passes a NaN through, and converting one to an integer is
    // undefined.
    if (std::isnan(v))
        return 0;
    // Both limits are exact as doubles, so the cast cannot overflow; it drops the fraction, so
    // -1.9 becomes -1.
    return static_cast<std::int32_t>(std::clamp(v, static_cast<double>(std::numeric_limits<std::int32_t>::min()),
                                                static_cast<double>(std::numeric_limits<std::int32_t>::max())));
}

// Turns the hue by going to HSL and back with lightness and saturation unchanged.
TBpp32 ShiftHue(TBpp32 c, double degrees)
{
    double h = 0.0, l = 0.0, s = 0.0;
    (void)RgbToHsl(c, h, l, s);
    // fmod keeps the sign of its first operand, so a negative sum needs one more turn: hue 30
    // shifted by -90 gives -60, then 300, while 350 shifted by 20 gives 10.
    h = std::fmod(h + degrees, 360.0);
    if (h < 0.0)
        h += 360.0;
    TBpp32 out = c;
    (void)HslToRgb(h, l, s, out);
    // The alpha byte is taken from the input, whatever the conversion left in out.
    return (out & 0x00ffffffu) | (c & 0xff000000u);
}

// Callers pass target coordinates, not tile ones, so that the dither pattern runs on across tile
// borders.
bool DitherTest(const TDabDither* dither, int x, int y, std::uint8_t v)
{
    return dither ? dither->Test(x, y, v) : v >= 128;
}

// A coordinate wrapped into [0, n).
std::int64_t Wrap(std::int64_t v, std::int64_t n)
{
    // The remainder takes the sign of v: with n 10, -1 gives -1 and is moved to 9. n must be above
    // 0.
    const std::int64_t m = v % n;
    return m < 0 ? m + n : m;
}

// Reads one pixel without creating tiles; a position outside the pattern gives a zero pixel, which
// the painting bodies treat as empty.
template <class T>
typename TiledImage<T>::Pixel PatternPixel(const TiledImage<T>& pattern, int x, int y)
{
    using Traits = typename TiledImage<T>::Traits;
    if (x < 0 || y < 0 || x >= pattern.width || y >= pattern.height)
        return {};
    // A tile that is not stored has no pixels to read, so the fill value recorded for its place
    // stands in for all of them.
    const T* tile = pattern.FindTile(x >> kTileShift, y >> kTileShift);
    return tile ? Traits::GetTilePixel(*tile, x & (kTileSize - 1), y & (kTileSize - 1))
                : Traits::ReadFill(pattern.TileFill(x >> kTileShift, y >> kTileShift));
}

enum class EDepth { k32, k8, k1 };

// Everything one parallel body needs for one tile. Fill copies it from a common base and then sets
// the tile's place, its bounds and its target pointer; the other pointers are borrowed and must
// outlive the run.
struct TTileTask {
    TTextureTransform t;
    CImage32* tile32 = nullptr;
    CImage8* tile8 = nullptr;
    CImage1* tile1 = nullptr;
    const TiledImage8* mask = nullptr;
    // Fill keeps both sizes at 1 or more, since Wrap divides by them.
    int patternWidth = 1;
    int patternHeight = 1;
    int tileX = 0;
    int tileY = 0;
    // The fill's rectangle in tile pixels: nothing outside it is painted.
    int left = 0;
    int top = 0;
    // right and bottom are exclusive, so left equal to right paints nothing.
    int right = kTileSize;
    int bottom = kTileSize;
    const TDabDither* dither = nullptr;
    const TTextureParams* params = nullptr;
    // Untyped so that one task type serves the three pattern types; the body passed to Fill casts
    // it back and must therefore match the pattern's type.
    const void* pattern = nullptr;
    bool hueShiftPerPixel = false;
};

// The mask value at a target pixel, or -1 when the pixel is left alone
// (outside the mask). 255 without a mask.
int MaskAt(const TTileTask& task, int x, int y)
{
    if (!task.mask)
        return 255;
    const int mx = task.tileX + x + task.params->maskOffsetX;
    const int my = task.tileY + y + task.params->maskOffsetY;
    // WalkTile skips -1 and 0 alike, so leaving the mask and having no coverage end the same way.
    if (mx < 0 || my < 0 || mx >= task.mask->width || my >= task.mask->height)
        return -1;
    return task.mask->GetPixel(mx, my);
}

// Walks the tile's pixels with their pattern positions (16.16, the whole
// offset added) and mask values; visit(x, y, px16, py16, coverage) for every
// pixel with coverage above 0.
template <class TVisit>
void WalkTile(const TTileTask& task, TVisit&& visit)
{
    const TTextureTransform& t = task.t;
    // Widened before scaling: in 32 bits an offset of 32768 pixels would already overflow.
    const std::int64_t whole16X = std::int64_t{t.wholeOffsetX} * 65536;
    const std::int64_t whole16Y = std::int64_t{t.wholeOffsetY} * 65536;
    // Each tile's start is multiplied out from the origin instead of carried over from a
    // neighbour, so tiles can run in any order and still meet exactly. With a step of 32768 (half
    // a pattern pixel), the tile at x 128 starts 4194304 further on, which is 64 pattern pixels.
    std::int64_t rowX
        = std::int64_t { t.originX } + std::int64_t { t.stepXx } * task.tileX + std::int64_t { t.stepYx } * task.tileY;
    std::int64_t rowY
        = std::int64_t { t.originY } + std::int64_t { t.stepXy } * task.tileX + std::int64_t { t.stepYy } * task.tileY;
    for (int y = 0; y < kTileSize; ++y, rowX += t.stepYx, rowY += t.stepYy) {
        std::int64_t px = rowX;
        std::int64_t py = rowY;
        // The steps sit in the loop headers, so skipped rows and columns still advance the
        // position.
        if (y < task.top || y >= task.bottom)
            continue;
        for (int x = 0; x < kTileSize; ++x, px += t.stepXx, py += t.stepXy) {
            if (x < task.left || x >= task.right)
                continue;
            const int m = MaskAt(task, x, y);
            if (m > 0)
                visit(x, y, whole16X + px, whole16Y + py, static_cast<std::uint32_t>(m));
        }
    }
}

// Nearest pattern pixel at a 16.16 position; false when the pattern is not
// repeated and the position lies outside it.
bool NearestPosition(const TTileTask& task, std::int64_t x16, std::int64_t y16, int& outX, int& outY)
{
    // The shift rounds down, so -32768 (half a pixel before the pattern) gives -1. A division
    // would give 0 and draw the first pixel twice as wide.
    std::int64_t px = x16 >> 16;
    std::int64_t py = y16 >> 16;
    if (task.params->repeat) {
        px = Wrap(px, task.patternWidth);
        py = Wrap(py, task.patternHeight);
    } else if (px < 0 || py < 0 || px >= task.patternWidth || py >= task.patternHeight) {
        // outX and outY are not written here, so callers must test the result before using them.
        return false;
    }
    outX = static_cast<int>(px);
    outY = static_cast<int>(py);
    return true;
}

// Scales a coverage by the opacity: 200 at opacity 128 gives 25600 / 255, about 100. Full opacity
// skips the arithmetic and returns the coverage unchanged.
std::uint32_t WithOpacity(std::uint32_t a, int opacity)
{
    return opacity == 255 ? a : Div255(a * static_cast<std::uint32_t>(opacity));
}

void PaintInk8(const TTileTask& task, int x, int y, std::uint32_t value, std::uint32_t a)
{
    // Value and coverage are cut separately, so the blend sees either full coverage or none, and
    // ink of either 0 or 255.
    if (task.params->binarize) {
        value = value >= 128 ? 255 : 0;
        a = a >= 128 ? 255 : 0;
    }
    task.tile8->BlendPixel(x, y, static_cast<TBpp8>(value), static_cast<std::uint8_t>(a));
}

// Ink and 1-bit patterns carry no colour, so on a 32-bit target their coverage is painted as
// opaque black.
void PaintBlack32(const TTileTask& task, int x, int y, std::uint32_t a)
{
    if (task.params->opaqueBlend)
        task.tile32->BlendPixelOpaque(x, y, 0xff000000u, static_cast<std::uint8_t>(a));
    else
        task.tile32->BlendPixel(x, y, 0xff000000u, static_cast<std::uint8_t>(a));
}

void RunTile32(void* param)
{
    int slot = 0, slots = 0, serial = 0;
    const auto& task = *static_cast<TTileTask*>(static_cast<TParallelFuncParam*>(param)->Get(slot, slots, serial));
    const auto& pattern = *static_cast<const TiledImage32*>(task.pattern);
    const TTextureParams& p = *task.params;
    WalkTile(task, [&](int x, int y, std::int64_t x16, std::int64_t y16, std::uint32_t m) {
        TBpp32 s = 0;
        if (p.bilinear) {
            // The plain sampler takes int positions. A 64-bit position outside that range is
            // rejected before the cast, which could otherwise bring it back inside the pattern.
            if (p.repeat)
                SampleBilinearWrap32(pattern, x16, y16, &s);
            else if (x16 < std::numeric_limits<int>::min() || x16 > std::numeric_limits<int>::max()
                     || y16 < std::numeric_limits<int>::min() || y16 > std::numeric_limits<int>::max()
                     || !SampleBilinear32(pattern, static_cast<int>(x16), static_cast<int>(y16), s))
                return;
        } else {
            int px = 0, py = 0;
            if (!NearestPosition(task, x16, y16, px, py))
                return;
            s = PatternPixel(pattern, px, py);
        }
        // Empty samples leave before the hue conversion, which is the costly step when it runs per
        // pixel.
        const std::uint32_t sa = s >> 24;
        if (sa == 0)
            return;
        if (task.hueShiftPerPixel)
            s = ShiftHue(s, p.hueShift);
        // Here s keeps its own alpha, so the coverage passed along holds mask and opacity only.
        // Multiplying sa in as well would count the pattern's alpha twice.
        if (task.tile32) {
            const std::uint32_t a = WithOpacity(m, p.opacity);
            if (p.opaqueBlend)
                task.tile32->BlendPixelOpaque(x, y, s, static_cast<std::uint8_t>(a));
            else
                task.tile32->BlendPixel(x, y, s, static_cast<std::uint8_t>(a));
            return;
        }
        // The 8-bit and 1-bit targets receive no source alpha, so it is folded into the coverage:
        // mask 255 with alpha 128 gives 128.
        std::uint32_t a = sa == 255 ? m : Div255(m * sa);
        a = WithOpacity(a, p.opacity);
        // Ink is darkness: luminance 0 gives ink 255 and luminance 255 gives ink 0.
        const std::uint32_t ink = 255 - static_cast<std::uint32_t>(LuminanceOf(s));
        if (task.tile8) {
            // A 1-bit pixel cannot be partly covered, so coverage below 128 leaves it alone; from
            // 128 up the dither decides by the ink whether it is set or cleared.
            PaintInk8(task, x, y, ink, a);
        } else if (task.tile1 && a >= 128) {
            // Light pattern colours clear pixels.
            const bool on = DitherTest(task.dither, task.tileX + x, task.tileY + y, static_cast<std::uint8_t>(ink));
            task.tile1->SetPixel(x, y, on ? 1 : 0);
        }
    });
}

// Paints an ink pattern. The sample acts as coverage, not as a colour: the ink laid down is always
// full, and a weaker sample only lays down less of it.
void RunTile8(void* param)
{
    int slot = 0, slots = 0, serial = 0;
    const auto& task = *static_cast<TTileTask*>(static_cast<TParallelFuncParam*>(param)->Get(slot, slots, serial));
    const auto& pattern = *static_cast<const TiledImage8*>(task.pattern);
    const TTextureParams& p = *task.params;
    WalkTile(task, [&](int x, int y, std::int64_t x16, std::int64_t y16, std::uint32_t m) {
        TBpp8 w = 0;
        if (p.bilinear) {
            if (p.repeat)
                SampleBilinearWrap8(pattern, x16, y16, &w);
            else if (x16 < std::numeric_limits<int>::min() || x16 > std::numeric_limits<int>::max()
                     || y16 < std::numeric_limits<int>::min() || y16 > std::numeric_limits<int>::max()
                     || !SampleBilinear8(pattern, static_cast<int>(x16), static_cast<int>(y16), w))
                return;
        } else {
            int px = 0, py = 0;
            if (!NearestPosition(task, x16, y16, px, py))
                return;
            w = PatternPixel(pattern, px, py);
        }
        if (w == 0)
            return;
        // Mask, opacity and sample multiply into one coverage: mask 255, opacity 255 and sample
        // 128 give 128.
        std::uint32_t a = WithOpacity(m, p.opacity);
        if (w != 255)
            a = Div255(w * a);
        // On a 1-bit target the coverage itself goes through the dither, and a failed test leaves
        // the pixel as it was, so this path never clears one.
        if (task.tile32)
            PaintBlack32(task, x, y, a);
        else if (task.tile8)
            PaintInk8(task, x, y, 255, a);
        else if (task.tile1 && DitherTest(task.dither, task.tileX + x, task.tileY + y, static_cast<std::uint8_t>(a)))
            task.tile1->SetPixel(x, y, 1);
    });
}

// Paints a 1-bit pattern. It samples the nearest pixel even when bilinear is set, and each set bit
// counts as full ink.
void RunTile1(void* param)
{
    int slot = 0, slots = 0, serial = 0;
    const auto& task = *static_cast<TTileTask*>(static_cast<TParallelFuncParam*>(param)->Get(slot, slots, serial));
    const auto& pattern = *static_cast<const TiledImage1*>(task.pattern);
    const TTextureParams& p = *task.params;
    WalkTile(task, [&](int x, int y, std::int64_t x16, std::int64_t y16, std::uint32_t m) {
        int px = 0, py = 0;
        // NearestPosition must come first, because px and py are only valid once it has returned
        // true.
        if (!NearestPosition(task, x16, y16, px, py) || !(PatternPixel(pattern, px, py) & 1))
            return;
        const std::uint32_t a = WithOpacity(m, p.opacity);
        if (task.tile32)
            PaintBlack32(task, x, y, a);
        else if (task.tile8)
            PaintInk8(task, x, y, 255, a);
        else if (task.tile1 && DitherTest(task.dither, task.tileX + x, task.tileY + y, static_cast<std::uint8_t>(a)))
            task.tile1->SetPixel(x, y, 1);
    });
}

// Splits the area into tile tasks and runs them. All the work that is common to the tiles happens
// here, on the calling thread.
template <class TPattern>
void Fill(TiledImage32* target32, TiledImage8* target8, TiledImage1* target1, const TRect& area,
          const TiledImage8* mask, const TPattern* pattern, const TTextureParams& params, const TDabDither* dither,
          TParallelFunc body, bool hueShiftPerPixel)
{
    if (!pattern || area.width <= 0 || area.height <= 0)
        return;
    TTileTask base;
    base.patternWidth = pattern->width > 0 ? pattern->width : 1;
    base.patternHeight = pattern->height > 0 ? pattern->height : 1;
    // One transform serves all tiles, which keeps the pattern continuous across them.
    base.t = ComputeTextureTransform(params, base.patternWidth, base.patternHeight);
    base.mask = mask;
    base.dither = dither;
    base.params = &params;
    base.pattern = pattern;
    base.hueShiftPerPixel = hueShiftPerPixel;
    // After these steps cells counts tiles instead of pixels: an area from x 100 with width 100
    // covers columns 0 and 1.
    TRect cells = area;
    cells.AlignToGridSquare(kTileSize);
    cells.Divide(kTileSize);
    std::vector<TTileTask> tasks;
    for (int row = cells.y; row < cells.y + cells.height; ++row) {
        for (int col = cells.x; col < cells.x + cells.width; ++col) {
            TTileTask task = base;
            task.tileX = col * kTileSize;
            task.tileY = row * kTileSize;
            // The area is cut to this tile's own pixels. For x 100 and width 100, tile 0 paints
            // columns 100 to 127 and tile 1 columns 0 to 71, 28 + 72 pixels together.
            task.left = std::clamp(area.x - task.tileX, 0, kTileSize);
            task.top = std::clamp(area.y - task.tileY, 0, kTileSize);
            // Added in 64 bits, as x + width can exceed an int for a very large area.
            task.right = static_cast<int>(
                std::clamp<std::int64_t>(std::int64_t { area.x } + area.width - task.tileX, 0, kTileSize));
            task.bottom = static_cast<int>(
                std::clamp<std::int64_t>(std::int64_t { area.y } + area.height - task.tileY, 0, kTileSize));
            if (target32 && target32->IsInGrid(col, row))
                task.tile32 = target32->GetTile(col, row);
            if (target8 && target8->IsInGrid(col, row))
                task.tile8 = target8->GetTile(col, row);
            if (target1 && target1->IsInGrid(col, row))
                task.tile1 = target1->GetTile(col, row);
            // Cells outside the target's grid, or without a tile to write to, get no task, so a
            // body always has somewhere to paint.
            if (task.tile32 || task.tile8 || task.tile1)
                tasks.push_back(task);
        }
    }
    std::vector<void*> items;
    items.reserve(tasks.size());
    // Addresses are taken only once the vector is complete; a later push_back could move the tasks
    // and leave the pointers dangling.
    for (TTileTask& t : tasks)
        items.push_back(&t);
    // The tasks and the pointer list are locals, so this relies on ParallelFor returning only when
    // the last body has ended.
    ParallelFor(body, items, params.progress);
}

} // namespace

// Builds the mapping from target to pattern, the inverse of how the pattern is drawn; hence the
// negated angle and the factor 1 / zoom.
TTextureTransform ComputeTextureTransform(const TTextureParams& params, double patternWidth, double patternHeight)
{
    const double zoom = params.zoom > 0.0 ? params.zoom : 1.0;
    const double c = std::cos(-params.angle);
    const double s = std::sin(-params.angle);
    const double r = 1.0 / zoom;
    const double t = params.levelScale;
    // The centre is turned into the pattern's axes, so that the origin can be placed back from it
    // by the same steps the walk will take.
    double u = params.centreX * c - s * params.centreY;
    double v = s * params.centreX + c * params.centreY;
    if (t < 1.0) {
        u *= t;
        v *= t;
    }
    TTextureTransform out;
    // Chosen so that the walk reaches the pattern's middle at the centre. For a pattern 100 wide,
    // zoom 2, no turn and centreX 40, the origin is 50 - 20 = 30 pattern pixels, and 40 columns of
    // half a pixel lead to 50.
    out.originX = TruncInt((patternWidth * 0.5 - std::trunc(u * r)) * 65536.0);
    out.originY = TruncInt((patternHeight * 0.5 - std::trunc(v * r)) * 65536.0);
    // The offset turns with the pattern but is not divided by the zoom, as it is counted in
    // pattern pixels; its fraction is dropped.
    out.wholeOffsetX = TruncInt(t * (c * params.offsetX - s * params.offsetY));
    out.wholeOffsetY = TruncInt(t * (s * params.offsetX + c * params.offsetY));
    // Without a turn, zoom 2 gives a column step of 32768, half a pattern pixel. The fraction
    // below 1 / 65536 is cut off, so long walks drift slightly from the exact line.
    out.stepXx = TruncInt(c * r * 65536.0);
    out.stepXy = TruncInt(s * r * 65536.0);
    out.stepYx = TruncInt((c * r * kCosQuarterTurn - s * r) * 65536.0);
    out.stepYy = TruncInt((c * r + s * r * kCosQuarterTurn) * 65536.0);
    return out;
}

bool IsPatternTooLargeToShiftHue(TSize patternSize, const TTextureParams& params)
{
    // The product is formed in 64 bits, so large sizes cannot wrap around and pass as small.
    return params.hueShift != 0.0 && std::int64_t{patternSize.width} * patternSize.height > kMaxHueCopyPixels;
}

bool MakeHueShiftedPattern(TiledImage32& work, const TiledImage32& pattern, const TTextureParams& params)
{
    // Tested before Resize, so a pattern over the limit leaves work as it was.
    if (std::int64_t{pattern.width} * pattern.height > kMaxHueCopyPixels)
        return false;
    if (!work.Resize(pattern.width, pattern.height))
        return false;
    for (int y = 0; y < pattern.height; ++y)
        for (int x = 0; x < pattern.width; ++x)
            work.SetPixel(x, y, ShiftHue(PatternPixel(pattern, x, y), params.hueShift));
    return true;
}

// False covers both no shift wanted and no copy made, so a caller that must tell them apart has to
// look at hueShift too.
bool PrepareHueShiftedPattern(TiledImage32& work, const TiledImage32& pattern, const TTextureParams& params)
{
    return params.hueShift != 0.0 && MakeHueShiftedPattern(work, pattern, params);
}

void SampleBilinearWrap32(const TiledImage32& pattern, std::int64_t x16, std::int64_t y16, TBpp32* out)
{
    // An empty pattern counts as 1 x 1: Wrap never divides by 0, and PatternPixel then returns the
    // empty pixel.
    const std::int64_t w = std::max(pattern.width, 1);
    const std::int64_t h = std::max(pattern.height, 1);
    const std::int64_t x0 = Wrap(x16 >> 16, w), y0 = Wrap(y16 >> 16, h);
    // The right and lower neighbours wrap by themselves: in a pattern 10 wide, column 9 blends
    // with column 0, which hides the seam.
    const std::int64_t x1 = Wrap((x16 >> 16) + 1, w), y1 = Wrap((y16 >> 16) + 1, h);
    // The upper 8 bits of the fraction choose the weights: position 0x18000 is pixel 1 with
    // fraction 128, about half way.
    const TBilinearWeights wt
        = TBilinearWeights::Of(static_cast<int>((x16 >> 8) & 255), static_cast<int>((y16 >> 8) & 255));
    const TBpp32 c[4] = {PatternPixel(pattern, int(x0), int(y0)), PatternPixel(pattern, int(x1), int(y0)),
                         PatternPixel(pattern, int(x0), int(y1)), PatternPixel(pattern, int(x1), int(y1))};
    const std::uint32_t weights[4] = {static_cast<std::uint32_t>(wt.w00), static_cast<std::uint32_t>(wt.w10),
                                      static_cast<std::uint32_t>(wt.w01), static_cast<std::uint32_t>(wt.w11)};
    std::uint32_t sumA = 0;
    std::uint32_t sum[3] = {0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        // Colours are weighted by alpha so that transparent neighbours add no tint. Opaque red at
        // weight 128 beside transparent pixels gives sumA 32640, hence alpha 128 with red still
        // 255.
        const std::uint32_t a = weights[i] * (c[i] >> 24);
        sumA += a;
        for (int k = 0; k < 3; ++k)
            sum[k] += a * ((c[i] >> (8 * k)) & 255);
    }
    // Without alpha there is no colour to recover, and the division by sumA below would be by
    // zero.
    if (sumA == 0) {
        *out = 0;
        return;
    }
    // Dividing by 255 relies on weights that total 255; a total of 256 would turn opaque pixels
    // into 256 and overflow the byte.
    TBpp32 result = (sumA / 255) << 24;
    for (int k = 0; k < 3; ++k)
        result |= (sum[k] / sumA) << (8 * k);
    *out = result;
}

void SampleBilinearWrap8(const TiledImage8& pattern, std::int64_t x16, std::int64_t y16, TBpp8* out)
{
    const std::int64_t w = std::max(pattern.width, 1);
    const std::int64_t h = std::max(pattern.height, 1);
    const std::int64_t x0 = Wrap(x16 >> 16, w), y0 = Wrap(y16 >> 16, h);
    const std::int64_t x1 = Wrap((x16 >> 16) + 1, w), y1 = Wrap((y16 >> 16) + 1, h);
    const TBilinearWeights wt
        = TBilinearWeights::Of(static_cast<int>((x16 >> 8) & 255), static_cast<int>((y16 >> 8) & 255));
    // Ink has no alpha, so a plain weighted sum is enough; the division drops the fraction.
    const std::uint32_t v = wt.w00 * PatternPixel(pattern, int(x0), int(y0))
        + wt.w10 * PatternPixel(pattern, int(x1), int(y0)) + wt.w01 * PatternPixel(pattern, int(x0), int(y1))
        + wt.w11 * PatternPixel(pattern, int(x1), int(y1));
    *out = static_cast<TBpp8>(v / 255);
}

void FillTexture32(TiledImage32* target32, TiledImage8* target8, TiledImage1* target1, const TRect& area,
                   const TiledImage8* mask, const TiledImage32* pattern, const TTextureParams& params,
                   const TDabDither* dither)
{
    // Fill tests this too, but the hue copy below dereferences the pattern before Fill is reached.
    if (!pattern)
        return;
    // A small pattern is hue-shifted once into a copy; a large one per pixel.
    TiledImage32 shifted;
    // source may point at the local copy, which lives until Fill has returned.
    const TiledImage32* source = pattern;
    bool perPixel = false;
    // Any failure to make the copy, by size or by memory, falls back to shifting while painting,
    // so the fill still goes ahead.
    if (params.hueShift != 0.0) {
        if (MakeHueShiftedPattern(shifted, *pattern, params))
            source = &shifted;
        else
            perPixel = true;
    }
    Fill(target32, target8, target1, area, mask, source, params, dither, RunTile32, perPixel);
}

void FillTexture8(TiledImage32* target32, TiledImage8* target8, TiledImage1* target1, const TRect& area,
                  const TiledImage8* mask, const TiledImage8* pattern, const TTextureParams& params,
                  const TDabDither* dither)
{
    // Ink has no hue, so hueShift is ignored for this pattern type and the next.
    Fill(target32, target8, target1, area, mask, pattern, params, dither, RunTile8, false);
}

void FillTexture1(TiledImage32* target32, TiledImage8* target8, TiledImage1* target1, const TRect& area,
                  const TiledImage8* mask, const TiledImage1* pattern, const TTextureParams& params,
                  const TDabDither* dither)
{
    Fill(target32, target8, target1, area, mask, pattern, params, dither, RunTile1, false);
}

} // namespace vorn
