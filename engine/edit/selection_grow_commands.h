#pragma once
// Growing and shrinking the selection and the pixels of 8-bit and 1-bit
// layers, and painting a band along the selection's edge, each as one undo
// step. The square element (side 2r + 1) or, with `round`, the disc of
// radius r; the outside of the canvas counts as unselected, so a selection
// touching an edge also shrinks away from it. Callbacks only inform, but
// the disc operations stop when answered 0: the command then ends with
// nothing changed and no step, and says nothing. Memory running out (in a
// pass as in a store) ends a command with std::bad_alloc, the document and
// the undo list as they were.
//
// Need context.document and context.history. Application thread; the
// morphology spreads its tiles over the thread pool and returns when done.
#include "engine/support/pixel_types.h"
#include "engine/support/progress.h"

namespace vorn {

struct TEditContext;

// Where FillBorder puts its band.
enum EBorderPosition : int {
    kBorderInside = 0,
    kBorderOutside = 1,
    kBorderOnEdge = 2,
};

// "Select (Extend)", "Select (Shrink)". Refused while the engine is busy or
// the document locked (EditingRefused). A change that leaves every pixel as
// it was (an empty selection, a radius of 0) records no step.
void SelectExtend(const TEditContext& context, int radius, bool round, TProgressCallback progress);
void SelectShrink(const TEditContext& context, int radius, bool round, TProgressCallback progress);
// "Fill (Border)": the colour painted into the active layer through a band
// of `width` pixels inside, outside or across the selection's edge; a soft
// edge gives a band of partial coverage. 8-bit layers take 255 minus the
// luminance, 1-bit layers set bits where the band reaches 128. Returns 0x221,
// or 0 when refused: busy engine or locked document, no active layer,
// hidden, locked or vector layer, nothing selected. Text layers and folders change nothing (0x221).
int FillBorder(const TEditContext& context, TBpp32 colour, int position, int width, bool round,
               TProgressCallback progress);
// "Layer (Extend)", "Layer (Shrink)": the square passes over the active 8-bit
// or 1-bit layer's pixels. Refused while busy and for a missing, hidden or
// locked layer; other kinds record and change nothing.
void LayerExtend(const TEditContext& context, int radius, TProgressCallback progress);
void LayerShrink(const TEditContext& context, int radius, TProgressCallback progress);

} // namespace vorn
