/*
 * Recolours 32-bit pixels in tiled layers and in plain images. For layers, most calls pack their
 * settings into a small struct, gather the tiles of the filter walk into items and let ParallelFor
 * hand each item to a tile task, which finds the settings, the mask and its pixels through that
 * item. The grey filters and the line extraction walk the tiles serially instead, and plain images
 * go through one simple pixel loop. Both routes share pixel functions such as HsvShift, GreyPixel
 * and ColorBalancePixel. Tasks read settings and context in common but write only to their own
 * tile, so a filter that looks at neighbouring pixels needs a source that does not change
 * meanwhile.
 */
#include "engine/filter/colour_adjust.h"

#include "engine/blend/blend_kernels.h"
#include "engine/blend/colour_models.h"
#include "engine/blend/gradient.h"
#include "engine/image/image32.h"
#include "engine/image/image8.h"
#include "engine/support/parallel.h"
#include "engine/support/pixel_values.h"

#include <cmath>
#include <cstdlib>
#include <vector>

namespace vorn {

namespace {

constexpr int kTilePixels = kTileSize * kTileSize;

inline int Chan(TBpp32 p, int shift)
{
    return static_cast<int>((p >> shift) & 0xff);
}

inline TBpp32 Pack(int a, int r, int g, int b)
{
    return static_cast<TBpp32>(a) << 24 | static_cast<TBpp32>(r) << 16 | static_cast<TBpp32>(g) << 8
        | static_cast<TBpp32>(b);
}

// Weights by m out of 255 and truncates: now 200, old 100 and m 128 give 38300 / 255 = 150. The
// ends are exact, since m 0 returns old and m 255 returns now.
inline int Mix(int now, int old, int m)
{
    return (now * m + old * (255 - m)) / 255;
}

// New colour mixed into the old by coverage m, alpha of the old pixel kept.
inline TBpp32 CoverageMix(TBpp32 old, TBpp32 now, int m)
{
    // Full coverage needs no division, so the new colour bits are taken directly. The alpha bits
    // of now are ignored on both paths, which lets callers pass a colour packed with alpha 0.
    if (m >= 255)
        return (old & 0xff000000u) | (now & 0x00ffffffu);
    return Pack(Chan(old, 24), Mix(Chan(now, 16), Chan(old, 16), m), Mix(Chan(now, 8), Chan(old, 8), m),
                Mix(Chan(now, 0), Chan(old, 0), m));
}

// Converts a factor to fixed point by truncation, so 1.5 at scale 1000 gives 1500. A value outside
// int cannot be converted with a defined result, so it is caught first.
int TruncScaled(double factor, long double scale)
{
    const long double v = static_cast<long double>(factor) * scale;
    // Written as a negated range test so that NaN fails it too. NaN and values too far below zero
    // give 0, values too large give the int maximum.
    if (!(v > -2147483648.0L && v < 2147483648.0L))
        return v > 0 ? 2147483647 : 0;
    return static_cast<int>(v);
}

// --- Parallel frame -------------------------------------------------------------

struct TTileItem {
    // Everything an item points to is borrowed. The tile, the context and the settings have to
    // stay alive until the tasks have run.
    CImage32* tile = nullptr;
    int x = 0;
    int y = 0;
    const TFilterContext* context = nullptr;
    const void* params = nullptr;
};

// Coverage of each pixel of an item's tile through the context's mask.
template <class TPixelFn>
void ForEachCoveredPixel(const TTileItem& item, TPixelFn&& fn)
{
    // fn gets a reference into the tile and a coverage of 1..255, so it can write in place and
    // never has to handle 0.
    TBpp32* px = item.tile->Data();
    const TFilterContext& context = *item.context;
    for (int j = 0; j < kTileSize; ++j)
        for (int i = 0; i < kTileSize; ++i) {
            // The mask is looked up at layer coordinates, so the tile's origin is added to the
            // position inside the tile. No mask means full coverage.
            const int m = context.mask ? MaskValueAt(context, item.x + i, item.y + j) : 255;
            if (m == 0)
                continue;
            fn(px[j * kTileSize + i], m);
        }
}

// Runs task once for each tile of the walk. The settings travel as an untyped pointer, so TParams
// must be the very type that the task casts back to.
template <class TParams>
void RunTileTasks(const TFilterContext& context, TiledImage32& store, const TParams& params, TParallelFunc task)
{
    std::vector<TTileItem> items;
    WalkFilterTiles(context, store, false, [&](const TFilterTile<CImage32>& t, int, int) {
        items.push_back(TTileItem{t.tile, t.x, t.y, &context, &params});
    });
    std::vector<void*> pointers;
    pointers.reserve(items.size());
    // Addresses are taken only after the list is complete, because a growing vector moves its
    // elements and would leave earlier pointers dangling.
    for (TTileItem& item : items)
        pointers.push_back(&item);
    ParallelFor(task, pointers, context.progress);
}

// ParallelFor passes its own parameter object, not the item. Get returns the item pointer and also
// fills three numbers that no task here uses.
const TTileItem& ItemOf(void* param)
{
    int slot = 0;
    int count = 0;
    int serial = 0;
    return *static_cast<const TTileItem*>(static_cast<TParallelFuncParam*>(param)->Get(slot, count, serial));
}

// --- HSV ------------------------------------------------------------------------

struct THsvParams {
    // Hue is in tenths of a degree, and the other two are factors in thousandths. The defaults
    // therefore change nothing.
    int hueTenths = 0;
    int saturation = 1000;
    int value = 1000;
};

THsvParams MakeHsvParams(double hueShift, double saturation, double value)
{
    return THsvParams{TruncScaled(hueShift, 10.0L), TruncScaled(saturation, 1000.0L), TruncScaled(value, 1000.0L)};
}

// Works in integers with hue 0..3599, saturation 0..1000 and value 0..255. The result depends only
// on the pixel and k, which lets AdjustHsvImage32 reuse it for equal pixels.
TBpp32 HsvShift(TBpp32 p, const THsvParams& k)
{
    int h = 0;
    int s = 0;
    int v = 0;
    RgbToHsvInt(p, h, s, v);
    // Hue is circular: any shift wraps into 0..3599 (a single subtraction
    // would leave large or negative shifts outside the sectors).
    h = static_cast<int>((static_cast<long long>(h) + k.hueTenths) % 3600);
    // The remainder keeps the sign of the dividend: hue 100 shifted by -300 gives -200, which
    // wraps to 3400.
    if (h < 0)
        h += 3600;
    // The factors can be as large as an int, so the product is formed in 64 bits before it is
    // divided and clamped.
    const long long ss = static_cast<long long>(k.saturation) * s / 1000;
    const long long vv = static_cast<long long>(k.value) * v / 1000;
    s = static_cast<int>(ss < 0 ? 0 : (ss > 1000 ? 1000 : ss));
    v = static_cast<int>(vv < 0 ? 0 : (vv > 255 ? 255 : vv));
    std::uint8_t bgr[3] = {};
    HsvIntToRgb(h, s, v, bgr);
    // bgr holds blue first, so the indices run backwards to match Pack's red, green, blue order.
    return (p & 0xff000000u) | Pack(0, bgr[2], bgr[1], bgr[0]);
}

void AdjustHsvTileTask(void* param)
{
    const TTileItem& item = ItemOf(param);
    const auto& k = *static_cast<const THsvParams*>(item.params);
    ForEachCoveredPixel(item, [&](TBpp32& p, int m) {
        if ((p >> 24) == 0)
            return;
        p = CoverageMix(p, HsvShift(p, k), m);
    });
}

// --- Hue, saturation and lightness ---------------------------------------------

struct THslParams {
    // HueSaturation32 fills this by position, so the order of hue, lightness and saturation must
    // match its initialiser.
    double hueShift = 0.0;
    double lightness = 1.0;
    double saturation = 1.0;
};

// Brings an angle in degrees into one turn. fmod keeps the sign, so -30 stays -30 and becomes 330
// through the addition.
double WrapHue(double h)
{
    h = std::fmod(h, 360.0);
    return h < 0.0 ? h + 360.0 : h;
}

// Shifts hue and scales saturation in HSL, but applies lightness afterwards to the RGB channels.
// This differs from HslPixel, which scales the HSL lightness itself, so the two give different
// colours for the same settings. f must already be limited to 0..2, or a channel could leave
// 0..255.
TBpp32 HueSaturationPixel(TBpp32 p, const THslParams& k, double f)
{
    double h = 0.0;
    double l = 0.0;
    double s = 0.0;
    RgbToHsl(p, h, l, s);
    h = WrapHue(h + k.hueShift);
    s = k.saturation * s;
    if (s > 1.0)
        s = 1.0;
    if (s < 0.0)
        s = 0.0;
    TBpp32 out = p;
    HslToRgb(h, l, s, out);
    int c[3] = {Chan(out, 16), Chan(out, 8), Chan(out, 0)};
    for (int& v : c) {
        // Up to 1 a channel is scaled towards black, and above 1 it moves towards white by the
        // excess. A channel of 100 becomes 50 at f 0.5, 177 at f 1.5 (100 plus 77.5 truncated) and
        // 255 at f 2.
        if (f <= 1.0)
            v = static_cast<int>(static_cast<long double>(f) * v);
        else
            v = v + static_cast<int>((static_cast<long double>(f) - 1.0L) * (255 - v));
    }
    return (p & 0xff000000u) | Pack(0, c[0], c[1], c[2]);
}

double ClampLightness(double f)
{
    // The negated test sends NaN to 0 along with negative values, so the conversions to int stay
    // in range.
    if (!(f >= 0.0))
        return 0.0;
    return f > 2.0 ? 2.0 : f;
}

void HueSaturationTileTask(void* param)
{
    const TTileItem& item = ItemOf(param);
    const auto& k = *static_cast<const THslParams*>(item.params);
    const double f = ClampLightness(k.lightness);
    ForEachCoveredPixel(item, [&](TBpp32& p, int m) {
        if ((p >> 24) == 0)
            return;
        p = CoverageMix(p, HueSaturationPixel(p, k, f), m);
    });
}

// --- Colour balance -------------------------------------------------------------

void ColorBalanceTileTask(void* param)
{
    const TTileItem& item = ItemOf(param);
    const auto& balance = *static_cast<const TColorBalance*>(item.params);
    ForEachCoveredPixel(item, [&](TBpp32& p, int m) {
        if ((p >> 24) == 0)
            return;
        // ColorBalancePixel gives the colour at full strength, and the blend kernel then applies
        // the coverage.
        BlendNormalKeepAlpha32(p, ColorBalancePixel(p, balance), static_cast<std::uint8_t>(m));
    });
}

// --- Gradient map -----------------------------------------------------------------

void GradientMapTileTask(void* param)
{
    const TTileItem& item = ItemOf(param);
    // Here params is the gradient table itself, not a settings struct, which is why GradientMap32
    // builds its items by hand.
    const TBpp32* table = static_cast<const TBpp32*>(item.params);
    ForEachCoveredPixel(item, [&](TBpp32& p, int m) {
        const int a = Chan(p, 24);
        if (a == 0)
            return;
        // Luminance is spread over the table in strides of 255, so a luminance of 128 reads entry
        // 32640.
        const TBpp32 entry = table[LuminanceOf(p) * 255];
        // The gradient's own opacity multiplies the pixel's: alpha 128 with an entry alpha of 128
        // gives 16384 / 255 = 64.
        const int alpha = a * Chan(entry, 24) / 255;
        TBpp32 now = Pack(alpha, Chan(entry, 16), Chan(entry, 8), Chan(entry, 0));
        if (m < 255)
            now = Pack(alpha, Mix(Chan(now, 16), Chan(p, 16), m), Mix(Chan(now, 8), Chan(p, 8), m),
                       Mix(Chan(now, 0), Chan(p, 0), m));
        p = now;
    });
}

// --- Chromatic aberration ---------------------------------------------------------

struct TAberrationParams {
    // The unchanged picture to read from. It must not be the store being written, because tasks
    // read pixels that belong to other tiles.
    const TiledImage32* source = nullptr;
    int dx = 0;
    int dy = 0;
};

void ChromaticAberrationTileTask(void* param)
{
    const TTileItem& item = ItemOf(param);
    const auto& k = *static_cast<const TAberrationParams*>(item.params);
    const TFilterContext& context = *item.context;
    TBpp32* px = item.tile->Data();
    for (int j = 0; j < kTileSize; ++j)
        for (int i = 0; i < kTileSize; ++i) {
            const int x = item.x + i;
            const int y = item.y + j;
            // Transparency is judged on the source pixel. Where it is transparent, the target
            // pixel stays as it is.
            const TBpp32 c = k.source->GetPixel(x, y);
            if ((c >> 24) == 0)
                continue;
            // Only red and blue are taken from displaced positions. With dx 3, red comes from x +
            // 3 and blue from x - 3, while green and alpha stay with the pixel itself.
            const TBpp32 r = k.source->GetPixel(x + k.dx, y + k.dy);
            const TBpp32 b = k.source->GetPixel(x - k.dx, y + k.dy);
            TBpp32& out = px[j * kTileSize + i];
            if (!context.mask) {
                out = (c & 0xff00ff00u) | (r & 0x00ff0000u) | (b & 0x000000ffu);
                continue;
            }
            const int m = MaskValueAt(context, x, y);
            if (m == 0)
                continue;
            // Coverage mixes against the source colour c, not against what the target holds, so
            // the target's previous content plays no part.
            out = Pack(Chan(c, 24), Mix(Chan(r, 16), Chan(c, 16), m), Chan(c, 8), Mix(Chan(b, 0), Chan(c, 0), m));
        }
}

// --- Channel operation --------------------------------------------------------------

struct TChannelParams {
    // Codes as read by ChannelSource. The defaults give every channel its own value back.
    int source[4] = {0, 1, 2, 3};  // for A, R, G, B
};

// Codes 0..3 pick a channel, 4..7 the inverse of one, 8 and 9 a constant, and 10 and 11 the
// truncated mean of red, green and blue or its inverse. For 10, 20, 31 the last two give 20 and
// 235. Any other code returns own, so the channel stays unchanged.
int ChannelSource(TBpp32 p, int code, int own)
{
    const int a = Chan(p, 24);
    const int r = Chan(p, 16);
    const int g = Chan(p, 8);
    const int b = Chan(p, 0);
    switch (code) {
    case 0: return a;
    case 1: return r;
    case 2: return g;
    case 3: return b;
    case 4: return 255 - a;
    case 5: return 255 - r;
    case 6: return 255 - g;
    case 7: return 255 - b;
    case 8: return 0;
    case 9: return 255;
    case 10: return (r + g + b) / 3;
    case 11: return 255 - (r + g + b) / 3;
    default: return own;
    }
}

// Unlike the other tile tasks, this one applies no coverage and does not skip transparent pixels.
// Alpha is just another target here, so a pixel with alpha 0 can become visible.
void ChannelOperationTileTask(void* param)
{
    const TTileItem& item = ItemOf(param);
    const auto& k = *static_cast<const TChannelParams*>(item.params);
    TBpp32* px = item.tile->Data();
    for (int n = 0; n < kTilePixels; ++n) {
        // All four channels are computed from this copy, so codes that exchange channels work: 0,
        // 3, 2, 1 swaps red and blue without one overwriting the other.
        const TBpp32 p = px[n];
        px[n] = Pack(ChannelSource(p, k.source[0], Chan(p, 24)), ChannelSource(p, k.source[1], Chan(p, 16)),
                     ChannelSource(p, k.source[2], Chan(p, 8)), ChannelSource(p, k.source[3], Chan(p, 0)));
    }
}

// --- Grey (serial frame) ----------------------------------------------------------

template <class TGrey>
void GreyPixel(TBpp32& p, int m, TGrey&& grey)
{
    // Transparent pixels keep their hidden colour bits, and zero coverage leaves the pixel alone.
    if ((p >> 24) == 0 || m == 0)
        return;
    const int g = grey(p);
    p = CoverageMix(p, Pack(0, g, g, g), m);
}

// Walks the tiles on the calling thread and reports progress itself. The mask is handled in three
// ways, from cheapest to most general, and each way gives GreyPixel the coverage of the same layer
// pixel.
template <class TGrey>
void GreyStore(const TFilterContext& context, TiledImage32& store, TGrey&& grey)
{
    WalkFilterTiles(context, store, false, [&](const TFilterTile<CImage32>& t, int visited, int total) {
        ReportTileWalkProgress(context, visited, total);
        TBpp32* px = t.tile->Data();
        if (!context.mask) {
            for (int n = 0; n < kTilePixels; ++n)
                GreyPixel(px[n], 255, grey);
            return;
        }
        // Without an offset, a layer tile and the mask tile of the same column and row cover the
        // same pixels, so both can be read with one index.
        if (!context.HasMaskOffset()) {
            // A tile beyond the mask's grid counts as unselected. This has to be checked before
            // the tile and its fill are looked up by these indices.
            if (!context.mask->IsInGrid(t.column, t.row))
                return;
            const CImage8* maskTile = context.mask->FindTile(t.column, t.row);
            if (!maskTile) {
                const int m = context.mask->TileFill(t.column, t.row);
                // An absent mask tile has one coverage throughout. If that is 0, the loop ends
                // before its first pixel.
                for (int n = 0; m != 0 && n < kTilePixels; ++n)
                    GreyPixel(px[n], m, grey);
                return;
            }
            const std::uint8_t* mp = maskTile->Data();
            for (int n = 0; n < kTilePixels; ++n)
                GreyPixel(px[n], mp[n], grey);
            return;
        }
        // With an offset, one layer tile can straddle several mask tiles, so every pixel is looked
        // up by its layer position.
        for (int j = 0; j < kTileSize; ++j)
            for (int i = 0; i < kTileSize; ++i)
                GreyPixel(px[j * kTileSize + i], MaskValueAt(context, t.x + i, t.y + j), grey);
    });
}

int AverageOf(TBpp32 p)
{
    return (Chan(p, 16) + Chan(p, 8) + Chan(p, 0)) / 3;
}

// Plain-image loops: every pixel, or those with coverage, through fn.
template <class TFn>
void ForEachImagePixel(CImage32& image, const CImage8* coverage, TFn&& fn)
{
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const int m = coverage ? coverage->GetPixel(x, y) : 255;
            if (m == 0)
                continue;
            fn(*image.PixelPtr(x, y), m);
        }
}

} // namespace

