#pragma once
// Resampling of a whole tiled store (or a plain 32-bit image) onto a
// destination of another size. The source is stretched over the whole
// destination; the rectangle (x, y, w, h) of destination pixels limits what
// is computed, so a changed region of a layer can be carried into its
// reduced copies alone.
//
// Sampling: destination pixel (x, y) covers the source area from
// (x * stepX, y * stepY) to ((x + 1) * stepX, (y + 1) * stepY) in 16.16
// fixed point, with step = trunc(source side / destination side * 65536).
// Mode 0 takes the nearest pixel ((x * stepX) >> 16, (y * stepY) >> 16).
// Mode 1 takes the box average of the covered area, but only while both
// ratios are above 0.5: an enlargement of two times or more always takes the
// nearest pixel. Any other mode with both ratios above 0.5 computes nothing.
// Source pixels outside the source read as 0; absent tiles read as their
// fill value.
//
// Box average: the box's first and last row and column are weighted by the
// covered part of the pixel in 1/255 units (bits 8..15 of the position), the
// others by 255; a pixel weighs column weight x row weight / 255. Pixels
// outside the source or transparent add weight but no value, so they lower
// the result's alpha (8-bit: its value). 32-bit colours are averaged by
// weighted alpha, so transparent pixels add no colour. Sums are 64-bit, so
// reductions of any ratio are exact.
//
// Positions are 64-bit; a step must fit in 32 bits (ratio below 65536). A
// call whose steps do not fit computes nothing and gives false.
//
// Tiled destinations are written with the store's SetPixel: a tile is made
// only where a value differs from what its position reads as. The parallel
// forms instead make every destination tile of the area on the calling
// thread first and then let one task fill each tile; the tasks only read the
// source, which must not change meanwhile. No form uses the stores' row
// buffers.
#include "engine/image/tiled_image.h"
#include "engine/support/parallel.h"
#include "engine/support/progress.h"

#include <cstdint>

