#pragma once
// Copy, cut and paste between the active layer and the system clipboard.
// A 32-bit layer travels as an ARGB32 image with straight alpha, an 8-bit
// layer as a 256-grey indexed image (index 255 - value), a 1-bit layer as a
// monochrome image (index 1 - bit). Copy and cut remember in the engine
// settings where the copied area lay and in which document, so that a paste
// into the same document puts the pixels back in place; a paste elsewhere
// starts at (0, 0).
//
// A selection counts when some pixel of it is selected (a mask compacted
// into fill values too); the copied area is then the exact bounds of the
// selected pixels. They need context.document; cut and paste also
// context.history. Each first finishes, with the context's history, an undo
// or redo memory stopped part way (FinishStoppedStep), so the clipboard
// gets a page the history knows; bad_alloc, nothing copied, when it stops
// again. Application thread, with a GUI application for the clipboard.
#include <string>

namespace vorn {

class CImage1;
class CImage8;
class CImage32;
struct TEditContext;

// The selected pixels of the active layer (a folder: of its rendering; a
// text layer: its whole store) onto the clipboard; without a selection the
// whole store. Vector layers copy nothing.
void CopySelection(const TEditContext& context);
// The selected part of the whole document's composite (transparent
// background) onto the clipboard; without a selection the whole composite.
// False when its picture could not be made (memory) or placed.
[[nodiscard]] bool CopyMerged(const TEditContext& context);
// Copy with a selection, then the selected part removed from the layer as
// one step "Cut". Returns 0x121, or 0 when nothing is selected, the active
// layer is locked (also through a folder) or a vector layer. A layer that
// cannot make a tile the cut needs keeps its pixels, the step is taken back,
// and the call ends with a bad_alloc, as memory running out does.
int CutSelection(const TEditContext& context);

// The clipboard image as a new layer of its depth above the active one,
// at this document's paste origin, recorded as "Paste (32bpp)", "Paste
// (8bpp)" or "Paste (1bpp)". Returns 0x920, or 0 without an image.
int PasteImage(const TEditContext& context);
int PasteImage32(const TEditContext& context, const CImage32& image, const std::string& undoName);
int PasteImage8(const TEditContext& context, const CImage8& image, const std::string& undoName);
int PasteImage1(const TEditContext& context, const CImage1& image, const std::string& undoName);
// The image's top-left corner at document position (x, y); the new layer's
// store grows to hold all of it. On a vector layer the image becomes an image
// object above the current object instead, one step of kind 28 under the
// same name. Return 0. A layer that cannot take the whole image (a tile
// that cannot be made) is taken back with its step, and the call ends with
// a bad_alloc, as memory running out does.
int PasteImage32At(const TEditContext& context, const CImage32& image, int x, int y, const std::string& undoName);
int PasteImage8At(const TEditContext& context, const CImage8& image, int x, int y, const std::string& undoName);
int PasteImage1At(const TEditContext& context, const CImage1& image, int x, int y, const std::string& undoName);

} // namespace vorn