void GrayscaleY32(const TFilterContext& context, TiledImage32& store)
{
    GreyStore(context, store, LuminanceOf);
}

void GrayscaleAverage32(const TFilterContext& context, TiledImage32& store)
{
    GreyStore(context, store, AverageOf);
}

// Turns opaque pixels into black whose alpha is their darkness after the level table has been
// applied to each channel. Light paper becomes transparent and dark lines remain.
void ExtractLine32(const TFilterContext& context, const TLevel& level, TiledImage32& store)
{
    TToneTable table;
    BuildLevelTable(table, level);
    WalkFilterTiles(context, store, false, [&](const TFilterTile<CImage32>& t, int, int) {
        TBpp32* px = t.tile->Data();
        for (int j = 0; j < kTileSize; ++j)
            for (int i = 0; i < kTileSize; ++i) {
                TBpp32& p = px[j * kTileSize + i];
                // Only fully opaque pixels are converted, so partly transparent ones, including
                // those an earlier run produced, are left alone.
                if ((p >> 24) != 255)
                    continue;
                // The new alpha replaces the pixel outright and is not mixed, so the mask acts as
                // a yes or no at half coverage.
                if (context.mask && MaskValueAt(context, t.x + i, t.y + j) < 128)
                    continue;
                const TBpp32 mapped = Pack(0, table[Chan(p, 16)], table[Chan(p, 8)], table[Chan(p, 0)]);
                // Only the alpha byte is set, which leaves the colour black. A mapped luminance of
                // 55 gives alpha 200, and 255 gives a wholly empty pixel.
                p = static_cast<TBpp32>(255 - LuminanceOf(mapped)) << 24;
            }
    });
}

