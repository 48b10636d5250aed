#include "engine/edit/filter_command.h"

#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/document/selection.h"
#include "engine/edit/edit_context.h"
#include "engine/edit/filter_bracket.h"
#include "engine/edit/filter_effect_lines.h"
#include "engine/edit/filter_pattern.h"
#include "engine/filter/bilateral_filter.h"
#include "engine/filter/gaussian_blur.h"
#include "engine/filter/lens_blur.h"
#include "engine/filter/mosaic.h"
#include "engine/filter/motion_blur.h"
#include "engine/filter/opacity_filters.h"
#include "engine/filter/perlin_filter.h"
#include "engine/filter/through_mask.h"
#include "engine/filter/unsharp_mask.h"
#include "engine/history/undo_redo_step.h"
#include "engine/support/parallel.h"

#include <type_traits>

namespace vorn {
namespace {

// The layer a filter value runs on, with the copy of its store that the
// filters reading their own input take before the record is made.
struct TFilterTarget {
    CMangaLayer& layer;
    TFilterContext& context;
    TiledImage32 source32;
    TiledImage8 source8;

    bool Grey() const { return layer.kind == kLayer8bpp; }
    TiledImage32& Store32() { return layer.store32; }
    TiledImage8& Store8() { return layer.store8; }
    [[nodiscard]] bool CopySource() { return Grey() ? source8.Assign(layer.store8) : source32.Assign(layer.store32); }
};

// --- Which layers each filter takes (all take 32-bit layers) -----------------

template <class Filter>
bool TakesGreyLayers(const Filter&)
{
    return false;
}
bool TakesGreyLayers(const TGaussianBlurFilter&) { return true; }
bool TakesGreyLayers(const TUnsharpMaskFilter&) { return true; }
bool TakesGreyLayers(const TLevelsFilter&) { return true; }
bool TakesGreyLayers(const TExtractLineFilter& f) { return f.greyTakesLevels; }
bool TakesGreyLayers(const TToneCurveFilter&) { return true; }
bool TakesGreyLayers(const TMosaicFilter&) { return true; }
bool TakesGreyLayers(const TMotionBlurFilter&) { return true; }
bool TakesGreyLayers(const TNoiseFilter&) { return true; }
bool TakesGreyLayers(const TOpacityUniformFilter&) { return true; }
bool TakesGreyLayers(const TOpacityGradingFilter&) { return true; }
bool TakesGreyLayers(const TOpacityLowCutFilter&) { return true; }
bool TakesGreyLayers(const TBilateralFilter&) { return true; }
bool TakesGreyLayers(const TPerlinNoiseFilter&) { return true; }

// --- Which filters read a copy of their input --------------------------------

template <class Filter>
bool ReadsSourceCopy(const Filter&)
{
    return false;
}
bool ReadsSourceCopy(const TMosaicFilter&) { return true; }
bool ReadsSourceCopy(const TMotionBlurFilter&) { return true; }
bool ReadsSourceCopy(const TChromaticAberrationFilter&) { return true; }

// --- Every pixel each filter may write, in layer coordinates -----------------

template <class Filter>
TRect FilterWriteArea(const Filter&, const TFilterTarget& target)
{
    return target.context.work;
}
TRect FilterWriteArea(const TMosaicFilter& f, const TFilterTarget& target)
{
    return MosaicArea(target.context.work, f.cellWidth, f.cellHeight, target.layer.GetWidth(),
                      target.layer.GetHeight());
}

// --- The pixel step of each filter; false when it wrote nothing --------------

bool RunFilterValue(const TGaussianBlurFilter& f, TFilterTarget& t)
{
    if (t.Grey())
        GaussianBlur8(t.context, t.Store8(), f.radius);
    else
        GaussianBlur32(t.context, t.Store32(), f.radius);
    return true;
}

bool RunFilterValue(const TUnsharpMaskFilter& f, TFilterTarget& t)
{
    if (t.Grey())
        UnsharpMask8(t.context, t.Store8(), f.radius, f.amount);
    else
        UnsharpMask32(t.context, t.Store32(), f.radius, f.amount);
    return true;
}

bool RunFilterValue(const THueSaturationFilter& f, TFilterTarget& t)
{
    HueSaturation32(t.context, t.Store32(), f.hueShift, f.lightness, f.saturation);
    return true;
}

bool RunFilterValue(const THsvFilter& f, TFilterTarget& t)
{
    AdjustHsv32(t.context, t.Store32(), f.hueShift, f.saturation, f.value);
    return true;
}

bool RunFilterValue(const TGrayscaleFilter&, TFilterTarget& t)
{
    GrayscaleY32(t.context, t.Store32());
    return true;
}

bool RunFilterValue(const TColorBalanceFilter& f, TFilterTarget& t)
{
    ColorBalance32(t.context, t.Store32(), f.balance);
    return true;
}

bool RunFilterValue(const TLevelsFilter& f, TFilterTarget& t)
{
    if (t.Grey())
        ApplyLevels8(t.context, t.Store8(), f.level);
    else
        ApplyLevels32(t.context, t.Store32(), f.level, f.level, f.level);
    return true;
}

bool RunFilterValue(const TExtractLineFilter& f, TFilterTarget& t)
{
    if (t.Grey())
        ApplyLevels8(t.context, t.Store8(), f.level);
    else
        ExtractLine32(t.context, f.level, t.Store32());
    return true;
}

bool RunFilterValue(const TToneCurveFilter& f, TFilterTarget& t)
{
    if (t.Grey())
        ToneCurve8(t.context, t.Store8(), f.grey.data());
    else
        ToneCurve32(t.context, t.Store32(), f.red.data(), f.green.data(), f.blue.data());
    return true;
}

bool RunFilterValue(const TMosaicFilter& f, TFilterTarget& t)
{
    if (t.Grey())
        return Mosaic8(t.context, t.source8, t.Store8(), f.cellWidth, f.cellHeight, f.perCell);
    return Mosaic32(t.context, t.source32, t.Store32(), f.cellWidth, f.cellHeight, f.perCell);
}

bool RunFilterValue(const TMotionBlurFilter& f, TFilterTarget& t)
{
    if (t.Grey())
        (void)MotionBlurPass8(t.context, t.source8, t.Store8(), f.distance, f.angle);
    else
        (void)MotionBlurPass32(t.context, t.source32, t.Store32(), f.distance, f.angle);
    return true;
}

bool RunFilterValue(const TChannelOperationFilter& f, TFilterTarget& t)
{
    // The channel kernel ignores the selection; the pass through the mask
    // keeps it.
    const std::array<int, 4> s = f.sources;
    return RunThroughMask<CImage32>(t.context, t.Store32(), [&s](const TFilterContext& c, TiledImage32& image) {
        ChannelOperation32(c, image, s[0], s[1], s[2], s[3]);
    });
}

bool RunFilterValue(const TChromaticAberrationFilter& f, TFilterTarget& t)
{
    ChromaticAberration32(t.context, t.Store32(), t.source32, f.dx, f.dy);
    return true;
}

bool RunFilterValue(const TNoiseFilter& f, TFilterTarget& t)
{
    if (t.Grey())
        return RandomNoise8(t.context, t.Store8(), f.foreInk, f.backInk, f.params);
    return RandomNoise32(t.context, t.Store32(), f.fore, f.back, f.params);
}

bool RunFilterValue(const TOpacityUniformFilter& f, TFilterTarget& t)
{
    if (t.Grey())
        OpacityUniform8(t.context, t.Store8(), f.opacity);
    else
        OpacityUniform32(t.context, t.Store32(), f.opacity);
    return true;
}

bool RunFilterValue(const TOpacityGradingFilter& f, TFilterTarget& t)
{
    if (t.Grey())
        OpacityPosterize8(t.context, t.Store8(), f.fraction);
    else
        OpacityPosterize32(t.context, t.Store32(), f.fraction);
    return true;
}

bool RunFilterValue(const TOpacityLowCutFilter& f, TFilterTarget& t)
{
    if (t.Grey())
        OpacityLowCut8(t.context, t.Store8(), f.threshold);
    else
        OpacityLowCut32(t.context, t.Store32(), f.threshold);
    return true;
}

bool RunFilterValue(const TPosterizeFilter& f, TFilterTarget& t)
{
    Posterize32(t.context, t.Store32(), f.levels);
    return true;
}

bool RunFilterValue(const TBilateralFilter& f, TFilterTarget& t)
{
    if (t.Grey())
        return BilateralFilter8(t.context, t.Store8(), f.params);
    return BilateralFilter32(t.context, t.Store32(), f.params);
}

bool RunFilterValue(const TPerlinNoiseFilter& f, TFilterTarget& t)
{
    if (t.Grey()) {
        PerlinNoise8(t.context, t.Store8(), f.params);
        return true;
    }
    PerlinNoise32(t.context, t.Store32(), f.params);
    if (f.posterizeLevels > 0)
        Posterize32(t.context, t.Store32(), f.posterizeLevels);
    return true;
}

bool RunFilterValue(const TLensBlurFilter& f, TFilterTarget& t)
{
    // The job blurs into its own copy; the layer takes the result only when
    // every row is done.
    constexpr unsigned kLensSliceMs = 100;
    CLensBlur job;
    job.Setup(t.context, t.Store32(), f.radius, f.brightness);
    const bool parallel = IsMultithreadingEnabled();
    while (!job.done && !job.cancelled) {
        if (parallel)
            job.StepParallel(kLensSliceMs);
        else
            job.Step(kLensSliceMs);
    }
    return !job.cancelled && t.Store32().Assign(job.result);
}

bool RunFilterValue(const TGradientMapFilter& f, TFilterTarget& t)
{
    return GradientMap32(t.context, t.Store32(), f.gradient, f.fore, f.back);
}

// A step whose filter failed after its record wrote nothing; undoing it
// leaves the layer and the undo list as they were before.
void TakeBackFilterStep(const TEditContext& edit)
{
    int kind = -1;
    (void)UndoRedoStep(0, nullptr, edit.document, nullptr, edit.history, &kind);
}

} // namespace

bool ApplyLayerFilter(const TEditContext& edit, const TFilterValue& filter, TProgressCallback progress)
{
    if (const auto* pattern = std::get_if<TPatternFilter>(&filter))
        return ApplyPatternFilter(edit, *pattern);
    if (const auto* lines = std::get_if<TEffectLinesFilter>(&filter))
        return ApplyEffectLinesFilter(edit, *lines);
    CMangaDocument& document = *edit.document;
    CMangaLayer* layer = document.ActiveLayer();
    if (!layer)
        return false;
    const bool grey = layer->kind == kLayer8bpp;
    const bool takesGrey = std::visit([](const auto& f) { return TakesGreyLayers(f); }, filter);
    if (layer->kind != kLayer32bpp && !(grey && takesGrey))
        return false;

    TFilterContext context;
    CMangaSelection* selection = document.CurrentSelectionMask();
    TiledImage8* mask = SelectionInUse(selection) ? &selection->mask : nullptr;
    if (grey)
        context.Setup8(layer->store8, layer->ofsx, layer->ofsy, mask, progress);
    else
        context.Setup32(layer->store32, layer->ofsx, layer->ofsy, mask, progress);
    // The undo record covers the filter area; keep the run inside it.
    context.work = FilterArea(document, *layer);
    TRect onLayer = context.work;
    onLayer.ClipToSize(layer->GetWidth(), layer->GetHeight());
    if (onLayer.width <= 0 || onLayer.height <= 0)
        return false;

    TFilterTarget target{*layer, context, {}, {}};
    const TRect area = std::visit([&target](const auto& f) { return FilterWriteArea(f, target); }, filter);
    if (area.width <= 0 || area.height <= 0)
        return false;
    if (std::visit([](const auto& f) { return ReadsSourceCopy(f); }, filter) && !target.CopySource())
        return false;

    RecordLayerUndo(edit, "", area);
    const auto run = [&target](const auto& f) {
        using Filter = std::decay_t<decltype(f)>;
        if constexpr (std::is_same_v<Filter, TPatternFilter> || std::is_same_v<Filter, TEffectLinesFilter>)
            return false;
        else
            return RunFilterValue(f, target);
    };
    if (!std::visit(run, filter)) {
        TakeBackFilterStep(edit);
        return false;
    }
    CompactCurrentLayer(edit, area);
    return true;
}

} // namespace vorn
