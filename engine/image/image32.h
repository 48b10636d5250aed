#pragma once
// 32-bit ARGB image, the engine's common currency (previews, thumbnails,
// brush tips, display buffers, tiles of colour layers). Pixels are TBpp32
// words 0xAARRGGBB with straight alpha; opacities are 0..255.
//
// Point operations test their coordinates as unsigned numbers (negatives are
// outside) and do nothing, or give 0, outside; the Fast forms test nothing.
// Rectangle operations clip first and give false when nothing is left; none
// allocates. No operation locks: parallel tasks may work on disjoint rows.
#include "engine/blend/paint_op.h"
#include "engine/image/typed_image.h"
#include "engine/support/pixel_types.h"
#include "engine/support/rect.h"

#include <cstdint>

namespace vorn {

class CImage32 : public CTypedImage<TBpp32> {
public:
    using CTypedImage<TBpp32>::CTypedImage;
    // Resizes to the other's size and copies every pixel (through Assign);
    // bad_alloc when the pixels cannot be had.
    CImage32(const CImage32& other);

    // --- Single pixels ---------------------------------------------------
    // Colour channels blended by the colour's alpha times the opacity; the
    // destination alpha is kept.
    void BlendPixelOpaque(int x, int y, TBpp32 colour, std::uint8_t opacity);
    // Saturating add of colour x opacity; the destination alpha is kept.
    void AddPixel(int x, int y, TBpp32 colour, std::uint8_t opacity);
    // Straight-alpha paint: a transparent pixel takes the colour (alpha
    // scaled by the opacity), an opaque one stays opaque.
    void BlendPixel(int x, int y, TBpp32 colour, std::uint8_t opacity);
    // BlendPixelOpaque only where the destination alpha is not 0.
    void BlendPixelInside(int x, int y, TBpp32 colour, std::uint8_t opacity);
    // Anti-aliased point at 16.16 fixed-point coordinates, spread over the
    // four pixels around it.
    void PlotSubpixel(int fixedX, int fixedY, TBpp32 colour);

    TBpp32 ConstGetPixel(int x, int y) const { return GetPixel(x, y); }
    TBpp32 GetPixelFast(int x, int y) const { return *ConstPixelPtrFast(x, y); }
    // The pixel, but 0 for any pixel whose alpha is 0.
    TBpp32 GetPixelClean(int x, int y) const;
    int GetLuminance(int x, int y) const;
    // The pixel at (x mod width, y mod height), remainders taken into
    // 0..size-1 also for negative coordinates.
    TBpp32 GetPixelWrapped(int x, int y) const;
    // Alpha-weighted mean of the 2x2 block whose top-left pixel is (x, y);
    // 0 unless the whole block lies inside.
    TBpp32 Average2x2(int x, int y) const;
    TBpp32 Average2x2Fast(int x, int y) const;
    // The pixels (x, y), (x+1, y), (x, y+1), (x+1, y+1), 0 for each one
    // outside; false (nothing written) when the block misses the image.
    bool Get2x2(int x, int y, TBpp32& outTopLeft, TBpp32& outTopRight, TBpp32& outBottomLeft,
                TBpp32& outBottomRight) const;
    void Get2x2Fast(int x, int y, TBpp32& outTopLeft, TBpp32& outTopRight, TBpp32& outBottomLeft,
                    TBpp32& outBottomRight) const;

    // --- Spans and discs -------------------------------------------------
    // Paints pixels x0..x1 (inclusive, either order) of row y over (straight
    // alpha); false when the span misses the image.
    bool FillSpan(int x0, int x1, int y, TBpp32 colour, std::uint8_t opacity);
    // Blends pixels y0..y1 (inclusive, either order) of column x.
    bool BlendVSpan(int x, int y0, int y1, TBpp32 colour, std::uint8_t opacity);
    // Anti-aliased spans between real positions.
    bool FillSpanF(double x0, double x1, int y, TBpp32 colour, std::uint8_t opacity);
    bool FillVSpanF(int x, double y0, double y1, TBpp32 colour, std::uint8_t opacity);
    // A filled disc, one span per row sampled at the row's integer y.
    bool FillCircle(double cx, double cy, double r, TBpp32 colour, std::uint8_t opacity, bool antiAlias);

