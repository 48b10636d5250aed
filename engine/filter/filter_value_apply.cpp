/*
 * Takes a filter value apart with std::visit and lets overload resolution pick the rule or kernel
 * call for the filter it holds. Each question (8-bit support, need of a source copy, write area,
 * runs that change nothing) has a general template with the usual answer and overloads for the
 * exceptions. ApplyFilterValue wraps the image in a TFilterValueStore and passes it to RunOnStore,
 * which checks the store kind, fills the source copy if the filter needs one, and only then calls
 * the matching RunFilterValue. That order matters, as the kernels that read source32 or source8
 * rely on the copy being there.
 */
#include "engine/filter/filter_value_apply.h"

#include "engine/filter/bilateral_filter.h"
#include "engine/filter/gaussian_blur.h"
#include "engine/filter/lens_blur.h"
#include "engine/filter/mosaic.h"
#include "engine/filter/motion_blur.h"
#include "engine/filter/opacity_filters.h"
#include "engine/filter/perlin_filter.h"
#include "engine/filter/through_mask.h"
#include "engine/filter/unsharp_mask.h"
#include "engine/image/tiled_every_pixel.h"
#include "engine/support/parallel.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace vorn {
namespace {

// The store a filter value runs on (exactly one of the two), with the copy
// of it that the filters reading their own input take first.
struct TFilterValueStore {
    // Held by reference, so the caller's context has to outlive this object; ApplyFilterValue
    // keeps it within one call.
    const TFilterContext& context;
    // Neither pointer owns its image. ApplyFilterValue sets one and leaves the other null, and
    // that choice is what Grey reads.
    TiledImage32* image32 = nullptr;
    TiledImage8* image8 = nullptr;
    // Stays empty unless RunOnStore calls CopySource; a RunFilterValue that reads it needs a
    // matching ReadsSourceCopy overload.
    TiledImage32 source32;
    TiledImage8 source8;