namespace vorn {

inline constexpr int kScaleNearest = 0;
inline constexpr int kScaleBoxAverage = 1;

// The work item of the parallel forms: one destination tile.
template <class TTile>
struct TScaleTileTask {
    TTile* tile = nullptr;               // destination tile, made before the task is queued
    int tileX = 0;                       // tile column x 128
    int tileY = 0;                       // tile row x 128
    const TiledImage<TTile>* src = nullptr;
    int x = 0;                           // the clipped destination rectangle of the whole call
    int y = 0;
    int w = 0;
    int h = 0;
    std::uint32_t stepX = 0;             // 16.16 source pixels per destination pixel
    std::uint32_t stepY = 0;
};
using TScaleTileTask8 = TScaleTileTask<CImage8>;
using TScaleTileTask32 = TScaleTileTask<CImage32>;

// --- Samplers: the box average of destination pixel (x, y) ------------------

TBpp32 BoxSampleTiled32(const TiledImage32& src, std::uint32_t stepX, std::uint32_t stepY, std::uint32_t x,
                        std::uint32_t y);
// 8-bit value; 0 when the box holds nothing but zeros.
int AreaAverageSample8(const TiledImage8& src, std::uint32_t stepX, std::uint32_t stepY, std::uint32_t x,
                       std::uint32_t y);
// A set bit counts as 255: the 8-bit coverage of the box.
int AreaAverageSample1(const TiledImage1& src, std::uint32_t stepX, std::uint32_t stepY, std::uint32_t x,
                       std::uint32_t y);
// The rule of BoxSampleTiled32 over a plain image.
TBpp32 AreaAverageSample32(const CImage32& src, std::uint32_t stepX, std::uint32_t stepY, std::uint32_t x,
                           std::uint32_t y);

// --- Whole-source scalers -----------------------------------------------------
// Each computes the destination rectangle (x, y, w, h), clipped to the
// destination; progress after each destination row (null allowed). True
// unless the steps do not fit.

[[nodiscard]] bool ScaleTiled8(TiledImage8& dst, const TiledImage8& src, int x, int y, int w, int h, int mode,
                               TProgressCallback progress);
[[nodiscard]] bool ScaleTiled8ToImage8(CImage8& dst, const TiledImage8& src, int x, int y, int w, int h,
                                       int mode, TProgressCallback progress);
[[nodiscard]] bool ScaleTiled32(TiledImage32& dst, const TiledImage32& src, int x, int y, int w, int h,
                                int mode, TProgressCallback progress);
[[nodiscard]] bool ScaleTiled32ToImage32(CImage32& dst, const TiledImage32& src, int x, int y, int w, int h,
                                         int mode, TProgressCallback progress);
// Nearest pixel only.
[[nodiscard]] bool ScaleTiled1(TiledImage1& dst, const TiledImage1& src, int x, int y, int w, int h,
                               TProgressCallback progress);
// Coverage: 255 for a set bit when sampling the nearest pixel, the box
// coverage when averaging.
[[nodiscard]] bool ScaleTiled1ToImage8(CImage8& dst, const TiledImage1& src, int x, int y, int w, int h,
                                       int mode, TProgressCallback progress);
[[nodiscard]] bool ScaleImage32(CImage32& dst, const CImage32& src, int x, int y, int w, int h, int mode,
                                TProgressCallback progress);

// Box averages run as one task per destination tile through ParallelFor
// (progress per batch); other cases run the serial scaler. Every tile of the
// area is made, also where all its samples equal the fill value. False also
// when a destination tile could not be made (its pixels are then missing;
// every other tile is computed).
[[nodiscard]] bool ScaleTiled8Parallel(TiledImage8& dst, const TiledImage8& src, int x, int y, int w, int h,
                                       int mode, TProgressCallback progress);
[[nodiscard]] bool ScaleTiled32Parallel(TiledImage32& dst, const TiledImage32& src, int x, int y, int w, int h,
                                        int mode, TProgressCallback progress);

// Task bodies of the parallel forms: param is the TParallelFuncParam whose
// item is a TScaleTileTask of the pixel kind. Each writes only its own tile.
void ScaleTiled8BlockTask(void* param);
void ScaleTiled32BlockTask(void* param);

// --- Source-rectangle front ends ---------------------------------------------
// The source rectangle (sx, sy, sw, sh) becomes the destination rectangle
// (trunc(fx * sx), trunc(fy * sy), trunc(fx * sw) + 1, trunc(fy * sh) + 1)
// with f = destination side / source side, handed to the scaler of the same
// name. A source without pixels computes nothing (true).

[[nodiscard]] bool ScaleTiled8Rect(TiledImage8& dst, const TiledImage8& src, int sx, int sy, int sw, int sh,
                                   int mode, TProgressCallback progress);
[[nodiscard]] bool ScaleTiled8ToImage8Rect(CImage8& dst, const TiledImage8& src, int sx, int sy, int sw, int sh,
                                           int mode, TProgressCallback progress);
[[nodiscard]] bool ScaleTiled32Rect(TiledImage32& dst, const TiledImage32& src, int sx, int sy, int sw, int sh,
                                    int mode, TProgressCallback progress);
[[nodiscard]] bool ScaleTiled32ToImage32Rect(CImage32& dst, const TiledImage32& src, int sx, int sy, int sw,
                                             int sh, int mode, TProgressCallback progress);
[[nodiscard]] bool ScaleTiled8ParallelRect(TiledImage8& dst, const TiledImage8& src, int sx, int sy, int sw,
                                           int sh, int mode, TProgressCallback progress);
[[nodiscard]] bool ScaleTiled32ParallelRect(TiledImage32& dst, const TiledImage32& src, int sx, int sy, int sw,
                                            int sh, int mode, TProgressCallback progress);

} // namespace vorn