    // --- Fills -----------------------------------------------------------
    bool FillRectOp(const TFillOp32& op, int x, int y, int w, int h);
    bool FillOp(const TFillOp32& op);
    // Colour-only blend of the colour into the rectangle (alpha kept).
    bool FillRectBlend(int x, int y, int w, int h, TBpp32 colour, std::uint8_t opacity);
    bool FillBlend(TBpp32 colour, std::uint8_t opacity);
    bool FillRect(int x, int y, int w, int h, TBpp32 colour);
    // Row i becomes c0 with c1 blended into its colour at i * 255 / height.
    void FillVGradient(TBpp32 c0, TBpp32 c1);

    // --- Checkerboards and flattening ------------------------------------
    // Squares of period / 2 pixels; the square whose corner is at the offset
    // (taken modulo the period) gets colourA.
    bool FillCheckerRect(int x, int y, int w, int h, TBpp32 colourA, TBpp32 colourB, int period, int offsetX,
                         int offsetY);
    bool FillChecker(TBpp32 colourA, TBpp32 colourB, int period);
    bool FillCheckerOffset(TBpp32 colourA, TBpp32 colourB, int period, int offsetX, int offsetY);
    // Composites every pixel over the background and makes it opaque; a
    // fully transparent pixel becomes the background word itself.
    bool FlattenOnColorRect(int x, int y, int w, int h, TBpp32 colour);
    bool FlattenOnColor(TBpp32 colour);
    bool FlattenOnCheckerRect(int x, int y, int w, int h, TBpp32 colourA, TBpp32 colourB, int period,
                              int offsetX, int offsetY);
    bool FlattenOnChecker(TBpp32 colourA, TBpp32 colourB, int period);
    bool FlattenOnCheckerOffset(TBpp32 colourA, TBpp32 colourB, int period, int offsetX, int offsetY);

    // --- Blits -------------------------------------------------------------
    // Combines the source rectangle (sx, sy, w, h) into this image at
    // (dx, dy) with the paint operation, after clipping against both images.
    bool BlitRect(const TPaintOp32& op, int dx, int dy, const CImage32& source, int sx, int sy, int w, int h);
    bool Blit(const TPaintOp32& op, int dx, int dy, const CImage32& source);
    bool CopyRect(int dx, int dy, const CImage32& source, int sx, int sy, int w, int h);
    bool Copy(int dx, int dy, const CImage32& source);
    // Resizes to the source's size, then copies it; false when the copy
    // did not happen (also after a failed resize, which leaves 1 x 1).
    [[nodiscard]] bool Assign(const CImage32& source);
    // Colour-only normal blend of the source (alpha kept).
    bool BlendRect(int dx, int dy, const CImage32& source, int sx, int sy, int w, int h, std::uint8_t opacity);
    bool Blend(int dx, int dy, const CImage32& source, std::uint8_t opacity);
    bool CopyRegion(const TRect& region, const CImage32& source);

    // --- Scaled blits ------------------------------------------------------
    // The source rectangle scaled onto the destination rectangle, nearest
    // pixel, 16.16 fixed-point steps.
    bool StretchBlitRect(const TPaintOp32& op, int dx, int dy, int dw, int dh, const CImage32& source, int sx,
                         int sy, int sw, int sh);
    bool StretchBlit(const TPaintOp32& op, int dx, int dy, int dw, int dh, const CImage32& source);
    bool StretchCopy(const CImage32& source);
    bool StretchCopyTo(int dx, int dy, int dw, int dh, const CImage32& source);

    // --- Per-pixel operations ------------------------------------------------
    // kind 0 AND, 1 OR, 2 XOR, 3 NOT, 4 pixel laid over the colour,
    // 5 darkness to alpha, 6 grey; other kinds change nothing.
    bool BitOpRect(int x, int y, int w, int h, int kind, TBpp32 colour);
    bool BitOp(int kind, TBpp32 colour);
    // Only pixels with 0 < alpha < 255 change.
    void Premultiply();
    void Unpremultiply();

    // --- Whole-image tests ---------------------------------------------------
    bool IsTransparent() const;
    bool HasTransparency() const;
    // Same size and the same pixel words.
    bool Equals(const CImage32& other) const;

protected:
    using CTypedImage<TBpp32>::BasePartOnly;
};

} // namespace vorn
