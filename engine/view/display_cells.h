#pragma once
// The uniform cells of a display image while the view composes into it.
//
// The image is cut along the 128-pixel tile grid of the stores drawn into it:
// grid lines at originX + 128 k and originY + 128 k, the point where every
// store at offset 0 lands. A cell that has only received uniform colour (the
// ground, the fill values of absent tiles, tiles of one value) keeps that
// colour as one word instead of its pixels, so every further uniform draw
// over the whole cell costs the blend of one pixel, and one over a part of
// it that leaves its colour as it was costs no more. A cell becomes pixels
// (is materialised) when varied pixels, or a uniform part that changes its
// colour, are drawn over it.
//
// Every draw runs the row blend of the plain blits (BlitTiledAll1/8/32
// ToImage32) on the same pixel values, and those blends are pixel by pixel,
// so the image ends up with their bytes. Draws leave the paint record's
// changedRect alone. Anything else that reads or writes the image must come
// after Flush. One object per image and thread.
#include "engine/image/image32.h"
#include "engine/image/tiled_image.h"

#include <cstdint>
#include <vector>

namespace vorn {

class CDisplayCells {
public:
    CDisplayCells(CImage32& image, int originX, int originY);
    CDisplayCells(const CDisplayCells&) = delete;
    CDisplayCells& operator=(const CDisplayCells&) = delete;

    // Every cell holds the colour; no pixel is written.
    void Clear(TBpp32 colour);

    // The whole store drawn with its origin at (x, y), as the BlitTiledAll
    // family would with the same record.
    void BlitTiled(TPaintOp32& op, int x, int y, const TiledImage32& src);
    void BlitTiled(TPaintOp32& op, int x, int y, const TiledImage8& src);
    void BlitTiled(TPaintOp32& op, int x, int y, const TiledImage1& src);

    // Writes every held colour into its cell; afterwards the image holds the
    // composition and the cells are pixels.
    void Flush();
    // Flush followed by FlattenOnCheckerOffset with these arguments, in one
    // pass: a held colour is flattened once per checker colour.
    void FlushOnChecker(TBpp32 colourA, TBpp32 colourB, int period, int offsetX, int offsetY);

    // How many cells still hold a colour.
    int HeldCount() const;

private:
    struct TCell {
        TBpp32 colour = 0;
        bool held = false;
    };

    template <class TTile>
    void Blit(TPaintOp32& op, int x, int y, const TiledImage<TTile>& src);
    TRect CellRect(int column, int row) const;
    void Materialise(TCell& cell, int column, int row);
    void MaterialiseRect(const TRect& r);

    CImage32& image_;
    // Cell column of pixel x: (x + shiftX_) >> 7.
    int shiftX_ = 0;
    int shiftY_ = 0;
    int columns_ = 0;
    int rows_ = 0;
    std::vector<TCell> cells_;
};

} // namespace vorn