    bool Grey() const { return image8 != nullptr; }
    // Dereferenced without a test: call this only when Grey is false, and Store8 only when it is
    // true.
    TiledImage32& Store32() { return *image32; }
    TiledImage8& Store8() { return *image8; }
    // Fills only the copy of the store's own depth and returns false when that assignment fails,
    // which ends the run before any kernel writes.
    [[nodiscard]] bool CopySource() { return Grey() ? source8.Assign(*image8) : source32.Assign(*image32); }
};

// --- Which stores each filter takes (all take 32-bit stores) -----------------

template <class Filter>
bool TakesGreyStores(const Filter&)
{
    // A new filter without an overload below is refused on 8-bit stores, so its RunFilterValue may
    // use Store32 without asking Grey.
    return false;
}
bool TakesGreyStores(const TGaussianBlurFilter&) { return true; }
bool TakesGreyStores(const TUnsharpMaskFilter&) { return true; }
bool TakesGreyStores(const TLevelsFilter&) { return true; }
// The one answer here that hangs on a parameter, which is why the question is put to a value and
// not to its type.
bool TakesGreyStores(const TExtractLineFilter& f) { return f.greyTakesLevels; }
bool TakesGreyStores(const TToneCurveFilter&) { return true; }
bool TakesGreyStores(const TMosaicFilter&) { return true; }
bool TakesGreyStores(const TMotionBlurFilter&) { return true; }
bool TakesGreyStores(const TNoiseFilter&) { return true; }
bool TakesGreyStores(const TOpacityUniformFilter&) { return true; }
bool TakesGreyStores(const TOpacityGradingFilter&) { return true; }
bool TakesGreyStores(const TOpacityLowCutFilter&) { return true; }
bool TakesGreyStores(const TBilateralFilter&) { return true; }
bool TakesGreyStores(const TPerlinNoiseFilter&) { return true; }

// --- Which filters read a copy of their input --------------------------------

template <class Filter>
bool ReadsSourceCopy(const Filter&)
{
    // A kernel called with source8 or source32 needs an overload below; with this answer it would
    // be handed an empty image.
    return false;
}
bool ReadsSourceCopy(const TMosaicFilter&) { return true; }
bool ReadsSourceCopy(const TMotionBlurFilter&) { return true; }
bool ReadsSourceCopy(const TChromaticAberrationFilter&) { return true; }

// --- Every pixel each filter may write ---------------------------------------

template <class Filter>
TRect WriteAreaOf(const Filter&, const TRect& work, int, int)
{
    return work;
}
TRect WriteAreaOf(const TMosaicFilter& f, const TRect& work, int width, int height)
{
    // A cell is written as a whole, so the area grows from work to the cells it touches; width and
    // height are passed along for the bounds of the store.
    return MosaicArea(work, f.cellWidth, f.cellHeight, width, height);
}

// --- Runs that leave every pixel as it was -----------------------------------

bool MapsEachValueToItself(const TToneTable& table)
{
    // Stops at the first entry that differs, so one changed value out of 256 is enough to count
    // the run as a real one.
    for (int i = 0; i < 256; ++i)
        if (table[i] != i)
            return false;
    return true;
}

bool LevelKeeps(const TLevel& level)
{
    // Asks the table itself rather than comparing parameters, so any rounding in BuildLevelTable
    // counts as a change.
    TToneTable table;
    BuildLevelTable(table, level);
    return MapsEachValueToItself(table);
}

bool CurveKeeps(const TToneCurveFilter::Curve& curve)
{
    TToneTable table;
    BuildCurveTable(table, curve.data());
    return MapsEachValueToItself(table);
}

// The flag tells whether the store is 8-bit, since some filters use other parameters there. False
// is the cautious answer: the run is then treated as one that may change pixels.
template <class Filter>
bool KeepsPixels(const Filter&, bool)
{
    return false;
}
bool KeepsPixels(const TUnsharpMaskFilter& f, bool) { return f.amount == 0; }
bool KeepsPixels(const TColorBalanceFilter& f, bool) { return !BalanceTints(f.balance); }
bool KeepsPixels(const TLevelsFilter& f, bool) { return LevelKeeps(f.level); }
// Only the 8-bit case is a plain level table. On a 32-bit store the filter turns pixels
// transparent, so no level makes it neutral.
bool KeepsPixels(const TExtractLineFilter& f, bool grey) { return grey && f.greyTakesLevels && LevelKeeps(f.level); }
bool KeepsPixels(const TToneCurveFilter& f, bool grey)
{
    // The conditional binds more loosely than the conjunctions: a grey store looks at one curve, a
    // colour store needs all three to be neutral.
    return grey ? CurveKeeps(f.grey) : CurveKeeps(f.red) && CurveKeeps(f.green) && CurveKeeps(f.blue);
}
// The blur takes trunc(2 x distance) half-pixel steps each way, none below
// half a pixel (or for a distance that is not a number).
bool KeepsPixels(const TMotionBlurFilter& f, bool) { return !(std::isfinite(f.distance) && f.distance * 2.0 >= 1.0); }
// Codes outside 0..11 keep their channel too.
bool KeepsPixels(const TChannelOperationFilter& f, bool)
{
    // With sources 0, 1, 2, 12 the run keeps everything, as 12 is out of range; with 0, 1, 1, 3
    // the third entry takes another channel and the answer is false.
    for (int i = 0; i < 4; ++i) {
        const int source = f.sources[static_cast<std::size_t>(i)];
        if (source != i && source >= 0 && source <= 11)
            return false;
    }
    return true;
}
bool KeepsPixels(const TChromaticAberrationFilter& f, bool) { return f.dx == 0 && f.dy == 0; }
bool KeepsPixels(const TPosterizeFilter& f, bool)
{
    TToneTable table;
    BuildPosterizeTable(table, f.levels);
    return MapsEachValueToItself(table);
}

// The opacity filters, from the pixels they would meet.
int OpacityOf(TBpp32 p) { return static_cast<int>(p >> 24); }
// An 8-bit pixel has no separate alpha; its value is its opacity. The pair of overloads lets the
// templates below serve both depths.
int OpacityOf(TBpp8 v) { return v; }

template <class T>
bool KeepsPixelsIn(const TOpacityUniformFilter& f, const TiledImage<T>& store, const TRect& area)
{
    // Only the low byte counts. For 100, pixels of opacity 0 or 100 pass and one of 255 ends the
    // walk with false.
    const int opacity = f.opacity & 0xff;
    return EveryTiledPixel(store, area, [opacity](auto p) {
        const int a = OpacityOf(p);
        return a == 0 || a == opacity;
    });
}

// Erasing clears the whole pixel, which an empty pixel already is.
template <class T>
bool KeepsPixelsIn(const TOpacityLowCutFilter& f, const TiledImage<T>& store, const TRect& area)
{
    // For a threshold of 128, opacity 128 passes and 127 does not. A 32-bit pixel of opacity 0
    // that still holds colour fails too, because erasing it would change its bits.
    const int threshold = f.threshold & 0xff;
    using Pixel = typename TiledImage<T>::Pixel;
    return EveryTiledPixel(store, area, [threshold](Pixel p) { return OpacityOf(p) >= threshold || p == Pixel{}; });
}

template <class T>
bool KeepsPixelsIn(const TOpacityGradingFilter& f, const TiledImage<T>& store, const TRect& area)
{
    // The table is built once and indexed by opacity, so a pixel passes when its own opacity is
    // one of the steps the table maps to themselves.
    TToneTable table;
    BuildOpacityPosterizeTable(table, f.fraction);
    return EveryTiledPixel(store, area, [&table](auto p) { return table[OpacityOf(p)] == OpacityOf(p); });
}

// Catches the filters whose answer needs no pixels. The three templates above are more specialized
// and win for the opacity filters. KeepsPixels overloads have to be declared above this point:
// argument-dependent lookup does not reach into the unnamed namespace, so a later one would
// silently lose to the general template.
template <class Filter, class T>
bool KeepsPixelsIn(const Filter& f, const TiledImage<T>&, const TRect&)
{
    return KeepsPixels(f, std::is_same_v<T, CImage8>);
}

// --- The pixel step of each filter; false when it wrote nothing --------------

bool RunFilterValue(const TGaussianBlurFilter& f, TFilterValueStore& t)
{
    if (t.Grey())
        return GaussianBlur8(t.context, t.Store8(), f.radius);
    return GaussianBlur32(t.context, t.Store32(), f.radius);
}

bool RunFilterValue(const TUnsharpMaskFilter& f, TFilterValueStore& t)
{
    if (t.Grey())
        return UnsharpMask8(t.context, t.Store8(), f.radius, f.amount);
    return UnsharpMask32(t.context, t.Store32(), f.radius, f.amount);
}

bool RunFilterValue(const THueSaturationFilter& f, TFilterValueStore& t)
{
    // This kernel call reports no result, so the step counts as written; the same holds for the
    // other steps that end in a plain return true.
    HueSaturation32(t.context, t.Store32(), f.hueShift, f.lightness, f.saturation);
    return true;
}

bool RunFilterValue(const THsvFilter& f, TFilterValueStore& t)
{
    AdjustHsv32(t.context, t.Store32(), f.hueShift, f.saturation, f.value);
    return true;
}

bool RunFilterValue(const TGrayscaleFilter&, TFilterValueStore& t)
{
    GrayscaleY32(t.context, t.Store32());
    return true;
}

bool RunFilterValue(const TColorBalanceFilter& f, TFilterValueStore& t)
{
    ColorBalance32(t.context, t.Store32(), f.balance);
    return true;
}

bool RunFilterValue(const TLevelsFilter& f, TFilterValueStore& t)
{
    // One level serves all channels: the colour kernel takes three, and the same one is passed for
    // each.
    if (t.Grey())
        ApplyLevels8(t.context, t.Store8(), f.level);
    else
        ApplyLevels32(t.context, t.Store32(), f.level, f.level, f.level);
    return true;
}

bool RunFilterValue(const TExtractLineFilter& f, TFilterValueStore& t)
{
    if (t.Grey())
        ApplyLevels8(t.context, t.Store8(), f.level);
    else
        ExtractLine32(t.context, f.level, t.Store32());
    return true;
}

bool RunFilterValue(const TToneCurveFilter& f, TFilterValueStore& t)
{
    if (t.Grey())
        ToneCurve8(t.context, t.Store8(), f.grey.data());
    else
        ToneCurve32(t.context, t.Store32(), f.red.data(), f.green.data(), f.blue.data());
    return true;
}

bool RunFilterValue(const TMosaicFilter& f, TFilterValueStore& t)
{
    // Reads from the untouched copy while writing the store, so cells already written cannot feed
    // later ones. RunOnStore has filled the copy by now.
    if (t.Grey())
        return Mosaic8(t.context, t.source8, t.Store8(), f.cellWidth, f.cellHeight, f.perCell);
    return Mosaic32(t.context, t.source32, t.Store32(), f.cellWidth, f.cellHeight, f.perCell);
}

bool RunFilterValue(const TMotionBlurFilter& f, TFilterValueStore& t)
{
    // The pass answers with a number; zero is turned into false, the sign that nothing was
    // written.
    if (t.Grey())
        return MotionBlurPass8(t.context, t.source8, t.Store8(), f.distance, f.angle) != 0;
    return MotionBlurPass32(t.context, t.source32, t.Store32(), f.distance, f.angle) != 0;
}

bool RunFilterValue(const TChannelOperationFilter& f, TFilterValueStore& t)
{
    // The channel kernel ignores the selection; the pass through the mask
    // keeps it.
    const std::array<int, 4> s = f.sources;
    return RunThroughMask<CImage32>(t.context, t.Store32(), [&s](const TFilterContext& c, TiledImage32& image) {
        ChannelOperation32(c, image, s[0], s[1], s[2], s[3]);
    });
}

bool RunFilterValue(const TChromaticAberrationFilter& f, TFilterValueStore& t)
{
    // The store to write comes before the source here, the reverse of the mosaic and motion blur
    // calls.
    ChromaticAberration32(t.context, t.Store32(), t.source32, f.dx, f.dy);
    return true;
}

bool RunFilterValue(const TNoiseFilter& f, TFilterValueStore& t)
{
    if (t.Grey())
        return RandomNoise8(t.context, t.Store8(), f.foreInk, f.backInk, f.params);
    return RandomNoise32(t.context, t.Store32(), f.fore, f.back, f.params);
}

bool RunFilterValue(const TOpacityUniformFilter& f, TFilterValueStore& t)
{
    if (t.Grey())
        OpacityUniform8(t.context, t.Store8(), f.opacity);
    else
        OpacityUniform32(t.context, t.Store32(), f.opacity);
    return true;
}

bool RunFilterValue(const TOpacityGradingFilter& f, TFilterValueStore& t)
{
    if (t.Grey())
        OpacityPosterize8(t.context, t.Store8(), f.fraction);
    else
        OpacityPosterize32(t.context, t.Store32(), f.fraction);
    return true;
}

bool RunFilterValue(const TOpacityLowCutFilter& f, TFilterValueStore& t)
{
    if (t.Grey())
        OpacityLowCut8(t.context, t.Store8(), f.threshold);
    else
        OpacityLowCut32(t.context, t.Store32(), f.threshold);
    return true;
}

bool RunFilterValue(const TPosterizeFilter& f, TFilterValueStore& t)
{
    Posterize32(t.context, t.Store32(), f.levels);
    return true;
}

bool RunFilterValue(const TBilateralFilter& f, TFilterValueStore& t)
{
    if (t.Grey())
        return BilateralFilter8(t.context, t.Store8(), f.params);
    return BilateralFilter32(t.context, t.Store32(), f.params);
}

bool RunFilterValue(const TPerlinNoiseFilter& f, TFilterValueStore& t)
{
    if (t.Grey())
        return PerlinNoise8(t.context, t.Store8(), f.params);
    // Posterizing works on the finished noise, so a refused noise run returns before it; otherwise
    // the layer's old pixels would be posterized.
    if (!PerlinNoise32(t.context, t.Store32(), f.params))
        return false;
    if (f.posterizeLevels > 0)
        Posterize32(t.context, t.Store32(), f.posterizeLevels);
    return true;
}

bool RunFilterValue(const TLensBlurFilter& f, TFilterValueStore& t)
{
    // The job blurs into its own copy; the store takes the result only when
    // every row is done.
    constexpr unsigned kLensSliceMs = 100;
    CLensBlur job;
    job.Setup(t.context, t.Store32(), f.radius, f.brightness);
    // Read once before the loop, so one job is stepped in the same way from start to end.
    const bool parallel = IsMultithreadingEnabled();
    // Each step works for a slice of time and returns, and the loop ends when the job sets done or
    // cancelled.
    while (!job.done && !job.cancelled) {
        if (parallel)
            job.StepParallel(kLensSliceMs);
        else
            job.Step(kLensSliceMs);
    }
    // The short circuit keeps a cancelled job from touching the store. A failed assignment is
    // reported as false as well.
    return !job.cancelled && t.Store32().Assign(job.result);
}

bool RunFilterValue(const TGradientMapFilter& f, TFilterValueStore& t)
{
    return GradientMap32(t.context, t.Store32(), f.gradient, f.fore, f.back);
}

bool RunOnStore(const TFilterValue& filter, TFilterValueStore& store)
{
    // Comes before the copy and the dispatch: the overloads without a Grey test would dereference
    // a null image32 on an 8-bit store.
    if (store.Grey() && !FilterValueTakesGrey(filter))
        return false;
    if (std::visit([](const auto& f) { return ReadsSourceCopy(f); }, filter) && !store.CopySource())
        return false;
    return std::visit(
        [&store](const auto& f) {
            using Filter = std::decay_t<decltype(f)>;
            // These two types have no RunFilterValue overload, so the call must be discarded at
            // compile time; a run-time test would not compile.
            if constexpr (std::is_same_v<Filter, TPatternFilter> || std::is_same_v<Filter, TEffectLinesFilter>)
                return false;
            else
                return RunFilterValue(f, store);
        },
        filter);
}

} // namespace