void AdjustHsv32(const TFilterContext& context, TiledImage32& store, double hueShift, double saturation,
                 double value)
{
    const THsvParams k = MakeHsvParams(hueShift, saturation, value);
    RunTileTasks(context, store, k, AdjustHsvTileTask);
}

void HueSaturation32(const TFilterContext& context, TiledImage32& store, double hueShift, double lightness,
                     double saturation)
{
    const THslParams k{hueShift, lightness, saturation};
    RunTileTasks(context, store, k, HueSaturationTileTask);
}

void ColorBalance32(const TFilterContext& context, TiledImage32& store, TColorBalance balance)
{
    RunTileTasks(context, store, balance, ColorBalanceTileTask);
}

// Gives false, with the store untouched, when the gradient cannot produce its table. The table is
// local, so it must outlive the ParallelFor call that reads its entries.
bool GradientMap32(const TFilterContext& context, TiledImage32& store, const TGradient& gradient, TBpp32 fore,
                   TBpp32 back)
{
    TGradientTable table;
    if (!gradient.BuildTable(table, fore, back) || !table.entries)
        return false;
    std::vector<TTileItem> items;
    WalkFilterTiles(context, store, false, [&](const TFilterTile<CImage32>& t, int, int) {
        items.push_back(TTileItem{t.tile, t.x, t.y, &context, table.entries});
    });
    std::vector<void*> pointers;
    for (TTileItem& item : items)
        pointers.push_back(&item);
    ParallelFor(GradientMapTileTask, pointers, context.progress);
    return true;
}

