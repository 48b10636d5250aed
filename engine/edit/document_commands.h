#pragma once
// The remaining commands on vector objects and on the document as a whole:
// picking objects with the object tool, committing a rotation of objects,
// centring objects on the canvas, turning or mirroring the whole document,
// deleting draft layers, trimming the canvas to the selection, setting every
// ink pixel of an 8-bit layer to one value, and clearing the selection.
//
// Each is one undo step under its English name (trimming: the caller
// records) and refuses before recording. No command leaves the document
// without a layer or cropped to an empty rectangle: deleting drafts refuses
// when no layer would remain, trimming refuses an empty selection.
// Application thread.
#include "engine/support/progress.h"

#include <cstdint>

namespace vorn {

class CMangaDocument;
class CMangaHistory;
struct TEditContext;

// The object tool's release: rectangle in view pixels (size 0 for a click),
// mode 0 replace, 1 add (Shift), 2 toggle (Ctrl). Vertices inside the
// rectangle select their objects; otherwise the topmost object under the
// point; otherwise the object with the vertex nearest to the point. The view
// maps document to view pixels without rotation or mirroring (identity
// without a view).
void SelectVectorObjects(const TEditContext& context, int x, int y, int width, int height, int mode);
// "Rotate Layer": commits the current object's accumulated rotation about
// (cx, cy) for the selected objects (one of them of a path kind). 0 when
// the layer is hidden or locked, the rotation is 0 or no path is selected;
// 0x121 otherwise. The accumulated rotation is reset in every case.
int RotateLayerObjects(const TEditContext& context, double cx, double cy);
// "Vector Centering": the visible selected objects moved by whole pixels so
// that their mean centre lands on the canvas centre (hidden ones stay, as
// with a move). 0 for a hidden or locked layer, and with nothing recorded
// when no visible object is selected or the move is less than a pixel each
// way; 0x121 otherwise.
int CenterVectorObjects(const TEditContext& context);
// 0 "Rotate (Right)", 1 "Rotate (Left)", 2 "Rotate (Mirror)", 3 "Rotate
// (Upside Down)", 4 "Rotate (180deg)"; other codes change nothing. 0xA20.
// progress (may be null) hears of each layer turned. A layer or mask that
// cannot be turned leaves the document and the undo list as they were and
// ends the command with a bad_alloc.
int RotateOrFlipDocument(const TEditContext& context, int code, TProgressCallback progress = nullptr);
// At least one layer is a draft and not every layer is.
bool HasDeletableDrafts(const TEditContext& context);
// "Delete Draft": every draft layer (a folder with its members) deleted, the
// topmost layer made active. 0xA20; 0 when there is no draft or nothing
// would remain.
int DeleteDraftLayers(const TEditContext& context);
// The canvas cut to the bounds of the selected pixels (a rectangle
// selection is cleared first). 0x11; 0 while busy or with nothing selected.
// std::bad_alloc, the canvas partway, when memory ran out.
int TrimToSelection(const TEditContext& context, bool option, TProgressCallback progress);
// "Layer (Homogenize)": every non-zero pixel of an 8-bit active layer,
// under the selection when there is one, set to value; no step when no pixel
// changes (an empty layer, one homogenized to the value already) and nothing
// for other kinds.
void HomogenizeLayer(const TEditContext& context, std::uint8_t value, TProgressCallback progress);
// "Select (Clear)", as the selection menu's clear.
void ClearSelectionMask(const TEditContext& context);

// A document recovered from an auto-save counts as unsaved work: marked
// modified, and a resolution record that changes nothing (empty name) gives
// the history a change to undo and to stamp.
void MarkDocumentRecovered(CMangaDocument& document, CMangaHistory& history);

} // namespace vorn
