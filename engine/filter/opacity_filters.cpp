/*
 * Applies small per-pixel opacity rules to a tiled image through the shared pixel walk. TAlpha32
 * and TAlpha8 hide the pixel format, so posterize, uniform, low cut and mask are written once for
 * both depths, while the opaque and transparent rules need colour and exist for 32-bit alone.
 * RunSwitch passes on rules that see just the pixel; RunMask passes on the one that also takes the
 * mask value, then compacts the target.
 */
#include "engine/filter/opacity_filters.h"

#include "engine/blend/blend_math.h"
#include "engine/filter/pixel_walk_kernels.h"
#include "engine/filter/tone_tables.h"

#include <algorithm>
#include <cmath>

namespace vorn {

namespace {

constexpr TBpp32 kAlphaMask = 0xff000000u;

// The rules read and write the opacity byte through one accessor per depth.
struct TAlpha32 {
    static int Get(TBpp32 p) { return static_cast<int>(p >> 24); }
    static TBpp32 Set(TBpp32 p, int a) { return WithAlpha(p, static_cast<std::uint32_t>(a)); }
    // Erasing clears the colour along with the alpha, so no hidden colour stays in the pixel.
    static TBpp32 Erased(TBpp32) { return 0; }
};

struct TAlpha8 {
    static int Get(TBpp8 v) { return v; }
    // An 8-bit pixel is its opacity, so the old value has nothing to keep and is ignored.
    static TBpp8 Set(TBpp8, int a) { return static_cast<TBpp8>(a); }
    static TBpp8 Erased(TBpp8) { return 0; }
};

template <class TAcc>
struct TPosterizeOp {
    // Borrowed from the caller's local table, which must outlive the walk. It is indexed by the
    // opacity byte, so it needs 256 entries.
    const std::uint8_t* table = nullptr;
    template <class P>
    P operator()(P p) const
    {
        return TAcc::Set(p, table[TAcc::Get(p)]);
    }
};

template <class TAcc>
struct TUniformOp {
    int opacity = 0;
    template <class P>
    P operator()(P p) const
    {
        // Opacity 0 is tested first: otherwise empty pixels would turn visible with whatever
        // colour they hold.
        return TAcc::Get(p) ? TAcc::Set(p, opacity) : p;
    }
};

template <class TAcc>
struct TLowCutOp {
    int threshold = 0;
    template <class P>
    P operator()(P p) const
    {
        // The comparison is strict: a pixel at the threshold stays, and threshold 0 erases
        // nothing.
        return TAcc::Get(p) < threshold ? TAcc::Erased(p) : p;
    }
};

template <class TAcc>
struct TMaskOp {
    template <class P>
    P operator()(P p, std::uint8_t m) const
    {
        const int a = TAcc::Get(p);
        if (a == 0 || m == 255)
            return p;
        if (m == 0)
            return TAcc::Erased(p);
        // Mask 128 on opacity 200 gives 25600 / 255, floored to 100.
        return TAcc::Set(p, MulByte(m, a));
    }
};

struct TOpaqueOp {
    TBpp32 operator()(TBpp32 p) const { return OpaquePixel32(p); }
};

struct TTransparentOp {
    TBpp32 operator()(TBpp32 p) const { return TransparentPixel32(p); }
};

// The colour laid over white by its alpha; alpha is left for the caller.
TBpp32 OverWhite(TBpp32 p, int a)
{
    TBpp32 out = 0;
    for (int shift : {16, 8, 0}) {
        const int c = static_cast<int>((p >> shift) & 0xffu);
        // Colour 100 at alpha 128 gives 50 + 127 = 177.
        out |= static_cast<TBpp32>(std::min(255, MulByte(c, a) + 255 - a)) << shift;
    }
    return out;
}

template <class T, class TOp>
void RunSwitch(const TFilterContext& context, TiledImage<T>& target, const TOp& op, TWalkOptions options = {})
{
    ApplyPixelOperation(context, target, op, options);
}

template <class T, class TAcc>
void RunMask(const TFilterContext& context, TiledImage<T>& target)
{
    // Returning here also skips the compaction, so without a mask even the tile storage stays as
    // it was.
    if (!context.mask)
        return;
    ApplyMaskedOperation(context, target, TMaskOp<TAcc>{}, TWalkOptions{true, true});
    target.CompactAll();
}

} // namespace

TBpp32 OpaquePixel32(TBpp32 p)
{
    const int a = static_cast<int>(p >> 24);
    if (a == 255)
        return p;
    if (a == 0)
        return 0xffffffffu;
    return kAlphaMask | OverWhite(p, a);
}

// Finds the most transparent pixel that looks the same over white. The smallest channel m is the
// share of white, alpha becomes 255 - m, and the colours are stretched to make up for it. Over
// white, 0x80ff0000 is (255, 127, 127); m = 127 gives alpha 128 and red 255 again.
TBpp32 TransparentPixel32(TBpp32 p)
{
    const int a = static_cast<int>(p >> 24);
    if (a == 0)
        return p;
    const TBpp32 colour = a < 255 ? OverWhite(p, a) : (p & 0x00ffffffu);
    const int r = static_cast<int>((colour >> 16) & 0xffu);
    const int g = static_cast<int>((colour >> 8) & 0xffu);
    const int b = static_cast<int>(colour & 0xffu);
    const int m = std::min({r, g, b});
    if (m == 0)
        return kAlphaMask | colour;
    // Pure white vanishes entirely; the return also keeps scale from being 0 in the division
    // below.
    if (m == 255)
        return 0;
    const double scale = (255 - m) / 255.0;
    TBpp32 out = static_cast<TBpp32>(255 - m) << 24;
    for (int shift : {16, 8, 0}) {
        const int c = static_cast<int>((colour >> shift) & 0xffu);
        // Rounding halves away from zero; the quotient is never negative.
        const double v = std::floor((c - m) / scale + 0.5);
        out |= static_cast<TBpp32>(std::clamp(static_cast<int>(v), 0, 255)) << shift;
    }
    return out;
}

void OpacityPosterize32(const TFilterContext& context, TiledImage32& target, double level)
{
    TToneTable table;
    BuildOpacityPosterizeTable(table, level);
    RunSwitch(context, target, TPosterizeOp<TAlpha32>{table});
}

void OpacityPosterize8(const TFilterContext& context, TiledImage8& target, double level)
{
    TToneTable table;
    BuildOpacityPosterizeTable(table, level);
    RunSwitch(context, target, TPosterizeOp<TAlpha8>{table});
}

void OpacityUniform32(const TFilterContext& context, TiledImage32& target, int opacity)
{
    // The mask wraps instead of clamping: 256 becomes 0 and 300 becomes 44.
    RunSwitch(context, target, TUniformOp<TAlpha32>{opacity & 0xff});
}

void OpacityUniform8(const TFilterContext& context, TiledImage8& target, int opacity)
{
    RunSwitch(context, target, TUniformOp<TAlpha8>{opacity & 0xff});
}

void OpacityLowCut32(const TFilterContext& context, TiledImage32& target, int threshold)
{
    RunSwitch(context, target, TLowCutOp<TAlpha32>{threshold & 0xff});
}

void OpacityLowCut8(const TFilterContext& context, TiledImage8& target, int threshold)
{
    RunSwitch(context, target, TLowCutOp<TAlpha8>{threshold & 0xff});
}

void MaskOpacity32(const TFilterContext& context, TiledImage32& target)
{
    RunMask<CImage32, TAlpha32>(context, target);
}

void MaskOpacity8(const TFilterContext& context, TiledImage8& target)
{
    RunMask<CImage8, TAlpha8>(context, target);
}

void MakeOpaque32(const TFilterContext& context, TiledImage32& target)
{
    // This rule changes empty pixels as well: 0 becomes 0xffffffff.
    RunSwitch(context, target, TOpaqueOp{}, TWalkOptions{true, true});
}

void MakeTransparent32(const TFilterContext& context, TiledImage32& target)
{
    RunSwitch(context, target, TTransparentOp{});
}

} // namespace vorn