void ChromaticAberration32(const TFilterContext& context, TiledImage32& store, const TiledImage32& source, int dx,
                           int dy)
{
    TiledImage32 copy;
    const TiledImage32* from = &source;
    // When a layer is its own source, tasks would read pixels that others have already shifted, so
    // a copy is read instead. If the copy fails, the filter returns without changing the layer.
    if (&source == &store) {
        if (!copy.Assign(store))
            return;
        from = &copy;
    }
    const TAberrationParams k{from, dx, dy};
    RunTileTasks(context, store, k, ChromaticAberrationTileTask);
}

void ChannelOperation32(const TFilterContext& context, TiledImage32& store, int sourceA, int sourceR, int sourceG,
                        int sourceB)
{
    // The order A, R, G, B is the order in which the task indexes the codes.
    const TChannelParams k{{sourceA, sourceR, sourceG, sourceB}};
    RunTileTasks(context, store, k, ChannelOperationTileTask);
}

// Only positive amounts tint. Zero and negative ones are ignored here just as in the loop of
// ColorBalancePixel.
bool BalanceTints(const TColorBalance& balance)
{
    return balance.red > 0 || balance.yellow > 0 || balance.green > 0 || balance.cyan > 0 || balance.blue > 0
        || balance.magenta > 0;
}

