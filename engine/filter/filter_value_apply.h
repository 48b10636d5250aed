#pragma once
// A filter value run on one store: which stores each filter takes, every
// pixel it may write, and the kernel call with its parameters. The layer
// command (engine/edit/filter_command.h) adds the layer checks and the undo
// record around it; filter programs call it on the images of their run.
// The pattern and the effect lines draw over the document, not a store:
// they have their own commands and are refused here.
#include "engine/filter/filter_context.h"
#include "engine/filter/filter_value.h"

namespace vorn {

// Every filter takes 32-bit stores; this tells which take 8-bit ones too.
bool FilterValueTakesGrey(const TFilterValue& filter);

// Every pixel a run over work may write in a store of width x height: work
// itself, or for a mosaic the whole cells it touches.
TRect FilterValueWriteArea(const TFilterValue& filter, const TRect& work, int width, int height);

// Whether a run over area of the store (clipped to it) leaves every pixel
// as it was. Told from the parameters: tables that map each value to
// itself (a tone curve as drawn at first, posterization in 256 levels), a
// balance that tints nothing, channels each taken from itself, a shift, a
// sharpening or a motion blur of nothing; or, for the opacity filters,
// from the pixels: a uniform opacity every pixel shown has, a low cut or a
// grading that meets no opacity it would change, read over the whole tiles
// area touches (as their walk writes) up to the first pixel the run would
// change, with nothing copied. The layer command makes no step for such a
// run. False wherever the kernel moves pixels at its neutral settings
// through its own conversions (the hue and HSV shifts by 0, the default
// levels, a blur or mosaic that clears the colour of transparent pixels),
// and for the other filters whose effect hangs on the pixels.
bool FilterValueKeepsPixelsIn(const TFilterValue& filter, const TiledImage32& store, const TRect& area);
bool FilterValueKeepsPixelsIn(const TFilterValue& filter, const TiledImage8& store, const TRect& area);

// False when the store is of a kind the filter does not take, when a
// parameter leaves it nothing to do (a mosaic cell below one pixel), when
// its working copy cannot be allocated, when its kernel refuses or is
// cancelled through the context's progress, and for a pattern or effect
// lines value. The image may have changed for a kernel that refuses
// part-way; callers that must undo it keep a record.
[[nodiscard]] bool ApplyFilterValue(const TFilterValue& filter, const TFilterContext& context, TiledImage32& image);
[[nodiscard]] bool ApplyFilterValue(const TFilterValue& filter, const TFilterContext& context, TiledImage8& image);

} // namespace vorn
