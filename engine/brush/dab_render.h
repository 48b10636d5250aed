#pragma once
// The dab renderers: one filled disc of a brush stroke drawn into a tiled
// store. A dab has a centre in document pixels (fractions allowed), a radius
// 0 < r <= 1000 and the parameters of its width (dab_params.h). The mask,
// when given, is an 8-bit store whose pixel (x + maskOffsetX,
// y + maskOffsetY) governs target pixel (x, y).
//
// Every renderer answers true when the dab's rectangle met the target (even
// if no pixel changed) and false when r is out of range or the rectangle
// lies outside. Missing target tiles are created as the dab reaches them.
//
// A dab of radius 300 or more is cut into at most eight bands of rows drawn
// by parallel tasks (below that, waking the pool and waiting for it costs
// more than the bands save: see BM_Dab32Ways); the tiles under the dab (band rows rounded up) are made
// before the tasks start, so the tasks only read the tile table. Smaller dabs
// are drawn row by row on the calling thread (colour dabs of radius 24 or
// less gather their rows into one shading pass). Both ways give the same
// pixels; the Rows forms are the calling thread's way for any radius, the Bands
// forms the banded way with a given band count. Call from one thread at a
// time per target.
#include "engine/brush/dab_params.h"
#include "engine/image/tiled_image.h"

namespace vorn {

// Radius from which a dab is drawn in bands, and the most bands.
constexpr double kDabBandRadius = 300.0;
constexpr int kDabMaxBands = 8;

// 64-bit colour buffer of the watercolour brush: grain; alphaOver 0 blends
// the colour keeping the pixel's alpha, 1 paints over.
bool RenderDab64(TiledImage64& target, const TiledImage8* mask, int maskOffsetX, int maskOffsetY, double cx,
                 double cy, double r, const TDabParams64& params);
// 64-bit colour buffer of the mix brush: no grain, always over, the alpha
// mixed by the coverage rather than accumulated.
bool RenderDab64Mix(TiledImage64& target, const TiledImage8* mask, int maskOffsetX, int maskOffsetY, double cx,
                    double cy, double r, const TDabParams64& params);
// 32-bit colour: as RenderDab64 in 8-bit arithmetic.
bool RenderDab32(TiledImage32& target, const TiledImage8* mask, int maskOffsetX, int maskOffsetY, double cx,
                 double cy, double r, const TDabParams32& params);
// 16-bit values: grain, maximum mode, unite 0 lerps, 1 unites.
bool RenderDab16(TiledImage16& target, const TiledImage8* mask, int maskOffsetX, int maskOffsetY, double cx,
                 double cy, double r, const TDabParams16& params);
// 8-bit values: as 16-bit; maximum mode keeps value x opacity / 255 as the
// level a dab can reach.
bool RenderDab8(TiledImage8& target, const TiledImage8* mask, int maskOffsetX, int maskOffsetY, double cx,
                double cy, double r, const TDabParams8& params);
// 1-bit: pixels on (bit 0 of the value 1) or off, coverage thresholded.
bool RenderDab1(TiledImage1& target, const TiledImage8* mask, int maskOffsetX, int maskOffsetY, double cx,
                double cy, double r, const TDabParams8& params);

bool RenderDab64Rows(TiledImage64& target, const TiledImage8* mask, int maskOffsetX, int maskOffsetY, double cx,
                     double cy, double r, const TDabParams64& params);
bool RenderDab64MixRows(TiledImage64& target, const TiledImage8* mask, int maskOffsetX, int maskOffsetY,
                        double cx, double cy, double r, const TDabParams64& params);
bool RenderDab32Rows(TiledImage32& target, const TiledImage8* mask, int maskOffsetX, int maskOffsetY, double cx,
                     double cy, double r, const TDabParams32& params);
bool RenderDab16Rows(TiledImage16& target, const TiledImage8* mask, int maskOffsetX, int maskOffsetY, double cx,
                     double cy, double r, const TDabParams16& params);
bool RenderDab8Rows(TiledImage8& target, const TiledImage8* mask, int maskOffsetX, int maskOffsetY, double cx,
                    double cy, double r, const TDabParams8& params);
bool RenderDab1Rows(TiledImage1& target, const TiledImage8* mask, int maskOffsetX, int maskOffsetY, double cx,
                    double cy, double r, const TDabParams8& params);

// The row-by-row way with every pixel worked out and written on its own: the
// twins the row kernels are tested against.
bool RenderDab64Scalar(TiledImage64& target, const TiledImage8* mask, int maskOffsetX, int maskOffsetY, double cx,
                       double cy, double r, const TDabParams64& params);
bool RenderDab32Scalar(TiledImage32& target, const TiledImage8* mask, int maskOffsetX, int maskOffsetY, double cx,
                       double cy, double r, const TDabParams32& params);
bool RenderDab16Scalar(TiledImage16& target, const TiledImage8* mask, int maskOffsetX, int maskOffsetY, double cx,
                       double cy, double r, const TDabParams16& params);
bool RenderDab8Scalar(TiledImage8& target, const TiledImage8* mask, int maskOffsetX, int maskOffsetY, double cx,
                      double cy, double r, const TDabParams8& params);

bool RenderDab64Bands(TiledImage64& target, const TiledImage8* mask, int maskOffsetX, int maskOffsetY, double cx,
                      double cy, double r, const TDabParams64& params, int bandCount);
bool RenderDab64MixBands(TiledImage64& target, const TiledImage8* mask, int maskOffsetX, int maskOffsetY,
                         double cx, double cy, double r, const TDabParams64& params, int bandCount);
bool RenderDab32Bands(TiledImage32& target, const TiledImage8* mask, int maskOffsetX, int maskOffsetY, double cx,
                      double cy, double r, const TDabParams32& params, int bandCount);
bool RenderDab16Bands(TiledImage16& target, const TiledImage8* mask, int maskOffsetX, int maskOffsetY, double cx,
                      double cy, double r, const TDabParams16& params, int bandCount);
bool RenderDab8Bands(TiledImage8& target, const TiledImage8* mask, int maskOffsetX, int maskOffsetY, double cx,
                     double cy, double r, const TDabParams8& params, int bandCount);
bool RenderDab1Bands(TiledImage1& target, const TiledImage8* mask, int maskOffsetX, int maskOffsetY, double cx,
                     double cy, double r, const TDabParams8& params, int bandCount);

// The dab's rectangle (trunc(cx - r), trunc(cy - r)) of side trunc(2r + 2)
// clipped to the target; false when r is out of range or nothing is left.
[[nodiscard]] bool DabRect(int targetWidth, int targetHeight, double cx, double cy, double r, TRect& outRect);
// Rows [first, end) of band `index` of `count` bands of ceil(h / count)
// rows over a rectangle h rows high starting at top; a band can be empty.
void DabBandRows(int top, int h, int count, int index, int& outFirst, int& outEnd);

} // namespace vorn