// Lays the tints over the pixel, then keeps only the hue and chroma of the result and rebuilds the
// colour with the original luma. The balance therefore shifts colour without being meant to change
// brightness.
TBpp32 ColorBalancePixel(TBpp32 pixel, const TColorBalance& balance)
{
    const int l = Lightness(reinterpret_cast<const std::uint8_t*>(&pixel));
    // Nearly black and nearly white pixels are returned as they are, as is any pixel when no
    // amount is positive.
    if (l < 2 || l > 253 || !BalanceTints(balance))
        return pixel;
    // The strength is greatest for mid-tones and falls off evenly to both sides: lightness 128
    // gives 128, and both 64 and 192 give 64.
    const int w = 128 - std::abs(l - 128);
    double hue = 0.0;
    double chroma = 0.0;
    double luma = 0.0;
    RgbToHueChromaLuma(pixel, hue, chroma, luma);
    const int amounts[6] = {balance.red, balance.yellow, balance.green, balance.cyan, balance.blue, balance.magenta};
    // The tints must stand in the same order as amounts, because one index reads both.
    static constexpr TBpp32 kTints[6] = {0xffff0000u, 0xffffff00u, 0xff00ff00u,
                                         0xff00ffffu, 0xff0000ffu, 0xffff00ffu};
    TBpp32 tinted = pixel;
    // The shift by 9 makes the opacity a quarter of the amount at mid-tone: 100 x 128 >> 9 = 25.
    // The tints are laid on one after another, so a later one partly covers those before it and
    // their order affects the result.
    for (int i = 0; i < 6; ++i)
        if (amounts[i] > 0)
            BlendNormalKeepAlpha32(tinted, kTints[i], static_cast<std::uint8_t>((amounts[i] * w) >> 9));
    double tintHue = 0.0;
    double tintChroma = 0.0;
    double tintLuma = 0.0;
    RgbToHueChromaLuma(tinted, tintHue, tintChroma, tintLuma);
    int r = 0;
    int g = 0;
    int b = 0;
    // Luma comes from the untinted pixel while hue and chroma come from the tinted one.
    HueChromaLumaToRgb(tintHue, tintChroma, luma, r, g, b);
    return (pixel & 0xff000000u) | Pack(0, r, g, b);
}

