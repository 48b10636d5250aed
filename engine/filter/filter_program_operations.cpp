#include "engine/filter/filter_program_operations.h"

#include "engine/filter/binarize.h"
#include "engine/filter/colour_adjust.h"
#include "engine/filter/fast_gaussian_blur.h"
#include "engine/filter/filter_program.h"
#include "engine/filter/halftone_binarize.h"
#include "engine/filter/morphology.h"
#include "engine/filter/opacity_filters.h"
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
// False when a pass found no memory or a tile could not be made: the image
// may then be left half done, for the caller's record to put back.
bool Morph8(TiledImage8& image, int n, TPassH passH, TPassV passV)
{
    TiledImage8 scratch;
    const std::uint32_t missed = image.MissedTiles();
    return passH(image, scratch, n, nullptr) && passV(scratch, image, n, nullptr) && scratch.MissedTiles() == 0 &&
           image.MissedTiles() == missed;
}

} // namespace

// The point operations below have nothing to allocate but the tiles they
// write, which the caller counts through the image's missed tiles: they
// answer true.
void InstallFilterLibraryOperations(TFilterProgramOperations& ops)
{
    ops.grayscaleAverage32 = [](const TFilterContext* c, TiledImage32& image) {
        GrayscaleAverage32(ContextFor(c, image), image);
        return true;
    };
    ops.invert32 = [](const TFilterContext* c, TiledImage32& image) {
        Invert32(ContextFor(c, image), image);
        return true;
    };
    ops.invert8 = [](const TFilterContext* c, TiledImage8& image) {
        Invert8(ContextFor(c, image), image);
        return true;
    };
    ops.binarizeAuto32 = [](const TFilterContext* c, TiledImage32& image) {
        BinarizeAuto32(ContextFor(c, image), image);
        return true;
    };
    ops.binarizeAuto8 = [](const TFilterContext* c, TiledImage8& image) {
        BinarizeAuto8(ContextFor(c, image), image);
        return true;
    };
    ops.binarize32 = [](const TFilterContext* c, TiledImage32& image, int t) {
        Binarize32(ContextFor(c, image), image, t);
        return true;
    };
    ops.binarize8 = [](const TFilterContext* c, TiledImage8& image, int t) {
        Binarize8(ContextFor(c, image), image, t);
        return true;
    };
    ops.binaryHalftone32 = [](const TFilterContext* c, TiledImage32& image, int type, double lines, int dpi) {
        return BinaryHalftone32(ContextFor(c, image), image, type, lines, dpi);
    };
    ops.binaryHalftone8 = [](const TFilterContext* c, TiledImage8& image, int type, double lines, int dpi) {
        return BinaryHalftone8(ContextFor(c, image), image, type, lines, dpi);
    };
    ops.transparent32 = [](const TFilterContext* c, TiledImage32& image) {
        MakeTransparent32(ContextFor(c, image), image);
        return true;
    };
    ops.opaque32 = [](const TFilterContext* c, TiledImage32& image) {
        MakeOpaque32(ContextFor(c, image), image);
        return true;
    };
    ops.contextMask = [](const TFilterContext* c) -> const TiledImage8* { return c ? c->mask : nullptr; };
    ops.maskOpacity32 = [](const TFilterContext* c, TiledImage32& image) {
        MaskOpacity32(MaskContextFor(c, image), image);
        return true;
    };
    ops.maskOpacity8 = [](const TFilterContext* c, TiledImage8& image) {
        MaskOpacity8(MaskContextFor(c, image), image);
        return true;
    };
    ops.gaussianBlur32 = [](const TFilterContext* c, TiledImage32& image, double sigma) {
        return FastGaussianBlurTiled32(ContextFor(c, image), image, sigma);
    };
    ops.gaussianBlur8 = [](const TFilterContext* c, TiledImage8& image, double sigma) {
        return FastGaussianBlurTiled8(ContextFor(c, image), image, sigma);
    };
    // The passes read no context: the selection and the work rectangle
    // limit them through a copy.
    ops.dilate8 = [](const TFilterContext* c, TiledImage8& image, int n) {
        bool morphed = false;
        return RunThroughMask<CImage8>(ContextFor(c, image), image,
                                       [n, &morphed](const TFilterContext&, TiledImage8& target) {
                                           morphed = Morph8(target, n, DilateTiled8PassH, DilateTiled8PassV);
                                       }) &&
               morphed;
    };
    ops.erode8 = [](const TFilterContext* c, TiledImage8& image, int n) {
        bool morphed = false;
        return RunThroughMask<CImage8>(ContextFor(c, image), image,
                                       [n, &morphed](const TFilterContext&, TiledImage8& target) {
                                           morphed = Morph8(target, n, ErodeTiled8PassH, ErodeTiled8PassV);
                                       }) &&
               morphed;
    };
}

} // namespace vorn
