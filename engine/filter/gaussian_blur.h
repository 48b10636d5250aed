#pragma once
// The Gaussian blur family of 32-bit colour layers and 8-bit layers or
// masks, inside the context's work rectangle (clipped to the image), with the
// selection mask mixing the blurred result back in.
//
// Radii whose integer part is at most 8 use a sampled separable kernel whose
// standard deviation is the radius itself: half-width trunc(3 s), integer
// weights trunc(64 exp(-i^2 / 2 s^2)). Larger radii use three box blurs of
// the integer radius in each direction (horizontal, vertical, six passes),
// running sums whose cost does not grow with the radius. Only samples inside
// the line's range (the work rectangle's columns or rows) enter a sum, and
// sums are renormalised at the edges, so a uniform area stays exact up to
// its borders. Colour is averaged weighted by alpha, so transparent pixels
// never darken or tint their neighbours. All sums are integers and every
// division truncates. A line whose source pixels are all 0 is skipped: its
// destination keeps what it held.
//
// Mask mixing (m = mask byte, 0 outside the mask): 0 keeps the layer pixel,
// 255 takes the blurred one, values between mix each channel as
// (b m + o (255 - m)) / 255; colour of a layer pixel whose alpha is 0 takes
// the blurred colour unmixed.
//
// The blurs cannot be cancelled. They split their lines over the filter
// threads (identical pixels on any count) and report progress from the
// calling thread. When their work memory cannot be had they leave the layer
// unchanged and say so.
#include "engine/filter/filter_context.h"

#include <cstdint>
#include <vector>

namespace vorn {

// The sampled kernel for standard deviation s: w[0] = 64 and w[1..h],
// h = trunc(3 s); s of 0 (or below, or not a number) gives the single
// weight 64.
std::vector<std::uint32_t> GaussianKernelWeights(double s);

// Each is false when its work memory or a tile of its own could not be
// had: the image may then be left partly blurred, for the caller to put
// back; left as it is, it would pass for a blur that had nothing to change.
[[nodiscard]] bool GaussianBlur32(const TFilterContext& context, TiledImage32& layer, double radius);
[[nodiscard]] bool GaussianBlur8(const TFilterContext& context, TiledImage8& layer, double radius);
// The sampled kernel at any standard deviation (also the entry of the mask
// blur of selections).
[[nodiscard]] bool GaussianBlurExact32(const TFilterContext& context, TiledImage32& layer, double s);
[[nodiscard]] bool GaussianBlurMask8(const TFilterContext& context, TiledImage8& image, double s);

// --- Single passes between stores, as the blurs are composed --------------
// Each reads source lines over the work rectangle and writes the
// destination's same lines; skipped lines leave the destination alone.
void GaussianPassH32(const TFilterContext& context, const TiledImage32& source, TiledImage32& destination,
                     double s);
void GaussianPassV32(const TFilterContext& context, const TiledImage32& source, TiledImage32& destination,
                     double s);
void GaussianPassH8(const TFilterContext& context, const TiledImage8& source, TiledImage8& destination, double s);
void GaussianPassV8(const TFilterContext& context, const TiledImage8& source, TiledImage8& destination, double s);
// pass 0..5 only places the progress report.
void BoxPassH32(const TFilterContext& context, const TiledImage32& source, TiledImage32& destination, int r,
                int pass);
void BoxPassV32(const TFilterContext& context, const TiledImage32& source, TiledImage32& destination, int r,
                int pass);
void BoxPassH8(const TFilterContext& context, const TiledImage8& source, TiledImage8& destination, int r, int pass);
void BoxPassV8(const TFilterContext& context, const TiledImage8& source, TiledImage8& destination, int r, int pass);
// One line of a box pass: row (or column) `line`, range [start, end), the
// image's extent along the line, a buffer of that extent. The source is read
// from start - r to end + r (clamped) for the all-zero test.
void BoxRowH32(int line, int start, int end, int r, int extent, TBpp32* lineBuffer, const TiledImage32& source,
               TiledImage32& destination);
void BoxColumnV32(int line, int start, int end, int r, int extent, TBpp32* lineBuffer, const TiledImage32& source,
                  TiledImage32& destination);
void BoxRowH8(int line, int start, int end, int r, int extent, TBpp8* lineBuffer, const TiledImage8& source,
              TiledImage8& destination);
void BoxColumnV8(int line, int start, int end, int r, int extent, TBpp8* lineBuffer, const TiledImage8& source,
                 TiledImage8& destination);
// Writes the blurred image into the layer over the work rectangle by the
// mask value.
void MergeUnderMask32(const TFilterContext& context, const TiledImage32& blurred, TiledImage32& layer);
void MergeUnderMask8(const TFilterContext& context, const TiledImage8& blurred, TiledImage8& layer);

// A layer copy that is blurred on its own and copied back later (the
// selection's and brushes' deferred blurs).
class CGaussianBlurJob {
public:
    CGaussianBlurJob() = default;
    CGaussianBlurJob(const CGaussianBlurJob&) = delete;
    CGaussianBlurJob& operator=(const CGaussianBlurJob&) = delete;

    // Copies the layer (tiles and fills) and, when the mask has an allocated
    // tile, the mask; the work rectangle is the whole copy or the union of
    // the mask's squares with a tile or a non-zero fill. False when a copy
    // cannot be made (the job then holds nothing to blur).
    bool Setup8(const TiledImage8* mask, int ofsX, int ofsY, const TiledImage8& layer);
    bool Setup32(const TiledImage8* mask, int ofsX, int ofsY, const TiledImage32& layer);
    // False when the blur found no work memory (see the blurs above).
    [[nodiscard]] bool Run(double radius);
    // The copy of the job's depth into the target of that depth (resized,
    // tiles and fills copied, uniform tiles turned into fills); the other
    // target may be null.
    bool CopyResult(TiledImage8* target8, TiledImage32* target32) const;

    int offsetX = 0;
    int offsetY = 0;
    int bitDepth = 0;
    TiledImage8 mask;
    bool hasMask = false;
    TRect work;
    TiledImage8 copy8;
    TiledImage32 copy32;
};

} // namespace vorn