void GrayscaleYImage32(CImage32& image)
{
    ForEachImagePixel(image, nullptr, [](TBpp32& p, int m) { GreyPixel(p, m, LuminanceOf); });
}

void GrayscaleYImageMasked32(CImage32& image, const CImage8& coverage)
{
    ForEachImagePixel(image, &coverage, [](TBpp32& p, int m) { GreyPixel(p, m, LuminanceOf); });
}

void GrayscaleAverageImage32(CImage32& image)
{
    ForEachImagePixel(image, nullptr, [](TBpp32& p, int m) { GreyPixel(p, m, AverageOf); });
}

void GrayscaleAverageImageMasked32(CImage32& image, const CImage8& coverage)
{
    ForEachImagePixel(image, &coverage, [](TBpp32& p, int m) { GreyPixel(p, m, AverageOf); });
}

void AdjustHsvImage32(CImage32& image, double hueShift, double saturation, double value)
{
    const THsvParams k = MakeHsvParams(hueShift, saturation, value);
    // A run of equal pixels is converted once. The flag is needed because 0 is a valid pixel and
    // could not mark an empty cache. last holds the value before conversion, as p is overwritten
    // afterwards.
    bool cached = false;
    TBpp32 last = 0;
    TBpp32 lastResult = 0;
    ForEachImagePixel(image, nullptr, [&](TBpp32& p, int) {
        if (!cached || p != last) {
            last = p;
            lastResult = HsvShift(p, k);
            cached = true;
        }
        p = lastResult;
    });
}

