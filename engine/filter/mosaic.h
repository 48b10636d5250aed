#pragma once
// Mosaic: every cell of a grid anchored at the layer origin becomes one
// value, the alpha-weighted mean colour with the mean alpha (32-bit) or the
// mean value (8-bit) of the cell's source pixels inside the image. It reads
// one image and writes another; the in-place forms make the copy.
//
// Every cell that meets the context's work rectangle is replaced, and the
// next cell row and column too. With a selection and perCell (what every
// caller passes) a cell is replaced whole once its mean mask value reaches
// 1, else it keeps the source pixels; without perCell each pixel is mixed by
// its own mask value. Sums are 64-bit, so any cell size is safe.
#include "engine/filter/filter_context.h"

namespace vorn {

// False (nothing written) for a cell size that is not positive, or a source
// and destination of different sizes or the same image; false too when the
// context's progress, reported after each row of cells, answers 0, the rows
// done then written.
bool Mosaic32(const TFilterContext& context, const TiledImage32& source, TiledImage32& destination, int cellWidth,
              int cellHeight, bool perCell);
bool Mosaic8(const TFilterContext& context, const TiledImage8& source, TiledImage8& destination, int cellWidth,
             int cellHeight, bool perCell);

// The mosaic of an image onto itself, read from a copy of it taken first.
// False (image untouched) when the copy cannot be made or the mosaic refuses;
// false after a cancel, as above.
bool MosaicInPlace32(const TFilterContext& context, TiledImage32& image, int cellWidth, int cellHeight,
                     bool perCell);
bool MosaicInPlace8(const TFilterContext& context, TiledImage8& image, int cellWidth, int cellHeight, bool perCell);

// The cell side on a preview drawn at scale (at most 1) for a cell of the
// given side on the layer: truncated, at least 1.
int MosaicPreviewCell(int cell, double scale);

// Every pixel a run over work can write in an image of width x height: the
// cells it processes, which reach past work by up to a cell on every side
// (a cell is replaced whole). The undo record of a mosaic covers this, not
// only the work rectangle. Empty for a cell size that is not positive.
TRect MosaicArea(const TRect& work, int cellWidth, int cellHeight, int width, int height);

} // namespace vorn