bool FilterValueTakesGrey(const TFilterValue& filter)
{
    return std::visit([](const auto& f) { return TakesGreyStores(f); }, filter);
}

bool FilterValueKeepsPixelsIn(const TFilterValue& filter, const TiledImage32& store, const TRect& area)
{
    // The store's pixel type travels with the call, so the general KeepsPixelsIn can tell the
    // 8-bit case from the 32-bit one.
    return std::visit([&](const auto& f) { return KeepsPixelsIn(f, store, area); }, filter);
}

bool FilterValueKeepsPixelsIn(const TFilterValue& filter, const TiledImage8& store, const TRect& area)
{
    return std::visit([&](const auto& f) { return KeepsPixelsIn(f, store, area); }, filter);
}

TRect FilterValueWriteArea(const TFilterValue& filter, const TRect& work, int width, int height)
{
    return std::visit([&](const auto& f) { return WriteAreaOf(f, work, width, height); }, filter);
}

bool ApplyFilterValue(const TFilterValue& filter, const TFilterContext& context, TiledImage32& image)
{
    // Members are filled in the order of their declaration, so reordering the struct would swap
    // the meaning of these entries. Both copies start empty.
    TFilterValueStore store{context, &image, nullptr, {}, {}};
    return RunOnStore(filter, store);
}

bool ApplyFilterValue(const TFilterValue& filter, const TFilterContext& context, TiledImage8& image)
{
    TFilterValueStore store{context, nullptr, &image, {}, {}};
    return RunOnStore(filter, store);
}

} // namespace vorn