// Each pixel is converted at full strength and then blended by its coverage. Pixels with coverage
// 0 are never reached.
void AdjustHsvImageMasked32(CImage32& image, const CImage8& coverage, double hueShift, double saturation,
                            double value)
{
    const THsvParams k = MakeHsvParams(hueShift, saturation, value);
    ForEachImagePixel(image, &coverage, [&](TBpp32& p, int m) {
        BlendNormalKeepAlpha32(p, HsvShift(p, k), static_cast<std::uint8_t>(m));
    });
}

namespace {

TBpp32 HslPixel(TBpp32 p, double hueShift, double lightness, double saturation)
{
    double h = 0.0;
    double l = 0.0;
    double s = 0.0;
    RgbToHsl(p, h, l, s);
    h = WrapHue(h + hueShift);
    l = l * lightness > 1.0 ? 1.0 : (l * lightness < 0.0 ? 0.0 : l * lightness);
    s = s * saturation > 1.0 ? 1.0 : (s * saturation < 0.0 ? 0.0 : s * saturation);
    // out starts as the input pixel, so whatever HslToRgb does not write keeps its old value.
    // Alpha is not put back separately here.
    TBpp32 out = p;
    HslToRgb(h, l, s, out);
    return out;
}

} // namespace

void AdjustHslImage32(CImage32& image, double hueShift, double lightness, double saturation)
{
    ForEachImagePixel(image, nullptr, [&](TBpp32& p, int) { p = HslPixel(p, hueShift, lightness, saturation); });
}

void AdjustHslImageMasked32(CImage32& image, const CImage8& coverage, double hueShift, double lightness,
                            double saturation)
{
    ForEachImagePixel(image, &coverage, [&](TBpp32& p, int m) {
        BlendNormalKeepAlpha32(p, HslPixel(p, hueShift, lightness, saturation), static_cast<std::uint8_t>(m));
    });
}

void ColorBalanceImage32(CImage32& image, const TColorBalance& balance)
{
    bool cached = false;
    TBpp32 last = 0;
    TBpp32 lastResult = 0;
    ForEachImagePixel(image, nullptr, [&](TBpp32& p, int) {
        // Transparent pixels return before the cache is consulted, so they neither change nor
        // displace the remembered colour of a run.
        if ((p >> 24) == 0)
            return;
        if (!cached || p != last) {
            last = p;
            lastResult = ColorBalancePixel(p, balance);
            cached = true;
        }
        p = lastResult;
    });
}

// The balance is computed afresh for each covered pixel, with no cache as in the unmasked version,
// and the coverage decides how much of it is blended in.
void ColorBalanceImageMasked32(CImage32& image, const CImage8& coverage, const TColorBalance& balance)
{
    ForEachImagePixel(image, &coverage, [&](TBpp32& p, int m) {
        if ((p >> 24) == 0)
            return;
        BlendNormalKeepAlpha32(p, ColorBalancePixel(p, balance), static_cast<std::uint8_t>(m));
    });
}

} // namespace vorn
