#include "engine/filter/filter_program_operations.h"

#include "engine/filter/bilateral_filter.h"
#include "engine/filter/binarize.h"
#include "engine/filter/colour_adjust.h"
#include "engine/filter/fast_gaussian_blur.h"
#include "engine/filter/filter_program.h"
#include "engine/filter/halftone_binarize.h"
#include "engine/filter/morphology.h"
#include "engine/filter/mosaic.h"
#include "engine/filter/opacity_filters.h"
#include "engine/filter/perlin_filter.h"
#include "engine/filter/through_mask.h"
#include "engine/filter/tone_tables.h"

namespace vorn {

namespace {

// The program's context, or one over the whole image.
template <class T>
TFilterContext ContextFor(const TFilterContext* given, const TiledImage<T>& image)
{
    if (given)
        return *given;
    TFilterContext whole;
    whole.work = TRect(0, 0, image.width, image.height);
    return whole;
}

TLevel LevelOf(const TFsLevelArgs& a)
{
    TLevel level;
    level.gamma = a.gamma;
    level.outBlack = a.outputBlack;
    level.outWhite = a.outputWhite;
    level.inBlack = a.inputBlack;
    level.inWhite = a.inputWhite;
    return level;
}

TBilateralParams ParamsOf(const TFsBilateralArgs& a)
{
    return TBilateralParams(a.spatialStep, a.rangeStep, a.third, a.channelMode);
}

TPerlinParams ParamsOf(const TFsPerlinArgs& a)
{
    TPerlinParams p;
    p.SetColors(a.foreColor, a.backColor);
    p.writeMode = a.writeMode;
    p.zMode = a.zMode;
    p.scaleX = a.scaleX;
    p.scaleY = a.scaleY;
    p.densityDivisor = a.densityDivisor;
    p.period = a.period;
    p.octaves = a.octaves;
    p.persistence = a.persistence;
    p.angle = a.angle;
    p.zValue = a.zValue;
    return p;
}

// The mask filters weigh by the selection alone: the work rectangle of the
// run does not limit them.
template <class T>
TFilterContext MaskContextFor(const TFilterContext* given, const TiledImage<T>& image)
{
    TFilterContext c = ContextFor(given, image);
    c.work = TRect();
    return c;
}

// Separable morphology: a pass along rows into scratch, then along columns
// back into the image.
template <class TPassH, class TPassV>
void Morph8(TiledImage8& image, int n, TPassH passH, TPassV passV)
{
    TiledImage8 scratch;
    if (passH(image, scratch, n, nullptr))
        (void)passV(scratch, image, n, nullptr);
}

} // namespace

void InstallFilterLibraryOperations(TFilterProgramOperations& ops)
{
    ops.grayscaleAverage32 = [](const TFilterContext* c, TiledImage32& image) {
        GrayscaleAverage32(ContextFor(c, image), image);
    };
    ops.grayscaleY32 = [](const TFilterContext* c, TiledImage32& image) {
        GrayscaleY32(ContextFor(c, image), image);
    };
    ops.invert32 = [](const TFilterContext* c, TiledImage32& image) { Invert32(ContextFor(c, image), image); };
    ops.invert8 = [](const TFilterContext* c, TiledImage8& image) { Invert8(ContextFor(c, image), image); };
    ops.binarizeAuto32 = [](const TFilterContext* c, TiledImage32& image) {
        BinarizeAuto32(ContextFor(c, image), image);
    };
    ops.binarizeAuto8 = [](const TFilterContext* c, TiledImage8& image) {
        BinarizeAuto8(ContextFor(c, image), image);
    };
    ops.binarize32 = [](const TFilterContext* c, TiledImage32& image, int t) {
        Binarize32(ContextFor(c, image), image, t);
    };
    ops.binarize8 = [](const TFilterContext* c, TiledImage8& image, int t) {
        Binarize8(ContextFor(c, image), image, t);
    };
    ops.posterize32 = [](const TFilterContext* c, TiledImage32& image, int n) {
        Posterize32(ContextFor(c, image), image, n);
    };
    ops.adjustHsv32 = [](const TFilterContext* c, TiledImage32& image, double h, double s, double v) {
        AdjustHsv32(ContextFor(c, image), image, h, s, v);
    };
    ops.levels32 = [](const TFilterContext* c, TiledImage32& image, const TFsLevelArgs& a) {
        const TLevel level = LevelOf(a);
        ApplyLevels32(ContextFor(c, image), image, level, level, level);
    };
    ops.levels8 = [](const TFilterContext* c, TiledImage8& image, const TFsLevelArgs& a) {
        ApplyLevels8(ContextFor(c, image), image, LevelOf(a));
    };
    ops.extractLine32 = [](const TFilterContext* c, TiledImage32& image, const TFsLevelArgs& a) {
        ExtractLine32(ContextFor(c, image), LevelOf(a), image);
    };
    ops.binaryHalftone32 = [](const TFilterContext* c, TiledImage32& image, int type, double lines, int dpi) {
        BinaryHalftone32(ContextFor(c, image), image, type, lines, dpi);
    };
    ops.binaryHalftone8 = [](const TFilterContext* c, TiledImage8& image, int type, double lines, int dpi) {
        BinaryHalftone8(ContextFor(c, image), image, type, lines, dpi);
    };
    ops.bilateral32 = [](const TFilterContext* c, TiledImage32& image, const TFsBilateralArgs& a) {
        (void)BilateralFilter32(ContextFor(c, image), image, ParamsOf(a));
    };
    ops.bilateral8 = [](const TFilterContext* c, TiledImage8& image, const TFsBilateralArgs& a) {
        (void)BilateralFilter8(ContextFor(c, image), image, ParamsOf(a));
    };
    ops.transparent32 = [](const TFilterContext* c, TiledImage32& image) {
        MakeTransparent32(ContextFor(c, image), image);
    };
    ops.opaque32 = [](const TFilterContext* c, TiledImage32& image) { MakeOpaque32(ContextFor(c, image), image); };
    ops.contextMask = [](const TFilterContext* c) -> const TiledImage8* { return c ? c->mask : nullptr; };
    ops.maskOpacity32 = [](const TFilterContext* c, TiledImage32& image) {
        MaskOpacity32(MaskContextFor(c, image), image);
    };
    ops.maskOpacity8 = [](const TFilterContext* c, TiledImage8& image) {
        MaskOpacity8(MaskContextFor(c, image), image);
    };
    ops.opacityLowCut32 = [](const TFilterContext* c, TiledImage32& image, int v) {
        OpacityLowCut32(ContextFor(c, image), image, v);
    };
    ops.opacityLowCut8 = [](const TFilterContext* c, TiledImage8& image, int v) {
        OpacityLowCut8(ContextFor(c, image), image, v);
    };
    ops.opacityUniform32 = [](const TFilterContext* c, TiledImage32& image, int v) {
        OpacityUniform32(ContextFor(c, image), image, v);
    };
    ops.opacityUniform8 = [](const TFilterContext* c, TiledImage8& image, int v) {
        OpacityUniform8(ContextFor(c, image), image, v);
    };
    ops.opacityPosterize32 = [](const TFilterContext* c, TiledImage32& image, double x) {
        OpacityPosterize32(ContextFor(c, image), image, x);
    };
    ops.opacityPosterize8 = [](const TFilterContext* c, TiledImage8& image, double x) {
        OpacityPosterize8(ContextFor(c, image), image, x);
    };
    ops.perlinRandomZ = [] {
        TPerlinParams p;
        p.RandomizeZ();
        return p.zValue;
    };
    ops.perlin32 = [](const TFilterContext* c, TiledImage32& image, const TFsPerlinArgs& a) {
        PerlinNoise32(ContextFor(c, image), image, ParamsOf(a));
    };
    ops.perlin8 = [](const TFilterContext* c, TiledImage8& image, const TFsPerlinArgs& a) {
        PerlinNoise8(ContextFor(c, image), image, ParamsOf(a));
    };
    ops.mosaic32 = [](const TFilterContext* c, TiledImage32& image, int n) {
        (void)MosaicInPlace32(ContextFor(c, image), image, n, n, true);
    };
    ops.mosaic8 = [](const TFilterContext* c, TiledImage8& image, int n) {
        (void)MosaicInPlace8(ContextFor(c, image), image, n, n, true);
    };
    ops.gaussianBlur32 = [](const TFilterContext* c, TiledImage32& image, double sigma) {
        (void)FastGaussianBlurTiled32(ContextFor(c, image), image, sigma);
    };
    ops.gaussianBlur8 = [](const TFilterContext* c, TiledImage8& image, double sigma) {
        (void)FastGaussianBlurTiled8(ContextFor(c, image), image, sigma);
    };
    // The passes read no context: the selection and the work rectangle
    // limit them through a copy.
    ops.dilate8 = [](const TFilterContext* c, TiledImage8& image, int n) {
        (void)RunThroughMask<CImage8>(ContextFor(c, image), image, [n](const TFilterContext&, TiledImage8& target) {
            Morph8(target, n, DilateTiled8PassH, DilateTiled8PassV);
        });
    };
    ops.erode8 = [](const TFilterContext* c, TiledImage8& image, int n) {
        (void)RunThroughMask<CImage8>(ContextFor(c, image), image, [n](const TFilterContext&, TiledImage8& target) {
            Morph8(target, n, ErodeTiled8PassH, ErodeTiled8PassV);
        });
    };
}

} // namespace vorn
