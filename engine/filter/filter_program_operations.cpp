#include "engine/filter/filter_program_operations.h"

#include "engine/filter/bilateral_filter.h"
#include "engine/filter/binarize.h"
#include "engine/filter/colour_adjust.h"
#include "engine/filter/filter_program.h"
#include "engine/filter/halftone_binarize.h"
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
}

} // namespace vorn
