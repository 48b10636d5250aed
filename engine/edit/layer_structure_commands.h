#pragma once
// Commands that change the layer table: adding layers of each kind,
// duplicating, deleting, merging, flattening and converting a raster layer
// to another depth. Each records one undo step under its fixed English name
// and takes the wait cursor; a refusal comes before the record and changes
// nothing.
// They need context.document and context.history. Application thread.
namespace vorn {

struct TEditContext;

// The add-layer codes of AddLayerByKind.
enum EAddLayerCode : int {
    kAddFolder = 0,
    kAdd1bpp = 1,
    kAdd8bpp = 8,
    kAdd32bpp = 32,
    kAddVector = -1,
    kAdd3D = -3,
    kAddMask = -4,
    kAddStencil = -5,
};

// A new layer of the code's kind above the active layer (inside its folder,
// or inside the active folder when that is open), made active; recorded
// after the addition. An unknown code and a full table do nothing. The 3D
// code adds a vector layer holding one 3D object with the default scene,
// its box centred under the middle of context.view (of the document when
// the view is null).
void AddLayerByKind(const TEditContext& context, int code);
// A plain 8-bit layer carrying a halftone screen (lines at least 5, density
// clamped to 1..100), recorded as "Layer Add (8bpp)".
void AddHalftoneLayer(const TEditContext& context, int screenType, int lines, int densityType, int densityValue);

// The single form when exactly one layer is selected in the panel, the
// multi-layer form otherwise (also when none is). Refused when the copies
// would pass 1024 layers; the multi-layer form with no layer selected does
// nothing.
void DuplicateLayers(const TEditContext& context);
void DuplicateSingleLayer(const TEditContext& context);
void DuplicateLayerSelection(const TEditContext& context);

// Refused when one layer only, all layers selected, the active layer locked
// (also through a folder) or nothing would remain; the multi-layer form with
// no layer selected does nothing.
void DeleteLayers(const TEditContext& context);
void DeleteSingleLayer(const TEditContext& context);
void DeleteLayerSelection(const TEditContext& context);

// The active layer baked into the layer below it, recorded as both layers
// ("Merge Down"). Refused when the document would not merge the pair (no
// layer below, another folder, a kind or mode that does not merge, a locked
// layer) and when either layer is locked through a folder: the merge would
// drop what it cannot blend. A lower layer that cannot take the whole
// result (a tile that cannot be made) gets both layers back with the step
// taken back, and the call ends with a bad_alloc.
void MergeDown(const TEditContext& context);
// The active folder and its members replaced by one 32-bit layer of their
// composite, recorded as the whole document ("Merge Folder"). Refused for a
// layer that is not a folder with members, a full table and a folder locked
// in the tree.
void MergeFolder(const TEditContext& context);

// Flattens the document into one 32-bit layer over white; text layers stay
// as copies above it, in the same step. Returns the update flags (0xA20), 0
// when the composite image cannot be allocated; memory running out once the
// step was recorded takes it back and ends the call with a bad_alloc.
int MergeAllLayers(const TEditContext& context);

// The active layer's store converted to another depth, recorded as the
// whole layer first. Refused (nothing recorded) while the engine is busy or
// the document locked, for a layer locked in the tree and for a layer the conversion does not apply to (already of that
// depth, a kind without a rule, an 8-bit halftone layer asked for 1 bit).
void ConvertLayerTo1bpp(const TEditContext& context);
void ConvertLayerTo8bpp(const TEditContext& context, bool useLayerColorGrey);
void ConvertLayerTo32bpp(const TEditContext& context);

} // namespace vorn
